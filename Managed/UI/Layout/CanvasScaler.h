/*
 * Declares the scaler's settings, the last values it wrote to the canvas and the methods that
 * connect the two. The setters store a value without touching the canvas, so a change takes effect
 * when UpdateScaling next runs, normally from Update. Which settings matter depends on the chosen
 * mode; the others are kept but not read.
 */
#pragma once

// Sets a root canvas's scale factor and reference pixels per unit each frame from
// one policy: a fixed factor, the screen against a reference resolution, or the
// screen's physical density (world canvases: a fixed pixel density).

#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
struct CanvasScaler : UIBehaviour
{
    // The numbers are fixed because the mode is a serialized field: renumbering would change the
    // meaning of saved data. The same holds for the two enums below.
    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    ScaleMode m_ScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    ScreenMatchMode m_ScreenMatchMode;
    // 0 follows the width and 1 the height. It is stored as given and clamped to 0..1 when the
    // scale is computed.
    float m_MatchWidthOrHeight;
    Unit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    // Divides the reference pixels per unit in ConstantPhysicalSize mode, so it must not be 0.
    float m_DefaultSpriteDPI;
    // Used as the scale factor of world-space canvases, in place of m_ScaleFactor.
    float m_DynamicPixelsPerUnit;
    Canvas* m_Canvas;
    // What this scaler last wrote, which can differ from what the canvas now holds.
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;

    void Ctor();

    ScaleMode get_uiScaleMode() { return m_ScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_ScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    // Zero, negative and NaN inputs all end up as 0.01, since the comparison fails for each of
    // them.
    void set_scaleFactor(float value) { m_ScaleFactor = value > 0.01f ? value : 0.01f; }
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    void set_referenceResolution(Vector2 value);
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable();
    void OnDisable();
    void Update() { Virtual().UpdateScaling(); }
    void UpdateScaling();
    void ApplyWorldSpace();
    void ApplyConstantPixelSize();
    void ApplyScaleWithScreenSize();
    void ApplyConstantPhysicalSize();
    void SetCanvasScaleFactor(float value);
    void SetCanvasReferencePixelsPerUnit(float value);

    static void Describe(ri2var::ClassBuilder<CanvasScaler>& c);

private:
    // Carries the object so that Virtual().UpdateScaling() reads like a normal call but is
    // dispatched through CallVirtual.
    struct Dispatch
    {
        CanvasScaler* self;
        void UpdateScaling();
    };
    Dispatch Virtual() { return Dispatch{this}; }
};
void Describe(ri2var::ClassBuilder<CanvasScaler::ScaleMode>& c);
void Describe(ri2var::ClassBuilder<CanvasScaler::ScreenMatchMode>& c);
void Describe(ri2var::ClassBuilder<CanvasScaler::Unit>& c);
} // namespace RovedEngine::UI

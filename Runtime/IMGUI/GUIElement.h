#pragma once

// The legacy GUI elements: components that draw screen-space images and texts on
// top of a camera's picture. Every enabled element is listed in one registry; a
// camera whose game object has an enabled GUILayer draws the listed elements after
// itself, and the layer finds the topmost element under a screen point.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Camera;
class Texture;
class ShaderPropertySheet;

class GUIElement : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(GUIElement, Behaviour, ClassID::GUIElement)
public:
    GUIElement(MemoryLabel label, ObjectCreationMode mode);
    ~GUIElement() override;

    // Enabling and disabling only queue a change of the registry.
    void AddToManagers() override;
    void RemoveFromManagers() override;

    // Draws for a camera whose pixel rectangle is given.
    virtual void DrawGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels from the camera's bottom-left, y up.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
};

class GUILayer : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(GUILayer, Behaviour, ClassID::GUILayer)
public:
    GUILayer(MemoryLabel label, ObjectCreationMode mode);
    ~GUILayer() override;

    void AddToManagers() override {}
    void RemoveFromManagers() override {}

    // Draws the listed elements of the camera's culling mask, smaller z first.
    void RenderGUILayer();
    // The element under the screen point with the greatest z; null when none
    // (elements on layer 2 are never hit).
    GUIElement* HitTest(const Vector2f& screenPoint);

    static void InitializeClass();
    static void CleanupClass();
};

class GUITexture : public GUIElement
{
    ROVED_DECLARE_OBJECT_CLASS(GUITexture, GUIElement, ClassID::GUITexture)
    ROVED_DECLARE_TRANSFER()
public:
    GUITexture(MemoryLabel label, ObjectCreationMode mode);
    ~GUITexture() override;

    void ResetToDefaults() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void DrawGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);
    const ShaderPropertySheet* GetPropertySheet() const { return m_Sheet; }

    static void CleanupClass();

private:
    void RebuildPropertySheet();
    void ReleasePropertySheet();
    int32_t EffectiveMipLimit(const Texture& texture) const;

    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset;
    ShaderPropertySheet* m_Sheet = nullptr;
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedMipLimit = 0;
};

// The registry's listed instance IDs in order, with the pending changes applied
// (for tests and tools).
void ApplyGUIElementChanges();
size_t GetGUIElementCount();
// The GUI layer drawing of the camera (installed as the camera's hook).
void RenderCameraGUILayer(Camera& camera);

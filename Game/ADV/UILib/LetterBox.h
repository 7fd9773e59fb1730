#pragma once

// The game is authored for one design size and runs on screens of any shape. The
// letter-box camera keeps the visible game area between the widest and the
// tallest allowed aspect: inside that range the area grows to fill the screen,
// beyond it the camera's viewport shrinks and bars fill the rest, placed by an
// anchor. One design pixel is one screen unit at the camera's scale. The canvas
// scaler sizes a world-space canvas drawn by such a camera to exactly that area.

#include "Game/ADV/UILib/UiLayout.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/UI/Canvas.h"

namespace Zurad
{
enum class LetterBoxAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
void Describe(ri2var::ClassBuilder<LetterBoxAnchor>& c);

struct LetterBoxCamera : RovedEngine::MonoBehaviour
{
    int32_t pixelsToUnits;
    int32_t width;
    int32_t height;
    bool isFlexible;
    int32_t flexibleWidth;
    int32_t flexibleHeight;
    LetterBoxAnchor anchor;
    int32_t currentHeight;
    int32_t currentWidth;
    float screenAspect;
    float marginX;
    float marginY;
    RovedEngine::Rect cameraRect;
    RovedEngine::Camera* cachedCamera;
    bool hasChanged;

    void Ctor();

    int32_t get_PixelsToUnits() { return pixelsToUnits; }
    void set_PixelsToUnits(int32_t value) { Change(pixelsToUnits, value); }
    int32_t get_Width() { return width; }
    void set_Width(int32_t value) { Change(width, value); }
    int32_t get_Height() { return height; }
    void set_Height(int32_t value) { Change(height, value); }
    bool get_IsFlexible() { return isFlexible; }
    void set_IsFlexible(bool value) { Change(isFlexible, value); }
    int32_t get_FlexibleWidth() { return flexibleWidth; }
    void set_FlexibleWidth(int32_t value) { Change(flexibleWidth, value); }
    int32_t get_FlexibleHeight() { return flexibleHeight; }
    void set_FlexibleHeight(int32_t value) { Change(flexibleHeight, value); }
    LetterBoxAnchor get_Anchor() { return anchor; }
    void set_Anchor(LetterBoxAnchor value) { Change(anchor, value); }
    int32_t get_CurrentWidth() { return currentWidth; }
    int32_t get_CurrentHeight() { return currentHeight; }
    float get_MarginX() { return marginX; }
    float get_MarginY() { return marginY; }
    RovedEngine::Rect get_CameraRect() { return cameraRect; }

    int32_t get_MaxWidth();
    int32_t get_MinWidth();
    int32_t get_MaxHeight();
    int32_t get_MinHeight();

    // The camera on this object; a member call through a missing one raises
    // NullReferenceException.
    ri2var::Ref<RovedEngine::Camera> get_CachedCamera();
    void Update();
    void OnValidate() { hasChanged = true; }
    void OnEnable() { hasChanged = true; }
    void Refresh();
    RovedEngine::Texture2D* CaptureScreen();

    static void Describe(ri2var::ClassBuilder<LetterBoxCamera>& c);

private:
    template <typename T> void Change(T& field, T value)
    {
        field = value;
        hasChanged = true;
    }
    void RefreshCurrentSize(float aspect);
    void RefreshCameraRect();
    void ApplyToCamera();
};

struct LetterBoxCanvasScaler : UiLayoutBase
{
    static constexpr const char kNoCameraMessage[] = "LetterBoxCanvasScaler: the canvas has no world camera.";
    static constexpr const char kNotWorldSpaceMessage[] = "LetterBoxCanvasScaler: the canvas must be in world space.";
    static constexpr const char kNoLetterBoxMessage[] = "LetterBoxCanvasScaler: the canvas camera has no LetterBoxCamera.";

    RovedEngine::Canvas* canvas;
    LetterBoxCamera* letterBoxCamera;

    RovedEngine::Canvas* get_Canvas();
    LetterBoxCamera* get_LetterBoxCamera();
    void Update();
    void SetLayoutHorizontal();
    void SetLayoutVertical() {}
    static void Describe(ri2var::ClassBuilder<LetterBoxCanvasScaler>& c);
};
} // namespace Zurad

/*
 * Fits a picture of fixed or flexible proportions into the screen and sizes a world space canvas
 * to match. LetterBoxCamera watches the screen aspect; Refresh works out picture size and bars,
 * then the camera rect, then applies them to the camera, in that order because each step reads
 * fields written earlier. LetterBoxCanvasScaler polls the resulting size in its own Update and
 * calls SetDirty when its rect differs; SetLayoutHorizontal writes the new values. The camera does
 * not call the scaler, so the canvas follows only through that polling.
 */
#include "Game/ADV/UILib/LetterBox.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;
using RovedEngine::Mathf;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace Zurad
{
void Describe(ClassBuilder<LetterBoxAnchor>& c)
{
    c.Name("Zurad", "LetterBoxAnchor");
}

// ---- LetterBoxCamera ----

void LetterBoxCamera::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // At 100 pixels to a unit the 600 high picture is 6 units tall. The flexible sizes equal the
    // fixed ones, so turning isFlexible on changes nothing until one of them is set.
    pixelsToUnits = 100;
    width = flexibleWidth = 800;
    height = flexibleHeight = 600;
    anchor = LetterBoxAnchor::MiddleCenter;
}

int32_t LetterBoxCamera::get_MaxWidth()
{
    // The flexible size may lie on either side of the fixed one: width 800 with flexible width 600
    // gives a range of 600 to 800. When not flexible, both ends of the range are the fixed size.
    return isFlexible ? std::max(width, flexibleWidth) : width;
}

int32_t LetterBoxCamera::get_MinWidth()
{
    return isFlexible ? std::min(width, flexibleWidth) : width;
}

int32_t LetterBoxCamera::get_MaxHeight()
{
    return isFlexible ? std::max(height, flexibleHeight) : height;
}

int32_t LetterBoxCamera::get_MinHeight()
{
    return isFlexible ? std::min(height, flexibleHeight) : height;
}

ri2var::Ref<RovedEngine::Camera> LetterBoxCamera::get_CachedCamera()
{
    if (cachedCamera == nullptr)
        cachedCamera = get_gameObject()->GetComponent<RovedEngine::Camera>();
    return cachedCamera;
}

void LetterBoxCamera::Update()
{
    // A screen without height (a window being made or minimised) has no aspect:
    // the last refresh stays until there is one.
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    if (screenHeight <= 0)
        return;
    // Comparing the aspect is enough, because margins and picture size depend on it and not on the
    // pixel count: going from 800 by 600 to 1600 by 1200 needs no refresh. hasChanged forces one
    // at an unchanged aspect.
    if (!hasChanged && Mathf::Approximately(screenAspect, float(RovedEngine::Screen::get_width()) / screenHeight))
        return;
    Refresh();
}

void LetterBoxCamera::Refresh()
{
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    // Tested here as well because Refresh can be called directly. hasChanged is cleared only after
    // this, so a change made while the screen has no height stays pending.
    if (screenHeight <= 0)
        return;
    hasChanged = false;
    RefreshCurrentSize(float(RovedEngine::Screen::get_width()) / float(screenHeight));
    RefreshCameraRect();
    ApplyToCamera();
}

void LetterBoxCamera::RefreshCurrentSize(float aspect)
{
    screenAspect = aspect;
    // The two limits of the picture's shape: the greatest width over the least height, and the
    // least width over the greatest height. Between them the picture fills the screen; beyond them
    // bars appear. When not flexible both are the same, 4:3 by default.
    const float wide = float(get_MaxWidth()) / float(get_MinHeight());
    const float tall = float(get_MinWidth()) / float(get_MaxHeight());
    if (aspect > wide)
    {
        // The margin is the share of the screen taken by one side bar. With the default 800 by 600
        // on a 1920 by 1080 screen, wide / aspect is 0.75 and marginX 0.125, leaving 1440 of the
        // 1920 pixels.
        marginX = (1.0f - wide / aspect) * 0.5f;
        marginY = 0.0f;
        currentWidth = get_MaxWidth();
        currentHeight = get_MinHeight();
        return;
    }
    marginX = 0.0f;
    if (aspect < tall)
    {
        // The same for bars above and below: 800 by 600 on a 600 by 800 screen gives 0.75 / 1.333
        // = 0.5625 and a marginY of about 0.219, so the picture is 450 pixels high.
        marginY = (1.0f - aspect / tall) * 0.5f;
        currentWidth = get_MinWidth();
        currentHeight = get_MaxHeight();
        return;
    }
    marginY = 0.0f;
    // At the fixed shape the set size is used as it is, as rounding down below could lose a pixel.
    if (Mathf::Approximately(aspect, float(width) / float(height)))
    {
        currentHeight = height;
        currentWidth = width;
        return;
    }
    // Starts from the least height and lets the width follow the aspect: with widths 800 to 1000
    // and height 600, an aspect of 1.5 gives 900 by 600.
    currentHeight = get_MinHeight();
    currentWidth = int32_t(std::floor(float(get_MinHeight()) * aspect));
    // With a flexible height the width can come out too small. For width 800 and heights 600 to
    // 800, an aspect of 1.25 first gives 750, so the width goes up to 800 and the height becomes
    // 640.
    if (currentWidth < get_MinWidth())
    {
        currentWidth = get_MinWidth();
        currentHeight = int32_t(std::floor(float(get_MinWidth()) / aspect));
    }
}

void LetterBoxCamera::RefreshCameraRect()
{
    // The centred position, with equal bars on both sides; the switches below change one axis
    // each, so a corner anchor is handled by both.
    float x = marginX;
    float y = marginY;
    switch (anchor)
    {
    case LetterBoxAnchor::UpperLeft:
    case LetterBoxAnchor::MiddleLeft:
    case LetterBoxAnchor::LowerLeft:
        x = 0.0f;
        break;
    case LetterBoxAnchor::UpperRight:
    case LetterBoxAnchor::MiddleRight:
    case LetterBoxAnchor::LowerRight:
        // Both bars go to the left. In the 1920 by 1080 example x becomes 0.25 and the picture
        // ends at the right edge of the screen.
        x = 2.0f * marginX;
        break;
    default:
        break;
    }
    switch (anchor)
    {
    case LetterBoxAnchor::UpperLeft:
    case LetterBoxAnchor::UpperCenter:
    case LetterBoxAnchor::UpperRight:
        // The y of the rect counts from the bottom, so an upper anchor puts the whole bar space
        // below the picture.
        y = 2.0f * marginY;
        break;
    case LetterBoxAnchor::LowerLeft:
    case LetterBoxAnchor::LowerCenter:
    case LetterBoxAnchor::LowerRight:
        y = 0.0f;
        break;
    default:
        break;
    }
    // In shares of the screen, from 0 to 1. The size loses both bars whatever the anchor, which
    // moves only the origin.
    cameraRect = RovedEngine::Rect{x, y, 1.0f - 2.0f * marginX, 1.0f - 2.0f * marginY};
}

void LetterBoxCamera::ApplyToCamera()
{
    ri2var::Ref<RovedEngine::Camera> camera = get_CachedCamera();
    camera->set_rect(cameraRect);
    // The orthographic size is half the visible height in units: 600 / (2 * 100) = 3. Together
    // with the rect's aspect this makes the view currentWidth by currentHeight pixels in world
    // units.
    camera->set_orthographicSize(float(currentHeight) / float(2 * pixelsToUnits));
}

RovedEngine::Texture2D* LetterBoxCamera::CaptureScreen()
{
    const float screenWidth = float(RovedEngine::Screen::get_width());
    const float screenHeight = float(RovedEngine::Screen::get_height());
    // Turns the shares into whole pixels. The origin is rounded up to stay out of the left and
    // lower bars: a 4:3 picture centred on a 1367 by 768 screen starts at 171.5, so the capture
    // starts at 172.
    const RovedEngine::Rect pixels{std::ceil(cameraRect.x * screenWidth), std::ceil(cameraRect.y * screenHeight),
                                   std::floor(cameraRect.width * screenWidth),
                                   std::floor(cameraRect.height * screenHeight)};
    return ToolKit::CaptureScreenRect(RovedEngine::TextureFormat::RGB24, pixels);
}

void LetterBoxCamera::Describe(ClassBuilder<LetterBoxCamera>& c)
{
    using Self = LetterBoxCamera;
    // The fields marked as not serialized are worked out by Refresh or looked up on use; the
    // others are saved settings, which also load from data under their underscore names.
    c.Name("Zurad", "LetterBoxCamera")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/LetterBoxCamera")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(pixelsToUnits, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_pixelsToUnits")
        .RI2VAR_FIELD(width, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_width")
        .RI2VAR_FIELD(height, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_height")
        .RI2VAR_FIELD(isFlexible, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isFlexible")
        .RI2VAR_FIELD(flexibleWidth, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_flexibleWidth")
        .RI2VAR_FIELD(flexibleHeight, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_flexibleHeight")
        .RI2VAR_FIELD(anchor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_anchor")
        .RI2VAR_FIELD(currentHeight, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(currentWidth, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(screenAspect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(marginX, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(marginY, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cameraRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cachedCamera, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(hasChanged, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_PixelsToUnits)
        .RI2VAR_METHOD(set_PixelsToUnits)
        .RI2VAR_METHOD(get_Width)
        .RI2VAR_METHOD(set_Width)
        .RI2VAR_METHOD(get_Height)
        .RI2VAR_METHOD(set_Height)
        .RI2VAR_METHOD(get_IsFlexible)
        .RI2VAR_METHOD(set_IsFlexible)
        .RI2VAR_METHOD(get_FlexibleWidth)
        .RI2VAR_METHOD(set_FlexibleWidth)
        .RI2VAR_METHOD(get_FlexibleHeight)
        .RI2VAR_METHOD(set_FlexibleHeight)
        .RI2VAR_METHOD(get_Anchor)
        .RI2VAR_METHOD(set_Anchor)
        .RI2VAR_METHOD(get_CurrentWidth)
        .RI2VAR_METHOD(get_CurrentHeight)
        .RI2VAR_METHOD(get_MaxWidth)
        .RI2VAR_METHOD(get_MinWidth)
        .RI2VAR_METHOD(get_MaxHeight)
        .RI2VAR_METHOD(get_MinHeight)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnValidate, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(Refresh)
        .RI2VAR_METHOD(CaptureScreen);
}

// ---- LetterBoxCanvasScaler ----

RovedEngine::Canvas* LetterBoxCanvasScaler::get_Canvas()
{
    // Tests with Exists rather than for null, so that a canvas the engine has destroyed is looked
    // up again.
    if (!ToolKit::Exists(canvas))
        canvas = get_gameObject()->GetComponent<RovedEngine::Canvas>();
    return canvas;
}

LetterBoxCamera* LetterBoxCanvasScaler::get_LetterBoxCamera()
{
    if (ToolKit::Exists(letterBoxCamera))
        return letterBoxCamera;
    // The letter box is found through the canvas's world camera and must sit on that camera's
    // object. The result can be null in two ways, no camera or no such component, so callers test
    // for it.
    RovedEngine::Camera* camera = get_Canvas()->get_worldCamera();
    if (!ToolKit::Exists(camera))
    {
        RovedEngine::Debug::LogError(Str(kNoCameraMessage));
        return nullptr;
    }
    letterBoxCamera = camera->get_gameObject()->GetComponent<LetterBoxCamera>();
    return letterBoxCamera;
}

void LetterBoxCanvasScaler::Update()
{
    LetterBoxCamera* letterBox = get_LetterBoxCamera();
    if (letterBox == nullptr)
        return;
    RovedEngine::RectTransform* rect = get_RectTransform();
    const Vector2 size = rect->get_sizeDelta();
    const Vector3 scale = rect->get_localScale();
    const float unit = 1.0f / float(letterBox->get_PixelsToUnits());
    // These are the values SetLayoutHorizontal writes, so once it has run the test holds and no
    // further layout is asked for. The comparison is approximate because unit is a rounded
    // fraction.
    if (Mathf::Approximately(size.x, float(letterBox->get_CurrentWidth())) &&
        Mathf::Approximately(size.y, float(letterBox->get_CurrentHeight())) && Mathf::Approximately(scale.x, unit) &&
        Mathf::Approximately(scale.y, unit) && Mathf::Approximately(scale.z, unit))
        return;
    SetDirty();
}

void LetterBoxCanvasScaler::SetLayoutHorizontal()
{
    // Cleared before the checks, so that an early return leaves no rect properties marked as
    // driven by this component.
    tracker.Clear();
    // The size and scale set below are in world units, which fit only a canvas placed in the
    // world.
    if (get_Canvas()->get_renderMode() != 2)
    {
        RovedEngine::Debug::LogError(Str(kNotWorldSpaceMessage));
        return;
    }
    LetterBoxCamera* letterBox = get_LetterBoxCamera();
    if (letterBox == nullptr)
    {
        RovedEngine::Debug::LogError(Str(kNoLetterBoxMessage));
        return;
    }
    RovedEngine::RectTransform* rect = get_RectTransform();
    tracker.Add(this, rect, 16352);
    // With both anchors at one point, sizeDelta is the size of the rect itself and does not depend
    // on a parent.
    rect->set_anchorMax(Vector2{0.5f, 0.5f});
    rect->set_anchorMin(Vector2{0.5f, 0.5f});
    rect->set_sizeDelta(Vector2{float(letterBox->get_CurrentWidth()), float(letterBox->get_CurrentHeight())});
    const float unit = 1.0f / float(letterBox->get_PixelsToUnits());
    // Brings canvas pixels to world units: at 100 pixels to a unit the scale is 0.01, and an 800
    // by 600 canvas measures 8 by 6 units, just filling a camera of orthographic size 3.
    rect->set_localScale(Vector3{unit, unit, unit});
}

void LetterBoxCanvasScaler::Describe(ClassBuilder<LetterBoxCanvasScaler>& c)
{
    using Self = LetterBoxCanvasScaler;
    // Both fields are lookups renewed on use, so this class registers no saved settings of its
    // own.
    c.Name("Zurad", "LetterBoxCanvasScaler")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/LetterBoxCanvasScaler")
        .Parent<UiLayoutBase>()
        .Implements<RovedEngine::UI::ILayoutSelfController>()
        .RI2VAR_FIELD(canvas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(letterBoxCamera, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_LetterBoxCamera)
        .RI2VAR_OVERRIDE(Update, kMethodPrivate)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical);
}
} // namespace Zurad

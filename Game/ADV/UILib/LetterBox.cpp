#include "Game/ADV/UILib/LetterBox.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/Screen.h"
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
    _pixelsToUnits = 100;
    _width = _flexibleWidth = 800;
    _height = _flexibleHeight = 600;
    _anchor = LetterBoxAnchor::MiddleCenter;
}

int32_t LetterBoxCamera::get_MaxWidth()
{
    return _isFlexible ? std::max(_width, _flexibleWidth) : _width;
}

int32_t LetterBoxCamera::get_MinWidth()
{
    return _isFlexible ? std::min(_width, _flexibleWidth) : _width;
}

int32_t LetterBoxCamera::get_MaxHeight()
{
    return _isFlexible ? std::max(_height, _flexibleHeight) : _height;
}

int32_t LetterBoxCamera::get_MinHeight()
{
    return _isFlexible ? std::min(_height, _flexibleHeight) : _height;
}

ri2var::Ref<RovedEngine::Camera> LetterBoxCamera::get_CachedCamera()
{
    if (_cachedCamera == nullptr)
        _cachedCamera = get_gameObject()->GetComponent<RovedEngine::Camera>();
    return _cachedCamera;
}

void LetterBoxCamera::Update()
{
    // A screen without height (a window being made or minimised) has no aspect:
    // the last refresh stays until there is one.
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    if (screenHeight <= 0)
        return;
    if (!_hasChanged && Mathf::Approximately(_screenAspect, float(RovedEngine::Screen::get_width()) / screenHeight))
        return;
    Refresh();
}

void LetterBoxCamera::Refresh()
{
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    if (screenHeight <= 0)
        return;
    _hasChanged = false;
    RefreshCurrentSize(float(RovedEngine::Screen::get_width()) / float(screenHeight));
    RefreshCameraRect();
    ApplyToCamera();
}

void LetterBoxCamera::RefreshCurrentSize(float aspect)
{
    _screenAspect = aspect;
    const float wide = float(get_MaxWidth()) / float(get_MinHeight());
    const float tall = float(get_MinWidth()) / float(get_MaxHeight());
    if (aspect > wide)
    {
        _marginX = (1.0f - wide / aspect) * 0.5f;
        _marginY = 0.0f;
        _currentWidth = get_MaxWidth();
        _currentHeight = get_MinHeight();
        return;
    }
    _marginX = 0.0f;
    if (aspect < tall)
    {
        _marginY = (1.0f - aspect / tall) * 0.5f;
        _currentWidth = get_MinWidth();
        _currentHeight = get_MaxHeight();
        return;
    }
    _marginY = 0.0f;
    if (Mathf::Approximately(aspect, float(_width) / float(_height)))
    {
        _currentHeight = _height;
        _currentWidth = _width;
        return;
    }
    _currentHeight = get_MinHeight();
    _currentWidth = int32_t(std::floor(float(get_MinHeight()) * aspect));
    if (_currentWidth < get_MinWidth())
    {
        _currentWidth = get_MinWidth();
        _currentHeight = int32_t(std::floor(float(get_MinWidth()) / aspect));
    }
}

void LetterBoxCamera::RefreshCameraRect()
{
    float x = _marginX;
    float y = _marginY;
    switch (_anchor)
    {
    case LetterBoxAnchor::UpperLeft:
    case LetterBoxAnchor::MiddleLeft:
    case LetterBoxAnchor::LowerLeft:
        x = 0.0f;
        break;
    case LetterBoxAnchor::UpperRight:
    case LetterBoxAnchor::MiddleRight:
    case LetterBoxAnchor::LowerRight:
        x = 2.0f * _marginX;
        break;
    default:
        break;
    }
    switch (_anchor)
    {
    case LetterBoxAnchor::UpperLeft:
    case LetterBoxAnchor::UpperCenter:
    case LetterBoxAnchor::UpperRight:
        y = 2.0f * _marginY;
        break;
    case LetterBoxAnchor::LowerLeft:
    case LetterBoxAnchor::LowerCenter:
    case LetterBoxAnchor::LowerRight:
        y = 0.0f;
        break;
    default:
        break;
    }
    _cameraRect = RovedEngine::Rect{x, y, 1.0f - 2.0f * _marginX, 1.0f - 2.0f * _marginY};
}

void LetterBoxCamera::ApplyToCamera()
{
    ri2var::Ref<RovedEngine::Camera> camera = get_CachedCamera();
    camera->set_rect(_cameraRect);
    camera->set_orthographicSize(float(_currentHeight) / float(2 * _pixelsToUnits));
}

RovedEngine::Texture2D* LetterBoxCamera::CaptureScreen()
{
    const float screenWidth = float(RovedEngine::Screen::get_width());
    const float screenHeight = float(RovedEngine::Screen::get_height());
    const RovedEngine::Rect pixels{std::ceil(_cameraRect.x * screenWidth), std::ceil(_cameraRect.y * screenHeight),
                                   std::floor(_cameraRect.width * screenWidth),
                                   std::floor(_cameraRect.height * screenHeight)};
    return ToolKit::CaptureScreenRect(RovedEngine::TextureFormat::RGB24, pixels);
}

void LetterBoxCamera::Describe(ClassBuilder<LetterBoxCamera>& c)
{
    using Self = LetterBoxCamera;
    c.Name("Zurad", "LetterBoxCamera")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_pixelsToUnits, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_height, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isFlexible, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_flexibleWidth, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_flexibleHeight, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_anchor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_currentHeight, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_currentWidth, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_screenAspect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_marginX, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_marginY, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_cameraRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_cachedCamera, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_hasChanged, kFieldPrivate | kFieldNotSerialized)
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
    if (!ToolKit::Exists(_canvas))
        _canvas = get_gameObject()->GetComponent<RovedEngine::Canvas>();
    return _canvas;
}

LetterBoxCamera* LetterBoxCanvasScaler::get_LetterBoxCamera()
{
    if (ToolKit::Exists(_letterBoxCamera))
        return _letterBoxCamera;
    RovedEngine::Camera* camera = get_Canvas()->get_worldCamera();
    if (!ToolKit::Exists(camera))
    {
        RovedEngine::Debug::LogError(Str(kNoCameraMessage));
        return nullptr;
    }
    _letterBoxCamera = camera->get_gameObject()->GetComponent<LetterBoxCamera>();
    return _letterBoxCamera;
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
    if (Mathf::Approximately(size.x, float(letterBox->get_CurrentWidth())) &&
        Mathf::Approximately(size.y, float(letterBox->get_CurrentHeight())) && Mathf::Approximately(scale.x, unit) &&
        Mathf::Approximately(scale.y, unit) && Mathf::Approximately(scale.z, unit))
        return;
    SetDirty();
}

void LetterBoxCanvasScaler::SetLayoutHorizontal()
{
    RovedEngine::RectTransformDriveTracker::Clear();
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
    RovedEngine::RectTransformDriveTracker::Add(this, rect, 16352);
    rect->set_anchorMax(Vector2{0.5f, 0.5f});
    rect->set_anchorMin(Vector2{0.5f, 0.5f});
    rect->set_sizeDelta(Vector2{float(letterBox->get_CurrentWidth()), float(letterBox->get_CurrentHeight())});
    const float unit = 1.0f / float(letterBox->get_PixelsToUnits());
    rect->set_localScale(Vector3{unit, unit, unit});
}

void LetterBoxCanvasScaler::Describe(ClassBuilder<LetterBoxCanvasScaler>& c)
{
    using Self = LetterBoxCanvasScaler;
    c.Name("Zurad", "LetterBoxCanvasScaler")
        .Parent<UiLayoutBase>()
        .Implements<RovedEngine::UI::ILayoutSelfController>()
        .RI2VAR_FIELD(_canvas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_letterBoxCamera, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_LetterBoxCamera)
        .RI2VAR_OVERRIDE(Update, kMethodPrivate)
        .RI2VAR_OVERRIDE(SetLayoutHorizontal)
        .RI2VAR_OVERRIDE(SetLayoutVertical);
}
} // namespace Zurad

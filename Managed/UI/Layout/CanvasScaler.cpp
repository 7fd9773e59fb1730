/*
 * Works out a canvas's scale factor and reference pixels per unit and writes them to it. Enabling
 * caches the Canvas and runs UpdateScaling at once, and Update runs it again. UpdateScaling picks
 * one Apply method by render mode and scale mode, and each of those ends in the two SetCanvas
 * methods. These share the m_Prev fields, which hold the last values written, so an unchanged
 * result costs no call to the canvas. Disabling sends the neutral values 1 and 100 down the same
 * path.
 */
#include "Managed/UI/Layout/CanvasScaler.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/DataOnlyAttributes.h"
#include "Managed/Engine/UI/Canvas.h"

#include <cmath>

namespace RovedEngine::UI
{
using namespace ri2var;

// The slash in the registered name marks a type nested in CanvasScaler.
void Describe(ClassBuilder<CanvasScaler::ScaleMode>& c)
{
    c.Name("RovedEngine.UI", "CanvasScaler/ScaleMode");
}
void Describe(ClassBuilder<CanvasScaler::ScreenMatchMode>& c)
{
    c.Name("RovedEngine.UI", "CanvasScaler/ScreenMatchMode");
}
void Describe(ClassBuilder<CanvasScaler::Unit>& c)
{
    c.Name("RovedEngine.UI", "CanvasScaler/Unit");
}

namespace
{
constexpr float kLogBase = 2;
constexpr float kMinimumResolution = 0.00001f;

// Returns how many of the given unit make one inch, so that dots per inch divided by it gives dots
// per unit. A value outside the enum counts as inches.
float TargetDensity(CanvasScaler::Unit unit)
{
    switch (unit)
    {
    case CanvasScaler::Unit::Centimeters: return 2.54f;
    case CanvasScaler::Unit::Millimeters: return 25.4f;
    case CanvasScaler::Unit::Inches: return 1;
    case CanvasScaler::Unit::Points: return 72;
    case CanvasScaler::Unit::Picas: return 6;
    }
    return 1;
}

// log2 in double precision, rounded once to single.
float Log2(float value)
{
    // Change of base: ln(value) / ln(2), so a ratio of 2 gives 1 and a ratio of 0.5 gives -1.
    return float(std::log(double(value)) / std::log(double(kLogBase)));
}

float AwayFromZero(float component)
{
    if (component > -kMinimumResolution && component < kMinimumResolution)
        return component < 0 ? -kMinimumResolution : kMinimumResolution;
    return component;
}
} // namespace

void CanvasScaler::Dispatch::UpdateScaling()
{
    // The C++ method is not declared virtual, so a direct call would bind to this class's version.
    // CallVirtual is used because UpdateScaling is registered as virtual in Describe.
    CallVirtual<&CanvasScaler::UpdateScaling>(self);
}

void CanvasScaler::Ctor()
{
    m_ReferencePixelsPerUnit = 100;
    m_ScaleFactor = 1;
    m_ReferenceResolution = Vector2{800, 600};
    m_PhysicalUnit = Unit::Points;
    m_FallbackScreenDPI = 96;
    m_DefaultSpriteDPI = 96;
    m_DynamicPixelsPerUnit = 1;
    // These two match what OnDisable writes back. A first result of exactly 1 or 100 therefore
    // counts as already written and is not sent to the canvas.
    m_PrevScaleFactor = 1;
    m_PrevReferencePixelsPerUnit = 100;
    UIBehaviour::Ctor();
}

// The screen size is divided by this resolution in ApplyScaleWithScreenSize, so neither component
// may be stored as zero.
void CanvasScaler::set_referenceResolution(Vector2 value)
{
    m_ReferenceResolution = Vector2{AwayFromZero(value.x), AwayFromZero(value.y)};
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    // Must come before the scaling call, since UpdateScaling returns without doing anything while
    // m_Canvas is not alive.
    m_Canvas = GetComponent<Canvas>();
    Virtual().UpdateScaling();
}

// Goes through the same setters as the Apply methods, so the m_Prev fields end at 1 and 100 too
// and the next enable compares against the right values.
void CanvasScaler::OnDisable()
{
    SetCanvasScaleFactor(1);
    SetCanvasReferencePixelsPerUnit(100);
    UIBehaviour::OnDisable();
}

// Nested canvases are left alone; a scaler on one has no effect until that canvas is a root.
void CanvasScaler::UpdateScaling()
{
    if (!Alive(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    // Tested before the scale mode, so m_ScaleMode has no influence on a canvas in this render
    // mode.
    if (m_Canvas->get_renderMode() == 2)
    {
        CallVirtual<&CanvasScaler::ApplyWorldSpace>(this);
        return;
    }
    switch (m_ScaleMode)
    {
    case ScaleMode::ConstantPixelSize: CallVirtual<&CanvasScaler::ApplyConstantPixelSize>(this); break;
    case ScaleMode::ScaleWithScreenSize: CallVirtual<&CanvasScaler::ApplyScaleWithScreenSize>(this); break;
    case ScaleMode::ConstantPhysicalSize: CallVirtual<&CanvasScaler::ApplyConstantPhysicalSize>(this); break;
    }
}

void CanvasScaler::ApplyWorldSpace()
{
    SetCanvasScaleFactor(m_DynamicPixelsPerUnit);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyConstantPixelSize()
{
    SetCanvasScaleFactor(m_ScaleFactor);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyScaleWithScreenSize()
{
    // Converted to float here so that the ratios below are not integer divisions.
    const Vector2 screen{float(Screen::get_width()), float(Screen::get_height())};
    const Vector2 reference = m_ReferenceResolution;
    float scale = 0;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // The two ratios are mixed as logarithms so that doubling on one axis and halving on the
        // other cancel out. With reference 800x600, screen 1600x300 and match 0.5, the logs are 1
        // and -1, the mix is 0 and the scale is 1; a plain average of 2 and 0.5 would give 1.25.
        const float logWidth = Log2(screen.x / reference.x);
        const float logHeight = Log2(screen.y / reference.y);
        const float mixed = logWidth + (logHeight - logWidth) * Mathf::Clamp01(m_MatchWidthOrHeight);
        scale = Mathf::Pow(kLogBase, mixed);
        break;
    }
    // The smaller ratio keeps the canvas at least as large as the reference on both axes. For
    // screen 1600x600 and reference 800x600 the scale is min(2, 1) = 1, and the canvas measures
    // 1600x600 units.
    case ScreenMatchMode::Expand: scale = Mathf::Min(screen.x / reference.x, screen.y / reference.y); break;
    // The larger ratio keeps the canvas no larger than the reference on either axis. The same
    // screen gives max(2, 1) = 2 and a canvas of 800x300 units.
    case ScreenMatchMode::Shrink: scale = Mathf::Max(screen.x / reference.x, screen.y / reference.y); break;
    }
    SetCanvasScaleFactor(scale);
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyConstantPhysicalSize()
{
    // A density of 0 means that the screen does not report one, so the fallback takes its place.
    float dpi = Screen::get_dpi();
    if (dpi == 0)
        dpi = m_FallbackScreenDPI;
    const float target = TargetDensity(m_PhysicalUnit);
    // At 96 dpi with Points the factor is 96 / 72 = 1.333, making one canvas unit one point long.
    SetCanvasScaleFactor(dpi / target);
    // Corrects for the unit, so sprites keep their physical size: with the defaults, 100 * 72 / 96
    // = 75.
    SetCanvasReferencePixelsPerUnit(m_ReferencePixelsPerUnit * target / m_DefaultSpriteDPI);
}

// Compared with what this scaler last wrote, not with the canvas's value.
void CanvasScaler::SetCanvasScaleFactor(float value)
{
    // If other code changes the canvas's factor, that value stays until this scaler computes a
    // different result.
    if (value == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(value);
    m_PrevScaleFactor = value;
}

// Works like SetCanvasScaleFactor, with its own remembered value. The canvas has to be alive
// whenever the value differs from that one.
void CanvasScaler::SetCanvasReferencePixelsPerUnit(float value)
{
    if (value == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}

void CanvasScaler::Describe(ClassBuilder<CanvasScaler>& c)
{
    using Self = CanvasScaler;
    // Attribute calls belong to the field registered before them, so a new field must not be put
    // between a field and its attributes. The canvas pointer and the two m_Prev fields are marked
    // as not serialized because they are runtime state.
    c.Name("RovedEngine.UI", "CanvasScaler")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Canvas Scaler", 101)
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<Canvas>(), nullptr, nullptr)
        .Parent<UIBehaviour>()
        .RI2VAR_FIELD(m_ScaleMode, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("Determines how UI elements in the Canvas are scaled.")
        .RI2VAR_FIELD(m_ReferencePixelsPerUnit, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI.")
        .RI2VAR_FIELD(m_ScaleFactor, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("Scales all UI elements in the Canvas by this factor.")
        .RI2VAR_FIELD(m_ReferenceResolution, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode.")
        .RI2VAR_FIELD(m_ScreenMatchMode, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution.")
        .RI2VAR_FIELD(m_MatchWidthOrHeight, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorRangeAttribute>(0.0f, 1.0f)
        .Attribute<InspectorTooltipAttribute>("Determines if the scaling is using the width or height as reference, or a mix in between.")
        .RI2VAR_FIELD(m_PhysicalUnit, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("The physical unit to specify positions and sizes in.")
        .RI2VAR_FIELD(m_FallbackScreenDPI, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("The DPI to assume if the screen DPI is not known.")
        .RI2VAR_FIELD(m_DefaultSpriteDPI, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting.")
        .RI2VAR_FIELD(m_DynamicPixelsPerUnit, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<InspectorTooltipAttribute>("The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.")
        .RI2VAR_FIELD(m_Canvas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_PrevScaleFactor, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_PrevReferencePixelsPerUnit, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_uiScaleMode)
        .RI2VAR_METHOD(set_uiScaleMode)
        .RI2VAR_METHOD(get_referencePixelsPerUnit)
        .RI2VAR_METHOD(set_referencePixelsPerUnit)
        .RI2VAR_METHOD(get_scaleFactor)
        .RI2VAR_METHOD(set_scaleFactor)
        .RI2VAR_METHOD(get_referenceResolution)
        .RI2VAR_METHOD(set_referenceResolution)
        .RI2VAR_METHOD(get_screenMatchMode)
        .RI2VAR_METHOD(set_screenMatchMode)
        .RI2VAR_METHOD(get_matchWidthOrHeight)
        .RI2VAR_METHOD(set_matchWidthOrHeight)
        .RI2VAR_METHOD(get_physicalUnit)
        .RI2VAR_METHOD(set_physicalUnit)
        .RI2VAR_METHOD(get_fallbackScreenDPI)
        .RI2VAR_METHOD(set_fallbackScreenDPI)
        .RI2VAR_METHOD(get_defaultSpriteDPI)
        .RI2VAR_METHOD(set_defaultSpriteDPI)
        .RI2VAR_METHOD(get_dynamicPixelsPerUnit)
        .RI2VAR_METHOD(set_dynamicPixelsPerUnit)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_VIRTUAL(Update, kMethodFamily)
        .RI2VAR_VIRTUAL(UpdateScaling, kMethodFamily)
        .RI2VAR_VIRTUAL(ApplyWorldSpace, kMethodFamily)
        .RI2VAR_VIRTUAL(ApplyConstantPixelSize, kMethodFamily)
        .RI2VAR_VIRTUAL(ApplyScaleWithScreenSize, kMethodFamily)
        .RI2VAR_VIRTUAL(ApplyConstantPhysicalSize, kMethodFamily)
        .RI2VAR_METHOD(SetCanvasScaleFactor, kMethodFamily)
        .RI2VAR_METHOD(SetCanvasReferencePixelsPerUnit, kMethodFamily);
}
} // namespace RovedEngine::UI

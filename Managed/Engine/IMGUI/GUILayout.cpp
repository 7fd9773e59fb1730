/*
 * Sizes and places the cells of automatic GUI layout. BeginPass or BeginWindowPass selects an
 * owner's strips, making new ones in a Layout event and keeping the old ones in other events.
 * PerformLayout then works on the selected strips: widths are measured from the children up and
 * placed from the top down, and only then are heights measured and placed. Strips run both axes
 * through the same two functions, and measuring leaves sums in the strip that placing reads.
 * Scroll strips wrap these steps to let content outgrow its view.
 */
#include "Managed/Engine/IMGUI/GUILayout.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/IMGUI/GUI.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// lo when v < lo, else hi when v > hi, else v (lo wins when lo > hi).
float Clamp(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

// Half to even, as placement rounds.
float Round(float v)
{
    return std::nearbyint(v);
}

bool IsSpacer(GUILayoutCell* cell)
{
    // Compares the style object itself, not its settings, so a style with equal settings does not
    // make a cell a spacer.
    return cell->m_Style == GUILayoutUtility::get_spacerStyle();
}

GUILayoutCell* ChildAt(GUILayoutStrip* strip, int32_t i)
{
    // Raises on a null child, so that measuring and placing can use the result unchecked.
    GUILayoutCell* child = strip->children->get_Item(i);
    if (child == nullptr)
        RaiseNullReference();
    return child;
}

RectOffset* MarginOf(GUILayoutCell* cell)
{
    RectOffset* margin = cell->Margin();
    if (margin == nullptr)
        RaiseNullReference();
    return margin;
}
} // namespace

// ---- Constraints ----

GUILayoutConstraint* GUILayoutConstraint::Width(float width)
{
    // Boxed as a float because TakeConstraints unboxes the width and height limits as floats.
    // Stretch and spacing values are unboxed as int32_t, so the boxed type has to match the kind.
    return New<GUILayoutConstraint>(int32_t(FixedWidth), Box(width));
}

GUILayoutConstraint* GUILayoutConstraint::Height(float height)
{
    return New<GUILayoutConstraint>(int32_t(FixedHeight), Box(height));
}

void GUILayoutConstraint::Describe(ClassBuilder<GUILayoutConstraint>& c)
{
    using Self = GUILayoutConstraint;
    c.Name("RovedEngine", "GUILayoutConstraint")
        .Sealed()
        .RI2VAR_FIELD(kind)
        .RI2VAR_FIELD(value)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Width)
        .RI2VAR_METHOD(Height);
}

// ---- Cell ----

void GUILayoutCell::Ctor(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    rect = Rect{0.0f, 0.0f, 0.0f, 0.0f};
    // A null style becomes the none style, so the settings can be read from it. The call ends in a
    // virtual method, which means a derived class's TakeStyleSettings can run while this
    // constructor is still at work.
    set_style(style != nullptr ? style : GUIStyle::get_none());
}

void GUILayoutCell::set_style(GUIStyle* value)
{
    m_Style = value;
    // Setting a style overwrites both stretch values, so constraints have to be taken after the
    // style, not before it.
    CallVirtual<&GUILayoutCell::TakeStyleSettings>(this, value);
}

RectOffset* GUILayoutCell::get_Margin()
{
    return m_Style->get_margin();
}

void GUILayoutCell::PlaceHorizontally(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutCell::PlaceVertically(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

void GUILayoutCell::TakeStyleSettings(GUIStyle* style)
{
    // A fixed size in the style rules out stretching on that axis, even if the style also asks for
    // stretch.
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

void GUILayoutCell::TakeConstraints(Array<GUILayoutConstraint*>* constraints)
{
    if (constraints == nullptr)
        return;
    // Constraints apply in array order and later ones adjust what earlier ones left. A fixed width
    // of 100 followed by a maximum of 60 ends as 60 to 60, because the maximum pulls the minimum
    // down with it.
    for (uintptr_t i = 0; i < constraints->Length(); ++i)
    {
        GUILayoutConstraint* constraint = constraints->Data()[i];
        if (constraint == nullptr)
            RaiseNullReference();
        switch (constraint->kind)
        {
        case GUILayoutConstraint::FixedWidth:
            minWidth = maxWidth = Unbox<float>(constraint->value);
            stretchWidth = 0;
            break;
        case GUILayoutConstraint::FixedHeight:
            minHeight = maxHeight = Unbox<float>(constraint->value);
            stretchHeight = 0;
            break;
        case GUILayoutConstraint::MinWidth:
            minWidth = Unbox<float>(constraint->value);
            // Raising the maximum keeps the range valid. A cell with limits 0 to 0 that gets a
            // minimum of 80 becomes 80 to 80, which a strip's measurement then reads as a preset
            // maximum.
            maxWidth = std::max(maxWidth, minWidth);
            break;
        case GUILayoutConstraint::MaxWidth:
            maxWidth = Unbox<float>(constraint->value);
            minWidth = std::min(minWidth, maxWidth);
            // A cell with a given maximum must not grow past it, so its stretch is dropped. A
            // StretchWidth constraint later in the array can still set it again.
            stretchWidth = 0;
            break;
        case GUILayoutConstraint::MinHeight:
            minHeight = Unbox<float>(constraint->value);
            maxHeight = std::max(maxHeight, minHeight);
            break;
        case GUILayoutConstraint::MaxHeight:
            maxHeight = Unbox<float>(constraint->value);
            minHeight = std::min(minHeight, maxHeight);
            stretchHeight = 0;
            break;
        case GUILayoutConstraint::StretchWidth:
            stretchWidth = Unbox<int32_t>(constraint->value);
            break;
        case GUILayoutConstraint::StretchHeight:
            stretchHeight = Unbox<int32_t>(constraint->value);
            break;
        default:
            break;
        }
    }
    // A maximum of 0 is left alone, since MeasureStrip reads it as no preset maximum. Any other
    // maximum is raised to the minimum.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

RectOffset* GUILayoutCell::Margin()
{
    // Margin and the Do methods below go through CallVirtual, so that the version belonging to the
    // object's managed class runs. Code that handles children of mixed classes should use these
    // rather than the plain methods.
    return CallVirtual<&GUILayoutCell::get_Margin>(this);
}
void GUILayoutCell::DoMeasureWidth()
{
    CallVirtual<&GUILayoutCell::MeasureWidth>(this);
}
void GUILayoutCell::DoMeasureHeight()
{
    CallVirtual<&GUILayoutCell::MeasureHeight>(this);
}
void GUILayoutCell::DoPlaceHorizontally(float x, float width)
{
    CallVirtual<&GUILayoutCell::PlaceHorizontally>(this, x, width);
}
void GUILayoutCell::DoPlaceVertically(float y, float height)
{
    CallVirtual<&GUILayoutCell::PlaceVertically>(this, y, height);
}
void GUILayoutCell::DoTakeConstraints(Array<GUILayoutConstraint*>* constraints)
{
    CallVirtual<&GUILayoutCell::TakeConstraints>(this, constraints);
}

System::String* GUILayoutCell::ToString()
{
    // The indent is held at 0 or more because a negative value converted to size_t would ask for a
    // huge string.
    std::string text(size_t(std::max(describeIndent, 0)), ' ');
    text += "cell " + (m_Style != nullptr ? StringToUTF8(m_Style->get_name()) : std::string("(no style)"));
    text += " " + ObjectGetClass(this)->name;
    text += " x " + std::to_string(rect.x) + "-" + std::to_string(rect.x + rect.width) + " y " +
            std::to_string(rect.y) + "-" + std::to_string(rect.y + rect.height) + " w " + std::to_string(minWidth) +
            "-" + std::to_string(maxWidth) + (stretchWidth != 0 ? " stretch" : "") + " h " +
            std::to_string(minHeight) + "-" + std::to_string(maxHeight) + (stretchHeight != 0 ? " stretch" : "");
    return StringNew(text.c_str());
}

void GUILayoutCell::Describe(ClassBuilder<GUILayoutCell>& c)
{
    using Self = GUILayoutCell;
    // The methods reached through CallVirtual are listed as virtual here, and the strip classes
    // list their replacements as overrides.
    c.Name("RovedEngine", "GUILayoutCell")
        .RI2VAR_FIELD(minWidth)
        .RI2VAR_FIELD(maxWidth)
        .RI2VAR_FIELD(minHeight)
        .RI2VAR_FIELD(maxHeight)
        .RI2VAR_FIELD(rect)
        .RI2VAR_FIELD(stretchWidth)
        .RI2VAR_FIELD(stretchHeight)
        .RI2VAR_FIELD(m_Style, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(unitRect)
        .RI2VAR_STATIC_FIELD(describeIndent)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_style)
        .RI2VAR_METHOD(set_style)
        .RI2VAR_VIRTUAL(get_Margin)
        .RI2VAR_VIRTUAL(MeasureWidth)
        .RI2VAR_VIRTUAL(MeasureHeight)
        .RI2VAR_VIRTUAL(PlaceHorizontally)
        .RI2VAR_VIRTUAL(PlaceVertically)
        .RI2VAR_VIRTUAL(TakeStyleSettings)
        .RI2VAR_VIRTUAL(TakeConstraints)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- Strip ----

void GUILayoutStrip::Ctor()
{
    vertical = true;
    startAtZero = false;
    spacing = 0.0f;
    windowStrip = false;
    windowId = -1;
    stretchCountX = stretchCountY = 100;
    heightOptionGiven = widthOptionGiven = false;
    childrenMinWidth = childrenMaxWidth = childrenMinHeight = childrenMaxHeight = 100.0f;
    // Both objects must exist before the base constructor runs: it sets the style, and that
    // virtual call reaches this class's TakeStyleSettings, which writes into outerMargin. The
    // limits of 0 passed to the base mean that nothing is preset, so measuring takes the limits
    // from the children.
    children = New<System::Collections::Generic::List<GUILayoutCell*>>();
    outerMargin = New<RectOffset>();
    GUILayoutCell::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
}

void GUILayoutStrip::TakeStyleSettings(GUIStyle* style)
{
    GUILayoutCell::TakeStyleSettings(style);
    RectOffset* margin = style->get_margin();
    // The numbers are copied into the strip's own object instead of sharing the style's.
    // MeasureStrip later writes the children's margins into outerMargin, and with a shared object
    // that would change the style for its other users.
    outerMargin->set_left(margin->get_left());
    outerMargin->set_right(margin->get_right());
    outerMargin->set_top(margin->get_top());
    outerMargin->set_bottom(margin->get_bottom());
}

void GUILayoutStrip::TakeConstraints(Array<GUILayoutConstraint*>* constraints)
{
    GUILayoutCell::TakeConstraints(constraints);
    if (constraints == nullptr)
        return;
    for (uintptr_t i = 0; i < constraints->Length(); ++i)
    {
        // Needs no null check, because the base call above has already raised on a null element.
        GUILayoutConstraint* constraint = constraints->Data()[i];
        switch (constraint->kind)
        {
        case GUILayoutConstraint::FixedWidth:
        case GUILayoutConstraint::MinWidth:
        case GUILayoutConstraint::MaxWidth:
            widthOptionGiven = true;
            break;
        case GUILayoutConstraint::FixedHeight:
        case GUILayoutConstraint::MinHeight:
        case GUILayoutConstraint::MaxHeight:
            heightOptionGiven = true;
            break;
        case GUILayoutConstraint::Spacing:
            spacing = float(Unbox<int32_t>(constraint->value));
            break;
        default:
            break;
        }
    }
}

namespace
{
// The two axes of a strip as one description, so that width and height run the
// same measurement and placement.
struct Axis
{
    // Selects width, left and right when true, height, top and bottom when false. The accessors
    // return references, so the shared code writes straight into the cell or strip. For a vertical
    // strip, Stacks is false on the horizontal axis and true on the vertical one.
    bool horizontal;

    float& Min(GUILayoutCell* c) const { return horizontal ? c->minWidth : c->minHeight; }
    float& Max(GUILayoutCell* c) const { return horizontal ? c->maxWidth : c->maxHeight; }
    int32_t& Stretch(GUILayoutCell* c) const { return horizontal ? c->stretchWidth : c->stretchHeight; }
    float& ChildrenMin(GUILayoutStrip* s) const { return horizontal ? s->childrenMinWidth : s->childrenMinHeight; }
    float& ChildrenMax(GUILayoutStrip* s) const { return horizontal ? s->childrenMaxWidth : s->childrenMaxHeight; }
    int32_t& StretchCount(GUILayoutStrip* s) const { return horizontal ? s->stretchCountX : s->stretchCountY; }
    int32_t Lead(RectOffset* o) const { return horizontal ? o->get_left() : o->get_top(); }
    int32_t Trail(RectOffset* o) const { return horizontal ? o->get_right() : o->get_bottom(); }
    void SetLead(RectOffset* o, int32_t v) const { horizontal ? o->set_left(v) : o->set_top(v); }
    void SetTrail(RectOffset* o, int32_t v) const { horizontal ? o->set_right(v) : o->set_bottom(v); }
    // The strip stacks its children along this axis.
    bool Stacks(GUILayoutStrip* s) const { return horizontal != s->vertical; }
    bool OtherOptionGiven(GUILayoutStrip* s) const { return horizontal ? s->heightOptionGiven : s->widthOptionGiven; }
    bool StyleStretches(GUIStyle* style) const
    {
        return horizontal ? style->get_stretchWidth() : style->get_stretchHeight();
    }
    float Fixed(GUIStyle* style) const { return horizontal ? style->get_fixedWidth() : style->get_fixedHeight(); }
    void Measure(GUILayoutCell* c) const { horizontal ? c->DoMeasureWidth() : c->DoMeasureHeight(); }
    void Place(GUILayoutCell* c, float at, float size) const
    {
        horizontal ? c->DoPlaceHorizontally(at, size) : c->DoPlaceVertically(at, size);
    }
};

void MeasureStrip(GUILayoutStrip* strip, const Axis& axis)
{
    // Works out a strip's limits on one axis from its children, measuring them first. The
    // children's sums and the stretch count stay in the strip for PlaceStrip, so a strip with
    // children has to be measured before it is placed.
    RectOffset* padding = strip->m_Style->get_padding();
    const int32_t count = strip->children->get_Count();
    if (count == 0)
    {
        // An empty strip is just its padding, whatever limits were preset: padding of 4 and 6
        // gives 10 to 10.
        axis.Min(strip) = axis.Max(strip) = float(axis.Lead(padding) + axis.Trail(padding));
        return;
    }
    float& childrenMin = axis.ChildrenMin(strip);
    float& childrenMax = axis.ChildrenMax(strip);
    int32_t& stretchCount = axis.StretchCount(strip);
    childrenMin = childrenMax = 0.0f;
    stretchCount = 0;
    int32_t lead = 0, trail = 0;
    bool first = true;
    if (axis.Stacks(strip))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // Along the stacking axis sizes add up and neighbouring margins overlap. Two cells
            // with minimum 50 and margins of 4 and 6 on both of their sides give 50 + 6 + 50 =
            // 106, with 4 left over as the lead and 6 as the trail.
            GUILayoutCell* child = ChildAt(strip, i);
            axis.Measure(child);
            RectOffset* m = MarginOf(child);
            if (i == 0)
                lead = axis.Lead(m);
            if (IsSpacer(child))
            {
                // A spacer adds its size but no margin or spacing. It also leaves trail as it was,
                // so the margin gap between the cells on either side of it is still counted once.
                childrenMin += axis.Min(child);
                childrenMax += axis.Max(child);
                stretchCount += axis.Stretch(child);
                continue;
            }
            const float gap = first ? 0.0f : float(std::max(trail, axis.Lead(m)));
            first = false;
            childrenMin += gap + axis.Min(child) + strip->spacing;
            childrenMax += gap + axis.Max(child) + strip->spacing;
            trail = axis.Trail(m);
            stretchCount += axis.Stretch(child);
        }
        // The loop added spacing after each cell that is not a spacer, and the last of them has no
        // neighbour to be kept apart from.
        childrenMin -= strip->spacing;
        childrenMax -= strip->spacing;
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // Across the stacking axis the largest child decides. Take widths with minimum 50 and
            // margins 4 and 4, then minimum 40 and margins 10 and 2: the larger total is 58, the
            // smallest margins are 4 and 2, and 58 - 6 leaves 52.
            GUILayoutCell* child = ChildAt(strip, i);
            axis.Measure(child);
            RectOffset* m = MarginOf(child);
            if (IsSpacer(child))
            {
                stretchCount += axis.Stretch(child);
                continue;
            }
            if (first)
            {
                lead = axis.Lead(m);
                trail = axis.Trail(m);
                first = false;
            }
            else
            {
                lead = std::min(lead, axis.Lead(m));
                trail = std::min(trail, axis.Trail(m));
            }
            // Margins across a column count for widths only.
            const int32_t across = axis.horizontal ? axis.Lead(m) + axis.Trail(m) : 0;
            childrenMin = std::max(childrenMin, axis.Min(child) + float(across));
            childrenMax = std::max(childrenMax, axis.Max(child) + float(across));
            stretchCount += axis.Stretch(child);
        }
        if (axis.horizontal)
        {
            // The smallest lead and trail are shared by all the children that count here, so they
            // come out of the content size. Below they return as pads or as the strip's outer
            // margin.
            childrenMin -= float(lead + trail);
            childrenMax -= float(lead + trail);
        }
    }
    int32_t leadPad = 0, trailPad = 0;
    if (strip->m_Style != GUIStyle::get_none() || axis.OtherOptionGiven(strip))
    {
        // Padding and the children's margins overlap instead of adding up: padding of 10 and a
        // margin of 4 give a pad of 10.
        leadPad = std::max(axis.Lead(padding), lead);
        trailPad = std::max(axis.Trail(padding), trail);
    }
    else
    {
        // Without pads the strip takes over its children's margins as its own, so that a parent
        // can overlap them with those of the strip's neighbours.
        axis.SetLead(strip->outerMargin, lead);
        axis.SetTrail(strip->outerMargin, trail);
    }
    const float pads = float(leadPad + trailPad);
    axis.Min(strip) = std::max(axis.Min(strip), childrenMin + pads);
    // A maximum of 0 means none was preset, so the strip takes its children's maximum and stretch.
    // The result replaces the preset, so measuring the same strip again would take a nonzero
    // result for a preset and clear the stretch. New strips in each Layout event avoid this.
    if (axis.Max(strip) == 0.0f)
    {
        axis.Stretch(strip) += stretchCount + (axis.StyleStretches(strip->m_Style) ? 1 : 0);
        axis.Max(strip) = childrenMax + pads;
    }
    else
        axis.Stretch(strip) = 0;
    axis.Max(strip) = std::max(axis.Max(strip), axis.Min(strip));
    // A fixed size in the style is applied last and overrides both the children and the
    // constraints.
    if (const float fixed = axis.Fixed(strip->m_Style); fixed != 0.0f)
    {
        axis.Min(strip) = axis.Max(strip) = fixed;
        axis.Stretch(strip) = 0;
    }
}

float ClampUnlessStretching(const Axis& axis, GUILayoutCell* child, float size)
{
    // A stretching child takes the offered size even outside its limits. With limits 50 to 80 and
    // an offer of 200, it gets 200 if it stretches and 80 if not.
    return axis.Stretch(child) != 0 ? size : Clamp(size, axis.Min(child), axis.Max(child));
}

void PlaceStrip(GUILayoutStrip* strip, const Axis& axis, float at, float size)
{
    // With startAtZero the children's positions count from 0 instead of from the strip's own
    // position.
    float origin = strip->startAtZero ? 0.0f : at;
    RectOffset* padding = strip->m_Style->get_padding();
    const int32_t count = strip->children->get_Count();
    const bool styled = strip->m_Style != GUIStyle::get_none();
    if (!axis.Stacks(strip))
    {
        if (styled)
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutCell* child = ChildAt(strip, i);
                RectOffset* m = MarginOf(child);
                // Margin and padding overlap here as they did in measuring. In a size of 200,
                // margins of 4 and padding of 10 on both sides put the child 10 in and offer it
                // 180.
                const int32_t lead = std::max(axis.Lead(m), axis.Lead(padding));
                const int32_t trail = std::max(axis.Trail(m), axis.Trail(padding));
                axis.Place(child, origin + float(lead),
                           ClampUnlessStretching(axis, child, size - float(trail) - float(lead)));
            }
        else
        {
            // Undoes the margins that measuring moved outside, then applies each child's own. With
            // outer margins 4 and 2 and a size of 52, the span is 58: a child with margins 4 and 4
            // starts at the origin and is offered 50, one with 10 and 2 starts 6 further in and is
            // offered 46.
            const float base = origin - float(axis.Lead(strip->outerMargin));
            const float span = size + float(axis.Lead(strip->outerMargin) + axis.Trail(strip->outerMargin));
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutCell* child = ChildAt(strip, i);
                RectOffset* m = MarginOf(child);
                axis.Place(child, base + float(axis.Lead(m)),
                           ClampUnlessStretching(axis, child, span - float(axis.Lead(m) + axis.Trail(m))));
            }
        }
        return;
    }
    if (styled)
    {
        // Only a styled strip is inset. For an unstyled one, the margins at both ends are outside
        // the strip already.
        int32_t leadPad = axis.Lead(padding), trailPad = axis.Trail(padding);
        if (count > 0)
        {
            leadPad = std::max(leadPad, axis.Lead(MarginOf(ChildAt(strip, 0))));
            trailPad = std::max(trailPad, axis.Trail(MarginOf(ChildAt(strip, count - 1))));
        }
        origin += float(leadPad);
        size -= float(leadPad + trailPad);
    }
    const float childrenMin = axis.ChildrenMin(strip), childrenMax = axis.ChildrenMax(strip);
    const int32_t stretchCount = axis.StretchCount(strip);
    const float available = size - strip->spacing * float(count - 1);
    // Says how far the children grow from minimum to maximum, from 0 to 1. With sums of 100 and
    // 200 and 150 available it is 0.5, so a child with limits 40 to 80 gets 60. Equal sums would
    // divide by zero, hence the separate case.
    const float t = childrenMin == childrenMax
                        ? 0.0f
                        : Clamp((available - childrenMin) / (childrenMax - childrenMin), 0.0f, 1.0f);
    // Space beyond the children's maximum is shared out by stretch weight. With 260 available, a
    // maximum of 200 and a count of 2, each unit of stretch adds 30. Without stretching children
    // the extra space stays empty.
    const float perStretch =
        available > childrenMax && stretchCount >= 1 ? (available - childrenMax) / float(stretchCount) : 0.0f;
    float p = origin;
    int32_t trail = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutCell* child = ChildAt(strip, i);
        float w = axis.Min(child) + (axis.Max(child) - axis.Min(child)) * t;
        if (!IsSpacer(child))
        {
            RectOffset* m = MarginOf(child);
            p += first ? 0.0f : float(std::max(trail, axis.Lead(m)));
            first = false;
            trail = axis.Trail(m);
        }
        w += float(axis.Stretch(child)) * perStretch;
        // Only the values handed to the child are rounded, while p advances by the exact size, so
        // rounding errors do not build up. Three cells of 10.4 start at 0, 10 and 21; adding up
        // rounded sizes would put the third at 20.
        axis.Place(child, Round(p), Round(w));
        p += w + strip->spacing;
    }
}
} // namespace

void GUILayoutStrip::MeasureWidth()
{
    MeasureStrip(this, Axis{true});
}

void GUILayoutStrip::MeasureHeight()
{
    MeasureStrip(this, Axis{false});
}

void GUILayoutStrip::PlaceHorizontally(float x, float width)
{
    // The strip's own rectangle is set first, then its children are placed inside it.
    GUILayoutCell::PlaceHorizontally(x, width);
    PlaceStrip(this, Axis{true}, x, width);
}

void GUILayoutStrip::PlaceVertically(float y, float height)
{
    GUILayoutCell::PlaceVertically(y, height);
    if (children->get_Count() == 0)
        return;
    PlaceStrip(this, Axis{false}, y, height);
}

System::String* GUILayoutStrip::ToString()
{
    std::string text(size_t(std::max(describeIndent, 0)), ' ');
    text += StringToUTF8(GUILayoutCell::ToString()) + " {" + std::to_string(childrenMinHeight) + "}\n";
    // The indent is static and the children's ToString reads it, so nested strips move further
    // right. It has to be taken back before the closing brace is written.
    describeIndent += 4;
    for (int32_t i = 0; i < children->get_Count(); ++i)
        text += StringToUTF8(CallVirtual<&System::Object::ToString>(children->get_Item(i))) + "\n";
    describeIndent -= 4;
    text += std::string(size_t(std::max(describeIndent, 0)), ' ') + "}";
    return StringNew(text.c_str());
}

void GUILayoutStrip::Describe(ClassBuilder<GUILayoutStrip>& c)
{
    using Self = GUILayoutStrip;
    c.Name("RovedEngine", "GUILayoutStrip")
        .Parent<GUILayoutCell>()
        .RI2VAR_FIELD(children)
        .RI2VAR_FIELD(vertical)
        .RI2VAR_FIELD(startAtZero)
        .RI2VAR_FIELD(spacing)
        .RI2VAR_FIELD(windowStrip)
        .RI2VAR_FIELD(windowId)
        .RI2VAR_FIELD(stretchCountX)
        .RI2VAR_FIELD(stretchCountY)
        .RI2VAR_FIELD(heightOptionGiven)
        .RI2VAR_FIELD(widthOptionGiven)
        .RI2VAR_FIELD(childrenMinWidth)
        .RI2VAR_FIELD(childrenMaxWidth)
        .RI2VAR_FIELD(childrenMinHeight)
        .RI2VAR_FIELD(childrenMaxHeight)
        .RI2VAR_FIELD(outerMargin)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(get_Margin)
        .RI2VAR_OVERRIDE(TakeStyleSettings)
        .RI2VAR_OVERRIDE(TakeConstraints)
        .RI2VAR_OVERRIDE(MeasureWidth)
        .RI2VAR_OVERRIDE(MeasureHeight)
        .RI2VAR_OVERRIDE(PlaceHorizontally)
        .RI2VAR_OVERRIDE(PlaceVertically)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- Scroll strip ----

void GUIScrollStrip::Ctor()
{
    // The bar styles are not set here. They must be assigned before layout, because
    // PlaceVertically reads the vertical one as soon as the content is too tall.
    allowHorizontalScroll = allowVerticalScroll = true;
    needsHorizontalBar = needsVerticalBar = false;
    GUILayoutStrip::Ctor();
}

namespace
{
constexpr float kScrollMinimum = 32.0f;

// The scroll view's own limits after measuring: the content's limits are kept,
// the view's minimum shrinks to 32 (or its preset) and its preset maximum holds.
void ApplyScrollLimits(float& minimum, float& maximum, int32_t& stretch, float presetMin, float presetMax)
{
    // A minimum already at or below 32 stays, so a view with little content does not grow: 20
    // stays 20, while 300 becomes 32. A preset minimum replaces either.
    if (minimum > kScrollMinimum || presetMin != 0.0f)
        minimum = presetMin != 0.0f ? presetMin : kScrollMinimum;
    if (presetMax != 0.0f)
    {
        maximum = presetMax;
        stretch = 0;
    }
}
} // namespace

void GUIScrollStrip::MeasureWidth()
{
    // The presets belong to the view, not to its content. They are set aside and the limits zeroed
    // so that the strip measures the bare content. Content of 300 to 300 with a preset maximum of
    // 200 leaves content limits of 300 and a view of 32 to 200.
    const float presetMin = minWidth, presetMax = maxWidth;
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0.0f;
    GUILayoutStrip::MeasureWidth();
    contentMinWidth = minWidth;
    contentMaxWidth = maxWidth;
    if (allowHorizontalScroll)
        ApplyScrollLimits(minWidth, maxWidth, stretchWidth, presetMin, presetMax);
}

void GUIScrollStrip::MeasureHeight()
{
    const float presetMin = minHeight, presetMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0.0f;
    GUILayoutStrip::MeasureHeight();
    contentMinHeight = minHeight;
    contentMaxHeight = maxHeight;
    // Depends on PlaceHorizontally having decided about the bar, which is why widths are placed
    // before heights are measured. The bar is added after the content limits are saved, so those
    // describe the content alone.
    if (needsHorizontalBar)
    {
        const float bar = horizontalBarStyle->get_fixedHeight() + float(horizontalBarStyle->get_margin()->get_top());
        minHeight += bar;
        maxHeight += bar;
    }
    if (allowVerticalScroll)
        ApplyScrollLimits(minHeight, maxHeight, stretchHeight, presetMin, presetMax);
}

void GUIScrollStrip::PlaceHorizontally(float x, float width)
{
    // Width left for the content beside a vertical bar. A view of 200 with a bar 15 wide and a
    // left margin of 1 leaves 184.
    float w = width;
    if (needsVerticalBar)
        w -= verticalBarStyle->get_fixedWidth() + float(verticalBarStyle->get_margin()->get_left());
    // Content that cannot shrink to the space left is laid out at its minimum and scrolled. With
    // 184 left and a minimum of 250, the children get 250 and clientWidth is 250, while rect.width
    // goes back to the visible 200.
    if (allowHorizontalScroll && w < contentMinWidth)
    {
        needsHorizontalBar = true;
        minWidth = contentMinWidth;
        maxWidth = contentMaxWidth;
        GUILayoutStrip::PlaceHorizontally(x, contentMinWidth);
        rect.width = width;
        clientWidth = contentMinWidth;
        return;
    }
    needsHorizontalBar = false;
    if (allowHorizontalScroll)
    {
        minWidth = contentMinWidth;
        maxWidth = contentMaxWidth;
    }
    GUILayoutStrip::PlaceHorizontally(x, w);
    rect.width = width;
    clientWidth = w;
}

void GUIScrollStrip::PlaceVertically(float y, float height)
{
    float h = height;
    if (needsHorizontalBar)
        h -= horizontalBarStyle->get_fixedHeight() + float(horizontalBarStyle->get_margin()->get_top());
    if (allowVerticalScroll && h < contentMinHeight)
    {
        // The widths were placed without room for a vertical bar, so the children are placed again
        // in a narrower space, though not below the content's minimum. A view of 200 with a bar
        // and margin of 16 gives 184, or 190 if the content needs that much.
        if (!needsHorizontalBar && !needsVerticalBar)
        {
            clientWidth = rect.width - verticalBarStyle->get_fixedWidth() -
                          float(verticalBarStyle->get_margin()->get_left());
            clientWidth = std::max(clientWidth, contentMinWidth);
            const float outerWidth = rect.width;
            PlaceHorizontally(rect.x, clientWidth);
            // Heights can change with the new widths, so they are measured again, which also
            // refreshes the contentMinHeight used below. The second placement overwrote
            // rect.width, so the outer width is put back afterwards.
            MeasureHeight();
            rect.width = outerWidth;
        }
        // The content's limits apply only while the children are placed. The view's own limits
        // return afterwards, and rect.height is set to the visible height.
        const float keptMin = minHeight, keptMax = maxHeight;
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
        GUILayoutStrip::PlaceVertically(y, contentMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.height = height;
        clientHeight = contentMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
    }
    GUILayoutStrip::PlaceVertically(y, h);
    rect.height = height;
    clientHeight = h;
}

void GUIScrollStrip::Describe(ClassBuilder<GUIScrollStrip>& c)
{
    using Self = GUIScrollStrip;
    c.Name("RovedEngine", "GUIScrollStrip")
        .Parent<GUILayoutStrip>()
        .RI2VAR_FIELD(contentMinWidth)
        .RI2VAR_FIELD(contentMaxWidth)
        .RI2VAR_FIELD(contentMinHeight)
        .RI2VAR_FIELD(contentMaxHeight)
        .RI2VAR_FIELD(clientWidth)
        .RI2VAR_FIELD(clientHeight)
        .RI2VAR_FIELD(allowHorizontalScroll)
        .RI2VAR_FIELD(allowVerticalScroll)
        .RI2VAR_FIELD(needsHorizontalBar)
        .RI2VAR_FIELD(needsVerticalBar)
        .RI2VAR_FIELD(horizontalBarStyle)
        .RI2VAR_FIELD(verticalBarStyle)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(MeasureWidth)
        .RI2VAR_OVERRIDE(MeasureHeight)
        .RI2VAR_OVERRIDE(PlaceHorizontally)
        .RI2VAR_OVERRIDE(PlaceVertically);
}

// ---- Layout state ----

void GUILayoutState::Ctor()
{
    topLevel = New<GUILayoutStrip>();
    openStrips = New<ObjectStack>();
    windows = New<GUILayoutStrip>();
    // The top-level strip lies at the bottom of the stack from the start, so the stack of a new
    // state is not empty.
    openStrips->Push(topLevel);
}

void GUILayoutState::Describe(ClassBuilder<GUILayoutState>& c)
{
    using Self = GUILayoutState;
    c.Name("RovedEngine", "GUILayoutState")
        .Sealed()
        .RI2VAR_FIELD(topLevel)
        .RI2VAR_FIELD(openStrips)
        .RI2VAR_FIELD(windows)
        .Constructor<&Self::Ctor>();
}

// ---- Layout passes ----

void GUILayoutUtility::EnsureStatics()
{
    // Testing current alone is enough, because it is assigned last: once it is set, both tables
    // exist.
    if (current != nullptr)
        return;
    storedStates = New<StateTable>();
    storedWindowStates = New<StateTable>();
    current = New<GUILayoutState>();
}

GUILayoutState* GUILayoutUtility::get_current()
{
    EnsureStatics();
    return current;
}

GUIStyle* GUILayoutUtility::get_spacerStyle()
{
    if (spacerStyle == nullptr)
    {
        // Made once and kept, since spacers are recognised by this very object. Turning off its
        // width stretch means a spacer gets stretch from a constraint, not from its style.
        spacerStyle = New<GUIStyle>();
        spacerStyle->set_stretchWidth(false);
    }
    return spacerStyle;
}

GUILayoutState* GUILayoutUtility::SelectState(int32_t ownerId, bool forWindow)
{
    EnsureStatics();
    // Windows have a table of their own, so a window and another owner with the same id do not
    // share strips.
    StateTable* table = forWindow ? storedWindowStates : storedStates;
    GUILayoutState* state = nullptr;
    if (!table->TryGetValue(ownerId, state))
    {
        state = New<GUILayoutState>();
        table->set_Item(ownerId, state);
    }
    // current stays the same object and only its fields are redirected to the owner's strips. The
    // stored state is returned as well, because a Layout event has to replace the strips in both.
    current->topLevel = state->topLevel;
    current->openStrips = state->openStrips;
    current->windows = state->windows;
    return state;
}

namespace
{
bool InLayoutEvent()
{
    Event* event = Event::get_current();
    if (event == nullptr)
        RaiseNullReference();
    return event->get_type() == int32_t(EventType::Layout);
}

void StartFreshStrips(GUILayoutState* state, GUILayoutState* current, GUILayoutStrip* topLevel)
{
    // Needs SelectState to have run first: current's stack is then the same object as the state's,
    // so clearing it resets both. Called earlier, it would empty another owner's stack.
    state->topLevel = current->topLevel = topLevel;
    current->openStrips->Clear();
    current->openStrips->Push(topLevel);
    state->windows = current->windows = New<GUILayoutStrip>();
}

void ReuseStrips(GUILayoutState* state, GUILayoutState* current)
{
    current->topLevel = state->topLevel;
    current->openStrips = state->openStrips;
    current->windows = state->windows;
}
} // namespace

void GUILayoutUtility::BeginPass(int32_t ownerId)
{
    GUILayoutState* state = SelectState(ownerId, false);
    // A Layout event starts from new strips, because measuring overwrites limits and children
    // would pile up. Other events keep the strips, and with them the rectangles that the last
    // Layout event worked out.
    if (InLayoutEvent())
        StartFreshStrips(state, current, New<GUILayoutStrip>());
    else
        ReuseStrips(state, current);
}

void GUILayoutUtility::BeginWindowPass(int32_t windowId, GUIStyle* style, Array<GUILayoutConstraint*>* constraints)
{
    GUILayoutState* state = SelectState(windowId, true);
    if (!InLayoutEvent())
    {
        ReuseStrips(state, current);
        return;
    }
    GUILayoutStrip* topLevel = New<GUILayoutStrip>();
    // The style comes before the constraints because it resets the stretch values they may change.
    // Outside a Layout event this code is not reached, and the style and constraints passed in
    // have no effect.
    topLevel->set_style(style);
    topLevel->windowId = windowId;
    if (constraints != nullptr)
        topLevel->DoTakeConstraints(constraints);
    StartFreshStrips(state, current, topLevel);
}

void GUILayoutUtility::PerformLayout()
{
    EnsureStatics();
    GUILayoutStrip* top = current->topLevel;
    // An id of -1 marks a top-level strip that belongs to no window, so the screen bounds it.
    // BeginWindowPass sets a window's id, which sends its strip to LayoutSingleStrip instead.
    if (top->windowId == -1)
    {
        const float pixelsPerPoint = GUIUtility::PixelsPerPoint();
        // Layout works in points, so the screen's pixels are converted: 1920 pixels at 2 pixels
        // per point are 960.
        const float screenWidth = float(Screen::get_width()) / pixelsPerPoint;
        const float screenHeight = float(Screen::get_height()) / pixelsPerPoint;
        top->DoMeasureWidth();
        // The strip gets no more than its measured maximum, and no more than the screen. The width
        // must be placed before the height is measured, as scroll strips decide on their
        // horizontal bar while being placed.
        top->DoPlaceHorizontally(0.0f, screenWidth < top->maxWidth ? screenWidth : top->maxWidth);
        top->DoMeasureHeight();
        top->DoPlaceVertically(0.0f, screenHeight < top->maxHeight ? screenHeight : top->maxHeight);
    }
    else
        LayoutSingleStrip(top);
    LayoutFreeStrips(current->windows);
}

void GUILayoutUtility::PerformFullScreenLayout()
{
    EnsureStatics();
    GUILayoutStrip* top = current->topLevel;
    const float pixelsPerPoint = GUIUtility::PixelsPerPoint();
    top->DoMeasureWidth();
    // Unlike PerformLayout, this hands the top strip the whole screen even if its measured maximum
    // is smaller.
    top->DoPlaceHorizontally(0.0f, float(Screen::get_width()) / pixelsPerPoint);
    top->DoMeasureHeight();
    top->DoPlaceVertically(0.0f, float(Screen::get_height()) / pixelsPerPoint);
    LayoutFreeStrips(current->windows);
}

void GUILayoutUtility::LayoutFreeStrips(GUILayoutStrip* parent)
{
    for (int32_t i = 0; i < parent->children->get_Count(); ++i)
        LayoutSingleStrip(Cast<GUILayoutStrip>(parent->children->get_Item(i)));
}

void GUILayoutUtility::LayoutSingleStrip(GUILayoutStrip* strip)
{
    if (!strip->windowStrip)
    {
        // The limits are read before measuring because measuring can raise them. A strip preset to
        // 200 to 200 whose content needs 350 measures as 350 to 350, but the clamp to the earlier
        // limits still places it at 200.
        const float mw = strip->minWidth, Mw = strip->maxWidth;
        strip->DoMeasureWidth();
        strip->DoPlaceHorizontally(strip->rect.x, Clamp(strip->maxWidth, mw, Mw));
        const float mh = strip->minHeight, Mh = strip->maxHeight;
        strip->DoMeasureHeight();
        strip->DoPlaceVertically(strip->rect.y, Clamp(strip->maxHeight, mh, Mh));
        return;
    }
    // For a window the order is reversed: it is measured first, as its current size is clamped to
    // the measured limits. A window 100 wide whose content needs at least 150 becomes 150.
    strip->DoMeasureWidth();
    const Rect window = Internal_GetWindowRect(strip->windowId);
    strip->DoPlaceHorizontally(window.x, Clamp(window.width, strip->minWidth, strip->maxWidth));
    strip->DoMeasureHeight();
    strip->DoPlaceVertically(window.y, Clamp(window.height, strip->minHeight, strip->maxHeight));
    // Hands the resulting rectangle back to the engine, so that the window takes on the size its
    // content needs.
    Internal_MoveWindow(strip->windowId, strip->rect);
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowId)
{
    // Zeroed so that the rectangle is defined even if the engine writes nothing into it.
    Rect rect{};
    GUILayoutUtilityCalls::INTERNAL_CALL_Internal_GetWindowRect(windowId, &rect);
    return rect;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowId, Rect rect)
{
    GUILayoutUtilityCalls::INTERNAL_CALL_Internal_MoveWindow(windowId, &rect);
}

void GUILayoutUtility::Describe(ClassBuilder<GUILayoutUtility>& c)
{
    using Self = GUILayoutUtility;
    c.Name("RovedEngine", "GUILayoutUtility")
        .RI2VAR_STATIC_FIELD(storedStates, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(storedWindowStates, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(current, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(spacerStyle, kFieldPrivate)
        .RI2VAR_METHOD(SelectState)
        .RI2VAR_METHOD(BeginPass)
        .RI2VAR_METHOD(BeginWindowPass)
        .RI2VAR_METHOD(PerformLayout)
        .RI2VAR_METHOD(PerformFullScreenLayout)
        .RI2VAR_METHOD(LayoutFreeStrips)
        .RI2VAR_METHOD(LayoutSingleStrip)
        .RI2VAR_METHOD(Internal_GetWindowRect)
        .RI2VAR_METHOD(Internal_MoveWindow)
        .RI2VAR_METHOD(get_spacerStyle)
        .RI2VAR_METHOD(get_current);
}
} // namespace RovedEngine

/*
 * Declares three components that supply or apply sizes for a single object. In LayoutElement,
 * values enter through setters that mark the object dirty on a real change, and the getters hand
 * them out unchanged to whoever measures it. ContentSizeFitter does its work in the two layout
 * passes, one axis per pass, and turns a change of its rect's dimensions into a dirty mark.
 * AspectRatioFitter leaves both passes empty and corrects its rect through UpdateRect when its
 * dimensions change.
 */
#pragma once

// Components that take part in layout without arranging children: an element that
// overrides the sizes its object reports (or leaves the group), a fitter that sizes
// its rect to the reported minimum or preferred size, and one that keeps a ratio.

#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace RovedEngine::UI
{
struct LayoutElement : UIBehaviour
{
    bool m_IgnoreLayout;
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;

    void Ctor();
    // Empty because the sizes are stored values: there is nothing to measure before the getters
    // are read.
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    bool get_ignoreLayout() { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value) { SetField(m_IgnoreLayout, value); }
    float get_minWidth() { return m_MinWidth; }
    void set_minWidth(float value) { SetField(m_MinWidth, value); }
    float get_minHeight() { return m_MinHeight; }
    void set_minHeight(float value) { SetField(m_MinHeight, value); }
    float get_preferredWidth() { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetField(m_PreferredWidth, value); }
    float get_preferredHeight() { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetField(m_PreferredHeight, value); }
    float get_flexibleWidth() { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetField(m_FlexibleWidth, value); }
    float get_flexibleHeight() { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetField(m_FlexibleHeight, value); }
    // One above the 0 of LayoutGroup::get_layoutPriority, so this element's sizes rank apart from
    // those of a group on the same object.
    int32_t get_layoutPriority() { return 1; }

    void OnEnable() { SetDirty(); }
    void OnDisable();
    void OnTransformParentChanged() { SetDirty(); }
    // Runs while the object still hangs under its old parent, and OnTransformParentChanged once it
    // has the new one; marking in both lets the layout it leaves and the one it joins be redone.
    void OnBeforeTransformParentChanged() { SetDirty(); }
    // Animation writes the fields directly and so passes by SetField; without this mark the new
    // values would wait for some other change.
    void OnDidApplyAnimationProperties() { SetDirty(); }
    void SetDirty();

    static void Describe(ri2var::ClassBuilder<LayoutElement>& c);

private:
    // Shared by the setters: SetStruct tells whether the value differed, so assigning the current
    // value again requests no rebuild.
    template <typename T> void SetField(T& field, T value)
    {
        if (SetPropertyUtility::SetStruct(field, value))
            SetDirty();
    }
};

struct ContentSizeFitter : UIBehaviour
{
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode m_HorizontalFit;
    FitMode m_VerticalFit;
    RectTransform* m_Rect;
    RectTransformDriveTracker m_Tracker;

    FitMode get_horizontalFit() { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_verticalFit(FitMode value);
    RectTransform* get_rectTransform();
    void SetLayoutHorizontal();
    void SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }
    void SetDirty();
    void OnEnable() { SetDirty(); }
    void OnDisable();
    void OnRectTransformDimensionsChange() { SetDirty(); }

    static void Describe(ri2var::ClassBuilder<ContentSizeFitter>& c);

private:
    void HandleSelfFittingAlongAxis(int32_t axis);
};
void Describe(ri2var::ClassBuilder<ContentSizeFitter::FitMode>& c);

struct AspectRatioFitter : UIBehaviour
{
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    AspectMode m_AspectMode;
    float m_AspectRatio;
    RectTransform* m_Rect;
    RectTransformDriveTracker m_Tracker;
    bool m_BadRatioLogged;

    void Ctor();
    AspectMode get_aspectMode() { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectRatio(float value);
    RectTransform* get_rectTransform();
    void SetLayoutHorizontal() {}
    void SetLayoutVertical() {}
    void SetDirty();
    void UpdateRect();
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
    Vector2 GetParentSize();
    void OnEnable() { SetDirty(); }
    void OnDisable();
    void OnRectTransformDimensionsChange() { UpdateRect(); }

    static void Describe(ri2var::ClassBuilder<AspectRatioFitter>& c);
};
void Describe(ri2var::ClassBuilder<AspectRatioFitter::AspectMode>& c);
} // namespace RovedEngine::UI

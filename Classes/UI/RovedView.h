#pragma once

#include "External/UIKit/UIView.h"

// The game's view: it forwards its touches, unchanged, to the engine's touch
// layer, which measures them in this view's coordinates.
class RovedView final : public UIView
{
public:
    using UIView::UIView;
    ~RovedView() override;

    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
};

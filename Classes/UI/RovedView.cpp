#include "Classes/UI/RovedView.h"

#include "Runtime/iPhone/TouchInput.h"

RovedView::~RovedView()
{
    if (GetRovedView() == this)
        SetRovedView(nullptr);
}

void RovedView::TouchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesBegan(touches, event);
}

void RovedView::TouchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesMoved(touches, event);
}

void RovedView::TouchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesEnded(touches, event);
}

void RovedView::TouchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    HandleTouchesCancelled(touches, event);
}

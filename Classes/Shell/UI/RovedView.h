#pragma once

#include "External/Metal/MetalStandIn.h"
#include "External/UIKit/UIView.h"

#include <cstdint>

// A view the engine renders into. The class of the layer behind it is chosen
// once for the process (InitializeForAPI, after the rendering API is selected):
// on Metal each rendering view has a Metal layer of its own, whose drawables
// start at the view's size in pixels. An OpenGL ES view has no layer of its own
// here: its screen's connection keeps that one, which the window backend shows.
class RovedRenderingView : public UIView
{
public:
    static void InitializeForAPI(int32_t api);
    RovedRenderingView(CGRect frame, CGFloat scale);
    const char* ClassName() const override { return "RovedRenderingView"; }
    // Null unless rendering views are backed by Metal layers.
    metal::MetalLayer* MetalLayer() const { return m_MetalLayer.Get(); }

private:
    metal::MetalRef<metal::MetalLayer> m_MetalLayer;
};

// A view placed over the game's view that follows its layout: each layout pass of
// the game's view tells its subviews that take this.
class RovedViewLayoutFollower
{
public:
    virtual void OnRovedUpdateViewLayout() = 0;

protected:
    ~RovedViewLayoutFollower() = default;
};

// The game's view: it keeps the engine informed of its pixel size and of the
// orientation of its content, and forwards its touches, unchanged, to the
// engine's touch layer, which measures them in this view's coordinates (and an
// external keyboard's and mouse's input to the engine's hardware input).
class RovedView final : public RovedRenderingView
{
public:
    RovedView(CGRect frame, CGFloat scale);
    ~RovedView() override;
    const char* ClassName() const override { return "RovedView"; }

    // The orientation the content is drawn in (0 before the first report).
    int32_t ContentOrientation() const { return m_CurOrientation; }
    // Reports the size (points) times the scale to the engine, with the content
    // orientation, which the engine may correct to the view's shape; on Metal the
    // layer's drawables take that size.
    void OnUpdateSurfaceSize(CGSize size);
    // The interface turns from `from` to `to` (0: the first orientation): the
    // content turns by the same rotation.
    void WillRotateToOrientation(int32_t to, int32_t from);
    // After a turn: the frame runs again at once when the surface changed.
    void DidRotate();
    // Rebuilds the main display's surface when the view's size changed or the
    // engine asks for another rendering size, anti-aliasing, colour space or
    // depth setting; between frames.
    void RecreateGLESSurfaceIfNeeded();
    // Rebuilds it (the render delegate hears of it before and after) and, once
    // the engine runs, redraws into it without presenting.
    void RecreateGLESSurface();
    bool NeedsSurfaceRecreation() const { return m_RecreateView; }

    void LayoutSubviews() override;
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    // An external keyboard's keys and the mouse's other buttons and wheel go to
    // the engine's input as they come.
    void PressesBegan(const UIPress& press) override;
    void PressesEnded(const UIPress& press) override;
    void PointerChanged(const UIPointerReport& pointer) override;

private:
    CGSize m_SurfaceSize;
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
};

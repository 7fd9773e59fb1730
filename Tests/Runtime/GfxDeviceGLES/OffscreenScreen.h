#pragma once

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include <cstdint>

// Tests on Mesa run without a window: the device's back buffer is a framebuffer
// over a colour renderbuffer of the given size, made current and handed to the
// device as its screen.
struct OffscreenScreen
{
    uint32_t color = 0;
    uint32_t framebuffer = 0;

    void Make(GfxDeviceGLES& device, int32_t width, int32_t height)
    {
        GLApiTable& gl = device.GL();
        gl.glGenRenderbuffers(1, &color);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, color);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        framebuffer = gl.CreateFramebuffer();
        gl.BindFramebuffer(0, framebuffer);
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        device.SetBackBufferFramebuffer(framebuffer, width, height);
        device.InvalidateState();
    }
};

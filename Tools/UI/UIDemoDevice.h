#pragma once

// The OpenGL ES 3 device the demo tools draw with, through Mesa's EGL without a
// window: made current on Start, released when it goes.

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <memory>
#include <string>

class UIDemoGLESDevice
{
public:
    UIDemoGLESDevice() = default;
    UIDemoGLESDevice(const UIDemoGLESDevice&) = delete;
    UIDemoGLESDevice& operator=(const UIDemoGLESDevice&) = delete;
    ~UIDemoGLESDevice()
    {
        if (m_Device != nullptr)
        {
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            m_Device.reset();
        }
        if (m_Context)
            EAGLContext::SetCurrentContext(nullptr);
    }

    // False with the reason when no context or device could be had.
    bool Start(std::string& error)
    {
        m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!m_Context || !EAGLContext::SetCurrentContext(m_Context.get()))
        {
            error = "no OpenGL ES 3 context could be made (is Mesa's EGL installed?)";
            return false;
        }
        auto device = std::make_unique<GfxDeviceGLES>();
        if (!device->Init(kGfxLevelES3))
        {
            error = "the OpenGL ES device did not start";
            return false;
        }
        m_Device = std::move(device);
        GetGraphicsCapabilities() = m_Device->Caps();
        // As the player's device creation does: the derived flags (the legacy
        // deferred path's among them) follow from what the device filled in.
        GetGraphicsCapabilities().SharedCapsPostInit();
        SetRealGfxDevice(m_Device.get());
        SetGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        return true;
    }

private:
    std::shared_ptr<EAGLContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
};

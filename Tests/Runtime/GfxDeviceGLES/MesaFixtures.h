#pragma once

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/GfxDeviceGLES/OffscreenScreen.h"
#include "Tests/Support/TestRequirements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// Tests on Mesa's software rasteriser, without a window: an OpenGL ES 3 context
// made current for each test, and with MesaDeviceTest the whole device on it.
// Without a context the test is skipped (it fails where the run requires OpenGL
// ES). A fixture that adds to SetUp calls this one's first and goes on only when
// Ready(); its TearDown ends with this one's.
class MesaContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (!context)
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES 3 context here";
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context.get()));
    }
    void TearDown() override
    {
        if (context)
            EAGLContext::SetCurrentContext(nullptr);
    }
    bool Ready() const { return context != nullptr && !IsSkipped() && !HasFatalFailure(); }

    std::shared_ptr<EAGLContext> context;
};

// The context's GL entry points at a level (lowered to what the context has),
// without a device: for the parts of the device that work on the table alone.
class MesaGLTableTest : public MesaContextTest
{
protected:
    explicit MesaGLTableTest(GfxDeviceLevelGL requested = kGfxLevelES3) : level(requested) {}

    void SetUp() override
    {
        MesaContextTest::SetUp();
        if (!Ready())
            return;
        gl = std::make_unique<GLApiTable>();
        gl->Init(caps, level);
    }
    void TearDown() override
    {
        gl.reset();
        MesaContextTest::TearDown();
    }

    GraphicsCaps caps;
    GfxDeviceLevelGL level;
    std::unique_ptr<GLApiTable> gl;
};

// The device at a level; its screen an offscreen framebuffer of a size when one
// is asked for; installed as the engine's device, with its capabilities, for the
// code that finds the device itself (textures, materials).
struct MesaDeviceSetup
{
    GfxDeviceLevelGL level = kGfxLevelES3;
    int32_t screenSize = 0;
    bool installed = false;
};

class MesaDeviceTest : public MesaContextTest
{
protected:
    explicit MesaDeviceTest(MesaDeviceSetup setup = {}) : m_Setup(setup) {}

    void SetUp() override
    {
        MesaContextTest::SetUp();
        if (!MesaContextTest::Ready())
            return;
        device = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(device->Init(m_Setup.level));
        if (m_Setup.screenSize > 0)
            offscreen.Make(*device, m_Setup.screenSize, m_Setup.screenSize);
        if (m_Setup.installed)
        {
            m_SavedCaps = GetGraphicsCapabilities();
            GetGraphicsCapabilities() = device->Caps();
            m_PreviousDevice = FindGfxDevice();
            SetGfxDevice(device.get());
            m_Installed = true;
        }
        device->InvalidateState();
    }
    void TearDown() override
    {
        if (m_Installed)
        {
            SetGfxDevice(m_PreviousDevice);
            GetGraphicsCapabilities() = m_SavedCaps;
        }
        device.reset();
        MesaContextTest::TearDown();
    }
    bool Ready() const { return MesaContextTest::Ready() && device != nullptr; }

    std::unique_ptr<GfxDeviceGLES> device;
    OffscreenScreen offscreen;

private:
    MesaDeviceSetup m_Setup;
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_Installed = false;
};

#include "Classes/Shell/Roved/MetalStandInDisplay.h"

#include "Classes/Shell/ShellRuntime.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace
{
bool gEnabled = false;
// Lives to the end of the process: the GPU thread may log until then; the exit
// path flushes the file.
std::FILE* gLogFile = nullptr;

const char* const kMetalBundlePath = "/System/Library/Frameworks/Metal.framework";
std::unique_ptr<NSBundle> gMetalBundle;
metal::MetalRef<metal::Device> gMetalDevice;
const char* const kTextureDescriptorClassName = "MTLTextureDescriptor";
const NSClassRecord* gTextureDescriptorClass = nullptr;
// Kept apart from the pointer so that a failed lookup is remembered too and not repeated on each
// call.
bool gTextureDescriptorClassLookedUp = false;

using CreateSystemDefaultDevice = metal::Device* (*)();

CreateSystemDefaultDevice FindCreateSystemDefaultDevice()
{
    // A null name opens the running program itself, so dlsym searches it and the libraries loaded
    // with it at startup.
    void* image = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    return image != nullptr ? reinterpret_cast<CreateSystemDefaultDevice>(dlsym(image, "MTLCreateSystemDefaultDevice"))
                            : nullptr;
}
} // namespace

bool EnableMetalStandIn(const std::string& logPath, std::string& error)
{
    if (!logPath.empty())
    {
        gLogFile = std::fopen(logPath.c_str(), "w");
        if (gLogFile == nullptr)
        {
            error = "--metal-log: cannot write " + logPath + " (" + std::strerror(errno) + ")";
            return false;
        }
        metal::SetLogSink(
            [](const std::string& line)
            {
                std::fputs(line.c_str(), gLogFile);
                std::fputc('\n', gLogFile);
            });
        metal::SetLogEnabled(true);
    }
    gEnabled = true;
    return true;
}

bool IsMetalStandInEnabled()
{
    return gEnabled;
}

bool TryCreateMetal()
{
    if (!osAtLeast80)
        return false;
    gMetalBundle = NSBundle::BundleWithPath(DeviceSystemPath(kMetalBundlePath));
    if (!gMetalBundle || !gMetalBundle->Load())
        return false;
    // Without a device the load is undone, but the bundle object stays in gMetalBundle until a
    // reset or the next try.
    if (!CreateStandInMetalDevice())
        gMetalBundle->Unload();
    return bool(gMetalDevice);
}

bool CreateStandInMetalDevice()
{
    const CreateSystemDefaultDevice create = FindCreateSystemDefaultDevice();
    gMetalDevice = metal::MetalRef<metal::Device>::Adopt(create != nullptr ? create() : nullptr);
    return bool(gMetalDevice);
}

NSBundle* MetalBundle()
{
    return gMetalBundle.get();
}

metal::Device* MetalDevice()
{
    return gMetalDevice.Get();
}

const NSClassRecord* MetalTextureDescriptorClass()
{
    if (!gTextureDescriptorClassLookedUp)
    {
        gTextureDescriptorClassLookedUp = true;
        gTextureDescriptorClass = gMetalBundle ? gMetalBundle->ClassNamed(kTextureDescriptorClassName)
                                               : NSClassFromString(kTextureDescriptorClassName);
    }
    ROVED_CHECK(gTextureDescriptorClass != nullptr, nullptr, "Metal has no class \"%s\": no texture can be made",
                kTextureDescriptorClassName);
    return gTextureDescriptorClass;
}

void ResetMetalSelection()
{
    // The class record is forgotten before its bundle is released, and clearing the flag makes the
    // next request look it up again.
    gTextureDescriptorClass = nullptr;
    gTextureDescriptorClassLookedUp = false;
    gMetalBundle.reset();
    gMetalDevice = metal::MetalRef<metal::Device>();
}


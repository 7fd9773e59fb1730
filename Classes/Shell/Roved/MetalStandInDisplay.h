#pragma once

#include "External/Metal/MetalStandIn.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <memory>
#include <string>

class NSBundle;
struct NSClassRecord;

// Metal on this platform is the recording stand-in: the host turns it on
// (--metal-standin), and the shell then selects Metal whatever the build lists;
// or the build lists Metal and the device's system holds the framework. Its
// call log can go to a file (--metal-log).

// False with the reason in error when the log file cannot be written.
bool EnableMetalStandIn(const std::string& logPath, std::string& error);
bool IsMetalStandInEnabled();
// Metal as the build lists it (iOS 8 on): the framework's bundle below the
// device root is loaded and its "MTLCreateSystemDefaultDevice" found in the
// running image makes the device. False, with the bundle unloaded, when the
// framework or the device is missing. The device is kept for the display.
bool TryCreateMetal();
// The host's stand-in: the device is made by the same entry, without a framework.
bool CreateStandInMetalDevice();
// What the last TryCreateMetal left: the framework's bundle, MetalBundle, and
// the device, MetalDevice (ShellEntryPoints.h).
// The framework's texture descriptor class ("MTLTextureDescriptor"), looked up
// by name once and kept: in the framework's bundle when Metal came from one, in
// the running image for the host's stand-in (which has no bundle). Null, with an
// error, when the system has no such class.
const NSClassRecord* MetalTextureDescriptorClass();
// Forgets the bundle, the device and the class (tests).
void ResetMetalSelection();

#pragma once

#include <cstdint>
#include <string>

// What the cloud services report about the device and the installed app. The
// platform layer installs its source at start-up (the shell's device, bundle and
// sensor answers); until then, and in tools without it, this process's own
// system facts answer and the app facts stay empty.
struct CloudDeviceFacts
{
    std::string os;  // system name and version joined by a space
    std::string cpu; // processor architecture, "UNKNOWN" when the system gives none
    std::string model;
    std::string deviceId;
    std::string language; // two-letter code of the system language, empty when unknown
    int32_t cpuCount = 0;
    int32_t ramMB = 0;
    std::string bundleIdentifier;
    std::string appVersion;
    bool rooted = false;
    // 1 store, 2 development release, 3 ad hoc, 4 enterprise, 5 editor; 0 unknown.
    int32_t installKind = 0;
    std::string installStore;
    bool debugBuild = false;
    std::string buildVersion;
    // Bit 0 gyroscope, bits 1 and 2 always set, 3 compass heading, 4 multi-touch,
    // 5 a phone model, 6 the shell's own flag.
    uint32_t sensors = 6;
};

using CloudDeviceFactsSource = CloudDeviceFacts (*)();
// Null restores this process's own facts.
void SetCloudDeviceFactsSource(CloudDeviceFactsSource source);
CloudDeviceFacts GetCloudDeviceFacts();
// The facts this process can tell by itself: uname, processors and memory.
CloudDeviceFacts GetProcessDeviceFacts();

#pragma once

// What the framework asks of the application and the device: its folders and
// the platform it runs on. The engine's answers are used unless an installed
// platform (tests, tools) answers instead.

#include "Game/ADV/AdvText.h"

namespace Zurad
{
struct IAdvPlatform : System::Object
{
    String* get_persistentDataPath();
    String* get_temporaryCachePath();
    String* get_streamingAssetsPath();
    // The engine's platform value (1, 2 and 13 desktop players, 8 iOS, 11 Android).
    int32_t get_platform();
    bool get_isEditor();
    static void Describe(ri2var::ClassBuilder<IAdvPlatform>& c);
};

struct AdvPlatform : System::Object
{
    static inline IAdvPlatform* s_Installed; // static storage: seen by the collector

    static void Install(IAdvPlatform* platform) { s_Installed = platform; }
    static String* get_persistentDataPath();
    static String* get_temporaryCachePath();
    static String* get_streamingAssetsPath();
    static int32_t get_platform();
    static bool get_isEditor();
    static void Describe(ri2var::ClassBuilder<AdvPlatform>& c);
};
} // namespace Zurad

#pragma once

// What the scripting calls ask of the device: whether a mouse is attached, URLs,
// language, network reachability, the movie player, vibration, ads, the activity
// indicator, the on-screen keyboard, the user defaults and ending the process (the
// touches scripts read are the input module's, FrameTouches.h). The platform layer
// installs its answers; until it does (and in tests that install none) the neutral
// answers below apply.

#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>
#include <string>

// What a script asks of the on-screen keyboard when it opens one.
struct TouchScreenKeyboardRecord
{
    std::string text;
    std::string placeholder;
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

class IPlatformServices
{
public:
    static constexpr int32_t kUnknownSystemLanguage = 42;

    virtual ~IPlatformServices() = default;

    // Whether a mouse is attached (the pointer then is not only touches).
    virtual bool IsMousePresent() { return false; }
    // Hands the text to the system's URL opener; never to a shell.
    virtual void OpenURLInSystem(const std::string& /*url*/) {}
    // The preferred language as a managed SystemLanguage value, worked out once.
    virtual int32_t GetSystemLanguage() { return kUnknownSystemLanguage; }
    // 0 not reachable, 1 carrier data network, 2 local area network.
    virtual int32_t GetInternetReachability() { return 0; }
    // path is a file inside the data folder.
    virtual bool PlayFullScreenMovie(const std::string& /*path*/, ColorRGBA8 /*background*/, int32_t /*controlMode*/,
                                     int32_t /*scalingMode*/)
    {
        return true;
    }
    virtual void Vibrate() {}
    // Releases the platform ad a collected managed ad object held (null: nothing).
    virtual void DestroyAdBanner(void* /*banner*/) {}
    virtual void DestroyInterstitialAd(void* /*ad*/) {}
    virtual void SetActivityIndicatorStyle(int32_t /*style*/) {}
    virtual void StartActivityIndicator() {}
    virtual void StopActivityIndicator() {}
    // The platform's one on-screen keyboard: opened (shown at the next repaint)
    // with the options, its text, and its active, done and cancelled states.
    virtual void ShowKeyboard(const TouchScreenKeyboardRecord& /*options*/) {}
    virtual std::string GetKeyboardText() { return std::string(); }
    virtual void SetKeyboardText(const std::string& /*text*/) {}
    virtual bool IsKeyboardActive() { return false; }
    // Showing again reopens with the last options; hiding closes as done.
    virtual void SetKeyboardActive(bool /*active*/) {}
    virtual bool IsKeyboardDone() { return false; }
    virtual bool WasKeyboardCanceled() { return false; }
    virtual void SetKeyboardInputHidden(bool /*hidden*/) {}
    // Removes every key of the platform's standard user defaults.
    virtual void DeleteAllUserDefaults() {}
    // Flushes the log and ends the process with a failure status, without clean-up.
    virtual void TerminateProcessNow();
};

// Installed by the platform layer; null restores the neutral answers.
void SetPlatformServices(IPlatformServices* services);
IPlatformServices& GetPlatformServices();

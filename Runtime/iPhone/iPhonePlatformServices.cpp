#include "Runtime/iPhone/iPhonePlatformServices.h"

#include "External/AVFoundation/AudioServices.h"
#include "External/UIKit/UIApplication.h"

#include "Runtime/Loading/LoadingServices.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/PlayerPrefs.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"

#include <cstring>

namespace
{
std::vector<std::string>& RecordedRequests()
{
    static std::vector<std::string> requests;
    return requests;
}
} // namespace

void RecordPlatformRequest(std::string request)
{
    LogString("Platform request: " + request);
    RecordedRequests().push_back(std::move(request));
}

namespace
{
bool HasScheme(const std::string& url, const char* scheme)
{
    const size_t length = std::strlen(scheme);
    if (url.size() <= length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (char(std::tolower(static_cast<unsigned char>(url[i]))) != scheme[i])
            return false;
    return true;
}

class IPhonePlatformServices final : public IPlatformServices
{
public:
    bool IsMousePresent() override { return ::IsMousePresent(); }

    // A URL that passes the check is recorded and logged, then goes to the shared
    // application, whose backend opens it: a window's with the desktop's opener,
    // the headless one by recording it only. Without an application (a test of
    // the engine alone) the record is all.
    void OpenURLInSystem(const std::string& url) override
    {
        ROVED_CHECK_VOID(IsURLAllowedToOpen(url),
                         "OpenURL refused: only http, https and mailto links without control or shell characters "
                         "open (\"%s\")",
                         url.c_str());
        RecordPlatformRequest("OpenURL " + url);
        if (UIApplication* application = UIApplication::SharedApplication())
            application->OpenURL(url);
    }

    // An empty path, or a movie already playing, is ignored (and answered as played).
    bool PlayFullScreenMovie(const std::string& path, ColorRGBA8 background, int32_t controlMode,
                             int32_t scalingMode) override
    {
        if (path.empty() || IsFullScreenMoviePlaying())
            return true;
        KeyboardHide();
        const float colour[4] = {background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                                 background.a / 255.0f};
        PlayFullScreenMovieInShell(path.c_str(), colour, controlMode, scalingMode);
        return true;
    }

    int32_t GetSystemLanguage() override { return ::GetSystemLanguage(); }
    int32_t GetInternetReachability() override { return ::GetInternetReachability(); }
    // The vibration is the system sound of that name; nothing here can vibrate,
    // so it is also a request without a device.
    void Vibrate() override
    {
        AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
        RecordPlatformRequest("Vibrate");
    }
    void DestroyAdBanner(void* banner) override
    {
        if (banner != nullptr)
            ::DestroyAdBanner(banner);
    }
    void DestroyInterstitialAd(void* ad) override
    {
        if (ad != nullptr)
            ::DestroyInterstitialAd(ad);
    }
    void SetActivityIndicatorStyle(int32_t style) override
    {
        if (PlayerSettings* settings = GetPlayerSettings())
            settings->m_IOSShowActivityIndicatorOnLoading = style;
    }
    void StartActivityIndicator() override { ::StartActivityIndicator(); }
    void StopActivityIndicator() override { ::StopActivityIndicator(); }
    void DeleteAllUserDefaults() override { PlayerPrefs::DeleteAll(); }
    // The native unhandled-exception path ends here: the shell traps.
    void TerminateProcessNow() override { TrapProcess(); }

    void ShowKeyboard(const TouchScreenKeyboardRecord& options) override
    {
        KeyboardOpen(options.keyboardType, options.autocorrection, options.multiline, options.secure, options.alert,
                     options.text.c_str(), options.placeholder.c_str());
        RequestKeyboardShow();
    }
    std::string GetKeyboardText() override
    {
        const char* text = KeyboardGetText();
        return text != nullptr ? text : "";
    }
    void SetKeyboardText(const std::string& text) override { KeyboardSetText(text.c_str()); }
    bool IsKeyboardActive() override { return KeyboardIsActive(); }
    void SetKeyboardActive(bool active) override
    {
        if (active)
            RequestKeyboardShow();
        else
            KeyboardHide();
    }
    bool IsKeyboardDone() override { return KeyboardIsDone(); }
    bool WasKeyboardCanceled() override { return KeyboardWasCanceled(); }
    void SetKeyboardInputHidden(bool hidden) override { KeyboardSetInputHidden(hidden); }
};
} // namespace

bool IsURLAllowedToOpen(const std::string& url)
{
    if (!HasScheme(url, "http://") && !HasScheme(url, "https://") && !HasScheme(url, "mailto:"))
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || std::strchr("`$|;&<>\\\"'(){}", c) != nullptr)
            return false;
    return true;
}

const std::vector<std::string>& GetRecordedPlatformRequests()
{
    return RecordedRequests();
}

void ClearRecordedPlatformRequests()
{
    RecordedRequests().clear();
}

// A single scene change does not leave the keyboard of the old scene up.
static void HideKeyboardWhenShown()
{
    if (KeyboardIsActive())
        KeyboardHide();
}

void InstallIPhonePlatformServices()
{
    static IPhonePlatformServices services;
    SetPlatformServices(&services);
    SetOnScreenKeyboardHider(&HideKeyboardWhenShown);
}

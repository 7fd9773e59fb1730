#include "Runtime/iPhone/iPhonePlatformServices.h"

#include "Runtime/Loading/LoadingServices.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/PlatformServices.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/PlayerPrefs.h"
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
    int32_t GetTouchCount() override { return int32_t(GetReportedTouchCount()); }

    bool GetTouchRecord(int32_t index, PlatformTouchRecord& record) override
    {
        static_assert(sizeof(ReportedTouch) == sizeof(PlatformTouchRecord));
        ReportedTouch touch;
        if (index < 0 || !GetReportedTouch(uint32_t(index), touch))
            return false;
        std::memcpy(&record, &touch, sizeof record);
        return true;
    }

    // Nothing here hands a URL to a program: it is checked, recorded and logged.
    void OpenURLInSystem(const std::string& url) override
    {
        ROVED_CHECK_VOID(IsURLAllowedToOpen(url),
                         "OpenURL refused: only http, https and mailto links without control or shell characters "
                         "open (\"%s\")",
                         url.c_str());
        RecordPlatformRequest("OpenURL " + url);
    }

    // An empty path, or a movie already playing, is ignored (and answered as played).
    bool PlayFullScreenMovie(const std::string& path, ColorRGBA8 background, int32_t controlMode,
                             int32_t scalingMode) override
    {
        const ShellCallbacks& shell = GetShellCallbacks();
        if (path.empty() || shell.playFullScreenMovie == nullptr || Ask(shell.isFullScreenMoviePlaying))
            return true;
        if (shell.keyboardHide != nullptr)
            shell.keyboardHide();
        const float colour[4] = {background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                                 background.a / 255.0f};
        shell.playFullScreenMovie(path.c_str(), colour, controlMode, scalingMode);
        return true;
    }

    int32_t GetSystemLanguage() override { return ::GetSystemLanguage(); }
    int32_t GetInternetReachability() override { return ::GetInternetReachability(); }
    void Vibrate() override { RecordPlatformRequest("Vibrate"); }
    void DestroyAdBanner(void* banner) override
    {
        if (banner != nullptr && GetShellCallbacks().destroyAdBanner != nullptr)
            GetShellCallbacks().destroyAdBanner(banner);
    }
    void DestroyInterstitialAd(void* ad) override
    {
        if (ad != nullptr && GetShellCallbacks().destroyInterstitialAd != nullptr)
            GetShellCallbacks().destroyInterstitialAd(ad);
    }
    void StartActivityIndicator() override { RecordPlatformRequest("StartActivityIndicator"); }
    void StopActivityIndicator() override { RecordPlatformRequest("StopActivityIndicator"); }
    void DeleteAllUserDefaults() override { PlayerPrefs::DeleteAll(); }

    void ShowKeyboard(const TouchScreenKeyboardRecord& options) override
    {
        const ShellCallbacks& shell = GetShellCallbacks();
        if (shell.keyboardOpen == nullptr)
            return;
        shell.keyboardOpen(options.keyboardType, options.autocorrection, options.multiline, options.secure,
                           options.alert, options.text.c_str(), options.placeholder.c_str());
        RequestKeyboardShow();
    }
    std::string GetKeyboardText() override
    {
        const ShellCallbacks& shell = GetShellCallbacks();
        const char* text = shell.keyboardGetText != nullptr ? shell.keyboardGetText() : nullptr;
        return text != nullptr ? text : "";
    }
    void SetKeyboardText(const std::string& text) override
    {
        if (GetShellCallbacks().keyboardSetText != nullptr)
            GetShellCallbacks().keyboardSetText(text.c_str());
    }
    bool IsKeyboardActive() override { return Ask(GetShellCallbacks().keyboardIsActive); }
    void SetKeyboardActive(bool active) override
    {
        const ShellCallbacks& shell = GetShellCallbacks();
        if (!active && shell.keyboardHide != nullptr)
            shell.keyboardHide();
        else if (active)
            RequestKeyboardShow();
    }
    bool IsKeyboardDone() override { return Ask(GetShellCallbacks().keyboardIsDone); }
    bool WasKeyboardCanceled() override { return Ask(GetShellCallbacks().keyboardWasCanceled); }
    bool IsKeyboardVisible() override { return IsKeyboardActive(); }
    void SetKeyboardInputHidden(bool hidden) override
    {
        if (GetShellCallbacks().keyboardSetInputHidden != nullptr)
            GetShellCallbacks().keyboardSetInputHidden(hidden);
    }

private:
    static bool Ask(bool (*query)()) { return query != nullptr && query(); }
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
    const ShellCallbacks& shell = GetShellCallbacks();
    if (shell.keyboardIsActive != nullptr && shell.keyboardIsActive() && shell.keyboardHide != nullptr)
        shell.keyboardHide();
}

void InstallIPhonePlatformServices()
{
    static IPhonePlatformServices services;
    SetPlatformServices(&services);
    SetOnScreenKeyboardHider(&HideKeyboardWhenShown);
}

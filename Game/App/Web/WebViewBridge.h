#pragma once

// App.WebViewBridge: the managed door to the web-view overlay plug-in. It keeps the
// overlay's handle, passes every call on while it has one, and turns the overlay's
// messages to its game object into the callbacks given at Init.

#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/PluginImport.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
namespace WebViewImports
{
using ri2var::PluginImport;
inline constexpr PluginImport<"WebViewOverlayCreate", void*(const char*, bool, bool)> Create;
inline constexpr PluginImport<"WebViewOverlayDestroy", void(void*)> Destroy;
inline constexpr PluginImport<"WebViewOverlaySetMargins", void(void*, int32_t, int32_t, int32_t, int32_t)> SetMargins;
inline constexpr PluginImport<"WebViewOverlaySetCenteredFrame", void(void*, int32_t, int32_t, int32_t, int32_t)>
    SetCenteredFrame;
inline constexpr PluginImport<"WebViewOverlaySetVisibility", void(void*, bool)> SetVisibility;
inline constexpr PluginImport<"WebViewOverlayLoadURL", void(void*, const char*)> LoadURL;
inline constexpr PluginImport<"WebViewOverlayEvaluateJS", void(void*, const char*)> EvaluateJS;
inline constexpr PluginImport<"WebViewOverlayCanGoBack", bool(void*)> CanGoBack;
inline constexpr PluginImport<"WebViewOverlayCanGoForward", bool(void*)> CanGoForward;
inline constexpr PluginImport<"WebViewOverlayGoBack", void(void*)> GoBack;
inline constexpr PluginImport<"WebViewOverlayGoForward", void(void*)> GoForward;
} // namespace WebViewImports

struct WebViewBridge : RovedEngine::MonoBehaviour
{
    using TextCallback = System::Action<System::String*>;

    TextCallback* onMessage;
    TextCallback* onError;
    TextCallback* onLoaded;
    bool visibility;
    void* handle;

    // A new overlay for this object's name. One made by an earlier Init is
    // destroyed first: each Open of a screen would otherwise leave one behind.
    void Init(TextCallback* message, bool transparent, System::String* text, TextCallback* error,
              TextCallback* loaded, bool preferNewerEngine);
    void OnDestroy();
    void SetCenteredFrame(float x, float y, float width, float height);
    void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetVisibility(bool value);
    bool get_Visibility() { return visibility; }
    // A null or empty address is ignored.
    void LoadUrl(System::String* url);
    void EvaluateScript(System::String* script);
    bool CanGoBack();
    bool CanGoForward();
    void GoBack();
    void GoForward();
    static bool IsKeyboardVisible();

    // The overlay's messages.
    void CallFromJS(System::String* text);
    void CallOnLoaded(System::String* text);
    void CallOnError(System::String* text);

    static void Describe(ri2var::ClassBuilder<WebViewBridge>& c);
};
} // namespace App

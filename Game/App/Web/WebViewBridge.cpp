/*
 * Forwards calls to a native web-view overlay and hands its messages back to managed callbacks.
 * Init has to come first, since it creates the handle the other calls depend on; before it, and
 * again after OnDestroy, commands do nothing and the history questions answer false. Messages
 * travel the other way, to the game object whose name was given at creation, and a message without
 * a callback is dropped.
 */
#include "Game/App/Web/WebViewBridge.h"

#include "Game/App/AppText.h"
#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Managed/Engine/WebRequest/WWW.h"

using namespace ri2var;

namespace App
{
// The unnamed string parameter is not used. The visibility field keeps its earlier value, so a
// caller sets the visibility again after each Init, as WebViewScreen does.
void WebViewBridge::Init(TextCallback* message, bool transparent, System::String*, TextCallback* error,
                         TextCallback* loaded, bool preferNewerEngine)
{
    onMessage = message;
    onError = error;
    onLoaded = loaded;
    if (handle != nullptr)
        WebViewImports::Destroy(handle);
    // The UTF-8 copy of the name lives only until this call returns.
    handle = WebViewImports::Create(Utf8(get_gameObject()->get_name()).c_str(), transparent, preferNewerEngine);
}

void WebViewBridge::OnDestroy()
{
    if (handle == nullptr)
        return;
    WebViewImports::Destroy(handle);
    // Clearing the handle turns later calls into no-ops and prevents a second Destroy.
    handle = nullptr;
}

void WebViewBridge::SetCenteredFrame(float x, float y, float width, float height)
{
    // The casts drop the fraction towards zero: 10.9 becomes 10 and -10.9 becomes -10.
    if (handle != nullptr)
        WebViewImports::SetCenteredFrame(handle, int32_t(x), int32_t(y), int32_t(width), int32_t(height));
}

void WebViewBridge::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (handle != nullptr)
        WebViewImports::SetMargins(handle, left, top, right, bottom);
}

void WebViewBridge::SetVisibility(bool value)
{
    if (handle == nullptr)
        return;
    WebViewImports::SetVisibility(handle, value);
    // The value is recorded only when it was passed to an overlay, so a call without a handle
    // leaves get_Visibility unchanged.
    visibility = value;
}

void WebViewBridge::LoadUrl(System::String* url)
{
    if (handle == nullptr || url == nullptr || url->get_Length() == 0)
        return;
    WebViewImports::LoadURL(handle, Utf8(url).c_str());
}

void WebViewBridge::EvaluateScript(System::String* script)
{
    if (handle != nullptr)
        WebViewImports::EvaluateJS(handle, Utf8(script).c_str());
}

bool WebViewBridge::CanGoBack()
{
    // The handle is tested first, so the plug-in is not asked about a null one.
    return handle != nullptr && WebViewImports::CanGoBack(handle);
}

bool WebViewBridge::CanGoForward()
{
    return handle != nullptr && WebViewImports::CanGoForward(handle);
}

void WebViewBridge::GoBack()
{
    if (handle != nullptr)
        WebViewImports::GoBack(handle);
}

void WebViewBridge::GoForward()
{
    if (handle != nullptr)
        WebViewImports::GoForward(handle);
}

bool WebViewBridge::IsKeyboardVisible()
{
    return RovedEngine::TouchScreenKeyboard::get_visible();
}

void WebViewBridge::CallFromJS(System::String* text)
{
    // Text from the page arrives URL-escaped and is decoded here, "a%20b" becoming "a b". The
    // loaded and error texts below are passed on as they come.
    if (onMessage != nullptr)
        onMessage->Invoke(RovedEngine::WWW::UnEscapeURL(text));
}

void WebViewBridge::CallOnLoaded(System::String* text)
{
    if (onLoaded != nullptr)
        onLoaded->Invoke(text);
}

void WebViewBridge::CallOnError(System::String* text)
{
    if (onError != nullptr)
        onError->Invoke(text);
}

void WebViewBridge::Describe(ClassBuilder<WebViewBridge>& c)
{
    using Self = WebViewBridge;
    // The handle and callbacks belong to the running process, so they are kept out of
    // serialization.
    c.Name(kAppNamespace, "WebViewBridge")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(onMessage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onError, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onLoaded, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(visibility, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(handle, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate)
        .RI2VAR_METHOD(SetCenteredFrame)
        .RI2VAR_METHOD(SetMargins)
        .RI2VAR_METHOD(SetVisibility)
        .RI2VAR_METHOD(get_Visibility)
        .RI2VAR_METHOD(LoadUrl)
        .RI2VAR_METHOD(EvaluateScript)
        .RI2VAR_METHOD(CanGoBack)
        .RI2VAR_METHOD(CanGoForward)
        .RI2VAR_METHOD(GoBack)
        .RI2VAR_METHOD(GoForward)
        .RI2VAR_METHOD(IsKeyboardVisible)
        .RI2VAR_METHOD(CallFromJS)
        .RI2VAR_METHOD(CallOnLoaded)
        .RI2VAR_METHOD(CallOnError);
}
} // namespace App

// Internal calls of RovedEngine.WWW: the managed download holds the engine's
// download in its first field from construction until DestroyWWW.

#include "Managed/Engine/WebRequest/WWW.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureBindings.h"
#include "Runtime/Textures/TextureObjects.h"
#include "Runtime/WebRequest/WWW.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A null script string and an empty one both come out as empty text, so the engine side sees no
// difference between a missing URL or header value and an empty one.
std::string WWWStringArgument(ScriptingStringPtr text)
{
    return ICallStringIsNull(&text) ? std::string() : ICallStringToUTF8(&text);
}

// Gate for the calls that need a live download. A null self and a wrapper whose field DestroyWWW
// has cleared both end in the same script exception. The dereference below relies on the raise not
// returning.
WWW& DownloadOf(ScriptingObjectPtr self)
{
    WWW* download = self != nullptr ? static_cast<WWW*>(ScriptingWrapperGetNativePtr(self)) : nullptr;
    if (download == nullptr)
        RaiseNullReferenceException("WWW class has already been disposed.");
    return *download;
}

// The script's headers arrive as one flat array, name then value. Given "A", "1", "B", the request
// gets only A with value 1, since the last name has no partner.
void WWW_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData, ScriptingArrayPtr headers)
{
    std::vector<std::string> pairs;
    if (headers != nullptr)
    {
        // A null element is pushed as empty text, not skipped: dropping it would shift the later
        // entries and pair values with the wrong names.
        for (uintptr_t i = 0; i < ScriptingArrayLength(headers); ++i)
            pairs.push_back(WWWStringArgument(static_cast<ScriptingStringPtr>(ScriptingArrayGetRef(headers, i))));
    }
    const void* body = nullptr;
    // The length tells two bodiless cases apart. No array gives a null body with -1, an empty
    // array gives a null body with 0, and a five-byte array gives its first element with 5.
    int32_t length = -1;
    if (postData != nullptr)
    {
        length = int32_t(ScriptingArrayLength(postData));
        body = length > 0 ? ScriptingArrayElementPtr(postData, 0, 1) : nullptr;
    }
    const std::string target = WWWStringArgument(url);
    ScriptingWrapperSetNativePtr(self, WWW::Create(target.c_str(), body, length, WWWHeadersFromPairs(pairs)));
}

// Builds the cached kind directly, since WWW::Create has no part in it. The hash comes by address
// and is read here, so it must not be null.
void WWW_INTERNAL_CALL_WWW(ScriptingObjectPtr self, ScriptingStringPtr url, ::Hash128* hash, uint32_t crc)
{
    ScriptingWrapperSetNativePtr(self, new WWWCached(WWWStringArgument(url), *hash, crc));
}

// Ends the script's hold on the download and may be called repeatedly: the field is cleared before
// anything else happens, so a second call finds null and returns. It reads the field itself
// because DownloadOf would raise in that case.
void WWW_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    if (self == nullptr)
        return;
    auto* download = static_cast<WWW*>(ScriptingWrapperGetNativePtr(self));
    ScriptingWrapperSetNativePtr(self, nullptr);
    if (download == nullptr)
        return;
    // Cancelling has to come before the release, which may give up the last reference and leave
    // the pointer dangling.
    if (cancel)
        download->Cancel();
    download->Release();
}

bool WWW_get_isDone(ScriptingObjectPtr self)
{
    return DownloadOf(self).IsDone();
}

float WWW_get_progress(ScriptingObjectPtr self)
{
    return DownloadOf(self).GetProgress();
}

// No error reaches the script as null, not as an empty string, so a script can test for null.
ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self)
{
    const std::string error = DownloadOf(self).GetError();
    return error.empty() ? nullptr : ScriptingStringNewWithLength(error.data(), error.size());
}

// Returns a fresh copy of the body. An unfinished download gives an empty array, not null and not
// the bytes received so far; the cached kind and the security policy are checked before that, so
// their errors show even while the download runs.
ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self)
{
    WWW& download = DownloadOf(self);
    ROVED_CHECK(download.GetType() != WWW::kCachedDownload, nullptr,
                "WWWCached data can only be accessed using the assetBundle property!");
    if (download.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!download.IsDownloadComplete())
        return ScriptingArrayNew(ri2var::ClassOf<uint8_t>(), 0);
    const size_t size = download.GetSize();
    ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<uint8_t>(), size);
    // An empty array has no element 0 to take the address of, so the copy is skipped for an empty
    // body.
    if (size != 0)
        std::memcpy(ScriptingArrayElementPtr(array, 0, 1), download.GetData(), size);
    return array;
}

ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self)
{
    const std::string text = DownloadOf(self).GetResponseHeaders();
    return ScriptingStringNewWithLength(text.data(), text.size());
}

// Waits until the bundle is there, so asking before the download is done blocks the calling
// thread.
ScriptingObjectPtr WWW_get_assetBundle(ScriptingObjectPtr self)
{
    AssetBundle* bundle = GetAssetBundleOfDownload(DownloadOf(self));
    return bundle != nullptr ? GetOrCreateScriptingWrapper(bundle) : nullptr;
}

// Unlike the bytes and the texture, the clip may be asked for while the download still runs:
// completeness is not tested here, and the audio module receives the download itself, not a copy
// of its data. Without an audio module the result is null, even for a cached download.
ScriptingObjectPtr WWW_GetAudioClipInternal(ScriptingObjectPtr self, bool, bool stream, bool compressed,
                                            int32_t audioType)
{
    WWW& download = DownloadOf(self);
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    ROVED_CHECK(download.GetType() != WWW::kCachedDownload, nullptr,
                "WWWCached data can only be accessed using the assetBundle property!");
    // The 3D flag has no say here: a source's spatial blend decides.
    return GetOrCreateScriptingWrapper(audio->CreateAudioClipFromWWW(download, stream, compressed, audioType));
}

// The body decoded into a new texture (PNG or JPEG; other bytes give the
// placeholder image); an unfinished download gives the empty texture.
ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, bool markNonReadable)
{
    WWW& download = DownloadOf(self);
    ROVED_CHECK(download.GetType() != WWW::kCachedDownload, nullptr,
                "WWWCached data can only be accessed using the assetBundle property!");
    Texture2D* texture = CreateTexture2DObject();
    if (!download.IsDownloadComplete())
    {
        // Null data of length 0 stands for the unfinished body. The script's non-readable wish is
        // not passed on here, so this texture is loaded with false.
        LoadImageData(*texture, nullptr, 0, false, false);
        return GetOrCreateScriptingWrapper(texture);
    }
    LoadImageData(*texture, download.GetData(), download.GetSize(), false, markNonReadable);
    // Pixels from a site that did not allow it may not reach scripts, not even by
    // reading the screen they were drawn to.
    if (download.GetSecurityPolicy() != 1)
    {
        // Here a policy other than 1 does not raise as it does for the bytes: the script still
        // gets a texture it can draw, but reading is turned off for it and for the screen as a
        // whole.
        texture->SetReadAllowed(false);
        SetScreenReadAllowed(false);
    }
    return GetOrCreateScriptingWrapper(texture);
}

void WWW_set_threadPriority(ScriptingObjectPtr self, int32_t priority)
{
    DownloadOf(self).SetThreadPriority(priority);
}
} // namespace

// Binds each managed method name to its function. The parameters must match the managed
// declaration in order and type, with the object itself first, and the binding must exist before a
// script first calls the method.
void RegisterWWWInternalCalls()
{
    namespace Calls = RovedEngine::WWWCalls;
    RegisterInternalCall(Calls::InitWWW, &WWW_InitWWW);
    RegisterInternalCall(Calls::INTERNAL_CALL_WWW, &WWW_INTERNAL_CALL_WWW);
    RegisterInternalCall(Calls::DestroyWWW, &WWW_DestroyWWW);
    RegisterInternalCall(Calls::get_isDone, &WWW_get_isDone);
    RegisterInternalCall(Calls::get_progress, &WWW_get_progress);
    RegisterInternalCall(Calls::get_error, &WWW_get_error);
    RegisterInternalCall(Calls::get_bytes, &WWW_get_bytes);
    RegisterInternalCall(Calls::get_responseHeadersString, &WWW_get_responseHeadersString);
    RegisterInternalCall(Calls::get_assetBundle, &WWW_get_assetBundle);
    RegisterInternalCall(Calls::GetAudioClipInternal, &WWW_GetAudioClipInternal);
    RegisterInternalCall(Calls::GetTexture, &WWW_GetTexture);
    RegisterInternalCall(Calls::set_threadPriority, &WWW_set_threadPriority);
}

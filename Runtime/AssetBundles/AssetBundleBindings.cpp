// Internal calls of RovedEngine.AssetBundle, AssetBundleManifest, the bundle
// requests, Resources and Caching.

#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Loading/AsyncOperationBindings.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Utilities/Hash/Hash128.h"

namespace
{
// A null managed string becomes an empty one, so a null asset name takes the same path as "",
// which the bundle reads as a request for every asset.
std::string StringArgument(ScriptingStringPtr text)
{
    return ICallStringIsNull(&text) ? std::string() : ICallStringToUTF8(&text);
}

ScriptingClassPtr ClassOfType(ScriptingSystemTypeObjectPtr type)
{
    // A null type raises NullReferenceException "(null)".
    return ScriptingClassFromSystemType(RaiseNullReferenceIfNull(type));
}

// True for the class itself and for classes derived from it: with B deriving from A, a B wrapper
// passes for A, while an A wrapper fails for B.
bool WrapperIsOfClass(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
{
    // An asset without a managed wrapper matches no class.
    if (wrapper == nullptr)
        return false;
    ScriptingClassPtr wrapperClass = ScriptingObjectGetClass(wrapper);
    return wrapperClass == klass || ScriptingClassIsSubclassOf(wrapperClass, klass);
}

// The element type is the engine's base object class whatever type was asked for, so managed
// callers must convert the elements themselves. The order of the vector is kept, and no objects
// give an array of length zero rather than null.
ScriptingArrayPtr ObjectArray(const std::vector<Object*>& objects)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetCoreScriptingClasses().object, objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        ScriptingArraySetRef(array, i, GetOrCreateScriptingWrapper(objects[i]));
    return array;
}

// Each text is handed over as a C string, so it would end at an embedded NUL character. No texts
// give an empty array, not null.
ScriptingArrayPtr StringArray(const std::vector<std::string>& texts)
{
    ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<System::String>(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetRef(array, i, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(texts[i].c_str())));
    return array;
}

// The cast is unchecked: T has to be the native class behind the managed class whose call is being
// served. The reference is good only while that native object lives.
template <typename T> T& NativeSelf(ScriptingObjectPtr self)
{
    // Raises NullReferenceException for a destroyed object.
    return *static_cast<T*>(ScriptingWrapperGetNativeSelf(self));
}

// ---- RovedEngine.AssetBundle ----

ScriptingArrayPtr AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                              ScriptingSystemTypeObjectPtr type)
{
    AssetBundle& bundle = NativeSelf<AssetBundle>(self);
    // Tested before the type, so a scene bundle reports this error even when the type is null as
    // well.
    if (bundle.IsStreamedSceneAssetBundle())
        RaiseInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
    ScriptingClassPtr klass = ClassOfType(type);
    // Matching goes through the wrapper's managed class and not the native class ID, so classes
    // that exist only on the managed side can be asked for. The price is that a wrapper is made
    // for every candidate, including those then rejected.
    return ObjectArray(
        bundle.LoadAssetsWithSubAssets(StringArgument(name), [klass](Object& asset)
                                       { return WrapperIsOfClass(GetOrCreateScriptingWrapper(&asset), klass); }));
}

void AssetBundle_Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects)
{
    // The native bundle is destroyed inside this call, so the reference must not be used after it.
    UnloadAssetBundle(NativeSelf<AssetBundle>(self), unloadAllLoadedObjects);
}

// ---- RovedEngine.AssetBundleCreateRequest ----

AssetBundleLoadFromAsyncOperation& BundleOperationOf(ScriptingObjectPtr self)
{
    // The handle record is stored as a plain AsyncOperation. The cast holds because only the
    // create-request calls use this helper, so it must not serve other kinds of request.
    return static_cast<AssetBundleLoadFromAsyncOperation&>(GetHandleRecordOrRaise<AsyncOperation>(self));
}

ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    // The ID is read once, so the test and the lookup work on the same value even if the load
    // publishes it in between. Zero means the bundle is not created yet or the load failed; the
    // caller gets null and nothing is waited for.
    const int32_t bundleID = BundleOperationOf(self).GetAssetBundleID();
    return bundleID == 0 ? nullptr : GetScriptingWrapperForInstanceID(bundleID);
}

int32_t AssetBundleCreateRequest_get_compatibilityChecks(ScriptingObjectPtr self)
{
    return BundleOperationOf(self).GetCheckFlags();
}

void AssetBundleCreateRequest_set_compatibilityChecks(ScriptingObjectPtr self, int32_t flags)
{
    // The flags are read while the bundle is being created, so a change made after that has no
    // effect on the request.
    BundleOperationOf(self).SetCheckFlags(flags);
}

// ---- RovedEngine.AssetBundleRequest ----

AssetBundleLoadAssetOperation& AssetOperationOf(ScriptingObjectPtr self)
{
    return static_cast<AssetBundleLoadAssetOperation&>(GetHandleRecordOrRaise<AsyncOperation>(self));
}

ScriptingObjectPtr AssetBundleRequest_get_asset(ScriptingObjectPtr self)
{
    // Passing true stops the search at the first asset of the wanted type. If the request has not
    // completed yet, this call completes it on the spot, so reading the property early can block
    // on loading.
    const std::vector<Object*> assets = AssetOperationOf(self).GetLoadedAssets(true);
    return assets.empty() ? nullptr : GetOrCreateScriptingWrapper(assets.front());
}

ScriptingArrayPtr AssetBundleRequest_get_allAssets(ScriptingObjectPtr self)
{
    // Every read searches again and builds a new array, so callers should keep the result instead
    // of reading the property in a loop.
    return ObjectArray(AssetOperationOf(self).GetLoadedAssets(false));
}

// ---- RovedEngine.AssetBundleManifest ----

void AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                          ::Hash128* hash)
{
    *hash = NativeSelf<AssetBundleManifest>(self).GetAssetBundleHash(StringArgument(name));
}

ScriptingArrayPtr AssetBundleManifest_GetDirectDependencies(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return StringArray(NativeSelf<AssetBundleManifest>(self).GetDirectDependencies(StringArgument(name)));
}

ScriptingArrayPtr AssetBundleManifest_GetAllDependencies(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return StringArray(NativeSelf<AssetBundleManifest>(self).GetAllDependencies(StringArgument(name)));
}

// ---- RovedEngine.Caching ----

bool Caching_INTERNAL_CALL_IsVersionCached(ScriptingStringPtr url, ::Hash128* hash)
{
    // Only the current cache is asked, which is also the one that downloads are written to and
    // looked up in.
    return GetCachingManager().GetCurrentCache().IsVersionCached(StringArgument(url), *hash);
}

} // namespace

// The functions above have internal linkage, so this table is the only way managed code reaches
// them: a new internal call needs both its function and a line here. The managed declaration and
// the native signature have to agree in parameters and order.
void RegisterAssetBundleInternalCalls()
{
    namespace Bundle = RovedEngine::AssetBundleCalls;
    namespace Create = RovedEngine::AssetBundleCreateRequestCalls;
    namespace Request = RovedEngine::AssetBundleRequestCalls;
    namespace Manifest = RovedEngine::AssetBundleManifestCalls;
    RegisterInternalCall(Bundle::LoadAssetWithSubAssets_Internal, &AssetBundle_LoadAssetWithSubAssets_Internal);
    RegisterInternalCall(Bundle::Unload, &AssetBundle_Unload);
    RegisterInternalCall(Create::get_assetBundle, &AssetBundleCreateRequest_get_assetBundle);
    RegisterInternalCall(Create::get_compatibilityChecks, &AssetBundleCreateRequest_get_compatibilityChecks);
    RegisterInternalCall(Create::set_compatibilityChecks, &AssetBundleCreateRequest_set_compatibilityChecks);
    RegisterInternalCall(Request::get_asset, &AssetBundleRequest_get_asset);
    RegisterInternalCall(Request::get_allAssets, &AssetBundleRequest_get_allAssets);
    RegisterInternalCall(Manifest::INTERNAL_CALL_GetAssetBundleHash,
                         &AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash);
    RegisterInternalCall(Manifest::GetDirectDependencies, &AssetBundleManifest_GetDirectDependencies);
    RegisterInternalCall(Manifest::GetAllDependencies, &AssetBundleManifest_GetAllDependencies);
    RegisterInternalCall(RovedEngine::CachingCalls::INTERNAL_CALL_IsVersionCached,
                         &Caching_INTERNAL_CALL_IsVersionCached);
}

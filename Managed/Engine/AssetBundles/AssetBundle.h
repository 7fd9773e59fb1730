#pragma once

// RovedEngine.AssetBundle, its manifest, the requests that load bundles and their
// assets, RovedEngine.Resources and the bundle cache query RovedEngine.Caching.
// Each forwards to the engine's loading code.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/Utilities/Hash128.h"

namespace RovedEngine
{
struct AssetBundle;
struct AssetBundleCreateRequest;
struct AssetBundleManifest;
struct AssetBundleRequest;

namespace AssetBundleCalls
{
using ri2var::Array;
using ri2var::InternalCall;
using System::String;
using System::Type;
inline constexpr InternalCall<"RovedEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)",
                              Array<Object*>*(AssetBundle*, String*, Type*)>
    LoadAssetWithSubAssets_Internal;
inline constexpr InternalCall<"RovedEngine.AssetBundle::Unload(System.Boolean)", void(AssetBundle*, bool)> Unload;
} // namespace AssetBundleCalls

struct AssetBundle : Object
{
    ri2var::Array<RovedEngine::Object*>* LoadAssetWithSubAssets_Internal(System::String* name, System::Type* type)
    {
        return AssetBundleCalls::LoadAssetWithSubAssets_Internal(this, name, type);
    }
    // Every asset of the type; a null type raises ArgumentNullException.
    ri2var::Array<RovedEngine::Object*>* LoadAllAssets(System::Type* type);
    ri2var::Array<RovedEngine::Object*>* LoadAllAssets();
    void Unload(bool unloadAllLoadedObjects) { AssetBundleCalls::Unload(this, unloadAllLoadedObjects); }

    static void Describe(ri2var::ClassBuilder<AssetBundle>& c);
};

// The compatibility checks of a bundle load.
enum class CompatibilityCheck : int32_t
{
};
void Describe(ri2var::ClassBuilder<CompatibilityCheck>& c);

namespace AssetBundleCreateRequestCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.AssetBundleCreateRequest::get_assetBundle()",
                              AssetBundle*(AssetBundleCreateRequest*)>
    get_assetBundle;
inline constexpr InternalCall<"RovedEngine.AssetBundleCreateRequest::get_compatibilityChecks()",
                              CompatibilityCheck(AssetBundleCreateRequest*)>
    get_compatibilityChecks;
inline constexpr InternalCall<"RovedEngine.AssetBundleCreateRequest::set_compatibilityChecks(RovedEngine."
                              "AssetBundleCreateRequest/CompatibilityCheck)",
                              void(AssetBundleCreateRequest*, CompatibilityCheck)>
    set_compatibilityChecks;
} // namespace AssetBundleCreateRequestCalls

struct AssetBundleCreateRequest : AsyncOperation
{
    AssetBundle* get_assetBundle() { return AssetBundleCreateRequestCalls::get_assetBundle(this); }
    CompatibilityCheck get_compatibilityChecks()
    {
        return AssetBundleCreateRequestCalls::get_compatibilityChecks(this);
    }
    void set_compatibilityChecks(CompatibilityCheck value)
    {
        AssetBundleCreateRequestCalls::set_compatibilityChecks(this, value);
    }

    static void Describe(ri2var::ClassBuilder<AssetBundleCreateRequest>& c);
};

namespace AssetBundleRequestCalls
{
using ri2var::Array;
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.AssetBundleRequest::get_asset()", Object*(AssetBundleRequest*)> get_asset;
inline constexpr InternalCall<"RovedEngine.AssetBundleRequest::get_allAssets()", Array<Object*>*(AssetBundleRequest*)>
    get_allAssets;
} // namespace AssetBundleRequestCalls

struct AssetBundleRequest : AsyncOperation
{
    RovedEngine::Object* get_asset() { return AssetBundleRequestCalls::get_asset(this); }
    ri2var::Array<RovedEngine::Object*>* get_allAssets() { return AssetBundleRequestCalls::get_allAssets(this); }

    static void Describe(ri2var::ClassBuilder<AssetBundleRequest>& c);
};

namespace AssetBundleManifestCalls
{
using ri2var::Array;
using ri2var::InternalCall;
using System::String;
inline constexpr InternalCall<"RovedEngine.AssetBundleManifest::INTERNAL_CALL_GetAssetBundleHash(RovedEngine."
                              "AssetBundleManifest,System.String,RovedEngine.Hash128&)",
                              void(AssetBundleManifest*, String*, Hash128*)>
    INTERNAL_CALL_GetAssetBundleHash;
inline constexpr InternalCall<"RovedEngine.AssetBundleManifest::GetDirectDependencies(System.String)",
                              Array<String*>*(AssetBundleManifest*, String*)>
    GetDirectDependencies;
inline constexpr InternalCall<"RovedEngine.AssetBundleManifest::GetAllDependencies(System.String)",
                              Array<String*>*(AssetBundleManifest*, String*)>
    GetAllDependencies;
} // namespace AssetBundleManifestCalls

struct AssetBundleManifest : Object
{
    Hash128 GetAssetBundleHash(System::String* assetBundleName)
    {
        Hash128 hash{};
        AssetBundleManifestCalls::INTERNAL_CALL_GetAssetBundleHash(this, assetBundleName, &hash);
        return hash;
    }
    ri2var::Array<System::String*>* GetDirectDependencies(System::String* assetBundleName)
    {
        return AssetBundleManifestCalls::GetDirectDependencies(this, assetBundleName);
    }
    ri2var::Array<System::String*>* GetAllDependencies(System::String* assetBundleName)
    {
        return AssetBundleManifestCalls::GetAllDependencies(this, assetBundleName);
    }

    static void Describe(ri2var::ClassBuilder<AssetBundleManifest>& c);
};

namespace CachingCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Caching::INTERNAL_CALL_IsVersionCached(System.String,RovedEngine.Hash128&)",
                              bool(System::String*, Hash128*)>
    INTERNAL_CALL_IsVersionCached;
} // namespace CachingCalls

struct Caching : System::Object
{
    // The version form asks for the hash (0, 0, 0, version).
    static bool IsVersionCached(System::String* url, int32_t version)
    {
        Hash128 hash{0, 0, 0, uint32_t(version)};
        return CachingCalls::INTERNAL_CALL_IsVersionCached(url, &hash);
    }
    static bool IsVersionCached(System::String* url, Hash128 hash)
    {
        return CachingCalls::INTERNAL_CALL_IsVersionCached(url, &hash);
    }

    static void Describe(ri2var::ClassBuilder<Caching>& c);
};
} // namespace RovedEngine

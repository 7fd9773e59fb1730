#include "Managed/Engine/AssetBundles/AssetBundle.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
System::Type* SystemTypeOfEngineObject()
{
    return reinterpret_cast<System::Type*>(ClassGetSystemType(ClassOf<Object>()));
}
} // namespace

Array<RovedEngine::Object*>* AssetBundle::LoadAllAssets(System::Type* type)
{
    if (type == nullptr)
        Throw<System::ArgumentNullException>("Value cannot be null.\nParameter name: type");
    return LoadAssetWithSubAssets_Internal(StringNew(""), type);
}

Array<RovedEngine::Object*>* AssetBundle::LoadAllAssets()
{
    return LoadAllAssets(SystemTypeOfEngineObject());
}

void AssetBundle::Describe(ClassBuilder<AssetBundle>& c)
{
    using Self = AssetBundle;
    c.Name("RovedEngine", "AssetBundle")
        .Parent<Object>()
        .Sealed()
        .RI2VAR_METHOD(LoadAssetWithSubAssets_Internal, kMethodPrivate)
        .RI2VAR_OVERLOAD(LoadAllAssets, Array<RovedEngine::Object*> * (System::Type*))
        .RI2VAR_OVERLOAD(LoadAllAssets, Array<RovedEngine::Object*> * ())
        .RI2VAR_METHOD(Unload);
}

void Describe(ClassBuilder<CompatibilityCheck>& c)
{
    c.Name("RovedEngine", "CompatibilityCheck");
}

void AssetBundleCreateRequest::Describe(ClassBuilder<AssetBundleCreateRequest>& c)
{
    using Self = AssetBundleCreateRequest;
    c.Name("RovedEngine", "AssetBundleCreateRequest")
        .Parent<AsyncOperation>()
        .Sealed()
        .Nested<CompatibilityCheck>()
        .RI2VAR_METHOD(get_assetBundle)
        .RI2VAR_METHOD(get_compatibilityChecks)
        .RI2VAR_METHOD(set_compatibilityChecks);
}

void AssetBundleRequest::Describe(ClassBuilder<AssetBundleRequest>& c)
{
    using Self = AssetBundleRequest;
    c.Name("RovedEngine", "AssetBundleRequest")
        .Parent<AsyncOperation>()
        .Sealed()
        .RI2VAR_METHOD(get_asset)
        .RI2VAR_METHOD(get_allAssets);
}

void AssetBundleManifest::Describe(ClassBuilder<AssetBundleManifest>& c)
{
    using Self = AssetBundleManifest;
    c.Name("RovedEngine", "AssetBundleManifest")
        .Parent<Object>()
        .Sealed()
        .RI2VAR_METHOD(GetAssetBundleHash)
        .RI2VAR_METHOD(GetDirectDependencies)
        .RI2VAR_METHOD(GetAllDependencies);
}

void Caching::Describe(ClassBuilder<Caching>& c)
{
    using Self = Caching;
    c.Name("RovedEngine", "Caching")
        .Sealed()
        .RI2VAR_OVERLOAD(IsVersionCached, bool(System::String*, int32_t))
        .RI2VAR_OVERLOAD(IsVersionCached, bool(System::String*, Hash128));
}
} // namespace RovedEngine

/*
 * Gives scripts asset loading and unloading as thin static forwards to engine calls.
 * ResourceRequest builds on the same path: it is an AsyncOperation that also carries a path and a
 * type, and get_asset hands both to Resources::Load. Completion and progress therefore come from
 * the base class, while the asset comes from a separate load.
 */
#pragma once

// RovedEngine.Resources: assets of the project's Resources folders by path, the
// engine's built-in resources, and unloading. RovedEngine.ResourceRequest: an
// asynchronous resource load whose asset is fetched when it is read.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Loading/AsyncOperation.h"

namespace RovedEngine
{
namespace ResourcesCalls
{
using ri2var::InternalCall;
using System::String;
using System::Type;
inline constexpr InternalCall<"RovedEngine.Resources::Load(System.String,System.Type)", Object*(String*, Type*)> Load;
inline constexpr InternalCall<"RovedEngine.Resources::GetBuiltinResource(System.Type,System.String)",
                              Object*(Type*, String*)>
    GetBuiltinResource;
inline constexpr InternalCall<"RovedEngine.Resources::UnloadAsset(RovedEngine.Object)", void(Object*)> UnloadAsset;
inline constexpr InternalCall<"RovedEngine.Resources::UnloadUnusedAssets()", AsyncOperation*()> UnloadUnusedAssets;
} // namespace ResourcesCalls

struct Resources : System::Object
{
    static RovedEngine::Object* Load(System::String* path, System::Type* type)
    {
        return ResourcesCalls::Load(path, type);
    }
    // Any engine object at the path.
    static RovedEngine::Object* Load(System::String* path);
    // The type comes before the path here, the reverse of Load's order.
    static RovedEngine::Object* GetBuiltinResource(System::Type* type, System::String* path)
    {
        return ResourcesCalls::GetBuiltinResource(type, path);
    }
    static void UnloadAsset(RovedEngine::Object* assetToUnload) { ResourcesCalls::UnloadAsset(assetToUnload); }
    // The caller gets an operation to poll or yield, not a result.
    static AsyncOperation* UnloadUnusedAssets() { return ResourcesCalls::UnloadUnusedAssets(); }

    static void Describe(ri2var::ClassBuilder<Resources>& c);
};

struct ResourceRequest : AsyncOperation
{
    // No method here fills in the path or the type; get_asset relies on both being set already.
    System::String* m_AssetPath;
    System::Type* m_Type;

    void Ctor() { AsyncOperation::Ctor(); }
    // Each read issues a Load again, since the request does not keep the asset.
    RovedEngine::Object* get_asset() { return Resources::Load(m_AssetPath, m_Type); }

    static void Describe(ri2var::ClassBuilder<ResourceRequest>& c);
};
} // namespace RovedEngine

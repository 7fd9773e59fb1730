/*
 * Supplies the asset load that takes just a path and registers Resources and ResourceRequest with
 * the runtime. The short Load adds a type and goes through the two-argument overload, so both
 * share one engine call.
 */
#include "Managed/Engine/Loading/Resources.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
RovedEngine::Object* Resources::Load(System::String* path)
{
    // The engine call takes a System.Type object, so the runtime class of Object is first turned
    // into one.
    return Load(path, reinterpret_cast<System::Type*>(ClassGetSystemType(ClassOf<RovedEngine::Object>())));
}

void Resources::Describe(ClassBuilder<Resources>& c)
{
    using Self = Resources;
    using RovedEngine::Object;
    c.Name("RovedEngine", "Resources")
        .Sealed()
        .RI2VAR_OVERLOAD(Load, Object * (System::String*, System::Type*))
        .RI2VAR_OVERLOAD(Load, Object * (System::String*))
        .RI2VAR_METHOD(GetBuiltinResource)
        .RI2VAR_METHOD(UnloadAsset)
        .RI2VAR_METHOD(UnloadUnusedAssets);
}

void ResourceRequest::Describe(ClassBuilder<ResourceRequest>& c)
{
    using Self = ResourceRequest;
    c.Name("RovedEngine", "ResourceRequest")
        .Parent<AsyncOperation>()
        .RI2VAR_FIELD(m_AssetPath, kFieldPrivate)
        .RI2VAR_FIELD(m_Type, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_asset);
}
} // namespace RovedEngine

// Internal calls of RovedEngine.Renderer: its own materials and its sorting. They
// live with the materials, which build on renderers, so that each module only calls
// into the ones it builds on.
#include "Runtime/ShaderAssets/MaterialBindings.h"

#include "Managed/Engine/Camera/Renderer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"

namespace RendererBindings
{
Renderer& SelfRenderer(ScriptingObjectPtr self)
{
    return *static_cast<Renderer*>(ScriptingWrapperGetNativeSelf(self));
}

// Reading the material is not free of effects: slot 0 gets a material of this renderer's own, so
// that a script's change to the result leaves other renderers alone.
ScriptingObjectPtr GetMaterial(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetInstantiatedMaterial(SelfRenderer(self), 0));
}

ScriptingArrayPtr GetMaterials(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    // The count sizes the array and bounds the loop, so every element is filled. Each slot is
    // instantiated in turn, as in GetMaterial; a renderer without materials gives an empty array.
    const int32_t count = renderer.GetMaterialCount();
    ScriptingArrayPtr materials = ScriptingArrayNew(GetScriptingClassForClassID(ClassID::Material), uintptr_t(count));
    for (int32_t i = 0; i < count; ++i)
        *ScriptingArrayRefAddress(materials, uintptr_t(i)) = GetOrCreateScriptingWrapper(GetInstantiatedMaterial(renderer, i));
    return materials;
}

bool GetEnabled(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetEnabled();
}

void SetEnabled(ScriptingObjectPtr self, bool enabled)
{
    SelfRenderer(self).SetEnabled(enabled);
}

// The layer is set by name, while GetSortingLayerID reads it back as an ID.
void SetSortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SelfRenderer(self).SetSortingLayerName(ScriptingStringToUTF8(name));
}

int32_t GetSortingLayerID(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetSortingLayerID();
}

int32_t GetSortingOrder(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetSortingOrder();
}

// Only the low 16 bits are kept, as the sort key holds them.
void SetSortingOrder(ScriptingObjectPtr self, int32_t order)
{
    // Values outside the 16-bit range wrap instead of being clamped: 70000 becomes 4464 and 40000
    // becomes -25536, while -1 stays -1. GetSortingOrder then returns the wrapped value.
    SelfRenderer(self).SetSortingOrder(int16_t(uint16_t(uint32_t(order))));
}
} // namespace RendererBindings

// The entries are named after managed property accessors, so each get_ and set_ must be paired
// with the function of the same direction.
void RegisterRendererInternalCalls()
{
    using namespace RendererBindings;
    namespace Calls = RovedEngine::RendererCalls;
    RegisterInternalCall(Calls::get_material, &GetMaterial);
    RegisterInternalCall(Calls::get_materials, &GetMaterials);
    RegisterInternalCall(Calls::get_enabled, &GetEnabled);
    RegisterInternalCall(Calls::set_enabled, &SetEnabled);
    RegisterInternalCall(Calls::set_sortingLayerName, &SetSortingLayerName);
    RegisterInternalCall(Calls::get_sortingLayerID, &GetSortingLayerID);
    RegisterInternalCall(Calls::get_sortingOrder, &GetSortingOrder);
    RegisterInternalCall(Calls::set_sortingOrder, &SetSortingOrder);
}

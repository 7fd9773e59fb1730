#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Rendering/RendererAnimationBindings.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// libFuzzer target over the attribute paths animation curves bind on renderers:
// any text through both renderer bindings as a float and as an object-reference
// curve. What binds must have a well-formed attribute: a material slot that is
// not negative, or a property with one component or the whole-float bit, never
// both the float and the colour bit.

namespace
{
// A target that is no renderer: the bindings read and write nothing through it.
Object* gTarget = nullptr;

bool SwallowConsole(int, const char*, va_list)
{
    return true;
}

void Check(const char* path, bool objectReference)
{
    static const RendererAnimationBinding materials;
    static const RendererMaterialAnimationBinding properties;
    CurveBindingKey key;
    if (materials.GenerateBinding(path, objectReference, key))
    {
        if (!objectReference || int32_t(key.attributeID) < 0)
            __builtin_trap();
        CurveTarget target;
        target.targetObject = gTarget;
        if (materials.GetBindingType(*gTarget, key, target) != kAnimationBindingMaterial)
            __builtin_trap();
        // No renderer behind the target: reading and writing do nothing.
        materials.SetObjectReference(target, 1);
        if (materials.GetObjectReference(target) != 0)
            __builtin_trap();
    }
    key = CurveBindingKey{};
    if (properties.GenerateBinding(path, objectReference, key))
    {
        const bool isFloat = (key.attributeID & kMaterialAttributeFloat) != 0;
        const bool isColor = (key.attributeID & kMaterialAttributeColor) != 0;
        if (objectReference || (isFloat && isColor) || (isFloat && (key.attributeID >> 28 & 3u) != 0))
            __builtin_trap();
        CurveTarget target;
        target.targetObject = gTarget;
        if (properties.GetBindingType(*gTarget, key, target) != kAnimationBindingFloat)
            __builtin_trap();
        properties.SetFloatValue(target, 1.0f);
        if (properties.GetFloatValue(target) != 0.0f)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("RendererBindingFuzzer", false);
    SetConsoleOutputHook(&SwallowConsole);
    if (Object::GetRTTIByClassID(ClassID::GameObject) == nullptr)
    {
        RegisterRuntimeBaseClasses();
        RunClassRegistrations();
    }
    gTarget = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    return gTarget != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    Check(path.c_str(), false);
    Check(path.c_str(), true);
    return 0;
}

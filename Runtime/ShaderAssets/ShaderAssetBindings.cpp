// Internal calls of RovedEngine.Shader backed by the shader table.

#include "Runtime/ShaderAssets/ShaderAssetBindings.h"

#include "Managed/Engine/Shaders/Shader.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <string>

namespace ShaderAssetBindings
{
// Null for a null name, without a shader table, or when the table has no such shader.
ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    if (ICallStringIsNull(&name))
        return nullptr;
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
        return nullptr;
    const std::string text = ICallStringToUTF8(&name);
    Shader* shader = mapper->FindShader(text.c_str());
    return shader != nullptr ? GetOrCreateScriptingWrapper(shader) : nullptr;
}
} // namespace ShaderAssetBindings

void RegisterShaderAssetInternalCalls()
{
    RegisterInternalCall(RovedEngine::ShaderCalls::Find, &ShaderAssetBindings::Shader_Find);
}

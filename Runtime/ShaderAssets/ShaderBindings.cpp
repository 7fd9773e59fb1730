// Internal calls of RovedEngine.Shader backed by the shader property names.

#include "Managed/Engine/Shaders/Shader.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/ShaderBindings.h"

#include <string>

namespace
{
// -1 for null without registering anything; otherwise the name's ID, registered on
// first use. Built-in matrices and textures come back negative, built-in vectors at
// 0x40000000 and above; managed code hands them back unchanged.
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    if (ICallStringIsNull(&name))
        return -1;
    const std::string text = ICallStringToUTF8(&name);
    return FastPropertyName::GetID(text.c_str()).index;
}
} // namespace

void RegisterShaderInternalCalls()
{
    RegisterInternalCall(RovedEngine::ShaderCalls::PropertyToID, &Shader_PropertyToID);
}

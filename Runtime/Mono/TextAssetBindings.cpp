// Internal calls of RovedEngine.TextAsset: its stored text and bytes.

#include "Managed/Engine/Mono/TextAsset.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"

#include <cstring>

namespace
{
const TextAsset& TextAssetOf(ScriptingObjectPtr self)
{
    // Raises NullReferenceException for a destroyed asset.
    return *static_cast<TextAsset*>(ScriptingWrapperGetNativeSelf(self));
}

// The text up to the first NUL: a managed string of a byte asset stops there.
ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    return ScriptingStringNew(TextAssetOf(self).GetScriptText().c_str());
}

ScriptingArrayPtr TextAsset_get_bytes(ScriptingObjectPtr self)
{
    const EngineString& bytes = TextAssetOf(self).GetScriptText();
    ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<uint8_t>(), bytes.size());
    if (!bytes.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}
} // namespace

void RegisterTextAssetInternalCalls()
{
    RegisterInternalCall(RovedEngine::TextAssetCalls::get_text, &TextAsset_get_text);
    RegisterInternalCall(RovedEngine::TextAssetCalls::get_bytes, &TextAsset_get_bytes);
}

/*
 * Hands the font's register, initialise and cleanup functions to the class registry when called.
 * The internal calls are added apart from that, by the initialiser of a namespace-scope constant,
 * so they need no call here.
 */
#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingBindings.h"

namespace
{
// Linked with the class registration, which every build with fonts references.
[[maybe_unused]] const bool gTextRenderingInternalCallsAdded =
    (AddModuleInternalCalls(&RegisterTextRenderingInternalCalls), true);
} // namespace

void RegisterRuntimeTextRenderingClasses()
{
    using TextRenderingPrivate::Font;
    RegisterClassCallback(Font::kClassID, &Font::RegisterClass, &Font::InitializeClass, nullptr, &Font::CleanupClass);
}

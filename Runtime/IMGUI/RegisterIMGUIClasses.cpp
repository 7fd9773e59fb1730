/*
 * Connects the GUI to the engine in two steps: its internal calls join the scripting lists as a
 * side effect of initializing a namespace-scope constant, while the class callbacks wait until
 * RegisterRuntimeIMGUIClasses is called.
 */
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/IMGUIBindings.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// Linked with the class registration, which every build with the GUI references.
[[maybe_unused]] const bool gIMGUIInternalCallsAdded = (AddModuleInternalCalls(&RegisterIMGUIInternalCalls), true);
} // namespace

void RegisterRuntimeIMGUIClasses()
{
    // Of the four classes, this one alone passes an initialize callback; GUITexture shares only
    // the cleanup.
    RegisterClassCallback(GUILayer::kClassID, &GUILayer::RegisterClass, &GUILayer::InitializeClass, nullptr,
                          &GUILayer::CleanupClass);
    RegisterClassCallback(GUIElement::kClassID, &GUIElement::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(GUITexture::kClassID, &GUITexture::RegisterClass, nullptr, nullptr,
                          &GUITexture::CleanupClass);
    RegisterClassCallback(TextRenderingPrivate::GUIText::kClassID, &TextRenderingPrivate::GUIText::RegisterClass,
                          nullptr, nullptr, nullptr);
}

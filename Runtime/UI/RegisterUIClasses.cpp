#include "Runtime/UI/RegisterUIClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIBindings.h"

namespace UIClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterUIInternalCalls), true);
} // namespace UIClasses

void RegisterRuntimeUIClasses()
{
    RegisterClassCallback(UI::CanvasRenderer::kClassID, &UI::CanvasRenderer::RegisterClass,
                          &UI::CanvasRenderer::InitializeClass, nullptr, nullptr);
    RegisterClassCallback(UI::Canvas::kClassID, &UI::Canvas::RegisterClass, &UI::Canvas::InitializeClass, nullptr,
                          &UI::Canvas::CleanupClass);
    RegisterClassCallback(UI::CanvasGroup::kClassID, &UI::CanvasGroup::RegisterClass,
                          &UI::CanvasGroup::InitializeClass, nullptr, nullptr);
}

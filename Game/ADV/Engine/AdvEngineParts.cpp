#include "Game/ADV/Engine/AdvEngineParts.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvGuiManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"

using namespace ri2var;

namespace Zurad
{
void AdvEngineEvent::Describe(ClassBuilder<AdvEngineEvent>& c)
{
    using Self = AdvEngineEvent;
    c.Name("Zurad", "AdvEngineEvent").Parent<RovedEngine::PersistentEvent1<AdvEngine*>>().Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvCustomCommandManager::Describe(ClassBuilder<AdvCustomCommandManager>& c)
{
    using Self = AdvCustomCommandManager;
    c.Name("Zurad", "AdvCustomCommandManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .Abstract()
        .RI2VAR_VIRTUAL(OnBootInit)
        .RI2VAR_VIRTUAL(OnClear);
}

AdvEngine* AdvUiManager::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

AdvGuiManager* AdvUiManager::get_GuiManager()
{
    if (!RovedEngine::Object::op_Implicit(_guiManager))
        _guiManager = ToolKit::GetComponentCreateIfMissing<AdvGuiManager>(get_gameObject());
    return _guiManager;
}

void AdvUiManager::Update()
{
    if (_isPageTextActive && get_Engine() != nullptr)
        get_Engine()->get_PageController()->UpdateStatus();
}

bool AdvUiManager::get_IsShowingMessageWindow()
{
    if (_isForceHideMessageWindow)
        return false;
    if (_isPageTextActive)
        return true;
    AdvSelectionManager* selection = get_Engine() != nullptr ? get_Engine()->get_SelectionManager() : nullptr;
    return selection != nullptr && selection->get_IsShowing();
}

void AdvUiManager::OnTapMessageArea()
{
    _isInputPressed = true;
    if (_isPageTextActive && get_Engine() != nullptr)
        get_Engine()->get_PageController()->SetInputRequested();
}

void AdvUiManager::Describe(ClassBuilder<AdvUiManager>& c)
{
    using Self = AdvUiManager;
    c.Name("Zurad", "AdvUiManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_guiManager, kFieldPrivate)
        .RI2VAR_FIELD(_isInputPressed, kFieldPrivate)
        .RI2VAR_FIELD(_isResumeSignaled, kFieldPrivate)
        .RI2VAR_FIELD(_isPageTextActive, kFieldPrivate)
        .RI2VAR_FIELD(_isForceHideMessageWindow, kFieldPrivate)
        .RI2VAR_FIELD(_resetCount, kFieldPrivate)
        .RI2VAR_METHOD(get_GuiManager)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(get_IsShowingMessageWindow)
        .RI2VAR_VIRTUAL(Clear)
        .RI2VAR_METHOD(OnTapMessageArea);
}
} // namespace Zurad

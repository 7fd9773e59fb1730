#pragma once

// The visual-novel engine component. Every ADV part reaches every other through
// it: it owns the parameters, finds its manager components on first use, boots
// setting books and scenario sheets into runnable data, and offers starting a
// game, jumping, resuming, ending, saving and loading. Running commands belongs to
// the scenario player, showing text to the page controller.

#include "Game/ADV/Data/TweenerData.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Save/AdvSaveData.h"
// The commands below the engine know it by name; so does every source that knows it whole.
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct AdvConfig;
struct AdvDataManager;
struct AdvEngine;
struct AdvMessageWindowManager;
struct AdvPageController;
struct AdvScenarioBooksAsset;
struct AdvScenarioPlayer;
using AdvCustomCommandManagerList = System::Collections::Generic::List<AdvCustomCommandManager*>;

// What a save slot takes from the running engine and gives back on loading.
struct AdvEngineSaveParts : System::Object
{
    AdvEngine* _engine;

    void Ctor(AdvEngine* engine) { _engine = engine; }
    String* get_ScenarioLabel();
    int32_t get_PageNo();
    String* get_SceneGalleryLabel();
    String* get_PageText();
    bool get_IsSavePoint();
    ByteArray* ToSaveBuffer(AdvSaveBuffer buffer);
    void ReadSaveBuffer(AdvSaveBuffer buffer, ByteArray* bytes);
    static void Describe(ri2var::ClassBuilder<AdvEngineSaveParts>& c);
};

struct AdvEngine : RovedEngine::MonoBehaviour
{
    String* _startScenarioLabel;
    AdvDataManager* _dataManager;
    AdvScenarioPlayer* _scenarioPlayer;
    AdvPageController* _pageController;
    AdvSelectionManager* _selectionManager;
    AdvMessageWindowManager* _messageWindowManager;
    AdvBacklogManager* _backlogManager;
    AdvConfig* _config;
    AdvSystemSaveData* _systemSaveData;
    AdvSaveManager* _saveManager;
    AdvGraphicManager* _graphicManager;
    AdvEffectManager* _effectManager;
    AdvTransitionManager* _transitionManager;
    AdvUiManager* _uiManager;
    SoundManager* _soundManager;
    AdvParamManager* _param;
    bool _isClearSoundOnReset;
    bool _isClearSoundOnScenarioEnd;
    AdvCustomCommandManagerList* _customCommandManagerList;
    RovedEngine::PersistentEvent* _onPreInit;
    AdvOpenDialogEvent* _onOpenDialog;
    // The system UI's handler went into the dialog event (once, or every question
    // would open one more dialog).
    bool _isDialogListenerAdded;
    AdvEngineEvent* _onPageTextChange;
    AdvEngineEvent* _onClear;
    AdvEngineEvent* _onChangeLanguage;
    bool _isBooting;
    bool _isStarted;
    bool _isSceneGallery;
    // Set when a boot step failed: starting and jumping then report instead of waiting.
    bool _isBootFailed;
    // Chapter loads begun and not yet added to the scenario data.
    int32_t _loadingChapterCount;
    // The system save data once a boot has cached it (WriteSystemData reads only this).
    AdvSystemSaveData* _bootSystemSaveData;
    AdvEngineSaveParts* _saveParts;
    // The callbacks this engine put into process-wide hooks, removed again at the next boot.
    TextValueCallback* _textValueCallback;
    TweenValueCallback* _tweenValueCallback;

    static constexpr const char* kDefaultStartLabel = "Start";

    void Ctor();

    // ---- Managers ----
    // The managers are components looked up on the engine's object or in the scene
    // and kept: a missing one is null, checked wherever it is used.
    ri2var::Ref<AdvDataManager> get_DataManager();
    void set_DataManager(AdvDataManager* manager) { _dataManager = manager; }
    ri2var::Ref<AdvScenarioPlayer> get_ScenarioPlayer();
    ri2var::Ref<AdvPageController> get_PageController();
    ri2var::Ref<AdvSelectionManager> get_SelectionManager();
    AdvMessageWindowManager* get_MessageWindowManager();
    ri2var::Ref<AdvBacklogManager> get_BacklogManager();
    ri2var::Ref<AdvConfig> get_Config();
    ri2var::Ref<AdvSystemSaveData> get_SystemSaveData();
    ri2var::Ref<AdvSaveManager> get_SaveManager();
    AdvGraphicManager* get_GraphicManager();
    AdvEffectManager* get_EffectManager();
    ri2var::Ref<AdvTransitionManager> get_TransitionManager();
    ri2var::Ref<AdvUiManager> get_UiManager();
    ri2var::Ref<SoundManager> get_SoundManager();
    AdvParamManager* get_Param() { return _param; }
    AdvCustomCommandManagerList* get_CustomCommandComponents();
    IAdvSaveEngine* get_SaveEngine() { return ri2var::As<IAdvSaveEngine>(_saveParts); }
    void SetComponents(AdvTransitionManager* transition, AdvUiManager* ui)
    {
        _transitionManager = transition;
        _uiManager = ui;
    }

    // ---- State ----
    String* get_StartLabel() { return _startScenarioLabel; }
    void set_StartLabel(String* label) { _startScenarioLabel = label; }
    bool get_IsBooting() { return _isBooting; }
    bool get_IsBootFailed() { return _isBootFailed; }
    bool get_BootBegunOnce() { return _isStarted; }
    // True from LoadChapter until the chapter's labels can be started.
    bool get_IsLoadingChapter() { return _loadingChapterCount > 0; }
    bool get_IsSceneGallery() { return _isSceneGallery; }
    bool get_IsLoading();
    bool get_IsEndScenario();
    bool get_IsPausingScenario();
    bool get_IsEndOrPauseScenario() { return get_IsEndScenario() || get_IsPausingScenario(); }
    bool get_IsClearSoundOnReset() { return _isClearSoundOnReset; }
    void set_IsClearSoundOnReset(bool value) { _isClearSoundOnReset = value; }
    RovedEngine::PersistentEvent* get_OnPreInit() { return _onPreInit; }
    // The event through which the engine's parts ask the player a question; the
    // system UI answers it when the scene gave the event no listener of its own.
    AdvOpenDialogEvent* get_OnOpenDialog();
    void set_OnOpenDialog(AdvOpenDialogEvent* dialogEvent)
    {
        _onOpenDialog = dialogEvent;
        _isDialogListenerAdded = false;
    }
    AdvEngineEvent* get_OnPageTextChange() { return _onPageTextChange; }
    AdvEngineEvent* get_OnClear() { return _onClear; }
    AdvEngineEvent* get_OnChangeLanguage() { return _onChangeLanguage; }

    // ---- Boot ----
    void BootFromProjectAsset(AdvScenarioBooksAsset* asset, String* rootResourceDir);
    void BootFromChapterUrl(String* url, String* rootResourceDir, int32_t version);
    void BootFromChapterUrls(StringList* urls, String* rootResourceDir, int32_t version);
    void BootFromSettings(String* name, String* rootResourceDir);
    void LoadChapter(String* url, int32_t version);
    void BootInit(String* rootResourceDir);
    ri2var::Coroutine CoBootFromProjectAsset(AdvScenarioBooksAsset* asset, String* rootResourceDir);
    ri2var::Coroutine CoBootFromChapters(StringList* urls, String* rootResourceDir, int32_t version);
    ri2var::Coroutine CoBootSimple(String* name, String* rootResourceDir);
    ri2var::Coroutine CoLoadChapter(String* url, int32_t version);

    // ---- Play ----
    void StartGame() { StartGame(_startScenarioLabel); }
    void StartGame(String* label);
    void StartGameSub(String* label);
    void StartSceneGallery(String* label);
    void JumpScenario(String* label);
    void JumpScenarioPage(String* label, int32_t pageNo);
    bool ResumeScenario();
    void EndScenario();
    ri2var::Coroutine CoStartGame(String* label);
    ri2var::Coroutine CoJumpScenario(String* label, int32_t pageNo);
    ri2var::Coroutine CoLoadSaveData(AdvSaveData* saveData);

    // ---- Save and load ----
    void OpenLoadGame(AdvSaveData* saveData);
    void LoadSaveData(AdvSaveData* saveData);
    void WriteSaveData(AdvSaveData* saveData);
    void QuickSave();
    bool QuickLoad();
    void WriteSystemData();

    // ---- Clearing ----
    void Clear() { ClearSub(_isClearSoundOnReset); }
    void ClearOnEndScenario() { ClearSub(_isClearSoundOnScenarioEnd); }
    void ClearAll() { ClearSub(true); }
    void ClearSub(bool isResetSound);
    // Every custom-command component's clear, in list order.
    void ClearCustomCommand();
    void OnChangeLanguage();

    static void Describe(ri2var::ClassBuilder<AdvEngine>& c);

private:
    // False (logged once) when a component the engine cannot go without is missing.
    bool CheckBootComponents();
    void BeginBoot();
    void BootInitCustomCommand();
    void InstallHooks();
    void EndBoot(bool succeeded);
    // True when playing may wait for the boot; false (logged) after a failed boot.
    bool CheckBootForPlay(String* label);
    // The text hook's value: the expression evaluated against the parameters.
    ExpressionValue CalcTextValue(String* text);
    // The picture condition hook: the condition evaluated as a boolean expression.
    bool EvalGraphicCondition(String* condition);
    // The tween value hook: a parameter's value, or the literal the text spells
    // (numbers as floats, true and false as bools), else the text itself.
    System::Object* GetTweenValue(String* text);
};
} // namespace Zurad

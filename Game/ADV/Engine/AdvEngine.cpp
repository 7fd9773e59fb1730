/*
 * Boots the scenario engine from a project asset, from chapters or from settings already in place,
 * then starts, jumps, saves and loads play and clears the managers in between. The boot coroutines
 * all end in BootInit, which sets the managers up in a fixed order and closes the boot as
 * succeeded or failed. Starts, jumps and loads run as coroutines that wait for the booting flag to
 * drop. Managers are looked up at first use and kept, and save code reaches them through
 * AdvEngineSaveParts. A load clears first, then restores the saved buffers, then lets the player
 * start.
 */
#include "Game/ADV/Engine/AdvEngine.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Transform/Transform.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
// The waiting loops yield this boxed zero to give up the current frame and test their condition
// again on the next one.
System::Object* BootWaitFrame()
{
    int32_t zero = 0;
    return ValueBox(ClassOf<int32_t>(), &zero);
}

// The text and tween hooks this process installed last, whichever engine booted:
// removed before a boot installs its own, so old engines are not kept alive by them.
TextValueCallback* s_InstalledTextCallback = nullptr;
TweenValueCallback* s_InstalledTweenCallback = nullptr;

// "*Start" becomes "Start". A lone "*", an empty label and null come back unchanged, because the
// length must be above 1.
String* WithoutLabelMark(String* label)
{
    if (label != nullptr && label->get_Length() > 1 && label->Chars()[0] == u'*')
        return Str(View(label).substr(1));
    return label;
}

// The lazy getters share this: a GetComponent on the engine's object, kept.
template <typename T> ri2var::Ref<T> CachedComponent(AdvEngine* engine, T*& cache)
{
    // Only a null cache leads to a lookup, so a component that was not found is searched for again
    // at the next call.
    if (cache == nullptr)
        cache = engine->GetComponent<T>();
    return cache;
}

// The same for an object anywhere in the scene. While the scene has no T, each call searches again
// and returns null, which is why users of the UI and sound managers test the result.
template <typename T> ri2var::Ref<T> CachedSceneObject(T*& cache)
{
    if (cache == nullptr)
        cache = RovedEngine::Object::FindObjectOfType<T>();
    return cache;
}

// The type of a manager the engine knows by name.
template <typename T> System::Type* TypeByName()
{
    // Goes through the class registry, so only the name of the manager is needed to find or create
    // its component.
    return reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassByName<T>()));
}

// Whether a manager known by name exists (a destroyed one does not).
template <typename T> bool ExistsByName(T* manager)
{
    // The cast makes no pointer adjustment, so it relies on the Object base lying at the very
    // start of the manager.
    return RovedEngine::Object::op_Implicit(reinterpret_cast<RovedEngine::Object*>(manager));
}
} // namespace

// ---- Save parts ----

String* AdvEngineSaveParts::get_ScenarioLabel()
{
    return _engine->get_PageController()->get_ScenarioLabel();
}
int32_t AdvEngineSaveParts::get_PageNo()
{
    return _engine->get_PageController()->get_CurrentPageNo();
}
String* AdvEngineSaveParts::get_SceneGalleryLabel()
{
    return _engine->get_ScenarioPlayer()->get_GallerySceneLabel();
}
String* AdvEngineSaveParts::get_PageText()
{
    return _engine->get_PageController()->get_SaveText();
}
bool AdvEngineSaveParts::get_IsSavePoint()
{
    return _engine->get_PageController()->get_IsFirstPageOfTypeOneLabel();
}

// Collects the state of one manager as bytes. The sound and selection managers may be absent, and
// null then stands for nothing to save; the other managers are used without a test.
ByteArray* AdvEngineSaveParts::ToSaveBuffer(AdvSaveBuffer buffer)
{
    switch (buffer)
    {
    case AdvSaveBuffer::Param:
        return _engine->get_Param()->ToSaveBuffer();
    case AdvSaveBuffer::Graphic:
        return AdvManagerCalls::GraphicSaveBuffer(_engine->get_GraphicManager());
    case AdvSaveBuffer::Sound:
    {
        auto sound = _engine->get_SoundManager();
        return RovedEngine::Object::op_Implicit(sound) ? sound->ToSaveBuffer() : nullptr;
    }
    case AdvSaveBuffer::Selection:
    {
        auto selection = _engine->get_SelectionManager();
        return selection != nullptr ? selection->ToSaveBuffer() : nullptr;
    }
    case AdvSaveBuffer::IfState:
    {
        // The state of the if branches belongs to the jump manager, which writes it through a
        // lambda into a new buffer. It is the one part that ReadSaveBuffer does not put back.
        AdvJumpManager* jump = _engine->get_ScenarioPlayer()->get_JumpManager();
        return BinaryBufferUtil::ToBuffer([jump](BinaryWriter* writer) { jump->Write(writer); });
    }
    }
    return nullptr;
}

// Puts one buffer back into its manager. LoadSaveData hands this object to the save data after
// ClearSub, so the managers are empty by then. Bytes for an absent sound or selection manager are
// dropped.
void AdvEngineSaveParts::ReadSaveBuffer(AdvSaveBuffer buffer, ByteArray* bytes)
{
    switch (buffer)
    {
    case AdvSaveBuffer::Param:
        _engine->get_Param()->ReadSaveBuffer(bytes);
        break;
    case AdvSaveBuffer::Graphic:
        AdvManagerCalls::ReadGraphicSaveBuffer(_engine->get_GraphicManager(), bytes);
        break;
    case AdvSaveBuffer::Sound:
        if (RovedEngine::Object::op_Implicit(_engine->get_SoundManager()))
            _engine->get_SoundManager()->ReadSaveBuffer(bytes);
        break;
    case AdvSaveBuffer::Selection:
        if (_engine->get_SelectionManager() != nullptr)
            _engine->get_SelectionManager()->ReadSaveBuffer(bytes);
        break;
    case AdvSaveBuffer::IfState:
        break; // read by the player once the waits are over
    }
}

void AdvEngineSaveParts::Describe(ClassBuilder<AdvEngineSaveParts>& c)
{
    using Self = AdvEngineSaveParts;
    c.Name("Zurad", "AdvEngineSaveParts")
        .Implements<IAdvSaveEngine>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_METHOD(get_ScenarioLabel)
        .RI2VAR_METHOD(get_PageNo)
        .RI2VAR_METHOD(get_SceneGalleryLabel)
        .RI2VAR_METHOD(get_PageText)
        .RI2VAR_METHOD(get_IsSavePoint)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer);
}

// ---- AdvEngine: construction and managers ----

void AdvEngine::Ctor()
{
    MonoBehaviour::Ctor();
    _startScenarioLabel = Str(kDefaultStartLabel);
    _param = New<AdvParamManager>();
    // CoStartGame passes this flag to ClearSub; loading a save stops the sound whatever it says.
    _isClearSoundOnReset = true;
    _isClearSoundOnScenarioEnd = true;
    _onPreInit = New<RovedEngine::PersistentEvent>();
    _onOpenDialog = New<AdvOpenDialogEvent>();
    _onPageTextChange = New<AdvEngineEvent>();
    _onClear = New<AdvEngineEvent>();
    _onChangeLanguage = New<AdvEngineEvent>();
    // True from construction, not just from the first boot call: a StartGame that comes before any
    // boot waits in its coroutine instead of running without data.
    _isBooting = true;
    // Holds the engine and not the single managers, so each save reads whichever managers the
    // engine has at that time.
    _saveParts = New<AdvEngineSaveParts>(this);
}

ri2var::Ref<AdvDataManager> AdvEngine::get_DataManager()
{
    return CachedComponent(this, _dataManager);
}
ri2var::Ref<AdvScenarioPlayer> AdvEngine::get_ScenarioPlayer()
{
    return CachedComponent(this, _scenarioPlayer);
}
ri2var::Ref<AdvPageController> AdvEngine::get_PageController()
{
    return CachedComponent(this, _pageController);
}
ri2var::Ref<AdvSelectionManager> AdvEngine::get_SelectionManager()
{
    return CachedComponent(this, _selectionManager);
}
ri2var::Ref<AdvBacklogManager> AdvEngine::get_BacklogManager()
{
    return CachedComponent(this, _backlogManager);
}
ri2var::Ref<AdvConfig> AdvEngine::get_Config()
{
    return CachedComponent(this, _config);
}
ri2var::Ref<AdvSystemSaveData> AdvEngine::get_SystemSaveData()
{
    return CachedComponent(this, _systemSaveData);
}
ri2var::Ref<AdvSaveManager> AdvEngine::get_SaveManager()
{
    return CachedComponent(this, _saveManager);
}

AdvMessageWindowManager* AdvEngine::get_MessageWindowManager()
{
    // Unlike the plain component getters, this one adds the component to the engine's object when
    // it is missing.
    if (_messageWindowManager == nullptr)
        _messageWindowManager = ToolKit::GetComponentCreateIfMissing<AdvMessageWindowManager>(get_gameObject());
    return _messageWindowManager;
}

AdvGraphicManager* AdvEngine::get_GraphicManager()
{
    // A destroyed manager counts as missing: a new one is found or made.
    if (!ExistsByName(_graphicManager))
    {
        RovedEngine::Component* graphics =
            ToolKit::GetComponentInChildrenCreateIfMissing(get_transform(), TypeByName<AdvGraphicManager>());
        // Set on a manager found among the children as well as on a new one, so a position given
        // in the scene is replaced.
        graphics->get_transform()->set_localPosition(RovedEngine::Vector3{0, 0, 20});
        _graphicManager = reinterpret_cast<AdvGraphicManager*>(graphics);
    }
    return _graphicManager;
}

AdvEffectManager* AdvEngine::get_EffectManager()
{
    // Looked for among the children and created if missing. The type is reached by name, hence the
    // cast back.
    if (_effectManager == nullptr)
        _effectManager = reinterpret_cast<AdvEffectManager*>(
            ToolKit::GetComponentInChildrenCreateIfMissing(get_transform(), TypeByName<AdvEffectManager>()));
    return _effectManager;
}

ri2var::Ref<AdvTransitionManager> AdvEngine::get_TransitionManager()
{
    // Searched for but not created: a scene without a transition manager gives null, and ClearSub
    // tests for that.
    if (_transitionManager == nullptr)
        _transitionManager = reinterpret_cast<AdvTransitionManager*>(
            RovedEngine::Object::FindObjectOfType(TypeByName<AdvTransitionManager>()));
    return _transitionManager;
}
ri2var::Ref<AdvUiManager> AdvEngine::get_UiManager()
{
    return CachedSceneObject(_uiManager);
}
ri2var::Ref<SoundManager> AdvEngine::get_SoundManager()
{
    return CachedSceneObject(_soundManager);
}

// Collected at first use, then kept even when empty, so managers added under the engine later are
// not noticed. Boot and clearing walk the same list.
AdvCustomCommandManagerList* AdvEngine::get_CustomCommandComponents()
{
    if (_customCommandManagerList == nullptr)
    {
        _customCommandManagerList = New<AdvCustomCommandManagerList>();
        // The argument asks for managers on inactive objects too, so a custom command does not
        // depend on its object being switched on.
        auto* found = GetComponentsInChildren<AdvCustomCommandManager>(true);
        for (uintptr_t i = 0; i < found->Length(); ++i)
            _customCommandManagerList->Add((*found)[i]);
    }
    return _customCommandManagerList;
}

// ---- State ----

AdvOpenDialogEvent* AdvEngine::get_OnOpenDialog()
{
    // Links the system dialog to the event when the event is first asked for. The flag goes along
    // so that later calls do not add the listener again.
    SystemUi::ListenToDialogEventOnce(_onOpenDialog, _isDialogListenerAdded);
    return _onOpenDialog;
}

bool AdvEngine::get_IsLoading()
{
    // Tested first, so asking during a boot neither looks up the graphic manager, which could
    // create one, nor needs a scenario player.
    if (_isBooting)
        return true;
    if (AdvManagerCalls::IsGraphicLoading(get_GraphicManager()))
        return true;
    return get_ScenarioPlayer()->get_IsWaitLoading();
}

bool AdvEngine::get_IsEndScenario()
{
    // A missing player or an engine still loading is not an end. Code that polls this would
    // otherwise take the time before the first page for the end of the scenario.
    if (!RovedEngine::Object::op_Implicit(get_ScenarioPlayer()) || get_IsLoading())
        return false;
    return get_ScenarioPlayer()->get_IsEndScenario();
}

bool AdvEngine::get_IsPausingScenario()
{
    return get_ScenarioPlayer()->get_IsPausing();
}

// ---- Boot ----

void AdvEngine::BeginBoot()
{
    Clear();
    _isBooting = true;
    // Forgets an earlier failure: after a failed boot another one can be tried, and starts are
    // accepted again.
    _isBootFailed = false;
    _isStarted = true;
    // Fired last, with the flags set. A listener that starts a game here finds the engine booting,
    // and the start waits for the boot.
    _onPreInit->Invoke();
}

bool AdvEngine::CheckBootComponents()
{
    // The components a boot and play use without asking: a scene whose data lost
    // one (damaged or hand-edited) gets this error once instead of a null
    // reference somewhere in the boot.
    using RovedEngine::Object;
    // Asking for each part also fills its cache. The backlog manager and the system save data are
    // not in the table because the engine tests them for null where it uses them.
    const struct
    {
        const char* name;
        bool present;
    } parts[] = {
        {"game object", Object::op_Implicit(get_gameObject())},
        {"AdvDataManager", Object::op_Implicit(get_DataManager())},
        {"AdvScenarioPlayer", Object::op_Implicit(get_ScenarioPlayer())},
        {"AdvPageController", Object::op_Implicit(get_PageController())},
        {"AdvSelectionManager", Object::op_Implicit(get_SelectionManager())},
        {"AdvConfig", Object::op_Implicit(get_Config())},
        {"AdvSaveManager", Object::op_Implicit(get_SaveManager())},
    };
    std::string missing;
    // Builds one message for all missing parts: without the data manager and the config it names
    // "AdvDataManager, AdvConfig".
    for (const auto& part : parts)
        if (!part.present)
            missing += (missing.empty() ? "" : ", ") + std::string(part.name);
    if (missing.empty())
        return true;
    RovedEngine::Debug::LogError(Str("The ADV engine cannot boot: its " + missing + " is missing."));
    // Closes the boot as failed, so starts already waiting for it stop waiting and report the
    // failure.
    EndBoot(false);
    return false;
}

void AdvEngine::BootFromProjectAsset(AdvScenarioBooksAsset* asset, String* rootResourceDir)
{
    if (!CheckBootComponents())
        return;
    // An inactive object cannot run coroutines, so it is activated before one is started.
    get_gameObject()->SetActive(true);
    // Ends a boot or a start that is still under way; otherwise two boots could set up the same
    // managers in turns.
    StopAllCoroutines();
    StartCoroutine(CoBootFromProjectAsset(asset, rootResourceDir));
}

void AdvEngine::BootFromChapterUrl(String* url, String* rootResourceDir, int32_t version)
{
    // A single chapter is booted as a list of one, so both ways share the same code.
    auto* urls = New<StringList>();
    urls->Add(url);
    BootFromChapterUrls(urls, rootResourceDir, version);
}

void AdvEngine::BootFromChapterUrls(StringList* urls, String* rootResourceDir, int32_t version)
{
    if (!CheckBootComponents())
        return;
    get_gameObject()->SetActive(true);
    StopAllCoroutines();
    // Comes after StopAllCoroutines and before the new coroutine. The booting flag is set when
    // this method returns, so a StartGame called right afterwards waits for this boot.
    BeginBoot();
    StartCoroutine(CoBootFromChapters(urls, rootResourceDir, version));
}

void AdvEngine::BootFromSettings(String* name, String* rootResourceDir)
{
    if (!CheckBootComponents())
        return;
    get_gameObject()->SetActive(true);
    StopAllCoroutines();
    BeginBoot();
    StartCoroutine(CoBootSimple(name, rootResourceDir));
}

void AdvEngine::LoadChapter(String* url, int32_t version)
{
    // Counted up here and down at the end of CoLoadChapter. A counter and not a flag, because
    // several chapter loads may overlap.
    ++_loadingChapterCount;
    StartCoroutine(CoLoadChapter(url, version));
}

void AdvEngine::EndBoot(bool succeeded)
{
    // Both flags change in one step, so whoever sees the booting flag drop can already read the
    // outcome.
    _isBooting = false;
    _isBootFailed = !succeeded;
}

ri2var::Coroutine AdvEngine::CoBootFromProjectAsset(AdvScenarioBooksAsset* asset, String* rootResourceDir)
{
    BeginBoot();
    // Asked once per frame; the settings and BootInit have to wait until the file list is ready.
    while (!AssetFileManager::IsConvertFileListReady())
        co_yield BootWaitFrame();
    get_DataManager()->get_SettingDataManager()->set_ScenarioBooksAsset(asset);
    BootInit(rootResourceDir);
}

ri2var::Coroutine AdvEngine::CoBootFromChapters(StringList* urls, String* rootResourceDir, int32_t version)
{
    while (!AssetFileManager::IsConvertFileListReady())
        co_yield BootWaitFrame();
    // Yielding the inner coroutine loads the chapters one after another in list order, and
    // BootInit runs once after the last. An empty list goes straight to BootInit.
    for (String* url : *urls)
        co_yield StartCoroutine(get_DataManager()->LoadChapter(url, version));
    BootInit(rootResourceDir);
}

ri2var::Coroutine AdvEngine::CoBootSimple(String* name, String* rootResourceDir)
{
    (void)name;
    while (!AssetFileManager::IsConvertFileListReady())
        co_yield BootWaitFrame();
    // No data is loaded or handed over on this way: BootInit works with what the data manager
    // already holds.
    BootInit(rootResourceDir);
}

ri2var::Coroutine AdvEngine::CoLoadChapter(String* url, int32_t version)
{
    co_yield StartCoroutine(get_DataManager()->LoadChapter(url, version));
    auto data = get_DataManager();
    // The chapter is taken into the data first, because the layer setting and the default
    // parameters read in the next two steps must include it.
    data->BootInitChapter(url);
    AdvManagerCalls::RemakeGraphics(get_GraphicManager(), data->get_SettingDataManager()->get_LayerSetting());
    _param->InitDefaultAll(data->get_SettingDataManager()->get_DefaultParam());
    --_loadingChapterCount;
}

// Runs through without a yield, so waiting coroutines see the engine either still booting or with
// its outcome settled, not half set up. The order matters: commands, data, graphics and
// parameters, hooks, saves, then scenarios.
void AdvEngine::BootInit(String* rootResourceDir)
{
    try
    {
        // The custom commands come first, so that their creators are registered before any
        // scenario data is set up.
        BootInitCustomCommand();
        auto data = get_DataManager();
        data->BootInit(rootResourceDir);
        AdvSettingDataManager* settings = data->get_SettingDataManager();
        // The layer setting and the default parameters are taken from the settings only after
        // data->BootInit has run.
        AdvManagerCalls::InitGraphics(get_GraphicManager(), this, settings->get_LayerSetting());
        _param->InitDefaultAll(settings->get_DefaultParam());
        InstallHooks();
        // Assigned, not combined: the engine that booted last is the one that hears of a language
        // change.
        if (LanguageManager* language = LanguageManager::get_Instance())
            language->set_OnChangeLanguage(MakeDelegate<System::Action<>, &AdvEngine::OnChangeLanguage>(this));
        auto systemSave = get_SystemSaveData();
        if (systemSave != nullptr)
        {
            systemSave->Init(this);
            // Kept apart from the cached component: set only after Init, it tells WriteSystemData
            // that there is initialised data to write.
            _bootSystemSaveData = systemSave;
        }
        if (AdvSaveManager* saveManager = get_SaveManager())
            saveManager->Init();
        data->BootInitScenario();
        data->StartBackGroundDownload(_startScenarioLabel);
        // Reached only if nothing above threw. Waiting starts see the flag drop when they are next
        // resumed.
        EndBoot(true);
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        // A boot that stops half-way must not leave starts waiting for it.
        RovedEngine::Debug::LogError(Concat({Str("The engine's boot failed: "), error.GetException()->get_Message()}));
        EndBoot(false);
    }
}

void AdvEngine::BootInitCustomCommand()
{
    // Emptied first, so a second boot does not register its commands on top of those of the boot
    // before.
    AdvCommandParser::ClearCustomCommandCreators();
    // CallVirtual runs the override of the manager's actual class; a direct call would run the
    // base method.
    for (AdvCustomCommandManager* manager : *get_CustomCommandComponents())
        CallVirtual<&AdvCustomCommandManager::OnBootInit>(manager);
}

void AdvEngine::InstallHooks()
{
    // The evaluator is replaced outright, so the last booted engine answers. The text and tween
    // hooks below are delegate chains that may hold handlers from elsewhere, so only the engine's
    // own link is exchanged.
    GraphicInfo::set_ConditionEvaluator(
        MakeDelegate<GraphicInfoConditionEvaluator, &AdvEngine::EvalGraphicCondition>(this));

    // Takes the link of the previous boot out of the chain and adds the new one. With another
    // handler H and an old link A, the chain H+A becomes H and then H+B. The new delegate is
    // remembered because the next boot needs it for the removal.
    TextValueCallback* textHook = TextParser::CalcValueCallback;
    if (s_InstalledTextCallback != nullptr)
        textHook = static_cast<TextValueCallback*>(System::Delegate::Remove(textHook, s_InstalledTextCallback));
    _textValueCallback = MakeDelegate<TextValueCallback, &AdvEngine::CalcTextValue>(this);
    s_InstalledTextCallback = _textValueCallback;
    TextParser::CalcValueCallback =
        static_cast<TextValueCallback*>(System::Delegate::Combine(textHook, _textValueCallback));

    // The same exchange for the tween values. Without the removal, each further boot would add one
    // more handler to the chain.
    TweenValueCallback* tweenHook = TweenerData::get_CallbackGetValue();
    if (s_InstalledTweenCallback != nullptr)
        tweenHook = static_cast<TweenValueCallback*>(System::Delegate::Remove(tweenHook, s_InstalledTweenCallback));
    _tweenValueCallback = MakeDelegate<TweenValueCallback, &AdvEngine::GetTweenValue>(this);
    s_InstalledTweenCallback = _tweenValueCallback;
    TweenerData::set_CallbackGetValue(
        static_cast<TweenValueCallback*>(System::Delegate::Combine(tweenHook, _tweenValueCallback)));
}

ExpressionValue AdvEngine::CalcTextValue(String* text)
{
    // The expression is built from the text at each call, so the result follows the current
    // parameter values.
    return _param->CalcExpression(_param->CreateExpression(text));
}

bool AdvEngine::EvalGraphicCondition(String* condition)
{
    return _param->CalcExpressionBoolean(_param->CreateExpressionBoolean(condition));
}

// Turns the text of a tween argument into a boxed value. Parameters are tried first, so a
// parameter name wins over the literal reading of the same text.
System::Object* AdvEngine::GetTweenValue(String* text)
{
    ExpressionValue value;
    if (_param->TryGetParameter(text, value))
    {
        // An int is boxed as a float, the type a literal number gets below, so the tween meets one
        // number type: a parameter of 3 arrives as 3.0f.
        if (value.IsInt())
            return Box(float(value.intValue));
        if (value.IsFloat())
            return Box(value.floatValue);
        if (value.IsBool())
            return Box(value.boolValue);
        // The remaining kind is a string, already an object and so returned without a box.
        return value.stringValue;
    }
    // Not a parameter: the tween reads the text as it would without the hook.
    float number = 0;
    // Number before boolean, and the text itself last: "1.5" gives a float, "true" a bool, and
    // "left" comes back as it is.
    if (System::Single::TryParse(text, number))
        return Box(number);
    bool flag = false;
    if (System::Boolean::TryParse(text, flag))
        return Box(flag);
    return text;
}

// Refuses play only after a failed boot. A boot still running passes, since its outcome is open;
// that is why the start and jump coroutines ask again after their wait.
bool AdvEngine::CheckBootForPlay(String* label)
{
    if (!_isBootFailed)
        return true;
    RovedEngine::Debug::LogError(Concat({OrEmpty(label), Str(": not started, the engine's boot failed.")}));
    return false;
}

// ---- Play ----

void AdvEngine::StartGame(String* label)
{
    _isSceneGallery = false;
    StartGameSub(label);
}

void AdvEngine::StartGameSub(String* label)
{
    if (CheckBootForPlay(label))
        StartCoroutine(CoStartGame(label));
}

// Differs from StartGame in the gallery flag alone; the start itself is the same.
void AdvEngine::StartSceneGallery(String* label)
{
    _isSceneGallery = true;
    StartGameSub(label);
}

// Three cases. With nothing playing, the label starts at page 0 without a clear. A paused scenario
// is given up for a full start, which resets parameters and managers. During play the label is
// only reserved with the jump manager, and no coroutine is started.
void AdvEngine::JumpScenario(String* label)
{
    if (!CheckBootForPlay(label))
        return;
    auto player = get_ScenarioPlayer();
    if (!player->get_IsPlaying())
        StartCoroutine(CoJumpScenario(label, 0));
    else if (player->get_IsPausing())
    {
        _isSceneGallery = false;
        StartCoroutine(CoStartGame(label));
    }
    else
        player->get_JumpManager()->ReserveLabel(label);
}

// Does not look at what the player is doing, unlike JumpScenario: it starts the label at the given
// page as soon as the waits are over.
void AdvEngine::JumpScenarioPage(String* label, int32_t pageNo)
{
    if (CheckBootForPlay(label))
        StartCoroutine(CoJumpScenario(label, pageNo));
}

bool AdvEngine::ResumeScenario()
{
    // The result tells the caller whether there was a pause to end; without one nothing is
    // changed.
    auto player = get_ScenarioPlayer();
    if (!player->get_IsPausing())
        return false;
    player->Resume();
    return true;
}

void AdvEngine::EndScenario()
{
    get_ScenarioPlayer()->EndScenario();
}

ri2var::Coroutine AdvEngine::CoStartGame(String* label)
{
    while (_isBooting)
        co_yield BootWaitFrame();
    // Asked again, since the boot may have failed while this coroutine was waiting for it.
    if (!CheckBootForPlay(label))
        co_return;
    // The default parameters come from the settings, which the boot fills, so this cannot be done
    // before the wait.
    _param->InitDefaultNormal(get_DataManager()->get_SettingDataManager()->get_DefaultParam());
    ClearSub(_isClearSoundOnReset);
    // Started as a coroutine of its own and not awaited; it does its own waiting for graphics and
    // sound.
    StartCoroutine(CoJumpScenario(label, 0));
}

ri2var::Coroutine AdvEngine::CoJumpScenario(String* label, int32_t pageNo)
{
    while (_isBooting)
        co_yield BootWaitFrame();
    while (AdvManagerCalls::IsGraphicLoading(get_GraphicManager()))
        co_yield BootWaitFrame();
    // The manager is fetched and tested on each pass: without one, or when it is destroyed during
    // the wait, there is nothing to wait for.
    while (RovedEngine::Object::op_Implicit(get_SoundManager()) && get_SoundManager()->IsLoading())
        co_yield BootWaitFrame();
    if (!CheckBootForPlay(label))
        co_return;
    // ClearSub closes the UI, so it has to be opened again before the scenario starts.
    if (RovedEngine::Object::op_Implicit(get_UiManager()))
        CallVirtual<&AdvUiManager::Open>(get_UiManager());
    get_ScenarioPlayer()->StartScenario(WithoutLabelMark(label), pageNo);
}

ri2var::Coroutine AdvEngine::CoLoadSaveData(AdvSaveData* saveData)
{
    while (_isBooting)
        co_yield BootWaitFrame();
    // LoadSaveData has restored the graphic and sound buffers by now, and what they need may still
    // be loading. The player starts only when both are ready.
    while (AdvManagerCalls::IsGraphicLoading(get_GraphicManager()))
        co_yield BootWaitFrame();
    while (RovedEngine::Object::op_Implicit(get_SoundManager()) && get_SoundManager()->IsLoading())
        co_yield BootWaitFrame();
    if (RovedEngine::Object::op_Implicit(get_UiManager()))
        CallVirtual<&AdvUiManager::Open>(get_UiManager());
    // The player gets the save data itself and not just a label, because it still has to read the
    // if state that ReadSaveBuffer passes over.
    get_ScenarioPlayer()->StartFromSaveData(saveData);
}

// ---- Save and load ----

void AdvEngine::OpenLoadGame(AdvSaveData* saveData)
{
    // Leaves gallery mode; a direct call of LoadSaveData keeps the flag as it is.
    _isSceneGallery = false;
    LoadSaveData(saveData);
}

void AdvEngine::LoadSaveData(AdvSaveData* saveData)
{
    // Must come before the buffers are read, or it would wipe the state just restored.
    ClearSub(true);
    saveData->LoadGameData(get_SaveEngine());
    StartCoroutine(CoLoadSaveData(saveData));
}

void AdvEngine::WriteSaveData(AdvSaveData* saveData)
{
    auto saveManager = get_SaveManager();
    // Save is given the slot but not the engine, so the current state has to reach the save
    // manager by this call first.
    saveManager->UpdateAutoSave(get_SaveEngine());
    saveManager->Save(saveData);
}

void AdvEngine::QuickSave()
{
    WriteSaveData(get_SaveManager()->get_QuickSaveData());
}

bool AdvEngine::QuickLoad()
{
    AdvSaveData* quick = get_SaveManager()->get_QuickSaveData();
    // Tested before LoadSaveData, which clears the running game at once. Without a quick save the
    // game goes on untouched and the caller gets false.
    if (quick == nullptr || !quick->get_IsSaved())
        return false;
    LoadSaveData(quick);
    return true;
}

void AdvEngine::WriteSystemData()
{
    // Null until BootInit has initialised the system data, and also in a scene that has none. Both
    // cases log the error and write nothing.
    if (_bootSystemSaveData == nullptr)
    {
        RovedEngine::Debug::LogError(Str("The system data is not written before the engine has booted."));
        return;
    }
    _bootSystemSaveData->Save();
}

// ---- Clearing ----

void AdvEngine::ClearCustomCommand()
{
    for (AdvCustomCommandManager* manager : *get_CustomCommandComponents())
        CallVirtual<&AdvCustomCommandManager::OnClear>(manager);
}

// Brings the managers back to an empty state before a start or a load. The page controller, the
// graphic manager and the player are used without a test; the other parts may be missing and are
// tested first.
void AdvEngine::ClearSub(bool isResetSound)
{
    get_PageController()->Clear();
    if (get_SelectionManager() != nullptr)
        get_SelectionManager()->Clear();
    if (get_BacklogManager() != nullptr)
        get_BacklogManager()->Clear();
    AdvManagerCalls::ClearGraphics(get_GraphicManager());
    if (ExistsByName(get_TransitionManager().Get()))
        AdvManagerCalls::ClearTransition(get_TransitionManager());
    if (RovedEngine::Object::op_Implicit(get_UiManager()))
        CallVirtual<&AdvUiManager::Close>(get_UiManager());
    ClearCustomCommand();
    get_ScenarioPlayer()->Clear();
    auto sound = get_SoundManager();
    // Only the background music and the ambience are stopped in this step, and only on request, so
    // music can run on across a restart.
    if (isResetSound && RovedEngine::Object::op_Implicit(sound))
    {
        sound->StopBgm();
        sound->StopAmbience();
    }
    // The getter creates a missing manager, so a false result means that the kept one was
    // destroyed. The error is logged and the clearing goes on.
    if (!RovedEngine::Object::op_Implicit(get_MessageWindowManager()))
        RovedEngine::Debug::LogError(Str("The message window manager was destroyed; its windows are not reset."));
    if (AdvSaveManager* saveManager = get_SaveManager())
    {
        // A part may be cleared more than once here: the backlog manager, already emptied above,
        // is itself a save part. OnClear therefore has to bear being repeated.
        for (IAdvSaveData* part : *saveManager->GetCustomSaveDataObjects())
            part->OnClear();
        for (IAdvSaveData* part : *saveManager->get_CustomSaveDataList())
            part->OnClear();
    }
    // Last, so that listeners find the managers already cleared.
    _onClear->Invoke(this);
}

void AdvEngine::OnChangeLanguage()
{
    // The page text is refreshed only in play mode, and before the event, so listeners see it in
    // the new language. The event fires in either case.
    if (RovedEngine::Application::get_isPlaying())
        get_PageController()->RefreshText();
    _onChangeLanguage->Invoke(this);
}

void AdvEngine::Describe(ClassBuilder<AdvEngine>& c)
{
    // Fills two static hooks through which scenario commands get the engine's parameters and
    // settings. They are set when the class is described, so this must have happened before a
    // command uses them.
    AdvCommand::s_EngineParam = [](AdvEngine* engine) { return engine->get_Param(); };
    AdvCommand::s_EngineSettingData = [](AdvEngine* engine)
    { return engine->get_DataManager()->get_SettingDataManager(); };
    using Self = AdvEngine;
    // The dialog listener flag and the chapter counter are marked as not serialized because they
    // describe the running session. A stored true in the flag, for example, would keep the dialog
    // listener from being added.
    c.Name("Zurad", "AdvEngine")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/MainEngine")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_startScenarioLabel, kFieldPrivate)
        .RI2VAR_FIELD(_dataManager, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioPlayer, kFieldPrivate)
        .RI2VAR_FIELD(_pageController, kFieldPrivate)
        .RI2VAR_FIELD(_selectionManager, kFieldPrivate)
        .RI2VAR_FIELD(_messageWindowManager, kFieldPrivate)
        .RI2VAR_FIELD(_backlogManager, kFieldPrivate)
        .RI2VAR_FIELD(_config, kFieldPrivate)
        .RI2VAR_FIELD(_systemSaveData, kFieldPrivate)
        .RI2VAR_FIELD(_saveManager, kFieldPrivate)
        .RI2VAR_FIELD(_graphicManager, kFieldPrivate)
        .RI2VAR_FIELD(_effectManager, kFieldPrivate)
        .RI2VAR_FIELD(_transitionManager, kFieldPrivate)
        .RI2VAR_FIELD(_uiManager, kFieldPrivate)
        .RI2VAR_FIELD(_soundManager, kFieldPrivate)
        .RI2VAR_FIELD(_param, kFieldPrivate)
        .RI2VAR_FIELD(_isClearSoundOnReset, kFieldPrivate)
        .RI2VAR_FIELD(_isClearSoundOnScenarioEnd, kFieldPrivate)
        .RI2VAR_FIELD(_customCommandManagerList, kFieldPrivate)
        .RI2VAR_FIELD(_onPreInit, kFieldPrivate)
        .RI2VAR_FIELD(_onOpenDialog, kFieldPrivate)
        .RI2VAR_FIELD(_isDialogListenerAdded, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onPageTextChange, kFieldPrivate)
        .RI2VAR_FIELD(_onClear, kFieldPrivate)
        .RI2VAR_FIELD(_onChangeLanguage, kFieldPrivate)
        .RI2VAR_FIELD(_isBooting, kFieldPrivate)
        .RI2VAR_FIELD(_isStarted, kFieldPrivate)
        .RI2VAR_FIELD(_isSceneGallery, kFieldPrivate)
        .RI2VAR_FIELD(_isBootFailed, kFieldPrivate)
        .RI2VAR_FIELD(_loadingChapterCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_bootSystemSaveData, kFieldPrivate)
        .RI2VAR_FIELD(_saveParts, kFieldPrivate)
        .RI2VAR_FIELD(_textValueCallback, kFieldPrivate)
        .RI2VAR_FIELD(_tweenValueCallback, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Param)
        .RI2VAR_METHOD(get_DataManager)
        .RI2VAR_METHOD(get_ScenarioPlayer)
        .RI2VAR_METHOD(get_PageController)
        .RI2VAR_METHOD(get_MessageWindowManager)
        .RI2VAR_METHOD(get_GraphicManager)
        .RI2VAR_METHOD(get_IsBooting)
        .RI2VAR_METHOD(get_IsLoading)
        .RI2VAR_METHOD(get_IsEndScenario)
        .RI2VAR_METHOD(BootFromProjectAsset)
        .RI2VAR_METHOD(BootFromChapterUrl)
        .RI2VAR_METHOD(BootFromSettings)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_OVERLOAD(StartGame, void())
        .RI2VAR_OVERLOAD(StartGame, void(String*))
        .RI2VAR_METHOD(JumpScenario)
        .RI2VAR_METHOD(ResumeScenario)
        .RI2VAR_METHOD(EndScenario)
        .RI2VAR_METHOD(LoadSaveData)
        .RI2VAR_METHOD(QuickSave)
        .RI2VAR_METHOD(QuickLoad)
        .RI2VAR_METHOD(WriteSystemData)
        .RI2VAR_METHOD(ClearSub)
        .RI2VAR_METHOD(ClearCustomCommand)
        .RI2VAR_METHOD(OnChangeLanguage)
        .RI2VAR_METHOD(CalcTextValue, kMethodPrivate)
        .RI2VAR_METHOD(EvalGraphicCondition, kMethodPrivate)
        .RI2VAR_METHOD(GetTweenValue, kMethodPrivate)
        .RI2VAR_METHOD(get_OnOpenDialog)
        .RI2VAR_METHOD(set_OnOpenDialog)
        .RI2VAR_METHOD(CoBootFromProjectAsset)
        .RI2VAR_METHOD(CoBootFromChapters)
        .RI2VAR_METHOD(CoBootSimple)
        .RI2VAR_METHOD(CoLoadChapter)
        .RI2VAR_METHOD(CoStartGame)
        .RI2VAR_METHOD(CoJumpScenario)
        .RI2VAR_METHOD(CoLoadSaveData);
}
} // namespace Zurad

/*
 * Runs scenario effects on the camera, the graphics, the message window or a named object. The
 * manager's Play lists a request and starts it; the request asks the manager for its target, adds
 * a tween player there and plays. The tween's end, or a failure to start, leads to Complete, which
 * takes the request off the list. While listed, a request can hold the scenario command or the
 * page, and the manager answers both questions by walking the list.
 */
#include "Game/ADV/Effect/AdvEffectManager.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvTweenPlayer.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
constexpr System::EnumMember kEffectTargetTypeMembers[] = {
    {u"Default", 0}, {u"Camera", 1}, {u"Graphics", 2}, {u"MessageWindow", 3}};
constexpr System::EnumMember kEffectWaitTypeMembers[] = {{u"Wait", 0}, {u"NoWait", 1}, {u"PageWait", 2}};

std::span<const System::EnumMember> EnumMembers(AdvEffectTargetType)
{
    return kEffectTargetTypeMembers;
}

void Describe(ClassBuilder<AdvEffectTargetType>& c)
{
    c.Name("Zurad", "AdvEffectTargetType");
}

std::span<const System::EnumMember> EnumMembers(AdvEffectWaitType)
{
    return kEffectWaitTypeMembers;
}

void Describe(ClassBuilder<AdvEffectWaitType>& c)
{
    c.Name("Zurad", "AdvEffectWaitType");
}

namespace
{
namespace EffectReport
{
std::string TargetText(AdvEffectData* data)
{
    switch (data->get_TargetType())
    {
    case AdvEffectTargetType::Camera:
        return "camera";
    case AdvEffectTargetType::Graphics:
        return "graphics";
    case AdvEffectTargetType::MessageWindow:
        return "message-window";
    default:
        return std::string(AdvPresentation::FormatText(Utf8(data->get_TargetName())));
    }
}

// Writes one line per effect, before it starts, so requests that fail are reported as well. An
// effect that is not a tween gets empty type and argument texts. The wait type is written as its
// number: a PageWait effect on the camera starts with "tween camera" and ends with "wait 2".
void Report(AdvEffectData* data)
{
    auto* tweenRequest = As<AdvTweenEffectRequest>(data);
    TweenerData* tween = tweenRequest != nullptr ? tweenRequest->get_TweenData() : nullptr;
    AdvPresentation::Report(
        "fx", "tween " + TargetText(data) + " " +
                  std::string(AdvPresentation::FormatText(tween != nullptr ? Utf8(tween->_strType) : "")) + " args " +
                  std::string(AdvPresentation::FormatText(tween != nullptr ? Utf8(tween->_strArg) : "")) + " wait " +
                  std::to_string(int32_t(data->get_WaitType())));
}
} // namespace EffectReport
} // namespace

// ---- AdvEffectData ----

void AdvEffectData::Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType)
{
    _targetType = targetType;
    _targetName = targetName;
    _waitType = waitType;
}

// Only an effect between OnStart raising _isPlaying and Complete can hold anything; a request that
// fails to start never raises it.
bool AdvEffectData::IsCommandWaiting()
{
    return _isPlaying && !_isHoldFree && _waitType != AdvEffectWaitType::NoWait;
}

bool AdvEffectData::IsPageWaiting()
{
    return _isPlaying && !_isHoldFree && _waitType != AdvEffectWaitType::Wait;
}

void AdvEffectData::Start(AdvEffectManager* manager)
{
    _manager = manager;
    _isHoldFree = false;
    CallVirtual<&AdvEffectData::OnStart>(this, manager);
}

// A kind of effect that does not override this ends inside Start, so it is off the list again
// before the manager's Play returns.
void AdvEffectData::OnStart(AdvEffectManager*)
{
    Complete();
}

void AdvEffectData::Complete()
{
    // The manager is known only after Start; completing a request that was never started just
    // clears the flag.
    if (_manager != nullptr)
        _manager->OnEffectComplete(this);
    _isPlaying = false;
}

void AdvEffectData::Describe(ClassBuilder<AdvEffectData>& c)
{
    using Self = AdvEffectData;
    c.Name("Zurad", "AdvEffectData")
        .Abstract()
        .RI2VAR_FIELD(_targetType, kFieldPrivate)
        .RI2VAR_FIELD(_targetName, kFieldPrivate)
        .RI2VAR_FIELD(_waitType, kFieldPrivate)
        .RI2VAR_FIELD(_isPlaying, kFieldPrivate)
        .RI2VAR_FIELD(_isHoldFree, kFieldPrivate)
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_METHOD(get_TargetType)
        .RI2VAR_METHOD(get_TargetName)
        .RI2VAR_METHOD(get_WaitType)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(Start)
        .RI2VAR_METHOD(Complete)
        .RI2VAR_VIRTUAL(OnStart);
}

// ---- AdvTweenEffectRequest ----

void AdvTweenEffectRequest::Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType,
                                 TweenerData* tweenData)
{
    AdvEffectData::Ctor(targetType, targetName, waitType);
    _tweenData = tweenData;
}

void AdvTweenEffectRequest::OnStart(AdvEffectManager* manager)
{
    // Each early exit below calls Complete, because otherwise the request would stay in the
    // manager's list although nothing plays.
    if (_tweenData == nullptr)
    {
        Complete();
        return;
    }
    if (!String::IsNullOrEmpty(_tweenData->get_ErrorMessage()))
    {
        RovedEngine::Debug::LogError(_tweenData->get_ErrorMessage());
        Complete();
        return;
    }
    RovedEngine::GameObject* target = manager->FindTarget(this);
    if (target == nullptr)
    {
        RovedEngine::Debug::LogError(
            LanguageAdvMessages::Format(LanguageAdvMessage::EffectTargetMissing, {_targetName}));
        Complete();
        return;
    }
    // Raised before the player starts, so that a tween which completes during Play leaves the flag
    // lowered; setting it afterwards would mark a finished effect as playing.
    _isPlaying = true;
    // Every request adds its own player component, so several tweens can run on one target.
    auto* player = target->AddComponent<AdvTweenPlayer>();
    // Zero is passed when the page is not being skipped; otherwise the configured skip speed is
    // used.
    float skipSpeed = 0.0f;
    AdvEngine* engine = manager->get_Engine();
    if (engine != nullptr && engine->get_PageController()->CheckSkip())
        skipSpeed = engine->get_Config()->get_SkipSpeed();
    float pixelsToUnits = engine != nullptr ? engine->get_GraphicManager()->get_PixelsToUnits() : 100.0f;
    player->Init(_tweenData, MakeDelegate<AdvTweenPlayerCallback, &AdvTweenEffectRequest::OnTweenComplete>(this),
                 pixelsToUnits, skipSpeed);
    player->Play();
    // Nothing ends these of itself: they play on, holding neither command nor page.
    if (player->IsEndlessLoop() || _tweenData->get_Type() == TweenType::Stop)
    {
        // _isHoldFree is what removes this effect from both waiting tests while _isPlaying stays
        // true. Changing the type matters too: the manager's IsWaiting returns false at once for
        // anything but Wait, so a command written as Wait is not held by other running effects
        // either.
        _waitType = AdvEffectWaitType::PageWait;
        _isHoldFree = true;
    }
}

void AdvTweenEffectRequest::OnTweenComplete(AdvTweenPlayer*)
{
    Complete();
}

void AdvTweenEffectRequest::Describe(ClassBuilder<AdvTweenEffectRequest>& c)
{
    using Self = AdvTweenEffectRequest;
    c.Name("Zurad", "AdvTweenEffectRequest")
        .Parent<AdvEffectData>()
        .RI2VAR_FIELD(_tweenData, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_TweenData)
        .RI2VAR_OVERRIDE(OnStart)
        .RI2VAR_METHOD(OnTweenComplete);
}

// ---- AdvShakeEffectRequest ----

void AdvShakeEffectRequest::Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType,
                                 String* arguments, String* ease, String* loop)
{
    // Only the tween type is fixed here; arguments, ease and loop are parsed like any tween's, and
    // their errors are logged when the effect starts.
    AdvTweenEffectRequest::Ctor(targetType, targetName, waitType,
                                New<TweenerData>(Str(kTweenType), arguments, ease, loop));
}

void AdvShakeEffectRequest::Describe(ClassBuilder<AdvShakeEffectRequest>& c)
{
    using Self = AdvShakeEffectRequest;
    c.Name("Zurad", "AdvShakeEffectRequest").Parent<AdvTweenEffectRequest>().Constructor<&Self::Ctor>();
}

// ---- AdvEffectManager ----

void AdvEffectManager::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _runningEffects = New<AdvEffectDataList>();
}

AdvEngine* AdvEffectManager::get_Engine()
{
    // Looked up among the parents on first use and again if the cached engine is gone. A failed
    // lookup is stored as a plain null, so callers may compare with nullptr.
    if (!ToolKit::Exists(_engine))
    {
        AdvEngine* engine = GetComponentInParent<AdvEngine>();
        _engine = ToolKit::Exists(engine) ? engine : nullptr;
    }
    return _engine;
}

void AdvEffectManager::Play(AdvEffectData* data)
{
    EffectReport::Report(data);
    // Added before Start because a request may complete inside it; added afterwards, it would miss
    // its removal and stay listed.
    _runningEffects->Add(data);
    data->Start(this);
}

void AdvEffectManager::OnEffectComplete(AdvEffectData* data)
{
    _runningEffects->Remove(data);
}

bool AdvEffectManager::IsWaiting(AdvEffectData* data)
{
    // The request's own type decides whether its command can wait at all. If it is Wait, any
    // running effect that holds commands keeps it waiting, not just this request.
    if (data->get_WaitType() != AdvEffectWaitType::Wait)
        return false;
    for (AdvEffectData* running : *_runningEffects)
        if (running->IsCommandWaiting())
            return true;
    return false;
}

bool AdvEffectManager::IsPageWaiting()
{
    for (AdvEffectData* running : *_runningEffects)
        if (running->IsPageWaiting())
            return true;
    return false;
}

RovedEngine::GameObject* AdvEffectManager::FindCameraRoot()
{
    // Without a letter-box camera in the scene the root found last is moved.
    LetterBoxCamera* camera = RovedEngine::Object::FindObjectOfType<LetterBoxCamera>();
    // The remembered root is null until a camera has been found once; OnStart then reports the
    // missing target.
    if (!ToolKit::Exists(camera))
        return _cameraRoot;
    RovedEngine::Transform* parent = camera->get_transform()->get_parent();
    if (!ToolKit::Exists(parent))
    {
        RovedEngine::Debug::LogError(Str("Camera effect: the camera has no parent to move"));
        return nullptr;
    }
    // The parent is moved rather than the camera itself, and is remembered for calls made when no
    // camera is found.
    _cameraRoot = parent->get_gameObject();
    return _cameraRoot;
}

// Null means the effect cannot start. Some cases log their own reason first, and OnStart adds its
// missing-target error after it, so one failure can give two lines.
RovedEngine::GameObject* AdvEffectManager::FindTarget(AdvEffectData* data)
{
    AdvEngine* engine = get_Engine();
    switch (data->get_TargetType())
    {
    case AdvEffectTargetType::Camera:
        return FindCameraRoot();
    case AdvEffectTargetType::Graphics:
    {
        AdvGraphicManager* graphics = engine != nullptr ? engine->get_GraphicManager() : nullptr;
        if (!ToolKit::Exists(graphics))
        {
            RovedEngine::Debug::LogError(Str("Graphics effect: there is no graphic manager"));
            return nullptr;
        }
        return graphics->get_gameObject();
    }
    case AdvEffectTargetType::MessageWindow:
    {
        RovedEngine::Component* special = get_SpecialTarget();
        if (!ToolKit::Exists(special))
        {
            RovedEngine::Debug::LogError(Str("Message window effect: there is no message window manager"));
            return nullptr;
        }
        return special->get_gameObject();
    }
    default:
        return FindByName(data->get_TargetName());
    }
}

RovedEngine::Component* AdvEffectManager::get_SpecialTarget()
{
    // Cached like the engine, and looked up again once the cached component no longer exists.
    if (!ToolKit::Exists(_specialTarget))
    {
        AdvEngine* engine = get_Engine();
        _specialTarget = engine != nullptr ? engine->get_MessageWindowManager() : nullptr;
    }
    return _specialTarget;
}

// The order settles equal names: a graphic object wins over a layer, and a layer over a UI
// element.
RovedEngine::GameObject* AdvEffectManager::FindByName(String* name)
{
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return nullptr;
    AdvGraphicManager* graphics = engine->get_GraphicManager();
    AdvGraphicObject* object = graphics->FindObject(name);
    if (object != nullptr && ToolKit::Exists(object->get_gameObject()))
        return object->get_gameObject();
    if (AdvGraphicLayer* layer = graphics->FindLayer(name))
        return layer->get_gameObject();
    auto ui = engine->get_UiManager();
    if (!ToolKit::Exists(ui.Get()))
        return nullptr;
    RovedEngine::Transform* uiTransform = ui->get_transform();
    // Only direct children of the UI manager are compared, so an element nested deeper is not
    // found by name. The first match in child order is taken.
    for (int32_t i = 0; i < uiTransform->get_childCount(); ++i)
        if (TextEquals(uiTransform->GetChild(i)->get_name(), name))
            return uiTransform->GetChild(i)->get_gameObject();
    return nullptr;
}

void AdvEffectManager::Describe(ClassBuilder<AdvEffectManager>& c)
{
    // Describing the class also installs this hook, through which other code can ask about page
    // waiting without calling the manager's method directly.
    AdvManagerCalls::IsEffectPageWaiting = [](AdvEffectManager* effects) { return effects->IsPageWaiting(); };
    using Self = AdvEffectManager;
    c.Name("Zurad", "AdvEffectManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/EffectManager")
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_cameraRoot, kFieldPrivate)
        .RI2VAR_FIELD(_specialTarget, kFieldPrivate)
        .RI2VAR_FIELD(_runningEffects, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(OnEffectComplete)
        .RI2VAR_METHOD(IsWaiting)
        .RI2VAR_METHOD(IsPageWaiting)
        .RI2VAR_METHOD(FindTarget)
        .RI2VAR_METHOD(get_SpecialTarget);
}
} // namespace Zurad

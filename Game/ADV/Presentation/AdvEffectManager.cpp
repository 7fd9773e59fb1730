/*
 * Turns the scenario's tween requests into "fx" lines for the presentation sink and a timed list
 * of running effects. Play reports a request and lists it unless its duration is zero; Update then
 * ages each listed effect through Step and drops those whose time is up. IsWaiting and
 * IsPageWaiting scan that same list, so a hold ends when Step or Clear removes the effect behind
 * it. Durations are worked out afresh from the tween data on each query, with a negative value
 * marking an endless loop.
 */
#include "Game/ADV/Presentation/AdvEffectManager.h"

#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Managed/Engine/Time.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
// The numbers mirror the enum in the header, so a new or renumbered member has to be changed in
// both places.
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
// The float argument of the tween request under the key, or the fallback.
float TweenArgument(TweenerData* tween, const char* key, float fallback)
{
    // The list is flat, with keys at even indexes and values at odd ones; the i + 1 bound leaves
    // out a last key that has no value.
    ObjectList* pairs = tween->get_HashObjects();
    for (int32_t i = 0; i + 1 < pairs->get_Count(); i += 2)
    {
        auto* name = As<String>(pairs->get_Item(i));
        System::Object* value = pairs->get_Item(i + 1);
        // Only a boxed float counts, since Unbox<float> needs exactly that type. A null or a value
        // of another type is passed over and the search goes on, ending in the fallback.
        if (name != nullptr && Utf8(name) == key && value != nullptr && ObjectGetClass(value) == ClassOf<float>())
            return Unbox<float>(value);
    }
    return fallback;
}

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
} // namespace EffectReport
} // namespace

// ---- AdvEffectData ----

void AdvEffectData::Ctor(AdvEffectTargetType targetType, String* targetName, AdvEffectWaitType waitType,
                         TweenerData* tweenData)
{
    _targetType = targetType;
    _targetName = targetName;
    _waitType = waitType;
    _tweenData = tweenData;
}

float AdvEffectData::get_Duration()
{
    // Stop is tested before the loop, so a stop request takes no time whatever its loop settings
    // are.
    if (_tweenData == nullptr || _tweenData->get_Type() == TweenType::Stop)
        return 0.0f;
    // A marker, not a time: get_IsEnd and both wait queries test the sign before they use the
    // duration.
    if (_tweenData->get_IsEndlessLoop())
        return -1.0f;
    float time = EffectReport::TweenArgument(_tweenData, TweenerData::kTime.text, kDefaultTweenTime);
    float delay = EffectReport::TweenArgument(_tweenData, TweenerData::kDelay.text, 0.0f);
    // The delay is counted once and the time once per round, with at least one round. A time of
    // 0.5, a delay of 0.25 and a loop count of 3 give 0.25 + 0.5 * 3 = 1.75 seconds.
    int32_t rounds = _tweenData->get_LoopType() == TweenLoopType::None ? 1 : _tweenData->get_LoopCount();
    return delay + time * float(rounds < 1 ? 1 : rounds);
}

void AdvEffectData::Describe(ClassBuilder<AdvEffectData>& c)
{
    using Self = AdvEffectData;
    c.Name("Zurad", "AdvEffectData")
        .RI2VAR_FIELD(_targetType, kFieldPrivate)
        .RI2VAR_FIELD(_targetName, kFieldPrivate)
        .RI2VAR_FIELD(_waitType, kFieldPrivate)
        .RI2VAR_FIELD(_tweenData, kFieldPrivate)
        .RI2VAR_METHOD(get_TargetType)
        .RI2VAR_METHOD(get_TargetName)
        .RI2VAR_METHOD(get_WaitType)
        .RI2VAR_METHOD(get_TweenData);
}

// ---- AdvRunningEffect ----

bool AdvRunningEffect::get_IsEnd()
{
    float duration = _data->get_Duration();
    // Without the sign test an endless loop would end at once, because an elapsed 0 is already
    // above -1.
    return duration >= 0.0f && _elapsed >= duration;
}

void AdvRunningEffect::Describe(ClassBuilder<AdvRunningEffect>& c)
{
    using Self = AdvRunningEffect;
    c.Name("Zurad", "AdvRunningEffect").RI2VAR_FIELD(_data, kFieldPrivate).RI2VAR_FIELD(_elapsed, kFieldPrivate);
}

// ---- AdvEffectManager ----

void AdvEffectManager::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _runningEffects = New<AdvRunningEffectList>();
}

void AdvEffectManager::Play(AdvEffectData* data)
{
    TweenerData* tween = data->get_TweenData();
    std::string line = "tween " + EffectReport::TargetText(data) + " " +
                       std::string(AdvPresentation::FormatText(tween != nullptr ? Utf8(tween->_strType) : "")) +
                       " args " +
                       std::string(AdvPresentation::FormatText(tween != nullptr ? Utf8(tween->_strArg) : "")) +
                       " wait " + std::to_string(int32_t(data->get_WaitType()));
    // Reported before the duration is looked at, so a Stop request, which never enters the list,
    // still reaches the sink.
    AdvPresentation::Report("fx", line);
    auto* running = New<AdvRunningEffect>(data);
    // A request that takes no time is over as soon as it is made.
    if (!running->get_IsEnd())
        _runningEffects->Add(running);
}

bool AdvEffectManager::IsWaiting(AdvEffectData* data)
{
    // The argument only decides whether its command waits at all; the scan below does not look for
    // this particular effect.
    if (data->get_WaitType() != AdvEffectWaitType::Wait)
        return false;
    // Any running Wait effect holds the command, even one started by another command. Endless
    // loops are left out, as they would hold it until Clear.
    for (AdvRunningEffect* running : *_runningEffects)
        if (running->get_Data()->get_WaitType() == AdvEffectWaitType::Wait && running->get_Data()->get_Duration() >= 0)
            return true;
    return false;
}

bool AdvEffectManager::IsPageWaiting()
{
    for (AdvRunningEffect* running : *_runningEffects)
        if (running->get_Data()->get_WaitType() == AdvEffectWaitType::PageWait &&
            running->get_Data()->get_Duration() >= 0)
            return true;
    return false;
}

void AdvEffectManager::Update()
{
    Step(RovedEngine::Time::get_deltaTime());
}

void AdvEffectManager::Step(float deltaTime)
{
    // Runs from the end so that RemoveAt shifts only entries already visited. With a duration of 1
    // and steps of 0.4, an effect reaches 0.4, 0.8 and 1.2 and is dropped on the third step.
    for (int32_t i = _runningEffects->get_Count() - 1; i >= 0; --i)
    {
        AdvRunningEffect* running = _runningEffects->get_Item(i);
        running->_elapsed += deltaTime;
        if (running->get_IsEnd())
            _runningEffects->RemoveAt(i);
    }
}

void AdvEffectManager::Describe(ClassBuilder<AdvEffectManager>& c)
{
    using Self = AdvEffectManager;
    c.Name("Zurad", "AdvEffectManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_runningEffects, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(IsWaiting)
        .RI2VAR_METHOD(IsPageWaiting)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(Clear);
}
} // namespace Zurad

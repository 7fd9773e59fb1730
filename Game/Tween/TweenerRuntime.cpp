/*
 * Runs one tween component from its creation to its disposal. Awake loads the argument table,
 * Start waits out the delay, and BeginTween fires the begin callback, prepares the targets on a
 * first run and raises the running flag. Update or FixedUpdate, chosen by usePhysics, then steps
 * the tween until progress passes its limit; FinishTween snaps to the end value and either repeats
 * or disposes. Callbacks leave as messages to the receiver in the table, or else to the tween's
 * own object.
 */
#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Coroutine.h"

using namespace ri2var;
using System::String;

namespace Zurad
{
using namespace TweenArgs;
using RovedEngine::Time;

// ---- Start and delay ----

void Tweener::Awake()
{
    cachedTransform = get_transform().Get();
    try
    {
        ReadArguments();
    }
    catch (...)
    {
        // A key of the wrong type: the tween never starts, and its table goes.
        if (args != nullptr)
            Registry()->Remove(args);
        args = nullptr;
        RovedEngine::Object::Destroy(this);
        throw;
    }
    prevRealClock = Time::get_realtimeSinceStartup();
}

Coroutine Tweener::Start()
{
    if (args == nullptr)
        co_return;
    if (startDelay > 0.0f)
    {
        // Started by name because PauseTween stops the wait by that same name.
        co_yield StartCoroutineByName(Key<kWaitDelay>());
        // A pause stopped the wait: the renewed wait begins the tween itself.
        if (resumePending || paused)
            co_return;
    }
    BeginTween();
}

// Serves two callers. Start yields on it and begins the tween itself; after a pause nobody waits
// for it, so resumePending tells it to call BeginTween.
Coroutine Tweener::WaitDelay()
{
    delayBegan = Time::get_time();
    co_yield New<RovedEngine::WaitForSeconds>(startDelay);
    if (resumePending)
    {
        resumePending = false;
        BeginTween();
    }
}

Coroutine Tweener::RestartAfterDelay()
{
    if (startDelay > 0.0f)
    {
        delayBegan = Time::get_time();
        co_yield New<RovedEngine::WaitForSeconds>(startDelay);
    }
    isRepeat = true;
    BeginTween();
}

void Tweener::RestartDelayWait()
{
    StartCoroutineByName(Key<kWaitDelay>());
}

// ---- Steps ----

void Tweener::BeginTween()
{
    FireCallback(Key<TweenKeys::kOnBegin>());
    // The begin callback above fires on each cycle, but a repeat keeps the values prepared on the
    // first run and skips the conflict check.
    if (!isRepeat)
    {
        ResolveConflicts();
        PrepareTargets();
        hasAimTarget = args != nullptr && Has(args, Key<TweenKeys::kAimAt>());
    }
    if (kind != nullptr && String::op_Equality(kind, Key<TweenKeys::kKindClipShot>()))
        PlayClipShotSound();
    running = true;
}

void Tweener::Update()
{
    if (!running || usePhysics)
        return;
    bool more = backwards ? progress > 0.0f : progress < 1.0f;
    if (more)
        StepTween();
    else
        FinishTween();
}

void Tweener::FixedUpdate()
{
    if (!running || !usePhysics)
        return;
    bool more = backwards ? progress > 0.0f : progress < 1.0f;
    if (more)
        StepTween();
    else
        FinishTween();
}

// Applies before it advances, so the first step shows the start value. With a duration of 1 and
// steps of 0.4 the applied progress is 0, 0.4 and 0.8; the 1.2 that follows is never applied, as
// the next frame goes to FinishTween.
void Tweener::StepTween()
{
    if (applyProc != nullptr)
        (this->*applyProc)();
    FireCallback(Key<TweenKeys::kOnStep>());
    AdvanceClock();
}

void Tweener::AdvanceClock()
{
    float step = useUnscaledClock ? Time::get_realtimeSinceStartup() - prevRealClock : Time::get_deltaTime();
    elapsed += step;
    // Halfway through the first second of a 2 second tween this gives 0.25, or 0.75 when running
    // backwards. With a duration of zero a positive step gives infinity, which finishes the tween
    // on the next frame.
    progress = elapsed / duration;
    if (backwards)
        progress = 1.0f - progress;
    prevRealClock = Time::get_realtimeSinceStartup();
}

void Tweener::FinishTween()
{
    running = false;
    // Removes the overshoot of the last step: 1.03 becomes 1 and -0.02 becomes 0. Steps may
    // therefore test for exactly 1 to write their end values.
    progress = progress > 0.5f ? 1.0f : 0.0f;
    if (applyProc != nullptr)
        (this->*applyProc)();
    // A tween of this kind reports through its step callback, so it needs one more call to hand
    // over the snapped value.
    if (String::op_Equality(kind, Key<TweenKeys::kKindAnyValue>()))
        FireCallback(Key<TweenKeys::kOnStep>());
    if (repeatMode != TweenRepeat::None)
        RepeatTween();
    else
        DisposeTween();
    // Destruction is delayed: the component still calls back after disposing.
    FireCallback(Key<TweenKeys::kOnEnd>());
}

void Tweener::RepeatTween()
{
    switch (repeatMode)
    {
    case TweenRepeat::Restart:
        // The start value is applied at once, so the target already rests there while the delay
        // runs again.
        elapsed = 0.0f;
        progress = 0.0f;
        if (applyProc != nullptr)
            (this->*applyProc)();
        StartCoroutineByName(Key<kRestartAfterDelay>());
        break;
    case TweenRepeat::BackAndForth:
        // Progress is left at its snapped end. After a forward run it is 1, so the backward test
        // for more than 0 holds and the next cycle counts down from there.
        backwards = !backwards;
        elapsed = 0.0f;
        StartCoroutineByName(Key<kRestartAfterDelay>());
        break;
    default:
        break;
    }
}

void Tweener::LateUpdate()
{
    // LateUpdate comes after the frame's Update calls, so the aim is taken from the position the
    // tween has just set.
    if (!running || !hasAimTarget)
        return;
    if (String::op_Equality(kind, Key<TweenKeys::kKindTravel>()) ||
        String::op_Equality(kind, Key<TweenKeys::kKindTremor>()) ||
        String::op_Equality(kind, Key<TweenKeys::kKindJolt>()))
        AimFollow(get_gameObject(), args);
}

void Tweener::OnEnable()
{
    // The first enabling finds paused unset and does nothing. With no delay left, enabling is
    // enough: running and elapsed kept their values.
    if (!paused)
        return;
    paused = false;
    if (startDelay > 0.0f)
    {
        // Must be set before the wait is renewed, or WaitDelay would end without beginning the
        // tween.
        resumePending = true;
        RestartDelayWait();
    }
}

// ---- Pause and resume ----

void Tweener::PauseTween()
{
    if (startDelay > 0.0f)
    {
        // Keeps only the part not yet waited: a delay of 3 begun at time 10 and paused at 12
        // leaves 1. Disabling a component does not stop its coroutines, hence the explicit stop.
        startDelay -= Time::get_time() - delayBegan;
        StopCoroutine(Key<kWaitDelay>());
    }
    paused = true;
    set_enabled(false);
}

void Tweener::ResumeTween()
{
    set_enabled(true);
}

// ---- Callbacks ----

namespace TweenerRuntimeDetail
{
// The receiver and argument keys of a callback key.
struct CallbackKeys
{
    String* subject;
    String* payload;
};

CallbackKeys KeysOf(String* callbackKey)
{
    // Compares references, not text, so callers must pass the very object that Key returns.
    if (callbackKey == Key<TweenKeys::kOnBegin>())
        return {Key<TweenKeys::kOnBeginSubject>(), Key<TweenKeys::kOnBeginPayload>()};
    if (callbackKey == Key<TweenKeys::kOnStep>())
        return {Key<TweenKeys::kOnStepSubject>(), Key<TweenKeys::kOnStepPayload>()};
    return {Key<TweenKeys::kOnEndSubject>(), Key<TweenKeys::kOnEndPayload>()};
}
} // namespace TweenerRuntimeDetail

namespace TweenerRuntimeDetail
{
// Out of line, so that a tween without callbacks answers its step's callback
// without setting up for the delivery.
[[gnu::noinline]] void DeliverCallback(Tweener& tween, String* callbackKey)
{
    const bool named = callbackKey == Key<TweenKeys::kOnBegin>()  ? tween.hasBeginCallback
                       : callbackKey == Key<TweenKeys::kOnStep>() ? tween.hasStepCallback
                                                                  : tween.hasEndCallback;
    ArgTable* args = tween.args;
    if (!named || args == nullptr)
        return;
    CallbackKeys keys = KeysOf(callbackKey);
    GameObject* receiver = Has(args, keys.subject) ? Cast<GameObject>(Get(args, keys.subject)) : tween.get_gameObject().Get();
    auto* method = As<String>(Get(args, callbackKey));
    if (method == nullptr)
    {
        RovedEngine::Debug::LogError(reinterpret_cast<System::Object*>(
            String::Concat(StringNew("Tweener: a callback must name a method; the tween ends. Key: "), callbackKey)));
        // Destroyed only: its table stays registered until a registry-wide stop.
        RovedEngine::Object::Destroy(&tween);
        return;
    }
    System::Object* payload = Has(args, keys.payload) ? Get(args, keys.payload) : nullptr;
    receiver->SendMessage(method, payload, RovedEngine::SendMessageOptions::DontRequireReceiver);
}
} // namespace TweenerRuntimeDetail

void Tweener::FireCallback(String* callbackKey)
{
    // Most tweens name no callback: every step asks, so that answer comes first.
    if (hasBeginCallback || hasStepCallback || hasEndCallback)
        TweenerRuntimeDetail::DeliverCallback(*this, callbackKey);
}

// ---- Conflicts ----

namespace TweenerRuntimeDetail
{
bool SameValue(System::Object* a, System::Object* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return CallVirtual<&System::Object::Equals>(a, b);
}

// True when the item's table holds every entry of the table (the uid aside).
bool SameTable(ArgTable* item, ArgTable* table)
{
    // With equal counts, finding each key of one table in the other proves that both have the same
    // keys.
    if (item->get_Count() != table->get_Count())
        return false;
    for (auto* entries = table->GetEnumerator(); entries->MoveNext();)
    {
        System::Object* key = entries->get_Key();
        if (!item->ContainsKey(key))
            return false;
        auto* text = As<String>(key);
        // Launch gives a table without a uid a fresh one, so two otherwise equal launches differ
        // here.
        if (text != nullptr && String::op_Equality(text, Key<TweenKeys::kUid>()))
            continue;
        if (!SameValue(item->get_Item(key), entries->get_Value()))
            return false;
    }
    return true;
}
} // namespace TweenerRuntimeDetail

void Tweener::ResolveConflicts()
{
    Array<Tweener*>* tweens = get_gameObject()->GetComponents<Tweener>();
    for (uintptr_t i = 0; i < tweens->Length(); ++i)
    {
        Tweener* item = tweens->Data()[i];
        if (String::op_Equality(item->kind, Key<TweenKeys::kKindAnyValue>()))
            return;
        // The new tween is not running yet on its first pass, so this test also keeps it from
        // meeting itself.
        if (!item->running || !String::op_Equality(item->kind, kind))
            continue;
        if (!String::op_Equality(item->mode, mode))
            return;
        if (!TweenerRuntimeDetail::SameTable(item->args, args))
        {
            item->DisposeTween();
            return;
        }
        // The same tween launched again (a per-frame caller): the new one goes.
        DisposeTween();
    }
}
} // namespace Zurad

// The script calls of a behaviour other than the fixed life-cycle calls: methods by
// reference with zero or one argument, engine messages, the supported-message mask,
// delayed calls by method name, and starting and stopping coroutines.

#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>

namespace
{
// Runs script methods on behalf of the engine and queues the ones that must run later. Direct
// calls and messages build a ScriptingInvocation on the managed instance; a returned enumerator
// becomes a coroutine, after a life check, because the script may have destroyed its behaviour.
// Delayed calls and coroutine waits share the DelayedCallManager, keyed by instance ID and
// callback: InvokeByNameCallback marks the former and Coroutine::Continue the latter, so
// cancelling one kind leaves the other alone. The small match functions narrow a removal to one
// name, record or enumerator.
constexpr int32_t kInvokeMode = DelayedCallMode::FixedStepPass | DelayedCallMode::UpdatePass;
// An exclusive lower bound: a rate has to be greater than this, or exactly 0 for a single call.
constexpr float kMinimumRepeatRate = 1e-5f;

bool IsPrimitiveKind(int32_t kind)
{
    // Relies on the numeric order of the kind constants: the primitive kinds have to lie between
    // Boolean and Double, with the string, class and object kinds outside that range.
    return kind >= kScriptingTypeKindBoolean && kind <= kScriptingTypeKindDouble;
}

// ---- Invoke by name ----

bool InvokeByNameCallback(Object* object, void* name)
{
    auto* behaviour = static_cast<MonoBehaviour*>(object);
    // The instance may have been released between queueing and firing; the call is then dropped
    // without a report.
    if (behaviour->HasInstance())
        behaviour->CallMethodByName(static_cast<const char*>(name));
    return true;
}

void FreeInvokeName(void* name)
{
    // The label must be the one InvokeDelayed allocates with. The queue entry owns the name, and
    // this function is handed over with it for that purpose.
    ROVED_FREE(kMemScriptManager, name);
}

bool NameEquals(void* name, void* other)
{
    // Compares the text, since each queued entry holds its own copy of the name and the pointers
    // would not match.
    return std::strcmp(static_cast<const char*>(name), static_cast<const char*>(other)) == 0;
}

// ---- Coroutine continuations ----

bool ContinuationOfRecord(void* record, void* match)
{
    return record == match;
}

bool ContinuationStartedByName(void* record, void* name)
{
    ScriptingMethodPtr start = static_cast<Coroutine*>(record)->GetStartMethod();
    // A coroutine started from an enumerator has no start method, so it is not found by name. The
    // class is not compared: overloads of one name match alike.
    return start != nullptr && std::strcmp(ScriptingMethodGetName(start), static_cast<const char*>(name)) == 0;
}

bool ContinuationOfEnumerator(void* record, void* enumerator)
{
    // Identity of the managed enumerator object, not equality of its contents.
    return static_cast<Coroutine*>(record)->GetEnumerator() == enumerator;
}

int32_t MessageIndex(const MessageIdentifier& message)
{
    return message.messageID;
}

// The value of a one-parameter call, converted for a primitive parameter; null
// when the value does not fit the parameter.
struct ConvertedArgument
{
    // Eight bytes, enough for the widest converted value, a double.
    uint64_t storage = 0;
    // Points either at storage or into the boxed value. A copy of the struct would still point at
    // the storage of the original, so it is passed by reference.
    void* pointer = nullptr;
};

// A value of exactly the parameter's class is passed in place; otherwise Int32, Single and Double
// convert into one another and other pairs are refused. An Int32 3 for a Single parameter arrives
// as 3.0, while a Boolean for an Int32 parameter returns false, which sends the caller to the
// managed helper. The value must be a non-null boxed value type, as it is unboxed before its kind
// is tested.
bool ConvertPrimitive(int32_t parameterKind, ScriptingClassPtr parameterClass, ScriptingObjectPtr value,
                      ConvertedArgument& out)
{
    ScriptingClassPtr valueClass = ScriptingObjectGetClass(value);
    const int32_t valueKind = ScriptingTypeGetKind(ScriptingClassGetType(valueClass));
    void* data = ScriptingValueUnbox(value);
    if (valueClass == parameterClass)
    {
        // No copy is made: the pointer leads into the boxed object, which has to stay alive until
        // the call.
        out.pointer = data;
        return true;
    }
    // A double holds every Int32 and every float exactly, so this intermediate step loses nothing.
    double number;
    switch (valueKind)
    {
    case kScriptingTypeKindInt32:
        number = *static_cast<int32_t*>(data);
        break;
    case kScriptingTypeKindSingle:
        number = *static_cast<float*>(data);
        break;
    case kScriptingTypeKindDouble:
        number = *static_cast<double*>(data);
        break;
    // Other source kinds are refused even where widening would be possible, such as a byte for an
    // Int32.
    default:
        return false;
    }
    out.pointer = &out.storage;
    switch (parameterKind)
    {
    // Narrowing to float can round: an Int32 of 16777217 arrives as 16777216.
    case kScriptingTypeKindSingle:
        if (valueKind != kScriptingTypeKindInt32 && valueKind != kScriptingTypeKindDouble)
            return false;
        *reinterpret_cast<float*>(&out.storage) = float(number);
        return true;
    case kScriptingTypeKindDouble:
        if (valueKind != kScriptingTypeKindInt32 && valueKind != kScriptingTypeKindSingle)
            return false;
        *reinterpret_cast<double*>(&out.storage) = number;
        return true;
    // A Double of 2.9 arrives as 2 and one of -2.9 as -2.
    case kScriptingTypeKindInt32:
        if (valueKind != kScriptingTypeKindSingle && valueKind != kScriptingTypeKindDouble)
            return false;
        // Truncated toward zero.
        *reinterpret_cast<int32_t*>(&out.storage) = int32_t(number);
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- Calls by reference ------------------------------------------------------------------

bool MonoBehaviour::CallMethod(ScriptingMethodPtr method)
{
    // An absent method counts as success, so callers can pass a cache entry the script does not
    // define.
    if (method == nullptr)
        return true;
    ScriptingInvocation call(GetInstance(), method);
    call.contextInstanceID = GetInstanceID();
    call.AdjustArgumentCount();
    call.CheckAndInvoke();
    // Reads the local invocation and no member, because the script may have destroyed this
    // behaviour during the call.
    return call.exception == nullptr;
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method = FindMethodInHierarchy(GetScriptClass(), name, kScriptingMethodNoParameters);
    // Unlike CallMethod with null, a missing name answers false. No message is written, so a
    // delayed call to an unknown method passes silently.
    if (method == nullptr)
        return false;
    return CallMethod(method);
}

ScriptingMethodPtr MonoBehaviour::FindMethodByName(const char* name) const
{
    if (!HasInstance())
        return nullptr;
    // Static methods are left out, but the parameter count is not restricted; InvokeMethodChecked
    // compares it with the value before calling.
    return FindMethodInHierarchy(GetScriptClass(), name, kScriptingMethodInstanceOnly);
}

// Takes one of three routes: a direct call for a parameterless method, a call with the value
// checked or converted here, or a managed helper when neither fits. The method must not be null.
// The exception is cleared first, so callers can test it after an early return too.
ScriptingObjectPtr MonoBehaviour::InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr value,
                                                      ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method);
    ScriptingInvocation call(instance, method);
    call.contextInstanceID = GetInstanceID();
    // The exception goes back through the out parameter, and the caller decides whether to log it.
    call.logException = false;
    // A converted value lives here until the call is made.
    ConvertedArgument converted;
    // A method without parameters ignores a supplied value and is called without it.
    if (parameterCount != 0)
    {
        const char* methodName = ScriptingMethodGetName(method);
        // Null stands for "no argument", so a one-parameter method cannot be given null this way.
        // With a value, a method of two parameters reports "with 1 parameter but the function
        // requires 2".
        if (value == nullptr || parameterCount > 1)
        {
            const std::string className = GetScriptClassName();
            // Both texts take the method name and then the count, so one Format call serves
            // either.
            const char* detail = value == nullptr
                                     ? "Calling function %s with no parameters but the function requires %d."
                                     : "Calling function %s with 1 parameter but the function requires %d.";
            ErrorString(Format("Failed to call function %s of class %s\n", methodName, className.c_str()) +
                            Format(detail, methodName, parameterCount),
                        GetInstanceID());
            // The exception stays null here, so the caller sees the same result as from a method
            // that returned nothing.
            return nullptr;
        }
        ScriptingTypePtr parameterType = ScriptingMethodGetParameterType(method, 0);
        ScriptingClassPtr parameterClass = ScriptingClassFromType(parameterType);
        ScriptingClassPtr valueClass = ScriptingObjectGetClass(value);
        const int32_t kind = ScriptingTypeGetKind(parameterType);
        bool passed = false;
        if (IsPrimitiveKind(kind))
        {
            // The value-type test has to come first, since ConvertPrimitive unboxes the value.
            if (ScriptingClassIsValueType(valueClass) && ConvertPrimitive(kind, parameterClass, value, converted))
                passed = call.arguments.AddStruct(converted.pointer);
        }
        else if (kind == kScriptingTypeKindString)
        {
            if (valueClass == GetCommonScriptingClasses().string)
                passed = call.arguments.AddObject(value);
        }
        else if (kind == kScriptingTypeKindValueType)
        {
            // Structs need the exact class: the callee reads the unboxed bytes in its own layout.
            if (valueClass == parameterClass)
                passed = call.arguments.AddStruct(ScriptingValueUnbox(value));
        }
        else if (kind == kScriptingTypeKindClass)
        {
            if (ScriptingClassIsSubclassOf(valueClass, parameterClass))
                passed = call.arguments.AddObject(value);
        }
        else if (kind == kScriptingTypeKindObject)
        {
            // An object parameter accepts the value as it stands; value types arrive boxed
            // already.
            passed = call.arguments.AddObject(value);
        }
        // Reached for a value that did not fit and for parameter kinds without a branch above.
        if (!passed)
        {
            // Managed code converts what the engine cannot pass itself.
            ScriptingInvocation member(GetCoreScriptingClasses().setupCoroutineInvokeMember);
            member.contextInstanceID = GetInstanceID();
            member.logException = false;
            // The helper receives instance, name and value in this order. It gets no method
            // handle, so it has to find the method by name again.
            member.arguments.AddObject(instance);
            member.arguments.AddString(methodName);
            member.arguments.AddObject(value);
            // The helper's result stands in for the method's own, so an enumerator it returns can
            // still start a coroutine.
            return member.Invoke(exception, false);
        }
    }
    return call.Invoke(exception, false);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr value)
{
    // Taken before the script runs, while the behaviour is certain to exist.
    const MonoBehaviourLifeCheck life(*this);
    // Copied to a local because the log call below may run after the script destroyed this
    // behaviour.
    const int32_t instanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodChecked(method, value, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, instanceID);
        return nullptr;
    }
    // StartCoroutineIfEnumerator uses this behaviour, so a destroyed one ends here and its
    // enumerator is dropped. Passing the method along is what lets StopCoroutineByName find the
    // coroutine later.
    if (result == nullptr || !life.Alive())
        return nullptr;
    return StartCoroutineIfEnumerator(this, method, result);
}

// ---- Engine messages ---------------------------------------------------------------------

void MonoBehaviour::HandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    // The instance test also guards the script cache, which is dereferenced next.
    if (behaviour->IsNonSharedStateMachineAsset() || !behaviour->HasInstance())
        return;
    ScriptingMethodPtr method = behaviour->scriptCache->GetMessageMethod(messageIndex);
    if (method == nullptr)
        return;
    const MessageIdentifier& message = GetMessageDispatchTable().GetMessage(messageIndex);
    // A disabled behaviour still receives messages that lack this option.
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled))
        return;

    const MonoBehaviourLifeCheck life(*behaviour);
    ScriptingInvocation call(behaviour->GetInstance(), method);
    call.contextInstanceID = behaviour->GetInstanceID();
    // A method without parameters receives the message without its data.
    if (ScriptingMethodGetParameterCount(method) > 0)
    {
        switch (data.type)
        {
        case MessageData::kNone:
            break;
        case MessageData::kInt:
            call.arguments.AddInt(int32_t(data.value));
            break;
        case MessageData::kBool:
            call.arguments.AddBoolean(data.value != 0);
            break;
        case MessageData::kFloat:
        {
            // The float travels as its bit pattern, so the bits are copied, not converted:
            // 0x3F800000 gives 1.0, where a numeric cast would give 1065353216.
            float value;
            const uint32_t bits = uint32_t(data.value);
            std::memcpy(&value, &bits, sizeof value);
            call.arguments.AddFloat(value);
            break;
        }
        case MessageData::kScriptingObject:
        {
            ScriptingClassPtr expected = ScriptingClassFromType(ScriptingMethodGetParameterType(method, 0));
            // A null object is accepted for whatever class is expected. The null test comes first
            // because the class of the object is read after it.
            ROVED_CHECK_VOID(data.scriptingObject == nullptr ||
                                 ScriptingClassIsSubclassOf(ScriptingObjectGetClass(data.scriptingObject), expected),
                             "%s couldn't be called because the expected parameter %s doesn't match %s.",
                             ScriptingMethodGetName(method), ScriptingClassGetName(expected),
                             ScriptingClassGetName(ScriptingObjectGetClass(data.scriptingObject)));
            call.arguments.AddObject(data.scriptingObject);
            break;
        }
        case kScriptingParameterCollision:
        {
            // The physics module turns its contact report into the managed
            // collision; without it the method receives null.
            IPhysics* physics = GetIPhysics();
            call.arguments.AddObject(
                physics != nullptr
                    ? reinterpret_cast<ScriptingObjectPtr>(
                          physics->CreateScriptCollision(*reinterpret_cast<ContactReport*>(data.GetObject())))
                    : nullptr);
            break;
        }
        case kScriptingParameterCollision2D:
        {
            // The 2D physics module turns its contact record into the managed
            // collision; without it the method receives null.
            IPhysics2D* physics = GetIPhysics2D();
            call.arguments.AddObject(
                physics != nullptr
                    ? reinterpret_cast<ScriptingObjectPtr>(
                          physics->GetCollisionObject(*reinterpret_cast<ContactRecord2D*>(data.GetObject())))
                    : nullptr);
            break;
        }
        // Remaining types carry a native object, which the script receives as its managed wrapper,
        // made now if there is none.
        default:
            call.arguments.AddObject(GetOrCreateScriptingWrapper(data.GetObject()));
            break;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception, false);
    // The life check must precede the use of the behaviour. A message method that returns an
    // enumerator runs on as a coroutine.
    if (exception == nullptr && result != nullptr && life.Alive())
        StartCoroutineIfEnumerator(behaviour, method, result);
}

// Tests for an instance and a method, but not the enabled state or the template case, so true does
// not promise that HandleNotifyMessage will call the script.
bool MonoBehaviour::CanHandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData&)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    return behaviour->HasInstance() && behaviour->scriptCache->GetMessageMethod(messageIndex) != nullptr;
}

uint32_t MonoBehaviour::GetSupportedMessageMask()
{
    // Has to come before the lambda is used, since that dereferences the script cache.
    if (!HasInstance())
        return 0;
    // A negative ID is no valid index into the cached message methods, so such a message counts as
    // unsupported.
    auto has = [this](const MessageIdentifier& message)
    { return message.messageID >= 0 && scriptCache->GetMessageMethod(MessageIndex(message)) != nullptr; };
    // A script with OnCollisionEnter and OnTriggerStay yields bits 1 and 9, which is 2 + 512 =
    // 514.
    uint32_t mask = 0;
    if (has(kOnCollisionStay))
        mask |= 1u << 0;
    // Enter and exit share a bit while stay has its own; the 2D collision messages further down
    // share one bit among all three.
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 1u << 1;
    if (has(kOnWillRenderObject))
        mask |= 1u << 4;
    if (has(kOnAnimatorMove))
        mask |= 1u << 6;
    if (has(kOnAnimatorIK))
        mask |= 1u << 7;
    if (has(kOnCollisionEnter2D) || has(kOnCollisionExit2D) || has(kOnCollisionStay2D))
        mask |= 1u << 8;
    if (has(kOnTriggerStay))
        mask |= 1u << 9;
    return mask;
}

// ---- Invoke by name ----------------------------------------------------------------------

void MonoBehaviour::InvokeDelayed(const char* methodName, float delay, float repeatRate)
{
    // Written as a negated comparison so that NaN is refused along with negative and tiny rates:
    // 0.000005 raises, 0 passes.
    if (repeatRate != 0.0f && !(repeatRate > kMinimumRepeatRate))
        RaiseRovedException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* calls = GetDelayedCallManager();
    // Tested before the name is allocated, so leaving here has nothing to free.
    if (calls == nullptr)
        return;
    const size_t length = std::strlen(methodName);
    // The caller's buffer may be gone when the call fires. The extra byte is the terminator:
    // "Jump" takes 5 bytes.
    auto* name = static_cast<char*>(ROVED_MALLOC(kMemScriptManager, length + 1));
    std::memcpy(name, methodName, length + 1);
    calls->AddDelayedCall(&InvokeByNameCallback, GetInstanceID(), name, &FreeInvokeName, kInvokeMode, delay,
                          repeatRate);
}

void MonoBehaviour::CancelInvoke(const char* methodName)
{
    // The cast is there just to fit the void pointer of the interface; NameEquals does not write
    // to the name.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->RemoveDelayedCalls(GetInstanceID(), &InvokeByNameCallback, &NameEquals, const_cast<char*>(methodName));
}

void MonoBehaviour::CancelAllInvokes()
{
    // Without a match function the callback alone selects, so the named calls of this behaviour go
    // and its coroutine waits stay.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->RemoveDelayedCalls(GetInstanceID(), &InvokeByNameCallback, nullptr, nullptr);
}

bool MonoBehaviour::IsInvoking(const char* methodName) const
{
    DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr &&
           calls->HasDelayedCall(GetInstanceID(), &InvokeByNameCallback, &NameEquals, const_cast<char*>(methodName));
}

bool MonoBehaviour::IsInvokingAny() const
{
    DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(GetInstanceID(), &InvokeByNameCallback, nullptr, nullptr);
}

// ---- Coroutines --------------------------------------------------------------------------

Coroutine* MonoBehaviour::StartCoroutineByName(const char* methodName, ScriptingObjectPtr value)
{
    // Checked before the lookup, so an inactive game object is reported even when the method does
    // not exist either.
    ROVED_CHECK_OBJECT(IsActiveInHierarchy(), GetInstanceID(), nullptr,
                       "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", methodName,
                       GetName());
    ScriptingMethodPtr method = FindMethodInHierarchy(GetScriptClass(), methodName, kScriptingMethodInstanceOnly);
    ROVED_CHECK_OBJECT(method != nullptr, GetInstanceID(), nullptr, "Coroutine '%s' couldn't be started!", methodName);
    return InvokeMethodOrCoroutineChecked(method, value);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    ROVED_CHECK_OBJECT(IsActiveInHierarchy(), GetInstanceID(), nullptr,
                       "Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
    // The null start method marks a coroutine that was not started by name.
    return Coroutine::CreateManagedCoroutine(Coroutine::CreateAndRun(this, enumerator, nullptr));
}

void MonoBehaviour::RemoveQueuedContinuationsIf(bool (*match)(void* userData, void* matchData), void* matchData)
{
    // The user data of entries queued with Coroutine::Continue is the coroutine record, which is
    // what the match functions cast it to.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->RemoveDelayedCalls(GetInstanceID(), &Coroutine::Continue, match, matchData);
}

void MonoBehaviour::RemoveQueuedContinuations(Coroutine* only)
{
    RemoveQueuedContinuationsIf(&ContinuationOfRecord, only);
}

void MonoBehaviour::StopCoroutineByName(const char* methodName)
{
    // Removes the queued waits of every coroutine started by this name. Of those still in the
    // active list afterwards, the code below stops just the oldest.
    RemoveQueuedContinuationsIf(&ContinuationStartedByName, const_cast<char*>(methodName));
    Coroutine* oldest = nullptr;
    activeCoroutines.ForEachOldestFirst(
        [&](Coroutine& coroutine)
        {
            // True continues the walk and false ends it.
            if (!ContinuationStartedByName(&coroutine, const_cast<char*>(methodName)))
                return true;
            oldest = &coroutine;
            return false;
        });
    // Stopped after the walk, so the list does not change while it is being iterated.
    if (oldest != nullptr)
        Coroutine::Stop(oldest);
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    // Same order as stopping by name: queued waits first, then the oldest coroutine still listed
    // for this enumerator.
    RemoveQueuedContinuationsIf(&ContinuationOfEnumerator, enumerator);
    Coroutine* oldest = nullptr;
    activeCoroutines.ForEachOldestFirst(
        [&](Coroutine& coroutine)
        {
            if (coroutine.GetEnumerator() != enumerator)
                return true;
            oldest = &coroutine;
            return false;
        });
    if (oldest != nullptr)
        Coroutine::Stop(oldest);
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // The record is read again below, so it must outlive the removal of its wait; the managed
    // coroutine held by the caller keeps it.
    RemoveQueuedContinuations(coroutine);
    // A record whose last wait was just removed is done (kept for its managed object).
    if (!coroutine->IsDone())
        Coroutine::Stop(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (activeCoroutines.empty())
        return;
    // Dropping the waits first can already finish coroutines; the loop below handles those that
    // remain.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->RemoveDelayedCalls(GetInstanceID(), &Coroutine::Continue, nullptr, nullptr);
    // Takes the first entry anew on each pass, because stopping one changes the list. The loop
    // ends only because Stop takes the record out of it.
    while (Coroutine* first = activeCoroutines.First())
        Coroutine::Stop(first);
}

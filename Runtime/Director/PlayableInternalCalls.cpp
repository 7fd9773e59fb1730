// The internal calls behind the managed playable API: every call but the
// validity test checks the handle it is given first (a never-created, a null and
// a stale handle raise distinct exceptions); nodes that lock their inputs,
// weights or destruction log an error and stay unchanged.

#include "Managed/Engine/Director/Playable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace playable_calls
{
namespace Director = RovedEngine::Experimental::Director;

// The version of the null handle the input and output queries answer: using it
// raises the null-playable error, not the never-created one.
constexpr int32_t kNullHandleVersion = 10;

// HandleOf reads the managed struct's bytes as a native handle, so both types must keep the same
// layout: the node pointer first, then the version. The assert stops the build when the sizes
// drift apart; field order has to be kept by hand.
static_assert(sizeof(Director::Playable) == sizeof(PlayableHandle));

PlayableHandle& HandleOf(Director::Playable* managed)
{
    return *reinterpret_cast<PlayableHandle*>(managed);
}

// The checked playable behind a handle.
Playable& Checked(Director::Playable* managed)
{
    const PlayableHandle& handle = HandleOf(managed);
    ValidatePlayableHandle(handle);
    // A handle may pass the check above while its node carries no playable, so this case gets its
    // own error. The raise has to leave the function, because the return below dereferences the
    // pointer.
    if (handle.node->playable == nullptr)
        RaiseNullReferenceException("This playable is null. Call IsValid() on playables to verify that they are "
                                    "valid before calling methods on them.");
    return *handle.node->playable;
}

// Tests one bit of Playable::Locks and logs when it is set; callers must return at once on true.
// With locks 5 (inputs and destruction), asking for kLockDestroy gives 5 & 4 = 4 and is refused,
// while kLockInputWeights gives 5 & 2 = 0 and passes.
bool Refused(const Playable& playable, uint32_t lock, const char* message)
{
    if ((playable.GetLocks() & lock) == 0)
        return false;
    ErrorString(message);
    return true;
}

constexpr const char kInputsLocked[] = "Cannot change inputs on playables where canChangeInputs is false.";

// ---- Playable ----

bool IsValidInternal(Director::Playable* managed)
{
    // Goes around Checked on purpose: a null node or an outdated version is an ordinary false here
    // and raises nothing.
    return HandleOf(managed).IsValid();
}

int32_t GetPlayState(Director::Playable* managed)
{
    return Checked(managed).GetPlayState();
}

void SetPlayState(Director::Playable* managed, int32_t state)
{
    Checked(managed).SetPlayState(state);
}

double GetTime(Director::Playable* managed)
{
    // A plain Playable answers 0.0 whatever was set; a subclass has to override GetTime to report
    // a position.
    return Checked(managed).GetTime();
}

void SetTime(Director::Playable* managed, double time)
{
    Checked(managed).SetTime(time);
}

double GetDuration(Director::Playable* managed)
{
    return Checked(managed).GetDuration();
}

void SetDuration(Director::Playable* managed, double duration)
{
    Checked(managed).SetDuration(duration);
}

int32_t GetInputCount(Director::Playable* managed)
{
    // Counts ports, not connections: a port below this count may be empty, and GetInput then
    // answers the null handle.
    return Checked(managed).GetInputCount();
}

int32_t GetOutputCount(Director::Playable* managed)
{
    return Checked(managed).GetOutputCount();
}

void WritePort(Playable* connected, Director::Playable* result)
{
    PlayableHandle handle{nullptr, kNullHandleVersion};
    // The player marker is the bare address 2, so calling GetHandle on it would touch invalid
    // memory. Managed code sees such an output as unconnected.
    if (connected != nullptr && connected != kPlayerMarker)
        handle = connected->GetHandle();
    HandleOf(result) = handle;
}

void GetInput(Director::Playable* managed, int32_t index, Director::Playable* result)
{
    Playable& playable = Checked(managed);
    // The range is tested here because Playable::GetInput indexes its array unchecked. With two
    // inputs, indices -1 and 2 both answer the null handle and raise nothing.
    WritePort(index >= 0 && index < playable.GetInputCount() ? playable.GetInput(index) : nullptr, result);
}

void GetOutput(Director::Playable* managed, int32_t index, Director::Playable* result)
{
    Playable& playable = Checked(managed);
    WritePort(index >= 0 && index < playable.GetOutputCount() ? playable.GetOutput(index) : nullptr, result);
}

void SetInputWeightFromIndex(Director::Playable* managed, int32_t index, float weight)
{
    Playable& playable = Checked(managed);
    if (Refused(playable, Playable::kLockInputWeights, "Cannot change weights on playables where canSetWeights is false."))
        return;
    // An unusable weight or index is dropped silently, unlike a locked playable, which logs.
    // Written as `weight >= 0.0f`, the test also drops a NaN, which the `weight < 0.0f` test
    // inside SetInputWeight lets through.
    if (weight >= 0.0f && index >= 0 && index < playable.GetInputCount())
        playable.SetInputWeight(index, weight);
}

float GetInputWeight(Director::Playable* managed, int32_t index)
{
    Playable& playable = Checked(managed);
    // Managed callers get 0.0 for a port that does not exist; the native GetInputWeight would
    // answer -1.0, so the range is tested before calling it.
    return index >= 0 && index < playable.GetInputCount() ? playable.GetInputWeight(index) : 0.0f;
}

// ---- Generic mixer ----

void CreateGenericMixer(Director::GenericMixerPlayable* result)
{
    // Nothing here keeps the pointer. The handle written to the result is how managed code reaches
    // the playable, up to the Destroy call that has it deleted.
    auto* playable = new Playable(nullptr, nullptr, 3);
    HandleOf(&result->m_Playable) = playable->GetHandle();
}

// ---- Playables ----

System::Object* CastTo(System::Type* type, intptr_t node, int32_t version)
{
    // The handle arrives as separate node and version values. The node has to be tested first,
    // since the version comparison reads through it.
    auto* handleNode = reinterpret_cast<PlayableHandleNode*>(node);
    if (handleNode == nullptr || handleNode->playable == nullptr)
        RaiseNullReferenceException("(null)");
    // A stale version answers null instead of raising, so a cast of a playable that has since been
    // destroyed can be tested by the caller.
    if (handleNode->version != version)
        return nullptr;
    ScriptingClassPtr klass = ScriptingClassFromType(reinterpret_cast<ScriptingTypePtr>(type));
    // Tested before the object is created, so that no managed object of an unrelated class is ever
    // bound to this playable's handle.
    if (!handleNode->playable->IsManagedClassOf(klass))
        RaiseInvalidCastException("Invalid cast between unrelated Playable types");
    return reinterpret_cast<System::Object*>(handleNode->playable->CreateScriptPlayableObject(klass));
}

void Destroy(Director::Playable* managed)
{
    Playable& playable = Checked(managed);
    if (Refused(playable, Playable::kLockDestroy, "Cannot destroy playables where canDestroy is false."))
        return;
    DestroyPlayable(&playable);
    // The playable is still alive here only because DestroyPlayable defers deletion to the
    // director's next phase. Making the handle stale now means that a second Destroy through any
    // copy of it raises in Checked.
    playable.InvalidateHandle();
}

bool Connect(Director::Playable* source, Director::Playable* target, int32_t sourceOutput, int32_t targetInput)
{
    Playable& targetPlayable = Checked(target);
    const PlayableHandle& sourceHandle = HandleOf(source);
    // Unlike the target, the source may be null; it then reaches ConnectPlayables as a null
    // pointer.
    ValidatePlayableArgument(sourceHandle, true);
    // Only the target's lock counts, as it is the target's inputs that change; the source's locks
    // are not consulted.
    if (Refused(targetPlayable, Playable::kLockInputs, kInputsLocked))
        return false;
    Playable* sourcePlayable = sourceHandle.node != nullptr ? sourceHandle.node->playable : nullptr;
    return ConnectPlayables(sourcePlayable, &targetPlayable, sourceOutput, targetInput);
}

void Disconnect(Director::Playable* target, int32_t input)
{
    Playable& playable = Checked(target);
    if (Refused(playable, Playable::kLockInputs, kInputsLocked))
        return;
    playable.DisconnectInput(input);
}

} // namespace playable_calls

void RegisterPlayableInternalCalls()
{
    using namespace playable_calls;
    namespace Calls = Director::PlayableCalls;
    // Each line ties a slot of the managed API to its function above. A function added to the
    // namespace stays out of managed code's reach until it is registered here too.
    RegisterInternalCall(Calls::INTERNAL_CALL_IsValidInternal, &IsValidInternal);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetPlayStateInternal, &GetPlayState);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetPlayStateInternal, &SetPlayState);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetTimeInternal, &GetTime);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetTimeInternal, &SetTime);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetDurationInternal, &GetDuration);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetDurationInternal, &SetDuration);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetInputCountInternal, &GetInputCount);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetOutputCountInternal, &GetOutputCount);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetInputInternal, &GetInput);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetOutputInternal, &GetOutput);
    RegisterInternalCall(Calls::INTERNAL_CALL_SetInputWeightFromIndexInternal, &SetInputWeightFromIndex);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetInputWeightInternal, &GetInputWeight);
    RegisterInternalCall(Director::GenericMixerCalls::InternalCreate, &CreateGenericMixer);
    namespace Playables = Director::PlayablesCalls;
    RegisterInternalCall(Playables::CastToInternal, &CastTo);
    RegisterInternalCall(Playables::InternalDestroy, &Destroy);
    RegisterInternalCall(Playables::ConnectInternal, &Connect);
    RegisterInternalCall(Playables::DisconnectInternal, &Disconnect);
}

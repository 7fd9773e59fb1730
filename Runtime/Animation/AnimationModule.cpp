/*
 * Connects the animation code to the engine: it supplies the module interface and skinning job,
 * registers the animation classes, exposes legacy playback to managed code and copies legacy
 * states to and from network records. Registration mostly leaves function pointers behind, and the
 * real set-up runs when the engine calls them. The module interface and the network provider are
 * single global objects, each created by one hook and withdrawn from the engine before its
 * counterpart frees it.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Managed/Engine/Animation/Animation.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/AnimationSetBinder.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorScripting.h"
#include "Runtime/Animation/AnimatorSkinning.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"

#include <cmath>
#include <cstring>

namespace
{
// ---- The module interface ----

class VuzezuzAnimation final : public IAnimation
{
public:
    // The interface passes a plain Object and the cast is unchecked, so the caller must hand in an
    // Animator; the same holds for GetJobFence.
    bool BindSkeletonBones(Object& animator, const int32_t* boneIDs, int32_t count, uint16_t* nodeIndices) override
    {
        return BindAnimatorSkeletonBones(static_cast<Animator&>(animator), boneIDs, count, nodeIndices);
    }
    // Hands out the address of the fence, not a copy, so the caller works on the Animator's fence
    // itself.
    void* GetJobFence(Object& animator) override { return &static_cast<Animator&>(animator).GetJobFence(); }
    void RegisterAnimationBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding) override
    {
        // Without a cache the registration is dropped and not kept for later, so the cache must
        // exist before bindings are registered.
        if (AnimationBindingCache* cache = GetAnimationBindingCache())
            cache->RegisterBinding(classID, registryIndex, binding);
    }
};

// Owned by this file; the engine only gets the pointer through SetIAnimation.
VuzezuzAnimation* gAnimation = nullptr;

void CreateAnimationModule()
{
    gAnimation = NewWithLabel<VuzezuzAnimation>(kMemAnimation);
    SetIAnimation(gAnimation);
    SetSkinningPoseJob(&ComputeSkinningMatricesJob);
    BuildHumanNameLists();
}

// Undoes CreateAnimationModule in reverse order. The engine's pointers are reset before the object
// is deleted, so no caller can fetch a freed interface through them.
void DestroyAnimationModule()
{
    FreeHumanNameLists();
    SetSkinningPoseJob(nullptr);
    SetIAnimation(nullptr);
    if (gAnimation != nullptr)
        DeleteWithLabel(gAnimation, kMemAnimation);
    gAnimation = nullptr;
}

void RegisterAnimationCallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&CreateAnimationModule);
    block.moduleShutdown.Register(&DestroyAnimationModule);
}

// ---- Network state provider ----

struct NetworkStateRecord
{
    // Written as 0 or 1; the reader looks at the lowest bit only.
    uint8_t enabled;
    // Names the gap before the first float, so the record is 1 + 3 + 4 + 4 = 12 bytes and the
    // writer's zero initialisation covers these bytes too.
    uint8_t unused[3];
    float weight;
    float time;
};
// Records lie back to back in the buffer, the second at byte 12 and the third at byte 24, so a
// change of size would shift every later record for the other side.
static_assert(sizeof(NetworkStateRecord) == kAnimationNetworkRecordSize);

// Copies the enabled flag, weight and time of legacy states to and from a byte buffer. A record
// carries no name and is matched by index alone, so both sides need the same states in the same
// order.
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkStateCount(Animation& animation) override { return animation.GetStateCount(); }

    void WriteStates(Animation& animation, uint8_t* buffer, int32_t count) override
    {
        const int32_t states = animation.GetStateCount();
        // Stops at the smaller of the two counts: with room for 5 records and 3 states, the first
        // 36 bytes are written and the rest of the buffer is left as it was.
        for (int32_t i = 0; i < count && i < states; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            NetworkStateRecord record{};
            record.enabled = state.GetEnabled() ? 1 : 0;
            record.weight = state.GetWeight();
            record.time = float(state.GetTime());
            std::memcpy(buffer + size_t(i) * sizeof(record), &record, sizeof(record));
        }
    }

    void ReadStates(Animation& animation, const uint8_t* buffer, int32_t count) override
    {
        const int32_t states = animation.GetStateCount();
        for (int32_t i = 0; i < count && i < states; ++i)
        {
            NetworkStateRecord record;
            // Copied bytewise because a position in a byte buffer need not be aligned for the
            // record's floats.
            std::memcpy(&record, buffer + size_t(i) * sizeof(record), sizeof(record));
            // Records come from peers: a value that is not a number leaves the state alone.
            if (!std::isfinite(record.weight) || !std::isfinite(record.time))
                continue;
            AnimationState& state = *animation.GetStateAtIndex(i);
            // Applied only after both numbers passed the test, so a rejected record does not
            // change the enabled flag either.
            state.SetEnabled((record.enabled & 1) != 0);
            state.SetWeightDirectly(record.weight);
            state.SetTime(record.time);
        }
    }
};

// Lives from InitializeAnimationClass to CleanupAnimationClass, so it follows the Animation class
// and not the module hooks.
AnimationStateNetworkProvider* gNetworkProvider = nullptr;

// ---- Internal calls ----

Animation& SelfAnimation(RovedEngine::Animation* self)
{
    return *static_cast<Animation*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(self)));
}

AnimationState& SelfState(RovedEngine::AnimationState* self)
{
    // The managed state holds a bare native pointer, which is null once the state is gone. Raising
    // the exception must leave this function, since the pointer is dereferenced right after.
    if (self == nullptr || self->m_Ptr == nullptr)
        RaiseNullReferenceException("The animation state has been destroyed.");
    return *static_cast<AnimationState*>(self->m_Ptr);
}

void Animation_CrossFade(RovedEngine::Animation* self, System::String* name, float fadeLength, int32_t mode)
{
    Animation& animation = SelfAnimation(self);
    // The local string owns the UTF-8 text and keeps it alive while CrossFade reads the pointer.
    const std::string text = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(name));
    animation.CrossFade(text.c_str(), fadeLength, mode);
}

int32_t Animation_GetStateCount(RovedEngine::Animation* self)
{
    return SelfAnimation(self).GetStateCount();
}

RovedEngine::AnimationState* Animation_GetStateAtIndex(RovedEngine::Animation* self, int32_t index)
{
    AnimationState* state = SelfAnimation(self).GetStateAtIndex(index);
    // The index comes straight from a script, so unlike in the network loops it may be out of
    // range; the null found then becomes a managed exception instead of a null result.
    if (state == nullptr)
        RaiseRovedException("Animation State out of bounds!");
    return reinterpret_cast<RovedEngine::AnimationState*>(state->GetOrCreateWrapper());
}

System::String* State_get_name(RovedEngine::AnimationState* self)
{
    return reinterpret_cast<System::String*>(ScriptingStringNew(SelfState(self).GetName().c_str()));
}

float State_get_time(RovedEngine::AnimationState* self)
{
    return float(SelfState(self).GetTime());
}

// An event handler may call this while FireStateEvents is still running for the same state; that
// pass then ends early and returns false.
void State_set_time(RovedEngine::AnimationState* self, float time)
{
    SelfState(self).SetTime(time);
}

float State_get_weight(RovedEngine::AnimationState* self)
{
    return SelfState(self).GetWeight();
}

bool State_get_enabled(RovedEngine::AnimationState* self)
{
    return SelfState(self).GetEnabled();
}

float State_get_speed(RovedEngine::AnimationState* self)
{
    return SelfState(self).GetSpeed();
}

void State_set_speed(RovedEngine::AnimationState* self, float speed)
{
    SelfState(self).SetSpeed(speed);
}

float State_get_length(RovedEngine::AnimationState* self)
{
    AnimationClip* clip = SelfState(self).GetClip();
    // A state can be without a clip, and its length then reads as 0.
    return clip != nullptr ? clip->GetLength() : 0.0f;
}

// Ties each managed call to its native function. Adding a managed call needs an entry here as well
// as the function.
void RegisterAnimationInternalCalls()
{
    RegisterInternalCall(RovedEngine::AnimationCalls::CrossFade, &Animation_CrossFade);
    RegisterInternalCall(RovedEngine::AnimationCalls::GetStateCount, &Animation_GetStateCount);
    RegisterInternalCall(RovedEngine::AnimationCalls::GetStateAtIndex, &Animation_GetStateAtIndex);
    namespace Calls = RovedEngine::AnimationStateCalls;
    RegisterInternalCall(Calls::get_name, &State_get_name);
    RegisterInternalCall(Calls::get_time, &State_get_time);
    RegisterInternalCall(Calls::set_time, &State_set_time);
    RegisterInternalCall(Calls::get_weight, &State_get_weight);
    RegisterInternalCall(Calls::get_enabled, &State_get_enabled);
    RegisterInternalCall(Calls::get_speed, &State_get_speed);
    RegisterInternalCall(Calls::set_speed, &State_set_speed);
    RegisterInternalCall(Calls::get_length, &State_get_length);
    // Chained here so that the one registration below covers the Animator's calls too.
    RegisterAnimatorInternalCalls();
}

// Runs during static initialisation: the comma expression hands over the function pointer and then
// yields true for the variable. Nothing reads the variable; it exists for the side effect.
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterAnimationInternalCalls), true);
} // namespace

// ---- The Animation class ----

void InitializeAnimationClass()
{
    // Clip change notification and the update lists are set up once for the whole class, before
    // the network provider is offered to the engine.
    InstallClipChangeNotification();
    CreateAnimationUpdateLists();
    gNetworkProvider = NewWithLabel<AnimationStateNetworkProvider>(kMemAnimation);
    SetIAnimationStateNetworkProvider(gNetworkProvider);
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    // The managed classes an event dispatch fills are looked up whenever the scripts load.
    GetScriptingClassCacheCallbacks().rebuild.Register(&LookUpAnimationScriptingClasses);
}

void CleanupAnimationClass()
{
    // Must name the same function that was registered. Once it is removed, loading scripts no
    // longer refreshes the cached event and state classes.
    GetScriptingClassCacheCallbacks().rebuild.Unregister(&LookUpAnimationScriptingClasses);
    RemoveClipChangeNotification();
    DestroyAnimationUpdateLists();
    // Withdrawn before the deletion below, so the engine does not keep a pointer to a freed
    // provider.
    SetIAnimationStateNetworkProvider(nullptr);
    if (gNetworkProvider != nullptr)
        DeleteWithLabel(gNetworkProvider, kMemAnimation);
    gNetworkProvider = nullptr;
}

// Announces the animation classes to the class registry. Only Animation and Animator bring set-up
// and clean-up hooks; the other classes pass null for them.
void RegisterRuntimeAnimationClasses()
{
    RegisterClassCallback(AnimationClip::kClassID, &AnimationClip::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Avatar::kClassID, &Avatar::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass, nullptr,
                          nullptr, nullptr);
    RegisterClassCallback(DescribedAnimatorController::kClassID, &DescribedAnimatorController::RegisterClass,
                          nullptr, nullptr, nullptr);
    // The two hooks belong together: a callback or global object added in the first needs its
    // removal in the second.
    RegisterClassCallback(Animation::kClassID, &Animation::RegisterClass, &InitializeAnimationClass, nullptr,
                          &CleanupAnimationClass);
    RegisterClassCallback(Animator::kClassID, &Animator::RegisterClass, &InitializeAnimatorClass, nullptr,
                          &CleanupAnimatorClass);
}

// Stores only the function; RegisterAnimationCallbacks adds the create and shutdown hooks once it
// is called with the engine's callback block.
void RegisterAnimationModule()
{
    SetEngineModuleRegistration(EngineModule::Animation, &RegisterAnimationCallbacks);
}

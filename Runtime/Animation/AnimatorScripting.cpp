// The internal calls of RovedEngine.Animator and the name hash every Animator
// call uses.

#include "Managed/Engine/Animation/Animator.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorScripting.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <cstring>
#include <string>

// The unsigned checksum is returned as a signed number with the same 32 bits, so 0xFFFFFFFF comes
// back as -1. Callers below that need the native form cast it back to uint32_t and lose nothing.
int32_t AnimatorStringToHash(const char* utf8)
{
    if (utf8 == nullptr)
        return 0;
    return int32_t(CRCDone(CRCFeed(CRCBegin(), utf8, std::strlen(utf8))));
}

namespace animator_scripting
{
Animator& SelfAnimator(RovedEngine::Animator* self)
{
    return *static_cast<Animator*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(self)));
}

int32_t HashOfManagedString(System::String* name)
{
    // A null name hashes to 0 without any string conversion, the same answer AnimatorStringToHash
    // gives for a null pointer.
    if (name == nullptr)
        return 0;
    // The bytes up to the first zero byte.
    const std::string text = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(name));
    return AnimatorStringToHash(text.c_str());
}

int32_t Animator_StringToHash(System::String* name)
{
    return HashOfManagedString(name);
}

// What a script asking for a parameter is told when the controller refused it (a
// missing controller or controller playable is not reported).
void ReportParameterResult(uint32_t result, System::String* name, const Animator& animator)
{
    const char* format = nullptr;
    // The result is matched as a whole value, not tested bit by bit: a result of 6 would report
    // nothing, although 2 and 4 each have a message. Everything unmatched, success included,
    // returns before any text is built.
    switch (result)
    {
    case 2: format = "Parameter type '%s' does not match."; break;
    case 4: format = "Parameter '%s' does not exist."; break;
    case 16: format = "Parameter '%s' is controlled by a curve."; break;
    default: return;
    }
    // The name is converted again here, and only on failure, because the hash given to the
    // Animator cannot be turned back into text. A null name shows as empty quotes in the message.
    const std::string text =
        name != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(name)) : std::string();
    WarningString(Format(format, text.c_str()), animator.GetInstanceID());
}

void Animator_SetTriggerString(RovedEngine::Animator* self, System::String* name)
{
    Animator& animator = SelfAnimator(self);
    // The Animator looks parameters up by hash alone. The original string goes along only so that
    // a refusal can name the parameter.
    ReportParameterResult(animator.SetTrigger(uint32_t(HashOfManagedString(name))), name, animator);
}

void Animator_ResetTriggerString(RovedEngine::Animator* self, System::String* name)
{
    Animator& animator = SelfAnimator(self);
    ReportParameterResult(animator.ResetTrigger(uint32_t(HashOfManagedString(name))), name, animator);
}

void Animator_CrossFade(RovedEngine::Animator* self, int32_t stateHash, float transitionDuration, int32_t layer,
                        float normalizedTime)
{
    // The script's argument order differs from the native one. A call with hash h, duration 0.25,
    // layer 0 and time 0.5 arrives as (0, h, 0.5, 0.25). Both floats have the same type, so
    // swapping them would compile without complaint.
    SelfAnimator(self).CrossFade(layer, uint32_t(stateHash), normalizedTime, transitionDuration);
}

RovedEngine::RuntimeAnimatorController* Animator_get_runtimeAnimatorController(RovedEngine::Animator* self)
{
    RuntimeAnimatorController* controller = SelfAnimator(self).GetController();
    // No controller gives the script a plain null. Otherwise the controller's existing wrapper is
    // returned, or one is made on demand.
    return controller != nullptr
               ? reinterpret_cast<RovedEngine::RuntimeAnimatorController*>(GetOrCreateScriptingWrapper(controller))
               : nullptr;
}

// ---- Managed animation classes ----

AnimationScriptingClasses* gAnimationClasses = nullptr;

// Runs on the first request and as the callback registered by GetAnimationScriptingClasses. A
// table that already exists is refilled in place, and since every field is assigned again, no
// class pointer from an earlier load survives.
void BuildAnimationScriptingClasses()
{
    constexpr const char* kDirector = "RovedEngine.Experimental.Director";
    if (gAnimationClasses == nullptr)
        gAnimationClasses = NewWithLabel<AnimationScriptingClasses>(kMemScriptManager);
    AnimationScriptingClasses& c = *gAnimationClasses;
    // Both lookups search the engine assembly and differ only in which function they call. Either
    // way the field may end up null, so code using the table has to allow for that.
    const auto required = [](const char* nameSpace, const char* name) {
        return RequireScriptingClass(kEngineAssembly, nameSpace, name);
    };
    const auto optional = [](const char* nameSpace, const char* name) {
        return FindScriptingClass(kEngineAssembly, nameSpace, name);
    };
    c.animationEvent = required("RovedEngine", "AnimationEvent");
    c.animationState = optional("RovedEngine", "AnimationState");
    c.animator = optional("RovedEngine", "Animator");
    c.animatorClipInfo = optional("RovedEngine", "AnimatorClipInfo");
    c.animatorStateInfo = required("RovedEngine", "AnimatorStateInfo");
    c.animatorTransitionInfo = required("RovedEngine", "AnimatorTransitionInfo");
    c.animationClipPlayable = optional(kDirector, "AnimationClipPlayable");
    c.animationLayerMixerPlayable = optional(kDirector, "AnimationLayerMixerPlayable");
    c.animationMixerPlayable = optional(kDirector, "AnimationMixerPlayable");
    c.animationPlayable = optional(kDirector, "AnimationPlayable");
    c.animatorControllerPlayable = optional(kDirector, "AnimatorControllerPlayable");
    c.customAnimationPlayable = required(kDirector, "CustomAnimationPlayable");
    c.humanBone = required("RovedEngine", "HumanBone");
    c.skeletonBone = required("RovedEngine", "SkeletonBone");
}

void ClearAnimationScriptingClasses()
{
    DeleteWithLabel(gAnimationClasses, kMemScriptManager);
    // The null pointer is what makes the next GetAnimationScriptingClasses build a new table.
    // References handed out earlier are dead from here on, so they must not be kept across a
    // reload of the assemblies.
    gAnimationClasses = nullptr;
}

// ---- StateMachineBehaviour messages ----

struct BehaviourMessageClasses
{
    // LookUpMessageClasses fills these by position. All four share one type, so reordering the
    // fields without reordering that initialiser would go unnoticed by the compiler and check
    // parameters against the wrong classes.
    ScriptingClassPtr animator;
    ScriptingClassPtr stateInfo;
    ScriptingClassPtr int32;
    ScriptingClassPtr controllerPlayable;
};

BehaviourMessageClasses LookUpMessageClasses()
{
    // Fetched anew for each check instead of being stored, so the classes stay current after a
    // reload. Int32 comes from the core library, the others from the engine's class table.
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    return BehaviourMessageClasses{classes.animator, classes.animatorStateInfo,
                                   ScriptingFindClassByName("mscorlib.dll", "System", "Int32"),
                                   classes.animatorControllerPlayable};
}

// The base class's own empty messages: a script that defines a message not
// itself has none to call, so it neither answers it nor takes the root motion.
bool IsBaseClassMessage(ScriptingMethodPtr method)
{
    // What counts is the class that declares the method, not the script's own class: a method
    // merely inherited from the base is still declared there.
    return ScriptingMethodGetClass(method) ==
           FindScriptingClass(kEngineAssembly, "RovedEngine", "StateMachineBehaviour");
}

// (Animator, AnimatorStateInfo, int[, AnimatorControllerPlayable]); other
// parameter counts are accepted unchecked.
ScriptingMethodPtr CheckStateMessage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour)
{
    // This has to come before the parameter check, since the base class's own messages could pass
    // that check and would then be called for nothing.
    if (IsBaseClassMessage(method))
        return nullptr;
    const BehaviourMessageClasses c = LookUpMessageClasses();
    // The parameter count selects which signature to check. OnStateEnter(Animator,
    // AnimatorStateInfo, int) has three parameters and takes the shorter form; a fourth must be
    // the controller playable. A mismatch yields null, so the script counts as not having the
    // message.
    switch (ScriptingMethodGetParameterCount(method))
    {
    case 4:
        return CheckMethodParameters(method, klass, c.animator, c.stateInfo, c.int32, c.controllerPlayable, behaviour)
                   ? method
                   : nullptr;
    case 3:
        return CheckMethodParameters(method, klass, c.animator, c.stateInfo, c.int32, behaviour) ? method : nullptr;
    default:
        return method;
    }
}

// (Animator, int[, AnimatorControllerPlayable]).
ScriptingMethodPtr CheckStateMachineMessage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour)
{
    if (IsBaseClassMessage(method))
        return nullptr;
    const BehaviourMessageClasses c = LookUpMessageClasses();
    // These messages carry no state info, so each count is one lower than in CheckStateMessage:
    // three parameters here include the controller playable, while three there do not.
    switch (ScriptingMethodGetParameterCount(method))
    {
    case 3:
        return CheckMethodParameters(method, klass, c.animator, c.int32, c.controllerPlayable, behaviour) ? method
                                                                                                        : nullptr;
    case 2:
        return CheckMethodParameters(method, klass, c.animator, c.int32, behaviour) ? method : nullptr;
    default:
        return method;
    }
}
} // namespace animator_scripting

const AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    using namespace animator_scripting;
    static bool registered = false;
    // Registration and building are guarded separately. The callbacks are registered once for the
    // life of the process, while the table may be cleared and built again many times.
    if (!registered)
    {
        registered = true;
        RegisterScriptingClassCacheCallbacks(&BuildAnimationScriptingClasses, &ClearAnimationScriptingClasses);
    }
    if (gAnimationClasses == nullptr)
        BuildAnimationScriptingClasses();
    return *gAnimationClasses;
}

void CopyAnimatorClipInfo(const AnimatorClipInfo& source, AnimatorClipInfo& destination)
{
    // The lookup happens at copy time, so a clip destroyed after the source record was filled
    // yields 0. The weight is copied even then.
    destination.clipInstanceID = DereferenceInstanceID(source.clipInstanceID) != nullptr ? source.clipInstanceID : 0;
    destination.weight = source.weight;
}

void RegisterStateMachineBehaviourMessages()
{
    using namespace animator_scripting;
    const char* const stateMessages[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"};
    // Entries are numbered by position: the five state messages take 22 to 26, then
    // OnStateMachineEnter takes 27 and OnStateMachineExit 28. Inserting or reordering a name
    // shifts those after it, so whatever refers to the entries by number must change too.
    int32_t entry = kFirstModuleMethod;
    for (const char* name : stateMessages)
        RegisterScriptMethodCacheEntry(entry++, &CheckStateMessage, name);
    // The two state machine messages need the other checker because their parameter lists have no
    // AnimatorStateInfo.
    RegisterScriptMethodCacheEntry(entry++, &CheckStateMachineMessage, "OnStateMachineEnter");
    RegisterScriptMethodCacheEntry(entry, &CheckStateMachineMessage, "OnStateMachineExit");
}

void RegisterAnimatorInternalCalls()
{
    using namespace animator_scripting;
    namespace Calls = RovedEngine::AnimatorCalls;
    // Each pair ties a script-side declaration to its native function, whose parameters must match
    // that declaration in order and type. The trigger calls receive names and hash them natively;
    // CrossFade receives a hash that is already computed.
    RegisterInternalCall(Calls::StringToHash, &Animator_StringToHash);
    RegisterInternalCall(Calls::SetTriggerString, &Animator_SetTriggerString);
    RegisterInternalCall(Calls::ResetTriggerString, &Animator_ResetTriggerString);
    RegisterInternalCall(Calls::CrossFade, &Animator_CrossFade);
    RegisterInternalCall(Calls::get_runtimeAnimatorController, &Animator_get_runtimeAnimatorController);
}

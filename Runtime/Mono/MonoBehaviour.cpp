/*
 * Ties a native behaviour to a managed script instance and calls the script's methods at each
 * stage of its life. Binding runs through RebuildScriptInstance, which acquires a cache for the
 * class, takes the method table from it and creates or adopts the managed wrapper. Later calls
 * look up an entry in that table, and a null entry means the script doesn't take part in that list
 * or message. Script code may destroy the behaviour it runs on, so a MonoBehaviourLifeCheck on the
 * stack is asked between script calls before members are touched again. Script fields, image and
 * audio filters and render-object calls go through hook pointers installed from outside.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(MonoBehaviour, "MonoBehaviour", false)

namespace
{
// Start runs in the next delayed-call pass of any kind.
constexpr int32_t kStartCallMode = DelayedCallMode::FixedStepPass | DelayedCallMode::UpdatePass | DelayedCallMode::EarlyPass;
constexpr float kStartCallDelay = -10.0f;

// Borrowed, not owned: the setter stores the pointer and nothing here deletes it, so the installed
// object must outlive its use. While it is null, behaviours transfer their native fields only.
ScriptFieldTransfers* gScriptFieldTransfers;
// The three hook tables are borrowed too. A null table switches its feature off: the methods that
// use it return early or skip the call.
const ScriptImageFilterHooks* gImageFilterHooks;
const ScriptAudioFilterHooks* gAudioFilterHooks;
const ScriptRenderObjectHooks* gRenderObjectHooks;

// Warnings about missing or unusable scripts are given only when this is true, and the script's
// Reset is called only when it is false.
bool IsWorldPlaying()
{
    return GetPlayModeFlag();
}

// The cast is unchecked. It holds because AddToManagers queues this callback with a
// MonoBehaviour's own instance ID. The function's address also identifies the queued call when
// RemoveFromManagers takes it back.
bool CallStartCallback(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStart();
    return true;
}

} // namespace

// Records whether the instance table can answer for this behaviour at all. Off the main thread,
// with an ID of 0, or when the table doesn't map the ID to this object, m_Registered is false and
// Alive has nothing to look up.
MonoBehaviourLifeCheck::MonoBehaviourLifeCheck(const MonoBehaviour& behaviour)
    : m_Behaviour(&behaviour), m_InstanceID(behaviour.GetInstanceID()),
      m_Registered(CurrentThreadIsMainThread() && m_InstanceID != 0 &&
                   GetInstanceIDMap().Find(m_InstanceID) == &behaviour)
{
}

// Never dereferences the behaviour, so it may be asked after the object's memory is gone. The
// pointer is compared as well as the ID: if the ID now finds nothing or another object, the answer
// is false. An unregistered behaviour always counts as alive.
bool MonoBehaviourLifeCheck::Alive() const
{
    return !m_Registered || GetInstanceIDMap().Find(m_InstanceID) == m_Behaviour;
}

void SetScriptFieldTransfers(ScriptFieldTransfers* transfers)
{
    gScriptFieldTransfers = transfers;
}

namespace
{
// The managed fields of the instance, by the installed serializer, inside the
// behaviour's own walk.
void TransferScriptFields(BinaryWriteTransfer& transfer, MonoBehaviour& behaviour)
{
    // The hook pointer isn't tested in these overloads. Transfer tests it, together with
    // HasInstance, before calling any of them, and the transfer's type picks the overload at
    // compile time.
    gScriptFieldTransfers->Write(transfer, behaviour);
}
void TransferScriptFields(BinaryReadTransfer& transfer, MonoBehaviour& behaviour)
{
    gScriptFieldTransfers->Read(transfer, behaviour);
}
void TransferScriptFields(SwappedBinaryReadTransfer& transfer, MonoBehaviour& behaviour)
{
    gScriptFieldTransfers->SwappedRead(transfer, behaviour);
}
void TransferScriptFields(ConvertingReadTransfer& transfer, MonoBehaviour& behaviour)
{
    // Field renames registered under the script class's name apply to its fields
    // (the class keeps the name for longer than the read).
    transfer.SetCurrentTypeName(ScriptingClassGetName(behaviour.GetScriptClass()));
    gScriptFieldTransfers->ConvertingRead(transfer, behaviour);
}
void TransferScriptFields(TypeTreeTransfer& transfer, MonoBehaviour& behaviour)
{
    gScriptFieldTransfers->TypeTree(transfer, behaviour);
}
void TransferScriptFields(PPtrRemapTransfer& transfer, MonoBehaviour& behaviour)
{
    gScriptFieldTransfers->RemapPPtrs(transfer, behaviour);
}
} // namespace

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

MonoBehaviour::~MonoBehaviour()
{
    // Deleted without its cleanup: nothing may wait on a behaviour that is gone,
    // nor call it after a camera renders.
    if (gScriptFieldTransfers != nullptr)
        gScriptFieldTransfers->DropWaitingReferences(*this);
    ReleaseRenderObjectListener();
}

// One walk serves reading, writing, type trees and reference remapping, so the order of the fields
// here is the order of the data. The script reference has to precede the managed fields because
// the class decides which fields there are.
template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A copy is transferred so that m_Script still holds the old reference for the comparison
    // below.
    PPtr<MonoScript> script = m_Script;
    // Read (or remapped) first and bound before the fields are read into the new instance.
    if (TransferReportingPresence(transfer, script, "m_Script", kNoFieldFlags) &&
        ResolvesTransferredReferences(transfer))
    {
        // An equal reference keeps the live instance. Rebinding here regardless would replace the
        // wrapper each time the same behaviour is read again.
        if (!(script == m_Script))
        {
            m_Script = script;
            Rebind(nullptr, nullptr, ResolveTransferredReference<MonoScript>(transfer, script.GetInstanceID()));
        }
        if constexpr (TransferFunction::kIsReading)
            CheckMissingScript();
    }
    transfer.Transfer(m_Name, "m_Name", kFieldHiddenFlag);
    // Asked after any rebind above, so it concerns the new script's instance and not the previous
    // one.
    if (gScriptFieldTransfers != nullptr && HasInstance())
        TransferScriptFields(transfer, *this);
}

ROVED_IMPLEMENT_TRANSFER(MonoBehaviour)

// ---- Names ----------------------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    // On a game object the name is shared with the object, and m_Name is neither read nor written.
    // Without a game object, as for a scriptable object, m_Name is the name.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name;
}

// ---- Script binding --------------------------------------------------------------------

ScriptingClassPtr MonoBehaviour::GetScriptClass() const
{
    return scriptCache != nullptr ? scriptCache->scriptClass : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return scriptCache != nullptr ? scriptCache->scriptType : kScriptTypeNoClassInformation;
}

// A wrapper counts only while a method table is bound. CreateInstance clears the table on failure
// and CleanupBeforeDelete clears it too, so a wrapper still cached then isn't handed out.
ScriptingObjectPtr MonoBehaviour::GetInstance() const
{
    return methods != nullptr ? GetCachedScriptingObject() : nullptr;
}

// Null means either that nothing is bound or that the script has no such method. Callers use it as
// the test for both.
ScriptingMethodPtr MonoBehaviour::GetMethod(int32_t entry) const
{
    return methods != nullptr && scriptCache != nullptr ? scriptCache->GetMethod(entry) : nullptr;
}

namespace
{
// The script asset's name is preferred because it is available even when its class is not, which
// is just when the warnings need it.
std::string FullClassName(MonoScript* script, ScriptingClassPtr klass)
{
    if (script != nullptr)
        return script->GetScriptFullClassName();
    if (klass == nullptr)
        return "";
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    if (nameSpace[0] == '\0')
        return ScriptingClassGetName(klass);
    // Namespace "Game" and class "Enemy" give "Game.Enemy"; with an empty namespace the result is
    // plain "Enemy".
    return std::string(nameSpace) + "." + ScriptingClassGetName(klass);
}
} // namespace

std::string MonoBehaviour::GetScriptFullClassName() const
{
    return FullClassName(m_Script.Get(), GetScriptClass());
}

std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = m_Script.Get())
        return script->GetScriptClassName().c_str();
    ScriptingClassPtr klass = GetScriptClass();
    return klass != nullptr ? ScriptingClassGetName(klass) : "";
}

// True for a persistent state machine behaviour that isn't shared between animators. Such an
// object joins no manager lists and gets no update or image filter calls; a shared or
// non-persistent one isn't held back by this test.
bool MonoBehaviour::IsNonSharedStateMachineAsset() const
{
    return scriptCache != nullptr && scriptCache->isStateMachineBehaviour &&
           !scriptCache->sharedBetweenAnimators && IsPersistent();
}

// Asks a managed helper for the types. Null covers several cases alike: core classes not built
// yet, no helper method, no class, or an exception in the helper.
ScriptingArrayPtr MonoBehaviour::GetRequiredComponentTypes(ScriptingClassPtr klass)
{
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfBuilt();
    ScriptingMethodPtr method = core != nullptr ? core->attributeHelperEngineGetRequiredComponents : nullptr;
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation call(method);
    call.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingClassGetSystemType(klass)));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr types = call.Invoke(&exception);
    return exception == nullptr ? reinterpret_cast<ScriptingArrayPtr>(types) : nullptr;
}

// Passed along when joining the three update lists in AddToManagers. A behaviour without a script
// asset, bound by class alone, gets 0.
int32_t MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = m_Script.Get();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

// Only warns; the binding is left as it is. A missing game object and one with an empty name are
// both shown as "<null>".
void MonoBehaviour::CheckMissingScript()
{
    if (GetScriptClass() != nullptr || !IsWorldPlaying())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const char* name = gameObject != nullptr && gameObject->GetName()[0] != '\0' ? gameObject->GetName() : "<null>";
    LogMessage(Format("The referenced script on this Behaviour (Game Object '%s') is missing!", name), kLogModeWarning,
               GetInstanceID());
}

// Setting the script it already has keeps the current instance, but a missing class is still
// reported again.
void MonoBehaviour::SetScript(PPtr<MonoScript> script)
{
    if (!(script == m_Script))
    {
        m_Script = script;
        Rebind(nullptr, nullptr, script.Get());
    }
    CheckMissingScript();
}

// Prefers the script asset found for the class, so that m_Script refers to it and the binding can
// be transferred with the object. An existingWrapper is an object that script code has already
// constructed; it is adopted in place of a new instance. A null class leaves the present binding
// alone and at most warns.
void MonoBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper)
{
    if (klass == nullptr)
    {
        CheckMissingScript();
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    if (MonoScript* script = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr)
    {
        const int32_t type = script->GetScriptType();
        const char* className = ScriptingClassGetName(klass);
        if (type != kScriptTypeMonoBehaviour && type != kScriptTypeScriptableObject)
            ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                               "ScriptableObject.",
                               className));
        else if (script->GetScriptClass() == nullptr)
            ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               className));
        else
        {
            // An object made by new stays the instance, also when its class has a script asset.
            if (!(PPtr<MonoScript>(script) == m_Script))
            {
                m_Script = PPtr<MonoScript>(script);
                // The class argument is null because RebuildScriptInstance takes the class from
                // the script when one is given.
                Rebind(nullptr, existingWrapper, script);
            }
            else if (existingWrapper != nullptr)
                Rebind(nullptr, existingWrapper, script);
            CheckMissingScript();
            return;
        }
    }
    // A class with no script asset is bound directly, without a reference in m_Script.
    Rebind(klass, existingWrapper, nullptr);
}

// Copies which script is bound, not the field values. If the other behaviour has neither script
// nor class, this one keeps its own binding.
void MonoBehaviour::CopyScriptFrom(MonoBehaviour& other)
{
    if (MonoScript* script = other.m_Script.Get())
        SetScript(PPtr<MonoScript>(script));
    else
        SetScriptClass(other.GetScriptClass());
}

// List membership follows from the methods of the bound class, so the behaviour leaves the lists
// under the old class and joins them again under the new one. RemoveFromManagers has to come
// first: it calls the old instance's OnDisable and needs the old method table.
void MonoBehaviour::Rebind(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper, MonoScript* script)
{
    const bool wasAdded = IsAddedToManagers();
    if (wasAdded)
        RemoveFromManagers();
    RebuildScriptInstance(klass, existingWrapper, script);
    // Asked again because OnDisable and the new instance's constructor are script code and may
    // have changed the state since wasAdded was read.
    if (wasAdded && IsAddedToManagers())
        AddToManagers();
}

// Undoes a binding and may be called when there is none. References waiting to be filled are
// dropped first, since the instance they belong to is about to go.
void MonoBehaviour::ReleaseScriptInstance()
{
    if (gScriptFieldTransfers != nullptr)
        gScriptFieldTransfers->DropWaitingReferences(*this);
    if (GetCachedScriptingObject() != nullptr)
        SetScriptWrapper(nullptr);
    // The table lies inside the script cache, so the pointer is cleared before the cache reference
    // is given up.
    methods = nullptr;
    if (scriptCache != nullptr)
        scriptCache->Release();
    scriptCache = nullptr;
}

// When a script is given, its class replaces klass, even if that class is null.
void MonoBehaviour::RebuildScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper,
                                          MonoScript* script)
{
    ReleaseScriptInstance();
    if (script != nullptr)
        klass = script->GetScriptClass();
    // The result is used without a null test, so a cache must come back even for a null class. Its
    // scriptType then tells why no instance can be made.
    scriptCache = AcquireScriptCache(klass, this);
    const int32_t type = scriptCache->scriptType;
    if (type != kScriptTypeMonoBehaviour && type != kScriptTypeScriptableObject)
    {
        if (IsWorldPlaying())
        {
            // The script as resolved, never m_Script dereferenced again: on the loading
            // thread that would load (and awake alone) whatever object a damaged
            // reference names, ahead of the rest of its file.
            LogMessage(ScriptTypeErrorMessage(type, FullClassName(script, GetScriptClass()).c_str()), kLogModeWarning,
                       GetInstanceID());
        }
        // The cache is kept without a method table: GetScriptType and GetScriptClass still answer,
        // while GetInstance and GetMethod return null.
        return;
    }
    CreateInstance(scriptCache->scriptClass, existingWrapper);
}

void MonoBehaviour::CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper)
{
    // Set before the constructor runs, because GetInstance and GetMethod return null without it
    // and the constructor may call back into this behaviour.
    methods = scriptCache->methodTable.data();
    if (existingWrapper != nullptr)
    {
        // The wrapper was constructed by script code already, so it is only linked to this object
        // and no constructor runs.
        ScriptingBindWrapper(existingWrapper, this);
        return;
    }
    // Copied to a local so that an exception can be logged even if the constructor destroyed the
    // behaviour.
    const int32_t instanceID = GetInstanceID();
    const MonoBehaviourLifeCheck life(*this);
    ScriptingExceptionPtr exception = nullptr;
    // An exception and an instance are judged separately: the exception is logged, but an instance
    // that was returned stays bound.
    ScriptingObjectPtr instance = ScriptingObjectNewForNativeWithInit(klass, this, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, instanceID);
    // The constructor is script code: it may have destroyed the behaviour.
    if (instance != nullptr || !life.Alive())
        return;
    methods = nullptr;
    if (IsWorldPlaying())
        LogMessage(Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
                   kLogModeWarning, instanceID);
}

// ---- Life cycle ------------------------------------------------------------------------

void MonoBehaviour::CheckConsistency()
{
    Super::CheckConsistency();
    // The load's objects are all read and none has awoken yet.
    if (gScriptFieldTransfers != nullptr && HasInstance())
        gScriptFieldTransfers->ResolveWaitingReferences(*this);
}

// Decides whether Awake and OnEnable are called from here or left to the managers. An enabled
// behaviour on an active game object goes straight to the base class, since AddToManagers awakens
// it. What remains is disabled components and objects that are never active in a hierarchy, such
// as scriptable objects.
void MonoBehaviour::AwakeAfterLoad(int32_t awakeMode)
{
    // Awoken without the load-time check: what waits is filled now.
    if (gScriptFieldTransfers != nullptr && HasInstance())
        gScriptFieldTransfers->ResolveWaitingReferences(*this);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (!HasInstance())
    {
        Super::AwakeAfterLoad(awakeMode);
        return;
    }
    const int32_t instanceID = GetInstanceID();
    const MonoBehaviourLifeCheck life(*this);
    if ((awakeMode & kAwakeDidApplyAnimation) && active && !IsNonSharedStateMachineAsset())
    {
        if (ScriptingMethodPtr method = GetMethod(kMethodOnDidApplyAnimationProperties))
        {
            ScriptingInvocationNoArgs call(GetInstance(), method);
            call.contextInstanceID = instanceID;
            call.InvokeUnchecked();
            if (!life.Alive())
                return;
        }
    }
    if (GetEnabled() && active)
    {
        Super::AwakeAfterLoad(awakeMode);
        return;
    }
    // Scriptable objects and usable state machine behaviours get OnEnable from here, as the
    // OnEnable in AddToManagers requires being active in the hierarchy.
    bool wantEnable;
    if (scriptCache->isStateMachineBehaviour)
        wantEnable = scriptCache->sharedBetweenAnimators || !IsPersistent();
    else
        wantEnable = scriptCache->scriptType == kScriptTypeScriptableObject;
    // On a first load, a scriptable object has no active game object, so wantAwake is false and
    // wantEnable true: it gets Awake, then OnEnable. A disabled component on an active object has
    // them the other way round and gets Awake alone. A component on an inactive object gets
    // neither. Once didAwake is set, both are false.
    const bool wantAwake = !didAwake && active;
    wantEnable = wantEnable && !didAwake;
    if (!wantAwake && !wantEnable)
    {
        Super::AwakeAfterLoad(awakeMode);
        return;
    }
    CallAwake();
    if (!life.Bound())
        return;
    if (wantEnable)
    {
        CallMethod(GetMethod(kMethodOnEnable));
        if (!life.Bound())
            return;
    }
    Super::AwakeAfterLoad(awakeMode);
}

// didAwake is set before any script code runs, so an Awake that leads back here through
// AddToManagers or AwakeAfterLoad isn't called twice.
void MonoBehaviour::CallAwake()
{
    didAwake = true;
    const MonoBehaviourLifeCheck life(*this);
    CallMethod(GetMethod(kMethodInternalAwake));
    if (!life.Alive())
        return;
    // When the call reports false, the behaviour is disabled. AddToManagers notices through its
    // GetEnabled test and stops before OnEnable.
    if (!CallMethod(GetMethod(kMethodAwake)) && life.Bound())
        SetEnabled(false);
}

// Order matters: the lists are joined first, then come Awake (once) and OnEnable, and the filters
// last. Because the lists are joined before Awake and OnEnable run, a RemoveFromManagers triggered
// from inside those calls finds the entries and can take them out.
void MonoBehaviour::AddToManagers()
{
    if (!HasInstance() || IsNonSharedStateMachineAsset())
        return;
    const int32_t instanceID = GetInstanceID();
    const MonoBehaviourLifeCheck life(*this);
    if (GetMethod(kMethodStart) != nullptr || GetMethod(kMethodMain) != nullptr)
    {
        // Queued each time the behaviour is added, even after Start has run; CallStart then
        // returns at once. Main alone is reason enough, as CallStart runs that too.
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->AddDelayedCall(&CallStartCallback, instanceID, nullptr, nullptr, kStartCallMode, kStartCallDelay,
                                  0.0f);
    }
    const int32_t order = GetExecutionOrder();
    if (GetMethod(kMethodUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(updateNode, order);
    if (GetMethod(kMethodFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(fixedUpdateNode, order);
    if (GetMethod(kMethodLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(lateUpdateNode, order);
    if (GetMethod(kMethodOnRenderObject) != nullptr)
        JoinRenderObjectList();
    // The OnGUI list belongs to the IMGUI module; without it only the
    // missing-module notice applies.
    if (GetMethod(kMethodOnGUI) != nullptr)
    {
        if (IIMGUI* imgui = GetIIMGUI())
        {
            guiMethodMode = imgui->GetTargetDisplayMask(GetScriptClass());
            imgui->RegisterGUIBehaviour(guiNode);
        }
        else
            PrintConsole(
                "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }

    if (!didAwake)
    {
        CallAwake();
        if (!life.Bound() || !GetEnabled())
            return;
    }
    if (IsActiveInHierarchy())
    {
        if (ScriptingMethodPtr method = GetMethod(kMethodOnEnable))
        {
            ScriptingInvocationNoArgs call(GetInstance(), method);
            call.contextInstanceID = instanceID;
            call.InvokeUnchecked();
            if (!life.Bound() || !GetEnabled())
                return;
        }
    }
    // Reached only if the behaviour survived Awake and OnEnable still enabled, so one that
    // switched itself off there gets no filter attached.
    RegisterImageFilter();
    EnableAudioFilter();
}

// The lists are left before OnDisable runs, so none of them can call the behaviour while it is
// shutting down. The nodes are taken out without asking whether they were ever linked.
void MonoBehaviour::RemoveFromManagers()
{
    updateNode.RemoveFromList();
    fixedUpdateNode.RemoveFromList();
    lateUpdateNode.RemoveFromList();
    guiNode.RemoveFromList();
    LeaveRenderObjectList();
    if (HasInstance())
        RemoveImageFilter();
    if (IsNonSharedStateMachineAsset() || !HasInstance())
        return;
    const int32_t instanceID = GetInstanceID();
    const MonoBehaviourLifeCheck life(*this);
    // OnDisable is paired with Awake: a behaviour that never awoke isn't told that it is disabled.
    if (didAwake)
    {
        CallMethod(GetMethod(kMethodOnDisable));
        if (!life.Alive())
            return;
        if (HasInstance())
            CallMethod(GetMethod(kMethodOnDisableInternal));
        if (!life.Alive())
            return;
    }
    // The cache is asked directly because GetMethod answers null once the method table is cleared,
    // and a queued Start has to be withdrawn in that case as well.
    if (scriptCache != nullptr &&
        (scriptCache->GetMethod(kMethodStart) != nullptr || scriptCache->GetMethod(kMethodMain) != nullptr))
    {
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->RemoveDelayedCalls(instanceID, &CallStartCallback, nullptr, nullptr);
    }
    // The audio filter is bypassed, not released, so that EnableAudioFilter can switch the same
    // one on again.
    if (HasInstance())
        BypassAudioFilter();
}

// The delayed call, the first update, the first OnGUI and the image filter all come here, and
// whichever is first does the work. didStart is set before the script runs, so a nested call
// returns at once. Main precedes Start.
void MonoBehaviour::CallStart()
{
    if (didStart)
        return;
    didStart = true;
    const MonoBehaviourLifeCheck life(*this);
    if (ScriptingMethodPtr main = GetMethod(kMethodMain))
    {
        InvokeMethodOrCoroutineChecked(main, nullptr);
        if (!life.Alive())
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kMethodStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

// Shared by Update, LateUpdate, FixedUpdate and OnRenderObject, with entry choosing the method.
void MonoBehaviour::CallUpdateMethod(int32_t entry)
{
    if (IsNonSharedStateMachineAsset() || !HasInstance())
        return;
    // Start runs before the first update; only then can a script destroy this
    // behaviour before its update is called. Once started, the per-frame call
    // skips the life check and its two instance-table lookups.
    if (!didStart)
    {
        const MonoBehaviourLifeCheck life(*this);
        CallStart();
        if (!life.Alive())
            return;
    }
    // Looked up after CallStart, since Start may have rebound the script or deactivated the game
    // object. A behaviour without a game object gets no such calls.
    ScriptingMethodPtr method = GetMethod(entry);
    GameObject* owner = GetGameObjectPtr();
    if (method == nullptr || owner == nullptr || !owner->IsActiveInHierarchy())
        return;
    // Straight to the managed call (no invocation record): the per-frame messages
    // of every behaviour pass here.
    ScriptingExceptionPtr raised = nullptr;
    // The exception is caught in raised and logged, so one failing script doesn't break off the
    // loop that calls the others.
    ScriptingMethodInvokeNoArgs(method, GetInstance(), &raised);
    if (raised != nullptr)
        LogScriptingException(raised, GetInstanceID());
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kMethodUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kMethodLateUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kMethodFixedUpdate);
}

void MonoBehaviour::CallOnRenderObject()
{
    CallUpdateMethod(kMethodOnRenderObject);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    if (IsNonSharedStateMachineAsset() || !HasInstance())
        return;
    const MonoBehaviourLifeCheck life(*this);
    CallStart();
    // Start has just run and may have ended or unbound this behaviour, so the method is looked up
    // only after the check.
    ScriptingMethodPtr method = life.Bound() ? GetMethod(kMethodOnRenderImage) : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation call(GetInstance(), method);
    call.contextInstanceID = GetInstanceID();
    call.arguments.AddObject(GetOrCreateScriptingWrapper(source));
    call.arguments.AddObject(GetOrCreateScriptingWrapper(destination));
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

// ---- Image and audio filters --------------------------------------------------------------

void SetScriptImageFilterHooks(const ScriptImageFilterHooks* hooks)
{
    gImageFilterHooks = hooks;
}

void SetScriptAudioFilterHooks(const ScriptAudioFilterHooks* hooks)
{
    gAudioFilterHooks = hooks;
}

void SetScriptRenderObjectHooks(const ScriptRenderObjectHooks* hooks)
{
    gRenderObjectHooks = hooks;
}

// The node is created on first use and kept. Leaving the list only unlinks it, so enabling again
// links the same node; ReleaseRenderObjectListener is what gives it up.
void MonoBehaviour::JoinRenderObjectList()
{
    if (gRenderObjectHooks == nullptr)
        return;
    if (renderObjectNode == nullptr)
        renderObjectNode = gRenderObjectHooks->create(*this);
    gRenderObjectHooks->link(renderObjectNode);
}

void MonoBehaviour::LeaveRenderObjectList()
{
    if (renderObjectNode != nullptr && gRenderObjectHooks != nullptr)
        gRenderObjectHooks->unlink(renderObjectNode);
}

// Called by both CleanupBeforeDelete and the destructor. Clearing the pointer makes the second
// call do nothing.
void MonoBehaviour::ReleaseRenderObjectListener()
{
    if (renderObjectNode != nullptr && gRenderObjectHooks != nullptr)
        gRenderObjectHooks->release(renderObjectNode);
    renderObjectNode = nullptr;
}

// Looks on the behaviour's own game object for a component of exactly the Camera class; derived
// classes don't match.
Roved::Component* MonoBehaviour::GetCamera() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentExactClassID(ClassID::Camera) : nullptr;
}

// Does nothing unless the script has OnRenderImage, the hooks are installed and a camera sits on
// the same game object. The two attribute flags are read from the method itself.
void MonoBehaviour::RegisterImageFilter()
{
    ScriptingMethodPtr method = GetMethod(kMethodOnRenderImage);
    Roved::Component* camera = method != nullptr && gImageFilterHooks != nullptr ? GetCamera() : nullptr;
    if (camera == nullptr)
        return;
    // The attribute classes are optional: without them no method carries them.
    auto carries = [method](ScriptingClassPtr attribute)
    { return attribute != nullptr && ScriptingMethodHasAttribute(method, attribute); };
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    gImageFilterHooks->add(*camera, *this, carries(core.imageEffectOpaque), carries(core.imageEffectTransformsToLDR));
}

// Needs the method table still bound, because without OnRenderImage nothing is removed. That is
// another reason why Rebind leaves the managers before it releases the instance.
void MonoBehaviour::RemoveImageFilter()
{
    Roved::Component* camera =
        gImageFilterHooks != nullptr && GetMethod(kMethodOnRenderImage) != nullptr ? GetCamera() : nullptr;
    if (camera != nullptr)
        gImageFilterHooks->remove(*camera, *this);
}

// The filter is created the first time an active behaviour with OnAudioFilterRead is enabled.
// After that only its bypass is switched.
void MonoBehaviour::EnableAudioFilter()
{
    if (gAudioFilterHooks == nullptr)
        return;
    if (audioFilter == nullptr && GetMethod(kMethodOnAudioFilterRead) != nullptr && IsActiveInHierarchy())
        audioFilter = gAudioFilterHooks->create(*this);
    if (audioFilter != nullptr)
        gAudioFilterHooks->setBypass(audioFilter, false);
}

void MonoBehaviour::BypassAudioFilter()
{
    if (audioFilter != nullptr && gAudioFilterHooks != nullptr)
        gAudioFilterHooks->setBypass(audioFilter, true);
}

void MonoBehaviour::ReleaseAudioFilter()
{
    if (audioFilter != nullptr && gAudioFilterHooks != nullptr)
        gAudioFilterHooks->release(audioFilter);
    audioFilter = nullptr;
}

// Gives OnDisable to the same kinds of object that AwakeAfterLoad gave OnEnable; components get
// theirs from RemoveFromManagers. Returns true when there is nothing to call, and false when the
// life check fails after a script call, in which case the caller must not go on using the
// behaviour.
bool MonoBehaviour::CallOnDisableBeforeUnload()
{
    if (m_Script.Get() == nullptr || !HasInstance() || scriptCache == nullptr)
        return true;
    const bool wanted = scriptCache->isStateMachineBehaviour
                            ? (scriptCache->sharedBetweenAnimators || !IsPersistent())
                            : scriptCache->scriptType == kScriptTypeScriptableObject;
    if (!wanted)
        return true;
    const MonoBehaviourLifeCheck life(*this);
    CallMethod(GetMethod(kMethodOnDisable));
    if (!life.Alive())
        return false;
    if (HasInstance())
        CallMethod(GetMethod(kMethodOnDisableInternal));
    return life.Bound();
}

// isDestroying catches re-entry, for example an OnDestroy that destroys its own game object
// immediately. OnDestroy goes only to behaviours that had Awake. A scriptable object gets its
// OnDisable here first.
void MonoBehaviour::WillDestroyComponent()
{
    ROVED_CHECK_OBJECT_VOID(
        !isDestroying, GetInstanceID(),
        "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
    isDestroying = true;
    Super::WillDestroyComponent();
    if (!HasInstance() || !didAwake)
        return;
    const MonoBehaviourLifeCheck life(*this);
    if (GetScriptType() == kScriptTypeScriptableObject)
    {
        CallMethod(GetMethod(kMethodOnDisable));
        if (!life.Alive())
            return;
        if (HasInstance())
            CallMethod(GetMethod(kMethodOnDisableInternal));
        if (!life.Alive())
            return;
    }
    if (HasInstance())
        CallMethod(GetMethod(kMethodOnDestroy));
}

// Allocated on the first OnGUI call, so behaviours that never draw a GUI carry no state.
ControlIDList& MonoBehaviour::GetOrCreateGUIState()
{
    if (guiState == nullptr)
        guiState = std::make_unique<ControlIDList>();
    return *guiState;
}

bool MonoBehaviour::CallOnGUI(int32_t layoutFlag, int32_t skinMode, int32_t display)
{
    if (GetInstance() == nullptr || GetMethod(kMethodOnGUI) == nullptr)
        return false;
    // Start precedes the first OnGUI as it precedes the first Update, whichever
    // the frame reaches first.
    if (!didStart)
    {
        const MonoBehaviourLifeCheck life(*this);
        CallStart();
        if (!life.Bound())
            return false;
    }
    // Fetched again because Start may have bound another script since the test at the top. False
    // means that no GUI call was made, otherwise the IMGUI module's answer is passed on.
    ScriptingMethodPtr method = GetMethod(kMethodOnGUI);
    IIMGUI* imgui = GetIIMGUI();
    if (imgui == nullptr || method == nullptr)
        return false;
    return imgui->CallOnGUI(display, GetOrCreateGUIState(), layoutFlag, skinMode, method, GetInstanceID());
}

// Deactivating the game object ends the coroutines; RemoveFromManagers doesn't stop them.
void MonoBehaviour::OnGameObjectDeactivated(int32_t deactivationMode)
{
    StopAllCoroutines();
    Super::OnGameObjectDeactivated(deactivationMode);
}

// Cuts every link that could still lead to this object, without sending the script any message;
// OnDisable and OnDestroy belong to the earlier steps.
void MonoBehaviour::CleanupBeforeDelete()
{
    // No coroutine may stay linked to a behaviour whose memory goes: also when the
    // component is destroyed without its game object being deactivated.
    StopAllCoroutines();
    updateNode.RemoveFromList();
    fixedUpdateNode.RemoveFromList();
    lateUpdateNode.RemoveFromList();
    guiNode.RemoveFromList();
    ReleaseRenderObjectListener();
    ReleaseAudioFilter();
    // Cleared ahead of the cache release below, as the table belongs to the cache.
    methods = nullptr;
    if (gScriptFieldTransfers != nullptr)
        gScriptFieldTransfers->DropWaitingReferences(*this);
    if (scriptCache != nullptr)
        scriptCache->Release();
    scriptCache = nullptr;
    Super::CleanupBeforeDelete();
}

// The script's Reset runs only outside play mode; during play just the base class's reset applies.
void MonoBehaviour::ResetFromContext()
{
    Super::ResetFromContext();
    if (!IsWorldPlaying())
        CallMethodByName("Reset");
}

// Defaults come first so that the script's Reset can override them, and awakening comes last so
// that it sees the final values.
void ResetAndAwake(Object& object, bool awake)
{
    object.ResetToDefaults();
    object.ResetFromContext();
    if (awake)
        object.AwakeAfterLoad(kAwakeFromCode);
}

// ---- Class ------------------------------------------------------------------------------

void InitializeScriptComponentCloneFrom(Object& copy, Object& source)
{
    // The casts are unchecked: both objects must be MonoBehaviours. Only the script binding is set
    // here.
    static_cast<MonoBehaviour&>(copy).CopyScriptFrom(static_cast<MonoBehaviour&>(source));
}

// ---- Animated enabled flag ----

float MonoBehaviourPropertyBinding::GetFloatValue(const CurveTarget& target) const
{
    return static_cast<const MonoBehaviour*>(target.targetObject)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const CurveTarget& target, float value) const
{
    // Animation curves deliver floats, so values within 0.001 of zero count as off: 0.0005
    // disables, while 0.5 and -1 both enable.
    static_cast<MonoBehaviour*>(target.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
}

// Accepts the attribute "m_Enabled" alone, and not for object-reference curves.
bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                   CurveBindingKey&) const
{
    return !isObjectReference && std::strcmp(attribute, "m_Enabled") == 0;
}

int32_t MonoBehaviourPropertyBinding::GetBindingType(Object&, const CurveBindingKey&, CurveTarget&) const
{
    return kAnimationBindingBool;
}

namespace
{
// Owned here. Being non-null also marks the binding as installed, which keeps a second
// InstallEnabledAnimationBinding from registering another.
MonoBehaviourPropertyBinding* gEnabledBinding = nullptr;
} // namespace

// Installed once the animation module exists (modules are created before the
// class initialisers run); without the module nothing is animated.
void InstallEnabledAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || gEnabledBinding != nullptr)
        return;
    gEnabledBinding = NewWithLabel<MonoBehaviourPropertyBinding>(kMemScriptingNativeRuntime);
    animation->RegisterAnimationBinding(ClassID::MonoBehaviour, MonoBehaviourPropertyBinding::kBindingKind,
                                        gEnabledBinding);
}

void FreeEnabledAnimationBinding()
{
    if (gEnabledBinding != nullptr)
        DeleteWithLabel(gEnabledBinding, kMemScriptingNativeRuntime);
    gEnabledBinding = nullptr;
}

void InitializeMonoBehaviourClass()
{
    InstallScriptFieldSerializer();
    SetClassDefaultMessageHandler(ClassID::MonoBehaviour, &MonoBehaviour::HandleNotifyMessage,
                                  &MonoBehaviour::CanHandleNotifyMessage);
    // A function-local static runs its initialiser once per process, so initialising the class
    // again after a cleanup doesn't register the renames twice.
    static const bool renamed = []
    {
        // Renames are filed under a class name. The ConvertingReadTransfer overload above sets the
        // script class's name as current type, which lets an entry for a script class such as
        // GUISkin take effect.
        RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
        RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
        return true;
    }();
    (void)renamed;
    InstallEnabledAnimationBinding();
}

// Takes back the animation binding only; the message handlers and field renames stay registered.
void CleanupMonoBehaviourClass()
{
    FreeEnabledAnimationBinding();
}

#pragma once

// The component that carries a script: it names a MonoScript, owns the one managed
// instance of the script class (its managed wrapper), and turns the component life
// cycle into calls of the script's methods (Awake, OnEnable, Start, Update,
// FixedUpdate, LateUpdate, OnDisable, OnDestroy and the engine messages). Which
// methods a script has is read from the shared method cache of its class. The same
// class serves scriptable objects, which live without a game object.
//
// Every step that follows a script call checks again that the instance is still
// bound: a script may destroy its own behaviour or game object from any callback.
// Main thread only.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Callbacks/IAnimationBinding.h"
#include "Runtime/Mono/ControlIDList.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Utilities/EngineString.h"

#include <memory>
#include <string>

class MonoScript;
class ScriptAudioFilter;
class ScriptRenderObjectListener;
struct MessageData;
struct MonoScriptCache;

class MonoBehaviour : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, ClassID::MonoBehaviour)
    ROVED_DECLARE_TRANSFER()
public:
    // Awake-mode bit: animated properties were applied.
    static constexpr int32_t kAwakeDidApplyAnimation = 0x10;

    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    void CleanupBeforeDelete() override;
    // Also fills the references read before the behaviours they name were.
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Calls the script's Reset, only while the world is not playing.
    void ResetFromContext() override;
    // The game object's name; the behaviour's own name without a game object.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsMonoBehaviour() const override { return true; }

    uint32_t GetSupportedMessageMask() override;
    void WillDestroyComponent() override;
    // Stops every coroutine, then leaves the managers.
    void OnGameObjectDeactivated(int32_t deactivationMode) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    // ---- Script binding ----
    // Binds the script asset and rebuilds the instance (the same reference only
    // runs the missing-script check).
    void SetScript(PPtr<MonoScript> script);
    // Binds a class (with its script asset when the script manager has one); an
    // existing managed object becomes the instance.
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper = nullptr);
    void CopyScriptFrom(MonoBehaviour& other);
    void RebuildScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper, MonoScript* script);
    void ReleaseScriptInstance();

    PPtr<MonoScript> GetScript() const { return m_Script; }
    ScriptingClassPtr GetScriptClass() const;
    // "Namespace.Class" of the script (from the asset when it loads, else from the class).
    std::string GetScriptFullClassName() const;
    std::string GetScriptClassName() const;
    // The cache's script type, -1 without cache.
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return scriptCache; }
    // The managed instance, or null.
    ScriptingObjectPtr GetInstance() const;
    bool HasInstance() const { return methods != nullptr && GetCachedScriptingObject() != nullptr; }
    // The method of a cache entry, null without instance.
    ScriptingMethodPtr GetMethod(int32_t entry) const;

    bool DidAwake() const { return didAwake; }
    bool DidStart() const { return didStart; }
    bool IsDestroying() const { return isDestroying; }
    bool GetUseGUILayout() const { return useGUILayout; }
    void SetUseGUILayout(bool value) { useGUILayout = value; }
    // The displays (bit mask) whose GUI events the script's OnGUI receives.
    int32_t GetGUITargetDisplayMask() const { return guiMethodMode; }
    // The behaviour's IMGUI state (the control IDs of its OnGUI), made on first use.
    ControlIDList& GetOrCreateGUIState();
    // Runs OnGUI through the GUI module for the current event of the display; true
    // when the event ended as used. False without instance, OnGUI or module.
    bool CallOnGUI(int32_t layoutFlag, int32_t skinMode, int32_t display);
    // A state-machine behaviour stored in a controller asset: a template that gets no calls.
    bool IsNonSharedStateMachineAsset() const;
    // The types the class requires beside it (AttributeHelperEngine.GetRequiredComponents),
    // a managed array of System.Type, or null.
    static ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass);

    // ---- Life-cycle calls ----
    void CallAwake();
    void CallStart();
    void CallUpdateMethod(int32_t entry);
    void CallOnRenderObject();
    // The camera's image-filter callback: OnRenderImage with the wrappers of both
    // textures (after Start).
    void RenderImageFilter(Object* source, Object* destination);
    ScriptAudioFilter* GetAudioFilter() const { return audioFilter; }
    // OnDisable before a scriptable object is unloaded; whether the instance is
    // still bound (true when nothing was called).
    bool CallOnDisableBeforeUnload();

    // ---- Script calls by reference and by name ----
    // No arguments; true when no exception was raised (it is logged).
    bool CallMethod(ScriptingMethodPtr method);
    // A parameterless method of the name in the class or its bases.
    bool CallMethodByName(const char* name);
    ScriptingMethodPtr FindMethodByName(const char* name) const;
    // Calls with zero or one argument, matching the value to the parameter; a
    // mismatch is reported and nothing is called. The exception is not logged.
    ScriptingObjectPtr InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr value,
                                           ScriptingExceptionPtr* exception);
    // As InvokeMethodChecked, the exception logged; a returned enumerator starts a coroutine.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr value);

    // The handler pair of class 114 in the message dispatch table.
    static void HandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData& data);

    // Makes OnRenderImage a filter of the game object's camera (nothing without the
    // method, a camera or the rendering module's hooks); a camera made from code or
    // cloned asks its behaviours again.
    void RegisterImageFilter();

    // ---- Invoke by name ----
    // Raises RovedException for a repeat rate that is neither 0 nor above 1e-5.
    void InvokeDelayed(const char* methodName, float delay, float repeatRate);
    void CancelInvoke(const char* methodName);
    void CancelAllInvokes();
    bool IsInvoking(const char* methodName) const;
    bool IsInvokingAny() const;

    // ---- Coroutines ----
    Coroutine* StartCoroutineByName(const char* methodName, ScriptingObjectPtr value);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByName(const char* methodName);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    CoroutineList& GetActiveCoroutines() { return activeCoroutines; }

private:
    // Step 2 of SetScript with a class: rebuilds the instance outside the managers.
    void Rebind(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper, MonoScript* script);
    void CheckMissingScript();
    void CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingWrapper);
    int32_t GetExecutionOrder() const;
    bool IsStillBound() const { return methods != nullptr; }
    void RemoveQueuedContinuations(Coroutine* only);
    void RemoveQueuedContinuationsIf(bool (*match)(void* userData, void* matchData), void* matchData);
    // The image filter and the audio filter of the script, through the module hooks.
    Roved::Component* GetCamera() const;
    void RemoveImageFilter();
    void EnableAudioFilter();
    void BypassAudioFilter();
    void ReleaseAudioFilter();
    // Membership in the render manager's OnRenderObject list, through the hooks.
    void JoinRenderObjectList();
    void LeaveRenderObjectList();
    void ReleaseRenderObjectListener();

    PPtr<MonoScript> m_Script;
    EngineString m_Name;
    MonoScriptCache* scriptCache = nullptr;
    const ScriptingMethodPtr* methods = nullptr;
    // Beside the script cache and method table: every per-frame call reads didStart
    // with them, so the flags share their cache line.
    int32_t guiMethodMode = 1;
    bool didAwake = false;
    bool didStart = false;
    bool useGUILayout = true;
    bool isDestroying = false;
    CoroutineList activeCoroutines;
    BehaviourListNode updateNode{this};
    BehaviourListNode fixedUpdateNode{this};
    BehaviourListNode lateUpdateNode{this};
    BehaviourListNode guiNode{this};
    // Made on the first join, listed while the behaviour is in its managers.
    ScriptRenderObjectListener* renderObjectNode = nullptr;
    ScriptAudioFilter* audioFilter = nullptr;
    std::unique_ptr<ControlIDList> guiState;
};

// The animatable "m_Enabled" of script components: the one attribute of class 114
// the animation module binds through this binding (kind 24), read as 1 or 0 and
// written through the behaviour's own enabling, so OnEnable and OnDisable run.
class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 24;

    float GetFloatValue(const CurveTarget& target) const override;
    void SetFloatValue(const CurveTarget& target, float value) const override;
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey& key) const override;
    int32_t GetBindingType(Object& targetObject, const CurveBindingKey& key, CurveTarget& target) const override;
};

// Registers the binding with the animation module when one exists (the class
// initialiser does), and frees it (the class cleanup does).
void InstallEnabledAnimationBinding();
void FreeEnabledAnimationBinding();

// Whether a behaviour survived the script calls made since the check was taken:
// a script may destroy its own behaviour from any callback. A behaviour that is
// not in the object registry yet (being loaded) cannot be destroyed by scripts.
class MonoBehaviourLifeCheck
{
public:
    explicit MonoBehaviourLifeCheck(const MonoBehaviour& behaviour);
    // The behaviour object still exists.
    bool Alive() const;
    // It exists and still has its managed instance.
    bool Bound() const { return Alive() && m_Behaviour->HasInstance(); }

private:
    const MonoBehaviour* m_Behaviour;
    int32_t m_InstanceID;
    bool m_Registered;
};

// ---- Module hooks ----
// What a script component needs of the rendering and audio modules: its
// OnRenderImage as an image filter of the camera on its game object, its
// OnRenderObject as a listener of the render manager, its OnAudioFilterRead as
// a custom audio filter. Each module installs its hooks when it starts and
// removes them (null) at shutdown; without them behaviours with those methods
// join their managers without a filter or listener.
struct ScriptImageFilterHooks
{
    // Adds MonoBehaviour::RenderImageFilter of the behaviour to the camera's filters.
    void (*add)(Roved::Component& camera, MonoBehaviour& behaviour, bool opaque, bool transformsToLDR);
    void (*remove)(Roved::Component& camera, MonoBehaviour& behaviour);
};
struct ScriptAudioFilterHooks
{
    // A new filter (owned by the audio module) whose reads call the behaviour's
    // OnAudioFilterRead.
    ScriptAudioFilter* (*create)(MonoBehaviour& behaviour);
    void (*setBypass)(ScriptAudioFilter* filter, bool bypass);
    void (*release)(ScriptAudioFilter* filter);
};
// Its OnRenderObject as a listener of the render manager, which calls its list
// after each camera's halos and flares.
struct ScriptRenderObjectHooks
{
    // A new listener (owned by the rendering module) whose calls run the
    // behaviour's CallOnRenderObject; not listed yet.
    ScriptRenderObjectListener* (*create)(MonoBehaviour& behaviour);
    // Unlinks the listener when it is listed, then links it at the list's front.
    void (*link)(ScriptRenderObjectListener* listener);
    void (*unlink)(ScriptRenderObjectListener* listener);
    // Unlinks and frees it.
    void (*release)(ScriptRenderObjectListener* listener);
};
void SetScriptImageFilterHooks(const ScriptImageFilterHooks* hooks);
void SetScriptAudioFilterHooks(const ScriptAudioFilterHooks* hooks);
void SetScriptRenderObjectHooks(const ScriptRenderObjectHooks* hooks);

// Resets the object to defaults, then from context, then (when asked) awakes it
// as created from code.
void ResetAndAwake(Object& object, bool awake);

// Runs the managed-field transfer of a script instance for a transfer kind. The
// managed-field serializer installs these; scripts without serialized fields need
// none, and without them nothing is transferred.
class ScriptFieldTransfers
{
public:
    virtual ~ScriptFieldTransfers() = default;
    virtual void Write(BinaryWriteTransfer& transfer, MonoBehaviour& behaviour) = 0;
    virtual void Read(BinaryReadTransfer& transfer, MonoBehaviour& behaviour) = 0;
    virtual void SwappedRead(SwappedBinaryReadTransfer& transfer, MonoBehaviour& behaviour) = 0;
    virtual void ConvertingRead(ConvertingReadTransfer& transfer, MonoBehaviour& behaviour) = 0;
    virtual void TypeTree(TypeTreeTransfer& transfer, MonoBehaviour& behaviour) = 0;
    virtual void RemapPPtrs(PPtrRemapTransfer& transfer, MonoBehaviour& behaviour) = 0;
    // References read into the behaviour whose objects were not made yet: filled
    // in once the whole load is read, or forgotten when the instance goes.
    virtual void ResolveWaitingReferences(MonoBehaviour& behaviour) = 0;
    virtual void DropWaitingReferences(MonoBehaviour& behaviour) = 0;
};
void SetScriptFieldTransfers(ScriptFieldTransfers* transfers);

// A freshly made copy of a script component takes over its source's script, or
// its managed class when the script asset is missing (instantiation calls it).
void InitializeScriptComponentCloneFrom(Object& copy, Object& source);

// Class initialiser and cleanup: the message handler pair and the field renames.
void InitializeMonoBehaviourClass();
void CleanupMonoBehaviourClass();

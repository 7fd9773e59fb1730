#pragma once

// The component that animates the hierarchy below its game object from an
// animator controller (or any animation playable bound to it). It is a director
// player: the director runs its update job (state machines already advanced by
// the graph's preparation; the graph evaluated into the bound values on workers,
// then events and root motion on the main thread) and its write job (transforms
// written on workers, properties and notifications on the main thread) in the
// phases its update mode picks. Culling by the renderers below it can skip the
// write, or both jobs.

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Jobs/JobSystem.h"

#include <cstdint>
#include <vector>

class AnimatorControllerPlayable;
class Avatar;
class Renderer;
struct ExposedTransformList;
struct SkeletonTransformBinding;
class RuntimeAnimatorController;

// The avatar records an Animator evaluates through: the constant in use (its own
// default one without an avatar, then owned), the per-frame records beside it and
// the transforms the avatar's skeleton is written to.
struct AvatarDataSet
{
    const vuzezuz::AvatarConstant* constant = nullptr;
    vuzezuz::AvatarFrameInput frameInput;
    vuzezuz::AvatarScratch* scratch = nullptr;
    vuzezuz::AvatarMotionState* motionState = nullptr;
    vuzezuz::AvatarFrameOutput* frameOutput = nullptr;
    // The skeleton's transforms a human avatar's pose is written to.
    SkeletonTransformBinding* skeletonBinding = nullptr;
    // Without a transform hierarchy: the transforms the skeleton's pose places.
    ExposedTransformList* exposedTransforms = nullptr;
    bool ownsConstant = false;
    bool initialized = false;
};

class Animator : public DirectorPlayer
{
    ROVED_DECLARE_OBJECT_CLASS(Animator, DirectorPlayer, ClassID::Animator)
    ROVED_DECLARE_TRANSFER()
public:
    enum CullingMode : int32_t
    {
        kCullAlwaysAnimate = 0,
        kCullUpdateTransforms = 1,
        kCullCompletely = 2,
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };
    // Guards against re-entry from the messages each step sends.
    enum StateFlags : uint32_t
    {
        kApplyingRootMotion = 2,
        kRunningIK = 4,
        kFiringEvents = 8,
    };

    Animator(MemoryLabel label, ObjectCreationMode mode);
    ~Animator() override;

    // ---- Object and behaviour ----
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;
    void ResetToDefaults();
    void OnGameObjectDeactivated(int32_t deactivationMode) override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    // ---- Director player ----
    void CollectUpdateJobs(std::vector<DirectorUpdateJob>& jobs) override;
    void PrepareUpdate(const FrameData& frame, Playable* root, int32_t outputPort) override;
    int32_t GetTimeUpdateMode() const override { return m_UpdateMode == kUpdateUnscaledTime ? 2 : 1; }
    void Play(Playable* root, ScriptingObjectPtr playerData) override;
    void ApplyUpdateMode() override;
    void ForgetDestroyedRoot(Playable* root) override;
    // The phases of the update and write jobs for the update mode.
    static int32_t UpdatePhaseOf(int32_t updateMode) { return updateMode == kUpdateAnimatePhysics ? 0 : 3; }
    static int32_t WritePhaseOf(int32_t updateMode) { return updateMode == kUpdateAnimatePhysics ? 1 : 4; }
    static int32_t RunnerModeOf(int32_t updateMode) { return updateMode == kUpdateAnimatePhysics ? 0 : 3; }

    // ---- Settings ----
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;
    // m_Avatar dereferenced: null when unset or missing.
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode);
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool linear) { m_LinearVelocityBlending = linear; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    // ---- Binding ----
    void InitializeGraph();
    void ClearBindings();
    // Every live Animator frees its clip list and generic bindings (the script
    // assemblies go away, and with them the property bindings through scripts);
    // each rebuilds them at its next update.
    static void ReleaseAllBindings();
    void SetBoundPlayable(AnimationPlayable* playable);
    AnimationPlayable* GetBoundPlayable() const { return m_BoundPlayable; }
    AnimatorControllerPlayable* GetOwnedControllerPlayable() const { return m_ControllerPlayable; }
    bool IsInitialized() const { return m_AvatarData.initialized; }
    bool HasBindings() const { return m_Bindings != nullptr; }
    const AnimatorGenericBindings* GetBindings() const { return m_Bindings; }
    void WriteDefaultPose();
    // Builds what is missing; copies speed into the controller playable. False
    // when the Animator has nothing to evaluate.
    bool PrepareForUpdate();

    // ---- Culling ----
    void RefreshVisibility();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    // Neither updated nor written (after its first evaluation): culling mode 2, not visible.
    bool IsCulledCompletely() const { return !m_Visible && m_CullingMode == kCullCompletely; }
    size_t GetTrackedRendererCount() const { return m_TrackedRenderers.size(); }
    void ApplyCullingToGraph();
    // Whether animation events of the played clips reach the scripts (on by default).
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    // The avatar has no previous frame to compare with: from binding and from
    // becoming visible until a frame with time passing was written.
    bool GetFirstEval() const { return m_AvatarData.motionState != nullptr && m_AvatarData.motionState->m_FirstEval != 0; }

    // ---- Per frame ----
    static void UpdatePhase(std::vector<DirectorJobEntry>* entries);
    static void WritePhase(std::vector<DirectorJobEntry>* entries);
    static void Run(std::vector<DirectorJobEntry>& entries, bool update, bool write, bool force);
    JobGroupFence& GetJobFence() { return m_JobFence; }
    uint32_t GetStateFlags() const { return m_StateFlags; }
    const vuzezuz::ParameterValueArray* GetValues() const;
    Vector3f GetDeltaPosition() const { return m_DeltaPosition; }
    Quaternionf GetDeltaRotation() const { return m_DeltaRotation; }
    Vector3f GetVelocity() const { return m_Velocity; }
    Vector3f GetAngularVelocity() const { return m_AngularVelocity; }

    // ---- Scripting ----
    void CrossFade(int32_t layer, uint32_t stateHash, float normalizedTime, float transitionDuration);
    uint32_t SetTrigger(uint32_t hash);
    uint32_t ResetTrigger(uint32_t hash);
    // The instance IDs of the owned controller playable's StateMachineBehaviours
    // (empty without a controller).
    std::vector<int32_t> ForwardToController() const;
    // The controller playables of the bound graph (filled on demand).
    const std::vector<AnimatorControllerPlayable*>& GetControllerPlayables();

    // ---- Target matching ----
    // From the normalized time start of layer 0's current state until end, the
    // frames' root motion is corrected so that the body part (0 the root, 1 the
    // body, 2-5 the left and right foot and hand; 1-5 only on a human avatar) ends
    // on the target: its position by the weights per axis, its rotation by the
    // weight. Leaving the state or starting a transition completes it at once.
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int32_t bodyPart,
                     const Vector3f& positionWeights, float rotationWeight, float startNormalizedTime,
                     float endNormalizedTime);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0f; }

    // ---- Recorder ----
    AvatarPlayback& GetRecorder() { return m_Recorder; }
    // Test hooks: the recorder runs only when something sets its mode (1 plays
    // back, 2 records, and with a negative speed plays the recording backwards).
    void SetRecorderMode(int32_t mode) { m_RecorderMode = mode; }
    void RecordFrame(float delta);
    // Restores the recorded frame at the time; the next update advances from it
    // to the time itself.
    void SeekPlayback(float time);
    float GetPlaybackTime() const { return m_PlaybackTime; }
    bool IsPlayingBack() const { return m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f); }

    // The Animator's transform moved from outside (bits of its change mask:
    // position, rotation, scale): the avatar's root follows.
    void CaptureTransformState(uint32_t flags);

    // ---- Skinning ----
    // The avatar constant in use, building the avatar data set when it is not
    // initialised (the default constant without an Avatar).
    const vuzezuz::AvatarConstant* GetAvatarConstant();
    // The avatar data set: the root's pose as animated (position, rotation, lossy
    // scale), and whether the avatar has a human body.
    const vuzezuz::AvatarMotionState* GetAvatarMotionState() const { return m_AvatarData.motionState; }
    bool IsHuman() const;
    Vector3f GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const { return m_TargetRotation; }
    Vector3f GetPivotPosition() const { return m_PivotPosition; }
    // The avatar in use: the set constant, or the Animator's own default one.
    const vuzezuz::AvatarConstant* GetAvatarInUse() const { return m_AvatarData.constant; }
    // On an optimized hierarchy, the skeleton's global pose the last write built
    // (null once the next update began, or before any write).
    bool IsSkeletonPoseReady() const { return m_AvatarData.motionState != nullptr && m_AvatarData.motionState->m_SkeletonPoseOutputReady != 0; }
    const vuzezuz::SkeletonMatrixPose* GetWrittenSkeletonPose() const;
    // The transforms standing for skeleton nodes on an optimized hierarchy (null otherwise).
    const ExposedTransformList* GetExposedTransforms() const { return m_AvatarData.exposedTransforms; }

private:
    // The jobs of the phases (one Animator of the list each): the graph evaluated
    // with its events collected, the human pose, IK and retargeting, the write.
    static void UpdateJob(void* data, uint32_t index);
    static void HumanPoseJob(void* data, uint32_t index);
    static void IKJob(void* data, uint32_t index);
    static void WriteJob(void* data, uint32_t index);

    void CreateAvatarDataSet();
    // The transform the avatar's skeleton binds under.
    Transform& FindAvatarRootTransform() const;
    void DestroyAvatarDataSet();
    void ReadAvatarTransform();
    // The root's world position and rotation into the avatar's root (one walk up
    // the hierarchy; the scale is left as it was).
    void ReadAvatarRootPose();
    void ApplyBuiltinRootMotion();
    // Velocities, deltas, target and pivot from the evaluated motion; the
    // avatar's root moved by the frame's motion.
    void ComputeRootMotionResults(bool ikOnFeet);
    // The avatar steps read the graph's human poses through the scratch; false
    // without a human pose.
    bool CopyGraphHumanPoses();
    void ApplyTargetMatching(vuzezuz::MotionState* motion, float humanScale);
    bool LeftMatchedState() const;
    vuzezuz::Xform CurrentBodyPartPose(int32_t bodyPart, float humanScale) const;
    void CorrectMotionTowardTarget(vuzezuz::MotionState& motion, const vuzezuz::Xform& part, float fraction,
                                   float humanScale) const;
    void RunIKPass(int32_t layer);
    // Human avatars of the written list: pose and IK jobs, then per layer the IK
    // passes scripts see ("OnAnimatorIK") and a solve after each.
    static void RunIKPasses(std::vector<Animator*>& written, std::vector<Animator*>& humans);
    bool LayerHasIKPass(int32_t layer);
    // The asset's user list gets this Animator (null or not an animation asset:
    // nothing); ClearBindings unlinks it again.
    void LinkToAsset(Object* asset);
    void UnlinkAssets();
    void CreateGenericBindings();
    void CreateControllerPlayable();
    void FillEvaluationContext();
    void FreeGenericBindings();
    void ReleaseOwnedControllerPlayable();
    // Its tree released and deleted; the pointer cleared.
    void DestroyOwnedControllerPlayable();
    void StopVisibilityTracking();
    // The renderers whose material properties the bindings drive, and the release
    // of what was written into them (they show their materials' values again).
    void CollectAnimatedRenderers();
    void ReleaseAnimatedRendererProperties();
    bool AnyRendererVisible() const;
    static void OnRendererEvent(void* userData, Object* sender, int32_t eventCode);

    float FrameDelta(float graphDelta) const;
    void SetFrameDeltaTime(float delta);
    void EvaluateControllerOnMainThread(float delta);
    void EvaluateGraph();
    void FireAnimationEvents();
    // The StateMachineBehaviour messages of the mask due on every controller
    // playable (one layer or all); true when some call completed.
    bool SendStateMachineMessages(int32_t mask, int32_t layer = -1);
    void ApplyRootMotion();
    void PlaceRecordedRoot();
    void SendOrApplyRootMotion();
    void WriteRootValues();
    void WriteTransforms();
    // Optimized hierarchies: the skeleton's pose from the values (the human pose
    // kept where it drives, or the rest pose everywhere for the default pose),
    // the avatar's root at node 0, then the exposed transforms placed from it.
    // False when the avatar's skeleton has no nodes.
    bool WriteExposedPose(const vuzezuz::ParameterValueArray& values, bool keepHuman);
    void WriteMainThreadResults(float delta);
    void CompactMemoriesForPlayback();

    // Serialized.
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    // Runtime. What every frame reads comes first, together: a frame passes over
    // all Animators several times, and each pass should touch as few of an
    // Animator's cache lines as it can.
    bool m_Visible = false;
    bool m_WritePending = false;
    bool m_FireEvents = true;
    bool m_MatchingActive = false;
    uint32_t m_StateFlags = 0;
    int32_t m_RecorderMode = 0;
    float m_Speed = 1.0f;
    vuzezuz::PoseOutputSet* m_Output = nullptr;
    AnimatorGenericBindings* m_Bindings = nullptr;
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    AnimationPlayable* m_BoundPlayable = nullptr;
    AvatarDataSet m_AvatarData;
    JobGroupFence m_JobFence;
    AnimatorEvaluationContext m_Context;
    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_Velocity;
    Vector3f m_AngularVelocity;
    // Clip time the last evaluation crossed, per clip, for its events.
    std::vector<EventWindow> m_PendingEvents;
    std::vector<AnimatorControllerPlayable*> m_ControllerPlayables;

    vuzezuz::memory::VuzezuzAllocator m_Allocator{kMemAnimation};
    vuzezuz::memory::VuzezuzAllocator m_BindingsAllocator{kMemAnimation};
    // The clips' values, and their binding onto the objects below the Animator.
    // The controller's set, or the one built for a bound graph (then owned).
    const ClipBindingSet* m_ClipBindingSet = nullptr;
    ClipBindingSet* m_OwnedClipBindingSet = nullptr;
    std::vector<Renderer*> m_TrackedRenderers;
    std::vector<int32_t> m_AnimatedRenderers; // instance IDs
    AvatarPlayback m_Recorder;
    float m_PendingPlaybackDelta = 0.0f;
    float m_PlaybackTime = 0.0f;
    std::vector<AnimationClip*> m_Clips;
    // The assets whose user lists hold this Animator, by instance ID.
    std::vector<int32_t> m_LinkedAssets;
    vuzezuz::memory::VuzezuzAllocator m_AvatarAllocator{kMemAnimation};
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_PivotPosition;
    // The pending match (start time -1: none); the frame input holds its body
    // part and end time.
    float m_MatchStartTime = -1.0f;
    int32_t m_MatchStateHash = -1;
    Vector3f m_MatchTargetPosition;
    Quaternionf m_MatchTargetRotation;
    Vector3f m_MatchPositionWeights{1.0f, 1.0f, 1.0f};
    float m_MatchRotationWeight = 0.0f;
};

// What "OnAnimatorMoveBuiltin" carries: a receiver that moves the object itself
// (a physics body, a character controller) sets handled.
struct AnimatorMoveBuiltinData
{
    Vector3f deltaPosition;
    Quaternionf rootRotation;
    float gravityWeight = 0.0f;
    int32_t handled = 0;
};

// Class initialisation: the message handlers of the class.
void InitializeAnimatorClass();
void CleanupAnimatorClass();

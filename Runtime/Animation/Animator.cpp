/*
 * Binds an avatar, the clips and a playable graph to a transform hierarchy, evaluates the graph
 * and writes the pose. InitializeGraph builds avatar data, then bindings, then the controller
 * playable; ClearBindings takes them down, and the next update rebuilds them. The director calls
 * UpdatePhase and WritePhase, and both end in Run, which alternates job groups with main-thread
 * work. Scripts called in between may unbind an Animator, so m_AvatarData.initialized and
 * m_Bindings are tested again after such calls. m_Output owns the graph's values, mask and motion,
 * which the avatar scratch only borrows.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorScripting.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/vuzezuz/avatar/AvatarSteps.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerConstant.h"
#include "Runtime/Animation/vuzezuz/human/HumanIK.h"
#include "Runtime/Animation/vuzezuz/math/Quaternion.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace vuzezuz;

ROVED_IMPLEMENT_OBJECT_CLASS(Animator, "Animator", false)

// ---- Stored form ----

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    // The order of the calls and the alignments below are the stored layout: moving a field
    // changes how existing data is read.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Version 2 and older kept a bool for the fixed-step update.
        if (transfer.StoredVersionAtMost(2))
        {
            // A field that could not be read and a stored false both give kUpdateNormal.
            bool animatePhysics = false;
            m_UpdateMode = transfer.Transfer(animatePhysics, "m_AnimatePhysics") && animatePhysics
                               ? kUpdateAnimatePhysics
                               : kUpdateNormal;
        }
    }
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending");
    // The two bools before this do not fill a whole aligned unit; the padding puts the next field
    // where stored data has it.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy");
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(Animator)

// ---- Life cycle ----

Animator::Animator(MemoryLabel label, ObjectCreationMode mode) : DirectorPlayer(label, mode), m_Recorder(label) {}

Animator::~Animator() = default;

void Animator::ResetToDefaults()
{
    m_CullingMode = kCullAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A load may have replaced the avatar, the controller or a setting, so everything built from
    // them is dropped. This must happen while m_BoundPlayable is still set, since ClearBindings
    // releases and unbinds it; only then is the pointer reset and the graph built from the
    // controller.
    ClearBindings();
    m_BoundPlayable = nullptr;
    InitializeGraph();
    RefreshVisibility();
}

void Animator::CleanupBeforeDelete()
{
    // The renderer callbacks carry this object as a raw pointer and have to be detached before it
    // goes away.
    StopVisibilityTracking();
    ClearBindings();
    if (m_ControllerPlayable != nullptr)
    {
        // The bound playable is often the owned one. The pointer is dropped before the playable is
        // destroyed so that it does not dangle.
        if (m_BoundPlayable == m_ControllerPlayable)
            m_BoundPlayable = nullptr;
        DestroyOwnedControllerPlayable();
    }
    Super::CleanupBeforeDelete();
}

void Animator::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    // Animated material properties are taken off the renderers before the bindings go.
    // InitializeGraph refuses an inactive object, so the bindings are built again only after it is
    // active.
    ReleaseAnimatedRendererProperties();
    ClearBindings();
    StopVisibilityTracking();
}

void Animator::AddToManagers()
{
    // CreateControllerPlayable starts the graph only for an Animator already added to the
    // managers. A graph built earlier is started here and then bound to the current context.
    if (m_ControllerPlayable != nullptr)
        Play(m_ControllerPlayable, nullptr);
    if (m_BoundPlayable != nullptr)
        BindPlayableTree(*m_BoundPlayable, m_Context);
}

void Animator::RemoveFromManagers()
{
    Stop();
}

void Animator::SetController(RuntimeAnimatorController* controller)
{
    // Stored first because InitializeGraph reads it. Without a game object nothing more happens,
    // and a later InitializeGraph picks the controller up.
    m_Controller = controller;
    if (GetGameObjectPtr() != nullptr)
    {
        InitializeGraph();
        if (IsAddedToManagers() && m_ControllerPlayable != nullptr)
            Play(m_ControllerPlayable, nullptr);
    }
}

RuntimeAnimatorController* Animator::GetController() const
{
    return m_Controller;
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    // Renderers are tracked only in the culling modes that ask for visibility, so a change of mode
    // attaches or detaches the callbacks.
    RefreshVisibility();
}

// ---- Director player ----

void Animator::CollectUpdateJobs(std::vector<DirectorUpdateJob>& jobs)
{
    // Both functions are static and take a whole list of entries, so one call serves all Animators
    // of a phase and their jobs can be scheduled together.
    jobs.push_back(DirectorUpdateJob{&Animator::UpdatePhase, UpdatePhaseOf(m_UpdateMode)});
    jobs.push_back(DirectorUpdateJob{&Animator::WritePhase, WritePhaseOf(m_UpdateMode)});
}

void Animator::ApplyUpdateMode()
{
    if (PlayableGraphRunner* runner = GetRunner())
        runner->SetUpdatePhase(RunnerModeOf(m_UpdateMode));
}

void Animator::Play(Playable* root, ScriptingObjectPtr playerData)
{
    DirectorPlayer::Play(root, playerData);
    // The graph's first animation playable: through other kinds along input 0.
    Playable* node = root;
    while (node != nullptr && dynamic_cast<AnimationPlayable*>(node) == nullptr)
        node = node->GetInputCount() > 0 ? node->GetInput(0) : nullptr;
    // The loop ends on an animation playable or on null, which makes the static cast valid. Null,
    // for a graph without an animation playable, leaves the Animator unbound.
    SetBoundPlayable(static_cast<AnimationPlayable*>(node));
}

// ---- Binding ----

void Animator::InitializeGraph()
{
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive object stays uninitialised. Callers therefore test the result again instead of
    // assuming that the graph was built.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The order matters. Old bindings go first; the generic bindings read the avatar constant and
    // exposed transforms; the controller playable is bound to the context that the generic
    // bindings fill; and the renderers are found among the bound properties.
    ClearBindings();
    CreateAvatarDataSet();
    CreateGenericBindings();
    CreateControllerPlayable();
    CollectAnimatedRenderers();
}

void Animator::CollectAnimatedRenderers()
{
    m_AnimatedRenderers.clear();
    if (m_Bindings == nullptr)
        return;
    // A renderer's properties bind one after another: one entry per run.
    for (const AnimatorPropertyTarget& property : m_Bindings->properties)
    {
        const CurveTarget& target = property.target;
        if (target.kind != kRendererMaterialPropertyBindingIndex || target.targetObject == nullptr)
            continue;
        // Kept as an instance ID, not a pointer, because the renderer may be destroyed before its
        // properties are released. Properties on renderers A, A, B give the entries A and B.
        const int32_t renderer = target.targetObject->GetInstanceID();
        if (m_AnimatedRenderers.empty() || m_AnimatedRenderers.back() != renderer)
            m_AnimatedRenderers.push_back(renderer);
    }
}

void Animator::ReleaseAnimatedRendererProperties()
{
    for (int32_t id : m_AnimatedRenderers)
    {
        // Only renderers still alive; a destroyed one took its sheet with it.
        if (auto* renderer = dynamic_cast<Renderer*>(GetInstanceIDMap().Find(id)))
            renderer->ClearPropertySheet();
    }
    m_AnimatedRenderers.clear();
    m_AnimatedRenderers.shrink_to_fit();
}

// ---- Avatar data set ----

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetAvatar(Avatar* avatar)
{
    // Setting the same avatar again keeps the bindings, which would otherwise be rebuilt for
    // nothing.
    if (m_Avatar == PPtr<Avatar>(avatar))
        return;
    m_Avatar = avatar;
    // Bound through the old avatar: rebuilt through the new one when next needed.
    if (m_AvatarData.initialized)
        ClearBindings();
}

const AvatarConstant* Animator::GetAvatarConstant()
{
    // Builds the graph on demand. The result can still be null, for instance while the game object
    // is inactive.
    if (!m_AvatarData.initialized)
        InitializeGraph();
    return m_AvatarData.constant;
}

void Animator::CreateAvatarDataSet()
{
    Avatar* avatar = GetAvatar();
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    // The link lets a change of the avatar asset reach this Animator. A null avatar is skipped by
    // the lookup.
    LinkToAsset(avatar);
    if (constant == nullptr)
    {
        // No avatar: one without skeleton or human, its root at the identity.
        constant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, XformIdentity(),
                                        m_AvatarAllocator);
        // Marks the constant as made here, so that DestroyAvatarDataSet frees it. A constant taken
        // from an avatar asset belongs to the asset.
        m_AvatarData.ownsConstant = true;
    }
    // Set before the transforms are bound: FindAvatarRootTransform reads the constant from here.
    m_AvatarData.constant = constant;
    m_AvatarData.motionState = CreateAvatarMotionState(constant, m_AvatarAllocator);
    m_AvatarData.frameInput = AvatarFrameInput{};
    m_AvatarData.frameOutput = CreateAvatarFrameOutput(*constant, m_AvatarAllocator);
    m_AvatarData.scratch = CreateAvatarScratch(*constant, m_HasTransformHierarchy, m_AvatarAllocator);
    // With a full hierarchy, only a human avatar needs its skeleton bound to transforms. Without
    // one, the branch below binds the transforms that are exposed.
    if (m_HasTransformHierarchy && AvatarIsHuman(*constant) && constant->m_AvatarSkeleton.Get() != nullptr)
        m_AvatarData.skeletonBinding = BindSkeletonTransforms(FindAvatarRootTransform(), constant);
    if (!m_HasTransformHierarchy && constant->m_AvatarSkeleton.Get() != nullptr)
        m_AvatarData.exposedTransforms = BindExposedTransforms(FindAvatarRootTransform(), constant);
    ReadAvatarTransform();
    // Set last, since other methods take this flag to mean that motion state, frame output and
    // scratch exist.
    m_AvatarData.initialized = true;
}

Transform& Animator::FindAvatarRootTransform() const
{
    return ::FindAvatarRootTransform(*GetGameObject().GetTransform(), m_AvatarData.constant, m_HasTransformHierarchy);
}

void Animator::DestroyAvatarDataSet()
{
    // Called by ClearBindings after the job fence was waited for, because the jobs work on this
    // data.
    m_AvatarData.initialized = false;
    DestroySkeletonTransformBinding(m_AvatarData.skeletonBinding);
    m_AvatarData.skeletonBinding = nullptr;
    DestroyExposedTransformList(m_AvatarData.exposedTransforms);
    m_AvatarData.exposedTransforms = nullptr;
    if (m_AvatarData.scratch != nullptr)
    {
        // The graph's values and motion belong to the pose output, not the scratch.
        m_AvatarData.scratch->values = nullptr;
        m_AvatarData.scratch->mask = nullptr;
        m_AvatarData.scratch->motion = nullptr;
    }
    DestroyAvatarScratch(m_AvatarData.scratch, m_AvatarAllocator);
    DestroyAvatarFrameOutput(m_AvatarData.frameOutput, m_AvatarAllocator);
    DestroyAvatarMotionState(m_AvatarData.motionState, m_AvatarAllocator);
    // The constant goes after the data built from it. The const_cast applies only to a constant
    // created by CreateAvatarDataSet, never to one owned by an avatar asset.
    if (m_AvatarData.ownsConstant)
        DestroyAvatarConstant(const_cast<AvatarConstant*>(m_AvatarData.constant), m_AvatarAllocator);
    m_AvatarData.scratch = nullptr;
    m_AvatarData.frameOutput = nullptr;
    m_AvatarData.motionState = nullptr;
    m_AvatarData.ownsConstant = false;
    m_AvatarData.constant = nullptr;
}

bool Animator::IsHuman() const
{
    // False as long as no avatar data is built, even if the assigned avatar is human.
    return m_AvatarData.constant != nullptr && AvatarIsHuman(*m_AvatarData.constant);
}

void Animator::CaptureTransformState(uint32_t flags)
{
    // Before the data set exists there is nothing to update; CreateAvatarDataSet reads the whole
    // transform itself.
    if (!m_AvatarData.initialized || m_AvatarData.motionState == nullptr)
        return;
    const Transform& transform = *GetGameObject().GetTransform();
    Xform& x = m_AvatarData.motionState->m_AvatarX;
    const uint32_t pose = TransformChangeFlags::Position | TransformChangeFlags::Rotation;
    // When both changed, position and rotation are read together as one world pose. Their bits are
    // then cleared so that the branches below do not read them a second time; scale is still
    // handled on its own.
    if ((flags & pose) == pose)
    {
        ReadAvatarRootPose();
        flags &= ~pose;
    }
    if ((flags & TransformChangeFlags::Position) != 0)
    {
        const Vector3f p = transform.GetPosition();
        x.t = float4{p.x, p.y, p.z, 0.0f};
    }
    if ((flags & TransformChangeFlags::Rotation) != 0)
    {
        const Quaternionf q = transform.GetRotation();
        x.q = float4{q.x, q.y, q.z, q.w};
    }
    if ((flags & TransformChangeFlags::Scale) != 0)
    {
        const Vector3f s = transform.GetLossyScale();
        x.s = float4{s.x, s.y, s.z, 1.0f};
    }
}

void Animator::ReadAvatarRootPose()
{
    // Reads position and rotation but leaves the scale alone. ApplyRootMotion uses it to take over
    // the place where scripts or the built-in step left the transform.
    if (m_AvatarData.motionState == nullptr)
        return;
    Vector3f p;
    Quaternionf q;
    GetGameObject().GetTransform()->GetWorldPose(p, q);
    m_AvatarData.motionState->m_AvatarX.t = float4{p.x, p.y, p.z, 0.0f};
    m_AvatarData.motionState->m_AvatarX.q = float4{q.x, q.y, q.z, q.w};
}

void Animator::ReadAvatarTransform()
{
    if (m_AvatarData.motionState == nullptr)
        return;
    const Transform& transform = *GetGameObject().GetTransform();
    const Vector3f p = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    const Vector3f s = transform.GetLossyScale();
    m_AvatarData.motionState->m_AvatarX = Xform{float4{p.x, p.y, p.z, 0.0f}, float4{q.x, q.y, q.z, q.w},
                                     float4{s.x, s.y, s.z, 1.0f}};
}

void Animator::CreateGenericBindings()
{
    m_Clips.clear();
    RuntimeAnimatorController* controller = m_Controller;
    const ClipBindingSet* clipSet = nullptr;
    ClipBindingSet* ownSet = nullptr;
    // A graph played from outside has no shared clip set, so one is built from the clips it holds
    // and freed with the bindings. Each clip is linked, since no controller would report its
    // changes.
    if (m_BoundPlayable != nullptr && m_BoundPlayable != m_ControllerPlayable)
    {
        m_BoundPlayable->CollectClips(m_Clips);
        ownSet = CreateClipBindingSet(m_Clips, m_BindingsAllocator);
        clipSet = ownSet;
        m_BoundPlayable->RegisterUsers(*this);
        for (AnimationClip* clip : m_Clips)
            LinkToAsset(clip);
    }
    else if (controller != nullptr)
    {
        // Every Animator playing the controller shares its set.
        controller->GetClipReferences(m_Clips);
        clipSet = controller->GetAnimationSet();
        // Only the controller is linked here. A change of one of its clips reaches the controller
        // through its own handler.
        LinkToAsset(controller);
        if (clipSet == nullptr)
        {
            // Without a clip set nothing can be bound, and bindings to an earlier set must not
            // stay in use.
            FreeGenericBindings();
            return;
        }
    }
    else
        return;
    // These members are the only pointers to the old bindings and the old own set, so they are
    // freed before being overwritten.
    FreeGenericBindings();
    m_ClipBindingSet = clipSet;
    m_OwnedClipBindingSet = ownSet;
    // Used only when exposed transforms exist: the bindings then go through the avatar's nodes
    // instead of a full transform hierarchy.
    const AnimatorOptimizedHierarchy optimized{m_AvatarData.constant, m_AvatarData.exposedTransforms};
    m_Bindings = CreateAnimatorGenericBindings(*m_ClipBindingSet, *GetGameObject().GetTransform(), m_BindingsAllocator,
                                               m_AvatarData.exposedTransforms != nullptr ? &optimized : nullptr,
                                               m_AvatarData.constant);
    // Needs m_Bindings and has to come before the pose output, which is created for this context.
    FillEvaluationContext();
    m_Output = CreatePoseOutputFor(m_Context, m_BindingsAllocator);
    // The output starts from the defaults, so it holds defined values even before the first
    // evaluation.
    CopyParameterValues(*m_Bindings->defaults, *m_Output->values);
    if (m_AvatarData.scratch != nullptr)
    {
        // The avatar steps read the graph's result through the scratch.
        m_AvatarData.scratch->values = m_Output->values;
        m_AvatarData.scratch->mask = m_Output->mask;
        m_AvatarData.scratch->motion = m_Output->motion;
    }
}

void Animator::FillEvaluationContext()
{
    m_Context = AnimatorEvaluationContext{};
    // Each rebuild gets a new number, even when it ends up empty, so a context from before the
    // rebuild can be told from the current one.
    m_Context.generation = NextEvaluationContextGeneration();
    if (m_Bindings == nullptr)
        return;
    const AnimationSetBindings& animationSet = *m_Bindings->clipSet->animationSet;
    m_Context.valueTable = animationSet.valueTable;
    m_Context.defaultValues = m_Bindings->defaults;
    m_Context.clips = animationSet.clips;
    m_Context.clipCount = animationSet.clipCount;
    m_Context.avatar = m_AvatarData.constant;
    // An empty vector is passed on as null rather than as whatever its data() returns.
    m_Context.avatarValueIndices = m_Bindings->nodeValues.empty() ? nullptr : m_Bindings->nodeValues.data();
    m_Context.humanoid = IsHuman();
    // A non-human avatar moves by its clips' root motion when something reads it:
    // the Animator applying it, a root-motion bone, or clips that carry it.
    const bool rootBone = m_AvatarData.constant != nullptr && m_AvatarData.constant->m_RootBoneIndex != -1;
    // For a human avatar this flag stays false; code that wants motion from either kind asks
    // RootMotionOrHumanoid. A non-human avatar whose clips carry root motion gets it even with
    // m_ApplyRootMotion off, so that the deltas can still be reported.
    m_Context.rootMotion = !m_Context.humanoid && (m_ApplyRootMotion || rootBone || m_Bindings->clipSet->hasRootMotion);
}

void Animator::FreeGenericBindings()
{
    if (m_AvatarData.scratch != nullptr)
    {
        // These three point into m_Output, which is destroyed next.
        m_AvatarData.scratch->values = nullptr;
        m_AvatarData.scratch->mask = nullptr;
        m_AvatarData.scratch->motion = nullptr;
    }
    DestroyPoseOutputSet(m_Output, m_BindingsAllocator);
    m_Output = nullptr;
    DestroyAnimatorGenericBindings(m_Bindings, m_BindingsAllocator);
    m_Bindings = nullptr;
    // Freed after the bindings that refer to it. Only a set built by this Animator is destroyed; a
    // controller's shared set is merely forgotten.
    DestroyClipBindingSet(m_OwnedClipBindingSet, m_BindingsAllocator);
    m_OwnedClipBindingSet = nullptr;
    m_ClipBindingSet = nullptr;
    // With m_Bindings null this empties the context, which otherwise would still point into the
    // freed tables.
    FillEvaluationContext();
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (controller != nullptr)
    {
        // An existing playable is used again: ReleaseOwnedControllerPlayable takes away its
        // controller, not the object.
        if (m_ControllerPlayable == nullptr)
            m_ControllerPlayable = new AnimatorControllerPlayable();
        m_ControllerPlayable->SetController(controller);
        // Assigned directly, because SetBoundPlayable would call ClearBindings and throw away the
        // bindings just created.
        m_BoundPlayable = m_ControllerPlayable;
        m_ControllerPlayable->BindBehaviours(*this);
        // Calls the base class's Play, as Animator::Play would go through SetBoundPlayable. An
        // Animator that already has a runner is playing and is left alone.
        if (IsAddedToManagers() && GetRunner() == nullptr)
            DirectorPlayer::Play(m_ControllerPlayable, nullptr);
    }
    if (m_BoundPlayable != nullptr)
        BindPlayableTree(*m_BoundPlayable, m_Context);
    // Fills the list now on the main thread; HumanPoseJob reads the member directly, without the
    // getter that would fill it.
    if (m_ControllerPlayables.empty())
        GetControllerPlayables();
}

void Animator::ReleaseOwnedControllerPlayable()
{
    if (m_ControllerPlayable == nullptr)
        return;
    // The playable itself stays, without a controller, until CreateControllerPlayable gives it one
    // again or it is destroyed.
    m_ControllerPlayable->Release();
    m_ControllerPlayable->SetController(nullptr);
}

void Animator::ClearBindings()
{
    // Listeners are told while the bindings still exist and can be read.
    Object::FireEventCallbacks(this, kObjectEventAnimatorBindingsCleared);
    // A job may still read the pose or the bindings that are freed below.
    if (!m_JobFence.IsEmpty())
        WaitForJobGroupFence(m_JobFence);
    DestroyAvatarDataSet();
    m_Clips.clear();
    FreeGenericBindings();
    // Behaviours are released while the controller is still there; the controller goes next, and
    // the playable is unbound last.
    if (m_BoundPlayable != nullptr)
        m_BoundPlayable->ReleaseBehaviours();
    ReleaseOwnedControllerPlayable();
    if (m_BoundPlayable != nullptr)
        m_BoundPlayable->Unbind();
    // The controllers a played graph linked this Animator to.
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        if (RuntimeAnimatorController* asset = controller->GetController())
            asset->GetUsers().Unlink(*this);
    m_ControllerPlayables.clear();
    // An Animator that is with the managers keeps playing and is bound again by its next update.
    // One that is not gets no update, so its graph is stopped.
    if (!IsAddedToManagers())
        Stop();
    UnlinkAssets();
}

// ---- Asset users ----

namespace animator_users
{
// Returns null for a null object and for any other class, so callers may pass whatever an ID
// lookup gives them.
AnimationAssetUsers* UsersOf(Object* asset)
{
    if (asset == nullptr)
        return nullptr;
    if (asset->IsDerivedFrom(ClassID::Avatar))
        return &static_cast<Avatar*>(asset)->GetUsers();
    if (asset->IsDerivedFrom(ClassID::RuntimeAnimatorController))
        return &static_cast<RuntimeAnimatorController*>(asset)->GetUsers();
    if (asset->IsDerivedFrom(ClassID::AnimationClip))
        return &static_cast<AnimationClip*>(asset)->GetAnimatorUsers();
    return nullptr;
}
} // namespace animator_users

void Animator::LinkToAsset(Object* asset)
{
    if (AnimationAssetUsers* users = animator_users::UsersOf(asset))
    {
        users->Link(*this);
        // Recorded by ID so that UnlinkAssets can skip an asset destroyed in the meantime. An
        // asset linked twice is recorded twice and also unlinked twice.
        m_LinkedAssets.push_back(asset->GetInstanceID());
    }
}

void Animator::UnlinkAssets()
{
    // The controller and the clips, then the avatar: the reverse of linking.
    for (auto id = m_LinkedAssets.rbegin(); id != m_LinkedAssets.rend(); ++id)
        if (AnimationAssetUsers* users = animator_users::UsersOf(GetInstanceIDMap().Find(*id)))
            users->Unlink(*this);
    m_LinkedAssets.clear();
}

// Drops the clip bindings of all Animators but keeps their avatar data. PrepareForUpdate then
// finds m_Bindings null and builds everything again. Each fence is waited for first, because a
// running job may use the bindings.
void Animator::ReleaseAllBindings()
{
    dynamic_array<Object*> animators(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Animator, animators, false);
    for (Object* object : animators)
    {
        auto& animator = static_cast<Animator&>(*object);
        if (!animator.m_JobFence.IsEmpty())
            WaitForJobGroupFence(animator.m_JobFence);
        animator.m_Clips.clear();
        animator.FreeGenericBindings();
    }
}

void Animator::SetBoundPlayable(AnimationPlayable* playable)
{
    if (playable == m_BoundPlayable)
        return;
    // Done before the pointer changes, since ClearBindings releases and unbinds the playable that
    // m_BoundPlayable still names.
    ClearBindings();
    if (m_ControllerPlayable != nullptr && m_BoundPlayable == m_ControllerPlayable)
    {
        // A graph played from outside replaces the controller's own.
        m_Controller = nullptr;
        DestroyOwnedControllerPlayable();
    }
    m_BoundPlayable = playable;
}

void Animator::DestroyOwnedControllerPlayable()
{
    // Expects an owned playable: callers test for null before calling.
    ReleasePlayableTree(*m_ControllerPlayable);
    // A script may have destroyed it already (through the handle its state
    // behaviours are given): the director frees it then, at its next phase.
    if ((m_ControllerPlayable->GraphFlags() & Playable::kVisitedByDestroy) == 0)
        m_ControllerPlayable->DestroyTree();
    m_ControllerPlayable = nullptr;
}

void Animator::ForgetDestroyedRoot(Playable* root)
{
    // Destroying a playable takes its inputs along: the bound playable is gone
    // with the root, and so is the owned controller playable when the graph was
    // its. The director frees them; the bindings are released while they last.
    if (m_ControllerPlayable != nullptr && (m_ControllerPlayable->GraphFlags() & Playable::kVisitedByDestroy) != 0)
        m_ControllerPlayable = nullptr;
    // m_BoundPlayable is still set here so that its behaviours are released and it is unbound;
    // only afterwards is the pointer dropped.
    ClearBindings();
    m_BoundPlayable = nullptr;
    Super::ForgetDestroyedRoot(root);
}

void Animator::PrepareUpdate(const FrameData& /*frame*/, Playable* /*root*/, int32_t /*outputPort*/)
{
    // An owned playable without a controller is what remains after the controller was set to null.
    // There is nothing to prepare for it. A graph from outside has no owned playable and passes.
    const bool ownedWithController = m_ControllerPlayable == nullptr || m_ControllerPlayable->GetController() != nullptr;
    if (!ownedWithController || m_BoundPlayable == nullptr)
        return;
    if (!m_AvatarData.initialized || m_Bindings == nullptr)
    {
        // Only the old bindings know which targets were animated and what their defaults are, so
        // the defaults are written back before the bindings are replaced.
        WriteDefaultPose();
        InitializeGraph();
    }
    else if (m_BoundPlayable->HasChanged())
    {
        WriteDefaultPose();
        // The graph changed but the avatar did not: only the clip bindings and the controller are
        // rebuilt, in the same order as in InitializeGraph, and the avatar data with its motion
        // state is kept.
        FreeGenericBindings();
        m_BoundPlayable->ReleaseBehaviours();
        ReleaseOwnedControllerPlayable();
        CreateGenericBindings();
        CreateControllerPlayable();
    }
    // Tested again because the rebuild above may have left nothing bound. Binding the tree in each
    // update reaches playables that were added since the last one.
    if (m_BoundPlayable != nullptr)
        BindPlayableTree(*m_BoundPlayable, m_Context);
}

void Animator::WriteDefaultPose()
{
    if (m_Bindings == nullptr)
        return;
    WriteAnimatorProperties(*m_Bindings, *m_Output->values);
    if (m_AvatarData.skeletonBinding != nullptr && IsHuman())
    {
        // The skeleton goes before the bound transforms below, so where both cover a transform the
        // curve's default stays.
        WriteSkeletonDefaultPose(*m_AvatarData.skeletonBinding, 0);
        NotifySkeletonTransforms(*m_AvatarData.skeletonBinding, 0);
    }
    WriteAnimatorTransforms(*m_Bindings, *m_Bindings->defaults, nullptr);
    NotifyAnimatorTransforms(*m_Bindings);
    if (m_AvatarData.exposedTransforms != nullptr)
    {
        // A skinning job may still read the pose this rebuilds.
        if (!m_JobFence.IsEmpty())
            WaitForJobGroupFence(m_JobFence);
        // Passing false resets the human nodes as well, which the normal write leaves to the
        // avatar steps.
        WriteExposedPose(*m_Bindings->defaults, false);
        NotifyExposedTransforms(*m_AvatarData.exposedTransforms);
    }
}

bool Animator::PrepareForUpdate()
{
    // Bindings dropped by ClearBindings or ReleaseAllBindings are rebuilt here. A false result,
    // for an inactive object or one with nothing to play, means that the caller must leave this
    // Animator out.
    if (!m_AvatarData.initialized || m_Bindings == nullptr)
        InitializeGraph();
    // A recording's times already carry the speed it was recorded at.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetController() != nullptr)
        m_ControllerPlayable->SetSpeed(IsPlayingBack() ? 1.0f : m_Speed);
    return m_AvatarData.initialized && m_Bindings != nullptr;
}

const std::vector<AnimatorControllerPlayable*>& Animator::GetControllerPlayables()
{
    // Filled on first use and emptied by ClearBindings. The returned reference is to the member
    // itself, so a loop that calls scripts has to go by index and not hold iterators.
    if (m_ControllerPlayables.empty() && m_BoundPlayable != nullptr)
        m_BoundPlayable->CollectControllers(m_ControllerPlayables);
    return m_ControllerPlayables;
}

const ParameterValueArray* Animator::GetValues() const
{
    return m_Output != nullptr ? m_Output->values : nullptr;
}

// ---- Culling ----

namespace animator_culling
{
// Takes at most one renderer per game object and walks the whole subtree, inactive objects
// included.
void CollectRenderersBelow(Transform& transform, std::vector<Renderer*>& renderers)
{
    GameObject& gameObject = transform.GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID::Renderer))
        {
            renderers.push_back(static_cast<Renderer*>(&gameObject.GetComponentAtIndex(i)));
            break;
        }
    }
    for (Transform* child : transform.GetChildren())
        CollectRenderersBelow(*child, renderers);
}
} // namespace animator_culling

void Animator::StopVisibilityTracking()
{
    for (Renderer* renderer : m_TrackedRenderers)
        Object::DetachEventCallback(renderer, &Animator::OnRendererEvent, this);
    m_TrackedRenderers.clear();
}

bool Animator::AnyRendererVisible() const
{
    // False for an empty list: in a mode that culls, an Animator without renderers counts as
    // invisible.
    return std::any_of(m_TrackedRenderers.begin(), m_TrackedRenderers.end(),
                       [](const Renderer* renderer) { return renderer->IsVisible(); });
}

void Animator::RefreshVisibility()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Detached first, or a renderer found again below would have its callback attached twice.
    StopVisibilityTracking();
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        m_Visible = true;
        return;
    }
    animator_culling::CollectRenderersBelow(*gameObject->GetTransform(), m_TrackedRenderers);
    for (Renderer* renderer : m_TrackedRenderers)
        Object::AttachEventCallback(renderer, &Animator::OnRendererEvent, this);
    // Set directly and not through SetVisible, so refreshing the list does not trigger the
    // catch-up evaluation.
    m_Visible = AnyRendererVisible();
}

void Animator::OnRendererEvent(void* userData, Object* sender, int32_t eventCode)
{
    auto* animator = static_cast<Animator*>(userData);
    // Code 0 makes the Animator visible at once. Code 1 asks all tracked renderers, since another
    // one may still be visible.
    if (eventCode == 0)
        animator->SetVisible(true);
    else if (eventCode == 1)
        animator->SetVisible(animator->AnyRendererVisible());
    else if (eventCode == kObjectEventWillBeDestroyed)
    {
        // The renderer leaves the list before visibility is asked again, so a dying object is not
        // queried. The last entry takes its slot, as the order of the list does not matter.
        std::vector<Renderer*>& tracked = animator->m_TrackedRenderers;
        auto found = std::find(tracked.begin(), tracked.end(), static_cast<Renderer*>(sender));
        if (found != tracked.end())
        {
            *found = tracked.back();
            tracked.pop_back();
        }
        animator->SetVisible(animator->AnyRendererVisible());
    }
}

void Animator::SetVisible(bool visible)
{
    // Only the change from invisible to visible needs a catch-up: the pose was not written while
    // the Animator was invisible, so it is produced now instead of in the next phase.
    const bool becameVisible = !m_Visible && visible;
    m_Visible = visible;
    PlayableGraphRunner* runner = GetRunner();
    if (!becameVisible)
    {
        ApplyCullingToGraph();
        return;
    }
    // The frame delta is the graph's: its clock's last step.
    const float delta = runner != nullptr ? float(runner->frame.time - runner->frame.previousTime) : 0.0f;
    if (delta == 0.0f)
        return;
    if (!PrepareForUpdate())
    {
        ApplyCullingToGraph();
        return;
    }
    // Complete culling skipped the update part too, so it is made up for here; in other modes the
    // graph has been evaluated and only the write is missing. m_FirstEval is read before the next
    // line sets it.
    const bool updateToo = m_CullingMode == kCullCompletely || m_AvatarData.motionState->m_FirstEval != 0;
    m_AvatarData.motionState->m_FirstEval = 1;
    m_AvatarData.motionState->m_SkeletonPoseOutputReady = 0;
    if (m_ControllerPlayable != nullptr)
    {
        // The runner cannot be null here: without one, delta is 0 and the method has already
        // returned.
        runner->Advance(delta);
        // A one-entry list runs this Animator alone. The last argument forces it past the enabled
        // test and has the state machines evaluated on the main thread.
        std::vector<DirectorJobEntry> entries{DirectorJobEntry{runner, this, -1, m_ControllerPlayable, 0}};
        Run(entries, updateToo, true, true);
    }
    ApplyCullingToGraph();
}

void Animator::ApplyCullingToGraph()
{
    if (m_BoundPlayable == nullptr)
        return;
    // Pauses the graph of a completely culled Animator and lets it play otherwise.
    const bool plays = !IsCulledCompletely();
    m_BoundPlayable->SetPlayState(plays ? 1 : 0);
}

// ---- Per frame ----

namespace animator_run
{
// The lists one Run fills; kept between frames (main thread) so that a steady
// frame allocates nothing. A nested Run (a script message) gets its own level.
struct RunLists
{
    std::vector<Animator*> animators;
    std::vector<Animator*> jobs;
};
std::vector<RunLists>& RunListLevels()
{
    static std::vector<RunLists> levels(2);
    return levels;
}
// Index of the level that the next Run uses. Run raises it after taking its lists and lowers it on
// its last line, so a return added in between would leave it too high.
int32_t gRunDepth = 0;

// Sets the no-immediate-destroy flag for a scope, restoring the old value.
class NoImmediateDestroy
{
public:
    NoImmediateDestroy() : m_Old(GetDisallowImmediateDestroy()) { SetDisallowImmediateDestroy(true); }
    // Putting the old value back, rather than false, lets a nested guard end without lifting the
    // outer one.
    ~NoImmediateDestroy() { SetDisallowImmediateDestroy(m_Old); }

private:
    bool m_Old;
};

// Asked before a message is built; for root motion the answer also decides whether the built-in
// step is left out.
bool HandlesMessage(Animator& animator, const MessageIdentifier& message)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(message);
}
} // namespace animator_run

using namespace animator_run;

// The jobs of a phase, one per Animator of the list each group is scheduled for.
namespace animator_run
{
// The data pointer is the list given to ScheduleAndWait, which must not change until the whole
// group is done.
Animator& JobAnimator(void* data, uint32_t index)
{
    return *(*static_cast<std::vector<Animator*>*>(data))[index];
}
} // namespace animator_run

void Animator::HumanPoseJob(void* data, uint32_t index)
{
    Animator& a = JobAnimator(data, index);
    // False when the graph produced no human pose; there is then nothing to evaluate.
    if (!a.CopyGraphHumanPoses())
        return;
    bool singlePose = a.m_AvatarData.frameInput.skipHumanPoseA != 0;
    if (!singlePose)
    {
        // Stays true only if no controller has more than one layer, and also when there is no
        // controller at all. One controller with two layers makes it false.
        singlePose = true;
        for (AnimatorControllerPlayable* controller : a.m_ControllerPlayables)
            singlePose = singlePose && controller->GetLayerCount() <= 1;
    }
    EvaluateHumanPoseStep(*a.m_AvatarData.constant, a.m_AvatarData.frameInput, *a.m_AvatarData.scratch, *a.m_AvatarData.motionState, *a.m_AvatarData.frameOutput,
                          singlePose);
}

void Animator::IKJob(void* data, uint32_t index)
{
    Animator& a = JobAnimator(data, index);
    // RunIKPasses sets the flag for the first pass and later only for an Animator whose current
    // layer has an IK pass; the others return here.
    if (a.m_AvatarData.frameOutput->ikPending == 0)
        return;
    EvaluateAvatarIKStep(*a.m_AvatarData.constant, a.m_AvatarData.frameInput, *a.m_AvatarData.scratch, *a.m_AvatarData.motionState, *a.m_AvatarData.frameOutput,
                         a.m_AvatarData.frameOutput->firstPass != 0);
    // Comes after the solve, since it carries the solved human pose over to the avatar's skeleton.
    RetargetHumanToAvatarSkeleton(*a.m_AvatarData.constant, a.m_AvatarData.frameInput, *a.m_AvatarData.scratch, *a.m_AvatarData.motionState, *a.m_AvatarData.frameOutput);
}

void Animator::UpdateJob(void* data, uint32_t index)
{
    Animator& a = JobAnimator(data, index);
    a.EvaluateGraph();
    // The events of the evaluated interval, fired on the main thread after the jobs.
    if (a.m_BoundPlayable != nullptr && (a.m_StateFlags & kFiringEvents) == 0)
        a.m_BoundPlayable->CollectEvents(a.m_PendingEvents, 1.0f);
}

void Animator::WriteJob(void* data, uint32_t index)
{
    JobAnimator(data, index).WriteTransforms();
}

namespace animator_run
{
// One job group over the list, waited for (the waiting thread runs jobs too).
void ScheduleAndWait(std::vector<Animator*>& animators, JobForEachFunction function)
{
    if (animators.empty())
        return;
    // Because the call waits, both the local fence and the caller's list outlive the jobs that use
    // them.
    JobGroupFence fence;
    ForEachJob(function, &animators, int32_t(animators.size()), fence);
    if (!fence.IsEmpty())
        WaitForJobGroupFence(fence);
}
} // namespace animator_run

void Animator::UpdatePhase(std::vector<DirectorJobEntry>* entries)
{
    Run(*entries, true, false, false);
}

void Animator::WritePhase(std::vector<DirectorJobEntry>* entries)
{
    // Evaluates nothing: it writes what an earlier update phase left in the pose output.
    Run(*entries, false, true, false);
}

float Animator::FrameDelta(float graphDelta) const
{
    // In unscaled mode the step comes from the time manager instead of the graph's clock; without
    // a manager the graph's step is used.
    if (m_UpdateMode != kUpdateUnscaledTime)
        return graphDelta;
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetUnscaledDeltaTime()) : graphDelta;
}

// update and write choose the parts to run. force, used when an Animator becomes visible, skips
// the enabled test and evaluates the state machines on the main thread before the jobs.
void Animator::Run(std::vector<DirectorJobEntry>& entries, bool update, bool write, bool force)
{
    if (entries.empty())
        return;
    std::vector<RunLists>& levels = RunListLevels();
    if (size_t(gRunDepth) >= levels.size())
        levels.resize(size_t(gRunDepth) + 1);
    RunLists& lists = levels[size_t(gRunDepth)];
    ++gRunDepth;
    // The first entry's runner supplies the frame for the whole list.
    const FrameData& frame = entries.front().runner->frame;
    const float dt = float(frame.time - frame.previousTime);

    if (update)
    {
        lists.animators.clear();
        for (DirectorJobEntry& entry : entries)
        {
            auto* animator = static_cast<Animator*>(entry.player);
            if (!force && !animator->GetEnabled())
                continue;
            if (!animator->PrepareForUpdate())
                continue;
            // A culled Animator is left alone once it has had its first evaluation.
            if (animator->m_AvatarData.motionState->m_FirstEval != 0 || !animator->IsCulledCompletely())
                lists.animators.push_back(animator);
        }
        for (Animator* animator : lists.animators)
        {
            // Everything the jobs rely on is prepared here on the main thread: the step, the end
            // of older jobs and, where needed, the state machines.
            animator->SetFrameDeltaTime(animator->FrameDelta(dt));
            if (!animator->m_JobFence.IsEmpty())
                WaitForJobGroupFence(animator->m_JobFence);
            animator->m_AvatarData.motionState->m_SkeletonPoseOutputReady = 0;
            // Runs the state machines ahead of the jobs when forced, in recorder mode 1, and when
            // mode 2 has a negative speed, which plays back through the recording.
            if (force || animator->m_RecorderMode == 1 || (animator->m_RecorderMode == 2 && animator->m_Speed < 0.0f))
                animator->EvaluateControllerOnMainThread(animator->m_AvatarData.frameInput.deltaTime);
        }
        lists.jobs.clear();
        // Selected again after the main-thread work: the jobs go only to Animators that are still
        // bound.
        for (Animator* animator : lists.animators)
        {
            if (animator->m_AvatarData.initialized && animator->m_Bindings != nullptr)
                lists.jobs.push_back(animator);
        }
        ScheduleAndWait(lists.jobs, &Animator::UpdateJob);
        {
            NoImmediateDestroy guard;
            for (Animator* animator : lists.jobs)
            {
                // Tested twice on purpose: an event handler may unbind the Animator before its
                // state machine messages are sent.
                if (animator->m_AvatarData.initialized && animator->m_Bindings != nullptr)
                    animator->FireAnimationEvents();
                if (animator->m_AvatarData.initialized && animator->m_Bindings != nullptr)
                    animator->SendStateMachineMessages(kStateMessageEnter | kStateMessageExit | kStateMessageUpdate);
            }
        }
        // A loop of its own, so all events and state messages of the list are done before the
        // first root moves. An Animator unbound by one of those scripts is skipped.
        for (Animator* animator : lists.jobs)
        {
            if (!animator->m_AvatarData.initialized || animator->m_Bindings == nullptr)
                continue;
            animator->ApplyRootMotion();
            for (AnimatorControllerPlayable* controller : animator->GetControllerPlayables())
                controller->AdvanceFirstEval();
            // The write part, which ends a first evaluation, skips a culled
            // Animator: its first evaluation ends here, once time has passed.
            if (animator->IsCulledCompletely() && dt != 0.0f)
                animator->m_AvatarData.motionState->m_FirstEval = 0;
        }
    }

    if (write)
    {
        lists.animators.clear();
        for (DirectorJobEntry& entry : entries)
        {
            auto* animator = static_cast<Animator*>(entry.player);
            if (!force && !animator->GetEnabled())
                continue;
            if (!animator->PrepareForUpdate() || !animator->m_Visible)
                continue;
            // Permits one write. WriteTransforms clears the flag, so a human already written in
            // the IK passes is not written again by the general write job below.
            animator->m_WritePending = true;
            lists.animators.push_back(animator);
        }
        RunIKPasses(lists.animators, lists.jobs);
        ScheduleAndWait(lists.animators, &Animator::WriteJob);
        NoImmediateDestroy guard;
        for (Animator* animator : lists.animators)
        {
            // A script in an IK pass may have deactivated the object after it was put on the list.
            GameObject* gameObject = animator->GetGameObjectPtr();
            if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
                continue;
            animator->WriteMainThreadResults(animator->FrameDelta(dt));
            // A step of zero does not end the first evaluation; it is kept until time has really
            // passed.
            if (dt != 0.0f && animator->m_AvatarData.motionState != nullptr)
                animator->m_AvatarData.motionState->m_FirstEval = 0;
        }
    }
    --gRunDepth;
}

void Animator::RunIKPasses(std::vector<Animator*>& written, std::vector<Animator*>& humans)
{
    // humans borrows the job list of the current level, which the write part does not need
    // otherwise.
    humans.clear();
    int32_t layers = 0;
    for (Animator* animator : written)
    {
        if (!animator->IsHuman() || animator->m_AvatarData.scratch == nullptr || animator->m_AvatarData.frameOutput == nullptr)
            continue;
        humans.push_back(animator);
        animator->m_AvatarData.frameOutput->firstPass = 1;
        animator->m_AvatarData.frameOutput->ikPending = 1;
        // The largest layer count of all human Animators sets the number of rounds. An Animator
        // with fewer layers simply has no pass in the later ones.
        for (AnimatorControllerPlayable* controller : animator->GetControllerPlayables())
            layers = std::max(layers, controller->GetLayerCount());
    }
    if (humans.empty())
        return;
    // Scripts in an IK pass see the pose as it stands before their pass.
    ScheduleAndWait(humans, &Animator::HumanPoseJob);
    ScheduleAndWait(humans, &Animator::IKJob);
    ScheduleAndWait(humans, &Animator::WriteJob);
    for (int32_t layer = 0; layer < layers; ++layer)
    {
        // Scripts run here one after another, then the solve and the write run as jobs. If only
        // layer 1 of two has an IK pass, round 0 clears ikPending and the jobs do nothing; round 1
        // calls the scripts, solves and writes.
        for (Animator* animator : humans)
        {
            if (!animator->m_AvatarData.initialized || animator->m_AvatarData.frameOutput == nullptr)
                continue;
            const bool pass = animator->LayerHasIKPass(layer);
            if (pass)
                animator->RunIKPass(layer);
            // Tested again because the scripts of RunIKPass may have released the frame output.
            if (animator->m_AvatarData.frameOutput != nullptr)
            {
                animator->m_AvatarData.frameOutput->ikPending = pass ? 1 : 0;
                animator->m_AvatarData.frameOutput->firstPass = 0;
            }
            animator->m_WritePending = pass;
        }
        // Scripts may have unbound an Animator: only those still bound solve.
        size_t kept = 0;
        // Compacts the list in place: kept is never ahead of the element being read, so no unread
        // entry is overwritten.
        for (Animator* animator : humans)
            if (animator->m_AvatarData.initialized && animator->m_Bindings != nullptr && animator->m_AvatarData.frameOutput != nullptr)
                humans[kept++] = animator;
        humans.resize(kept);
        ScheduleAndWait(humans, &Animator::IKJob);
        ScheduleAndWait(humans, &Animator::WriteJob);
    }
}

bool Animator::LayerHasIKPass(int32_t layer)
{
    for (AnimatorControllerPlayable* controller : GetControllerPlayables())
    {
        // The count is checked before the layer array is indexed, since layer runs up to the
        // largest count of any Animator.
        if (!controller->IsValid() || layer >= controller->GetLayerCount())
            continue;
        if (controller->GetConstant()->m_LayerArray[uint32_t(layer)]->animatorFlag != 0)
            return true;
    }
    return false;
}

void Animator::RunIKPass(int32_t layer)
{
    // The flag is set only while the scripts of this pass run, and has to be cleared on each way
    // out.
    m_StateFlags |= kRunningIK;
    // Components on the game object are asked first, then the state machine behaviours of the same
    // layer.
    if (HandlesMessage(*this, kOnAnimatorIK))
    {
        MessageData data = MessageData::Int(layer);
        GetGameObject().SendMessage(kOnAnimatorIK, data);
    }
    {
        NoImmediateDestroy guard;
        SendStateMachineMessages(kStateMessageIK, layer);
    }
    m_StateFlags &= ~kRunningIK;
}

void Animator::SetFrameDeltaTime(float delta)
{
    // A negative speed while recording runs back through the recording at that speed.
    if (m_RecorderMode == 2 && m_Speed < 0.0f)
        SeekPlayback(m_PlaybackTime + m_Speed * delta);
    else
        m_AvatarData.frameInput.deltaTime = delta;
    if (IsPlayingBack())
    {
        // The step of a playback is what the last seek left over, not the frame's delta. It is
        // used once: a further update without a new seek adds no time.
        m_AvatarData.frameInput.deltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0.0f;
    }
    else if (m_ControllerPlayable != nullptr && m_ControllerPlayable->IsInPlayback())
        m_ControllerPlayable->EndPlayback();
    m_AvatarData.frameInput.linearVelocityBlending = m_LinearVelocityBlending ? 1 : 0;
}

void Animator::EvaluateControllerOnMainThread(float delta)
{
    if (m_ControllerPlayable == nullptr)
        return;
    m_ControllerPlayable->EvaluateStateMachines(delta);
    // Bound again because evaluating the state machines may have changed the playables below the
    // controller.
    BindPlayableTree(*m_ControllerPlayable, m_Context);
}

void Animator::EvaluateGraph()
{
    // Cleared first, so a frame without root motion reports zero instead of the last frame's
    // movement.
    m_DeltaPosition = Vector3f();
    m_DeltaRotation = Quaternionf();
    m_Velocity = Vector3f();
    m_AngularVelocity = Vector3f();
    // The owned controller playable has precedence; the bound one is used for a graph played from
    // outside.
    AnimationPlayable* root = m_ControllerPlayable != nullptr ? m_ControllerPlayable : m_BoundPlayable;
    if (root == nullptr || m_Output == nullptr)
        return;
    // Preparation may change the tree, so binding comes after it. The output is then cleared,
    // filled by the graph and finished before root motion is computed from it.
    root->PrepareEvaluation(nullptr);
    BindPlayableTree(*root, m_Context);
    const AnimationFrameInput input{&m_AvatarData.frameInput, false, HumanPoseMaskFull(), nullptr};
    AnimationOutput output{m_Output, false};
    ClearPoseOutput(m_Context, output);
    root->Evaluate(m_Context, input, output);
    FinishPoseOutput(m_Context, input, output);
    ComputeRootMotionResults(output.ikOnFeet);
}

namespace animator_motion
{
Vector3f ToVector(const float4& v)
{
    return Vector3f{v.x, v.y, v.z};
}
Quaternionf ToQuaternion(const float4& q)
{
    return Quaternionf{q.x, q.y, q.z, q.w};
}
} // namespace animator_motion

bool Animator::CopyGraphHumanPoses()
{
    // Copies the poses instead of sharing them: the avatar steps work on the scratch, and the
    // graph's own result stays as evaluated for the next copy.
    if (m_Output == nullptr || m_Output->humanPoseA == nullptr || m_AvatarData.scratch == nullptr ||
        m_AvatarData.scratch->humanPoseA == nullptr)
        return false;
    *m_AvatarData.scratch->humanPoseA = *m_Output->humanPoseA;
    if (m_Output->humanPoseB != nullptr)
        *m_AvatarData.scratch->humanPoseB = *m_Output->humanPoseB;
    return true;
}

void Animator::ComputeRootMotionResults(bool ikOnFeet)
{
    using namespace animator_motion;
    if (m_AvatarData.constant == nullptr || m_AvatarData.motionState == nullptr || m_AvatarData.scratch == nullptr)
        return;
    m_AvatarData.frameInput.stabilizeFeet = 0;
    // Feet are corrected only where a playing state asks for foot IK.
    m_AvatarData.frameInput.ikOnFeet = ikOnFeet ? 1 : 0;
    // The pivot follows the feet of this frame's pose, not last frame's.
    CopyGraphHumanPoses();
    ComputeFeetPivot(*m_AvatarData.constant, m_AvatarData.frameInput, *m_AvatarData.motionState, *m_AvatarData.frameOutput, *m_AvatarData.scratch);
    // Null when the context has neither root motion nor a human. Target matching is still called
    // then, so that a pending match can run out.
    MotionState* motion = m_Context.RootMotionOrHumanoid() ? m_AvatarData.scratch->motion : nullptr;
    const bool human = IsHuman();
    // Human motion is stored relative to the body's size: with a body scale of 1.2, a velocity of
    // 1 moves a root of scale 1 by 1.2 per second. Other avatars use 1.
    const float h = human ? m_AvatarData.constant->m_HumanData->bodyScale : 1.0f;
    if (human && motion != nullptr)
        motion->targetX.t = motion->targetX.t * h;
    // Must come before the deltas below are read, since it rewrites the velocities in motion.
    // targetX was scaled just above because the matching expects it in scaled units.
    ApplyTargetMatching(motion, h);
    m_MatchingActive = false;
    if (motion == nullptr)
        return;
    const Xform& x = m_AvatarData.motionState->m_AvatarX;
    // Rotation and scale are taken before ApplyRootMotionToAvatar moves the avatar, so the deltas
    // refer to the pose at the start of the frame. With velocity 2, step 0.02, scale 1 and h = 1.2
    // the delta is 0.048.
    const float4 r = QuatNormalize(x.q);
    const float4 scaled = x.s * h;
    m_DeltaPosition = ToVector(QuatRotate(r, motion->velocity * motion->deltaTime * scaled));
    m_DeltaRotation = ToQuaternion(QuatNormalize(GetMotionDeltaRotation(*motion)));
    m_Velocity = ToVector(QuatRotate(r, motion->velocity * scaled));
    m_AngularVelocity = ToVector(QuatRotate(r, motion->angularVelocity));
    ApplyRootMotionToAvatar(*m_AvatarData.constant, m_AvatarData.frameInput, *m_AvatarData.scratch, *m_AvatarData.motionState, *m_AvatarData.frameOutput);
    // From here on the avatar has moved: target and pivot are given in world space relative to the
    // new root. The target already contains h, while the pivot is multiplied by it here.
    const Xform& moved = m_AvatarData.motionState->m_AvatarX;
    m_TargetPosition = ToVector(moved.t + QuatRotate(moved.q, motion->targetX.t * moved.s));
    m_TargetRotation = ToQuaternion(QuatNormalize(QuatMul(moved.q, motion->targetX.q)));
    m_PivotPosition = ToVector(moved.t + QuatRotate(moved.q, m_AvatarData.motionState->m_Pivot * moved.s * h));
}

// ---- Target matching ----

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int32_t bodyPart,
                           const Vector3f& positionWeights, float rotationWeight, float startNormalizedTime,
                           float endNormalizedTime)
{
    ROVED_CHECK_OBJECT_VOID(bodyPart >= 0 && bodyPart <= 5, GetInstanceID(),
                            "Target matching takes body part 0 to 5, not %d", bodyPart);
    ROVED_CHECK_OBJECT_VOID(bodyPart == 0 || IsHuman(), GetInstanceID(),
                            "Only a human avatar has body part %d to match: match the root (0)", bodyPart);
    ROVED_CHECK_OBJECT_VOID(std::isfinite(startNormalizedTime) && std::isfinite(endNormalizedTime), GetInstanceID(),
                            "Target matching needs finite start and end times");
    m_MatchTargetPosition = position;
    m_MatchTargetRotation = Normalize(rotation);
    m_MatchPositionWeights = positionWeights;
    m_MatchRotationWeight = rotationWeight;
    // A negative start time means that no match is pending, so a request is raised to at least 0
    // to count as one.
    m_MatchStartTime = std::max(startNormalizedTime, 0.0f);
    m_MatchStateHash = -1;
    AnimatorStateInfo info;
    // Remembers the state that is playing, so that LeftMatchedState can tell when layer 0 goes on
    // to another one.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetLayerCount() > 0 &&
        m_ControllerPlayable->GetAnimatorStateInfo(0, 0, info))
        m_MatchStateHash = int32_t(info.fullPathHash);
    m_AvatarData.frameInput.targetBodyPart = bodyPart;
    m_AvatarData.frameInput.targetNormalizedEndTime = endNormalizedTime;
}

bool Animator::LeftMatchedState() const
{
    if (m_ControllerPlayable == nullptr || m_ControllerPlayable->GetLayerCount() == 0)
        return false;
    // Being in a transition already counts as having left the state.
    if (m_ControllerPlayable->IsLayerInTransition(0))
        return true;
    AnimatorStateInfo info;
    if (!m_ControllerPlayable->GetAnimatorStateInfo(0, 0, info))
        return false;
    const uint32_t hash = uint32_t(m_MatchStateHash);
    // The remembered value is compared with all three hashes of the current state; the state
    // counts as left only if none of them matches.
    return info.nameHash != hash && info.pathHash != hash && info.fullPathHash != hash;
}

void Animator::ApplyTargetMatching(MotionState* motion, float humanScale)
{
    m_MatchingActive = m_MatchStartTime >= 0.0f && LeftMatchedState();
    if (!m_AvatarData.initialized || m_Bindings == nullptr || m_MatchStartTime < 0.0f)
        return;
    // Without a state to ask, the match sees time 0 and a length of one second.
    float t = 0.0f;
    float length = 1.0f;
    AnimatorStateInfo info;
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetLayerCount() > 0 &&
        m_ControllerPlayable->GetAnimatorStateInfo(0, 0, info))
    {
        t = info.normalizedTime;
        length = info.length;
    }
    // Leaving the state completes the match whatever the new state's time.
    if (t < m_MatchStartTime && !m_MatchingActive)
        return;
    // The share of what is left to correct that this frame takes.
    const float left = m_AvatarData.frameInput.targetNormalizedEndTime - t;
    float fraction = left > 0.0f && length > 0.0f ? m_AvatarData.frameInput.deltaTime / length / left : 1.0f;
    fraction = m_MatchingActive ? 1.0f : std::min(std::max(fraction, 0.0f), 1.0f);
    if (motion != nullptr)
    {
        // While the state still plays, the part is where the motion's target puts it. Once the
        // state is left, the part is taken as it stands now and corrected in one go.
        const Xform part = m_MatchingActive ? CurrentBodyPartPose(m_AvatarData.frameInput.targetBodyPart, humanScale)
                                            : motion->targetX;
        CorrectMotionTowardTarget(*motion, part, fraction, humanScale);
    }
    // The whole error was taken, so the match is over; the negative start time stops further
    // corrections.
    if (fraction >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateHash = -1;
    }
}

// The body part as it stands this frame, in the frame of the root after the frame's motion.
Xform Animator::CurrentBodyPartPose(int32_t bodyPart, float humanScale) const
{
    const HumanPose* pose = nullptr;
    // The second human pose, if the graph produced one, has precedence over the first.
    if (m_Output != nullptr)
        pose = m_Output->humanPoseB != nullptr ? m_Output->humanPoseB : m_Output->humanPoseA;
    if (bodyPart <= 0 || pose == nullptr)
        return XformIdentity();
    // Part 0 is the root itself and has returned above. Part 1 is the body, and parts 2 to 5 are
    // the goals 0 to 3: part 3 reads goals[1].
    Xform x = bodyPart == 1 ? pose->rootX : pose->goals[bodyPart - 2].x;
    if (bodyPart >= 2)
        x.q = QuatMul(x.q, HumanGoalAxisRotation(bodyPart - 2));
    x.t = x.t * humanScale;
    return x;
}

// Changes the frame's root delta so that the part (relative to the moved root)
// turns toward the target by fraction x rotation weight and then moves toward it
// by fraction x the position weights; the new delta goes back as velocities.
void Animator::CorrectMotionTowardTarget(MotionState& motion, const Xform& part, float fraction,
                                         float humanScale) const
{
    using namespace animator_motion;
    const Xform& avatar = m_AvatarData.motionState->m_AvatarX;
    const float4 rootRotation = QuatNormalize(avatar.q);
    const Xform delta = GetMotionDeltaTransform(motion);
    // Where the root would stand after this frame's uncorrected motion, in world space. Only the
    // delta is multiplied by humanScale, since part.t already contains it.
    const float4 moved = avatar.t + QuatRotate(rootRotation, avatar.s * (delta.t * humanScale));
    const float4 movedRotation = QuatMul(rootRotation, delta.q);

    const float4 target = {m_MatchTargetRotation.x, m_MatchTargetRotation.y, m_MatchTargetRotation.z,
                           m_MatchTargetRotation.w};
    // World-space rotation that would take the part from its present orientation exactly onto the
    // target.
    float4 correction = QuatMul(target, QuatConj(QuatNormalize(QuatMul(movedRotation, part.q))));
    // A rotation has two quaternions of opposite sign; aligning with the identity picks the nearer
    // one, so the blend turns the short way.
    correction = QuatAlign(QuatIdentity(), correction);
    correction = QuatNormalize(Lerp(QuatIdentity(), correction, fraction * m_MatchRotationWeight));
    const float4 turned = QuatMul(correction, movedRotation);

    // Turning the root swings the part around it, so the position error is measured after the
    // turn. Measured before it, the rotation would spoil the placement.
    const float4 partPosition = moved + QuatRotate(turned, avatar.s * part.t);
    const Vector3f& w = m_MatchPositionWeights;
    const float4 error = float4{m_MatchTargetPosition.x, m_MatchTargetPosition.y, m_MatchTargetPosition.z, 0.0f} -
                         partPosition;
    // Each axis has its own weight: an error of 0.4 with weight 1 and fraction 0.05 moves the root
    // by 0.02, and a weight of 0 leaves that axis alone.
    const float4 placed = moved + float4{w.x, w.y, w.z, 0.0f} * error * fraction;

    Xform corrected;
    // Takes the world position back into the root's own unscaled frame, the reverse of how moved
    // was computed.
    const float4 local = QuatRotate(QuatConj(rootRotation), placed - avatar.t);
    // On an axis with nearly no scale the division is skipped, which would give an infinite or
    // huge delta.
    const auto divide = [](float v, float by) { return std::fabs(by) > 1e-9f ? v / by : v; };
    corrected.t = float4{divide(local.x, avatar.s.x * humanScale), divide(local.y, avatar.s.y * humanScale),
                         divide(local.z, avatar.s.z * humanScale), 0.0f};
    corrected.q = QuatNormalize(QuatMul(QuatConj(rootRotation), turned));
    // The caller derives position and rotation delta from the velocities afterwards, so the
    // correction has to be stored in that form.
    SetMotionVelocitiesFromDelta(motion, corrected);
}

void Animator::FireAnimationEvents()
{
    // A handler that causes another update must not start a second walk over the same list.
    if ((m_StateFlags & kFiringEvents) != 0)
        return;
    m_StateFlags |= kFiringEvents;
    // A handler may disable firing, unbind the Animator or delete a clip: each
    // window is re-checked before it fires.
    for (size_t i = 0; i < m_PendingEvents.size() && m_FireEvents && m_AvatarData.initialized && m_BoundPlayable != nullptr; ++i)
    {
        // A copy, because the list may change while the handlers run.
        const EventWindow window = m_PendingEvents[i];
        Object* clip = GetInstanceIDMap().Find(window.clipInstanceID);
        // The clip must still be found under its ID and be the same object: the pointer alone may
        // be stale, and it is dereferenced only after this test.
        if (clip == nullptr || clip != static_cast<Object*>(window.clip))
            continue;
        // The bytes are copied from one struct to the other, so a member added to just one of them
        // has to stop the build.
        static_assert(sizeof(ClipStateIdentity) == sizeof(AnimatorStateInfo));
        AnimatorStateInfo stateInfo;
        std::memcpy(&stateInfo, &window.state, sizeof(stateInfo));
        AnimatorClipInfo clipInfo;
        CopyAnimatorClipInfo(AnimatorClipInfo{window.clipInstanceID, window.weight}, clipInfo);
        FireClipEvents(*window.clip, *this, &stateInfo, &clipInfo, window.effectiveSpeed < 0.0f, window.previousTime,
                       window.time);
    }
    // Also drops windows that were left when a handler ended the loop early; they belong to an
    // interval that is past.
    m_PendingEvents.clear();
    m_StateFlags &= ~kFiringEvents;
}

bool Animator::SendStateMachineMessages(int32_t mask, int32_t layer)
{
    bool sent = false;
    // A callback may change the controller: the list is walked by index and
    // re-read, and the Animator's own state checked after each.
    for (size_t i = 0; i < GetControllerPlayables().size() && m_AvatarData.initialized; ++i)
        sent = m_ControllerPlayables[i]->SendDueStateMessages(mask, layer) || sent;
    return sent;
}

void Animator::ApplyRootMotion()
{
    m_StateFlags |= kApplyingRootMotion;
    if (IsPlayingBack())
        PlaceRecordedRoot();
    else
        SendOrApplyRootMotion();
    // The transform may now stand somewhere else than the evaluation put it. Its pose is read back
    // so that the next frame's motion starts there, unless a script has unbound the Animator.
    if (m_AvatarData.initialized)
        ReadAvatarRootPose();
    m_StateFlags &= ~kApplyingRootMotion;
}

void Animator::PlaceRecordedRoot()
{
    // The recorded root stands where it was; scripts are not asked.
    if (m_ApplyRootMotion)
    {
        Transform& transform = *GetGameObject().GetTransform();
        const Xform x = m_AvatarData.motionState != nullptr ? m_AvatarData.motionState->m_AvatarX : XformIdentity();
        transform.SetPosition(animator_motion::ToVector(x.t));
        transform.SetRotation(animator_motion::ToQuaternion(QuatNormalize(x.q)));
    }
    WriteRootValues();
}

void Animator::SendOrApplyRootMotion()
{
    bool sent = false;
    // Every receiver is asked, components and state machine behaviours alike. If one took the
    // message, scripts own the movement: neither the built-in step nor the root curves are
    // written.
    if (HandlesMessage(*this, kOnAnimatorMove))
    {
        MessageData data;
        GetGameObject().SendMessage(kOnAnimatorMove, data);
        sent = true;
    }
    {
        NoImmediateDestroy guard;
        sent = SendStateMachineMessages(kStateMessageMove) || sent;
    }
    if (sent)
        return;
    if (m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    // Tested again, because a receiver of the built-in message may have unbound the Animator.
    if (m_AvatarData.initialized && m_Bindings != nullptr)
        WriteRootValues();
}

void Animator::ApplyBuiltinRootMotion()
{
    // Lives on the stack and is passed by address inside the message, so a receiver may use it
    // only during the call.
    AnimatorMoveBuiltinData record;
    record.deltaPosition = m_DeltaPosition;
    record.rootRotation = m_AvatarData.motionState != nullptr
                              ? animator_motion::ToQuaternion(QuatNormalize(m_AvatarData.motionState->m_AvatarX.q))
                              : Quaternionf();
    record.gravityWeight = m_AvatarData.scratch != nullptr && m_AvatarData.scratch->motion != nullptr ? m_AvatarData.scratch->motion->gravityWeight : 0.0f;
    if (HandlesMessage(*this, kOnAnimatorMoveBuiltin))
    {
        MessageData data{kOnAnimatorMoveBuiltin.parameterClassID, int64_t(reinterpret_cast<intptr_t>(&record)),
                         nullptr};
        GetGameObject().SendMessage(kOnAnimatorMoveBuiltin, data);
    }
    // A receiver sets handled to take the movement over. The other tests cover a receiver that
    // unbound the Animator.
    if (record.handled != 0 || !m_AvatarData.initialized || m_Bindings == nullptr || m_AvatarData.motionState == nullptr)
        return;
    // Without movement the transform is left untouched.
    if (m_Velocity == Vector3f() && m_AngularVelocity == Vector3f())
        return;
    Transform& transform = *GetGameObject().GetTransform();
    const Xform& x = m_AvatarData.motionState->m_AvatarX;
    // The evaluation has already moved m_AvatarX, so its position is set as it is and not added.
    // The rotation comes from the record, where a receiver can have changed it.
    transform.SetPosition(animator_motion::ToVector(x.t));
    transform.SetRotation(record.rootRotation);
}

void Animator::WriteRootValues()
{
    // A negative index means that no curve drives the root transform.
    if (m_Bindings->rootChannels < 0 || m_Output == nullptr)
        return;
    const AnimatorTransformChannels& root = m_Bindings->transforms[size_t(m_Bindings->rootChannels)];
    // Changed on a copy, since the binding itself has to keep its channels for frames without root
    // motion.
    AnimatorTransformChannels written = root;
    if (m_ApplyRootMotion)
    {
        // Root motion owns the root's position and rotation.
        written.values.position = -1;
        written.values.quaternion = -1;
    }
    // Root motion may have taken away the only driven channels; a write and a change notice would
    // then be pointless.
    if (!written.DrivesPosition() && !written.DrivesRotation() && !written.DrivesScale())
        return;
    WriteAnimatorTransform(written, *m_Output->values);
    root.transform->NotifyTransformChanged(TransformChangeFlags::TRS);
}

void Animator::WriteTransforms()
{
    if (!m_WritePending)
        return;
    // Cleared at once: the same Animator can be on several write lists in a frame, and each write
    // has to be asked for anew.
    m_WritePending = false;
    if (!m_HasTransformHierarchy)
    {
        // Without a transform hierarchy the pose goes to the exposed transforms only. The ready
        // flag is set just when this worked, since GetWrittenSkeletonPose depends on it.
        if (m_Output != nullptr && m_AvatarData.exposedTransforms != nullptr && WriteExposedPose(*m_Output->values, true))
            m_AvatarData.motionState->m_SkeletonPoseOutputReady = 1;
        return;
    }
    // The human pose first: curves on the same transforms have the last word. The
    // avatar's root node stands where root motion put it.
    if (m_AvatarData.skeletonBinding != nullptr && m_AvatarData.scratch != nullptr && m_AvatarData.scratch->skeletonPose != nullptr && IsHuman())
        WriteSkeletonPose(*m_AvatarData.skeletonBinding, *m_AvatarData.scratch->skeletonPose, 1);
    if (m_Bindings != nullptr && m_Output != nullptr)
        WriteAnimatorTransforms(*m_Bindings, *m_Output->values, GetGameObject().GetTransform());
}

bool Animator::WriteExposedPose(const ParameterValueArray& values, bool keepHuman)
{
    // Returns false and writes nothing unless the bindings are optimised and all pose buffers
    // exist.
    if (m_Bindings == nullptr || !m_Bindings->optimized || m_AvatarData.scratch == nullptr || m_AvatarData.scratch->skeletonPose == nullptr ||
        m_AvatarData.scratch->matrixPose == nullptr || m_AvatarData.motionState == nullptr)
        return false;
    SkeletonPose& pose = *m_AvatarData.scratch->skeletonPose;
    SkeletonMatrixPose& global = *m_AvatarData.scratch->matrixPose;
    // Node 0 is set below; with keepHuman the nodes a human pose drives are left
    // as the avatar steps made them.
    const AvatarConstant& avatar = *m_AvatarData.constant;
    // Human nodes are skipped only if the index table covers each bound node; it is read by node
    // number below.
    const bool humanMap = keepHuman && IsHuman() && avatar.m_AvatarToHumanIndices.count >= m_Bindings->nodeValues.size();
    if (avatar.m_AvatarSkeleton.Get() != nullptr && avatar.m_AvatarSkeletonPose.Get() != nullptr &&
        m_Bindings->nodeValues.size() == pose.count)
        ReadPoseFromValues(*avatar.m_AvatarSkeleton, *avatar.m_AvatarSkeletonPose, values, m_Bindings->nodeValues.data(),
                           pose, humanMap ? avatar.m_AvatarToHumanIndices.begin() : nullptr, 1);
    // As on a transform, a driven rotation is normalised when written (a rotation
    // read from Euler curves is only nearly unit).
    for (uint32_t node = 1; node < pose.count && node < m_Bindings->nodeValues.size(); ++node)
        if (m_Bindings->nodeValues[node].quaternion >= 0 && (!humanMap || avatar.m_AvatarToHumanIndices[node] == -1))
            pose.values[node].q = QuatNormalize(pose.values[node].q);
    // The root node gets the avatar's world transform, so the matrices computed from it are in
    // world space.
    pose.values[0] = m_AvatarData.motionState->m_AvatarX;
    SkeletonPoseToMatrices(pose, global);
    // Reads and writes the same array, turning each node's local matrix into a global one before
    // the exposed transforms are written from it.
    SkeletonMatrixPoseComputeGlobal(*m_AvatarData.constant->m_AvatarSkeleton, global, global);
    WriteExposedTransforms(*m_AvatarData.exposedTransforms, global, m_Bindings->exposedScale);
    return true;
}

const SkeletonMatrixPose* Animator::GetWrittenSkeletonPose() const
{
    // Null until a write has completed in this frame, because each update and each return to
    // visibility clears the ready flag.
    return IsSkeletonPoseReady() && m_AvatarData.scratch != nullptr ? m_AvatarData.scratch->matrixPose : nullptr;
}

void Animator::WriteMainThreadResults(float delta)
{
    if (m_Bindings == nullptr || m_Output == nullptr)
        return;
    // Properties, change notices and recording stay out of the write job and run here on the main
    // thread, once the jobs have finished.
    WriteAnimatorProperties(*m_Bindings, *m_Output->values);
    if (m_HasTransformHierarchy)
    {
        if (m_AvatarData.skeletonBinding != nullptr && IsHuman())
            NotifySkeletonTransforms(*m_AvatarData.skeletonBinding, 1);
        // The write job left each changed channel's bit pending in the hierarchy:
        // sending them reads only the hierarchy's own arrays, not every bound
        // transform and binding record again, and skips a transform whose values
        // did not change.
        if (Transform* transform = GetGameObject().GetTransform())
            transform->FlushPendingChanges();
    }
    else if (m_AvatarData.exposedTransforms != nullptr)
        NotifyExposedTransforms(*m_AvatarData.exposedTransforms);
    // Recorded last, when the frame's motion state and controller memory are final.
    RecordFrame(delta);
}

void Animator::RecordFrame(float delta)
{
    // Only recorder mode 2 at a speed of zero or more adds frames. A negative speed reads the
    // recording back instead.
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr || m_RecorderMode != 2 || m_Speed < 0.0f ||
        m_AvatarData.motionState == nullptr)
        return;
    // The step is stored with the speed already applied, which is why playback runs the controller
    // at speed 1.
    m_Recorder.RecordFrame(*m_AvatarData.motionState, m_ControllerPlayable->GetMemory(), m_Speed * delta);
    // Running back later starts from the newest frame.
    m_PlaybackTime = std::max(m_Recorder.GetCursorTime(), 0.0f);
}

void Animator::SeekPlayback(float time)
{
    const AvatarMotionState* motion = nullptr;
    ControllerMemory* memory = nullptr;
    const float frameTime = m_Recorder.PlayFrame(time, motion, memory);
    // Nothing is recorded: the playback stands at 0 and the next update gets no time.
    if (motion == nullptr)
    {
        m_PendingPlaybackDelta = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    // Done before the recorded controller memory is loaded into the playable below.
    CompactMemoriesForPlayback();
    // Nothing is recorded before the first frame: a time before it shows that frame.
    m_PlaybackTime = std::max(time, frameTime);
    // The avatar memory holds no pointers: its blob is the record itself.
    if (m_AvatarData.motionState != nullptr)
        std::memcpy(static_cast<void*>(m_AvatarData.motionState), motion, sizeof(AvatarMotionState));
    // The recording gives a frame, not the exact time: a seek to 0.50 that finds the frame at 0.48
    // leaves 0.02, which the next update evaluates on top of it.
    m_PendingPlaybackDelta = m_PlaybackTime - frameTime;
    if (memory != nullptr && !m_Controller.IsNull() && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->LoadRecordedControllerMemory(*memory, m_ControllerPlayable->GetAllocator());
}

void Animator::CompactMemoriesForPlayback()
{
    // The avatar memory is one block already; the controller's becomes one.
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->CompactControllerMemory();
}

// ---- Scripting ----

void Animator::CrossFade(int32_t layer, uint32_t stateHash, float normalizedTime, float transitionDuration)
{
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return;
    // Needs an own controller, but the request then goes to each controller of the graph, not just
    // to that one.
    for (AnimatorControllerPlayable* controller : GetControllerPlayables())
        controller->GotoState(layer, stateHash, normalizedTime, transitionDuration, 0.0f);
}

std::vector<int32_t> Animator::ForwardToController() const
{
    if (m_Controller.GetInstanceID() == 0 || m_ControllerPlayable == nullptr)
        return {};
    return m_ControllerPlayable->GetBehaviours();
}

uint32_t Animator::SetTrigger(uint32_t hash)
{
    // Without a controller the result is 64. Otherwise only the first controller of the graph
    // takes the trigger, unlike in CrossFade.
    if (m_BoundPlayable == nullptr || GetControllerPlayables().empty())
        return 64;
    return m_ControllerPlayables.front()->SetTrigger(hash);
}

uint32_t Animator::ResetTrigger(uint32_t hash)
{
    if (m_BoundPlayable == nullptr || GetControllerPlayables().empty())
        return 64;
    return m_ControllerPlayables.front()->ResetTrigger(hash);
}

// ---- Class ----

namespace animator_messages
{
void HandleAssetChanged(Object* receiver, int32_t, MessageData&)
{
    // Nothing is rebuilt here: the next update finds the Animator unbound and builds it from the
    // changed asset, so several messages in a row cost one rebuild.
    static_cast<Animator*>(receiver)->ClearBindings();
}

void HandleControllerClipChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<RuntimeAnimatorController*>(receiver)->OnClipChanged();
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The message value holds the change flags, so only the parts that moved are read again.
    static_cast<Animator*>(receiver)->CaptureTransformState(uint32_t(data.value));
}

void HandleComponentAdded(Object* receiver, int32_t, MessageData& data)
{
    Object* added = data.GetObject();
    // A new renderer may change what is visible, so the tracked list is collected again.
    if (added != nullptr && added->IsDerivedFrom(ClassID::Renderer))
        static_cast<Animator*>(receiver)->RefreshVisibility();
}
} // namespace animator_messages

void InitializeAnimatorClass()
{
    using namespace animator_messages;
    // A change to any of these assets leads to the same answer, dropping the bindings, so one
    // handler serves all four messages.
    for (const MessageIdentifier* message :
         {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
        AddClassMessageHandler(ClassID::Animator, *message, &HandleAssetChanged, MessageData::kNone);
    // A controller's shared set is built on its clips: a changed clip outdates it.
    for (const MessageIdentifier* message : {&kOnDidModifyMotion, &kOnDidDeleteMotion})
        AddClassMessageHandler(ClassID::RuntimeAnimatorController, *message, &HandleControllerClipChanged,
                               MessageData::kNone);
    AddClassMessageHandler(ClassID::Animator, kOnDidAddComponent, &HandleComponentAdded, ClassID::Component);
    AddClassMessageHandler(ClassID::Animator, kOnTransformChanged, &HandleTransformChanged, MessageData::kInt);
    // Registered once with the class, before Animators bind clips or load constants that rely on
    // these tables.
    RegisterStateMachineBehaviourMessages();
    // The table curve bindings recognise muscle and root-motion curves by, and
    // the former field names of the avatar, controller and state constants, so
    // blobs stored under those names still read.
    vuzezuz::BuildMotionCurveTable();
    vuzezuz::RegisterAvatarConstantRenames();
    vuzezuz::RegisterControllerConstantFieldRenames();
    vuzezuz::RegisterStateConstantFieldRenames();
    // The same list in which the binding cache drops its script property tables:
    // bindings through those tables are rebuilt by the next update.
    GetScriptingClassCacheCallbacks().clear.Register(&Animator::ReleaseAllBindings);
}

void CleanupAnimatorClass()
{
    // Undoes the registration made at the end of InitializeAnimatorClass, so a later clearing of
    // the class cache no longer calls in here.
    GetScriptingClassCacheCallbacks().clear.Unregister(&Animator::ReleaseAllBindings);
}

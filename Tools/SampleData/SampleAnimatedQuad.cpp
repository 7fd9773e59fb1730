// The sample's animated quad (--animated): the quad under "QuadRig", whose
// Animator plays a controller of two clips on the child "Quad": "Bob" (a 2 s loop,
// up 0.3 at 0.5 s and down 0.3 at 1.5 s) and "Spin" (a 1 s loop, one turn about
// z). Sample.QuadDrawer sets the "Spin" trigger; the spin cross-fades in over
// 0.25 s and returns to the bob after two turns.

#include "Tools/SampleData/SampleBundle.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace sample_animated_quad
{
// Builds the rig that moves an existing quad. Two looping clips and a controller described in text
// go into the level first, then a new parent object gets an Animator that plays them, and last the
// caller's quad is hung under that parent. The on/off flag is only stored and returned here;
// building the rig does not consult it, so the caller decides.
constexpr int64_t kRigObjectID = 2670;
constexpr int64_t kRigTransformID = 2671;
constexpr int64_t kAnimatorID = 2672;
constexpr int64_t kControllerID = 2673;
constexpr int64_t kBobClipID = 2674;
constexpr int64_t kSpinClipID = 2675;

// The clip names must match those given to AddLoopClip. Exit 2 counts plays of the clip: two turns
// of the 1 s spin are 2 s.
constexpr const char kController[] = "# Bob plays until the Spin trigger; Spin turns twice, then Bob again.\n"
                                     "parameter trigger Spin\n"
                                     "state Bob clip Bob default\n"
                                     "state Spin clip Spin\n"
                                     "transition Bob -> Spin duration 0.25 when Spin\n"
                                     "transition Spin -> Bob exit 2 duration 0.25\n";

bool gAnimated = false;

AnimationClip* AddLoopClip(FixtureFileBuilder& level, int64_t id, const char* name, const char* attribute,
                           const AnimationCurve& curve)
{
    auto* clip = level.Add<AnimationClip>(id);
    clip->SetName(name);
    clip->SetLegacy(false);
    clip->SetWrapMode(kWrapLoop);
    // The curve is bound by path, so the transform passed to AddSampleQuadRig must be named
    // "Quad"; nothing here sets that name.
    clip->AddFloatCurve("Quad", ClassID::Transform, attribute, curve);
    return clip;
}

AnimationCurve BobCurve()
{
    AnimationCurve curve;
    // The first and last values are equal, so the loop restarts without a jump.
    for (const auto& [time, value] : {std::pair{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 0.0f}, {1.5f, -0.3f}, {2.0f, 0.0f}})
        curve.AddKey(Keyframe(time, value));
    return curve;
}

AnimationCurve SpinCurve()
{
    AnimationCurve curve;
    Keyframe start(0.0f, 0.0f), end(1.0f, 360.0f);
    // The slope is the curve's own rise, 360 degrees over 1 s, so the turn keeps one speed, also
    // across the loop's seam, where 360 and 0 are the same pose.
    start.inSlope = start.outSlope = end.inSlope = end.outSlope = 360.0f;
    curve.AddKey(start);
    curve.AddKey(end);
    return curve;
}
} // namespace sample_animated_quad

void SetSampleAnimated(bool animated)
{
    sample_animated_quad::gAnimated = animated;
}

bool IsSampleAnimated()
{
    return sample_animated_quad::gAnimated;
}

void AddSampleQuadRig(FixtureFileBuilder& level, Transform& quad)
{
    using namespace sample_animated_quad;
    AnimationClip* bob = AddLoopClip(level, kBobClipID, "Bob", "m_LocalPosition.y", BobCurve());
    AnimationClip* spin = AddLoopClip(level, kSpinClipID, "Spin", "localEulerAngles.z", SpinCurve());
    auto* controller = level.Add<DescribedAnimatorController>(kControllerID);
    controller->SetName("Quad Rig");
    controller->SetAnimationClips({PPtr<AnimationClip>(bob), PPtr<AnimationClip>(spin)});
    controller->SetDescription(kController);

    auto* rig = level.Add<GameObject>(kRigObjectID);
    rig->SetName("QuadRig");
    rig->AttachComponentNoAwake(level.Add<Transform>(kRigTransformID));
    auto* animator = level.Add<Animator>(kAnimatorID);
    animator->ResetToDefaults();
    // Set after ResetToDefaults, so the reset cannot overwrite it.
    animator->SetController(controller);
    rig->AttachComponentNoAwake(animator);
    // Both components are attached without waking, so the rig is complete before it is activated.
    rig->Activate();
    quad.SetParent(rig->GetTransform(), 0);
}

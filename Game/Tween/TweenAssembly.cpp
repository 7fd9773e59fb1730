/*
 * Declares the tween types to the managed runtime. kTweenAssembly pairs the assembly's name with
 * DescribeTweenAssembly, which adds the three enumerations, the spline and the component to the
 * builder it is given. Tweener::Describe supplies the component's parent, fields and methods.
 */
#include "Game/Tween/TweenAssembly.h"

#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Audio/AudioSource.h"

using namespace ri2var;

namespace Zurad
{
// The registry and the overlay belong to the class, not to an instance, so they are declared as
// static fields. The engine's callbacks and the two delay methods are marked private; the last
// three methods take the default flags.
void Tweener::Describe(ClassBuilder<Tweener>& c)
{
    using Self = Tweener;
    c.Name("Zurad", "Tweener")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(uid)
        .RI2VAR_FIELD(kind)
        .RI2VAR_FIELD(mode)
        .RI2VAR_FIELD(easeId)
        .RI2VAR_FIELD(duration)
        .RI2VAR_FIELD(startDelay)
        .RI2VAR_FIELD(repeatMode)
        .RI2VAR_FIELD(running)
        .RI2VAR_FIELD(paused)
        .RI2VAR_FIELD(label)
        .RI2VAR_FIELD(elapsed)
        .RI2VAR_FIELD(progress)
        .RI2VAR_FIELD(delayBegan)
        .RI2VAR_FIELD(useLocal)
        .RI2VAR_FIELD(isRepeat)
        .RI2VAR_FIELD(backwards)
        .RI2VAR_FIELD(resumePending)
        .RI2VAR_FIELD(usePhysics)
        .RI2VAR_FIELD(args)
        .RI2VAR_FIELD(coordSpace)
        .RI2VAR_FIELD(soundSource)
        .RI2VAR_FIELD(vec3Slots)
        .RI2VAR_FIELD(vec2Slots)
        .RI2VAR_FIELD(colorSlots)
        .RI2VAR_FIELD(floatSlots)
        .RI2VAR_FIELD(rectSlots)
        .RI2VAR_FIELD(spline)
        .RI2VAR_FIELD(beforeStep)
        .RI2VAR_FIELD(afterStep)
        .RI2VAR_FIELD(colorSlot)
        .RI2VAR_FIELD(prevRealClock)
        .RI2VAR_FIELD(useUnscaledClock)
        .RI2VAR_FIELD(cachedTransform)
        .RI2VAR_STATIC_FIELD(registry)
        .RI2VAR_STATIC_FIELD(overlay)
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(FixedUpdate, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(WaitDelay, kMethodPrivate)
        .RI2VAR_METHOD(RestartAfterDelay, kMethodPrivate)
        .RI2VAR_METHOD(DisposeTween)
        .RI2VAR_METHOD(NewUid)
        .RI2VAR_METHOD(WrapAngleLerp);
}

namespace
{
void DescribeTweenAssembly(AssemblyBuilder& assembly)
{
    // The types Tweener depends on are added ahead of it.
    assembly.Add<TweenEase>().Add<TweenRepeat>().Add<TweenColorSlot>().Add<TweenerSpline>().Add<Tweener>();
}
} // namespace

// A const at namespace scope is internal by default; the header's extern declaration is what lets
// other sources link to this one. The describing function can stay unnamed outside because it is
// reached through this pointer.
const AssemblyDefinition kTweenAssembly{kTweenAssemblyName, &DescribeTweenAssembly};
} // namespace Zurad

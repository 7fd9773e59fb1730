// Resolving animated values: keys and targets of the binding cache, the legacy
// curve binder's key set, material attributes and transform bookkeeping, and the
// renderer's generic property binding.

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/LegacyCurveBinder.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Settings/GenericPropertyBinding.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// Claims "m_Claimed" of the field component and then binds nothing.
class ClaimingBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveTarget&) const override { return 0.0f; }
    void SetFloatValue(const CurveTarget&, float) const override {}
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    // The claim is made on the name alone and leaves the key as it came, so the refusal only shows
    // later, when GetBindingType answers -1.
    bool GenerateBinding(const char* attribute, bool, CurveBindingKey&) const override
    {
        return std::string(attribute) == "m_Claimed";
    }
    int32_t GetBindingType(Object&, const CurveBindingKey&, CurveTarget&) const override { return -1; }
};

// An animation module that only records the bindings registered with it.
class RecordingAnimation : public IAnimation
{
public:
    bool BindSkeletonBones(Object&, const int32_t*, int32_t, uint16_t*) override { return false; }
    // Keeps the bare pointer, so a test can pass the recorded binding on to the real cache itself.
    void RegisterAnimationBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding) override
    {
        registered.push_back({classID, registryIndex, binding});
    }
    void* GetJobFence(Object&) override { return nullptr; }
    struct Registration
    {
        int32_t classID, index;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registered;
};

class AnimationBindingTest : public LegacyAnimationTest
{
protected:
    AnimationBindingCache& Cache() { return *GetAnimationBindingCache(); }

    // Makes the key and resolves it in one go, returning the kind of value bound, or -1. The path
    // only goes into the key; the node is not looked up from it, so the caller must pass the
    // transform that the path names. Engine classes leave the script ID at 0.
    int32_t BindFloat(const char* path, int32_t classID, const char* attribute, Transform& node, CurveTarget& target,
                      int32_t script = 0)
    {
        const CurveBindingKey key = Cache().CreateBindingKey(path, classID, script, attribute, false);
        return Cache().BindFloatCurve(key, node, target);
    }
    // The legacy binder's target of one material curve below root.
    static std::vector<LegacyCurveTarget> BindMaterialCurve(CurveDestination& curve, const char* attribute,
                                                            Transform& root)
    {
        // The binder lives only for this call, while the targets are returned by value and written
        // through afterwards. A curve whose path is left empty binds on root itself.
        LegacyCurveBinder binder;
        binder.AddCurveKey(curve, ClassID::Material, attribute);
        std::vector<LegacyCurveTarget> targets;
        std::vector<Transform*> roots;
        int32_t mask = 0;
        binder.BindLegacyCurves(root, targets, roots, mask);
        return targets;
    }
};
} // namespace

// ---- The binding cache ----

TEST_F(AnimationBindingTest, TheActiveStateBindsBelowTheRootOnlyAndWritesBeyondTheThreshold)
{
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", &T(root));
    CurveTarget target;
    // An empty path with the root's own transform is the refused case; the same attribute binds
    // one level down.
    EXPECT_EQ(-1, BindFloat("", ClassID::GameObject, "m_IsActive", T(root), target));
    EXPECT_EQ(kBindNone, target.kind);
    ASSERT_EQ(kAnimationBindingBool, BindFloat("Child", ClassID::GameObject, "m_IsActive", T(child), target));
    EXPECT_EQ(kBindGameObjectActive, target.kind);
    EXPECT_EQ(&child, target.targetObject);

    // Writes never report a change: the game object itself does what activation does.
    EXPECT_FALSE(SetTargetFloat(target, 0.001f));
    EXPECT_FALSE(child.IsSelfActive());
    // The threshold is exclusive and applies to the magnitude: 0.001 still counts as off, while
    // 0.0011 and -0.0011 both count as on.
    SetTargetFloat(target, 0.0011f);
    EXPECT_TRUE(child.IsSelfActive());
    // Switched off first, so that the negative write is what turns the object on again.
    SetTargetFloat(target, 0.0f);
    SetTargetFloat(target, -0.0011f);
    EXPECT_TRUE(child.IsSelfActive());
    // Reading gives the state as 0 or 1, not the -0.0011 last written.
    EXPECT_EQ(1.0f, GetTargetFloat(target));
}

TEST_F(AnimationBindingTest, FieldsOfEngineClassesBindByTheirDottedPathAndReportChangesOnce)
{
    GameObject& object = MakeObject("Fields");
    AnimatedFieldsComponent& fields = AddFields(object);
    CurveTarget target;
    ASSERT_EQ(kAnimationBindingFloat, BindFloat("", AnimatedFieldsComponent::kClassID, "m_Speed", T(object), target));
    // The result tells whether the stored value changed, so the same 2.5 written a second time
    // answers false.
    EXPECT_TRUE(SetTargetFloat(target, 2.5f));
    EXPECT_FALSE(SetTargetFloat(target, 2.5f));
    EXPECT_EQ(2.5f, fields.speed);

    // The colour's four floats each bind; the stored field marked not animatable does not.
    const struct
    {
        const char* attribute;
        float* field;
    } colour[] = {{"m_Color.r", &fields.color.r}, {"m_Color.g", &fields.color.g}, {"m_Color.b", &fields.color.b},
                  {"m_Color.a", &fields.color.a}};
    // Each channel is checked through a pointer to the component's own float, so a channel bound
    // to its neighbour would show up.
    for (const auto& entry : colour)
    {
        CurveTarget channel;
        ASSERT_EQ(kAnimationBindingFloat,
                  BindFloat("", AnimatedFieldsComponent::kClassID, entry.attribute, T(object), channel))
            << entry.attribute;
        SetTargetFloat(channel, 0.75f);
        EXPECT_EQ(0.75f, *entry.field) << entry.attribute;
    }
    CurveTarget none;
    // A colour has no single float to bind, so the name without a channel is refused, just like
    // the hidden field.
    EXPECT_EQ(-1, BindFloat("", AnimatedFieldsComponent::kClassID, "m_Color", T(object), none));
    EXPECT_EQ(-1, BindFloat("", AnimatedFieldsComponent::kClassID, "m_Hidden", T(object), none));
    EXPECT_EQ(kBindNone, none.kind);

    // Bools and flagged bytes take the threshold rule and report whether the byte changed.
    for (const char* attribute : {"m_On", "m_Flag"})
    {
        CurveTarget flag;
        ASSERT_EQ(kAnimationBindingBool, BindFloat("", AnimatedFieldsComponent::kClassID, attribute, T(object), flag))
            << attribute;
        // Both fields start off. 0.001 leaves them off and reports nothing, 0.0011 turns them on
        // and reports a change, and 1.0 is a different float but the same truth value, so again
        // nothing is reported.
        EXPECT_FALSE(SetTargetFloat(flag, 0.001f)) << attribute;
        EXPECT_TRUE(SetTargetFloat(flag, 0.0011f)) << attribute;
        EXPECT_FALSE(SetTargetFloat(flag, 1.0f)) << attribute;
        EXPECT_EQ(1.0f, GetTargetFloat(flag));
    }
    EXPECT_TRUE(fields.on);
    EXPECT_EQ(1, fields.flag);
}

TEST_F(AnimationBindingTest, AKeyClaimedByARegisteredBindingNeverFallsBackToTheFieldTable)
{
    // Static because the cache is given its address and this test never takes the registration
    // back; a local would leave a dangling pointer behind.
    static ClaimingBinding claiming;
    Cache().RegisterBinding(AnimatedFieldsComponent::kClassID, 27, &claiming);
    GameObject& object = MakeObject("Fields");
    AddFields(object);
    const CurveBindingKey key =
        Cache().CreateBindingKey("", AnimatedFieldsComponent::kClassID, 0, "m_Claimed", false);
    // The claim is settled when the key is made: the key already carries the registry index 27
    // before any object is involved.
    EXPECT_EQ(27, key.customBindingIndex);
    CurveTarget target;
    // The binding named by the key answers -1, and that answer is final.
    EXPECT_EQ(-1, Cache().BindFloatCurve(key, T(object), target));
    // The unclaimed field beside it still binds through the table.
    EXPECT_EQ(kAnimationBindingFloat, BindFloat("", AnimatedFieldsComponent::kClassID, "m_Speed", T(object), target));
}

TEST_F(AnimationBindingTest, AScriptCurveOfADestroyedScriptBindsNothing)
{
    GameObject& object = MakeObject("Scripted");
    AddScript<LegacyAnimationTests::EventScript>(object);
    auto* script = static_cast<MonoScript*>(
        Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    // Read before the deletion, since afterwards the pointer may no longer be used and the ID is
    // the only thing left to bind with.
    const int32_t scriptID = script->GetInstanceID();
    DeleteObject(script);
    CurveTarget target;
    // The object does carry a live behaviour, so the failure comes from the script ID, which no
    // longer leads to a script.
    EXPECT_EQ(-1, BindFloat("", ClassID::MonoBehaviour, "m_Value", T(object), target, scriptID));
    EXPECT_EQ(kBindNone, target.kind);
}

TEST_F(AnimationBindingTest, WritingARunOfTargetsWakesEachObjectOncePerRunOfChanges)
{
    GameObject& a = MakeObject("A");
    GameObject& b = MakeObject("B");
    AddFields(a);
    AddFields(b);
    // Cleared after the components are added, so that only wakes caused by the writes below are
    // compared.
    AnimatedFieldsComponent::Awakes().clear();
    // Four of the five are bound below; the last keeps its initial state and stands for a curve
    // that found no target.
    CurveTarget targets[5];
    BindFloat("", AnimatedFieldsComponent::kClassID, "m_Speed", T(a), targets[0]);
    BindFloat("", AnimatedFieldsComponent::kClassID, "m_Color.r", T(a), targets[1]);
    BindFloat("", AnimatedFieldsComponent::kClassID, "m_Speed", T(b), targets[2]);
    BindFloat("", AnimatedFieldsComponent::kClassID, "m_Color.g", T(a), targets[3]);
    // Unbound targets are skipped.
    const float values[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    WriteFloatTargets(targets, 5, values);
    // Targets 0 and 1 both belong to A and share one wake. Target 2 moves on to B, and target 3
    // returns to A, which is woken a second time: wakes are merged for neighbouring targets only,
    // not for all targets of an object, so the order of the targets matters.
    EXPECT_EQ(AnimatedFieldsComponent::Awakes(), (std::vector<std::string>{"A:16", "B:16", "A:16"}));

    // Nothing changed: nobody is woken.
    AnimatedFieldsComponent::Awakes().clear();
    // The same values again: each write finds its field already equal, and a run without a change
    // wakes nobody.
    WriteFloatTargets(targets, 5, values);
    EXPECT_TRUE(AnimatedFieldsComponent::Awakes().empty());
}

TEST_F(AnimationBindingTest, TheRendererClaimsReceiveShadowsAsABoolByTheExactAttribute)
{
    GenericPropertyBinding binding;
    // The getter turns the flag bit into 1 or 0, and the setter passes the float through
    // AnimatedValueIsTrue, so the flag follows the same threshold as other animated bools.
    binding.RegisterProperty("m_ReceiveShadows", kAnimationBindingBool,
                             [](Object& o) { return (static_cast<Renderer&>(o).GetFlags() & kRendererReceiveShadows) ? 1.0f : 0.0f; },
                             [](Object& o, float v) {
                                 static_cast<Renderer&>(o).SetFlagField(kRendererReceiveShadows, 8,
                                                                        AnimatedValueIsTrue(v) ? 1 : 0);
                             });
    CurveBindingKey key;
    // Refused for two separate reasons: the first call asks for an object reference, the second
    // differs from the registered name in the case of one letter.
    EXPECT_FALSE(binding.GenerateBinding("m_ReceiveShadows", true, key));
    EXPECT_FALSE(binding.GenerateBinding("m_receiveShadows", false, key));
    ASSERT_TRUE(binding.GenerateBinding("m_ReceiveShadows", false, key));

    GameObject& object = MakeObject("Lit");
    TestRenderer& renderer = AddRenderer(object);
    // Filled in by hand with the binding and the renderer, so the reads and writes below go to
    // this binding without a lookup in the cache.
    CurveTarget target{nullptr, kGenericRendererBindingIndex, &binding, &renderer};
    ASSERT_EQ(kAnimationBindingBool, binding.GetBindingType(renderer, key, target));
    const struct
    {
        float value;
        bool receives;
    } writes[] = {{0.5f, true}, {0.0005f, false}, {-1.0f, true}, {0.0f, false}};
    // Each row expects the opposite of the row before it, so from the second row on a write that
    // did nothing would be caught. -1 counts as true because the sign is ignored.
    for (const auto& write : writes)
    {
        SetTargetFloat(target, write.value);
        EXPECT_EQ(write.receives, (renderer.GetFlags() & kRendererReceiveShadows) != 0) << write.value;
        EXPECT_EQ(write.receives ? 1.0f : 0.0f, GetTargetFloat(target));
    }
    // The same key that bound a moment ago is refused once it is marked as an object reference, so
    // the type check looks at the mark itself and does not rely on GenerateBinding having filtered
    // it.
    key.isObjectReference = 1;
    EXPECT_EQ(-1, binding.GetBindingType(renderer, key, target));
}

// ---- The legacy curve binder ----

TEST_F(AnimationBindingTest, LegacyKeysHashByPathAndAttributeAndStayApartByClass)
{
    // Pins the exact hash of two empty strings, so a change to how path and attribute are mixed is
    // noticed here.
    EXPECT_EQ(4u, LegacyCurveKeyHash("", ""));
    // The results 0 and 1 must not come out for any of these paths. The last one has bytes above
    // 0x7F, which are negative where char is signed.
    for (const char* path : {"", "a", "Root/Arm", "\x80\xff"})
        EXPECT_GE(LegacyCurveKeyHash(path, "m_LocalPosition"), 2u);
    LegacyCurveBinder binder;
    CurveDestination curve;
    curve.path = "A";
    // Path and attribute are the same in all three calls, so only the class separates index 0 from
    // index 1, and the third call finds the first key again.
    EXPECT_EQ(0, binder.AddCurveKey(curve, ClassID::Transform, "m_Value"));
    EXPECT_EQ(1, binder.AddCurveKey(curve, AnimatedFieldsComponent::kClassID, "m_Value"));
    EXPECT_EQ(0, binder.AddCurveKey(curve, ClassID::Transform, "m_Value"));
    // The key set grows past its first room without losing keys.
    std::vector<CurveDestination> many(3000);
    // Two keys exist already, so curve i gets index i + 2. The vector has its full size from the
    // start, which keeps the curves in place while the binder is handed references to them.
    for (size_t i = 0; i < many.size(); ++i)
    {
        many[i].path = "node" + std::to_string(i);
        EXPECT_EQ(int32_t(i) + 2, binder.AddCurveKey(many[i], ClassID::Transform, "m_LocalPosition"));
    }
    // Added again after the growth, curve 5 must still be found under 5 + 2 = 7 and not be given a
    // new index.
    EXPECT_EQ(7, binder.AddCurveKey(many[5], ClassID::Transform, "m_LocalPosition"));
}

TEST_F(AnimationBindingTest, MaterialAttributesBindIndexPropertyAndComponent)
{
    GameObject& root = MakeObject("Root");
    TestRenderer& renderer = AddRenderer(root);
    // An attribute may open with a material index in brackets followed by a dot; without one the
    // index is 0. Vector channels count from r = 0 to a = 3, and in a scale and offset scale.y is
    // 1 and offset.x is 2. Refused are several channels at once, a bracket without its dot, an
    // unknown channel letter, and an index too large for 32 bits.
    const struct
    {
        const char* attribute;
        int32_t kind;
        int32_t material;
        const char* property;
        int32_t component;
    } cases[] = {
        {"[2]._Color.a", kBindMaterialVector, 2, "_Color", 3}, {"_MainTex.offset.x", kBindMaterialScaleOffset, 0, "_MainTex", 2},
        {"_MainTex.scale.y", kBindMaterialScaleOffset, 0, "_MainTex", 1}, {"_Glossiness", kBindMaterialFloat, 0, "_Glossiness", 0},
        {"_Color.r", kBindMaterialVector, 0, "_Color", 0}, {"_Color.rgb", kBindNone, 0, "", 0},
        {"[1]_Color", kBindNone, 0, "", 0}, {"_Color.q", kBindNone, 0, "", 0},
        {"[99999999999]._Color.a", kBindNone, 0, "", 0},
    };
    LegacyCurveBinder binder;
    // Given its full size before the first AddCurveKey, so that no curve moves after the binder
    // has seen it.
    std::vector<CurveDestination> curves(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        binder.AddCurveKey(curves[i], ClassID::Material, cases[i].attribute);
    std::vector<LegacyCurveTarget> targets;
    std::vector<Transform*> roots;
    // Starts at -1 so that the 0 expected below must have been written by the binder.
    int32_t mask = -1;
    binder.BindLegacyCurves(T(root), targets, roots, mask);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const CurveTarget& target = targets[i].target;
        // The kind packs three values: the low 4 bits hold the sort of target, the next 24 the
        // index of the property name, and the 2 bits from 28 up the component. For "[2]._Color.a"
        // the component 3 adds 0x30000000.
        EXPECT_EQ(cases[i].kind, target.kind & 0xF) << cases[i].attribute;
        if (cases[i].kind == kBindNone)
            continue;
        EXPECT_EQ(&renderer, target.targetObject);
        // For material targets the address field holds the material index as a plain number; it is
        // not a pointer and must not be followed.
        EXPECT_EQ(cases[i].material, int32_t(intptr_t(target.targetAddress))) << cases[i].attribute;
        EXPECT_EQ(FastPropertyName::GetID(cases[i].property).index, (target.kind >> 4) & 0xFFFFFF);
        EXPECT_EQ(cases[i].component, (target.kind >> 28) & 3) << cases[i].attribute;
    }
    // Material curves touch no transform, so they add no roots and leave the mask empty.
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(0, mask);
    // The renderer holds one material slot: index 2 binds but writes nothing.
    renderer.SetMaterialCount(1);
    // Targets[0] comes from "[2]._Color.a". Binding does not compare the index with the number of
    // slots, so the write has to notice it and answer false.
    EXPECT_FALSE(SetLegacyTargetFloat(targets[0], 0.5f));
}

TEST_F(AnimationBindingTest, TransformCurvesMarkTheirTransformsAndOnlyTopmostOnesBecomeRoots)
{
    GameObject& root = MakeObject("Root");
    GameObject& a = MakeObject("A", &T(root));
    MakeObject("B", &T(a));
    LegacyCurveBinder binder;
    CurveDestination onA;
    onA.path = "A";
    CurveDestination onB;
    onB.path = "A/B";
    CurveDestination missing;
    missing.path = "A/Nowhere";
    binder.AddCurveKey(onA, ClassID::Transform, "m_LocalPosition");
    binder.AddCurveKey(onB, ClassID::Transform, "m_LocalPosition.x");
    binder.AddCurveKey(missing, ClassID::Transform, "m_LocalScale");
    CurveDestination active;
    // This curve's path is empty, so the key is for the active state of the root.
    binder.AddCurveKey(active, ClassID::GameObject, "m_IsActive");
    std::vector<LegacyCurveTarget> targets;
    std::vector<Transform*> roots;
    int32_t mask = 0;
    binder.BindLegacyCurves(T(root), targets, roots, mask);
    // There is one target per key, in the order the keys were added. The curve whose path leads
    // nowhere keeps its place as an unbound target, so the indices still match those of
    // AddCurveKey.
    ASSERT_EQ(4u, targets.size());
    EXPECT_EQ(kBindTransformPosition, targets[0].target.kind);
    // A single axis binds as an ordinary float; only the whole position gets the dedicated
    // transform kind.
    EXPECT_EQ(kBindFloat, targets[1].target.kind);
    EXPECT_EQ(kBindNone, targets[2].target.kind);
    // The legacy path binds the root's own active state.
    EXPECT_EQ(kBindGameObjectActive, targets[3].target.kind);
    // A and B are both animated, but B lies below A and is covered by it, so A is the only root
    // reported.
    EXPECT_EQ(roots, (std::vector<Transform*>{&T(a)}));
    EXPECT_EQ(1, mask);
    EXPECT_EQ(T(a).GetInstanceID(), targets[0].instanceID);
}

// Script fields resolve through one table per script class: every behaviour of
// that class writes into its own instance, a derived class finds its own fields,
// and the tables come back after the scripting layer dropped them.
TEST_F(AnimationBindingTest, BehavioursOfOneScriptClassShareItsTableAndWriteTheirOwnFields)
{
    // The script fields' type trees come from the engine's managed field serializer.
    InstallScriptFieldSerializer();
    auto* script = static_cast<MonoScript*>(
        Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    // The script object is made bare, so it is given its class first and then rebound before its
    // ID is used in any key.
    script->InitFromClass(ri2var::ClassOf<LegacyAnimationTests::SpeedScript>());
    script->RebindClass();
    const int32_t scriptID = script->GetInstanceID();
    // Reads the field straight from the managed instance, so the checks do not depend on the
    // binding under test.
    auto speedOf = [](MonoBehaviour& behaviour) {
        return reinterpret_cast<LegacyAnimationTests::SpeedScript*>(behaviour.GetInstance())->m_Speed;
    };

    GameObject& first = MakeObject("First");
    GameObject& second = MakeObject("Second");
    GameObject& boosted = MakeObject("Boosted");
    MonoBehaviour& a = AddScript<LegacyAnimationTests::SpeedScript>(first);
    MonoBehaviour& b = AddScript<LegacyAnimationTests::SpeedScript>(second);
    // An instance of the derived class, bound below with the script ID of its base: m_Boost is
    // found through the class of the instance, not that of the script named in the key.
    MonoBehaviour& c = AddScript<LegacyAnimationTests::BoostedSpeedScript>(boosted);
    // The second pass drops the tables and binds everything afresh, so the same results must come
    // out of newly built tables.
    for (bool cleared : {false, true})
    {
        SCOPED_TRACE(cleared ? "after the tables were dropped" : "first binding");
        if (cleared)
            Cache().ClearScriptTables();
        CurveTarget targets[4];
        ASSERT_EQ(kAnimationBindingFloat,
                  BindFloat("", ClassID::MonoBehaviour, "m_Speed", T(first), targets[0], scriptID));
        ASSERT_EQ(kAnimationBindingFloat,
                  BindFloat("", ClassID::MonoBehaviour, "m_Speed", T(second), targets[1], scriptID));
        ASSERT_EQ(kAnimationBindingFloat,
                  BindFloat("", ClassID::MonoBehaviour, "m_Speed", T(boosted), targets[2], scriptID));
        ASSERT_EQ(kAnimationBindingFloat,
                  BindFloat("", ClassID::MonoBehaviour, "m_Boost", T(boosted), targets[3], scriptID));
        // Targets[0] is borrowed for a bind that has to fail, since the base class has no m_Boost;
        // the next line binds it to m_Speed again before it is written through.
        EXPECT_EQ(-1, BindFloat("", ClassID::MonoBehaviour, "m_Boost", T(first), targets[0], scriptID));
        BindFloat("", ClassID::MonoBehaviour, "m_Speed", T(first), targets[0], scriptID);
        // Four different values, so a write that landed in another instance or another field would
        // be seen.
        const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        WriteFloatTargets(targets, 4, values);
        EXPECT_EQ(1.0f, speedOf(a));
        EXPECT_EQ(2.0f, speedOf(b));
        EXPECT_EQ(3.0f, speedOf(c));
        EXPECT_EQ(4.0f, reinterpret_cast<LegacyAnimationTests::BoostedSpeedScript*>(c.GetInstance())->m_Boost);
        // Back to zero, so that the second pass cannot succeed on values left over from the first.
        const float zeros[4] = {};
        WriteFloatTargets(targets, 4, zeros);
    }
    DeleteObject(script);
}

// A script component's enabled flag is animatable like any component's: the
// curve enables and disables the behaviour itself (its OnEnable and OnDisable
// run), beyond the same threshold as every animated bool.
TEST_F(AnimationBindingTest, TheEnabledFlagOfAScriptComponentIsAnimated)
{
    auto* script = static_cast<MonoScript*>(
        Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    script->InitFromClass(ri2var::ClassOf<LegacyAnimationTests::SpeedScript>());
    script->RebindClass();
    // The module is handed the binding for class 114 under kind 24.
    RecordingAnimation module;
    // The recording module is a local, so it stands in only for the install call and the previous
    // module is put back right after it.
    IAnimation* previous = GetIAnimation();
    // Freed first, so that the install below starts from nothing and its one registration goes to
    // the recording module.
    FreeEnabledAnimationBinding();
    SetIAnimation(&module);
    InstallEnabledAnimationBinding();
    SetIAnimation(previous);
    ASSERT_EQ(1u, module.registered.size());
    EXPECT_EQ(ClassID::MonoBehaviour, module.registered[0].classID);
    EXPECT_EQ(24, module.registered[0].index);
    // The recording module only noted the binding, so the cache has to be given it here before
    // m_Enabled can resolve.
    Cache().RegisterBinding(ClassID::MonoBehaviour, 24, module.registered[0].binding);

    GameObject& object = MakeObject("Scripted");
    MonoBehaviour& behaviour = AddScript<LegacyAnimationTests::SpeedScript>(object);
    CurveTarget target;
    ASSERT_EQ(kAnimationBindingBool,
              BindFloat("", ClassID::MonoBehaviour, "m_Enabled", T(object), target, script->GetInstanceID()));
    EXPECT_EQ(&behaviour, target.targetObject);
    EXPECT_EQ(1.0f, GetTargetFloat(target));

    struct Case
    {
        float value;
        bool enabled;
    };
    // The behaviour starts enabled and each row reverses the state before it, so every write has
    // to take effect. The values sit on both sides of the threshold and of zero: 0.001 and -0.001
    // disable, 0.0011 and -0.002 enable.
    for (const Case& c : {Case{0.0f, false}, Case{0.0011f, true}, Case{0.001f, false}, Case{-0.002f, true},
                          Case{-0.001f, false}, Case{1.0f, true}})
    {
        SetTargetFloat(target, c.value);
        EXPECT_EQ(c.enabled, behaviour.GetEnabled()) << c.value;
        // Reading back gives the flag as 0 or 1, whatever float was written.
        EXPECT_EQ(c.enabled ? 1.0f : 0.0f, GetTargetFloat(target)) << c.value;
    }
    // Only the flag itself, and never as an object reference.
    const CurveBindingKey reference =
        Cache().CreateBindingKey("", ClassID::MonoBehaviour, script->GetInstanceID(), "m_Enabled", true);
    // An index of 0 means that no registered binding claimed the key; a claimed one would carry
    // 24.
    EXPECT_EQ(0, reference.customBindingIndex);
    EXPECT_EQ(-1, BindFloat("", ClassID::MonoBehaviour, "m_Enabled.x", T(object), target, script->GetInstanceID()));
    DeleteObject(script);
}

// A material curve changes the renderer's own copy of its material: the shared
// material, and another renderer using it, keep their values.
TEST_F(AnimationBindingTest, MaterialCurvesWriteTheRenderersOwnCopyOfASharedMaterial)
{
    auto* shared =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    const FastPropertyName gloss = FastPropertyName::GetID("_Glossiness");
    // Set before the copy exists, so the copy starts from 0.25 and any later difference comes from
    // the curve.
    shared->SetFloat(gloss, 0.25f);
    GameObject& animated = MakeObject("Animated");
    GameObject& other = MakeObject("Other");
    TestRenderer& renderer = AddRenderer(animated);
    TestRenderer& neighbour = AddRenderer(other);
    for (TestRenderer* r : {&renderer, &neighbour})
    {
        // The slot has to exist before a material is put into it; the renderer holds the material
        // by instance ID.
        r->SetMaterialCount(1);
        r->SetMaterial(0, shared->GetInstanceID());
    }
    CurveDestination curve;
    // The curve's path is empty, so it binds to the renderer on the animated object itself and
    // leaves the neighbour alone.
    const std::vector<LegacyCurveTarget> targets = BindMaterialCurve(curve, "_Glossiness", T(animated));
    ASSERT_EQ(1u, targets.size());

    EXPECT_TRUE(SetLegacyTargetFloat(targets[0], 0.75f));
    // Read after the first write, because it is that write which replaces the shared material in
    // the slot with a copy.
    const int32_t own = renderer.GetMaterial(0);
    EXPECT_NE(shared->GetInstanceID(), own);
    EXPECT_EQ(0.75f, PPtr<Material>(own)->GetFloat(gloss));
    EXPECT_EQ(0.25f, shared->GetFloat(gloss));
    EXPECT_EQ(shared->GetInstanceID(), neighbour.GetMaterial(0));
    // Later writes reuse the copy.
    EXPECT_TRUE(SetLegacyTargetFloat(targets[0], 0.5f));
    // An unchanged ID shows that the second write made no further copy, which would otherwise add
    // a material for each write.
    EXPECT_EQ(own, renderer.GetMaterial(0));
    EXPECT_EQ(0.5f, PPtr<Material>(own)->GetFloat(gloss));
    // The copy is an object of its own, so the test deletes it as well as the shared material.
    DeleteObject(PPtr<Material>(own).Get());
    DeleteObject(shared);
}

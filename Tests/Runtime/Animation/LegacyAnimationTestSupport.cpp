/*
 * Supports the legacy animation tests with a native component of plain fields, script classes
 * whose event handlers log what reached them, and a fixture that builds clips and components.
 * LegacyAnimationTest::SetUp registers the script assembly, the native classes and the message
 * handlers in that order, then empties the logs. Handlers called during a test append text to one
 * static list, awakes of the field component go to a second one, and a test compares these.
 * TearDown takes the scene apart before it deletes the clips.
 */
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"

#include <utility>

#include "Runtime/Director/DirectorPlayer.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"

ROVED_IMPLEMENT_OBJECT_CLASS(AnimatedFieldsComponent, "AnimatedFieldsComponent", false)

// ---- The field component ----

template <class TransferFunction> void AnimatedFieldsComponent::Transfer(TransferFunction& transfer)
{
    // Reading and writing both walk this function, so the order of the calls is the stored layout
    // and the base's data comes first.
    Super::Transfer(transfer);
    transfer.Transfer(speed, "m_Speed");
    transfer.Transfer(hidden, "m_Hidden", 0x800000);
    transfer.Transfer(flag, "m_Flag", 0x100);
    transfer.Transfer(on, "m_On");
    // The two one-byte fields above would leave the colour's floats off their boundary. The
    // padding belongs to the layout, so it has to stay between m_On and m_Color.
    transfer.Align();
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(claimed, "m_Claimed");
}

ROVED_IMPLEMENT_TRANSFER(AnimatedFieldsComponent)

void AnimatedFieldsComponent::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // An object named Cube that awakes with mode 0 logs "Cube:0".
    Awakes().push_back(std::string(GetGameObject().GetName()) + ":" + std::to_string(awakeMode));
}

// The list lives as long as the process, so SetUp empties it for each test.
std::vector<std::string>& AnimatedFieldsComponent::Awakes()
{
    static std::vector<std::string> awakes;
    return awakes;
}

// ---- Event scripts ----

namespace LegacyAnimationTests
{
// Built at the first call and shared by all script instances; entries stand in the order of the
// calls.
std::vector<std::string>& Received()
{
    static std::vector<std::string> received;
    return received;
}

namespace
{
void Receive(const std::string& what)
{
    Received().push_back(what);
}
} // namespace

void EventScript::Mark()
{
    Receive("Mark");
}

void EventScript::TakeFloat(float value)
{
    // std::to_string prints six decimals, so 1.5 is logged as "TakeFloat:1.500000".
    Receive("TakeFloat:" + std::to_string(value));
}

void EventScript::TakeInt(int32_t value)
{
    Receive("TakeInt:" + std::to_string(value));
}

void EventScript::TakeString(System::String* value)
{
    // A null string is logged like the text "null", while an empty one leaves nothing after the
    // colon.
    Receive("TakeString:" + (value != nullptr ? ri2var::StringToUTF8(value) : std::string("null")));
}

void EventScript::TakeMode(RovedEngine::PlayMode mode)
{
    Receive("TakeMode:" + std::to_string(int32_t(mode)));
}

void EventScript::TakeEvent(RovedEngine::AnimationEvent* event)
{
    // An event without a sending state is logged with "none". An event Step with source 1 from the
    // state Walk gives "TakeEvent:Step/1/Walk". The event itself must not be null.
    const std::string state =
        event->m_StateSender != nullptr ? ri2var::StringToUTF8(event->m_StateSender->get_name()) : "none";
    Receive("TakeEvent:" + ri2var::StringToUTF8(event->m_FunctionName) + "/" + std::to_string(event->m_Source) + "/" +
            state);
}

void EventScript::TakeTransform(RovedEngine::Transform* transform)
{
    // Only the presence of the argument is logged, not which transform it is.
    Receive(std::string("TakeTransform:") + (transform != nullptr ? "set" : "null"));
}

void EventScript::TakeTwo(int32_t, int32_t)
{
    Receive("TakeTwo");
}

RestartRequest& PendingRestart()
{
    static RestartRequest request;
    return request;
}

void EventScript::Restart()
{
    // Logged before the request is looked at, so the call shows even when no state is pending.
    Receive("Restart");
    RestartRequest& request = PendingRestart();
    // The exchange empties the request before the time is set, so one request moves one state
    // once, and a further Restart only logs. The pointer is borrowed: the state must still exist
    // when the handler runs.
    if (AnimationState* state = std::exchange(request.state, nullptr))
        state->SetTime(request.time);
}

void EventScript::Fail()
{
    // Logged before the throw, as nothing after it would run.
    Receive("Fail");
    ri2var::Throw<System::InvalidOperationException>("the handler failed");
}

void EventScript::DestroyNow()
{
    // Logged first, so the call is on record whatever becomes of the behaviour.
    Receive("DestroyNow");
    RovedEngine::Object::DestroyImmediate(this, false);
}

ri2var::Coroutine EventScript::Rising()
{
    // The two entries show how far the routine came: with "Rising:begin" alone it still waits at
    // the yield.
    Receive("Rising:begin");
    co_yield nullptr;
    Receive("Rising:end");
}

System::Collections::IEnumerator* EventScript::NoRoutine()
{
    Receive("NoRoutine");
    return nullptr;
}

// The handlers listed here make up the description given to the builder, so a new handler needs
// its own entry beside its definition.
void EventScript::Describe(ri2var::ClassBuilder<EventScript>& c)
{
    using Self = EventScript;
    c.Name("LegacyAnimationTests", "EventScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Mark)
        .RI2VAR_METHOD(TakeFloat)
        .RI2VAR_METHOD(TakeInt)
        .RI2VAR_METHOD(TakeString)
        .RI2VAR_METHOD(TakeMode)
        .RI2VAR_METHOD(TakeEvent)
        .RI2VAR_METHOD(TakeTransform)
        .RI2VAR_METHOD(TakeTwo)
        .RI2VAR_METHOD(Restart)
        .RI2VAR_METHOD(Fail)
        .RI2VAR_METHOD(DestroyNow)
        .RI2VAR_METHOD(Rising)
        .RI2VAR_METHOD(NoRoutine);
}

void SpeedScript::Describe(ri2var::ClassBuilder<SpeedScript>& c)
{
    using Self = SpeedScript;
    c.Name("LegacyAnimationTests", "SpeedScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_FIELD(m_Speed);
}

void BoostedSpeedScript::Describe(ri2var::ClassBuilder<BoostedSpeedScript>& c)
{
    using Self = BoostedSpeedScript;
    // Only the added field is listed; m_Speed comes with the parent's description.
    c.Name("LegacyAnimationTests", "BoostedSpeedScript").Parent<SpeedScript>().RI2VAR_FIELD(m_Boost);
}

namespace
{
void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<EventScript>();
    assembly.Add<SpeedScript>();
    assembly.Add<BoostedSpeedScript>();
}
// The name must equal the one the fixture's constructor puts into m_ExtraAssemblies.
const ri2var::AssemblyDefinition kLegacyAnimationTestAssembly{"LegacyAnimationTests.dll", &DescribeAssembly};
} // namespace
} // namespace LegacyAnimationTests

// ---- The fixture ----

namespace
{
void EnsureLegacyAnimationClasses()
{
    // The static makes the block run once per process. The checks skip classes that other tests in
    // the same program may have registered already.
    static const bool ready = [] {
        if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
            RegisterRuntimeCameraClasses();
        if (Object::GetRTTIByClassID(ClassID::Material) == nullptr)
            RegisterShaderAssetClasses();
        if (Object::GetRTTIByClassID(TestRenderer::kClassID) == nullptr)
            RegisterClassCallback(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallback(AnimatedFieldsComponent::kClassID, &AnimatedFieldsComponent::RegisterClass, nullptr,
                              nullptr, nullptr);
        if (Object::GetRTTIByClassID(ClassID::DirectorPlayer) == nullptr)
            RegisterRuntimeDirectorClasses();
        RegisterRuntimeAnimationClasses();
        // Comes after the registrations above, so that this run takes in all of them.
        RunClassRegistrations();
        InitializeAnimationClass();
        return true;
    }();
    (void)ready;
}
// The Animator's and the renderers' message handlers beside the scripts' ones,
// as the player has them. A rebuild of the dispatch table keeps only the
// handlers added since the last one, so all of them are added again.
void EnsureAnimatorMessageHandlers()
{
    const MessageDispatchTable& table = GetMessageDispatchTable();
    // One message stands for the whole set of handlers. Both classes have to support it, since a
    // rebuilt table may have kept just one of them. This is asked at every SetUp because a rebuild
    // can happen between tests.
    if (table.IsSupported(ClassID::Animator, kOnTransformChanged.messageID) &&
        table.IsSupported(ClassID::Renderer, kOnTransformChanged.messageID))
        return;
    InitializeMonoBehaviourClass();
    InitializeRectTransformClass();
    InitializeRendererClass();
    InitializeAnimatorClass();
    BuildMessageDispatchTable();
}
} // namespace

LegacyAnimationTest::LegacyAnimationTest()
{
    // Done in the constructor, so the name is in the list before ScriptTest::SetUp runs.
    m_ExtraAssemblies.push_back("LegacyAnimationTests.dll");
}

void LegacyAnimationTest::SetUp()
{
    // The comma expression turns the registration into the initial value of a static, so it
    // happens once however many tests run, and ahead of ScriptTest::SetUp.
    static const bool registered =
        (ri2var::RegisterAssembly(LegacyAnimationTests::kLegacyAnimationTestAssembly), true);
    (void)registered;
    ScriptTest::SetUp();
    EnsureLegacyAnimationClasses();
    EnsureAnimatorMessageHandlers();
    // Cleared last, so that nothing logged by an earlier test or by the set-up itself reaches the
    // test.
    LegacyAnimationTests::Received().clear();
    LegacyAnimationTests::PendingRestart() = {};
    AnimatedFieldsComponent::Awakes().clear();
}

void LegacyAnimationTest::TearDown()
{
    // The objects are switched off while they all still exist, and the renderers' pending scene
    // changes are applied before the base class tears the scene down.
    for (GameObject* gameObject : m_Objects)
        gameObject->SetActive(false);
    Renderer::ApplyPendingSceneMembership(true);
    ScriptTest::TearDown();
    for (int32_t clip : m_Clips)
    {
        // Clips are kept by instance ID because a test may destroy one itself: the lookup then
        // gives null and the clip is skipped, where a kept pointer would dangle.
        if (Object* object = DereferenceInstanceID(clip))
            DeleteObject(object);
    }
    m_Clips.clear();
}

AnimationClip& LegacyAnimationTest::MakeClip(const char* name, int32_t wrapMode)
{
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetWrapMode(wrapMode);
    m_Clips.push_back(clip->GetInstanceID());
    return *clip;
}

AnimationCurve LegacyAnimationTest::Line(float start, float end, float from, float to)
{
    AnimationCurve curve;
    Keyframe first(start, from);
    Keyframe last(end, to);
    // Both inner slopes equal the slope of the chord, which makes the curve straight: 0 to 2 over
    // 4 seconds gives 0.5, and equal values give a constant. The start and the end must differ, as
    // their distance is the divisor.
    first.outSlope = last.inSlope = (to - from) / (end - start);
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

AnimationCurveVec3 LegacyAnimationTest::Vector(float start, float end, const Vector3f& from, const Vector3f& to)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> first(start, from);
    KeyframeTpl<Vector3f> last(end, to);
    // The same chord slope for each axis: from the origin to (2, 4, 0) in 2 seconds gives (1, 2,
    // 0).
    first.outSlope = last.inSlope = (to - from) * (1.0f / (end - start));
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

Animation& LegacyAnimationTest::AddAnimation(GameObject& gameObject, const std::vector<AnimationClip*>& clips)
{
    auto* animation =
        static_cast<Animation*>(Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    animation->ResetToDefaults();
    // Set before the component joins the object, so that attaching it to an active object starts
    // nothing.
    animation->SetPlayAutomatically(false);
    std::vector<PPtr<AnimationClip>> references;
    for (AnimationClip* clip : clips)
        references.emplace_back(clip);
    animation->SetClips(references);
    // With an empty list no default clip is set.
    if (!clips.empty())
        animation->SetClip(clips.front());
    gameObject.AddComponentInternal(animation);
    return *animation;
}

TestRenderer& LegacyAnimationTest::AddRenderer(GameObject& gameObject)
{
    return AddComponent<TestRenderer>(gameObject);
}

AnimatedFieldsComponent& LegacyAnimationTest::AddFields(GameObject& gameObject)
{
    return AddComponent<AnimatedFieldsComponent>(gameObject);
}

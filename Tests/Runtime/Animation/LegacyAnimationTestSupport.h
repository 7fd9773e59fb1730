#pragma once

// Scenes for the legacy animation tests: game objects with scripts (the event
// receivers below), clips made in code, an Animation component, a renderer, and a
// component with plain fields that curves may drive.

#include "Managed/Engine/Animation/Animation.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <string>
#include <vector>

// A component with plain stored fields of every animatable kind; it logs the
// awake calls animation writes cause.
class AnimatedFieldsComponent : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(AnimatedFieldsComponent, Roved::Component, 262)
    ROVED_DECLARE_TRANSFER()
public:
    AnimatedFieldsComponent(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
    void AwakeAfterLoad(int32_t awakeMode) override;

    float speed = 0.0f;
    float hidden = 0.0f; // stored, but marked as not animatable
    uint8_t flag = 0;    // an integer stored as a bool
    bool on = false;
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    float claimed = 0.0f; // claimed by a registered binding that binds nothing

    // (game object name, awake mode) of every awake.
    static std::vector<std::string>& Awakes();
};

namespace LegacyAnimationTests
{
// What the event scripts received, as texts "<method>:<argument>".
std::vector<std::string>& Received();

// The state the next "Restart" handler call sets to the time (then forgotten);
// with none the handler only records its call.
struct RestartRequest
{
    AnimationState* state = nullptr;
    double time = 0.0;
};
RestartRequest& PendingRestart();

// A script with event handlers of every parameter kind.
struct EventScript : RovedEngine::MonoBehaviour
{
    void Mark();
    void TakeFloat(float value);
    void TakeInt(int32_t value);
    void TakeString(System::String* value);
    void TakeMode(RovedEngine::PlayMode mode);
    void TakeEvent(RovedEngine::AnimationEvent* event);
    void TakeTransform(RovedEngine::Transform* transform);
    void TakeTwo(int32_t, int32_t);
    void Restart();
    // Records its call, then throws.
    void Fail();
    // Tries to destroy its own behaviour at once.
    void DestroyNow();
    // A coroutine handler: one step when it starts, one in the next frame.
    ri2var::Coroutine Rising();
    // An enumerator handler that returns none.
    System::Collections::IEnumerator* NoRoutine();

    static void Describe(ri2var::ClassBuilder<EventScript>& c);
};

// Scripts with animatable fields: a derived class adds one of its own.
struct SpeedScript : RovedEngine::MonoBehaviour
{
    float m_Speed;

    static void Describe(ri2var::ClassBuilder<SpeedScript>& c);
};
struct BoostedSpeedScript : SpeedScript
{
    float m_Boost;

    static void Describe(ri2var::ClassBuilder<BoostedSpeedScript>& c);
};
} // namespace LegacyAnimationTests

// An object's stored bytes (binary write), and a binary read of them back (false
// when the read failed).
template <class Walked> std::vector<uint8_t> WriteBytes(Walked& object)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(0);
    transfer.GetCursor().Init(sink);
    object.Transfer(transfer);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

template <class Walked> bool ReadBytes(const std::vector<uint8_t>& bytes, Walked& object)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, bytes.size());
    object.Transfer(transfer);
    transfer.GetCursor().End();
    return !transfer.GetCursor().HasFailed();
}

class LegacyAnimationTest : public ScriptTest
{
protected:
    LegacyAnimationTest();
    void SetUp() override;
    void TearDown() override;

    // A legacy clip deleted when the test ends.
    AnimationClip& MakeClip(const char* name, int32_t wrapMode = 0);
    // A constant float curve over [start, end].
    static AnimationCurve Line(float start, float end, float from, float to);
    static AnimationCurveVec3 Vector(float start, float end, const Vector3f& from, const Vector3f& to);
    // An Animation with the clips (the first is the default), not playing automatically.
    Animation& AddAnimation(GameObject& gameObject, const std::vector<AnimationClip*>& clips);
    TestRenderer& AddRenderer(GameObject& gameObject);
    AnimatedFieldsComponent& AddFields(GameObject& gameObject);

    std::vector<int32_t> m_Clips;
};

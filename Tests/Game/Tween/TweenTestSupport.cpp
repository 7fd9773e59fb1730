#include "Tests/Game/Tween/TweenTestSupport.h"

#include "Game/Tween/TweenAssembly.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Managed/Engine/Physics/Collider.h"
#include "Managed/Engine/Transform/Transform.h"

#include <cmath>
#include <sstream>

namespace TweenTests
{
namespace
{
// A rigid body without physics: enough for the tween's hand-off to find one.
class StandInBody : public Roved::Component
{
public:
    using Super = Roved::Component;
    // Taking the engine's Rigidbody class ID makes a lookup for a rigid body find this component.
    static constexpr int32_t kClassID = ClassID::Rigidbody;
    static RTTI s_RTTI;
    int32_t GetDynamicClassID() const override { return kClassID; }
    StandInBody(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
};
RTTI StandInBody::s_RTTI;

// Without a physics module the stand-in body moves at once, so what the tween
// hands the body shows on the transform.
void StandInMovePosition(RovedEngine::Rigidbody* body, RovedEngine::Vector3* position)
{
    body->get_transform()->set_position(*position);
}

void StandInMoveRotation(RovedEngine::Rigidbody* body, RovedEngine::Quaternion* rotation)
{
    body->get_transform()->set_rotation(*rotation);
}

void DescribeTweenTestAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<TweenProbe>();
}
const ri2var::AssemblyDefinition kTweenTestAssembly{"TweenTests.dll", &DescribeTweenTestAssembly};
} // namespace

// One list serves all probes, so messages from several objects mix in the order they arrive. The
// reference stays valid and keeps growing while frames run.
std::vector<std::string>& TweenProbe::Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

void TweenProbe::Stepped(System::Object* value)
{
    std::ostringstream text;
    text << "Stepped";
    // Just a boxed float adds its value: 2.5 gives "Stepped 2.5" and 10 gives "Stepped 10". Null
    // or another type leaves the bare name.
    if (ri2var::IsInstance<System::Object>(value) && ri2var::ObjectGetClass(value) == ri2var::ClassOf<float>())
        text << " " << ri2var::Unbox<float>(value);
    Heard().push_back(text.str());
}

// Callbacks are looked up by name, so a new probe method has to be listed here before a tween can
// call it.
void TweenProbe::Describe(ri2var::ClassBuilder<TweenProbe>& c)
{
    using Self = TweenProbe;
    c.Name("TweenTests", "TweenProbe")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Began)
        .RI2VAR_METHOD(Ended)
        .RI2VAR_METHOD(Stepped);
}

void TweenTest::SetUpTestSuite()
{
    ri2var::RegisterAssembly(Zurad::kTweenAssembly);
    ri2var::RegisterAssembly(kTweenTestAssembly);
    // Several suites run this in one process, so the class is registered just once. The type index
    // table is rebuilt afterwards to take in the new class.
    if (Object::GetRTTIByClassID(ClassID::Rigidbody) == nullptr)
    {
        RegisterObjectClass<StandInBody, false>("Rigidbody");
        GetClassRegistry().BuildTypeIndexTable();
    }
}

void TweenTest::SetUp()
{
    // Named before the base SetUp runs, which is when the script side is set up; the second name
    // must match the definition registered above.
    m_ExtraAssemblies = {Zurad::kTweenAssemblyName, "TweenTests.dll"};
    ScriptTest::SetUp();
    TweenProbe::Heard().clear();
    // The registry and the default ease are static and outlive a test, so leftovers would change
    // counts and curves here. Number 16 is SineInOut.
    Tweener::Registry()->Clear();
    Zurad::TweenerDefaults::easeId = 16;
    // The clock's first frames have no measured frame time: the tests begin after them.
    RunFrame(0.02);
    RunFrame(0.02);
}

void TweenTest::TearDown()
{
    Tweener::Registry()->Clear();
    RovedEngine::RigidbodyCalls::INTERNAL_CALL_MovePosition.cell = nullptr;
    RovedEngine::RigidbodyCalls::INTERNAL_CALL_MoveRotation.cell = nullptr;
    ScriptTest::TearDown();
}

RovedEngine::GameObject* TweenTest::Make(const char* name, RovedEngine::GameObject* parent)
{
    // Without a parent the object is made at the root of the scene.
    Transform* under = parent != nullptr ? static_cast<GameObject*>(parent->GetNativePtr())->GetTransform() : nullptr;
    GameObject& made = MakeObject(name, under);
    return reinterpret_cast<RovedEngine::GameObject*>(ToManaged(GetOrCreateScriptingWrapper(&made)));
}

Roved::Component& TweenTest::AddBody(RovedEngine::GameObject* target)
{
    RovedEngine::RigidbodyCalls::INTERNAL_CALL_MovePosition.cell = &StandInMovePosition;
    RovedEngine::RigidbodyCalls::INTERNAL_CALL_MoveRotation.cell = &StandInMoveRotation;
    return AddComponent<StandInBody>(*static_cast<GameObject*>(target->GetNativePtr()));
}

int TweenTest::RunUntilDone(RovedEngine::GameObject* target, double frameSeconds, int maximum)
{
    int frames = 0;
    // The result is 0 when nothing runs on the object. A looping tween never finishes by itself
    // and stops at the maximum instead of hanging the test.
    while (frames < maximum && Tweener::Tally(target) > 0)
    {
        RunFrame(frameSeconds);
        ++frames;
    }
    return frames;
}

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance)
{
    // A tolerance of 0 demands exact equality. A NaN component fails, as its comparison is false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
} // namespace TweenTests

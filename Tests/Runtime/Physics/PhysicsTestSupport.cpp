/*
 * Implements the fixture and the recording listener that the physics tests share. Setup registers
 * the listener class, routes the collision and trigger messages to one recording function, and
 * puts fresh time and physics managers into their slots. The helpers then build objects with
 * colliders, bodies and listeners, and stepping runs the manager's fixed update directly. Messages
 * sent during a step end up in one process-wide log, which is cleared for each test.
 */
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(ContactListener, "TestContactListener", false)

namespace
{
// Turns one message into a log entry. The listener's mask is not consulted here, so whatever is
// delivered gets recorded.
void Record(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto& listener = *static_cast<ContactListener*>(receiver);
    const MessageIdentifier& message = GetMessageDispatchTable().GetMessage(messageIndex);
    ContactListener::Event event{message.messageName, listener.GetGameObject().GetName(), "", Vector3f{}, 0};
    // For this type the object pointer really points to a contact report, so it must not be used
    // as an Object. Other messages carry the other collider, or null, in which case the name stays
    // empty.
    if (data.type == 100004)
    {
        const auto& report = *reinterpret_cast<const ContactReport*>(data.GetObject());
        event.other = report.side == 0 ? "side 0" : "side 1";
        event.relativeVelocity = report.relativeVelocity;
        event.points = report.points.size();
    }
    else if (Object* other = data.GetObject())
        event.other = static_cast<Collider*>(other)->GetGameObject().GetName();
    ContactListener::Log().push_back(event);
}

void RegisterPhysicsHandlers()
{
    InitializeColliderClass();
    InitializeRigidbodyClass();
    for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay,
                                             &kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay,
                                             &kOnControllerColliderHit})
        AddClassMessageHandler(ContactListener::kClassID, *message, &Record, 0);
}
} // namespace

// A function-local static, built on first use and shared by all listeners.
std::vector<ContactListener::Event>& ContactListener::Log()
{
    static std::vector<Event> log;
    return log;
}

int ContactListener::Count(const std::string& message, const std::string& receiver)
{
    return int(std::count_if(Log().begin(), Log().end(),
                             [&](const Event& e) { return e.message == message && e.receiver == receiver; }));
}

void PhysicsTest::SetUp()
{
    SceneObjectTest::SetUp();
    // Registration lasts beyond one test, so it is done once, and before the dispatch table is
    // rebuilt, as the handlers refer to this class.
    if (Object::GetRTTIByClassID(ContactListener::kClassID) == nullptr)
    {
        RegisterClassCallback(ContactListener::kClassID, &ContactListener::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegistrations();
    }
    RebuildSceneMessageDispatchTable(&RegisterPhysicsHandlers);
    CleanupPhysics();
    InitializePhysics();
    m_Time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Time->ResetToDefaults();
    // The step length that the tests' timings assume: 60 steps are 1.2 seconds.
    m_Time->SetFixedTimestep(0.02f);
    SetManagerBySlot(kTimeManagerSlot, m_Time);
    m_Manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Manager->ResetToDefaults();
    SetManagerBySlot(kPhysicsManagerSlot, m_Manager);
    m_Manager->AwakeAfterLoad(0);
    ContactListener::Log().clear();
}

void PhysicsTest::TearDown()
{
    // Runs first, while both managers are still in their slots for scene objects that are being
    // destroyed.
    SceneObjectTest::TearDown();
    SetManagerBySlot(kPhysicsManagerSlot, nullptr);
    DeleteObject(m_Manager);
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObject(m_Time);
    CleanupPhysics();
    // Undoes the switch set by the failed-kit test before physics is started again; otherwise the
    // failure would carry over to later tests.
    PhysicsKit::SetFoundationCreationFails(false);
    InitializePhysics();
}

GameObject& PhysicsTest::MakeBox(const char* name, const Vector3f& position, const Vector3f& size, Transform* parent)
{
    GameObject& object = MakeObject(name, parent);
    T(object).SetPosition(position);
    AddBox(object, size);
    return object;
}

BoxCollider& PhysicsTest::AddBox(GameObject& gameObject, const Vector3f& size, bool trigger)
{
    auto& box = AddComponent<BoxCollider>(gameObject);
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    // Called last, so the component wakes with its size and trigger flag already set, as after
    // loading.
    box.AwakeAfterLoad(0);
    return box;
}

Rigidbody& PhysicsTest::AddBody(GameObject& gameObject, float mass)
{
    auto& body = AddComponent<Rigidbody>(gameObject);
    body.SetMass(mass);
    body.AwakeAfterLoad(0);
    return body;
}

ContactListener& PhysicsTest::AddListener(GameObject& gameObject, uint32_t mask)
{
    auto& listener = AddComponent<ContactListener>(gameObject);
    listener.mask = mask;
    // The mask is a plain field, so the game object has to be told to collect its messages again.
    gameObject.UpdateSupportedMessages();
    return listener;
}

void PhysicsTest::Step(int count)
{
    for (int i = 0; i < count; ++i)
        m_Manager->FixedUpdate();
}

/*
 * Builds the surroundings of a 2D physics test and records what the engine reports during it.
 * SetUp registers the test classes, points six collision and trigger messages at Record, and
 * installs a new world, time manager and settings, which TearDown removes. Record turns each
 * message reaching a ContactLog2D into an event in one log shared by all receivers, then runs the
 * optional callback. The joint and effector classes add behaviour that a test controls through
 * their fields.
 */
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"

#include <box2d/box2d.h>

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(ContactLog2D, "TestContactLog2D", false)
ROVED_IMPLEMENT_OBJECT_CLASS(TestJoint2D, "TestJoint2D", false)
ROVED_IMPLEMENT_OBJECT_CLASS(TestEffector2D, "TestEffector2D", false)

namespace
{
// The cast to ContactLog2D is unchecked and holds because RegisterPhysics2DHandlers adds this
// handler under that class ID only. A message without data is still logged, with other left empty.
void Record(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto& log = *static_cast<ContactLog2D*>(receiver);
    const MessageIdentifier& message = GetMessageDispatchTable().GetMessage(messageIndex);
    ContactLog2D::Event event{message.messageName, log.GetGameObject().GetName(), "", Vector2f{}, Vector2f{}};
    // Data of this type carries a ContactRecord2D in the object pointer, so it must be tested
    // before the branch that treats the pointer as a Collider2D.
    if (data.type == 100007)
    {
        const auto& record = *reinterpret_cast<const ContactRecord2D*>(data.GetObject());
        // A set reversed flag means the receiver is on side A, so the other collider is B and both
        // vectors change sign: a stored normal of (0, 1) is logged as (0, -1).
        const bool sideA = record.reversed != 0;
        const Collider2D* other = sideA ? record.colliderB : record.colliderA;
        event.other = other->GetGameObject().GetName();
        event.normal = record.normal * (sideA ? -1.0f : 1.0f);
        event.relativeVelocity = record.relativeVelocity * (sideA ? -1.0f : 1.0f);
    }
    else if (Object* other = data.GetObject())
        event.other = static_cast<Collider2D*>(other)->GetGameObject().GetName();
    ContactLog2D::Log().push_back(event);
    // The callback gets a reference into the vector, valid only until the log grows or is cleared,
    // so a callback that keeps the event must copy it.
    if (ContactLog2D::OnMessage())
        ContactLog2D::OnMessage()(ContactLog2D::Log().back());
}

void RegisterPhysics2DHandlers()
{
    InitializeCollider2DClass();
    InitializePhysicsBody2DHandlers();
    for (const MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionExit2D, &kOnCollisionStay2D,
                                             &kOnTriggerEnter2D, &kOnTriggerExit2D, &kOnTriggerStay2D})
        AddClassMessageHandler(ContactLog2D::kClassID, *message, &Record, 0);
}
} // namespace

std::vector<ContactLog2D::Event>& ContactLog2D::Log()
{
    static std::vector<Event> log;
    return log;
}

std::function<void(const ContactLog2D::Event&)>& ContactLog2D::OnMessage()
{
    static std::function<void(const Event&)> callback;
    return callback;
}

int ContactLog2D::Count(const std::string& message, const std::string& receiver)
{
    return int(std::count_if(Log().begin(), Log().end(),
                             [&](const Event& e) { return e.message == message && e.receiver == receiver; }));
}

b2Joint* TestJoint2D::CreateJoint()
{
    auto* body = static_cast<PhysicsBody2D*>(GetGameObject().QueryComponentExactClassID(ClassID::PhysicsBody2D));
    if (body == nullptr || body->GetBody() == nullptr)
        return nullptr;
    b2RevoluteJointDef definition;
    // The anchor is the body's present position, so the joint pins the body where it is and leaves
    // it free only to turn. A torque of zero or less leaves the motor off.
    definition.Initialize(GetPhysics2DWorld()->groundBody, body->GetBody(), body->GetBody()->GetPosition());
    definition.enableMotor = maxMotorTorque > 0.0f;
    definition.motorSpeed = motorSpeed;
    definition.maxMotorTorque = maxMotorTorque;
    return GetPhysics2DWorld()->world->CreateJoint(&definition);
}

namespace
{
std::string CallText(const char* hook, const Effector2DContact& contact)
{
    return std::string(hook) + " " + contact.ownCollider->GetGameObject().GetName() + " " +
           contact.otherCollider->GetGameObject().GetName();
}
} // namespace

bool TestEffector2D::AcceptContact(bool, Collider2D&, Collider2D& other, b2Contact&)
{
    return other.GetGameObject().GetName() != rejected;
}

void TestEffector2D::OnBeginContact(const Effector2DContact& contact)
{
    calls.push_back(CallText("begin", contact));
}

void TestEffector2D::OnPreSolve(const Effector2DContact& contact, Collider2D&, Collider2D&, b2Contact&)
{
    // Calls in a row with the same text are kept once, since a lasting contact is presolved again
    // in each step. Calls for A, A, B, A leave three entries: A, B, A.
    if (calls.empty() || calls.back() != CallText("presolve", contact))
        calls.push_back(CallText("presolve", contact));
}

bool TestEffector2D::IgnoresCollider(const Collider2D& other) const
{
    return other.GetGameObject().GetName() == ignored;
}

void Physics2DTest::SetUp()
{
    SceneObjectTest::SetUp();
    // Class records last for the whole process, so the first test registers them and later ones
    // find ContactLog2D known and skip this block.
    if (Object::GetRTTIByClassID(ContactLog2D::kClassID) == nullptr)
    {
        RegisterPhysicsBody2DClass();
        RegisterEffector2DClass();
        RegisterClassCallback(TestEffector2D::kClassID, &TestEffector2D::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallback(ContactLog2D::kClassID, &ContactLog2D::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallback(TestJoint2D::kClassID, &TestJoint2D::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegistrations();
    }
    RebuildSceneMessageDispatchTable(&RegisterPhysics2DHandlers);
    DestroyPhysics2DModule();
    DestroyPhysics2DWorld();
    CreatePhysics2DModule();
    CreatePhysics2DWorld(Vector2f{0.0f, -9.81f});
    m_Time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Time->ResetToDefaults();
    m_Time->SetFixedTimestep(0.02f);
    SetManagerBySlot(kTimeManagerSlot, m_Time);
    m_Settings = static_cast<Physics2DSettings*>(
        Object::CreateByClassID(ClassID::Physics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Settings->ResetToDefaults();
    SetManagerBySlot(kPhysics2DSettingsSlot, m_Settings);
    m_Settings->AwakeAfterLoad(0);
    ContactLog2D::Log().clear();
    ContactLog2D::OnMessage() = nullptr;
}

void Physics2DTest::TearDown()
{
    // Cleared before the objects go: the callback may capture locals of a test body that has
    // already returned, and must not run for a message sent during destruction.
    ContactLog2D::OnMessage() = nullptr;
    SceneObjectTest::TearDown();
    // Each slot is emptied before its manager is deleted, so a lookup through the slot can't
    // return a dangling pointer.
    SetManagerBySlot(kPhysics2DSettingsSlot, nullptr);
    DeleteObject(m_Settings);
    SetManagerBySlot(kTimeManagerSlot, nullptr);
    DeleteObject(m_Time);
    DestroyPhysics2DWorld();
    DestroyPhysics2DModule();
}

BoxCollider2D& Physics2DTest::AddBox(GameObject& gameObject, const Vector2f& size, bool trigger)
{
    auto& box = AddComponent<BoxCollider2D>(gameObject);
    // Size and trigger flag are set before the awake call, which then sees the final values, as it
    // would after loading.
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    box.AwakeAfterLoad(0);
    return box;
}

GameObject& Physics2DTest::MakeBox(const char* name, const Vector3f& position, const Vector2f& size, bool trigger)
{
    GameObject& object = MakeObject(name);
    T(object).SetPosition(position);
    AddBox(object, size, trigger);
    return object;
}

PolygonCollider2D& Physics2DTest::AddPolygon(GameObject& gameObject, const std::vector<std::vector<Vector2f>>& paths)
{
    auto& polygon = AddComponent<PolygonCollider2D>(gameObject);
    Polygon2D points;
    Vector2fPathsResize(points.GetPaths(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        points.GetPaths()[i].assign(paths[i].begin(), paths[i].end());
    polygon.SetPaths(points);
    polygon.AwakeAfterLoad(0);
    return polygon;
}

PhysicsBody2D& Physics2DTest::AddBody(GameObject& gameObject)
{
    auto& body = AddComponent<PhysicsBody2D>(gameObject);
    body.AwakeAfterLoad(0);
    return body;
}

ContactLog2D& Physics2DTest::AddLog(GameObject& gameObject)
{
    auto& log = AddComponent<ContactLog2D>(gameObject);
    gameObject.UpdateSupportedMessages();
    return log;
}

void Physics2DTest::Step(int count)
{
    for (int i = 0; i < count; ++i)
        Manager().Simulate();
}

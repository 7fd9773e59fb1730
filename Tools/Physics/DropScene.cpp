/*
 * Builds a small physics world for the drop tools: one static floor and any number of falling
 * boxes, in 3D or 2D. StartDropEngine has to run first, because it registers the classes, the
 * message handlers and the managers that the rest relies on. A scene then makes its objects
 * through MakeObject, advances them with Step and folds their poses into a running hash.
 * Collisions travel from the engine's message table to Report, which formats a line for the one
 * listener that the whole process shares. Destroying a scene clears that listener and resets the
 * physics world for the next one.
 */
#include "Tools/Physics/DropScene.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/RegisterPhysicsClasses.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsBody2D.h"
#include "Runtime/Physics2D/RegisterPhysics2DClasses.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
// Global because Report is a plain function that the message table calls, with no scene at hand. A
// second scene alive at the same time would share it.
std::function<void(const std::string&)> gListener;

// Tells the collision messages that reach its game object, with both names.
class DropReporter final : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(DropReporter, Roved::Component, 255)
public:
    DropReporter(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
    uint32_t GetSupportedMessageMask() override { return 2; } // enter and exit
};

// Handles all four collision messages. The payload's type tells the layouts apart: 100007 is a 2D
// contact record and anything else is read as a 3D report, so it must not be registered for a
// message with another payload.
void Report(Object* receiver, int32_t messageIndex, MessageData& data)
{
    if (!gListener)
        return;
    const Roved::Component* other = nullptr;
    if (data.type == 100007)
    {
        const auto& record = *reinterpret_cast<const ContactRecord2D*>(data.GetObject());
        // The message is about the receiver, so the other collider is wanted: B when the record is
        // reversed, otherwise A.
        other = record.reversed != 0 ? record.colliderB : record.colliderA;
    }
    else
    {
        const auto& report = *reinterpret_cast<const ContactReport*>(data.GetObject());
        // Side 0 means that the receiver is collider A, so the other one is B.
        other = report.side == 0 ? report.colliderB : report.colliderA;
    }
    const MessageIdentifier& message = GetMessageDispatchTable().GetMessage(messageIndex);
    // The cast holds because StartDropEngine registers this handler for DropReporter's class only.
    gListener(std::string(message.messageName) + ": " +
              static_cast<DropReporter*>(receiver)->GetGameObject().GetName() + " and " +
              other->GetGameObject().GetName());
}

// Attaches the component but does not awaken it, so that the caller can set its size first and
// then call AwakeAfterLoad.
Roved::Component& AddComponent(GameObject& gameObject, int32_t classID)
{
    auto* component =
        static_cast<Roved::Component*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    component->ResetToDefaults();
    gameObject.AddComponentInternal(component);
    return *component;
}

// A game object with the reporter and a box of the size (x and y only in 2D).
GameObject& MakeObject(const std::string& name, const Vector3f& position, const Vector3f& size,
                       DropScene::Dimensions dimensions)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetName(name.c_str());
    gameObject->AwakeAfterLoad(kAwakeFromCode);
    auto* transform =
        static_cast<Transform*>(Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->ResetToDefaults();
    gameObject->AddComponentInternal(transform);
    // Comes after the transform is attached, so the object is already complete when it becomes
    // active and its position can be set.
    gameObject->Activate();
    transform->SetPosition(position);
    AddComponent(*gameObject, DropReporter::kClassID);
    // Has to follow the reporter's attachment, because the object's message mask is gathered from
    // its components; without it the collision messages would not reach the reporter.
    gameObject->UpdateSupportedMessages();
    if (dimensions == DropScene::Dimensions::k2D)
    {
        auto& box = static_cast<BoxCollider2D&>(AddComponent(*gameObject, ClassID::BoxCollider2D));
        // The size is set before the collider awakens, so its shape is made with the right extent
        // from the start. The z part is not used in 2D.
        box.SetSize(Vector2f{size.x, size.y});
        box.AwakeAfterLoad(kAwakeFromCode);
        return *gameObject;
    }
    auto& box = static_cast<BoxCollider&>(AddComponent(*gameObject, ClassID::BoxCollider));
    box.SetSize(size);
    box.AwakeAfterLoad(kAwakeFromCode);
    return *gameObject;
}

void DestroyTree(GameObject& gameObject)
{
    // Works from the back, so the components go in the reverse of the order they were added: for a
    // box the body, the collider, the reporter and last the transform. Each is detached before it
    // is deleted, so the object never holds a dangling component.
    while (gameObject.GetComponentCount() != 0)
    {
        Roved::Component& component = gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 1);
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentCount() - 1);
        DeleteObject(&component);
    }
    DeleteObject(&gameObject);
}
} // namespace

ROVED_IMPLEMENT_OBJECT_CLASS(DropReporter, "DropReporter", false)

GameObject& MakeDropSceneBox2D(const std::string& name, const Vector3f& position, const Vector2f& size)
{
    // The depth of 1 only fills the vector; the 2D branch ignores it.
    return MakeObject(name, position, Vector3f{size.x, size.y, 1.0f}, DropScene::Dimensions::k2D);
}

void DestroyDropSceneObject(GameObject& gameObject)
{
    DestroyTree(gameObject);
}

void StartDropEngine(bool kit)
{
    // Only the first call in a process has an effect, so its kit value also holds for every later
    // call.
    static bool started = false;
    if (started)
        return;
    started = true;
    StartEngineForTool("roved-physics");
    RegisterRuntimeBaseClasses();
    RegisterRuntimeTransformClasses();
    RegisterRuntimePhysicsClasses();
    RegisterRuntimePhysics2DClasses();
    RegisterPhysicsBody2DClass();
    // Has to be registered before RunClassRegistrations, like the engine's own classes, or the
    // reporter could not be created by its ID.
    RegisterClassCallback(DropReporter::kClassID, &DropReporter::RegisterClass, nullptr, nullptr, nullptr);
    RunClassRegistrations();
    // Set before the physics manager awakens, so that the simulated load failure is in place when
    // the kit is needed.
    PhysicsKit::SetFoundationCreationFails(!kit);
    // The table must exist before handlers are added, and all handlers must be in before
    // BuildMessageDispatchTable.
    CreateMessageDispatchTable();
    RunClassInitializers();
    InitializePhysicsBody2DHandlers();
    for (const MessageIdentifier* message :
         {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionEnter2D, &kOnCollisionExit2D})
        AddClassMessageHandler(DropReporter::kClassID, *message, &Report, 0);
    BuildMessageDispatchTable();
    auto* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time->ResetToDefaults();
    // Each fixed step advances 0.02 s, so 100 steps are two seconds of fall.
    time->SetFixedTimestep(0.02f);
    SetManagerBySlot(kTimeManagerSlot, time);
    auto* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
    CreatePhysics2DModule();
    auto* settings = static_cast<Physics2DSettings*>(
        Object::CreateByClassID(ClassID::Physics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetToDefaults();
    // The settings are put in their slot before they awaken, and the 2D module is created before
    // both.
    SetManagerBySlot(kPhysics2DSettingsSlot, settings);
    settings->AwakeAfterLoad(0);
}

DropScene::DropScene(int32_t boxes, Dimensions dimensions) : m_Dimensions(dimensions)
{
    const bool flat = dimensions == Dimensions::k2D;
    // Centred at y = -0.5 with a height of 1, so its top is at y = 0. It gets no body and stays
    // put, and it is always entry 0 of m_Objects.
    m_Objects.push_back(&MakeObject("Floor", Vector3f{0.0f, -0.5f, 0.0f}, Vector3f{10.0f, 1.0f, 10.0f}, dimensions));
    for (int32_t i = 0; i < boxes; ++i)
    {
        // Ten columns from -2.25 to 2.25, 0.5 apart, which leaves gaps of 0.3 between boxes of
        // 0.2.
        const float column = (float(i % 10) - 4.5f) * 0.5f;
        const float row = float((i / 10) % 10);
        // A single box falls on the centre line. Otherwise box 123 has column 3, row 2 and hundred
        // 1: in 3D it starts at (-0.75, 3.5, -1.25), in 2D at (-0.75, 6.6). Ten 2D rows of 0.3
        // fill exactly the 3.0 between hundreds, so the grid continues evenly upwards.
        const Vector3f position =
            boxes == 1 ? Vector3f{0.0f, 3.0f, 0.0f}
            : flat     ? Vector3f{column, 3.0f + row * 0.3f + float(i / 100) * 3.0f, 0.0f}
                       : Vector3f{column, 3.0f + float(i / 100) * 0.5f, (row - 4.5f) * 0.5f};
        GameObject& box = MakeObject("Box " + std::to_string(i), position, Vector3f{0.2f, 0.2f, 0.2f}, dimensions);
        auto& body = AddComponent(box, flat ? ClassID::PhysicsBody2D : ClassID::Rigidbody);
        // The body awakens last, when the box already has its collider and position.
        body.AwakeAfterLoad(kAwakeFromCode);
        m_Objects.push_back(&box);
    }
}

DropScene::~DropScene()
{
    // Cleared first, so that a message sent while the objects go away cannot call into a listener
    // whose captures may be gone.
    gListener = nullptr;
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyTree(**it);
    // Follows the removal of all objects, since the world is renewed only once it is empty; the
    // next scene then does not inherit state from this one.
    if (m_Dimensions == Dimensions::k2D)
        RecreateEmptyPhysics2DWorld();
    else
        RecreateSceneIfEmpty();
}

void DropScene::Step()
{
    if (m_Dimensions == Dimensions::k2D)
        GetPhysics2DManager()->Simulate();
    else
        GetManager().FixedUpdate();
    // Starts at 1 to leave out the floor, which does not move.
    for (size_t i = 1; i < m_Objects.size(); ++i)
    {
        const Transform& transform = *m_Objects[i]->GetTransform();
        const Vector3f position = transform.GetPosition();
        const Quaternionf rotation = transform.GetRotation();
        // Seven floats without padding, 28 bytes a box, so the loop hashes nothing but pose data.
        float pose[7] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
        const auto* bytes = reinterpret_cast<const uint8_t*>(pose);
        // Xor and multiply byte by byte, with unsigned wraparound. The result depends on the order
        // of boxes and steps and on the exact bits, so even 0.0 and -0.0 give different hashes.
        for (size_t b = 0; b < sizeof(pose); ++b)
            m_Hash = (m_Hash ^ bytes[b]) * 1099511628211ull;
    }
}

Vector3f DropScene::GetBoxPosition(int32_t index) const
{
    // Skips the floor at entry 0. The index is not checked and must be from 0 to the number of
    // boxes less one.
    return m_Objects[size_t(index) + 1]->GetTransform()->GetPosition();
}

void DropScene::SetMessageListener(std::function<void(const std::string&)> listener)
{
    gListener = std::move(listener);
}

PhysicsManager& DropScene::GetManager() const
{
    return GetPhysicsManager();
}

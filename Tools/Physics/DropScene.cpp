#include "Tools/Physics/DropScene.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/RegisterPhysicsClasses.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
std::function<void(const std::string&)> gListener;

// Tells the collision messages that reach its game object, with both names.
class DropReporter final : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(DropReporter, Roved::Component, 255)
public:
    DropReporter(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
    uint32_t GetSupportedMessageMask() override { return 2; } // enter and exit
};

void Report(Object* receiver, int32_t messageIndex, MessageData& data)
{
    if (!gListener)
        return;
    const auto& report = *reinterpret_cast<const ContactReport*>(data.GetObject());
    const Collider* other = report.side == 0 ? report.colliderB : report.colliderA;
    const MessageIdentifier& message = GetMessageDispatchTable().GetMessage(messageIndex);
    gListener(std::string(message.messageName) + ": " +
              static_cast<DropReporter*>(receiver)->GetGameObject().GetName() + " and " +
              other->GetGameObject().GetName());
}

GameObject& MakeObject(const std::string& name, const Vector3f& position, const Vector3f& size)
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
    gameObject->Activate();
    transform->SetPosition(position);
    auto add = [&](int32_t classID) -> Object&
    {
        auto* component =
            static_cast<Roved::Component*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        component->ResetToDefaults();
        gameObject->AddComponentInternal(component);
        return *component;
    };
    auto& reporter = static_cast<DropReporter&>(add(DropReporter::kClassID));
    (void)reporter;
    gameObject->UpdateSupportedMessages();
    auto& box = static_cast<BoxCollider&>(add(ClassID::BoxCollider));
    box.SetSize(size);
    box.AwakeAfterLoad(kAwakeFromCode);
    return *gameObject;
}

void DestroyTree(GameObject& gameObject)
{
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

void StartDropEngine(bool kit)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    SetCurrentThreadAsMainThread();
    static const char* const kArguments[] = {"roved-physics"};
    SetCommandLine(1, kArguments);
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    RegisterRuntimeBaseClasses();
    RegisterRuntimeTransformClasses();
    RegisterRuntimePhysicsClasses();
    RegisterClassCallback(DropReporter::kClassID, &DropReporter::RegisterClass, nullptr, nullptr, nullptr);
    RunClassRegistrations();
    PhysicsKit::SetFoundationCreationFails(!kit);
    CreateMessageDispatchTable();
    RunClassInitializers();
    for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit})
        AddClassMessageHandler(DropReporter::kClassID, *message, &Report, 0);
    BuildMessageDispatchTable();
    auto* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time->ResetToDefaults();
    time->SetFixedTimestep(0.02f);
    SetManagerBySlot(kTimeManagerSlot, time);
    auto* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
}

DropScene::DropScene(int32_t boxes)
{
    m_Objects.push_back(&MakeObject("Floor", Vector3f{0.0f, -0.5f, 0.0f}, Vector3f{10.0f, 1.0f, 10.0f}));
    for (int32_t i = 0; i < boxes; ++i)
    {
        const Vector3f position = boxes == 1 ? Vector3f{0.0f, 3.0f, 0.0f}
                                             : Vector3f{(float(i % 10) - 4.5f) * 0.5f, 3.0f + float(i / 100) * 0.5f,
                                                        (float((i / 10) % 10) - 4.5f) * 0.5f};
        GameObject& box = MakeObject("Box " + std::to_string(i), position, Vector3f{0.2f, 0.2f, 0.2f});
        auto* body = static_cast<Rigidbody*>(
            Object::CreateByClassID(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
        body->ResetToDefaults();
        box.AddComponentInternal(body);
        body->AwakeAfterLoad(kAwakeFromCode);
        m_Objects.push_back(&box);
    }
}

DropScene::~DropScene()
{
    gListener = nullptr;
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyTree(**it);
    RecreateSceneIfEmpty();
}

void DropScene::Step()
{
    GetManager().FixedUpdate();
    for (size_t i = 1; i < m_Objects.size(); ++i)
    {
        const Transform& transform = *m_Objects[i]->GetTransform();
        const Vector3f position = transform.GetPosition();
        const Quaternionf rotation = transform.GetRotation();
        float pose[7] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
        const auto* bytes = reinterpret_cast<const uint8_t*>(pose);
        for (size_t b = 0; b < sizeof(pose); ++b)
            m_Hash = (m_Hash ^ bytes[b]) * 1099511628211ull;
    }
}

Vector3f DropScene::GetBoxPosition(int32_t index) const
{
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

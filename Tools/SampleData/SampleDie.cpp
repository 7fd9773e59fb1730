// The sample's physics: a die (a 0.2-unit rigid box, not drawn) dropped from
// y = 3 onto a static floor; its script Sample.Die logs the fixed step it lands in.

#include "Game/Sample/Die.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace
{
constexpr int64_t kFloorID = 600;
constexpr int64_t kDieID = 610;

// The game object with its transform and box; the caller adds the rest, then
// places it (the transform joins its hierarchy when its game object activates).
GameObject& AddBoxObject(FixtureFileBuilder& level, int64_t id, const char* name, const Vector3f& size)
{
    auto* gameObject = level.Add<GameObject>(id);
    gameObject->SetName(name);
    gameObject->AttachComponentNoAwake(level.Add<Transform>(id + 1));
    auto* box = level.Add<BoxCollider>(id + 2);
    box->SetSize(size);
    gameObject->AttachComponentNoAwake(box);
    return *gameObject;
}

void Place(GameObject& gameObject, const Vector3f& position)
{
    gameObject.Activate();
    gameObject.GetTransform()->SetLocalPosition(position);
}
} // namespace

void AddSampleDieScene(FixtureFileBuilder& level, MonoScript& dieScript)
{
    Place(AddBoxObject(level, kFloorID, "Floor", Vector3f{10.0f, 1.0f, 10.0f}), Vector3f{0.0f, -0.5f, 0.0f});
    GameObject& die = AddBoxObject(level, kDieID, "Die", Vector3f{0.2f, 0.2f, 0.2f});
    die.AttachComponentNoAwake(level.Add<Rigidbody>(kDieID + 3));
    auto* behaviour = level.Add<MonoBehaviour>(kDieID + 4);
    behaviour->SetScript(PPtr<MonoScript>(&dieScript));
    die.AttachComponentNoAwake(behaviour);
    Place(die, Vector3f{0.0f, 3.0f, 0.0f});
}

/*
 * Checks the managed side of 2D physics: how a native contact record becomes a managed collision,
 * which transform a collision or ray hit reports, and what queries and collider setters do when
 * called through the managed classes. Each test starts the scripting runtime first, because the
 * wrappers rely on the class mapping set up there. Native objects come from the fixture's helpers,
 * ManagedOf turns them into managed ones, and the tests compare results across that border.
 */
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
// The scripting runtime with the managed classes of the 2D components mapped.
void StartScripting()
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::Collider2D, ri2var::ClassOf<RovedEngine::Collider2D>());
    SetScriptingClassForClassID(ClassID::BoxCollider2D, ri2var::ClassOf<RovedEngine::BoxCollider2D>());
    SetScriptingClassForClassID(ClassID::PhysicsBody2D, ri2var::ClassOf<RovedEngine::Rigidbody2D>());
    SetScriptingClassForClassID(ClassID::Transform, ri2var::ClassOf<RovedEngine::Transform>());
    SetScriptingClassForClassID(ClassID::GameObject, ri2var::ClassOf<RovedEngine::GameObject>());
}

// The cast is unchecked, so T has to be the class mapped for the object's class ID or one of its
// bases; a box may be asked for as Collider2D or as BoxCollider2D.
template <typename T> T* ManagedOf(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// The query result is dereferenced without a test, so the object must already own a box collider.
Collider2D& BoxOf(GameObject& object)
{
    return *static_cast<Collider2D*>(object.QueryComponentExactClassID(ClassID::BoxCollider2D));
}
} // namespace

TEST_F(Physics2DTest, TheManagedCollision2DTellsOfTheOtherSide)
{
    StartScripting();
    GameObject& a = MakeBox("A", Vector3f{0, 0, 0});
    GameObject& b = MakeBox("B", Vector3f{0, 1, 0});
    ContactRecord2D record;
    record.colliderA = &BoxOf(a);
    record.colliderB = &BoxOf(b);
    record.pointCount = 1;
    record.points[0] = Vector2f{0.5f, 0.5f};
    record.normal = Vector2f{0, 1};
    record.relativeVelocity = Vector2f{0, -2};
    record.enabled = 1;
    struct Case
    {
        uint8_t reversed;
        const char* other;
        float normalY, velocityY;
    };
    // Reversed 1 makes B the other side and negates both vectors: normal y 1 becomes -1 and
    // velocity y -2 becomes 2. Reversed 0 names A and passes both through unchanged.
    for (const Case& c : {Case{1, "B", -1.0f, 2.0f}, Case{0, "A", 1.0f, -2.0f}})
    {
        record.reversed = c.reversed;
        auto* collision = reinterpret_cast<RovedEngine::Collision2D*>(CollisionListener2D::CreateCollision2D(record));
        ASSERT_NE(nullptr, collision);
        EXPECT_EQ(nullptr, collision->m_Rigidbody);
        EXPECT_EQ(c.velocityY, collision->m_RelativeVelocity.y) << c.other;
        ASSERT_EQ(1, collision->m_Contacts->Length());
        EXPECT_EQ(c.normalY, (*collision->m_Contacts)[0].m_Normal.y) << c.other;
        EXPECT_EQ(0.5f, (*collision->m_Contacts)[0].m_Point.x);
        EXPECT_TRUE(collision->get_enabled());
        EXPECT_EQ(std::string(c.other), ri2var::StringToUTF8(collision->get_gameObject()->get_name()));
    }
}

TEST_F(Physics2DTest, CollisionsWhoseBodyDiedNameTheCollidersTransform)
{
    StartScripting();
    GameObject& a = MakeBox("A", Vector3f{0, 0, 0});
    auto* managedCollider = ManagedOf<RovedEngine::Collider2D>(&BoxOf(a));
    auto* collision = ri2var::New<RovedEngine::Collision2D>();
    collision->m_Rigidbody = ri2var::New<RovedEngine::Rigidbody2D>(); // bound to nothing: dead
    collision->m_Collider = managedCollider;
    EXPECT_EQ(managedCollider->get_transform().Get(), collision->get_transform().Get());

    auto* collision3D = ri2var::New<RovedEngine::Collision>();
    collision3D->m_Rigidbody = ri2var::New<RovedEngine::Rigidbody>();
    collision3D->m_Collider = nullptr;
    // rfind with start 0 can match only at the very beginning, so a result of 0 means the text
    // starts with the exception's type name, whatever message follows.
    EXPECT_EQ(0u, ManagedExceptionOf([&] { collision3D->get_transform(); }).rfind("System.NullReferenceException", 0));
}

TEST_F(Physics2DTest, AHitsTransformIsItsBodysBeforeItsColliders)
{
    StartScripting();
    GameObject& parent = MakeObject("Parent");
    AddBody(parent);
    GameObject& child = MakeObject("Child", &T(parent));
    T(child).SetLocalPosition(Vector3f{3, 0, 0});
    AddBox(child);
    RovedEngine::RaycastHit2D hit{};
    // A zeroed hit has no collider, and its getters answer null instead of raising.
    EXPECT_EQ(nullptr, hit.get_transform());
    EXPECT_EQ(nullptr, hit.get_rigidbody());
    hit.m_Collider = ManagedOf<RovedEngine::Collider2D>(&BoxOf(child));
    // The collider sits on the child, but the only body above it is the parent's, so the parent's
    // transform is the answer.
    EXPECT_EQ(ManagedOf<RovedEngine::Transform>(&T(parent)), hit.get_transform());

    const RovedEngine::RaycastHit2D found =
        RovedEngine::Physics2D::Raycast(RovedEngine::Vector2{0, 0}, RovedEngine::Vector2{1, 0}, 10.0f, -1);
    EXPECT_EQ(hit.m_Collider, found.m_Collider);
    // The box is centred on x 3 with a half width of 0.5, so the ray from the origin enters it at
    // 2.5.
    EXPECT_NEAR(2.5f, found.point.x, 1e-3f);
}

TEST_F(Physics2DTest, ManagedQueriesWithoutHitsGiveEmptyResults)
{
    StartScripting();
    MakeBox("Far", Vector3f{50, 50, 0});
    RovedEngine::Ray ray{};
    ray.origin = RovedEngine::Vector3{0, 0, -10};
    ray.direction = RovedEngine::Vector3{0, 0, 1};
    auto* hits = RovedEngine::Physics2D::GetRayIntersectionAll(ray, 100.0f, -1);
    // No hit still yields an array, of length 0, so callers can loop over it without a null test.
    ASSERT_NE(nullptr, hits);
    EXPECT_EQ(0, hits->Length());
    const RovedEngine::RaycastHit2D none =
        RovedEngine::Physics2D::Raycast(RovedEngine::Vector2{0, 0}, RovedEngine::Vector2{1, 0}, 10.0f, -1);
    EXPECT_EQ(nullptr, none.m_Collider);
}

TEST_F(Physics2DTest, ManagedCollidersSetOffsetAndSizeAndRaiseOnceDestroyed)
{
    StartScripting();
    GameObject& object = MakeBox("Box", Vector3f{0, 0, 0});
    auto* managed = ManagedOf<RovedEngine::BoxCollider2D>(&BoxOf(object));
    ASSERT_NE(nullptr, managed);
    managed->set_size(RovedEngine::Vector2{0, 5});
    // The width of 0 is raised to 0.0001 while the height of 5 is kept: each axis has its own
    // lower limit.
    EXPECT_EQ((Vector2f{0.0001f, 5}), static_cast<BoxCollider2D&>(BoxOf(object)).GetSize());
    managed->set_offset(RovedEngine::Vector2{1, 2});
    EXPECT_EQ(2.0f, managed->get_offset().y);
    EXPECT_EQ(nullptr, managed->get_attachedRigidbody());
    auto* dead = ri2var::New<RovedEngine::BoxCollider2D>();
    EXPECT_EQ(0u, ManagedExceptionOf([&] { dead->get_offset(); }).rfind("System.NullReferenceException", 0));
}

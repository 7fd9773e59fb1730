/*
 * Builds small object trees and checks the transforms in them against matrix products, literal
 * poses and recorded messages. Objects come from the fixture's MakeObject, and T gives an object's
 * transform; the tests then set values, reparent or reorder, and compare what the getters return.
 * ExpectTreeConsistent follows most structural moves, because the parent links, the child lists
 * and the shared hierarchy record have to agree. The message log is shared state, so tests that
 * read it clear it just before the change they measure. Tests that need a fresh world inside one
 * body call TearDown and then SetUp themselves, leaving a live fixture for the framework's own
 * TearDown.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// ---- Fixture ----

namespace
{
using TransformHierarchyTest = SceneObjectTest;

// An absolute tolerance, not a relative one. Near 100, the largest coordinate used here,
// neighbouring floats are about 7.6e-6 apart, so it allows a single step there; much larger
// coordinates would need a wider one.
constexpr float kTolerance = 1e-5f;

// The axis has to be of unit length, or the result is not a unit quaternion and the dot product in
// ExpectSameRotation no longer compares angles.
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    // Dividing by 360 instead of 180 gives half the angle in radians: 90 degrees becomes 0.785398,
    // so a turn about y is (0, 0.7071, 0, 0.7071).
    const float half = degrees * 3.14159265358979f / 360.0f;
    const float s = std::sin(half);
    return Quaternionf{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// The checks are non-fatal, so one call can report all three components. The text names the table
// row, which a failure inside a loop would not show otherwise.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
}

// Quaternions q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, const std::string& what)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // absolute value folds q and -q together. A tolerance of 1e-5 on that cosine admits about half
    // a degree.
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), kTolerance) << what;
}

// Returns one entry per message in the order logged, so comparing the vector checks how many
// messages came as well as their bits; an empty vector means none was sent. Receivers are told
// apart by name alone, so the objects of a test need different names.
std::vector<int64_t> ChangeBitsOf(const std::string& receiver)
{
    std::vector<int64_t> bits;
    for (const MessageRecorder::Event& event : MessageRecorder::Log())
    {
        if (event.what == "OnTransformChanged" && event.receiver == receiver)
            bits.push_back(event.value);
    }
    return bits;
}
} // namespace

// ---- World values ----

TEST(TransformScaleTest, ClassificationAndChainTypes)
{
    struct Case
    {
        Vector3f scale;
        TransformType expected;
    };
    // An odd number of negative components decides the class before uniformity does: (-1, -1, -1)
    // has three equal values and is still expected as type 6, not as UniformScale.
    const Case cases[] = {
        {{1.00005f, 1.00012f, 1.00008f}, NoScale}, // uniform; only y is more than 1e-4 away from 1
        {{1, 1, 1}, NoScale},
        {{2, 2, 2}, UniformScale},
        {{1, 2, 1}, NonUniformScale},
        {{-1, 1, 1}, TransformType(6)},
        {{-0.0f, 1, 1}, TransformType(6)}, // -0 counts as negative
        {{-1, -1, -1}, TransformType(6)},
        {{-1, -1, 1}, NonUniformScale}, // an even number of negatives, not uniform
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ClassifyScale(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;

    // A zero quaternion has no length to divide by, so it must become the identity and not NaN.
    // The next line has length 2 and is scaled down to the same value; both comparisons are exact.
    EXPECT_EQ((Quaternionf{0, 0, 0, 1}), NormalizeStoredRotation(Quaternionf{0, 0, 0, 0}));
    EXPECT_EQ((Quaternionf{0, 0, 0, 1}), NormalizeStoredRotation(Quaternionf{0, 0, 0, 2}));
}

// The product of the two local matrices is the reference for position, points and vectors. The
// rotation and the type are listed per row, because a matrix that also holds scale or a mirror
// does not give them directly.
TEST_F(TransformHierarchyTest, WorldValuesFollowTheChainFormulas)
{
    struct Case
    {
        const char* name;
        Vector3f parentPosition;
        Quaternionf parentRotation;
        Vector3f parentScale;
        Vector3f childPosition;
        Quaternionf childRotation;
        Vector3f childScale;
        Quaternionf expectedWorldRotation;
        TransformType expectedType;
    };
    const Vector3f up{0, 1, 0};
    const Vector3f right{1, 0, 0};
    // A mirror on x reverses turns about y but keeps turns about x, hence -90 for the first
    // mirrored row and +90 for the second. In "two mirrors cancel" the scales multiply to 1, yet
    // the expected type is NonUniformScale, so the type cannot be judged from the resulting
    // matrix. In "uniform parent" the child's (1, 0, 0) is doubled, turned to (0, 0, -2) and moved
    // to (5, 0, -2).
    const Case cases[] = {
        {"identity", {}, {}, {1, 1, 1}, {1, 2, 3}, {}, {1, 1, 1}, {}, NoScale},
        {"uniform parent",
         {5, 0, 0},
         AxisAngle(up, 90),
         {2, 2, 2},
         {1, 0, 0},
         {},
         {1, 1, 1},
         AxisAngle(up, 90),
         UniformScale},
        {"mirrored parent, child about y",
         {0, 1, 0},
         {},
         {-1, 1, 1},
         {2, 0, 0},
         AxisAngle(up, 90),
         {1, 1, 1},
         AxisAngle(up, -90),
         TransformType(6)},
        {"mirrored parent, child about x",
         {},
         {},
         {-1, 1, 1},
         {0, 0, 1},
         AxisAngle(right, 90),
         {1, 1, 1},
         AxisAngle(right, 90),
         TransformType(6)},
        {"two mirrors cancel", {}, {}, {-1, 1, 1}, {}, {}, {-1, 1, 1}, {}, NonUniformScale},
        {"non-uniform under rotation",
         {1, 2, 3},
         AxisAngle(Vector3f{0, 0, 1}, 30),
         {1, 3, 2},
         {0.5f, -1, 2},
         AxisAngle(right, 45),
         {2, 2, 2},
         AxisAngle(Vector3f{0, 0, 1}, 30) * AxisAngle(right, 45),
         NonUniformScale},
        // Every quaternion component non-zero, so each term of the rotation reaches the position.
        {"skewed axis under non-uniform scale",
         {-2, 0.5f, 4},
         AxisAngle(Vector3f{0.267261f, 0.534522f, 0.801784f}, 50),
         {1.5f, 0.5f, 2},
         {0.75f, -1.25f, 3},
         AxisAngle(Vector3f{0.801784f, -0.267261f, 0.534522f}, 20),
         {1, 1, 1},
         AxisAngle(Vector3f{0.267261f, 0.534522f, 0.801784f}, 50) *
             AxisAngle(Vector3f{0.801784f, -0.267261f, 0.534522f}, 20),
         NonUniformScale},
    };
    for (const Case& c : cases)
    {
        GameObject& parent = MakeObject("Parent");
        GameObject& child = MakeObject("Child", &T(parent));
        // The child is already linked to the parent, so both calls set local values and no pose is
        // converted by a reparenting.
        T(parent).SetLocalTRS(c.parentPosition, c.parentRotation, c.parentScale);
        T(child).SetLocalTRS(c.childPosition, c.childRotation, c.childScale);

        // The full matrix is the product of the two local matrices.
        Matrix4x4f expected;
        // The parent's matrix stands on the left: a point goes through the child's scale, rotation
        // and position first and through the parent's afterwards. Swapping the two changes the
        // result as soon as the parent turns or scales.
        MultiplyMatrices4x4(MatrixFromTRS(c.parentPosition, c.parentRotation, c.parentScale),
                            MatrixFromTRS(c.childPosition, c.childRotation, c.childScale), expected);
        EXPECT_TRUE(CompareApproximately(expected, T(child).GetLocalToWorldMatrix(), kTolerance)) << c.name;
        ExpectNear(expected.GetPosition(), T(child).GetPosition(), c.name);
        ExpectSameRotation(c.expectedWorldRotation, T(child).GetRotation(), c.name);
        EXPECT_EQ(c.expectedType, T(child).GetWorldTransformType()) << c.name;

        // This works because no row has a zero scale component; a singular matrix has no inverse,
        // and the next test covers that case.
        Matrix4x4f roundTrip;
        MultiplyMatrices4x4(T(child).GetLocalToWorldMatrix(), T(child).GetWorldToLocalMatrix(), roundTrip);
        EXPECT_TRUE(CompareApproximately(Matrix4x4f(), roundTrip, kTolerance)) << c.name;

        // The vector forms leave the translation out, so point and vector results differ wherever
        // a position is set. The two inverse checks feed the forward result back in and need no
        // expected value of their own.
        const Vector3f point{0.25f, -2.0f, 1.5f};
        ExpectNear(expected.MultiplyPoint3(point), T(child).TransformPoint(point), c.name);
        ExpectNear(expected.MultiplyVector3(point), T(child).TransformVector(point), c.name);
        ExpectNear(point, T(child).InverseTransformPoint(T(child).TransformPoint(point)), c.name);
        ExpectNear(point, T(child).InverseTransformVector(T(child).TransformVector(point)), c.name);

        // Setting the world rotation it already has keeps the local rotation.
        const Quaternionf local = T(child).GetLocalRotation();
        T(child).SetRotation(T(child).GetRotation());
        ExpectSameRotation(local, T(child).GetLocalRotation(), c.name);
        // Each row gets a new world. The references parent and child must not be used past this
        // point, since they belong to the torn-down one.
        TearDown();
        SetUp();
    }
}

TEST_F(TransformHierarchyTest, DirectionsIgnoreScaleButNotItsSignAndTinyScalesDivideByOne)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child", &T(parent));
    // The three components cover a mirrored, a plain and a zero scale. Only the sign may reach a
    // direction: neither the 3 nor the 2 may change its length.
    T(parent).SetLocalScale(Vector3f{-3, 2, 0});
    T(child).SetLocalRotation(AxisAngle(Vector3f{0, 0, 1}, 90));
    // The child turns (1, 0, 0) to (0, 1, 0); the parent flips nothing on y and
    // leaves the zero-scaled z alone.
    ExpectNear(Vector3f{0, 1, 0}, T(child).TransformDirection(Vector3f{1, 0, 0}), "direction");
    // The child turns (0, -1, 0) to (1, 0, 0) and the parent's negative x makes it (-1, 0, 0).
    // Multiplying by -3 gives (3, 0, 0), which holds only if the direction kept length 1.
    ExpectNear(Vector3f{3, 0, 0}, T(child).TransformDirection(Vector3f{0, -1, 0}) * -3.0f, "flipped x");

    // With x scaled by 0, the inverse divides (4, 2, 2) by (1, 2, 2) and gives (4, 1, 1); a
    // division by the real 0 would give infinity.
    T(parent).SetLocalScale(Vector3f{0, 2, 2});
    T(child).SetLocalRotation(Quaternionf{});
    ExpectNear(Vector3f{4, 1, 1}, T(child).InverseTransformPoint(Vector3f{4, 2, 2}), "x divided by 1, not 0");

    // A singular world matrix inverts to the identity 3x3 part.
    Matrix4x4f worldToLocal = T(child).GetWorldToLocalMatrix();
    // The tolerance of 0 asks for the exact identity. Neither object has had a position set, so
    // the translation part is zero as well.
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(), worldToLocal, 0.0f));
}

// ---- Reparenting and storage ----

TEST_F(TransformHierarchyTest, ReparentingKeepsTheWorldPoseOrTheLocalValues)
{
    GameObject& parent = MakeObject("Parent");
    T(parent).SetLocalTRS(Vector3f{10, 0, 0}, AxisAngle(Vector3f{0, 1, 0}, 90), Vector3f{2, 2, 2});
    GameObject& child = MakeObject("Child");
    T(child).SetLocalTRS(Vector3f{1, 2, 3}, AxisAngle(Vector3f{1, 0, 0}, 30), Vector3f{1, 1, 1});

    // Keeping the world pose means new local values. The parent doubles sizes, so the child's
    // local scale has to become 0.5 for 0.5 * 2 to give the old 1.
    ASSERT_TRUE(T(child).SetParent(&T(parent), Transform::kWorldPositionStays));
    ExpectNear(Vector3f{1, 2, 3}, T(child).GetPosition(), "world position kept");
    ExpectSameRotation(AxisAngle(Vector3f{1, 0, 0}, 30), T(child).GetRotation(), "world rotation kept");
    ExpectNear(Vector3f{0.5f, 0.5f, 0.5f}, T(child).GetLocalScale(), "local scale halved");
    ExpectNear(Vector3f{1, 1, 1}, T(child).GetLossyScale(), "lossy scale kept");
    ExpectTreeConsistent(T(parent));

    GameObject& other = MakeObject("Other");
    T(other).SetLocalPosition(Vector3f{0, 100, 0});
    // Under the first parent the kept world position (1, 2, 3) became the local (-1.5, 1, -4.5).
    // The second parent only shifts by 100 on y, so keeping the local values puts the child at
    // (-1.5, 101, -4.5).
    const Vector3f local = T(child).GetLocalPosition();
    ASSERT_TRUE(T(child).SetParent(&T(other), Transform::kLocalPositionStays));
    ExpectNear(local, T(child).GetLocalPosition(), "local kept");
    ExpectNear(local + Vector3f{0, 100, 0}, T(child).GetPosition(), "world follows the new parent");
    ExpectTreeConsistent(T(other));
    // The old tree is checked too, since the child has to be gone from it as well as present in
    // the new one.
    ExpectTreeConsistent(T(parent));
}

TEST_F(TransformHierarchyTest, RefusedReparentingChangesNothing)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child", &T(parent));
    GameObject& grandchild = MakeObject("Grandchild", &T(child));
    AddRecorder(parent);
    AddRecorder(child);
    // Building the tree and adding the recorders may already have logged messages; the emptiness
    // check below is about the SetParent calls alone.
    MessageRecorder::Log().clear();

    EXPECT_TRUE(T(child).SetParent(&T(parent))); // the current parent: true, nothing sent
    // The grandchild is a descendant of the parent, so accepting this would close a loop; the next
    // line is the shortest such loop.
    EXPECT_FALSE(T(parent).SetParent(&T(grandchild)));
    EXPECT_FALSE(T(parent).SetParent(&T(parent)));
    EXPECT_TRUE(MessageRecorder::Log().empty());
    EXPECT_EQ(nullptr, T(parent).GetParent());
    ASSERT_EQ(1u, T(parent).GetChildrenCount());
    ExpectTreeConsistent(T(parent));

    // During an activation change of the parent the hierarchy is locked.
    GameObject& stranger = MakeObject("Stranger");
    // The cast relies on class ID 250 finding the recorder that AddRecorder put on this object
    // above.
    MessageRecorder& recorder = *static_cast<MessageRecorder*>(parent.QueryComponentExactClassID(250));
    // Starts as true, so the expectation also fails when the callback never runs. The lambda holds
    // references to locals, which is sound because SetActive calls it before this test returns.
    bool result = true;
    recorder.onDeactivated = [&](MessageRecorder&, int32_t) { result = T(stranger).SetParent(&T(parent)); };
    LogCapture log;
    parent.SetActive(false);
    EXPECT_FALSE(result);
    EXPECT_EQ(1,
              log.CountContaining("Cannot change GameObject hierarchy while activating or deactivating the parent."));
}

TEST_F(TransformHierarchyTest, StorageStaysConsistentThroughMovesSplitsAndGrowth)
{
    // Seven transforms built in one record of capacity 7, as loading builds them.
    GameObject& root = MakeObject("Root");
    // Index 0 is the root and 1 to 6 are A to F; the moves below address them by these numbers.
    std::vector<GameObject*> members{&root};
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        members.push_back(&MakeObject(name, &T(root)));
    // Releasing the record and building it again from the root sizes it to the tree, which is
    // where the capacity of exactly 7 comes from. Growth one object at a time need not end there.
    WriteBackAndRelease(T(root));
    RebuildFromRoot(T(root));
    ASSERT_EQ(7u, T(root).GetHierarchy()->capacity);

    // Two leave: five remain in the record of seven.
    ASSERT_TRUE(T(*members[5]).SetParent(nullptr));
    ASSERT_TRUE(T(*members[6]).SetParent(nullptr));
    ExpectTreeConsistent(T(root));
    ExpectTreeConsistent(T(*members[5]));
    EXPECT_EQ(7u, T(root).GetHierarchy()->capacity);

    // A subtree of three moves in: 5 + 3 > 7, so the record grows to 16.
    GameObject& moved = MakeObject("Moved");
    MakeObject("MovedChild", &T(moved));
    // This one hangs under F, which is now a root of its own, so it does not count towards the
    // moved subtree: that is Moved, MovedChild and Third. It travels later, when F itself moves.
    MakeObject("MovedGrandchild", &T(*members[members.size() - 1]));
    GameObject& third = MakeObject("Third", &T(moved));
    (void)third;
    ASSERT_TRUE(T(moved).SetParent(&T(*members[2])));
    EXPECT_EQ(16u, T(root).GetHierarchy()->capacity);
    ExpectTreeConsistent(T(root));

    // Moves inside one record, sibling reorders and a subtree leaving a record.
    ASSERT_TRUE(T(*members[1]).SetParent(&T(moved)));
    ExpectTreeConsistent(T(root));
    T(*members[3]).SetSiblingIndex(0);
    ExpectTreeConsistent(T(root));
    T(moved).SetSiblingIndex(-1);
    ExpectTreeConsistent(T(root));
    // F comes from a record of its own and brings MovedGrandchild along. The root's tree now has
    // ten members.
    ASSERT_TRUE(T(*members[6]).SetParent(&T(*members[1])));
    ExpectTreeConsistent(T(root));
    // Six leave together: Moved, MovedChild, Third, A, F and MovedGrandchild. Root, B, C and D
    // stay behind.
    ASSERT_TRUE(T(moved).SetParent(nullptr));
    ExpectTreeConsistent(T(root));
    ExpectTreeConsistent(T(moved));
    // The former root goes below F, whose chain runs through A up to Moved, so Moved is the root
    // of all ten again.
    ASSERT_TRUE(T(root).SetParent(&T(*members[6])));
    ExpectTreeConsistent(T(moved));
    EXPECT_EQ(&T(moved), &T(root).GetRoot());
}

// ---- Change dispatch ----

TEST_F(TransformHierarchyTest, ChangeBitsReachTheSubtree)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child", &T(parent));
    GameObject& grandchild = MakeObject("Grandchild", &T(child));
    AddRecorder(parent);
    AddRecorder(child);
    AddRecorder(grandchild);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::vector<int64_t> parent, child, grandchild;
    };
    const Vector3f moved{1, 2, 3};
    // In these rows a change with bit 0x01 arrives one level down with 0x10 added: 0x01 becomes
    // 0x11 and 0x0B becomes 0x1B. A rotation's 0x02 arrives as it is. Bits a transform already has
    // pending are joined in, so the first row gives the child 0x01 | 0x02 = 0x03.
    const Case cases[] = {
        // A deferred change of the child meets a notifying change of its parent.
        {"deferred then notified",
         [&]
         {
             T(child).SetLocalPositionNoNotify(Vector3f{5, 0, 0});
             T(parent).SetLocalRotation(AxisAngle(Vector3f{0, 1, 0}, 10));
         },
         {0x02},
         {0x03},
         {0x13}},
        {"same value twice sends once",
         [&]
         {
             T(child).SetLocalPosition(moved);
             T(child).SetLocalPosition(moved);
         },
         {},
         {0x01},
         {0x11}},
        {"scale",
         [&] {
             T(child).SetLocalScale(Vector3f{2, 2, 2});
         },
         {},
         {0x0B},
         {0x1B}},
        {"trs without scale change",
         [&] {
             // The child was never turned before, and the identity is passed here, yet 0x02 is
             // still expected: setting all three values reports position and rotation together.
             T(child).SetLocalTRS(Vector3f{9, 9, 9}, Quaternionf{}, Vector3f{2, 2, 2});
         },
         {},
         {0x03},
         {0x13}},
        {"flush sends deferred bits",
         [&]
         {
             T(grandchild).SetLocalScaleNoNotify(Vector3f{3, 3, 3});
             // The grandchild gets its own pending 0x0B joined with the child's 0x02, which is
             // 0x0B again. The parent has nothing pending and gets no message, although the flush
             // starts at it.
             T(child).SetLocalRotationNoNotify(AxisAngle(Vector3f{1, 0, 0}, 5));
             T(parent).FlushPendingChanges();
         },
         {},
         {0x02},
         {0x0B}},
        {"world setters without notification leave nothing pending",
         [&]
         {
             T(child).SetPositionNoNotify(Vector3f{7, 7, 7});
             T(parent).FlushPendingChanges();
         },
         {},
         {},
         {}},
        {"reparent", [&] { T(child).SetParent(nullptr); }, {}, {0x4B}, {0x5B}},
        // Already last, but an index past the end still re-inserts and reports.
        {"sibling order", [&] { T(grandchild).SetSiblingIndex(-1); }, {}, {}, {0x100}},
    };
    for (const Case& c : cases)
    {
        // Without this a row would also see the messages of the rows before it.
        MessageRecorder::Log().clear();
        c.change();
        EXPECT_EQ(c.parent, ChangeBitsOf("Parent")) << c.name;
        EXPECT_EQ(c.child, ChangeBitsOf("Child")) << c.name;
        EXPECT_EQ(c.grandchild, ChangeBitsOf("Grandchild")) << c.name;
    }
}

TEST_F(TransformHierarchyTest, HasChangedIsSetForTheSubtree)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child", &T(parent));
    // Parent and child share one record, so the indices of both are valid in its arrays. Zeroing
    // the flags by hand means that a flag seen later comes from the setter below.
    TransformHierarchy& hierarchy = *T(parent).GetHierarchy();
    hierarchy.hasChanged[T(parent).GetIndex()] = 0;
    hierarchy.hasChanged[T(child).GetIndex()] = 0;
    // Called on the parent and without notification: the flag has to be set all the same, and for
    // the child too.
    T(parent).SetRotationNoNotify(AxisAngle(Vector3f{0, 0, 1}, 45));
    EXPECT_TRUE(T(parent).GetHasChanged());
    EXPECT_TRUE(T(child).GetHasChanged());
}

TEST_F(TransformHierarchyTest, LargeDispatchesUseTheTemporaryAllocator)
{
    BaseAllocator* temp = GetMemoryManager().GetThreadTempAllocator();
    ASSERT_NE(nullptr, temp);
    // The size counts the root, so the loop below adds size - 1 leaves. The two sizes differ by
    // one to land on either side of the limit.
    for (uint32_t size : {124u, 125u})
    {
        GameObject& root = MakeObject("Root");
        MessageRecorder& recorder = AddRecorder(root);
        for (uint32_t i = 1; i < size; ++i)
            MakeObject("Leaf", &T(root));
        uint64_t tempDuringDispatch = 0;
        // The allocator is read inside the handler, while the dispatch is still running; a reading
        // after SetLocalPosition returns could miss memory that is given back by then.
        recorder.onMessage = [&](MessageRecorder&, const MessageIdentifier&, MessageData&)
        { tempDuringDispatch = temp->GetAllocatedMemorySize(); };
        const uint64_t before = temp->GetAllocatedMemorySize();
        T(root).SetLocalPosition(Vector3f{1, 0, 0});
        if (size <= kDispatchStackRecordLimit)
            EXPECT_EQ(before, tempDuringDispatch) << size;
        else
            EXPECT_GE(tempDuringDispatch, before + size * 16) << size;
        TearDown();
        SetUp();
    }
}

// ---- Finding and sibling order ----

TEST_F(TransformHierarchyTest, FindFollowsPathsNamesAndActivity)
{
    GameObject& player = MakeObject("Player");
    GameObject& gun = MakeObject("Gun", &T(player));
    GameObject& a = MakeObject("a", &T(player));
    GameObject& b = MakeObject("b", &T(player));
    // Gives the name Player a second bearer that is not a root, so a lookup from the roots has to
    // tell the two apart.
    GameObject& nested = MakeObject("Holder");
    MakeObject("Player", &T(nested)); // not a root
    (void)a;

    EXPECT_EQ(&T(b), T(player).Find("a/../b"));
    EXPECT_EQ(&T(player), T(player).Find(""));
    // A root has nothing above it, so stepping up gives null and does not stay at the root.
    EXPECT_EQ(nullptr, T(player).Find(".."));
    EXPECT_EQ(&T(player), T(gun).Find(".."));
    EXPECT_EQ(nullptr, T(player).Find("c"));

    EXPECT_EQ(&T(player), FindGameObjectTransformByPath("/Player"));
    EXPECT_EQ(&T(gun), FindGameObjectTransformByPath("Player/Gun"));
    // Shares its first six letters with a real root; the whole name has to match, not a prefix.
    EXPECT_EQ(nullptr, FindGameObjectTransformByPath("PlayerX"));
    // A leading slash starts the search at the roots, so it does not matter that b has no such
    // child.
    EXPECT_EQ(&T(gun), T(b).Find("/Player/Gun"));
    gun.SetActive(false);
    EXPECT_EQ(nullptr, FindGameObjectTransformByPath("Player/Gun"));
    EXPECT_EQ(&T(gun), T(player).Find("Gun")); // Find itself does not ask for activity

    GameObject& sight = MakeObject("Sight", &T(gun));
    EXPECT_EQ("Gun/Sight", T(sight).BuildPath(nullptr)); // the root's name is left out
    EXPECT_EQ("Sight", T(sight).BuildPath(&T(gun)));
    EXPECT_EQ("", T(player).BuildPath(nullptr));
}

TEST_F(TransformHierarchyTest, SiblingIndexMovesBothTheListAndTheStorage)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& first = MakeObject("First", &T(parent));
    GameObject& second = MakeObject("Second", &T(parent));
    GameObject& third = MakeObject("Third", &T(parent));
    // Gives one sibling a child, so that moving Second has to carry a subtree through the storage,
    // not just one entry.
    MakeObject("SecondChild", &T(second));
    AddRecorder(parent);

    struct Case
    {
        GameObject* moved;
        int32_t index;
        std::vector<GameObject*> order;
        int childrenChanged;
    };
    // The rows continue from each other, starting at First, Second, Third. Both -1 and an index
    // past the end mean last. The third row asks for the index First already has, so the order
    // stays and the parent gets no message.
    const Case cases[] = {
        {&first, -1, {&second, &third, &first}, 1},
        {&second, 99, {&third, &first, &second}, 1},
        {&first, 1, {&third, &first, &second}, 0}, // the index it already has
        {&second, 0, {&second, &third, &first}, 1},
    };
    for (const Case& c : cases)
    {
        MessageRecorder::Log().clear();
        T(*c.moved).SetSiblingIndex(c.index);
        std::vector<GameObject*> order;
        for (Transform* child : T(parent).GetChildren())
            order.push_back(child->GetGameObjectPtr());
        EXPECT_EQ(c.order, order) << c.index;
        EXPECT_EQ(c.childrenChanged, MessageRecorder::Count("OnTransformChildrenChanged", "Parent")) << c.index;
        ExpectTreeConsistent(T(parent));
    }
}

// ---- Load repair ----

TEST_F(TransformHierarchyTest, LoadedValuesAndChildListsAreRepaired)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child", &T(parent));
    GameObject& stranger = MakeObject("Stranger");
    Transform& transform = T(parent);
    // Non-finite components are replaced by 0 one at a time: (infinity, 1, NaN) becomes (0, 1, 0),
    // and the finite y survives. The zero rotation becomes the identity.
    transform.SetSerializedLocalValues(Vector3f{INFINITY, 1, NAN}, Quaternionf{0, 0, 0, 0}, Vector3f{1, -INFINITY, 2});
    // The list is edited directly, since SetParent would keep both sides in step. The child is
    // already in it, so the first push makes a duplicate; the second adds a null, and the third a
    // transform whose own parent link does not point here.
    dynamic_array<Transform*>& children = transform.GetChildrenInternal();
    children.push_back(&T(child));
    children.push_back(nullptr);
    children.push_back(&T(stranger));

    LogCapture log;
    transform.CheckConsistency();
    EXPECT_EQ((Vector3f{0, 1, 0}), transform.GetSerializedLocalPosition());
    EXPECT_EQ((Quaternionf{0, 0, 0, 1}), transform.GetSerializedLocalRotation());
    EXPECT_EQ((Vector3f{1, 0, 2}), transform.GetSerializedLocalScale());
    ASSERT_EQ(1u, transform.GetChildrenCount());
    EXPECT_EQ(1, log.CountContaining("CheckConsistency: Transform child is linked multiple times to parent"));
    EXPECT_EQ(1, log.CountContaining("CheckConsistency: Transform child can't be loaded"));
    EXPECT_EQ(1, log.CountContaining("CheckConsistency: Transform child has another parent"));
}

// ---- Scene roots ----

namespace
{
// Two scene records with root lists, standing in for the scene manager.
class FakeScenes : public ISceneRootRegistry
{
public:
    // The old registry is stored before this one takes its place, and the list heads are made
    // valid before a root could be added to them.
    FakeScenes() : m_Replaced(GetSceneRootRegistry())
    {
        for (TransformRootNode& head : m_Heads)
            head.MakeEmptyHead();
        SetSceneRootRegistry(this);
    }
    // The scene manager is the registry the later tests of the process expect.
    ~FakeScenes() override { SetSceneRootRegistry(m_Replaced); }

    // The address of a list head serves as the scene pointer. It is only compared or cast back to
    // TransformRootNode, never used as a real RuntimeScene; i must be 0 or 1.
    RuntimeScene* Scene(int i) { return reinterpret_cast<RuntimeScene*>(&m_Heads[i]); }
    RuntimeScene* GetIntegratingScene() override { return integrating; }
    RuntimeScene* GetActiveScene() override { return Scene(0); }
    void AddRootTransform(RuntimeScene& scene, Transform& transform) override
    {
        TransformRootNode& node = transform.GetSceneRootNode();
        // Adding a listed transform again changes nothing; linking its node a second time would
        // break the list it is in.
        if (node.IsInList())
            return;
        reinterpret_cast<TransformRootNode&>(scene).InsertAfter(node);
        transform.SetOwnScene(&scene);
    }
    void RemoveRootTransform(Transform& transform) override
    {
        transform.GetSceneRootNode().RemoveFromList();
        transform.SetOwnScene(nullptr);
    }
    int RootCount(int i)
    {
        int count = 0;
        // The list is a ring through its head, so the walk ends when it comes back there. An empty
        // head points at itself and gives 0.
        for (TransformRootNode* node = m_Heads[i].next; node != &m_Heads[i]; node = node->next)
            ++count;
        return count;
    }

    // While null, new roots are expected in the active scene, which is scene 0.
    RuntimeScene* integrating = nullptr;

private:
    ISceneRootRegistry* m_Replaced;
    TransformRootNode m_Heads[2];
};
} // namespace

TEST_F(TransformHierarchyTest, RootsJoinAndLeaveTheirScenes)
{
    // Has to exist before the first object, so that the objects' roots are added to these lists.
    FakeScenes scenes;
    GameObject& first = MakeObject("First");
    EXPECT_EQ(scenes.Scene(0), T(first).GetScene());
    scenes.integrating = scenes.Scene(1);
    GameObject& second = MakeObject("Second");
    EXPECT_EQ(scenes.Scene(1), T(second).GetScene());
    EXPECT_EQ(1, scenes.RootCount(1));

    ASSERT_TRUE(T(second).SetParent(&T(first)));
    EXPECT_FALSE(T(second).IsListedSceneRoot());
    EXPECT_EQ(0, scenes.RootCount(1));
    EXPECT_EQ(scenes.Scene(0), T(second).GetScene()); // the scene of its tree

    scenes.integrating = nullptr;
    ASSERT_TRUE(T(second).SetParent(nullptr));
    EXPECT_EQ(scenes.Scene(0), T(second).GetScene()); // the old parent's scene
    EXPECT_EQ(2, scenes.RootCount(0));
    // The objects must go while the fake scenes still live: their nodes are linked into its heads,
    // and the framework's own TearDown runs only after this local is destroyed.
    TearDown();
    EXPECT_EQ(0, scenes.RootCount(0));
    SetUp();
}

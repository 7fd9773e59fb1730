// Instantiation: copies of single objects and of whole hierarchies, their names,
// IDs, data, remapped references, placement and awakening; and the delayed destroy.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Instantiate/Instantiate.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Tests/Runtime/SceneManager/SceneTestSupport.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <cmath>

namespace
{
// A component with data and a reference, recording its awakening.
class ReferenceHolder : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(ReferenceHolder, Roved::Component, 321)
    ROVED_DECLARE_TRANSFER()
public:
    ReferenceHolder(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
    // Logs one line each time a holder wakes: its own value, then the value of the holder it
    // refers to, or "-" when the reference is null or leads to another kind of object. A holder of
    // 10 referring to a holder of 30 logs "10->30", while one referring to a game object logs
    // "20->-" because the cast gives null.
    void AwakeAfterLoad(int32_t awakeMode) override
    {
        // The base class wakes first, and the log line is added after it.
        Super::AwakeAfterLoad(awakeMode);
        // Whatever it refers to must already have its data when it wakes.
        auto* target = dynamic_cast<ReferenceHolder*>(reference.Get());
        AwakeLog().push_back(std::to_string(value) + "->" + (target != nullptr ? std::to_string(target->value) : "-"));
    }
    // One log shared by all holders. It lives as long as the process, so lines from one test would
    // reach the next if SetUp did not clear it.
    static std::vector<std::string>& AwakeLog()
    {
        static std::vector<std::string> log;
        return log;
    }

    int32_t value = 0;
    // Held as an object pointer rather than a holder pointer, so that tests can aim it at a
    // component or at a game object and see both kinds redirected.
    PPtr<Object> reference;
};

// Names the fields that travel with the object. The base class goes first, and the order has to
// stay the same for every transfer type, since this one template serves them all.
template <class TransferFunction> void ReferenceHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(reference, "reference");
}
ROVED_IMPLEMENT_OBJECT_CLASS(ReferenceHolder, "ReferenceHolder", false)
ROVED_IMPLEMENT_TRANSFER(ReferenceHolder)

bool Near(const Vector3f& a, const Vector3f& b)
{
    // Compares each axis by itself with an absolute tolerance, which suits the small coordinates
    // used here.
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // A quaternion and its negation describe the same rotation, so a dot product of -1 counts as a
    // match just like 1. Both inputs must have unit length. The tolerance lets through about 0.028
    // radians: the dot is the cosine of half the angle, and cos(0.014) is about 0.9999.
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < 1e-4f;
}

class InstantiateTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Class registration outlasts a single test, so only the first test to get here registers
        // the holder. The later ones find its type information and skip the block.
        if (Object::GetRTTIByClassID(ReferenceHolder::kClassID) == nullptr)
        {
            RegisterClassCallback(ReferenceHolder::kClassID, &ReferenceHolder::RegisterClass, nullptr, nullptr,
                                  nullptr);
            RunClassRegistrations();
        }
        ReferenceHolder::AwakeLog().clear();
    }

    // The value is assigned after the component was added, so a line logged while adding would
    // show 0. Tests that check the log clear it once their objects are built.
    ReferenceHolder& AddHolder(GameObject& gameObject, int32_t value)
    {
        ReferenceHolder& holder = AddComponent<ReferenceHolder>(gameObject);
        holder.value = value;
        return holder;
    }

    // The copy (a game object) with its whole tree registered for clean-up.
    GameObject& Adopt(Object* copy)
    {
        // Unchecked cast and use: the argument must be a non-null game object. For a copied
        // component, pass the game object it belongs to.
        auto* gameObject = static_cast<GameObject*>(copy);
        // A lambda cannot call itself by name, so it receives itself as the first argument. It
        // records a parent before its children.
        auto adopt = [&](auto& self, Transform& transform) -> void
        {
            m_Objects.push_back(transform.GetGameObjectPtr());
            for (Transform* child : transform.GetChildren())
                self(self, *child);
        };
        adopt(adopt, *gameObject->GetTransform());
        return *gameObject;
    }

    // Looks the component up by the class ID of T and dereferences the result without a check, so
    // the caller must know that the component is there.
    template <typename T> static T& ComponentOf(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
    }
};
} // namespace

TEST_F(InstantiateTest, AHierarchyIsCopiedWithItsDataAndReferencesRedirectedInsideIt)
{
    GameObject& root = MakeObject("Enemy");
    GameObject& left = MakeObject("Left", root.GetTransform());
    GameObject& right = MakeObject("Right", root.GetTransform());
    GameObject& outside = MakeObject("Outside");
    // These positions, scales, layer and flags all differ from the defaults, so a copy that was
    // merely created, without its data, would fail the checks below.
    T(left).SetLocalPosition(Vector3f{1.0f, 2.0f, 3.0f});
    T(right).SetLocalScale(Vector3f{2.0f, 2.0f, 2.0f});
    root.SetLayer(5);
    root.SetHideFlags(2);
    ReferenceHolder& rootHolder = AddHolder(root, 10);
    ReferenceHolder& leftHolder = AddHolder(left, 20);
    ReferenceHolder& rightHolder = AddHolder(right, 30);
    // The three references cover the cases: a component in the tree, a game object in the tree,
    // and an object outside it. Only the first two may change in the copy.
    rootHolder.reference = PPtr<Object>(&rightHolder); // inside: follows the copy
    leftHolder.reference = PPtr<Object>(&right);       // inside, a game object
    rightHolder.reference = PPtr<Object>(&outside);    // outside: kept
    // Drops whatever was logged while building the source, leaving only the awakenings that the
    // copying causes.
    ReferenceHolder::AwakeLog().clear();

    GameObject& copy = Adopt(InstantiateObject(root));
    EXPECT_STREQ("Enemy(Clone)", copy.GetName());
    EXPECT_STREQ("Enemy", root.GetName());
    EXPECT_EQ(5u, copy.GetLayer());
    EXPECT_EQ(0u, copy.GetHideFlags()) << "copies are never hidden";
    EXPECT_TRUE(copy.IsActiveInHierarchy());

    Transform& copyRoot = T(copy);
    ASSERT_EQ(2u, copyRoot.GetChildrenCount());
    GameObject& copyLeft = copyRoot.GetChild(0).GetGameObject();
    GameObject& copyRight = copyRoot.GetChild(1).GetGameObject();
    // Only the root of the copy gets the "(Clone)" suffix; the children keep their names.
    EXPECT_STREQ("Left", copyLeft.GetName());
    EXPECT_STREQ("Right", copyRight.GetName());
    EXPECT_TRUE(Near(Vector3f{1.0f, 2.0f, 3.0f}, T(copyLeft).GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f{2.0f, 2.0f, 2.0f}, T(copyRight).GetLocalScale()));
    ExpectTreeConsistent(copyRoot);
    // The source is checked as well, because a copy that took over its links would leave the old
    // tree broken.
    ExpectTreeConsistent(T(root));
    EXPECT_EQ(nullptr, T(copy).GetParent());

    ReferenceHolder& copyRootHolder = ComponentOf<ReferenceHolder>(copy);
    ReferenceHolder& copyLeftHolder = ComponentOf<ReferenceHolder>(copyLeft);
    ReferenceHolder& copyRightHolder = ComponentOf<ReferenceHolder>(copyRight);
    EXPECT_EQ(10, copyRootHolder.value);
    // Compared by instance ID: the reference must name the copied holder and not the source, which
    // has the same value of 30.
    EXPECT_EQ(copyRightHolder.GetInstanceID(), copyRootHolder.reference.GetInstanceID());
    EXPECT_EQ(copyRight.GetInstanceID(), copyLeftHolder.reference.GetInstanceID());
    EXPECT_EQ(outside.GetInstanceID(), copyRightHolder.reference.GetInstanceID());
    EXPECT_EQ(&copy, copyRootHolder.GetGameObjectPtr());

    // Every copy was awoken once all of them had their data.
    std::vector<std::string> awoken = ReferenceHolder::AwakeLog();
    // Sorted because the test does not fix the order in which the copies wake, only what each of
    // them saw.
    std::sort(awoken.begin(), awoken.end());
    // Exactly three lines means that each copy woke once and no source woke again. "10->30" shows
    // that the right holder already had its data when the root holder woke; without it the line
    // would read "10->0".
    EXPECT_EQ((std::vector<std::string>{"10->30", "20->-", "30->-"}), awoken);

    // IDs count down in depth-first order: each game object, then its components.
    const std::vector<Object*> expectedOrder = {&copy,      &copyRoot,     &copyRootHolder,
                                                &copyLeft,  &T(copyLeft),  &copyLeftHolder,
                                                &copyRight, &T(copyRight), &copyRightHolder};
    // Neighbours in the list lie 2 apart. If the copied root has ID n, its transform has n - 2,
    // its holder n - 4, and the ninth object, the right holder, n - 16.
    for (size_t i = 1; i < expectedOrder.size(); ++i)
        EXPECT_EQ(expectedOrder[i - 1]->GetInstanceID() - 2, expectedOrder[i]->GetInstanceID()) << "copy " << i;
}

TEST_F(InstantiateTest, InstantiatingAComponentCopiesItsGameObjectAndReturnsTheCopiedComponent)
{
    GameObject& original = MakeObject("Holder");
    ReferenceHolder& holder = AddHolder(original, 7);
    holder.reference = PPtr<Object>(&holder);

    // The result has the same type as the argument, here the component, although the whole game
    // object was copied. That is why Adopt gets the owner and not the returned pointer.
    auto* copy = static_cast<ReferenceHolder*>(InstantiateObject(holder));
    ASSERT_NE(nullptr, copy);
    GameObject& copyObject = Adopt(copy->GetGameObjectPtr());
    EXPECT_NE(&holder, copy);
    EXPECT_STREQ("Holder(Clone)", copyObject.GetName());
    EXPECT_EQ(7, copy->value);
    EXPECT_EQ(copy->GetInstanceID(), copy->reference.GetInstanceID()) << "a reference to itself follows the copy";
    // The transform and the holder: nothing was added twice.
    EXPECT_EQ(2u, copyObject.GetComponentCount());
}

TEST_F(InstantiateTest, AnAssetIsCopiedAloneWithItsData)
{
    RegisterSerializeFixtureClasses();
    auto* asset = static_cast<SerializeFixture*>(
        Object::CreateByClassID(SerializeFixtureClassID::Current, 0, kMemBaseObject, kCreateObjectDefault));
    asset->ResetToDefaults();
    asset->SetName("Palette");
    asset->m_Words = {"red", "green"};
    // The asset refers to itself and, weakly, to an object outside it. The first must move to the
    // copy and the second must stay, as with references in a hierarchy.
    asset->m_Reference = PPtr<Object>(asset);
    GameObject& elsewhere = MakeObject("Elsewhere");
    asset->m_WeakReference = PPtr<Object>(&elsewhere);

    auto* copy = static_cast<SerializeFixture*>(InstantiateObject(*asset));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Palette(Clone)", copy->GetName());
    EXPECT_EQ(asset->m_Words, copy->m_Words);
    EXPECT_EQ(copy->GetInstanceID(), copy->m_Reference.GetInstanceID());
    EXPECT_EQ(elsewhere.GetInstanceID(), copy->m_WeakReference.GetInstanceID());
    // Adopt only takes game objects, so neither the copy nor the asset is on the list of objects
    // to clean up and both are deleted here.
    DeleteObject(copy);
    DeleteObject(asset);
}

TEST_F(InstantiateTest, UnderAParentTheWorldPoseIsKeptOnlyWhenAsked)
{
    GameObject& parent = MakeObject("Parent");
    // Position, rotation and scale all differ from the identity, so keeping the world pose and
    // keeping the local values give different results.
    T(parent).SetLocalPosition(Vector3f{10.0f, 0.0f, 0.0f});
    T(parent).SetLocalRotation(QuaternionFromEulerRad(Vector3f{0.0f, 1.0f, 0.0f}, kRotationOrderXYZ));
    T(parent).SetLocalScale(Vector3f{2.0f, 2.0f, 2.0f});
    MessageRecorder& parentRecorder = AddRecorder(parent);
    (void)parentRecorder;
    GameObject& source = MakeObject("Source");
    MakeObject("SourceChild", source.GetTransform());
    T(source).SetLocalPosition(Vector3f{1.0f, 2.0f, 3.0f});
    T(source).SetLocalRotation(QuaternionFromEulerRad(Vector3f{0.5f, 0.0f, 0.0f}, kRotationOrderXYZ));

    for (bool worldPositionStays : {true, false})
    {
        SCOPED_TRACE(worldPositionStays ? "world pose kept" : "local values kept");
        // Cleared in each pass, so that the count of 1 below covers a single copy.
        MessageRecorder::Log().clear();
        GameObject& copy = Adopt(InstantiateObjectWithParent(source, T(parent), worldPositionStays));
        EXPECT_EQ(&T(parent), T(copy).GetParent());
        // The copy becomes the last child. The first pass finds it at index 0 and the second at
        // index 1, since the earlier copy is still under the parent.
        EXPECT_EQ(&T(copy), &T(parent).GetChild(T(parent).GetChildrenCount() - 1));
        EXPECT_EQ(1u, T(copy).GetChildrenCount());
        if (worldPositionStays)
        {
            EXPECT_TRUE(Near(T(source).GetPosition(), T(copy).GetPosition()));
            EXPECT_TRUE(SameRotation(T(source).GetRotation(), T(copy).GetRotation()));
            // The parent scales by 2, so the copy needs a local scale of 0.5 to keep a world scale
            // of 1.
            EXPECT_TRUE(Near(Vector3f{1.0f, 1.0f, 1.0f}, T(copy).GetLossyScale()));
        }
        else
        {
            // With the local values kept, the parent moves the copy in the world: its local height
            // of 2 becomes 2 × 2 = 4.
            EXPECT_TRUE(Near(T(source).GetLocalPosition(), T(copy).GetLocalPosition()));
            EXPECT_TRUE(SameRotation(T(source).GetLocalRotation(), T(copy).GetLocalRotation()));
        }
        // Attaching the copy tells the parent once, even though the copy brings a child of its
        // own.
        EXPECT_EQ(1, MessageRecorder::Count("OnTransformChildrenChanged", "Parent"));
        ExpectTreeConsistent(T(parent));
    }
}

TEST_F(InstantiateTest, APlacedCopyTakesTheGivenWorldPositionAndRotation)
{
    GameObject& parent = MakeObject("Parent");
    T(parent).SetLocalPosition(Vector3f{0.0f, 5.0f, 0.0f});
    GameObject& source = MakeObject("Source");
    const Vector3f position{4.0f, 5.0f, 6.0f};
    const Quaternionf rotation = QuaternionFromEulerRad(Vector3f{0.0f, 0.0f, 0.25f}, kRotationOrderXYZ);

    GameObject& free = Adopt(InstantiateObjectAt(source, position, rotation));
    EXPECT_TRUE(Near(position, T(free).GetPosition()));
    EXPECT_TRUE(SameRotation(rotation, T(free).GetRotation()));

    GameObject& child = Adopt(InstantiateObjectAtWithParent(source, T(parent), position, rotation));
    EXPECT_EQ(&T(parent), T(child).GetParent());
    EXPECT_TRUE(Near(position, T(child).GetPosition()));
    // The parent is only moved, by 5 along y, so the local position is the given one less that:
    // (4, 5 - 5, 6).
    EXPECT_TRUE(Near(Vector3f{4.0f, 0.0f, 6.0f}, T(child).GetLocalPosition()));
}

TEST_F(InstantiateTest, RectTransformsAndBehavioursKeepTheirFieldsAndGetLinksOfTheirOwn)
{
    GameObject& canvas = MakeObject("Canvas", nullptr, true);
    GameObject& panel = MakeObject("Panel", &T(canvas), true);
    UI::RectTransform& rect = R(panel);
    rect.SetAnchorMin(Vector2f{0.0f, 0.0f});
    rect.SetAnchorMax(Vector2f{1.0f, 1.0f});
    rect.SetSizeDelta(Vector2f{-20.0f, -40.0f});
    rect.SetPivot(Vector2f{0.25f, 0.75f});
    rect.SetAnchoredPosition(Vector2f{3.0f, 4.0f});
    rect.SetLocalScale(Vector3f{2.0f, 2.0f, 2.0f});
    TestBehaviour& behaviour = AddComponent<TestBehaviour>(panel);
    // Disabled before copying, so that the copies must carry the flag over and stay out of the
    // managers.
    behaviour.SetEnabled(false);

    // The anchored position of a placed copy follows its placement.
    auto expectCopiedPanel = [&](GameObject& copy, const Vector2f& anchoredPosition)
    {
        // A failed ASSERT leaves only this lambda, and the test carries on after the call.
        ASSERT_NE(&panel, &copy);
        UI::RectTransform& copied = R(copy);
        EXPECT_EQ(rect.GetAnchorMin(), copied.GetAnchorMin());
        EXPECT_EQ(rect.GetAnchorMax(), copied.GetAnchorMax());
        EXPECT_EQ(rect.GetSizeDelta(), copied.GetSizeDelta());
        EXPECT_EQ(rect.GetPivot(), copied.GetPivot());
        EXPECT_EQ(anchoredPosition, copied.GetAnchoredPosition());
        EXPECT_EQ((Vector3f{2.0f, 2.0f, 2.0f}), copied.GetLocalScale());
        EXPECT_EQ(&copy, copied.GetGameObjectPtr()) << "the copy keeps the link the cloning code gave it";
        auto& copiedBehaviour = ComponentOf<TestBehaviour>(copy);
        EXPECT_FALSE(copiedBehaviour.GetEnabled());
        EXPECT_FALSE(copiedBehaviour.IsAddedToManagers());
        EXPECT_EQ(&copy, copiedBehaviour.GetGameObjectPtr());
    };

    GameObject& canvasCopy = Adopt(InstantiateObject(canvas));
    ASSERT_EQ(1u, T(canvasCopy).GetChildrenCount());
    GameObject& panelCopy = *T(canvasCopy).GetChild(0).GetGameObjectPtr();
    expectCopiedPanel(panelCopy, rect.GetAnchoredPosition());
    EXPECT_EQ(&T(canvasCopy), T(panelCopy).GetParent()) << "the tree links are the copy's own";
    // The anchors stretch the panel across its parent, so equal rects also need the copied canvas
    // to have the same size as the source.
    EXPECT_EQ(rect.GetRect(), R(panelCopy).GetRect());

    // A placed rect transform is awoken from its read values before it is placed.
    const Vector3f position{5.0f, 6.0f, 7.0f};
    GameObject& placed = Adopt(InstantiateObjectAt(panel, position, Quaternionf{}));
    EXPECT_EQ(nullptr, T(placed).GetParent());
    // With no parent the anchored position comes out as the x and y of the placement, (5, 6), in
    // place of the source's (3, 4).
    expectCopiedPanel(placed, Vector2f{5.0f, 6.0f});
    EXPECT_TRUE(Near(position, T(placed).GetPosition()));

    // The sources keep their own links.
    EXPECT_EQ(1u, T(canvas).GetChildrenCount());
    // Copying the panel twice, once inside the canvas and once alone, must leave the original
    // behaviour attached to the original panel.
    EXPECT_EQ(&panel, behaviour.GetGameObjectPtr());
    EXPECT_EQ(&T(canvas), rect.GetParent());
}

TEST_F(InstantiateTest, TheBlockStreamKeepsEnoughBlocksForWhatWasWritten)
{
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    stream.LockCacheBlock(3, &begin, &end);
    // A block holds 256 bytes, which sets the block counts that follow.
    EXPECT_EQ(256, end - begin);
    // Locking block 3 of an empty stream creates blocks 0 to 3, hence four.
    EXPECT_EQ(4, stream.GetBlockCount());
    EXPECT_EQ(1, stream.GetLockedBlockCount());
    stream.UnlockCacheBlock(3);
    // Sets the length and fits the blocks to it: 300 bytes need two blocks of 256, so the count
    // drops from 4 to 2 while the length stays exactly 300.
    stream.InitWriting(300);
    EXPECT_EQ(2, stream.GetBlockCount());
    EXPECT_EQ(300u, stream.GetFileLength());
    EXPECT_EQ("MemoryStream", stream.GetPathName());
    stream.LockCacheBlock(0, &begin, &end);
    stream.UnlockCacheBlock(0);
    EXPECT_EQ(2, stream.GetBlockCount()) << "locking never shrinks";
}

TEST_F(InstantiateTest, ADelayedDestroyWaitsForItsTimeAndGoesThroughTheChecks)
{
    // Static, so that the clock lambda below can read it without a capture. The initialiser runs
    // only once, which is why the next line sets it again for repeated runs.
    static double now = 0.0;
    now = 0.0;
    auto* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    auto* calls = static_cast<DelayedCallManager*>(
        Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Kept so that the end of the test can put it back, as the slot is shared with other tests.
    GameManager* previousTime = GetManagerPtrBySlot(kTimeManagerSlot);
    SetManagerBySlot(kTimeManagerSlot, time);
    SetManagerBySlot(kDelayedCallManagerSlot, calls);
    time->SetMonotonicClock([] { return now; });
    // Gives the time manager a first reading at 0 before the delay is scheduled.
    time->Update();

    MakeObject("Doomed");
    GameObject& doomed = *m_Objects.back();
    DestroyObjectDelayed(&doomed, 2.0f);
    auto advance = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            now += 0.1;
            // Time moves before the delayed calls are updated, so each pass judges them by the new
            // time.
            time->Update();
            calls->Update(DelayedCallMode::UpdatePass);
        }
    };
    // 19 steps of 0.1 s reach 1.9 s, short of the 2 s delay. Two more reach 2.1 s. The test does
    // not look at step 20, where rounding in the sum would decide the outcome.
    advance(19);
    EXPECT_TRUE(destroyed.empty());
    advance(2);
    EXPECT_EQ((std::vector<std::string>{"Doomed"}), destroyed);

    DeleteObject(calls);
    DeleteObject(time);
    SetManagerBySlot(kTimeManagerSlot, previousTime);
}

// The stored form of scene objects: game objects, components, behaviours,
// transforms and rect transforms through serialized files, their type trees,
// older layouts, and the links that cloning leaves out.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---- Fixture ----

namespace
{

// Compares each component with an absolute tolerance of 1e-4, enough for the rounding that builds
// up when a world position is composed from a parent's rotation and scale. A NaN in either vector
// makes a comparison false, so it counts as different.
bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// Records the references a remap visits, and maps some of them.
class RecordingRemap : public GenerateIDFunctor
{
public:
    // An ID without an entry in the map comes back unchanged, and that includes 0, so a remap that
    // writes back leaves such references as they were. The visit is logged before the lookup, so
    // the log holds the IDs from before the remap.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visited.emplace_back(instanceID, metaFlags);
        auto found = replacements.find(instanceID);
        return found != replacements.end() ? found->second : instanceID;
    }
    // Kept in visiting order with duplicates, since a test compares the whole sequence and not
    // just the set of IDs.
    std::vector<std::pair<int32_t, uint32_t>> visited;
    // Old instance ID to new instance ID; fill it before the walk that should use it.
    std::map<int32_t, int32_t> replacements;
};

// Adds stored-form helpers to the scene fixture. Objects have two owners here: game objects in a
// hierarchy belong to the base fixture's m_Objects, while objects made by NewLoose sit in m_Loose.
// An object must be in one list only, or it would be deleted twice.
class SceneObjectTransferTest : public SceneObjectTest
{
protected:
    void SetUp() override
    {
        SceneObjectTest::SetUp();
        EnsureSerializeTestSetup();
    }

    // The base fixture goes first with its game objects, then the loose objects are deleted one
    // after another. Tests that link loose objects by hand therefore undo those links before they
    // end, so that no deletion meets a pointer to an object already gone.
    void TearDown() override
    {
        SceneObjectTest::TearDown();
        for (Object* object : m_Loose)
        {
            // A test may have read a loose object as belonging to a file, so the persistent flag
            // is cleared before the object is deleted like an ordinary one.
            object->SetPersistentFlag(false);
            DeleteObject(object);
        }
    }

    // An object outside any game object, deleted when the test ends.
    template <class T> T& NewLoose(int32_t classID)
    {
        // Defaults are set but nothing is awoken or attached here. Tests build on those defaults:
        // a loose game object starts inactive, for example, and a loose rect transform has a size
        // delta of 100 by 100.
        T* object = CreateTestObject<T>(classID);
        object->ResetToDefaults();
        m_Loose.push_back(object);
        return *object;
    }

    // A root with a transform, a child with a rect transform and a disabled
    // behaviour, and an inactive second child; every object of it in local-ID
    // order (ID = index + 1).
    std::vector<Object*> MakeSourceHierarchy()
    {
        GameObject& root = MakeObject("Root");
        root.SetLayer(5);
        root.SetTag(7);
        // The rotation is a unit quaternion, 0.36 + 0.64 = 1, so it needs no normalizing that
        // could change it between source and copy. It is neither the identity nor a right angle,
        // and the scale is not 1, so a lost or swapped component shows in the children's world
        // positions.
        T(root).SetLocalTRS(Vector3f{1.0f, 2.0f, 3.0f}, Quaternionf{0.0f, 0.6f, 0.0f, 0.8f},
                            Vector3f{2.0f, 2.0f, 2.0f});
        GameObject& panel = MakeObject("Panel", &T(root), true);
        UI::RectTransform& rect = R(panel);
        rect.SetAnchorMin(Vector2f{0.0f, 0.25f});
        rect.SetAnchorMax(Vector2f{1.0f, 0.75f});
        rect.SetAnchoredPosition(Vector2f{4.0f, 5.0f});
        rect.SetSizeDelta(Vector2f{-10.0f, 20.0f});
        rect.SetPivot(Vector2f{0.0f, 1.0f});
        TestBehaviour& behaviour = AddComponent<TestBehaviour>(panel);
        // Disabled so that the stored flag differs from an enabled behaviour, and so that the copy
        // must stay out of the managers after it awakes.
        behaviour.SetEnabled(false);
        GameObject& leaf = MakeInactiveObject("Leaf", &T(root));
        T(leaf).SetLocalPosition(Vector3f{-1.0f, 0.5f, 9.0f});
        // The tests pick objects by these positions: 0 root, 1 its transform, 2 panel, 3 its rect
        // transform, 4 the behaviour, 5 leaf, 6 its transform. Append new objects at the end, or
        // adjust the indexes in every test that uses them.
        return {&root, &T(root), &panel, &rect, &behaviour, &leaf, &T(leaf)};
    }

    // Empty objects of the same classes, read from the file in local-ID order
    // with references mapped to them, then checked and awoken as loading does.
    std::vector<Object*> ReadHierarchy(SerializedFile& file, size_t count, bool expectConverted)
    {
        // Works in three passes: create every copy, read every copy, then awake them all. The
        // stored links run both ways, from the root (ID 1) to its transform (ID 2) and back, so no
        // reading order would do if objects were created as they are read.
        std::vector<Object*> copies;
        FixtureReferenceTable references;
        for (size_t i = 0; i < count; ++i)
        {
            const int64_t localID = int64_t(i + 1);
            Object* copy = Object::CreateByClassID(file.GetClassID(localID), 0, kMemBaseObject, kCreateObjectDefault);
            // Ties the new instance ID to the local ID, which lets a stored reference to that
            // local ID lead to the copy and not to the source. The table has to stay alive through
            // the reading pass below.
            references.Add(copy->GetInstanceID(), 0, localID);
            copies.push_back(copy);
        }
        for (size_t i = 0; i < count; ++i)
        {
            const TypeTree* stored = nullptr;
            // Starts as the opposite of the expected result, so the check below also fails if
            // ReadObject never sets it.
            bool converted = !expectConverted;
            file.ReadObject(int64_t(i + 1), 0, false, &stored, &converted, *copies[i]);
            EXPECT_EQ(expectConverted, converted);
        }
        // Filled only once every object has been read, because awaking a transform or a component
        // relies on its linked objects holding their values already. The queue decides the order
        // of awaking, not the order of adding.
        AwakeOrderQueue queue(kMemTempAlloc);
        for (Object* copy : copies)
            queue.Add(*copy);
        queue.AwakeAll(kAwakeDefault, true);
        // Only game objects are handed to the base fixture's list; their components are reached
        // through them and must not be listed on their own.
        for (Object* copy : copies)
        {
            if (copy->GetDynamicClassID() == ClassID::GameObject)
                m_Objects.push_back(static_cast<GameObject*>(copy));
        }
        return copies;
    }

    // A file of one object stored with the given tree (in a format whose reader
    // compares stored trees with the current layout).
    static std::vector<uint8_t> FileOfOneObject(int32_t classID, const std::vector<uint8_t>& bytes,
                                                const TypeTree& tree, bool bigEndian)
    {
        // The bytes go in as they are and the tree is stored beside them, so a caller can describe
        // current bytes with an altered tree and see how the reader copes. The object gets local
        // ID 1, the ID the callers then read.
        SerializedFileWriteSettings settings;
        settings.formatVersion = 16;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        writer.AddRawObject(1, classID, bytes, &tree);
        return writer.Build();
    }

    // Owning pointers, released in TearDown; a test must not delete these objects itself.
    std::vector<Object*> m_Loose;
};
} // namespace

// ---- Round trips and type trees ----

TEST_F(SceneObjectTransferTest, AHierarchyRoundTripsThroughEachReader)
{
    struct Case
    {
        const char* name;
        uint32_t formatVersion;
        bool bigEndian;
        bool converted;
    };
    // With format 16 the stored tree is compared with the current layout and matches, so the
    // fields are read directly, with or without swapped bytes. Format 17 skips the comparison, so
    // the same data takes the converting path. All three must give the same hierarchy.
    const Case cases[] = {
        {"plain read", 16, false, false},
        {"byte-swapped read", 16, true, false},
        {"converting read (format 17 never compares trees)", 17, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A fresh hierarchy for each case; those of earlier cases stay alive until the test ends,
        // so nothing here may search for objects by name.
        const std::vector<Object*> sources = MakeSourceHierarchy();
        SerializedFileWriteSettings settings;
        settings.formatVersion = test.formatVersion;
        settings.bigEndian = test.bigEndian;
        SerializedFileWriter writer(settings);
        {
            // This scope ends the writing table before ReadHierarchy sets up its own, which maps
            // the same local IDs to the copies. All IDs are added before the first object is
            // written, as the root already refers to objects that come after it.
            FixtureReferenceTable references;
            for (size_t i = 0; i < sources.size(); ++i)
                references.Add(sources[i]->GetInstanceID(), 0, int64_t(i + 1));
            for (size_t i = 0; i < sources.size(); ++i)
                writer.AddObject(int64_t(i + 1), *sources[i]);
        }
        const std::vector<uint8_t> bytes = writer.Build();
        SerializedFilePtr file(OpenSerializedBytes(bytes));
        ASSERT_NE(nullptr, file);
        // On a little-endian host just the big-endian file needs swapping, so the two flags agree.
        EXPECT_EQ(test.bigEndian, file->IsSwapped());

        // Starts after the writing, so only messages from reading and awaking are counted.
        LogCapture log;
        const std::vector<Object*> copies = ReadHierarchy(*file, sources.size(), test.converted);
        EXPECT_EQ(0u, log.Count()) << "the read hierarchy needs no repair";

        auto& root = *static_cast<GameObject*>(copies[0]);
        auto& panel = *static_cast<GameObject*>(copies[2]);
        auto& leaf = *static_cast<GameObject*>(copies[5]);
        auto& behaviour = *static_cast<TestBehaviour*>(copies[4]);
        EXPECT_STREQ("Root", root.GetName());
        EXPECT_EQ(5u, root.GetLayer());
        EXPECT_EQ(7, root.GetTag());
        EXPECT_TRUE(root.IsActiveInHierarchy());
        EXPECT_STREQ("Leaf", leaf.GetName());
        EXPECT_FALSE(leaf.IsSelfActive());

        // Component lists lead to the read components, which lead back.
        ASSERT_EQ(2u, panel.GetComponentCount());
        // Compared by address with the copies, so a link that still led to a source object would
        // fail even though its values are equal.
        EXPECT_EQ(copies[3], &panel.GetComponentAtIndex(0));
        EXPECT_EQ(ClassID::RectTransform, panel.GetComponentClassIDAtIndex(0));
        EXPECT_EQ(&behaviour, &panel.GetComponentAtIndex(1));
        EXPECT_EQ(TestBehaviour::kClassID, panel.GetComponentClassIDAtIndex(1));
        EXPECT_EQ(&panel, behaviour.GetGameObjectPtr());
        EXPECT_FALSE(behaviour.GetEnabled());
        // The panel is active in the hierarchy, so it is the stored disabled flag alone that keeps
        // the behaviour out of the managers after awaking.
        EXPECT_FALSE(behaviour.IsAddedToManagers());

        // The tree, its local values and so its world values.
        ASSERT_EQ(2u, T(root).GetChildrenCount());
        EXPECT_EQ(&T(panel), &T(root).GetChild(0));
        EXPECT_EQ(&T(leaf), &T(root).GetChild(1));
        EXPECT_EQ(&T(root), T(leaf).GetParent());
        ExpectTreeConsistent(T(root));
        auto& sourceRoot = *static_cast<GameObject*>(sources[0]);
        auto& sourcePanel = *static_cast<GameObject*>(sources[2]);
        auto& sourceLeaf = *static_cast<GameObject*>(sources[5]);
        EXPECT_EQ(T(sourceRoot).GetLocalScale(), T(root).GetLocalScale());
        // For unit quaternions the dot product is 1 when they are equal and -1 when all signs are
        // flipped, so this checks the sign as well as the rotation.
        EXPECT_NEAR(1.0f, Dot(T(sourceRoot).GetLocalRotation(), T(root).GetLocalRotation()), 1e-6f);
        // World positions are not stored but follow from the parent's values. For the leaf,
        // scaling (-1, 0.5, 9) by 2 gives (-2, 1, 18), the root's turn (cosine 0.28, sine 0.96)
        // makes it (16.72, 1, 6.96), and adding (1, 2, 3) gives (17.72, 3, 9.96).
        EXPECT_TRUE(Near(T(sourceLeaf).GetPosition(), T(leaf).GetPosition()));
        EXPECT_TRUE(Near(T(sourcePanel).GetPosition(), T(panel).GetPosition()));

        UI::RectTransform& rect = R(panel);
        UI::RectTransform& sourceRect = R(sourcePanel);
        EXPECT_EQ(sourceRect.GetAnchorMin(), rect.GetAnchorMin());
        EXPECT_EQ(sourceRect.GetAnchorMax(), rect.GetAnchorMax());
        EXPECT_EQ(sourceRect.GetAnchoredPosition(), rect.GetAnchoredPosition());
        EXPECT_EQ(sourceRect.GetSizeDelta(), rect.GetSizeDelta());
        EXPECT_EQ(sourceRect.GetPivot(), rect.GetPivot());
        // The rect is derived too and has no field of its own in the stored form, so it can only
        // match if the values it is computed from arrived together.
        EXPECT_EQ(sourceRect.GetRect(), rect.GetRect());
    }
}

// Pins the stored layout node by node. Files carry these trees and the reader compares them with
// the current one, so a changed name, type or order of fields changes how existing files are read.
TEST_F(SceneObjectTransferTest, TypeTreesListTheFieldsInOrderWithTheirTypesAndFlags)
{
    const std::vector<Object*> objects = MakeSourceHierarchy();

    struct Expected
    {
        Object* object;
        const char* path;
        const char* type;
        uint32_t metaFlags;
    };
    // Shared by the component list, the children and the game object reference, including the
    // nodes nested in them. The father is the exception: it has 0x10001, without the 0x40 bit.
    constexpr uint32_t kLink = 0x10041;
    // Expected on the value's own node only. m_LocalRotation carries it with 0x800, while its
    // member w has 0x800 alone, and m_Pivot.y has no flag at all.
    constexpr uint32_t kFlow = kFieldFlowMappingFlag;
    const Expected cases[] = {
        {objects[0], "m_Component", "vector", kLink},
        {objects[0], "m_Component.Array.data", "pair", kLink},
        {objects[0], "m_Component.Array.data.first", "int", kLink},
        {objects[0], "m_Component.Array.data.second", "PPtr<Component>", kLink},
        {objects[0], "m_Layer", "unsigned int", 0},
        {objects[0], "m_Name", "string", kFieldChildAlignsFlag},
        {objects[0], "m_Tag", "UInt16", 0},
        {objects[0], "m_IsActive", "bool", 0},
        {objects[1], "m_GameObject", "PPtr<GameObject>", kLink},
        {objects[1], "m_LocalRotation", "Quaternionf", 0x800 | kFlow},
        {objects[1], "m_LocalRotation.w", "float", 0x800},
        {objects[1], "m_LocalPosition", "Vector3f", 0x800 | kFlow},
        {objects[1], "m_LocalScale", "Vector3f", 0x800 | kFlow},
        {objects[1], "m_Children", "vector", kLink},
        {objects[1], "m_Children.Array.data", "PPtr<Transform>", kLink},
        {objects[1], "m_Father", "PPtr<Transform>", 0x10001},
        {objects[1], "m_Father.m_PathID", "SInt64", 0x10001},
        {objects[3], "m_AnchorMin", "Vector2f", kFlow},
        {objects[3], "m_Pivot.y", "float", 0},
        {objects[4], "m_GameObject", "PPtr<GameObject>", kLink},
        {objects[4], "m_Enabled", "UInt8", 0x101 | kFieldAlignAfterFlag},
    };
    // The trees are kept for the whole test, since the iterators below walk their nodes.
    std::map<Object*, TypeTree> trees;
    // Without options the trees include the links; the cloning test covers the form that drops
    // them.
    for (Object* object : objects)
        GenerateTypeTree(*object, trees[object], 0);
    for (const Expected& expected : cases)
    {
        SCOPED_TRACE(std::string(Object::GetClassNameOfObject(expected.object)) + " " + expected.path);
        const TypeTreeIterator node = FindTypeTreeNodeByPath(trees[expected.object].Root(), expected.path);
        // Stops the test when the path does not exist, because the checks below read through the
        // node.
        ASSERT_TRUE(node);
        EXPECT_STREQ(expected.type, node.GetType());
        EXPECT_EQ(expected.metaFlags, node.GetNode().m_MetaFlag);
    }

    const TypeTreeIterator gameObject = trees[objects[0]].Root();
    EXPECT_STREQ("GameObject", gameObject.GetType());
    // The version that separates layouts: the test on older game objects lowers it to 3 and 2 and
    // expects those to be read differently.
    EXPECT_EQ(4, gameObject.GetNode().m_Version);
    EXPECT_EQ("m_Component m_Layer m_Name m_Tag m_IsActive", TypeTreeChildNames(gameObject));
    EXPECT_STREQ("Transform", trees[objects[1]].Root().GetType());
    EXPECT_EQ("m_GameObject m_LocalRotation m_LocalPosition m_LocalScale m_Children m_Father",
              TypeTreeChildNames(trees[objects[1]].Root()));
    // A rect transform stores the six transform fields first and in the same order, then its own
    // five.
    EXPECT_STREQ("RectTransform", trees[objects[3]].Root().GetType());
    EXPECT_EQ("m_GameObject m_LocalRotation m_LocalPosition m_LocalScale m_Children m_Father m_AnchorMin m_AnchorMax "
              "m_AnchoredPosition m_SizeDelta m_Pivot",
              TypeTreeChildNames(trees[objects[3]].Root()));
    EXPECT_STREQ("TestBehaviour", trees[objects[4]].Root().GetType());
    EXPECT_EQ("m_GameObject m_Enabled", TypeTreeChildNames(trees[objects[4]].Root()));
}

// ---- Cloning and remapping ----

TEST_F(SceneObjectTransferTest, CloningLeavesOutTheLinksInEveryKind)
{
    const std::vector<Object*> objects = MakeSourceHierarchy();
    auto& root = *static_cast<GameObject*>(objects[0]);
    Transform& rootTransform = T(root);

    // Type trees and the binary form: no component list, no game object, no tree links.
    struct Expected
    {
        Object* object;
        const char* fields;
        size_t bytes;
    };
    // Sizes follow from the fields. The root takes 4 for the layer, 4 for the name's length, 4 for
    // "Root" (already aligned, so no padding), 2 for the tag and 1 for the active flag, 15 in all.
    // A transform takes 16 + 12 + 12 = 40, and a rect transform adds five pairs of floats, 40 + 5
    // * 8 = 80. The behaviour's one-byte flag is padded to 4.
    const Expected cases[] = {
        {&root, "m_Layer m_Name m_Tag m_IsActive", 4 + 4 + 4 + 2 + 1},
        {&rootTransform, "m_LocalRotation m_LocalPosition m_LocalScale", 40},
        {objects[3],
         "m_LocalRotation m_LocalPosition m_LocalScale m_AnchorMin m_AnchorMax m_AnchoredPosition "
         "m_SizeDelta m_Pivot",
         80},
        {objects[4], "m_Enabled", 4},
    };
    for (const Expected& expected : cases)
    {
        SCOPED_TRACE(Object::GetClassNameOfObject(expected.object));
        TypeTree tree;
        GenerateTypeTree(*expected.object, tree, kTransferCloning);
        EXPECT_EQ(expected.fields, TypeTreeChildNames(tree.Root()));
        EXPECT_EQ(expected.bytes, WriteObjectBytes(*expected.object, kTransferCloning).size());
    }
    // Each reference takes 12 bytes, of which 8 are the path ID, and the list of children starts
    // with a 4-byte count: 12 + 40 + 4 + 24 + 12 = 92.
    EXPECT_EQ(40u + 12u + 4u + 2u * 12u + 12u, WriteObjectBytes(rootTransform, 0).size())
        << "without the option: game object, values, two children, father";

    // Remapping visits no link either.
    RecordingRemap functor;
    // Write-back is on, but the functor must not be asked even once. The objects do have live
    // links, so an empty log means that the links were skipped, not that they were null: a null
    // reference would be logged as 0.
    PPtrRemapTransfer cloning(kTransferCloning, true);
    cloning.SetGenerateIDFunctor(&functor);
    for (Object* object : objects)
        object->TransferRemapPPtrs(cloning);
    EXPECT_TRUE(functor.visited.empty());
}

// Uses loose objects linked by hand, so just the fields of one transform matter. The child is
// never given a father and no hierarchy rules come into play.
TEST_F(SceneObjectTransferTest, RemappingVisitsTheLinksAndResolvesTheNewIDsIntoThePointers)
{
    Transform& transform = NewLoose<Transform>(ClassID::Transform);
    Transform& oldFather = NewLoose<Transform>(ClassID::Transform);
    Transform& newFather = NewLoose<Transform>(ClassID::Transform);
    Transform& child = NewLoose<Transform>(ClassID::Transform);
    GameObject& notATransform = NewLoose<GameObject>(ClassID::GameObject);
    transform.SetParentInternal(&oldFather);
    transform.GetChildrenInternal().push_back(&child);

    RecordingRemap functor;
    functor.replacements[oldFather.GetInstanceID()] = newFather.GetInstanceID();
    // Maps the child to a game object on purpose, to see what a children entry does with an ID
    // whose object has the wrong class.
    functor.replacements[child.GetInstanceID()] = notATransform.GetInstanceID();
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    transform.TransferRemapPPtrs(remap);

    // The order is that of the fields in the type tree. The missing game object is still visited,
    // as ID 0, and the other entries show the old IDs although the pointers have changed by now.
    const std::vector<std::pair<int32_t, uint32_t>> visited{
        {0, 0x10041}, {child.GetInstanceID(), 0x10041}, {oldFather.GetInstanceID(), 0x10001}};
    EXPECT_EQ(visited, functor.visited) << "game object, children, father";
    EXPECT_EQ(&newFather, transform.GetParent());
    // The entry turns null but stays in the list, so the count is still 1 and code walking a
    // remapped list has to expect null children.
    ASSERT_EQ(1u, transform.GetChildrenCount());
    EXPECT_EQ(nullptr, transform.GetChildrenInternal()[0]) << "an object of another class is no transform";

    // Without write-back the walk only looks.
    functor.visited.clear();
    PPtrRemapTransfer collect(0, false);
    collect.SetGenerateIDFunctor(&functor);
    // Maps the new father back to the old one, so a walk that did write would show up as a changed
    // parent.
    functor.replacements[newFather.GetInstanceID()] = oldFather.GetInstanceID();
    transform.TransferRemapPPtrs(collect);
    EXPECT_EQ(&newFather, transform.GetParent());
    // Unlinks the transform by hand, as TearDown deletes the loose objects one at a time.
    transform.SetParentInternal(nullptr);
    transform.GetChildrenInternal().clear();
}

// ---- Older layouts ----

TEST_F(SceneObjectTransferTest, GameObjectsStoredWithVersion3OrOlderAreActiveWhenTheyBelongToAFile)
{
    GameObject& source = NewLoose<GameObject>(ClassID::GameObject);
    source.SetName("Old");
    source.SetLayer(3);
    // The whole test rests on this: the stored flag is false, so an active copy can only come from
    // the rule for older versions and not from the data.
    ASSERT_FALSE(source.IsSelfActive());
    // One set of bytes serves every case; only the version in the tree beside it changes.
    const std::vector<uint8_t> bytes = WriteObjectBytes(source, kTransferFileReferences);

    struct Case
    {
        int16_t storedVersion;
        bool persistent;
        bool bigEndian;
        bool expectConverted;
        bool expectActive;
    };
    // Version 3 or 2 read as part of a file converts and ends up active, while version 3 read
    // outside a file converts but keeps the stored false. Version 4 matches the current layout, so
    // nothing is converted and the stored false holds, whichever the byte order.
    const Case cases[] = {
        {3, true, false, true, true},   {2, true, true, true, true},   {3, false, false, true, false},
        {4, true, false, false, false}, {4, true, true, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << test.storedVersion << (test.persistent ? " in a file" : "")
                                        << (test.bigEndian ? " big-endian" : ""));
        TypeTree tree;
        GenerateTypeTree(source, tree, 0);
        // The root node holds the object's version. Lowering it is enough to make the stored tree
        // differ from the current one, although every field is the same, and so to send the read
        // down the converting path.
        tree.GetNode(0).m_Version = test.storedVersion;
        const std::vector<uint8_t> file = FileOfOneObject(ClassID::GameObject, bytes, tree, test.bigEndian);
        SerializedFilePtr serialized(OpenSerializedBytes(file));
        ASSERT_NE(nullptr, serialized);

        // A new object per case, inactive by default, so no case can inherit an active flag from
        // the one before.
        GameObject& read = NewLoose<GameObject>(ClassID::GameObject);
        const TypeTree* stored = nullptr;
        bool converted = false;
        serialized->ReadObject(1, 0, test.persistent, &stored, &converted, read);
        EXPECT_EQ(test.expectConverted, converted);
        EXPECT_EQ(test.expectActive, read.IsSelfActive());
        EXPECT_STREQ("Old", read.GetName());
        EXPECT_EQ(3u, read.GetLayer());
        EXPECT_EQ(0u, read.GetComponentCount());
    }
}

// The converting reader matches fields by name, so a renamed field needs its former name accepted.
// Here the data is current and only the name in the stored tree is old.
TEST_F(SceneObjectTransferTest, RectTransformsReadTheAnchoredPositionFromItsFormerName)
{
    UI::RectTransform& source = NewLoose<UI::RectTransform>(ClassID::RectTransform);
    source.SetAnchoredPositionRaw(Vector2f{7.0f, 8.0f});
    // Gives the fields ahead of the renamed one distinct values, which shows that the reader stays
    // in step with the data around it.
    source.SetSerializedLocalValues(Vector3f{1.0f, 2.0f, 3.0f}, Quaternionf{}, Vector3f{1.0f, 1.0f, 1.0f});
    const std::vector<uint8_t> bytes = WriteObjectBytes(source, kTransferFileReferences);
    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    const TypeTreeIterator anchored = FindTypeTreeNodeByPath(tree.Root(), "m_AnchoredPosition");
    ASSERT_TRUE(anchored);
    // Done after the bytes were written: the rename touches the description, not the data, and
    // makes the tree differ from the current layout.
    tree.SetNameString(anchored, "m_Position");

    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::vector<uint8_t> file = FileOfOneObject(ClassID::RectTransform, bytes, tree, bigEndian);
        SerializedFilePtr serialized(OpenSerializedBytes(file));
        ASSERT_NE(nullptr, serialized);
        UI::RectTransform& read = NewLoose<UI::RectTransform>(ClassID::RectTransform);
        const TypeTree* stored = nullptr;
        bool converted = false;
        serialized->ReadObject(1, 0, false, &stored, &converted, read);
        EXPECT_TRUE(converted);
        EXPECT_EQ((Vector2f{7.0f, 8.0f}), read.GetAnchoredPosition());
        EXPECT_EQ((Vector3f{1.0f, 2.0f, 3.0f}), read.GetSerializedLocalPosition()) << "the fields around it too";
        // The source never set a size delta, so this is the value its defaults gave it. The field
        // comes right after the renamed one.
        EXPECT_EQ((Vector2f{100.0f, 100.0f}), read.GetSizeDelta());
    }
}

// ---- References on the loading thread ----

TEST_F(SceneObjectTransferTest, ReadReferencesResolveThroughThePersistentManagerOnTheLoadingThread)
{
    // The owner is a game object stored in a file and not loaded yet.
    EnsureLoadingTestSetup();
    ScopedPersistentManager manager;
    TemporaryFolder folder;
    const std::string path = folder / "assets";
    // Returns the instance ID under which the stored object can be reached, or 0 on failure. The
    // object itself is not loaded by this.
    const int32_t ownerID = StoreSingleObject(path, ClassID::GameObject, "Owner");
    ASSERT_NE(0, ownerID);

    // Without the file option a stored reference is the instance ID itself.
    GameObject& stand = NewLoose<GameObject>(ClassID::GameObject);
    // The stand lends its place: it takes the owner's ID just while the behaviour is written, so
    // the bytes refer to the owner without loading it.
    const int32_t standID = stand.GetInstanceID();
    TestBehaviour& source = NewLoose<TestBehaviour>(TestBehaviour::kClassID);
    source.SetGameObjectInternal(&stand);
    stand.SetInstanceID(ownerID);
    const std::vector<uint8_t> bytes = WriteObjectBytes(source, 0);
    // The stand gets its own ID back before anything is read, so that the owner's ID leads to the
    // stored object and not to the stand.
    stand.SetInstanceID(standID);
    source.SetGameObjectInternal(nullptr);

    Object* seen[2] = {};
    // The loading-thread pass has to come first: it leaves the owner produced but not integrated,
    // and the second pass must pick up that very object. The flag selects the transfer option; the
    // test starts no thread itself.
    for (const bool onLoadingThread : {true, false})
    {
        SCOPED_TRACE(onLoadingThread ? "loading thread" : "main thread");
        TestBehaviour& read = NewLoose<TestBehaviour>(TestBehaviour::kClassID);
        MemoryCacheReader reader(bytes.data(), bytes.size(), 64);
        BinaryReadTransfer transfer(onLoadingThread ? uint32_t(kTransferOnLoadingThread) : 0u);
        transfer.GetCursor().Init(reader, 0, bytes.size());
        read.TransferRead(transfer);
        // The read must use up exactly the bytes written, neither stopping short nor running past
        // them.
        EXPECT_EQ(bytes.size(), transfer.GetCursor().End());
        // Taken right after the read, and before the link is cut, as the behaviour is a loose
        // object that must not stay attached to the owner.
        seen[onLoadingThread ? 0 : 1] = read.GetGameObjectPtr();
        read.SetGameObjectInternal(nullptr);
        if (onLoadingThread)
        {
            // Produced for the reference, neither read nor registered yet.
            ASSERT_NE(nullptr, seen[0]);
            // The object exists but cannot be found by its ID yet; until it is integrated, only
            // the manager's queue knows it.
            EXPECT_EQ(nullptr, GetInstanceIDMap().Find(ownerID));
            EXPECT_EQ(seen[0], manager->FindObjectInQueue(ownerID));
        }
    }
    // The main thread's dereference reads and integrates that same object.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], GetInstanceIDMap().Find(ownerID));
    EXPECT_STREQ("Owner", seen[1]->GetName());
}

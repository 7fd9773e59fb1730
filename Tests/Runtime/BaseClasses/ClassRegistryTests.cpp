/*
 * Checks a class registry in two roles: as a table of class records linked to their bases, and as
 * a list of per-class callbacks run in passes. For the first, a fixture loads a fixed class tree,
 * registers it base-first by recursion and then builds the type index table, after which the tests
 * query derivation, names and IDs. For the second, numbered callbacks write to a shared log that
 * shows which of them ran and in what order. The two roles treat duplicates differently: a second
 * record is ignored, while a second set of callbacks replaces the first.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// One row of the expected class tree, from which the fixture makes its registrations and the tests
// take their expectations.
struct ClassEntry
{
    int32_t classID;
    const char* name;
    int32_t baseClassID; // -1 for Object
    // Decides whether the class is left out when only concrete descendants are collected.
    bool isAbstract;
};

// The engine's class vocabulary: 78 classes and their bases.
const ClassEntry kVocabulary[] = {
    {0, "Object", -1, true},
    {18, "EditorExtension", 0, false},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {4, "Transform", 2, false},
    {224, "RectTransform", 4, false},
    {8, "Behaviour", 2, true},
    {20, "Camera", 8, false},
    {53, "Collider2D", 8, true},
    {60, "PolygonCollider2D", 53, false},
    {61, "BoxCollider2D", 53, false},
    {92, "GUILayer", 8, false},
    {108, "Light", 8, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {124, "FlareLayer", 8, false},
    {133, "GUIElement", 8, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {148, "NetworkView", 8, false},
    {180, "AudioBehaviour", 8, true},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {223, "Canvas", 8, false},
    {225, "CanvasGroup", 8, false},
    {320, "DirectorPlayer", 8, true},
    {95, "Animator", 320, false},
    {25, "Renderer", 2, true},
    {212, "SpriteRenderer", 25, false},
    {54, "Rigidbody", 2, false},
    {56, "Collider", 2, true},
    {65, "BoxCollider", 56, false},
    {222, "CanvasRenderer", 2, false},
    {130, "NamedObject", 18, true},
    {21, "Material", 130, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {89, "Cubemap", 28, false},
    {84, "RenderTexture", 27, false},
    {117, "Texture3D", 27, false},
    {187, "Texture2DArray", 27, false},
    {43, "Mesh", 130, false},
    {49, "TextAsset", 130, false},
    {48, "Shader", 49, false},
    {115, "MonoScript", 49, false},
    {93, "RuntimeAnimatorController", 130, true},
    {128, "Font", 130, false},
    {142, "AssetBundle", 130, false},
    {150, "PreloadData", 130, false},
    {213, "Sprite", 130, false},
    {258, "LightProbes", 130, false},
    {271, "SampleClip", 130, false},
    {83, "AudioClip", 271, false},
    {290, "AssetBundleManifest", 130, false},
    {9, "GameManager", 0, true},
    {3, "LevelGameManager", 9, true},
    {104, "RenderSettings", 3, false},
    {157, "LightmapSettings", 3, false},
    {6, "GlobalGameManager", 9, true},
    {5, "TimeManager", 6, false},
    {11, "AudioManager", 6, false},
    {13, "InputManager", 6, false},
    {19, "Physics2DSettings", 6, false},
    {30, "GraphicsSettings", 6, false},
    {47, "QualitySettings", 6, false},
    {55, "PhysicsManager", 6, false},
    {78, "TagManager", 6, false},
    {94, "ScriptMapper", 6, false},
    {98, "DelayedCallManager", 6, false},
    {116, "MonoManager", 6, false},
    {129, "PlayerSettings", 6, false},
    {141, "BuildSettings", 6, false},
    {147, "ResourceManager", 6, false},
    {149, "NetworkManager", 6, false},
    {155, "MasterServerInterface", 6, false},
    {300, "RuntimeInitializeOnLoadManager", 6, false},
    {301, "CloudWebServicesManager", 6, false},
    {310, "RovedConnectSettings", 6, false},
};

// A registry holding the vocabulary, registered base-first the way the class
// register functions do it (in reverse table order, to show order does not matter).
class VocabularyRegistry : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lookup by ID must be complete before the first Register, which finds a class and its
        // bases through it.
        for (const ClassEntry& entry : kVocabulary)
            m_Entries[entry.classID] = &entry;
        // The table lists bases before derived classes, so walking it backwards forces the
        // recursion: the last row, 310, first brings in 0, 9 and 6. Those bases come round again
        // later in the loop and are then registered a second time with the same record.
        for (auto it = std::rbegin(kVocabulary); it != std::rend(kVocabulary); ++it)
            Register(it->classID);
        // Comes after the last registration because the numbering covers the whole tree.
        m_Registry.BuildTypeIndexTable();
    }

    // Registers a class after its missing bases, climbing until it meets a registered class or the
    // root. An ID absent from the vocabulary makes at() throw.
    void Register(int32_t classID)
    {
        const ClassEntry& entry = *m_Entries.at(classID);
        RTTI* base = nullptr;
        if (entry.baseClassID >= 0)
        {
            if (m_Registry.GetRTTI(entry.baseClassID) == nullptr)
                Register(entry.baseClassID);
            // Safe to hold while further records are added, since a std::map does not move its
            // elements on insertion.
            base = &m_Records[entry.baseClassID];
        }
        m_Registry.RegisterClass(classID, &m_Records[classID], base, entry.name, 16, nullptr, entry.isAbstract);
    }

    std::map<int32_t, const ClassEntry*> m_Entries;
    // The registry refers to these records by address, so they need a container with stable
    // elements. Being declared before m_Registry, they are also destroyed after it.
    std::map<int32_t, RTTI> m_Records;
    ClassRegistry m_Registry;
};

std::vector<int> gPassCalls;
// The template argument gives each callback its own function and its own number in the log; the
// number need not be a ClassID.
template <int N> void Pass()
{
    gPassCalls.push_back(N);
}
} // namespace

TEST_F(VocabularyRegistry, DerivationTest)
{
    // The records are keyed by ClassID, so 78 of them also shows that no ID occurs twice in the
    // table.
    ASSERT_EQ(78u, m_Records.size());
    for (const ClassEntry& entry : kVocabulary)
    {
        // A class counts as derived from the root and from itself, the root included.
        EXPECT_TRUE(m_Registry.IsDerivedFrom(entry.classID, 0)) << entry.name;
        EXPECT_TRUE(m_Registry.IsDerivedFrom(entry.classID, entry.classID)) << entry.name;
    }

    struct Case
    {
        int32_t derived;
        int32_t base;
        bool expected;
    };
    // Besides direct and indirect bases, the cases cover siblings, reversed pairs and IDs with no
    // class behind them. Unregistered 17, negative -1 and 400, beyond the largest registered ID,
    // all give false on either side they are tried.
    const Case cases[] = {
        {224, 4, true},  // RectTransform is a Transform
        {4, 224, false}, // ... not the reverse
        {89, 27, true},  // Cubemap is a Texture (through Texture2D)
        {89, 28, true},  {28, 89, false}, {65, 56, true},  {65, 2, true},   {65, 8, false}, {95, 320, true},
        {95, 8, true},   {5, 9, true},    {5, 3, false},   {104, 6, false}, {1, 2, false},  {2, 1, false},
        {83, 271, true}, {48, 130, true}, {9, 18, false},  {17, 0, false}, // unregistered class
        {4, 17, false},                                                    // unregistered base
        {-1, 0, false},  {400, 0, false}, {4, 400, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Registry.IsDerivedFrom(c.derived, c.base)) << c.derived << " from " << c.base;

    // The numbering is copied into the records: the root is 0 and spans everything.
    EXPECT_EQ(0, m_Records[0].typeIndex);
    // The count includes the class itself: 78 for the root is the whole vocabulary, and 2 for
    // Transform is Transform plus RectTransform.
    EXPECT_EQ(78, m_Records[0].descendantCount);
    EXPECT_EQ(2, m_Records[4].descendantCount);
    // An unregistered ID still has a readable entry, marked by a reserved index and spanning no
    // classes.
    EXPECT_EQ(ClassRegistry::kUnregisteredTypeIndex, m_Registry.GetTypeIndexEntry(17).typeIndex);
    EXPECT_EQ(0, m_Registry.GetTypeIndexEntry(17).descendantCount);
}

TEST_F(VocabularyRegistry, LookupsByNameAndID)
{
    EXPECT_EQ(128, m_Registry.GetClassIDByName("Font"));
    // Names are matched case-sensitively, and a miss gives -1, since 0 is a real ClassID.
    EXPECT_EQ(-1, m_Registry.GetClassIDByName("font"));
    EXPECT_EQ(-1, m_Registry.GetClassIDByName("NoSuchClass"));
    EXPECT_STREQ("", m_Registry.GetClassName(17));
    EXPECT_STREQ("RectTransform", m_Registry.GetClassName(224));
    EXPECT_EQ(4, m_Registry.GetBaseClassID(224));
    // The root reports itself as its base, unlike the -1 in the table above, so a loop climbing
    // the bases has to stop at 0.
    EXPECT_EQ(0, m_Registry.GetBaseClassID(0));
    EXPECT_EQ(nullptr, m_Registry.GetRTTI(17));
    EXPECT_EQ(&m_Records[27], m_Registry.GetRTTI(28)->base);
    // Abstract classes count too: 320 is DirectorPlayer, and it is not the last row of the table.
    EXPECT_EQ(320, m_Registry.GetLargestClassID());
}

TEST_F(VocabularyRegistry, CollectDerivedClassIDsInAscendingOrder)
{
    dynamic_array<int32_t> concrete;
    // With true, abstract classes are dropped, though their concrete descendants stay: 320 is
    // missing while its child 95 is present.
    m_Registry.CollectDerivedClassIDs(8, concrete, true);
    const std::vector<int32_t> expectedConcrete{20,  60,  61,  81,  82,  92,  95,  108,
                                                111, 114, 124, 131, 132, 148, 223, 225};
    EXPECT_EQ(expectedConcrete, std::vector<int32_t>(concrete.begin(), concrete.end()));

    dynamic_array<int32_t> all;
    // With false the result also holds the queried class, 8, and the abstract 53, 133, 180 and
    // 320, making 21 IDs instead of 16. The order is by ClassID and not by tree, so 95 precedes
    // its base 320.
    m_Registry.CollectDerivedClassIDs(8, all, false);
    const std::vector<int32_t> expectedAll{8,   20,  53,  60,  61,  81,  82,  92,  95,  108, 111,
                                           114, 124, 131, 132, 133, 148, 180, 223, 225, 320};
    EXPECT_EQ(expectedAll, std::vector<int32_t>(all.begin(), all.end()));

    dynamic_array<int32_t> everything;
    m_Registry.CollectDerivedClassIDs(0, everything, false);
    EXPECT_EQ(78u, everything.size());
}

TEST_F(VocabularyRegistry, RegisteringARecordTwiceKeepsTheFirst)
{
    RTTI impostor;
    // 128 already belongs to Font. The call changes neither the lookup by ID nor the one by name,
    // and the rejected record is not filled in.
    m_Registry.RegisterClass(128, &impostor, &m_Records[0], "Impostor", 8, nullptr, true);
    EXPECT_EQ(&m_Records[128], m_Registry.GetRTTI(128));
    EXPECT_EQ(-1, m_Registry.GetClassIDByName("Impostor"));
    EXPECT_STREQ("", impostor.name);
}

TEST(ClassRegistry, PassesRunInAscendingClassIDOrderAndDuplicatesAreLoggedAndReplaced)
{
    ClassRegistry registry;
    gPassCalls.clear();
    // 200 is registered ahead of 5, so the ascending order of the passes cannot come from the
    // order of registration.
    registry.RegisterClassCallback(200, &Pass<200>, &Pass<201>, nullptr, &Pass<202>);
    registry.RegisterClassCallback(5, &Pass<50>, nullptr, nullptr, nullptr);
    {
        // The capture is limited to the duplicate registration, so the count of one message
        // belongs to that call alone.
        LogCapture log;
        registry.RegisterClassCallback(5, &Pass<5>, &Pass<6>, &Pass<7>, &Pass<8>);
        EXPECT_EQ(1u, log.CountContaining("ClassID: 5 is already registered. ClassID's have to be unique"));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
    }
    // Reduces the stored functions to flags, in the order register, initialize, post-initialize,
    // cleanup.
    auto stored = [&](int32_t classID) {
        const ClassRegistry::StoredFunctions functions = registry.GetStoredFunctions(classID);
        return std::vector<bool>{functions.registerClass, functions.initialize, functions.postInitialize,
                                 functions.cleanup};
    };
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), stored(5));
    EXPECT_EQ((std::vector<bool>{true, true, false, true}), stored(200));
    // 6 and 201 are numbers of callbacks, not ClassIDs, so nothing is stored under them.
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), stored(6));
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), stored(201));

    registry.RunClassRegistrations();
    registry.RunClassInitializers();
    registry.RunClassPostInitializers();
    registry.RunClassCleanups();
    // Read pass by pass: registration gives 5, 200; initialization 6, 201; post-initialization 7,
    // as class 200 has none; cleanup 8, 202. The replaced callback 50 does not appear.
    const std::vector<int> expected{5, 200, 6, 201, 7, 8, 202};
    EXPECT_EQ(expected, gPassCalls);

    // The cleanup pass frees the entries: nothing runs any more.
    registry.RunClassInitializers();
    EXPECT_EQ(expected, gPassCalls);
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), stored(5));
}

TEST(ClassRegistry, ClassIDsOutsideTheRangeAreRefused)
{
    ClassRegistry registry;
    LogCapture log;
    // One ID above the range and one below it; each is refused with its own message.
    registry.RegisterClassCallback(327, &Pass<1>, nullptr, nullptr, nullptr);
    registry.RegisterClassCallback(-1, &Pass<1>, nullptr, nullptr, nullptr);
    EXPECT_EQ(2u, log.CountContaining("is outside the range of ClassIDs"));
}

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/EngineClassList.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
enum Hooks : unsigned
{
    kNone = 0,
    kInit = 1,
    kPost = 2,
    kCleanup = 4,
    kInitCleanup = kInit | kCleanup,
    kAll = kInit | kPost | kCleanup,
};

struct ClassRow
{
    int32_t classID;
    const char* name;
    int32_t baseClassID;
    bool isAbstract;
    unsigned hooks;
};

// The player's class list: every class with its base, its abstract flag and the
// functions it hands to the registry beside its register function. The classes
// whose message handlers are their only class-wide state have no cleanup: the
// handlers go with the dispatch table the game object class frees.
const ClassRow kPlayerClasses[] = {
    {142, "AssetBundle", 130, false, kInitCleanup}, // hands the scene loader its bundle registry
    {130, "NamedObject", 18, true, kNone},
    {18, "EditorExtension", 0, false, kNone},
    {290, "AssetBundleManifest", 130, false, kNone},
    {47, "QualitySettings", 6, false, kNone},
    {6, "GlobalGameManager", 9, true, kNone},
    {9, "GameManager", 0, true, kNone},
    {25, "Renderer", 2, true, kAll},
    {2, "Component", 18, false, kNone},
    {131, "GUITexture", 133, false, kCleanup}, // forgets the cached GUI materials
    {133, "GUIElement", 8, true, kNone},
    {8, "Behaviour", 2, true, kInitCleanup},
    {92, "GUILayer", 8, false, kInitCleanup},
    {27, "Texture", 130, true, kInitCleanup},
    {28, "Texture2D", 27, false, kNone},
    {84, "RenderTexture", 27, false, kInitCleanup}, // the render surface map
    {43, "Mesh", 130, false, kNone},
    {148, "NetworkView", 8, false, kInitCleanup},
    {224, "RectTransform", 4, false, kInitCleanup},
    {4, "Transform", 2, false, kNone},
    {49, "TextAsset", 130, false, kNone},
    {48, "Shader", 49, false, kInit}, // the queue of shaders to repair
    {21, "Material", 130, false, kInitCleanup},
    {213, "Sprite", 130, false, kInitCleanup}, // follows reloaded textures
    {212, "SpriteRenderer", 25, false, kInit}, // its node preparation and binding outlive it
    {20, "Camera", 8, false, kInitCleanup},
    {114, "MonoBehaviour", 8, false, kInitCleanup},
    {108, "Light", 8, false, kInitCleanup},
    {1, "GameObject", 18, false, kInitCleanup},
    {54, "Rigidbody", 2, false, kInit},
    {56, "Collider", 2, true, kInit},
    {53, "Collider2D", 8, true, kInit},
    {61, "BoxCollider2D", 53, false, kNone},
    {83, "AudioClip", 271, false, kNone},
    {271, "SampleClip", 130, false, kNone},
    {82, "AudioSource", 180, false, kInit},
    {180, "AudioBehaviour", 8, true, kNone},
    {111, "Animation", 8, false, kInitCleanup},
    {95, "Animator", 320, false, kInitCleanup},
    {320, "DirectorPlayer", 8, true, kNone},
    {132, "GUIText", 133, false, kNone},
    {128, "Font", 130, false, kInitCleanup},
    {223, "Canvas", 8, false, kInitCleanup},
    {225, "CanvasGroup", 8, false, kInit},
    {222, "CanvasRenderer", 2, false, kInit},
    {60, "PolygonCollider2D", 53, false, kInit}, // a field rename, kept for the process
    {65, "BoxCollider", 56, false, kNone},
    {93, "RuntimeAnimatorController", 130, true, kNone},
    {150, "PreloadData", 130, false, kNone},
    {89, "Cubemap", 28, false, kNone},
    {117, "Texture3D", 27, false, kNone},
    {187, "Texture2DArray", 27, false, kNone},
    {3, "LevelGameManager", 9, true, kNone},
    {5, "TimeManager", 6, false, kNone},
    {11, "AudioManager", 6, false, kNone},
    {13, "InputManager", 6, false, kInitCleanup},
    {19, "Physics2DSettings", 6, false, kInitCleanup},
    {30, "GraphicsSettings", 6, false, kNone}, // the render manager is made on first use
    {55, "PhysicsManager", 6, false, kInitCleanup},
    {78, "TagManager", 6, false, kNone},
    {81, "AudioListener", 180, false, kInit},
    {94, "ScriptMapper", 6, false, kNone},
    {98, "DelayedCallManager", 6, false, kNone},
    {104, "RenderSettings", 3, false, kAll},
    {115, "MonoScript", 49, false, kNone},
    {116, "MonoManager", 6, false, kNone},
    {124, "FlareLayer", 8, false, kNone},
    {129, "PlayerSettings", 6, false, kAll},
    {141, "BuildSettings", 6, false, kInitCleanup}, // answers the bundle, debug and batching queries
    {147, "ResourceManager", 6, false, kNone},
    {149, "NetworkManager", 6, false, kNone},
    {155, "MasterServerInterface", 6, false, kNone},
    {157, "LightmapSettings", 3, false, kNone},
    {258, "LightProbes", 130, false, kInitCleanup},
    {300, "RuntimeInitializeOnLoadManager", 6, false, kInitCleanup},
    {301, "CloudWebServicesManager", 6, false, kNone},
    {310, "RovedConnectSettings", 6, false, kInitCleanup}, // the start-up device report
};

std::string Describe(const ClassRegistry::StoredFunctions& stored)
{
    std::string text = stored.registerClass ? "register" : "no register";
    if (stored.initialize)
        text += ", init";
    if (stored.postInitialize)
        text += ", post-init";
    if (stored.cleanup)
        text += ", cleanup";
    return text;
}

std::string Describe(unsigned hooks)
{
    return Describe(ClassRegistry::StoredFunctions{true, (hooks & kInit) != 0, (hooks & kPost) != 0,
                                                   (hooks & kCleanup) != 0});
}
} // namespace

TEST(EngineClassList, EveryClassHandsItsOwnRegisterFunctionAndItsHooks)
{
    // The registry keeps the class records but forgets the functions once a
    // player's cleanup ran in this process: the list hands them in again then.
    EnsureEngineClassesRegistered();
    const ClassRegistry& registry = GetClassRegistry();
    if (!registry.GetStoredFunctions(ClassID::GlobalGameManager).registerClass)
        RegisterAllClasses();
    for (const ClassRow& row : kPlayerClasses)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Describe(row.hooks), Describe(registry.GetStoredFunctions(row.classID)));
    }
}

TEST(EngineClassList, EveryClassHasItsNameBaseAndAbstractFlag)
{
    EnsureEngineClassesRegistered();
    for (const ClassRow& row : kPlayerClasses)
    {
        SCOPED_TRACE(row.name);
        const RTTI* record = Object::GetRTTIByClassID(row.classID);
        ASSERT_NE(nullptr, record);
        EXPECT_STREQ(row.name, record->name);
        ASSERT_NE(nullptr, record->base);
        EXPECT_EQ(row.baseClassID, record->base->classID);
        EXPECT_EQ(row.isAbstract, record->isAbstract);
    }
}

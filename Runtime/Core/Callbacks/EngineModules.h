#pragma once

#include "Runtime/Core/Callbacks/FixedCallbackList.h"

#include <cstddef>
#include <cstdint>

// Optional engine modules meet the core through one global interface pointer each,
// null until the module is created; every caller tests for null and skips the
// module's work when it is absent. Each interface lists the operations the core
// calls; the subsystem that implements it adds its own behind it.
//
// The interfaces without operations belong to modules this system does not build
// yet: nothing provides them, so the core can only test them for presence (a
// behaviour with OnGUI warns when there is no IIMGUI). Each gains the operations
// its callers need when its module lands.
class Object;
class WWW;
class DownloadHandlerAudioClip;
class MonoBehaviour;
class ScriptAudioFilter;
namespace SoundSystem
{
class DSP;
}
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetScriptPause(bool /*paused*/) {}
    virtual void SetApplicationPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void ShutdownAudioObjects() = 0;
    virtual void UpdateAudioObjects() = 0;
    virtual void PauseAudioObjects() {}
    virtual void ResumeAudioObjects() {}
    virtual void StopAudioObjects() {}
    // A clip that plays from the download (while it arrives when streamed); null
    // when none can be made.
    virtual Object* CreateAudioClipFromWWW(WWW&, bool /*stream*/, bool /*compressed*/, int32_t /*audioType*/)
    {
        return nullptr;
    }
    // A clip of a finished web request's audio body; null when none can be made.
    virtual Object* CreateAudioClipFromDownloadHandler(DownloadHandlerAudioClip&) { return nullptr; }
    virtual bool IsSupportedAudioFile(const char* /*path*/) { return false; }
    // Script filters: the unit of a filter (made when missing by Init, not by Get).
    virtual SoundSystem::DSP* InitCustomFilterDSP(ScriptAudioFilter*) { return nullptr; }
    virtual ScriptAudioFilter* CreateAudioCustomFilter(MonoBehaviour&) { return nullptr; }
    virtual void DestroyAudioCustomFilter(ScriptAudioFilter*) {}
    virtual SoundSystem::DSP* GetCustomFilterDSP(ScriptAudioFilter*) { return nullptr; }
    virtual void SetCustomFilterBypass(SoundSystem::DSP*, bool /*bypass*/) {}
    virtual void AwakeAudioManager(int32_t /*awakeMode*/) {}
    // Output drivers; 0 without an audio manager.
    virtual int32_t SelectOutputDriver(const uint8_t* /*driverGUID*/) { return 0; }
    virtual int32_t SetOutputDriverGUID(const uint8_t* /*driverGUID*/) { return 0; }
    virtual int32_t GetNumOutputDrivers() { return 0; }
};

class Mesh;
class Cloth;
class Collider;
class GameObject;
struct RaycastHit;
struct ContactReport;
struct Matrix4x4f;
struct Vector3f;
template <typename T> class dynamic_array;
namespace ri2var
{
struct Object;
}
// A rigid body's pose and velocities, packed: position, rotation (x, y, z, w),
// linear velocity, angular velocity.
struct RigidbodyState
{
    float position[3];
    float rotation[4];
    float velocity[3];
    float angularVelocity[3];
};
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    virtual void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) = 0;
    virtual Vector3f GetRigidbodyVelocity(Object& rigidbody) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void SetCapsuleHeight(Object& collider, int32_t geometryOption, float height) = 0;
    // The managed collision object of a buffered contact report (null without one).
    virtual ri2var::Object* CreateScriptCollision(ContactReport& report) = 0;
    virtual int32_t GetColliderMaterialID(Object& collider) = 0;
    virtual int32_t GetMeshColliderMeshID(Object& meshCollider) = 0;
    virtual void* ExtractCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t options) = 0;
    virtual void ExtractCollisionMeshScaled(Mesh& mesh, bool convex, int32_t targetPlatform,
                                            dynamic_array<uint8_t>& bytes) = 0;
    // A skinned renderer's cloth: this frame's skinned buffers in, and (with the
    // flag) the simulated vertices written back into them.
    virtual void UpdateClothFromSkinning(Cloth& cloth, Vector3f* positions, Vector3f* normals, int32_t stride,
                                         bool writeBack) = 0;
    virtual void ReleasePhysXObject(void* kitObject) = 0;
    virtual void* CreateHeightField(uint32_t rows, uint32_t columns) = 0;
    virtual void ReleaseConvexMesh(void* kitMesh) = 0;
    virtual void ReleaseTriangleMesh(void* kitMesh) = 0;
    virtual void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, uint32_t size) = 0;
    virtual void FreeCookedData(void* data) = 0;
};
// One segment of a batch cast: from start to end, swept by a sphere of the radius.
struct RaycastSegment
{
    float start[3];
    float end[3];
    float radius;
};
struct RaycastBatchHit
{
    int32_t segmentIndex;
    float point[3];
    float normal[3];
    int32_t colliderInstanceID;
    int32_t bodyOrColliderInstanceID;
};
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    virtual int32_t RaycastBatch(const RaycastSegment* segments, int32_t count, dynamic_array<RaycastBatchHit>& hits,
                                 uint32_t layerMask, bool includeDynamic, int32_t candidateCapacity,
                                 int32_t triggerRule, bool acceptInitialOverlap) = 0;
    virtual void RaycastSorted(const RaycastSegment* segments, uint8_t* hitBytes, int32_t count,
                               Collider* const* colliders, int32_t colliderCount) = 0;
    virtual bool Raycast(const Vector3f& origin, const Vector3f& unitDirection, RaycastHit& hit, uint32_t layerMask,
                         int32_t triggerRule, float maxDistance) = 0;
    virtual void RaycastAll(const Vector3f& origin, const Vector3f& unitDirection, uint32_t layerMask,
                            int32_t triggerRule, float maxDistance, dynamic_array<RaycastHit>& hits) = 0;
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
struct RaycastHit2D;
struct ContactRecord2D;
struct Vector2f;
// One segment of a 2D batch cast: from start to end, swept by a circle of the radius.
struct RaycastSegment2D
{
    int32_t userValue;
    float start[2];
    float unused;
    float end[2];
    float z;
    float radius;
};
static_assert(sizeof(RaycastSegment2D) == 32);
struct RaycastHitRecord2D
{
    int32_t userValue;
    float point[3];
    float normal[2];
    float zero;
    int32_t colliderInstanceID;
    int32_t bodyOrColliderInstanceID;
};
static_assert(sizeof(RaycastHitRecord2D) == 36);
// A segment whose hit flag becomes 1 when it touches one of the given colliders.
struct SegmentContact2D
{
    int32_t unused0;
    float a[2];
    float unused1;
    float b[2];
    uint8_t unused2[8];
    uint8_t hit;
    uint8_t padding[3];
};
static_assert(sizeof(SegmentContact2D) == 36);
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One fixed step of the 2D world: step, pose write-back, joint breaks, messages.
    virtual void Simulate() = 0;
    // Per frame: the interpolated or extrapolated poses of the bodies.
    virtual void UpdateTransforms() = 0;
    // The managed collision of a contact record (null without the managed class).
    virtual ri2var::Object* GetCollisionObject(ContactRecord2D& record) = 0;
    // The first collider a 3D ray meets among the 2D colliders.
    virtual bool RaycastTest(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                             RaycastHit2D& hit, float distance) = 0;
    // The game object of the hit collider's body, or of the collider; null without a collider.
    virtual GameObject* GetColliderOwner(const RaycastHit2D& hit) = 0;
    virtual int32_t WriteRaycastHits(const dynamic_array<RaycastSegment2D>& segments, RaycastHitRecord2D* hits,
                                     uint32_t layerMask, int32_t maxCount) = 0;
    virtual int32_t ResolveInstanceIDs(const int32_t* instanceIDs, Object** colliders, int32_t count) = 0;
    virtual void ConvertContacts(SegmentContact2D* records, int32_t recordCount, Object* const* colliders,
                                 int32_t colliderCount) = 0;
};
class IAnimationBinding;
class IAnimation
{
public:
    // The avatar-skeleton node of each bone ID (CRC-32 of the bone's path below
    // the avatar root); false unless every ID names a node.
    virtual bool BindSkeletonBones(Object& animator, const int32_t* boneIDs, int32_t count,
                                   uint16_t* nodeIndices) = 0;
    // Makes the binding claim curves of the class (and its subclasses) at the index.
    virtual void RegisterAnimationBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding) = 0;
    // The address of the Animator's job fence (a JobGroupFence) that skinning chains after.
    virtual void* GetJobFence(Object& animator) = 0;
    virtual ~IAnimation() = default;
};
struct Matrix4x4f;
// What a skinned mesh hands the installed skinning-pose job each frame: made with
// the TempJobAlloc label and freed by the job once the output is filled. The bind
// poses stay the mesh's.
struct SkinningPoseJob
{
    Object* animator = nullptr;
    const uint16_t* boneIndices = nullptr; // from IAnimation::BindSkeletonBones
    int32_t rootIndex = 0;                 // the avatar-skeleton node of the mesh's own transform
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr; // one per bone, or null
    bool global = false;                   // the bones' global matrices, not relative to the root node
    Matrix4x4f* output = nullptr;          // one per bone
};
// The job a skinned mesh queues after the Animator's job fence (storing the new
// fence back into it); null without the animation module.
using SkinningPoseJobFunction = void (*)(void* record);
class Animation;
// The legacy networking's access to the states of an Animation component: a
// record of 12 bytes per state (enabled byte, three unused, weight, time).
class IAnimationStateNetworkProvider
{
public:
    virtual int32_t GetNetworkStateCount(Animation& animation) = 0;
    virtual void WriteStates(Animation& animation, uint8_t* buffer, int32_t count) = 0;
    virtual void ReadStates(Animation& animation, const uint8_t* buffer, int32_t count) = 0;
    virtual ~IAnimationStateNetworkProvider() = default;
};
struct Vector2f;
struct Rectf;
struct ColorRGBA8;
class TextMeshGenerator;
namespace TextRenderingPrivate
{
class Font;
}
namespace TextRendering
{
// The text-rendering module as the GUI styles and the core's clean-up see it.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The cached layout of the text with exactly these settings, made when missing.
    virtual TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, size_t length,
                                                    TextRenderingPrivate::Font* font, int32_t anchor,
                                                    int32_t alignment, bool richText, bool pixelCorrect,
                                                    const ColorRGBA8& color, int32_t size, int32_t style,
                                                    float wrapWidth, float tabSize, float lineSpacing,
                                                    float pixelScale) = 0;
    // Pixel position of the cursor before a character, inside the rect.
    virtual Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) = 0;
    // The character whose cursor position is nearest to the point.
    virtual int32_t GetCursorIndex(const TextMeshGenerator& generator, const Rectf& rect,
                                   const Vector2f& point) = 0;
    virtual void ReleaseAllGenerators() = 0;
    // How many characters fit within the width; -1 when one has no advance.
    virtual int32_t GetNumCharactersThatFitWithinWidth(TextRenderingPrivate::Font& font, const uint16_t* characters,
                                                       int32_t count, int32_t size, int32_t style, float width) = 0;
};
} // namespace TextRendering
namespace ri2var
{
struct Class;
struct Method;
}
class Behaviour;
template <typename T> struct ListNode;
struct ControlIDList;
// The immediate-mode GUI module as script behaviours reach it. Its operations in
// their fixed order; the module object lives from engine start to shutdown and is
// never deleted through this interface.
class IIMGUI
{
public:
    IIMGUI() = default;
    IIMGUI(const IIMGUI&) = delete;
    IIMGUI& operator=(const IIMGUI&) = delete;

    // Runs the behaviour's OnGUI for the current event of the display: true when
    // the event ended as used.
    virtual bool CallOnGUI(int32_t /*display*/, ControlIDList& /*ids*/, int32_t /*layoutFlag*/, int32_t /*skinMode*/,
                           const ri2var::Method* /*onGUIMethod*/, int32_t /*instanceID*/)
    {
        return false;
    }
    // Links the behaviour's GUI node at the end of the module's list of GUI behaviours.
    virtual void RegisterGUIBehaviour(ListNode<Behaviour>& /*node*/) {}
    // The managed "GUIStyle" class whose objects wrap a native GUIStyle (script
    // fields of that class store the style); null when there is none.
    virtual ri2var::Class* GetGUIStyleClass() { return nullptr; }
    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    virtual bool ReservedQuery() { return false; }
    // The displays (bit mask) whose events the OnGUI of the script class receives.
    virtual int32_t GetTargetDisplayMask(ri2var::Class* /*scriptClass*/) { return 1; }

protected:
    ~IIMGUI() = default;
};
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // An animated emission colour of a renderer in a GI system: updates the system's
    // emission and queues its albedo update.
    virtual bool UpdateMaterials(Object* /*renderer*/, const float /*color*/[4]) { return false; }
    // Queues a re-render of the albedo and emission of the renderer's system.
    virtual bool RefreshSystem(int32_t /*rendererInstanceID*/) { return false; }
    // A scene finished loading: its GI systems and probe sets are loaded.
    virtual void LoadSystems(int32_t /*sceneHandle*/) {}
    // Loads the systems' data from the folder; with an empty path only drops the
    // systems and probe sets the scene mapping no longer lists.
    virtual void AddSystemData(const char* /*folderPath*/) {}
    virtual void RefreshAllSystems() {}
};
class ITerrainModule;
class IOcclusionCulling;
class IVRDevice;

IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
SkinningPoseJobFunction GetSkinningPoseJob();
void SetSkinningPoseJob(SkinningPoseJobFunction job);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
// Whether the realtime GI runtime is asked to solve on the calling thread, one
// bounce a frame (the player's repeatable frames), instead of beside its frames.
void SetRealtimeGISynchronous(bool synchronous);
bool IsRealtimeGISynchronous();

// Interfaces nothing in this system provides: always null.
ITerrainModule* GetTerrainModuleInterface();
IOcclusionCulling* GetOcclusionCullingInterface();
IVRDevice* GetVRDeviceInterface();

// Creation and shutdown of every engine module, filled once by InitializeEngineModules.
struct EngineModuleCallbacks
{
    FixedCallbackList<> moduleCreate;
    FixedCallbackList<> moduleShutdown;
    bool modulesInitialized = false;
};

// Created on first call (label Manager), destroyed by the static cleanup.
EngineModuleCallbacks& GetEngineModuleCallbacks();

// The engine modules in the order they register: each adds its creation and
// shutdown functions to the block. Modules whose functions do nothing still register.
enum class EngineModule
{
    Animation,
    Audio,
    CloudWebServices,
    Physics,
    Physics2D,
    TextRendering,
    UI,
    ConnectSettings, // the cloud services' connect settings: nothing to create or shut down
    IMGUI,
    WebRequest,
    Count
};
using EngineModuleRegistration = void (*)(EngineModuleCallbacks& block);

// The executable installs each linked module's registration before start-up;
// a module without one registers no-op creation and shutdown functions.
void SetEngineModuleRegistration(EngineModule module, EngineModuleRegistration registration);
// The module's registration (null when it has none): a test creates one module alone with it.
EngineModuleRegistration GetEngineModuleRegistration(EngineModule module);

// One-time: every module registers in order (RegisterAllEngineModules), then the
// static initialisers they added run. A second call does nothing.
void InitializeEngineModules(EngineModuleCallbacks& block);
void RegisterAllEngineModules(EngineModuleCallbacks& block);

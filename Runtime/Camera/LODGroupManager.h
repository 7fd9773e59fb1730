#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class Renderer;

// The selection data of one LOD group: 26 words.
struct LODGroupRecord
{
    float referencePoint[3] = {};
    float startDistance = 0.0f; // start of level 0, for the percentage fade
    float cullDistance = 0.0f;  // at or beyond it the group is culled
    int32_t levelCount = 0;     // at most 8
    float limits[8] = {};       // level k is used while the scaled distance is below limit k
    uint32_t fadeSettings[8] = {};
    uint32_t unused0[2] = {};
    int32_t forcedMask = 0; // 0: none
    uint32_t unused1 = 0;
};
static_assert(sizeof(LODGroupRecord) == 104);

// Fade setting codes (bit patterns); a positive float is a cross-fade band width.
inline constexpr uint32_t kLODFadePercentage = 0x80000000u;
inline constexpr uint32_t kLODFadeAnimated = 0x80000001u;
inline constexpr uint32_t kLODFadeAnimatedBothWays = 0x80000003u;

struct LODCameraParameters
{
    bool orthographic = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
};

// One manager's answer for one camera: per group the drawn-level mask and the fade.
struct LODDataArray
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t count = 0;
};

// Per-group level selection for each culling camera, with cross-fades.
class LODGroupManager
{
public:
    // Takes a slot of the LOD managers' handle table; gives it back when destroyed.
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;
    // The manager's place in the array of managers a camera evaluates (its slot - 1).
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // The camera's masks and fades, evaluated at most once per millisecond of now
    // (seconds since start-up).
    LODDataArray EvaluateForCamera(const LODCameraParameters& parameters, int32_t cameraInstanceID, float deltaTime,
                                   double now);
    // Drops cameras not evaluated within the cross-fade duration.
    void RemoveStaleCameras(double now);
    void RemoveCamera(const Camera& camera);
    void RemoveCamera(int32_t cameraInstanceID);
    int32_t GetCameraRecordCount() const;

    // Adds a group record and returns its index (0 is reserved).
    int32_t AddGroup(const LODGroupRecord& record);
    LODGroupRecord& GetGroup(int32_t index) { return m_Groups[size_t(index)]; }
    int32_t GetGroupCount() const { return int32_t(m_Groups.size()); }

    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    float GetCrossFadeDuration() const { return m_CrossFadeDuration; }

private:
    struct CameraRecord
    {
        // A dropped record stays allocated for the next camera the manager meets,
        // so that a camera dropped after one long frame and evaluated again in the
        // next takes no heap block.
        bool dropped = false;
        int32_t cameraInstanceID = 0;
        double lastEvaluation = 0.0;
        dynamic_array<uint8_t> masks{kMemRenderer};
        dynamic_array<float> fades{kMemRenderer};
    };
    CameraRecord& FindOrCreateCameraRecord(int32_t cameraInstanceID);
    void Evaluate(CameraRecord& record, const LODCameraParameters& parameters, float fadeStep);

    int32_t m_ManagerIndex = -1;
    dynamic_array<LODGroupRecord> m_Groups{kMemRenderer};
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    std::vector<std::unique_ptr<CameraRecord>> m_Cameras;
};

// The fade value a renderer's node gets from its group's mask and fade.
float GetLODFadeValue(const LODDataArray& data, int32_t group, uint8_t rendererMask);

LODGroupManager& GetLODGroupManager();
// One entry per LOD manager slot (null for a free slot), indexed by manager index:
// the global manager first.
void CollectLODManagers(dynamic_array<LODGroupManager*>& out);
// Null before the rendering module created it.
LODGroupManager* GetLODGroupManagerPtr();

// ---- Renderers of a group ----
// A renderer's place in a LOD group, copied into its scene node: the manager's
// index, the group's record and the levels it belongs to (mask 0: in no group).
struct LODGroupMembership
{
    uint16_t managerIndex = 0;
    uint16_t groupIndex = 0;
    uint8_t levelMask = 0;
};

// What a LOD group registers besides its record: where the record is, per level
// the instance IDs of the level's renderers, and the renderers it holds (each
// told of the group through Renderer::SetLODGroup).
struct LODGroupRenderers
{
    int32_t managerIndex = 0;
    int32_t groupIndex = 0;
    std::vector<int32_t> levelRenderers[8];
    std::vector<Renderer*> renderers;
};

// The group's place and the mask of the levels whose lists hold the renderer's instance ID.
LODGroupMembership GetLODGroupMembership(const LODGroupRenderers& group, const Renderer& renderer);
// Drops the renderer from the group's renderers (the last one takes its place).
void RemoveRendererFromLODGroup(LODGroupRenderers& group, Renderer& renderer);

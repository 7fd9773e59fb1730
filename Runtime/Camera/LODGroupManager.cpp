/*
 * Chooses, for each camera, which detail levels of each LOD group are drawn and how far a
 * cross-fade between two levels has come. EvaluateForCamera finds the camera's record, sizes its
 * arrays to the groups and lets Evaluate update them; masks and fades persist there, since
 * animated transitions continue from the previous result. GetLODFadeValue then turns a group's
 * mask and fade into the value for one renderer. Managers enter themselves in a slot table on
 * construction, which CollectLODManagers lists.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Utilities/Containers/HandleAllocator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
LODGroupManager* gLODGroupManager = nullptr;
// Every live manager by slot; slot 0 is never handed out.
dynamic_array<LODGroupManager*> gManagersBySlot{kMemRenderer};

HandleAllocator& ManagerHandles()
{
    // First used inside a manager's constructor, so it is complete before the static manager is
    // and outlives it; that manager's destructor can still free its slot.
    static HandleAllocator handles(kMemRenderer);
    return handles;
}

float FadeWidth(uint32_t code)
{
    return std::bit_cast<float>(code);
}

bool IsAnimatedCode(uint32_t code)
{
    return code == kLODFadeAnimated || code == kLODFadeAnimatedBothWays;
}

// Steps an animated transition toward the target bit; false when it does not apply.
bool StepAnimation(uint32_t code, uint8_t& mask, float& fade, uint8_t target, float step)
{
    // Without a step no transition can progress, so the caller switches to the target level at
    // once.
    if (step <= 0.0f)
        return false;
    bool applied = false;
    // Only the both-ways code has this bit. Fade is the weight of the finer level, so moving to a
    // coarser level counts it down from 1 to 0. For level 0 the finer bit is 0, so a group that
    // drew nothing starts with bit 0 alone and fade 1.
    if ((code & 2u) != 0)
    {
        const uint8_t finer = uint8_t(target >> 1);
        if (mask == finer)
        {
            mask = uint8_t(target | finer);
            fade = 1.0f;
            return true;
        }
        if (mask == uint8_t(target | finer))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = target;
                fade = 0.0f;
            }
            return true;
        }
    }
    // Moving to a finer level counts up instead. From level 1 to level 0 the mask goes from 2 to 3
    // with fade 0; steps of 0.25 then give 0.25, 0.5 and 0.75, and the fourth leaves mask 1 and
    // fade 0.
    const uint8_t coarser = uint8_t(target << 1);
    if (mask == coarser)
    {
        mask = uint8_t(target | coarser);
        fade = 0.0f;
        applied = true;
    }
    else if (mask == uint8_t(target | coarser))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            mask = target;
            fade = 0.0f;
        }
        applied = true;
    }
    return applied;
}
} // namespace

LODGroupManager& GetLODGroupManager()
{
    static LODGroupManager manager;
    gLODGroupManager = &manager;
    return manager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return gLODGroupManager;
}

LODGroupManager::LODGroupManager()
{
    // Evaluate starts at group 1 and GetLODFadeValue treats index 0 as no group.
    m_Groups.push_back(LODGroupRecord{}); // reserved
    const uint32_t slot = ManagerHandles().AllocateIndex();
    m_ManagerIndex = int32_t(slot) - 1;
    if (gManagersBySlot.size() <= slot)
        gManagersBySlot.resize(slot + 1, nullptr);
    gManagersBySlot[slot] = this;
}

LODGroupManager::~LODGroupManager()
{
    const uint32_t slot = uint32_t(m_ManagerIndex + 1);
    if (slot < gManagersBySlot.size())
        gManagersBySlot[slot] = nullptr;
    ManagerHandles().FreeIndex(slot);
    if (gLODGroupManager == this)
        gLODGroupManager = nullptr;
}

void CollectLODManagers(dynamic_array<LODGroupManager*>& out)
{
    GetLODGroupManager();
    out.clear();
    // Free slots are passed on as null, so that an entry's position stays equal to its manager's
    // index.
    for (size_t slot = 1; slot < gManagersBySlot.size(); ++slot)
        out.push_back(gManagersBySlot[slot]);
}

int32_t LODGroupManager::AddGroup(const LODGroupRecord& record)
{
    m_Groups.push_back(record);
    return int32_t(m_Groups.size() - 1);
}

// ---- Evaluation -------------------------------------------------------------------------------

LODGroupManager::CameraRecord& LODGroupManager::FindOrCreateCameraRecord(int32_t cameraInstanceID)
{
    CameraRecord* unused = nullptr;
    for (const auto& record : m_Cameras)
    {
        if (!record->dropped && record->cameraInstanceID == cameraInstanceID)
            return *record;
        // The search goes on after a dropped record is found, because the camera's own live record
        // may come later.
        if (record->dropped && unused == nullptr)
            unused = record.get();
    }
    if (unused == nullptr)
    {
        m_Cameras.push_back(std::make_unique<CameraRecord>());
        unused = m_Cameras.back().get();
    }
    // As a new record: never evaluated, no group's mask or fade kept (the
    // evaluation sizes them, every group's at 0).
    unused->dropped = false;
    unused->cameraInstanceID = cameraInstanceID;
    unused->lastEvaluation = 0.0;
    unused->masks.clear();
    unused->fades.clear();
    return *unused;
}

LODDataArray LODGroupManager::EvaluateForCamera(const LODCameraParameters& parameters, int32_t cameraInstanceID,
                                                float deltaTime, double now)
{
    CameraRecord* record = &FindOrCreateCameraRecord(cameraInstanceID);
    // Groups are only appended, so growing the arrays keeps the running transitions of the earlier
    // groups.
    if (record->masks.size() != m_Groups.size())
    {
        record->masks.resize(m_Groups.size(), 0);
        record->fades.resize(m_Groups.size(), 0.0f);
    }
    // Further calls within the same millisecond get the stored result, so fades do not advance
    // twice.
    if (now - record->lastEvaluation >= 0.001)
    {
        record->lastEvaluation = now;
        // The step is the share of a whole transition: 0.1 seconds of a 0.5 second duration gives
        // 0.2.
        Evaluate(*record, parameters, m_CrossFadeDuration > 0.0f ? deltaTime / m_CrossFadeDuration : 0.0f);
    }
    return LODDataArray{record->masks.data(), record->fades.data(), int32_t(record->masks.size())};
}

void LODGroupManager::Evaluate(CameraRecord& record, const LODCameraParameters& parameters, float fadeStep)
{
    const float sizeParameter =
        parameters.orthographic ? parameters.orthographicSize
                                : std::tan(parameters.fieldOfView * 0.5f * 3.1415927f / 180.0f);
    // A larger bias shrinks the scaled distance and so favours finer levels. With a 60 degree
    // field of view and bias 1 the scale is about 1.155, so a group 10 units away is compared as
    // 11.55; bias 2 halves that. An orthographic camera uses the scale itself, wherever the group
    // is.
    const float scale = 2.0f * sizeParameter / m_LODBias;
    const int32_t startLevel = m_MaximumLODLevel;
    for (size_t g = 1; g < m_Groups.size(); ++g)
    {
        const LODGroupRecord& group = m_Groups[g];
        uint8_t& mask = record.masks[g];
        float& fade = record.fades[g];
        if (group.forcedMask != 0)
        {
            mask = uint8_t(group.forcedMask);
            fade = 0.0f;
            continue;
        }
        const Vector3f reference{group.referencePoint[0], group.referencePoint[1], group.referencePoint[2]};
        const float distance = parameters.orthographic ? scale : scale * Magnitude(reference - parameters.position);
        const int32_t levels = std::min(group.levelCount, 8);
        if (startLevel >= levels || distance >= group.cullDistance)
        {
            // With an animated last level the group fades out against the bit above it, which
            // stands for culled. With three levels, mask 4 becomes 12 with fade 1, the fade falls
            // by each step, and the mask ends at 8. Keeping 8 rather than 0 lets StepAnimation
            // fade the last level in again on return.
            const uint32_t lastCode = levels > 0 ? group.fadeSettings[levels - 1] : 0;
            if (levels > 0 && IsAnimatedCode(lastCode))
            {
                const uint8_t culledBit = uint8_t(1u << levels);
                const uint8_t lastBit = uint8_t(1u << (levels - 1));
                if (mask == lastBit)
                {
                    mask = uint8_t(culledBit | lastBit);
                    fade = 1.0f;
                    continue;
                }
                if (mask == uint8_t(culledBit | lastBit))
                {
                    fade -= fadeStep;
                    if (fade > 0.0f)
                        continue;
                }
                mask = culledBit;
                fade = 0.0f;
            }
            else
            {
                mask = 0;
                fade = 0.0f;
            }
            continue;
        }
        // Levels finer than the maximum LOD level are passed over even when the group is near.
        int32_t level = startLevel;
        while (level < levels && distance >= group.limits[level])
            ++level;
        if (level >= levels)
        {
            mask = 0;
            fade = 0.0f;
            continue;
        }
        const uint8_t bit = uint8_t(1u << level);
        const uint32_t code = group.fadeSettings[level];
        const float limit = group.limits[level];
        const float width = FadeWidth(code);
        if ((code & 0x80000000u) == 0 && width > 0.0f)
        {
            // Within the band before the limit this level and the next are both drawn. With limit
            // 10, width 2 and distance 9.5 the fade is 0.25; at distance 8 the level is still
            // drawn alone.
            if (width > limit - distance)
            {
                mask = uint8_t(bit | (bit << 1));
                fade = (limit - distance) / width;
            }
            else
            {
                mask = bit;
                fade = 0.0f;
            }
        }
        else if (code == kLODFadePercentage)
        {
            // The fade is the position within the level's range: between 10 and 20, distance 15
            // gives 0.5. It is negative when the maximum LOD level forces a coarser level nearer
            // than its range starts.
            const float start = level > 0 ? group.limits[level - 1] : group.startDistance;
            mask = bit;
            fade = (distance - start) / (limit - start);
        }
        else if (IsAnimatedCode(code) && StepAnimation(code, mask, fade, bit, fadeStep))
        {
        }
        else
        {
            // Also reached when an animated level was not next to the previous mask, as in a jump
            // from level 0 to level 2, which therefore switches without a fade.
            mask = bit;
            fade = 0.0f;
        }
    }
}

void LODGroupManager::RemoveStaleCameras(double now)
{
    for (const auto& record : m_Cameras)
        if (!record->dropped && now - record->lastEvaluation > m_CrossFadeDuration)
            record->dropped = true;
}

void LODGroupManager::RemoveCamera(int32_t cameraInstanceID)
{
    for (const auto& record : m_Cameras)
        if (!record->dropped && record->cameraInstanceID == cameraInstanceID)
        {
            // Only marked, so that FindOrCreateCameraRecord can reuse its arrays. A camera that
            // returns starts from empty masks and fades.
            record->dropped = true;
            return;
        }
}

int32_t LODGroupManager::GetCameraRecordCount() const
{
    return int32_t(std::count_if(m_Cameras.begin(), m_Cameras.end(), [](const auto& record) { return !record->dropped; }));
}

void LODGroupManager::RemoveCamera(const Camera& camera)
{
    RemoveCamera(camera.GetInstanceID());
}

// ---- Fade value -----------------------------------------------------------------------------------

float GetLODFadeValue(const LODDataArray& data, int32_t group, uint8_t rendererMask)
{
    if (rendererMask == 0 || group <= 0 || group >= data.count)
        return 0.0f;
    const uint8_t active = data.masks[group];
    const float fade = data.fades[group];
    const int bits = std::popcount(unsigned(active));
    // A single level hands its fade on negated, which keeps it apart from the positive cross-fade
    // values; a negative fade becomes 0.
    if (bits == 1)
        return fade >= 0.0f ? -fade : 0.0f;
    // A renderer that belongs to both active levels stays fully drawn through the transition.
    if ((rendererMask & active) == active || bits >= 3 || bits == 0)
        return 0.0f;
    // For mask 6 the highest bit is 4 and the low one 2. With fade 0.25, a renderer of the finer
    // level gets 0.25 and one of the coarser level 0.75, so the two shares add up to 1.
    const uint8_t highest = uint8_t(1u << (std::bit_width(unsigned(active)) - 1));
    const uint8_t low = uint8_t(highest >> 1);
    float value = (rendererMask & low) != 0 ? fade : 1.0f - fade;
    // Never exactly 0, 0.5 or 1: shaders tell the two halves of a cross-fade apart by it.
    if (value <= 0.5f)
        value = std::clamp(value, 1e-4f, 0.4999f);
    else
        value = std::clamp(value, 0.5001f, 0.9999f);
    return value;
}

// ---- Renderers of a group ----

LODGroupMembership GetLODGroupMembership(const LODGroupRenderers& group, const Renderer& renderer)
{
    LODGroupMembership membership;
    membership.managerIndex = uint16_t(group.managerIndex);
    membership.groupIndex = uint16_t(group.groupIndex);
    const int32_t id = renderer.GetInstanceID();
    // A renderer may be listed in several levels: levels 0 and 2 give mask 5.
    for (int32_t level = 0; level < 8; ++level)
    {
        const std::vector<int32_t>& ids = group.levelRenderers[level];
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            membership.levelMask = uint8_t(membership.levelMask | (1u << level));
    }
    return membership;
}

void RemoveRendererFromLODGroup(LODGroupRenderers& group, Renderer& renderer)
{
    // Only the pointer list changes; the level lists keep the renderer's instance ID, so
    // GetLODGroupMembership still finds its levels.
    auto found = std::find(group.renderers.begin(), group.renderers.end(), &renderer);
    if (found == group.renderers.end())
        return;
    *found = group.renderers.back();
    group.renderers.pop_back();
}

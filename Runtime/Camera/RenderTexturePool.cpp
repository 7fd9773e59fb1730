/*
 * Lends out render textures by description and recycles them through a provider that does the real
 * creating and destroying. GetTemporary settles the request, looks for an equal free texture and
 * otherwise creates one; its ID then sits in the taken list until ReleaseTemporary moves it to the
 * free list with a stamp. CollectGarbage advances the stamp counter and destroys what stayed free
 * too long. An ID of 0 stands for no texture throughout.
 */
#include "Runtime/Camera/RenderTexturePool.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <bit>

RenderTexturePool& GetRenderTexturePool()
{
    static RenderTexturePool pool;
    return pool;
}

int32_t RenderTexturePool::GetTemporary(int32_t width, int32_t height, uint32_t depthFormat, uint32_t colorFormat,
                                        uint32_t flags, int32_t readWriteMode, uint32_t vrUsage, uint32_t antiAliasing)
{
    if (m_Provider == nullptr)
        return 0;
    // The default placeholders are resolved before the description is built, so a request for the
    // default format and one naming that same format can share a texture.
    if (colorFormat == kColorFormatDefaultHDR)
        colorFormat = m_Provider->GetDefaultHDRFormat();
    else if (colorFormat == kColorFormatDefault)
        colorFormat = m_Provider->GetDefaultFormat();
    // Compared after the resolving above, so an HDR default asked for by placeholder is also kept
    // out of sRGB.
    const bool sRGB = readWriteMode != kReadWriteLinear && m_Provider->IsLinearColorSpace() &&
                      colorFormat != m_Provider->GetDefaultHDRFormat();
    const bool cube = (flags & kRequestCube) != 0;

    if (width < 1 || height < 1)
    {
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        if (cube || camera == nullptr)
            return 0;
        const Rectf rect = camera->GetPixelRect();
        const int32_t cameraWidth = int32_t(rect.width);
        const int32_t cameraHeight = int32_t(rect.height);
        // Negative sizes divide: with a camera of 1920 by 1080, a request of -2 by -4 gives 960 by
        // 270. A divisor larger than the camera size yields 0, which the check below refuses.
        width = width < 0 ? cameraWidth / -width : cameraWidth;
        height = height < 0 ? cameraHeight / -height : cameraHeight;
        if (width < 1 || height < 1)
            return 0;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return 0;
    if (cube && (width != height || !std::has_single_bit(uint32_t(width))))
        return 0;

    RenderTextureDescription description;
    description.depthFormat = depthFormat;
    description.colorFormat = colorFormat;
    description.dimension = cube ? 4 : 2;
    description.sRGB = sRGB ? 1 : 0;
    description.vrUsage = vrUsage;
    description.antiAliasing = antiAliasing;
    description.option = (flags & kRequestOption) != 0 ? 1 : 0;
    description.width = width;
    description.height = height;

    const bool deferSurfaces = (flags & kRequestDeferSurfaces) != 0;
    for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
    {
        if (!(entry->description == description) || !m_Provider->Exists(entry->instanceID))
            continue;
        // The ID is copied first because erasing invalidates the iterator.
        const int32_t id = entry->instanceID;
        m_Free.erase(entry);
        AddTaken(id, description);
        m_Provider->PrepareForReuse(id, deferSurfaces ? 1 : 0, deferSurfaces);
        return id;
    }

    // Counts attempts rather than successes, so a failed creation also uses up a number in the
    // buffer names.
    ++m_CreationCounter;
    const std::string name = Format("TempBuffer %d %ix%i", int(m_CreationCounter), width, height);
    const int32_t id = m_Provider->Create(description, name, !deferSurfaces);
    if (id != 0)
        AddTaken(id, description);
    return id;
}

std::vector<RenderTexturePool::TakenEntry>::iterator RenderTexturePool::FindTaken(int32_t instanceID)
{
    return std::lower_bound(m_Taken.begin(), m_Taken.end(), instanceID,
                            [](const TakenEntry& entry, int32_t id) { return entry.first < id; });
}

void RenderTexturePool::AddTaken(int32_t instanceID, const RenderTextureDescription& description)
{
    // The binary search gives the insertion point as well, which keeps the list sorted without a
    // separate sort.
    auto place = FindTaken(instanceID);
    if (place != m_Taken.end() && place->first == instanceID)
        place->second = description;
    else
        m_Taken.insert(place, TakenEntry{instanceID, description});
}

void RenderTexturePool::ReleaseTemporary(int32_t instanceID)
{
    // Lets a caller hand back the result of a failed GetTemporary.
    if (instanceID == 0)
        return;
    auto taken = FindTaken(instanceID);
    ROVED_CHECK_OBJECT_VOID(taken != m_Taken.end() && taken->first == instanceID, instanceID,
                            "Attempting to release RenderTexture that were not gotten as a temp buffer");
    // Appending with the current counter keeps the list oldest first. The description must be
    // copied before the taken entry is erased.
    m_Free.push_back(FreeEntry{m_FrameCounter, instanceID, taken->second});
    m_Taken.erase(taken);
}

void RenderTexturePool::CollectGarbage(uint32_t frameThreshold)
{
    ++m_FrameCounter;
    for (auto entry = m_Free.begin(); entry != m_Free.end();)
    {
        // A counter that wrapped gives a negative age: collected as well.
        const int32_t age = int32_t(m_FrameCounter - entry->frameStamp);
        // With a threshold of 2, a texture released at counter 5 survives collections 6 and 7 and
        // goes at 8, when its age is 3.
        if (age > int32_t(frameThreshold) || age < 0)
        {
            if (m_Provider != nullptr && m_Provider->Exists(entry->instanceID))
                m_Provider->Destroy(entry->instanceID);
            entry = m_Free.erase(entry);
        }
        else
            ++entry;
    }
}

void RenderTexturePool::ReleaseAll()
{
    if (m_Provider != nullptr)
    {
        // Textures still lent out are destroyed too, so IDs held by callers are no longer valid
        // after this.
        for (const auto& [id, description] : m_Taken)
            if (m_Provider->Exists(id))
                m_Provider->Destroy(id);
        for (const FreeEntry& entry : m_Free)
            if (m_Provider->Exists(entry.instanceID))
                m_Provider->Destroy(entry.instanceID);
    }
    m_Taken.clear();
    m_Free.clear();
}

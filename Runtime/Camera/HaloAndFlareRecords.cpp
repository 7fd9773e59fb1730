/*
 * Keeps the halo and lens flare records that lights fill in and the drawing side reads, in one
 * process-wide manager each. Halos sit packed in an array and are looked up by a handle stored in
 * the record. Flares are addressed by slot index, so a removed flare leaves its slot in place for
 * the next AddFlare. Each camera's brightness array runs parallel to the flare slots.
 */
#include "Runtime/Camera/HaloAndFlareRecords.h"

// ---- Halos -------------------------------------------------------------------------------

HaloManager::Halo* HaloManager::Find(uint32_t handle)
{
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
            return &halo;
    return nullptr;
}

uint32_t HaloManager::AddHalo()
{
    Halo halo;
    // Handles rise along the array, so the last one is the largest in use. After halos 1, 2 and 3,
    // removing 3 makes the next halo 3 again.
    halo.handle = m_Halos.empty() ? 1u : m_Halos.back().handle + 1u;
    // Opaque black on layer 1 until the light updates it.
    halo.color = ColorRGBA8(0, 0, 0, 255);
    halo.layerMask = 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(uint32_t handle, const Vector3f& position, const ColorRGBA8& color, uint32_t layerMask,
                             const Object* owner, float size)
{
    if (Halo* halo = Find(handle))
    {
        halo->position = position;
        halo->color = color;
        halo->layerMask = layerMask;
        halo->owner = owner;
        halo->size = size;
    }
}

void HaloManager::RemoveHalo(uint32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            // The remaining records must keep their order, because AddHalo derives the next handle
            // from the last one.
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

HaloManager& GetHaloManager()
{
    static HaloManager manager;
    return manager;
}

// ---- Flares ------------------------------------------------------------------------------

int32_t FlareManager::AddFlare()
{
    size_t slot = 0;
    while (slot < m_Flares.size() && m_Flares[slot].used)
        ++slot;
    if (slot == m_Flares.size())
        m_Flares.push_back(Flare());
    // RemoveFlare only clears the used flag, so the old flare's values are still here and must be
    // reset.
    m_Flares[slot] = Flare();
    m_Flares[slot].used = true;
    // Every camera sees the slot's flare anew.
    for (auto& [camera, brightness] : m_CameraBrightness)
    {
        brightness.resize(m_Flares.size(), 0.0f);
        brightness[slot] = 0.0f;
    }
    return int32_t(slot);
}

void FlareManager::AddCamera(int32_t cameraInstanceID)
{
    m_CameraBrightness[cameraInstanceID].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(int32_t cameraInstanceID)
{
    m_CameraBrightness.erase(cameraInstanceID);
}

float* FlareManager::GetBrightness(int32_t cameraInstanceID)
{
    const auto found = m_CameraBrightness.find(cameraInstanceID);
    if (found == m_CameraBrightness.end())
        return nullptr;
    // The returned pointer goes into this vector, so a later AddFlare may invalidate it.
    found->second.resize(m_Flares.size(), 0.0f);
    return found->second.data();
}

void FlareManager::UpdateFlare(int32_t index, int32_t flareID, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoredLayers, float brightness,
                               float fadeSpeed)
{
    // A removed slot ignores updates until AddFlare hands it out again.
    if (index < 0 || size_t(index) >= m_Flares.size() || !m_Flares[size_t(index)].used)
        return;
    m_Flares[size_t(index)] = Flare{true,       flareID,       position,   directional, color,
                                    layerMask, ignoredLayers, brightness, fadeSpeed};
}

void FlareManager::RemoveFlare(int32_t index)
{
    if (index >= 0 && size_t(index) < m_Flares.size())
        m_Flares[size_t(index)].used = false;
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}

/*
 * Moves saved material values between three name-keyed maps and the property sheet used for
 * drawing. In one direction, saved values overwrite properties the sheet already has; in the
 * other, properties the maps lack are filled in from the sheet or from another set of maps, and
 * existing entries win. Texture references pass through one process-wide resolver on their way
 * into a sheet, so it has to be installed before saved textures can bind. The sorted getters copy
 * the maps out in name order.
 */
#include "Runtime/Shaders/RovedPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
SavedTextureResolver g_SavedTextureResolver = nullptr;

template <typename Map>
std::vector<std::pair<FastPropertyName, typename Map::mapped_type>> SortedByNameText(const Map& map)
{
    std::vector<std::pair<FastPropertyName, typename Map::mapped_type>> entries;
    entries.reserve(map.size());
    for (const auto& entry : map)
        entries.push_back(entry);
    // The maps are ordered by property ID, so the copy is sorted again by text to make the output
    // independent of the ID values.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return ComparePropertyNames(a.first, b.first); });
    return entries;
}
} // namespace

void SetSavedTextureResolver(SavedTextureResolver resolver)
{
    g_SavedTextureResolver = resolver;
}

bool ResolveSavedTexture(int32_t instanceID, ShaderTextureSource& texture)
{
    // The flag selects the main texture; ResolveAlternateTexture passes false. With no resolver
    // installed, the null test ends the expression and the texture argument is left untouched.
    return g_SavedTextureResolver != nullptr && g_SavedTextureResolver(instanceID, true, texture);
}

bool ResolveAlternateTexture(int32_t instanceID, ShaderTextureSource& texture)
{
    return g_SavedTextureResolver != nullptr && g_SavedTextureResolver(instanceID, false, texture);
}

bool ComparePropertyNames(FastPropertyName a, FastPropertyName b)
{
    return std::strcmp(a.GetName(), b.GetName()) < 0;
}

void RovedPropertySheet::AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const
{
    for (const auto& [name, value] : m_Floats)
    {
        // The setters add a name they cannot find, so this lookup is what keeps saved values of
        // other shaders out of the sheet.
        if (sheet.FindFloatOffset(name) >= 0)
            sheet.SetFloat(name, kShaderPropertyFlagNone, value);
    }
    for (const auto& [name, color] : m_Colors)
    {
        if (sheet.FindVectorOffset(name) >= 0)
            sheet.SetVector(name, Vector4f{color.r, color.g, color.b, color.a}, kShaderPropertyFlagNone);
    }
    for (const auto& [name, texEnv] : m_TexEnvs)
    {
        if (sheet.FindTextureOffset(name) < 0)
            continue;
        ShaderTextureSource texture;
        // ID 0 skips the resolver. An unresolved texture is passed as null, yet its scale and
        // offset are still written.
        const bool resolved = texEnv.textureInstanceID != 0 && ResolveSavedTexture(texEnv.textureInstanceID, texture);
        sheet.SetTextureWithScaleOffset(name, resolved ? &texture : nullptr, texEnv.scale[0], texEnv.scale[1],
                                        texEnv.offset[0], texEnv.offset[1]);
    }
}

bool RovedPropertySheet::AddMissingPropertiesFrom(const ShaderPropertySheet& sheet)
{
    bool added = false;
    for (int32_t i = sheet.GetKindBoundary(kShaderPropertyFloat); i < sheet.GetKindBoundary(kShaderPropertyFloat + 1);
         ++i)
    {
        // Arrays are skipped because a map entry holds a single value. emplace leaves an existing
        // entry alone and reports through second whether it inserted.
        if (GetShaderPropertyArrayCount(sheet.GetDescriptor(i)) == 0)
            added |= m_Floats.emplace(sheet.GetName(i), sheet.GetFloat(i)).second;
    }
    for (int32_t i = sheet.GetKindBoundary(kShaderPropertyVector); i < sheet.GetKindBoundary(kShaderPropertyVector + 1);
         ++i)
    {
        const uint32_t descriptor = sheet.GetDescriptor(i);
        if ((descriptor & kShaderPropertyCompanionBit) != 0 || GetShaderPropertyArrayCount(descriptor) != 0)
            continue;
        const Vector4f value = sheet.GetVector(i);
        added |= m_Colors.emplace(sheet.GetName(i), ColorRGBAf{value.x, value.y, value.z, value.w}).second;
    }
    for (int32_t i = sheet.GetKindBoundary(kShaderPropertyTexture);
         i < sheet.GetKindBoundary(kShaderPropertyTexture + 1); ++i)
    {
        const FastPropertyName name = sheet.GetName(i);
        if (m_TexEnvs.count(name) != 0)
            continue;
        const ShaderTextureEntry& entry = sheet.TextureEntryAt(GetShaderPropertyOffset(sheet.GetDescriptor(i)));
        const Vector4f scaleOffset = sheet.GetScaleOffsetByIndex(entry.scaleOffsetIndex);
        // The instance ID keeps its default 0: only tiling (x, y) and offset (z, w) are taken from
        // the sheet.
        RovedTexEnv texEnv;
        texEnv.scale[0] = scaleOffset.x;
        texEnv.scale[1] = scaleOffset.y;
        texEnv.offset[0] = scaleOffset.z;
        texEnv.offset[1] = scaleOffset.w;
        m_TexEnvs.emplace(name, texEnv);
        added = true;
    }
    return added;
}

void RovedPropertySheet::AddMissingProperties(const RovedPropertySheet& other)
{
    // Range insert skips keys already present: a float saved here as 0.5 stays 0.5 when the other
    // sheet has 0.8.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

std::vector<std::pair<FastPropertyName, RovedTexEnv>> RovedPropertySheet::GetSortedTexEnvs() const
{
    return SortedByNameText(m_TexEnvs);
}

std::vector<std::pair<FastPropertyName, float>> RovedPropertySheet::GetSortedFloats() const
{
    return SortedByNameText(m_Floats);
}

std::vector<std::pair<FastPropertyName, ColorRGBAf>> RovedPropertySheet::GetSortedColors() const
{
    return SortedByNameText(m_Colors);
}

// Texture properties of a property sheet: the 28-byte entry, its companion vectors
// and every texture setter.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Indexed by the TextureCompanion value, so the order here must follow that enum:
// kCompanionTexelSize is 1 and picks "_TexelSize".
const char* const kCompanionSuffixes[3] = {"_ST", "_TexelSize", "_HDR"};
// Tiling sits in x and y, offset in z and w.
constexpr Vector4f kIdentityScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
constexpr Vector4f kUnitTexelSize{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kScaleOffsetSnap = 1e-6f;

// Returns a reference into the entry itself, which lives in the sheet's value bytes. It must not
// be held across an addition, since growing the buffer can move the entry.
int32_t& CompanionIndex(ShaderTextureEntry& entry, ShaderPropertySheet::TextureCompanion companion)
{
    switch (companion)
    {
    case ShaderPropertySheet::kCompanionScaleOffset:
        return entry.scaleOffsetIndex;
    case ShaderPropertySheet::kCompanionTexelSize:
        return entry.texelSizeIndex;
    case ShaderPropertySheet::kCompanionHDR:
    default:
        return entry.hdrIndex;
    }
}
} // namespace

const char* GetTextureDimensionName(int32_t dimension)
{
    // Indexed by the TextureDimension value, so the order must match the enum: 4 gives "cubemap",
    // 6 gives "any". Values outside 0 to 6 get "unknown" instead of reading past the table.
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "2DArray", "any"};
    return dimension >= 0 && dimension <= kTexDimAny ? kNames[dimension] : "unknown";
}

int32_t ShaderPropertySheet::FindOrAddTexture(FastPropertyName name)
{
    const int32_t offset = FindTextureOffset(name);
    return offset >= 0 ? offset : AddTexture(name);
}

// The entry must be written before its companions, because SetCompanion reads the indices stored
// in it to decide whether a vector has to be added.
int32_t ShaderPropertySheet::AddTexture(FastPropertyName name, int32_t requiredDimension, const char* defaultTexture)
{
    const int32_t offset = AddProperty(kShaderPropertyTexture, name, sizeof(ShaderTextureEntry), 0, 0).offset;
    if (offset < 0)
        return -1;
    ShaderTextureEntry entry;
    entry.requiredDimension = requiredDimension;
    if (defaultTexture != nullptr)
        entry.defaultTexture.Init(defaultTexture);
    // AddProperty leaves the value bytes uninitialised, so the whole entry is assigned. Its
    // companion indices start at -1, which makes the three calls below resolve them.
    TextureEntryAt(offset) = entry;
    // The offset stays valid through these calls even if the buffer moves, as values are only
    // appended. For a property "_Tex" this resolves "_Tex_ST"; a vector already stored under that
    // name is taken over and overwritten with the neutral value.
    SetScaleOffsetCompanion(offset, name, kIdentityScaleOffset);
    SetTexelSizeCompanion(offset, name, kUnitTexelSize);
    SetHDRDecodeCompanion(offset, name, kNeutralHDRDecode);
    return offset;
}

void ShaderPropertySheet::SetTextureChecked(ShaderTextureEntry& entry, int32_t textureID, int32_t dimension,
                                            FastPropertyName name)
{
    entry.textureID = textureID;
    entry.dimension = dimension;
    // Clearing a texture passes ID 0 with no dimension and is not a mismatch, whatever the entry
    // requires. ID 0 with a real dimension is still checked.
    if (textureID == 0 && dimension == kTexDimNone)
        return;
    if (entry.requiredDimension != kTexDimAny && entry.requiredDimension != dimension)
    {
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           GetTextureDimensionName(dimension), GetTextureDimensionName(entry.requiredDimension),
                           name.GetName()));
    }
}

// A bare entry: defaults, no companions.
static int32_t FindOrAddBareTexture(ShaderPropertySheet& sheet, FastPropertyName name)
{
    int32_t offset = sheet.FindTextureOffset(name);
    if (offset >= 0)
        return offset;
    offset = sheet.AddProperty(kShaderPropertyTexture, name, sizeof(ShaderTextureEntry), 0, 0).offset;
    // The default entry replaces uninitialised bytes. Its -1 indices matter most: SetCompanion
    // would take any non-negative garbage for a resolved vector.
    if (offset >= 0)
        sheet.TextureEntryAt(offset) = ShaderTextureEntry();
    return offset;
}

// Touches only the ID and dimension. Companions keep what they held, and a newly added entry has
// none until a companion is set.
void ShaderPropertySheet::SetTextureID(FastPropertyName name, int32_t textureID, int32_t dimension)
{
    const int32_t offset = FindOrAddBareTexture(*this, name);
    if (offset >= 0)
        SetTextureChecked(TextureEntryAt(offset), textureID, dimension, name);
}

void ShaderPropertySheet::SetTexture(FastPropertyName name, const ShaderTextureSource* texture)
{
    const int32_t offset = FindOrAddTexture(name);
    if (offset >= 0)
        SetTextureAt(offset, name, texture);
}

void ShaderPropertySheet::SetTextureWithoutScaleOffset(FastPropertyName name, const ShaderTextureSource* texture)
{
    // A new entry starts bare, and SetTextureAt then adds just the texel size and HDR vectors. An
    // entry that already has a tiling vector keeps it unchanged.
    const int32_t offset = FindOrAddBareTexture(*this, name);
    if (offset >= 0)
        SetTextureAt(offset, name, texture);
}

// Takes an offset rather than an entry reference, because each companion call may add a vector and
// move the value buffer. The entry is therefore addressed again for every use. Tiling and offset
// are never touched here.
void ShaderPropertySheet::SetTextureAt(int32_t entryOffset, FastPropertyName name, const ShaderTextureSource* texture)
{
    if (texture == nullptr)
    {
        SetTextureChecked(TextureEntryAt(entryOffset), 0, kTexDimNone, name);
        SetTexelSizeCompanion(entryOffset, name, kUnitTexelSize);
        SetHDRDecodeCompanion(entryOffset, name, kNeutralHDRDecode);
        return;
    }
    SetTextureChecked(TextureEntryAt(entryOffset), texture->textureID, texture->dimension, name);
    // Packed as texel width, texel height, width, height: a 4 by 2 source with texels of 0.25 by
    // 0.5 is stored as (0.25, 0.5, 4, 2).
    SetTexelSizeCompanion(entryOffset, name, Vector4f{texture->texelWidth, texture->texelHeight, float(texture->width), float(texture->height)});
    SetHDRDecodeCompanion(entryOffset, name, texture->hdrDecode);
}

void ShaderPropertySheet::SetTextureValue(FastPropertyName name, const TexturePropertyValue* value)
{
    const int32_t offset = FindOrAddTexture(name);
    if (offset < 0)
        return;
    // An ID of 0 counts as no texture, so the texel size and HDR values that came with it are
    // ignored in favour of the neutral ones.
    if (value == nullptr || value->textureID == 0)
    {
        SetTextureAt(offset, name, nullptr);
        return;
    }
    SetTextureChecked(TextureEntryAt(offset), value->textureID, value->dimension, name);
    SetTexelSizeCompanion(offset, name, value->texelSize);
    SetHDRDecodeCompanion(offset, name, value->hdrDecode);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(FastPropertyName name, const ShaderTextureSource* texture,
                                                    float scaleX, float scaleY, float offsetX, float offsetY)
{
    const int32_t offset = FindOrAddTexture(name);
    if (offset < 0)
        return;
    SetTextureAt(offset, name, texture);
    SetTextureScaleOffsetSnapped(offset, name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::SetAlternateTextureWithScaleOffset(FastPropertyName name, int32_t textureInstanceID,
                                                             float scaleX, float scaleY, float offsetX, float offsetY)
{
    ShaderTextureSource source;
    // Instance ID 0 skips the lookup. When nothing is resolved the texture is cleared, yet the
    // tiling and offset passed in are still stored.
    const bool resolved = textureInstanceID != 0 && ResolveAlternateTexture(textureInstanceID, source);
    SetTextureWithScaleOffset(name, resolved ? &source : nullptr, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::SetTextureScaleOffset(FastPropertyName name, float scaleX, float scaleY, float offsetX,
                                                float offsetY)
{
    const int32_t offset = FindOrAddTexture(name);
    if (offset >= 0)
        SetTextureScaleOffsetSnapped(offset, name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value)
{
    // Checked before the lookup, so a component out of range does not add the property as a side
    // effect.
    if (component < 0 || component > 3)
        return;
    const int32_t offset = FindOrAddTexture(name);
    if (offset < 0)
        return;
    // Starts from the current four values so that the other three survive. With an unresolved
    // index the start is (1, 1, 0, 0), so setting component 0 to 2 stores (2, 1, 0, 0).
    Vector4f scaleOffset = GetScaleOffsetByIndex(TextureEntryAt(offset).scaleOffsetIndex);
    (&scaleOffset.x)[component] = value;
    SetTextureScaleOffsetSnapped(offset, name, scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w);
}

// Each pair snaps only when both of its numbers are close: tiling (1.0000005, 1) becomes (1, 1),
// while (1.0000005, 2) is stored as given.
void ShaderPropertySheet::SetTextureScaleOffsetSnapped(int32_t entryOffset, FastPropertyName name, float scaleX,
                                                       float scaleY, float offsetX, float offsetY)
{
    // Tiling read back from text or slightly off through arithmetic must not make
    // materials that mean the identity look different (their hashes and batches).
    if (std::fabs(scaleX - 1.0f) <= kScaleOffsetSnap && std::fabs(scaleY - 1.0f) <= kScaleOffsetSnap)
        scaleX = scaleY = 1.0f;
    // Judged apart from the tiling. A negative zero also becomes plain zero here, which matters
    // because the two differ in the value bytes that are hashed.
    if (std::fabs(offsetX) <= kScaleOffsetSnap && std::fabs(offsetY) <= kScaleOffsetSnap)
        offsetX = offsetY = 0.0f;
    SetScaleOffsetCompanion(entryOffset, name, Vector4f{scaleX, scaleY, offsetX, offsetY});
}

void ShaderPropertySheet::SetTextureIDWithTexelSize(FastPropertyName name, int32_t textureID, int32_t width,
                                                    int32_t height, float texelWidth, float texelHeight)
{
    const int32_t offset = FindOrAddTexture(name);
    if (offset < 0)
        return;
    if (textureID == 0)
    {
        SetTextureChecked(TextureEntryAt(offset), 0, kTexDimNone, name);
        SetTexelSizeCompanion(offset, name, kUnitTexelSize);
    }
    else
    {
        // The dimension is fixed to 2D, so an entry that requires another one logs a mismatch but
        // still takes the ID.
        SetTextureChecked(TextureEntryAt(offset), textureID, kTexDim2D, name);
        SetTexelSizeCompanion(offset, name, Vector4f{texelWidth, texelHeight, float(width), float(height)});
    }
    // No HDR decode values are passed in, so those of an earlier texture are reset in both cases.
    SetHDRDecodeCompanion(offset, name, kNeutralHDRDecode);
}

void ShaderPropertySheet::SetScaleOffsetCompanion(int32_t entryOffset, FastPropertyName name, const Vector4f& value)
{
    SetCompanion(entryOffset, name, kCompanionScaleOffset, value);
}

void ShaderPropertySheet::SetTexelSizeCompanion(int32_t entryOffset, FastPropertyName name, const Vector4f& value)
{
    SetCompanion(entryOffset, name, kCompanionTexelSize, value);
}

void ShaderPropertySheet::SetHDRDecodeCompanion(int32_t entryOffset, FastPropertyName name, const Vector4f& value)
{
    SetCompanion(entryOffset, name, kCompanionHDR, value);
}

// The first set of a companion resolves it by name and caches its index in the entry; later sets
// skip building and looking up the name.
void ShaderPropertySheet::SetCompanion(int32_t entryOffset, FastPropertyName name, TextureCompanion companion,
                                       const Vector4f& value)
{
    // Copied by value, since a reference into the entry could dangle once the companion is added.
    int32_t index = CompanionIndex(TextureEntryAt(entryOffset), companion);
    if (index < 0)
    {
        index = FindOrAddCompanion(name, kCompanionSuffixes[companion]);
        // When the sheet refuses the addition, the value is dropped and the entry keeps -1, so the
        // next set tries again.
        if (index < 0)
            return;
        // Adding the companion may have moved the values: address the entry anew.
        CompanionIndex(TextureEntryAt(entryOffset), companion) = index;
    }
    // The cached index is relative, so the run's current start is added on every use. With the
    // vector run at 3, index 2 means slot 5; after a float is added the run starts at 4 and the
    // same vector is at slot 6.
    const uint32_t descriptor = m_Descriptors[m_KindBoundaries[kShaderPropertyVector] + index];
    std::memcpy(ValueAt<float>(descriptor), &value, sizeof(value));
}

int32_t ShaderPropertySheet::FindOrAddCompanion(FastPropertyName name, const char* suffix)
{
    const std::string text = std::string(name.GetName()) + suffix;
    FastPropertyName companion;
    companion.Init(text.c_str());
    // Still correct after the addition below: a new vector goes to the end of its run, which
    // leaves the start where it was.
    const int32_t vectorStart = m_KindBoundaries[kShaderPropertyVector];
    int32_t index = FindPropertyIndex(companion, kShaderPropertyVector);
    if (index >= 0)
    {
        // A vector set earlier under this name is adopted: it gains the companion bit and keeps
        // its offset and its other descriptor bits.
        m_Descriptors[index] |= kShaderPropertyCompanionBit;
        return index - vectorStart;
    }
    index = AddProperty(kShaderPropertyVector, companion, sizeof(Vector4f), 0, kShaderPropertyCompanionBit).index;
    return index < 0 ? -1 : index - vectorStart;
}

Vector4f ShaderPropertySheet::GetScaleOffsetByIndex(int32_t index) const
{
    if (index < 0)
        return kIdentityScaleOffset;
    const float* value = ValueAt<float>(m_Descriptors[m_KindBoundaries[kShaderPropertyVector] + index]);
    return Vector4f{value[0], value[1], value[2], value[3]};
}

void ShaderPropertySheet::CopyTextureProperty(FastPropertyName name, const ShaderPropertySheet& source)
{
    const int32_t sourceOffset = source.FindTextureOffset(name);
    // An offset of -1 would address memory before the value bytes, so the source must have the
    // property.
    ROVED_CHECK_VOID(sourceOffset >= 0, "Texture property '%s' copied from a sheet that lacks it", name.GetName());
    const ShaderTextureEntry sourceEntry = source.TextureEntryAt(sourceOffset);
    const int32_t offset = FindOrAddBareTexture(*this, name);
    if (offset < 0)
        return;
    ShaderTextureEntry& entry = TextureEntryAt(offset);
    entry.textureID = sourceEntry.textureID;
    entry.dimension = sourceEntry.dimension;
    entry.requiredDimension = sourceEntry.requiredDimension;
    entry.defaultTexture = sourceEntry.defaultTexture;
    // The source's indices count within its own vector run and could name unrelated vectors here.
    // With -1, the next companion set looks the vector up by name in this sheet.
    entry.scaleOffsetIndex = entry.texelSizeIndex = entry.hdrIndex = -1;
    const int32_t sourceVectorStart = source.GetKindBoundary(kShaderPropertyVector);
    // The companions travel as ordinary vectors under their own names, and unresolved ones are
    // skipped. `entry` must not be used from here on, as adding a vector can move the values.
    for (int32_t companionIndex : {sourceEntry.scaleOffsetIndex, sourceEntry.texelSizeIndex, sourceEntry.hdrIndex})
    {
        if (companionIndex >= 0)
            CopyVectorProperty(source, sourceVectorStart + companionIndex);
    }
}

// The indices are stored without any check. They keep their meaning while vectors are only
// appended to the run, but not across a Clear, which empties it.
void ShaderPropertySheet::SetTextureEntry(FastPropertyName name, const ShaderTextureEntry& entry)
{
    const int32_t offset = FindOrAddBareTexture(*this, name);
    if (offset >= 0)
        TextureEntryAt(offset) = entry;
}

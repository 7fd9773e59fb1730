#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>

struct Matrix4x4f;

// The kinds of property a sheet holds, each in a run of its own, in this order.
// The fifth run is kept for the layout's sake; nothing adds to it.
enum ShaderPropertyKind : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector = 1,
    kShaderPropertyMatrix = 2,
    kShaderPropertyTexture = 3,
    kShaderPropertyKindCount = 5,
};
// The fifth run's 32-bit words (program buffer values read from a sheet).
constexpr ShaderPropertyKind kShaderPropertyWord = ShaderPropertyKind(4);

// A property's descriptor word.
constexpr uint32_t kShaderPropertyOffsetMask = 0x000FFFFFu; // value byte offset
constexpr int kShaderPropertyArrayCountShift = 20;
constexpr uint32_t kShaderPropertyArrayCountMask = 0x3FFu; // 0 = not an array
constexpr uint32_t kShaderPropertyColorBit = 1u << 30;     // kept linear in linear colour space
constexpr uint32_t kShaderPropertyCompanionBit = 1u << 31; // a vector owned by a texture property
constexpr int32_t kMaxShaderPropertyArraySize = 1023;

inline int32_t GetShaderPropertyOffset(uint32_t descriptor)
{
    return int32_t(descriptor & kShaderPropertyOffsetMask);
}
inline int32_t GetShaderPropertyArrayCount(uint32_t descriptor)
{
    return int32_t((descriptor >> kShaderPropertyArrayCountShift) & kShaderPropertyArrayCountMask);
}

// Flags of the setters.
enum ShaderPropertyFlags : uint32_t
{
    kShaderPropertyFlagNone = 0,
    kShaderPropertyFlagColor = 1,
    // The caller guarantees the name is absent: no search.
    kShaderPropertyFlagAddWithoutSearch = 2,
};

// Texture dimensions; "any" only appears as a required dimension.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimAny = 6,
};

// The 28-byte value of a texture property. Companion indices count from the start
// of the sheet's vector run; -1 until resolved.
struct ShaderTextureEntry
{
    int32_t textureID = 0;
    int32_t dimension = kTexDimNone;
    int32_t requiredDimension = kTexDimAny;
    FastPropertyName defaultTexture;
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t hdrIndex = -1;
};
static_assert(sizeof(ShaderTextureEntry) == 28);

// Names of the dimension values, as the dimension-mismatch message writes them.
const char* GetTextureDimensionName(int32_t dimension);

// What a texture property takes from a texture: the texture module fills it from
// its texture objects (main or alternate ID and sizes), render loops from their own
// targets.
struct ShaderTextureSource
{
    int32_t textureID = 0;
    int32_t dimension = kTexDimNone;
    float texelWidth = 1.0f;
    float texelHeight = 1.0f;
    int32_t width = 1;
    int32_t height = 1;
    Vector4f hdrDecode{1.0f, 0.01f, 0.0f, 0.0f};
};

// A texture property's value kept outside a sheet.
struct TexturePropertyValue
{
    int32_t textureID = 0;
    int32_t dimension = kTexDimNone;
    Vector4f texelSize{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4f hdrDecode{1.0f, 0.01f, 0.0f, 0.0f};
};

// The "_HDR" value of a texture without HDR encoding.
constexpr Vector4f kNeutralHDRDecode{1.0f, 0.01f, 0.0f, 0.0f};

// A property added to the value bytes of a sheet but not yet to its runs; the
// render loop's batching collects these and merges them in one go.
struct PendingShaderProperty
{
    int32_t kind; // float, vector or matrix
    FastPropertyName name;
    uint32_t descriptor;
};

// The engine's block of named shader values. Names and descriptors sit in two
// parallel arrays grouped in runs by kind (run k is [bound k, bound k+1)); every
// value lives in one byte buffer addressed by the descriptor's offset. Values are
// only appended, so offsets stay valid; indices are valid until the next addition.
// One thread modifies a sheet at a time; the reference count lets the render
// thread share a sheet nobody modifies meanwhile.
class ShaderPropertySheet : public ThreadSharedObject
{
public:
    static constexpr int kBoundaryCount = kShaderPropertyKindCount + 1;

    explicit ShaderPropertySheet(MemoryLabel label);
    // A copy whose storage is charged to `label`.
    ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override = default;

    // True when the sheet holds per-draw extra data beyond its runs; a plain sheet
    // never does (the render loops' per-draw sheet answers for its changed entries).
    virtual bool HoldsPerDrawData(const void* context) const;

    // Copies everything into this sheet's storage; the sheet keeps its label.
    void CopyFrom(const ShaderPropertySheet& source);
    // Empties the sheet. With keepMemory the owned storage stays for reuse; storage
    // viewed from a flat form is always dropped (never freed, never written again).
    void Clear(bool keepMemory);
    void ReservePropertyCount(size_t count);

    // ---- Layout ----------------------------------------------------------------------
    int32_t GetKindBoundary(int boundary) const { return m_KindBoundaries[boundary]; }
    int32_t GetPropertyCount() const { return m_KindBoundaries[kShaderPropertyKindCount]; }
    FastPropertyName GetName(int32_t index) const { return m_Names[index]; }
    uint32_t GetDescriptor(int32_t index) const { return m_Descriptors[index]; }
    const dynamic_array<FastPropertyName>& GetNames() const { return m_Names; }
    const dynamic_array<uint32_t>& GetDescriptors() const { return m_Descriptors; }
    size_t GetValueSize() const { return m_Values.size(); }
    const uint8_t* GetValueData() const { return m_Values.data(); }
    uint8_t* GetValueData() { return m_Values.data(); }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

    // ---- Lookup ----------------------------------------------------------------------
    // Index in the kind's run, or -1.
    int32_t FindPropertyIndex(FastPropertyName name, ShaderPropertyKind kind) const;
    // Value byte offset of the name in that run, or -1.
    int32_t FindFloatOffset(FastPropertyName name) const;
    int32_t FindVectorOffset(FastPropertyName name) const;
    int32_t FindMatrixOffset(FastPropertyName name) const;
    int32_t FindTextureOffset(FastPropertyName name) const;
    bool HasProperty(FastPropertyName name) const;

    // Values at an index; colour-flagged values come back in gamma space.
    float GetFloat(int32_t index) const;
    Vector4f GetVector(int32_t index) const;

    // ---- Setting ---------------------------------------------------------------------
    struct AddedProperty
    {
        int32_t index;
        int32_t offset;
    };
    // Appends a property at the end of its kind's run and `valueSize` uninitialised
    // value bytes. A sheet whose values reached the reach of the descriptor's offset
    // field (1 MiB) refuses with an error and returns (-1, -1).
    AddedProperty AddProperty(ShaderPropertyKind kind, FastPropertyName name, uint32_t valueSize, uint32_t arrayCount,
                              uint32_t descriptorFlags);

    void SetFloat(FastPropertyName name, uint32_t flags, float value);
    void SetVector(FastPropertyName name, const Vector4f& value, uint32_t flags);
    // Sets one component (0-3); a missing property is first added with `defaultValue`.
    void SetVectorComponent(FastPropertyName name, int component, const Vector4f& defaultValue, uint32_t flags,
                            float value);
    // Matrices are never colour-flagged; only kShaderPropertyFlagAddWithoutSearch counts.
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value, uint32_t flags);
    // An array of floats, vectors or matrices (element size 4, 16 or 64); null
    // source zeroes. Arrays never grow after their first set. -1 for a count of 0.
    int32_t SetArray(FastPropertyName name, ShaderPropertyKind kind, const void* source, uint32_t elementSize,
                     int32_t count);
    // Sets the source's vector at `sourceIndex` under its name, with its colour and
    // companion bits.
    void CopyVectorProperty(const ShaderPropertySheet& source, int32_t sourceIndex);

    // ---- Texture properties ----------------------------------------------------------
    // A texture property owns up to three vectors of the sheet (its companions):
    // name + "_ST" (tiling, offset), "_TexelSize" and "_HDR". Their indices are
    // cached in the entry relative to the vector run, so adding floats keeps them.
    enum TextureCompanion : int32_t
    {
        kCompanionScaleOffset = 0,
        kCompanionTexelSize = 1,
        kCompanionHDR = 2,
    };

    // Offset of the entry, or -1.
    int32_t FindOrAddTexture(FastPropertyName name);
    // Adds the entry and its three companions. With a required dimension and a
    // default texture text the entry is a shader property's (defaultTexture may be
    // null: none; the dimension kTexDimAny: any).
    int32_t AddTexture(FastPropertyName name, int32_t requiredDimension = kTexDimAny,
                       const char* defaultTexture = nullptr);
    // Stores the ID and dimension (kept even on a mismatch) and logs a mismatch.
    static void SetTextureChecked(ShaderTextureEntry& entry, int32_t textureID, int32_t dimension,
                                  FastPropertyName name);
    void SetTextureID(FastPropertyName name, int32_t textureID, int32_t dimension);
    // Null: no texture (neutral companions).
    void SetTexture(FastPropertyName name, const ShaderTextureSource* texture);
    // The same, but a missing entry gets no "_ST" companion.
    void SetTextureWithoutScaleOffset(FastPropertyName name, const ShaderTextureSource* texture);
    void SetTextureAt(int32_t entryOffset, FastPropertyName name, const ShaderTextureSource* texture);
    void SetTextureValue(FastPropertyName name, const TexturePropertyValue* value);
    void SetTextureWithScaleOffset(FastPropertyName name, const ShaderTextureSource* texture, float scaleX,
                                   float scaleY, float offsetX, float offsetY);
    // The same with the texture's alternate upload and the size of its data
    // (ResolveAlternateTexture); an instance ID that names no texture clears it.
    void SetAlternateTextureWithScaleOffset(FastPropertyName name, int32_t textureInstanceID, float scaleX,
                                            float scaleY, float offsetX, float offsetY);
    void SetTextureScaleOffset(FastPropertyName name, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value);
    // Tiling within 1e-6 of (1, 1) is stored as exactly (1, 1), offsets near 0 as 0.
    void SetTextureScaleOffsetSnapped(int32_t entryOffset, FastPropertyName name, float scaleX, float scaleY,
                                      float offsetX, float offsetY);
    void SetTextureIDWithTexelSize(FastPropertyName name, int32_t textureID, int32_t width, int32_t height,
                                   float texelWidth, float texelHeight);
    // One companion of the entry, resolved (added) first when it has none yet.
    void SetScaleOffsetCompanion(int32_t entryOffset, FastPropertyName name, const Vector4f& value);
    void SetTexelSizeCompanion(int32_t entryOffset, FastPropertyName name, const Vector4f& value);
    void SetHDRDecodeCompanion(int32_t entryOffset, FastPropertyName name, const Vector4f& value);
    // Index relative to the vector run of name + suffix, added with the companion bit.
    int32_t FindOrAddCompanion(FastPropertyName name, const char* suffix);
    // The vector at that index of the vector run; (1, 1, 0, 0) for a negative index.
    Vector4f GetScaleOffsetByIndex(int32_t index) const;
    // Copies the source's entry (which it must have) and its companions' values.
    void CopyTextureProperty(FastPropertyName name, const ShaderPropertySheet& source);
    // Restores an entry saved from this sheet, companion indices included.
    void SetTextureEntry(FastPropertyName name, const ShaderTextureEntry& entry);
    ShaderTextureEntry& TextureEntryAt(int32_t offset)
    {
        return *reinterpret_cast<ShaderTextureEntry*>(m_Values.data() + offset);
    }
    const ShaderTextureEntry& TextureEntryAt(int32_t offset) const
    {
        return *reinterpret_cast<const ShaderTextureEntry*>(m_Values.data() + offset);
    }

    // ---- Pending additions -----------------------------------------------------------
    // Appends the value bytes of a float, vector or matrix property that joins the
    // runs at the next CommitPendingProperties, and records it; returns its value
    // offset for the caller to write, or -1 when the values are full.
    int32_t AddPendingProperty(dynamic_array<PendingShaderProperty>& pending, ShaderPropertyKind kind,
                               FastPropertyName name, uint32_t valueSize, uint32_t arrayCount,
                               uint32_t descriptorFlags);
    // Moves every pending addition to the end of its kind's run, in the order added,
    // and empties the list: one counting pass, one backward move per run, one
    // placement pass, no sorting (it runs on every batch flush).
    void CommitPendingProperties(dynamic_array<PendingShaderProperty>& pending);

    // ---- Hash and flat form ----------------------------------------------------------
    // Hashes names, descriptors and values (and the layout alone); stores both.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // Flat form: bounds (6 x int32), names, descriptors, value bytes, hash, layout hash.
    size_t GetFlatSize() const;
    void WriteFlat(uint8_t* destination) const;
    // Makes the sheet a view of a flat form; the buffer must outlive the sheet's use.
    // A buffer too short for the layout it declares empties the sheet with an error.
    void ReadFlat(uint8_t* buffer, size_t size);

private:
    void SetCompanion(int32_t entryOffset, FastPropertyName name, TextureCompanion companion, const Vector4f& value);
    int32_t FindOffset(FastPropertyName name, ShaderPropertyKind kind) const;
    // Index of the name for a setter: found (its colour bit raised for a colour set)
    // or added; -1 when the sheet refuses the addition.
    int32_t FindOrAddForSet(FastPropertyName name, ShaderPropertyKind kind, uint32_t valueSize, uint32_t flags);
    // The offset the next value bytes get, or -1 (with the error) when it is beyond
    // the descriptor's reach.
    int32_t ReserveValueBytes(FastPropertyName name, uint32_t valueSize);
    template <typename T> T* ValueAt(uint32_t descriptor)
    {
        return reinterpret_cast<T*>(m_Values.data() + GetShaderPropertyOffset(descriptor));
    }
    template <typename T> const T* ValueAt(uint32_t descriptor) const
    {
        return reinterpret_cast<const T*>(m_Values.data() + GetShaderPropertyOffset(descriptor));
    }

    int32_t m_KindBoundaries[kBoundaryCount] = {};
    dynamic_array<FastPropertyName> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    MemoryLabel m_Label;
};

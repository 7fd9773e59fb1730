#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ProceduralKit
{
struct EngineHandle;
}
struct Image;

// ---- The records procedural materials, their textures, the output cache and the
// generation queue share ----

// Material flag bits (m_Flags).
enum ProceduralMaterialFlags : uint32_t
{
    kSubstanceLoadingFromFlag = 1u << 0,
    kSubstanceAnimated = 1u << 2,
    kSubstanceCloneNeedsTextures = 1u << 3,
    kSubstanceFixedSizeAndSeed = 1u << 5,
    kSubstanceExplicitRequest = 1u << 6,
    kSubstancePackageKeepsBlob = 1u << 7,
    kSubstanceTexturesReloaded = 1u << 9,
    kSubstanceFailed = 1u << 11,
    kSubstanceReadable = 1u << 12,
    kSubstanceLinked = 1u << 15,
    kSubstanceOutputsCached = 1u << 16,
    kSubstanceInputChangedSinceCache = 1u << 17,
    kSubstanceFrozen = 1u << 18,
    kSubstanceRegenerateAll = 1u << 19,
};

// Input flag bits (SubstanceInput::flags).
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNeverHint = 1u << 0,
    kSubstanceInputChanged = 1u << 1,
    kSubstanceInputHint = 1u << 2,
    kSubstanceInputPushAgain = 1u << 3,
    kSubstanceInputClamp = 1u << 4,
};

// SubstanceLoadingMode.
enum SubstanceLoadingMode : int32_t
{
    kSubstanceLoadNothing = 0,
    kSubstanceLoadGenerate = 1,
    kSubstanceLoadBaked = 2,
    kSubstanceBakeAndDiscard = 3,
    kSubstanceLoadCached = 4,
    kSubstanceLoadNothingCached = 5,
};

// Modes 4 and 5 keep generated outputs in the output cache.
inline bool IsSubstanceCachingMode(int32_t mode)
{
    return mode == kSubstanceLoadCached || mode == kSubstanceLoadNothingCached;
}

// A stored value as an integer, truncated toward zero; saturated at the int32
// range and 0 for NaN, since values come from files.
inline int32_t SubstanceFloatToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Public input types with a meaning here (others are carried unchanged).
constexpr int32_t kSubstanceInputTypeEnum = 7;
constexpr int32_t kSubstanceInputTypeTexture = 8;
// Internal (engine) input types.
constexpr int32_t kSubstanceInternalImage = 5;
// Component count of an internal input type; 0 for images and the unsupported types.
int32_t GetSubstanceComponentCount(int32_t internalType);
bool IsSubstanceIntegerType(int32_t internalType);

// One generated output, as the engine delivers it and the cache restores it.
struct SubstanceOutputImage
{
    void* data = nullptr; // the whole mip chain, label Substance
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t auxiliary = 0;
    uint8_t mipCount = 0; // 0: the full chain
};
using SubstanceOutputMap = std::map<int32_t, SubstanceOutputImage>; // texture instance ID -> image
void FreeSubstanceOutputImage(SubstanceOutputImage& image);

// One output of a material, embedded in its texture and copied into the state.
struct ProceduralOutputInfo
{
    int32_t instanceID = 0;
    int32_t type = 0;
    uint32_t textureFlags = 0; // bit 1 on the device, bit 2 must replace its source
    int32_t alphaSource = 0;
    uint32_t selectionUID = 0;
    int32_t requestedFormat = 4; // RGBA32
    int32_t format = 0;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t substanceTextureUID = 0; // upper half package UID, lower half linked UID
    uint64_t alphaSourceUID = 0;
    int32_t contentState = 0; // 0 none, 1 placeholder, 3 baked, 4 generated
    uint8_t ready = 0;
    int32_t lightmapFormat = 0;

    uint32_t PackageUID() const { return uint32_t(substanceTextureUID >> 32); }
    uint32_t LinkedUID() const { return uint32_t(substanceTextureUID); }
    void SetLinkedUID(uint32_t uid) { substanceTextureUID = (substanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t AlphaPackageUID() const { return uint32_t(alphaSourceUID >> 32); }
    uint32_t AlphaLinkedUID() const { return uint32_t(alphaSourceUID); }
    void SetAlphaLinkedUID(uint32_t uid) { alphaSourceUID = (alphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }
};

// ProceduralOutputFormatToTextureFormat: the texture format an output's "Format" asks for.
int32_t ProceduralOutputFormatToTextureFormat(int32_t format);
// The texture format of a delivered engine pixel format code (unknown codes log and give RGBA32).
int32_t SubstancePixelFormatToTextureFormat(int32_t code);
// The engine pixel format code of a requested texture format.
int32_t TextureFormatToSubstancePixelFormat(int32_t textureFormat);

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    int32_t texture = 0; // Texture2D instance ID

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    std::string visibleIf;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0; // not stored
    std::vector<std::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    uint32_t flags = kSubstanceInputPushAgain;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    // "$outputsize" and "$randomseed": fixed as constants when the material asks.
    bool IsSizeOrSeed() const { return name == "$outputsize" || name == "$randomseed"; }

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One image input: the texture it reads, the description handed to the engine and
// the pixels filled by the queue.
struct ProceduralInputImage
{
    int32_t textureID = 0;
    uint8_t description[32] = {};
    Image* image = nullptr;
    std::vector<uint8_t> buffer;
};

// A copy of a linked blob that a package keeps (label Substance, alignment 32).
class SubstanceKeptBlob
{
public:
    SubstanceKeptBlob() = default;
    SubstanceKeptBlob(uint8_t* bytes, uint32_t size) : m_Bytes(bytes), m_Size(size) {}
    SubstanceKeptBlob(SubstanceKeptBlob&& other) noexcept : m_Bytes(other.m_Bytes), m_Size(other.m_Size)
    {
        other.m_Bytes = nullptr;
        other.m_Size = 0;
    }
    SubstanceKeptBlob& operator=(SubstanceKeptBlob&& other) noexcept;
    SubstanceKeptBlob(const SubstanceKeptBlob&) = delete;
    SubstanceKeptBlob& operator=(const SubstanceKeptBlob&) = delete;
    ~SubstanceKeptBlob();

    const uint8_t* data() const { return m_Bytes; }
    uint32_t size() const { return m_Size; }

private:
    uint8_t* m_Bytes = nullptr;
    uint32_t m_Size = 0;
};

// What all materials of one package share: the package bytes, the marks of the
// current link and the store of linked blobs it keeps, by prototype name.
struct SubstancePackageData : public ThreadSharedObject
{
    std::vector<uint8_t> bytes;
    uint8_t pushed = 0;
    std::set<std::string> pushedPrototypes;
    std::map<std::string, SubstanceKeptBlob> linkedBlobs;
};

// ---- Package store of linked blobs ----
// Keeps a copy of the blob under the name; false, with a warning, when the name
// already has one or the copy's memory cannot be had.
bool SubstancePackageStoreLinkedData(SubstancePackageData& package, const std::string& name, const void* blob,
                                     uint32_t size);
bool SubstancePackageHasLinkedData(const SubstancePackageData& package, const std::string& name);
// Only for a name that is present: callers ask first.
const SubstanceKeptBlob& SubstancePackageGetLinkedData(const SubstancePackageData& package, const std::string& name);

// One link result, shared by the states linked together.
class ProceduralMaterial;

class SubstanceLinkedData
{
public:
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ProceduralKit::EngineHandle* engineHandle = nullptr;
    std::atomic<uint32_t> referenceCount{0};
    std::atomic<uint32_t> userCount{0};
    uint8_t packageOwnsBlob = 0;
    int32_t budgetLevel = 0;
    int32_t secondBudgetLevel = 4;

    void AddReference() { referenceCount.fetch_add(1); }
    // The last reference forgets the record in the queue, releases the engine handle
    // and frees the blob (unless the package owns it) and the record.
    void ReleaseReference();
    void AddUser() { userCount.fetch_add(1); }
    void ReleaseUser() { userCount.fetch_sub(1); }
    // The record's own copy of the blob (label Substance, alignment 32), freed with
    // the record; null while the blob is the package's.
    uint8_t* privateBlob = nullptr;
};

// GetSubstanceBudgetBytes: 0 -> 64 MiB, 1 -> 128 MiB, 2 -> 256 MiB, 3 -> 0, others 1.
uint64_t GetSubstanceBudgetBytes(int32_t level);

// The unit the queue copies: a material's inputs, outputs and link.
class ProceduralMaterialState
{
public:
    ProceduralMaterialState() = default;
    ProceduralMaterialState(const ProceduralMaterialState& other) { *this = other; }
    ProceduralMaterialState& operator=(const ProceduralMaterialState& other);
    ~ProceduralMaterialState();

    // The queue's copy of a material's state (defined with the material).
    void CopyFromMaterial(const ProceduralMaterial& material);
    void SyncOutputsFromTextures();
    void SetLinkedData(SubstanceLinkedData* linked); // takes a reference
    void SetPackageData(SubstancePackageData* package); // takes a reference
    void ReleaseLinkAndPackage();

    int32_t instanceID = 0;
    SubstanceLinkedData* linkedData = nullptr;
    SubstancePackageData* packageData = nullptr;
    std::string prototypeName;
    uint32_t flags = 0;
    std::vector<SubstanceInput> inputs;
    std::vector<ProceduralInputImage> images;
    std::vector<ProceduralOutputInfo> outputs;
    Hash128 hash;
    int32_t loadingMode = kSubstanceLoadGenerate;
    // The material's name, for messages written on the processing thread.
    std::string materialName;
};
// FreeInputImages: frees the owned Image of every image input (the buffers stay).
void FreeInputImages(ProceduralMaterialState& state);

#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Compiled GPU program data: the blob of one program variant, the parsed record
// both the blob reader and the shader-text grammar fill, the variant object the
// device draws with, and the set of variants of one program kind in a pass with
// the choice of the variant that best matches a keyword set.

namespace Shading
{
constexpr uint32_t kSubProgramBlobVersion = 201510240u;
constexpr int kProgramKindCount = 6;

// Counts the changes after which a program may choose another sub-program for
// the same keywords (its choice cache cleared, a pass's programs replaced or
// marked unusable): a choice remembered at one count is only good at that count.
uint64_t SubProgramChoiceEpoch();
void BumpSubProgramChoiceEpoch();
enum ProgramKind : int32_t
{
    kProgramVertex = 1,
    kProgramFragment = 2,
};

// ---- The parsed record ----
struct ParserVectorParam
{
    std::string name;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t type = 0;
    int32_t dimension = 4; // components of a vector, rows of a matrix
};

struct ParserTextureParam
{
    std::string name;
    int32_t bindIndex = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 0;
};

struct ParserBufferParam
{
    std::string name;
    int32_t bindIndex = 0;
};

struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserVectorParam> matrices;
    std::vector<ParserVectorParam> vectors;
    int32_t size = 0;
};

struct ParserSubProgram
{
    ParserSubProgram();

    int32_t programType = 0;
    std::vector<uint8_t> code; // program bytes, or the source text of a text record
    int32_t blobIndex = -1;    // a blob of the shader asset to read instead
    int32_t channelSources[kVertexInputCount];
    uint32_t boundTargetMask = 0;
    uint32_t usedSourceMask = 0;
    ShaderKeywordSet keywords;
    std::vector<ParserVectorParam> vectors;
    std::vector<ParserVectorParam> matrices;
    std::vector<ParserTextureParam> textures;
    std::vector<ParserBufferParam> buffers;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserBufferParam> constantBufferBindings;

    void BindChannel(int32_t source, int32_t target);
    // Scalar and vector or matrix parameters go to the last constant buffer when
    // one is open, else to the top-level lists.
    void AddVector(ParserVectorParam param);
    void AddMatrix(ParserVectorParam param);
};

// The program type word of a blob, 0 when it is not a blob of this version.
uint32_t PeekSubProgramBlobType(const uint8_t* begin, const uint8_t* end);
// Null for a malformed blob, one cut anywhere, or one of another version.
ParserSubProgram* ReadSubProgramBlob(const uint8_t* begin, const uint8_t* end);

// ---- One variant ----
class SubProgram
{
public:
    SubProgram(int32_t programType, const std::vector<uint8_t>& code, std::vector<int32_t>* ownerPropertyIDs,
               const ShaderKeywordSet& keywords);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Creates the device's program on first use (once, whichever threads ask).
    void EnsureGpuProgram();
    GpuProgram* GetGpuProgram() const { return m_GpuProgram.load(std::memory_order_acquire); }
    GpuProgramParameters& GetParameters() { return m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetProgramType() const { return m_ProgramType; }
    bool HasOwnChannels() const { return m_Channels.targetMask != 0; }

private:
    GpuProgramParameters m_Parameters;
    ChannelAssigns m_Channels;
    std::atomic<GpuProgram*> m_GpuProgram{nullptr};
    Mutex m_CreateLock;
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    std::string m_Code;
    std::string m_ShaderName;
    std::vector<int32_t>* m_OwnerPropertyIDs;
};

// ---- The variants of one program kind ----
class Program : public ThreadSharedObject
{
public:
    enum ChoiceStatus : int32_t
    {
        kChoiceOk = 0,
        kChoiceUnsupported = 2,
    };

    Program(int32_t expectedVariants, int32_t kind);
    ~Program() override;

    void AddSubProgram(SubProgram* variant);
    // The variant that best matches the keywords; status 2 when the chosen variant
    // turned out unsupported (remembered: a retry skips it). Safe from any thread.
    SubProgram* GetSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* chosen, int32_t* status);

    void AddUnsupportedKeywords(const ShaderKeywordSet& keywords);
    bool HasVariantIn(const std::vector<ShaderKeywordSet>& sets) const;
    void RemoveVariantsIn(const std::vector<ShaderKeywordSet>& sets);
    bool HasVariants() const { return m_HasVariants && !m_Variants.empty(); }
    bool HasShadowVariants() const { return m_HasShadowVariants; }
    std::vector<ShaderKeywordSet> GetUnsupportedKeywords() const;

    int32_t GetKind() const { return m_Kind; }
    int32_t GetDefaultVariant() const { return m_DefaultVariant; }
    void SetDefaultVariant(int32_t index) { m_DefaultVariant = index; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }
    const std::vector<SubProgram*>& GetVariants() const { return m_Variants; }

private:
    // The answers to earlier requests: open addressing in a power-of-two table from
    // 32 entries, at most half full. Readers take no lock: an entry is published by
    // its ready flag after its key and value are written, and a full table is
    // replaced by a larger copy while the old one stays readable until the
    // program goes.
    struct CacheEntry
    {
        ShaderKeywordSet key;
        SubProgram* value = nullptr;
        std::atomic<uint32_t> ready{0};
    };
    struct CacheTable
    {
        explicit CacheTable(size_t size) : entries(size) {}
        std::vector<CacheEntry> entries;
        size_t count = 0;
    };
    SubProgram* ChooseVariant(const ShaderKeywordSet& requested) const;
    bool LookupCache(const ShaderKeywordSet& key, SubProgram** value) const;
    void StoreCache(const ShaderKeywordSet& key, SubProgram* value);
    void ClearCache();
    void AddUnsupportedLocked(const ShaderKeywordSet& keywords);

    std::vector<SubProgram*> m_Variants;
    std::vector<ShaderKeywordSet> m_VariantKeywords;
    std::atomic<CacheTable*> m_Cache{nullptr};
    std::vector<std::unique_ptr<CacheTable>> m_CacheTables; // the current one last
    Mutex m_CacheWriteLock;
    std::vector<ShaderKeywordSet> m_Unsupported;
    mutable ReadWriteLock m_UnsupportedLock;
    int32_t m_DefaultVariant = -1;
    int32_t m_Kind;
    int32_t m_GpuProgramID = -1;
    bool m_HasVariants = false;
    bool m_HasShadowVariants = false;
};
} // namespace Shading

/*
 * Reads the binary blob of one shader variant into a parsed record, and keeps the variants of one
 * program kind together with the choice between them. ReadSubProgramBlob runs a bounds-checked
 * reader over the blob and hands the filled record to the caller. Program::GetSubProgram first
 * asks a cache that is read without a lock, then scores the variants, makes the chosen one's GPU
 * program on first use and remembers the answer. Variants that turn out unsupported go on a list
 * under a read-write lock, and later scoring skips them. Clearing the cache also advances a global
 * epoch, which outdates choices remembered elsewhere.
 */
#include "Runtime/ShaderRuntime/ProgramData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

namespace
{
constexpr int32_t kNullRenderer = 4;

// Having no device counts as the null renderer, so a GPU program that could not be made for lack
// of a device does not get its variant marked unsupported.
int32_t CurrentRenderer()
{
    GfxDevice* device = FindRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kNullRenderer;
}

// ---- Blob reading ----
// Every read checks that the bytes remain; a failed read poisons the reader.
class BlobReader
{
public:
    // The range is borrowed and must stay alive while it is read. `begin` must not lie after
    // `end`, because the remaining size is taken as an unsigned difference.
    BlobReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

    bool Word(uint32_t& value)
    {
        if (size_t(m_End - m_Cursor) < 4)
            return Fail();
        std::memcpy(&value, m_Cursor, 4);
        m_Cursor += 4;
        return true;
    }
    bool Int(int32_t& value)
    {
        uint32_t word;
        if (!Word(word))
            return false;
        value = int32_t(word);
        return true;
    }
    // On success `bytes` points into the blob itself, so a caller that keeps the data must copy
    // it. The cursor also moves past the padding: a length of 5 is followed by 3 bytes, a length
    // of 8 by none.
    bool Bytes(uint32_t length, const uint8_t*& bytes)
    {
        if (uint64_t(m_End - m_Cursor) < length)
            return Fail();
        bytes = m_Cursor;
        m_Cursor += length;
        // The padding to the next multiple of 4 may be missing only at the very end.
        const uint32_t padding = (4 - (length & 3)) & 3;
        if (size_t(m_End - m_Cursor) < padding)
            return Fail();
        m_Cursor += padding;
        return true;
    }
    bool String(std::string& text)
    {
        uint32_t length;
        const uint8_t* bytes;
        if (!Word(length) || !Bytes(length, bytes))
            return false;
        text.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    // A count of records each at least `minimumSize` bytes: larger than what remains
    // is malformed (and must not make the reader reserve memory for it).
    bool Count(uint32_t& count, uint32_t minimumSize)
    {
        if (!Word(count))
            return false;
        // The product is taken in 64 bits so that a huge count cannot wrap: 0x40000000 records of
        // 4 bytes would come to 0 in 32 bits.
        if (uint64_t(count) * minimumSize > uint64_t(m_End - m_Cursor))
            return Fail();
        return true;
    }
    bool Failed() const { return m_Failed; }

private:
    bool Fail()
    {
        m_Failed = true;
        return false;
    }
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Failed = false;
};

// One parameter takes at least 28 bytes: 4 for the length of an empty name and 24 for six words.
// The caller's Count check uses that figure, so the two must change together.
bool ReadParameter(BlobReader& reader, Shading::ParserSubProgram& record)
{
    Shading::ParserVectorParam param;
    uint32_t type, rows, columns, isMatrix, arraySize, index;
    if (!reader.String(param.name) || !reader.Word(type) || !reader.Word(rows) || !reader.Word(columns) ||
        !reader.Word(isMatrix) || !reader.Word(arraySize) || !reader.Word(index))
        return false;
    param.type = int32_t(type);
    param.arraySize = int32_t(arraySize);
    param.index = int32_t(index);
    // A matrix keeps its row count as the dimension and a vector its column count; the other
    // number is dropped.
    if (isMatrix != 0)
    {
        param.dimension = int32_t(rows);
        record.AddMatrix(std::move(param));
    }
    else
    {
        param.dimension = int32_t(columns);
        record.AddVector(std::move(param));
    }
    return true;
}

bool ReadResource(BlobReader& reader, Shading::ParserSubProgram& record)
{
    std::string name;
    uint32_t kind, index, extra;
    if (!reader.String(name) || !reader.Word(kind) || !reader.Word(index) || !reader.Word(extra))
        return false;
    switch (kind)
    {
    case 0:
    {
        // `extra` packs two values: the low 8 bits are the dimension, the upper 24 the sampler
        // index, with all 24 set for none. 0x302 gives sampler 3 and dimension 2; 0xFFFFFF02 gives
        // sampler -1 and dimension 2.
        const uint32_t sampler = extra >> 8;
        record.textures.push_back(
            {std::move(name), int32_t(index), sampler == 0xFFFFFFu ? -1 : int32_t(sampler), int32_t(extra & 0xFF)});
        break;
    }
    case 1:
        record.constantBufferBindings.push_back({std::move(name), int32_t(index)});
        break;
    case 2:
        record.buffers.push_back({std::move(name), int32_t(index)});
        break;
    // An unknown kind is skipped, not refused. Its words are already consumed, so the next record
    // still starts at the right place.
    default:
        break;
    }
    return true;
}

// The fields must be read in exactly this order, as each starts where the one before it ended. On
// false the record may be partly filled and has to be discarded.
bool ReadBlobBody(BlobReader& reader, Shading::ParserSubProgram& record)
{
    uint32_t version, type, reserved;
    if (!reader.Word(version) || version != Shading::kSubProgramBlobVersion || !reader.Word(type))
        return false;
    record.programType = int32_t(type);
    for (int i = 0; i < 3; ++i)
        if (!reader.Word(reserved))
            return false;

    uint32_t keywordCount;
    // The minimum given to Count is the size of the smallest possible record, here the length word
    // of an empty string.
    if (!reader.Count(keywordCount, 4))
        return false;
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        std::string keyword;
        if (!reader.String(keyword))
            return false;
        record.keywords.Enable(ShaderKeyword::Create(keyword.c_str()));
    }

    uint32_t codeLength;
    const uint8_t* code;
    if (!reader.Word(codeLength) || !reader.Bytes(codeLength, code))
        return false;
    record.code.assign(code, code + codeLength);

    uint32_t sourceMask, bindingCount;
    if (!reader.Word(sourceMask) || !reader.Count(bindingCount, 8))
        return false;
    for (uint32_t i = 0; i < bindingCount; ++i)
    {
        int32_t source, target;
        if (!reader.Int(source) || !reader.Int(target))
            return false;
        record.BindChannel(source, target);
    }
    // Merged with OR, so the sources that BindChannel noted stay set beside those the blob lists
    // itself.
    record.usedSourceMask |= sourceMask;

    uint32_t groupCount;
    if (!reader.Count(groupCount, 12))
        return false;
    // While group 0 is read no constant buffer exists, so its parameters go to the top-level
    // lists. A later group opens its buffer before its parameters are read, which makes them land
    // in that buffer.
    for (uint32_t group = 0; group < groupCount; ++group)
    {
        std::string name;
        uint32_t size, parameterCount;
        if (!reader.String(name) || !reader.Word(size) || !reader.Count(parameterCount, 28))
            return false;
        // Group 0 holds the parameters outside any named buffer.
        if (group > 0)
            record.constantBuffers.push_back({std::move(name), {}, {}, int32_t(size)});
        for (uint32_t i = 0; i < parameterCount; ++i)
            if (!ReadParameter(reader, record))
                return false;
    }

    uint32_t resourceCount;
    if (!reader.Count(resourceCount, 16))
        return false;
    for (uint32_t i = 0; i < resourceCount; ++i)
        if (!ReadResource(reader, record))
            return false;
    return !reader.Failed();
}

bool IsShadowVariant(const ShaderKeywordSet& keywords)
{
    return keywords.IsEnabled(kKeywordShadowsDepth) || keywords.IsEnabled(kKeywordShadowsScreen) ||
           keywords.IsEnabled(kKeywordShadowsCube);
}

// LookupCache and StoreCache both refuse this key, so a request equal to it is scored anew on each
// call. Whether a bucket is taken is told by its ready flag, not by this value.
constexpr ShaderKeywordSet kEmptyCacheKey{{~uint64_t(0), 0}};

// Only the first keyword word is hashed. Sets that differ just in the second start at the same
// bucket and are told apart by the full key comparison. The mask needs bucketCount to be a power
// of two.
size_t HashKeywordSet(const ShaderKeywordSet& key, size_t bucketCount)
{
    uint64_t h = key.words[0] * 4097 + 0x7ED55D16u;
    h = h ^ 0xC761C23Cu ^ (h >> 19);
    h = h * 33 + 0x165667B1u;
    return size_t(h & (bucketCount - 1));
}

std::atomic<uint64_t> gSubProgramChoiceEpoch{0};
} // namespace

namespace Shading
{
uint64_t SubProgramChoiceEpoch()
{
    return gSubProgramChoiceEpoch.load(std::memory_order_acquire);
}

void BumpSubProgramChoiceEpoch()
{
    gSubProgramChoiceEpoch.fetch_add(1, std::memory_order_acq_rel);
}

// ---- The parsed record ----
ParserSubProgram::ParserSubProgram()
{
    std::fill(std::begin(channelSources), std::end(channelSources), -1);
    vectors.reserve(8);
    matrices.reserve(4);
    textures.reserve(4);
}

// A pair out of range is ignored, which keeps the array index valid and the source shift below 32.
// Binding a target again replaces its source, but the earlier source's bit stays in
// usedSourceMask.
void ParserSubProgram::BindChannel(int32_t source, int32_t target)
{
    if (target < 0 || target >= kVertexInputCount || source < 0 || source >= 32)
        return;
    channelSources[target] = source;
    boundTargetMask |= 1u << target;
    usedSourceMask |= 1u << source;
}

void ParserSubProgram::AddVector(ParserVectorParam param)
{
    (constantBuffers.empty() ? vectors : constantBuffers.back().vectors).push_back(std::move(param));
}

void ParserSubProgram::AddMatrix(ParserVectorParam param)
{
    (constantBuffers.empty() ? matrices : constantBuffers.back().matrices).push_back(std::move(param));
}

uint32_t PeekSubProgramBlobType(const uint8_t* begin, const uint8_t* end)
{
    // Only the first two words are looked at, so a nonzero answer does not mean that the rest of
    // the blob is well formed.
    BlobReader reader(begin, end);
    uint32_t version, type;
    if (!reader.Word(version) || version != kSubProgramBlobVersion || !reader.Word(type))
        return 0;
    return type;
}

ParserSubProgram* ReadSubProgramBlob(const uint8_t* begin, const uint8_t* end)
{
    // The unique_ptr frees a half-filled record when reading fails. On success the caller owns the
    // result.
    auto record = std::make_unique<ParserSubProgram>();
    BlobReader reader(begin, end);
    if (!ReadBlobBody(reader, *record))
        return nullptr;
    return record.release();
}

// ---- One variant ----
SubProgram::SubProgram(int32_t programType, const std::vector<uint8_t>& code, std::vector<int32_t>* ownerPropertyIDs,
                       const ShaderKeywordSet& keywords)
    : m_Keywords(keywords), m_ProgramType(programType), m_Code(code.begin(), code.end()),
      m_ShaderName(GetCurrentShaderName()), m_OwnerPropertyIDs(ownerPropertyIDs)
{
}

SubProgram::~SubProgram()
{
    GpuProgram* program = m_GpuProgram.load();
    if (program == nullptr)
        return;
    // The device that made the program unbinds it as it goes.
    if (GfxDevice* device = FindRealGfxDevice())
        device->DestroyGpuProgram(program);
    else
        delete program;
}

// The program may still be null afterwards, when there is no device or creation failed. The code
// and name are kept in that case, so the next call tries again.
void SubProgram::EnsureGpuProgram()
{
    if (GetGpuProgram() != nullptr)
        return;
    GfxDevice* device = FindRealGfxDevice();
    if (device == nullptr)
        return;
    // Threads that choose the same new variant at once make its program once: the
    // code and name it is made from are dropped right after.
    MutexLock lock(m_CreateLock);
    // Another thread may have finished while this one waited for the lock. Creating again would
    // work from the emptied code and overwrite the first program's pointer.
    if (GetGpuProgram() != nullptr)
        return;
    GpuProgramSource source;
    source.text = m_Code;
    source.shaderName = m_ShaderName;
    CreateGpuProgramOutput output;
    GpuProgram* program = device->CreateGpuProgram(m_ProgramType, source, output);
    // Owned before the null test below, so the parameters are freed on the failure path too.
    std::unique_ptr<GpuProgramParameters> parameters(output.parameters);
    if (program == nullptr)
        return;
    if (program->IsSupported())
        device->SetGpuProgramName(program, m_ShaderName.c_str());
    if (parameters != nullptr)
    {
        if (m_OwnerPropertyIDs != nullptr)
        {
            for (const GpuTextureParameter& texture : parameters->GetTextures())
            {
                if (std::find(m_OwnerPropertyIDs->begin(), m_OwnerPropertyIDs->end(), texture.name) ==
                    m_OwnerPropertyIDs->end())
                    m_OwnerPropertyIDs->push_back(texture.name);
            }
        }
        m_Parameters = *parameters;
    }
    std::string().swap(m_Code);
    std::string().swap(m_ShaderName);
    // Stored last and with release order: a thread that gets a non-null program from GetGpuProgram
    // also sees the finished m_Parameters.
    m_GpuProgram.store(program, std::memory_order_release);
}

// ---- The variants of one program kind ----
Program::Program(int32_t expectedVariants, int32_t kind) : m_Kind(kind)
{
    m_Variants.reserve(size_t(std::max(expectedVariants, 0)));
    m_VariantKeywords.reserve(size_t(std::max(expectedVariants, 0)));
}

Program::~Program()
{
    GfxDevice* device = FindRealGfxDevice();
    for (SubProgram* variant : m_Variants)
    {
        // The device forgets what it bound of the variant; the variant is ours to free.
        if (device != nullptr)
            device->DestroySubProgram(variant);
        delete variant;
    }
}

// Takes ownership. A variant whose program already exists and is unsupported on a real renderer is
// deleted here, so the caller must not rely on the pointer afterwards. One without a program yet
// is kept, and GetSubProgram judges it on first use.
void Program::AddSubProgram(SubProgram* variant)
{
    m_HasVariants = true;
    GpuProgram* gpuProgram = variant->GetGpuProgram();
    if (gpuProgram == nullptr || gpuProgram->IsSupported() || CurrentRenderer() == kNullRenderer)
    {
        m_Variants.push_back(variant);
        // m_VariantKeywords runs parallel to m_Variants; the two must change together.
        m_VariantKeywords.push_back(variant->GetKeywords());
        m_HasShadowVariants |= IsShadowVariant(variant->GetKeywords());
        return;
    }
    {
        WriteLockScope lock(m_UnsupportedLock);
        m_Unsupported.push_back(variant->GetKeywords());
    }
    delete variant;
}

SubProgram* Program::ChooseVariant(const ShaderKeywordSet& requested) const
{
    ReadLockScope lock(m_UnsupportedLock);
    SubProgram* best = nullptr;
    int32_t bestScore = INT_MIN;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const ShaderKeywordSet& variant = m_VariantKeywords[i];
        if (std::find(m_Unsupported.begin(), m_Unsupported.end(), variant) != m_Unsupported.end())
            continue;
        const int32_t shared =
            std::popcount(variant.words[0] & requested.words[0]) + std::popcount(variant.words[1] & requested.words[1]);
        const int32_t extra = std::popcount(variant.words[0] & ~requested.words[0]) +
                              std::popcount(variant.words[1] & ~requested.words[1]);
        // Each shared keyword earns 1 and each one the request lacks costs 16. For a request of A,
        // B and C, {A, B} scores 2, the empty set 0, and {A, B, C, D} scores 3 - 16 = -13. On a
        // tie the earlier variant wins.
        const int32_t score = shared - 16 * extra;
        if (score > bestScore)
        {
            bestScore = score;
            best = m_Variants[i];
        }
    }
    return best;
}

SubProgram* Program::GetSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* chosen, int32_t* status)
{
    *status = kChoiceOk;
    *chosen = requested;
    if (m_Variants.empty() && m_DefaultVariant == -1)
        return nullptr;

    SubProgram* cached;
    if (LookupCache(requested, &cached))
    {
        // A null answer is cached as well, so a request that no variant can serve is not scored
        // again; `chosen` then stays equal to the request.
        if (cached != nullptr)
            *chosen = cached->GetKeywords();
        return cached;
    }

    SubProgram* variant = ChooseVariant(requested);
    if (variant != nullptr)
    {
        *chosen = variant->GetKeywords();
        variant->EnsureGpuProgram();
        GpuProgram* gpuProgram = variant->GetGpuProgram();
        if ((gpuProgram == nullptr || !gpuProgram->IsSupported()) && CurrentRenderer() != kNullRenderer)
        {
            // This outcome is not cached. With the variant's own keywords on the list, the next
            // call for the same request passes over it and may settle on another. ChooseVariant
            // has already given up its read lock, so taking the write lock here cannot block on
            // it.
            WriteLockScope lock(m_UnsupportedLock);
            AddUnsupportedLocked(requested);
            AddUnsupportedLocked(variant->GetKeywords());
            *status = kChoiceUnsupported;
            return variant;
        }
    }
    StoreCache(requested, variant);
    return variant;
}

bool Program::LookupCache(const ShaderKeywordSet& key, SubProgram** value) const
{
    const CacheTable* table = m_Cache.load(std::memory_order_acquire);
    if (table == nullptr || key == kEmptyCacheKey)
        return false;
    const size_t mask = table->entries.size() - 1;
    size_t bucket = HashKeywordSet(key, table->entries.size());
    // The growing step reaches every bucket of a power-of-two table, and at least half of them are
    // empty, so the search ends. From bucket 5 it goes on to 6, 8, 11 and 15.
    for (size_t step = 1;; ++step)
    {
        const CacheEntry& entry = table->entries[bucket];
        // An entry that another thread is still writing looks empty here. That is a plain miss,
        // and the request is scored again.
        if (entry.ready.load(std::memory_order_acquire) == 0)
            return false;
        if (entry.key == key)
        {
            *value = entry.value;
            return true;
        }
        bucket = (bucket + step) & mask;
    }
}

namespace
{
// Only the cache's writer (under its lock) inserts.
template <typename Table> void InsertCacheEntry(Table& table, const ShaderKeywordSet& key, Shading::SubProgram* value)
{
    const size_t mask = table.entries.size() - 1;
    size_t bucket = HashKeywordSet(key, table.entries.size());
    for (size_t step = 1;; ++step)
    {
        auto& entry = table.entries[bucket];
        if (entry.ready.load(std::memory_order_relaxed) == 0)
        {
            entry.key = key;
            entry.value = value;
            // Set last, so that a reader without a lock cannot see the flag before the key and
            // value.
            entry.ready.store(1, std::memory_order_release);
            ++table.count;
            return;
        }
        if (entry.key == key)
            return; // another thread chose first: the same answer
        bucket = (bucket + step) & mask;
    }
}
} // namespace

void Program::StoreCache(const ShaderKeywordSet& key, SubProgram* value)
{
    if (key == kEmptyCacheKey)
        return;
    MutexLock lock(m_CacheWriteLock);
    CacheTable* table = m_Cache.load(std::memory_order_relaxed);
    // Makes room before inserting: with 16 entries in 32 buckets, 17 * 2 exceeds 32 and the table
    // doubles to 64. InsertCacheEntry counts on finding a free bucket.
    if (table == nullptr || (table->count + 1) * 2 > table->entries.size())
    {
        auto grown = std::make_unique<CacheTable>(table == nullptr ? 32 : table->entries.size() * 2);
        if (table != nullptr)
        {
            for (const CacheEntry& entry : table->entries)
                if (entry.ready.load(std::memory_order_relaxed) != 0)
                    InsertCacheEntry(*grown, entry.key, entry.value);
        }
        table = grown.get();
        m_CacheTables.push_back(std::move(grown));
        // Published only once the old entries are copied, so readers that switch over do not lose
        // earlier answers.
        m_Cache.store(table, std::memory_order_release);
    }
    InsertCacheEntry(*table, key, value);
}

void Program::ClearCache()
{
    MutexLock lock(m_CacheWriteLock);
    // Readers may still hold the old tables: they are kept until the program goes.
    auto empty = std::make_unique<CacheTable>(32);
    // The empty table is published before the epoch advances, so a thread that sees the new count
    // no longer finds the old table.
    m_Cache.store(empty.get(), std::memory_order_release);
    m_CacheTables.push_back(std::move(empty));
    BumpSubProgramChoiceEpoch();
}

// The caller must hold m_UnsupportedLock for writing.
void Program::AddUnsupportedLocked(const ShaderKeywordSet& keywords)
{
    if (std::find(m_Unsupported.begin(), m_Unsupported.end(), keywords) == m_Unsupported.end())
        m_Unsupported.push_back(keywords);
}

void Program::AddUnsupportedKeywords(const ShaderKeywordSet& keywords)
{
    WriteLockScope lock(m_UnsupportedLock);
    AddUnsupportedLocked(keywords);
}

std::vector<ShaderKeywordSet> Program::GetUnsupportedKeywords() const
{
    // The list is returned as a copy, since it may change once the lock is released.
    ReadLockScope lock(m_UnsupportedLock);
    return m_Unsupported;
}

bool Program::HasVariantIn(const std::vector<ShaderKeywordSet>& sets) const
{
    for (const ShaderKeywordSet& variant : m_VariantKeywords)
        if (std::find(sets.begin(), sets.end(), variant) != sets.end())
            return true;
    return false;
}

void Program::RemoveVariantsIn(const std::vector<ShaderKeywordSet>& sets)
{
    // Without a match, the cache and the epoch are left alone.
    if (!HasVariantIn(sets))
        return;
    // Earlier choices may point at a variant about to go: they are made again.
    ClearCache();
    GfxDevice* device = FindRealGfxDevice();
    for (size_t i = 0; i < m_Variants.size();)
    {
        if (std::find(sets.begin(), sets.end(), m_VariantKeywords[i]) == sets.end())
        {
            ++i;
            continue;
        }
        if (device != nullptr)
            device->DestroySubProgram(m_Variants[i]);
        delete m_Variants[i];
        // The last variant fills the gap, so `i` is not advanced and the moved one is tested next.
        m_Variants[i] = m_Variants.back();
        m_VariantKeywords[i] = m_VariantKeywords.back();
        m_Variants.pop_back();
        m_VariantKeywords.pop_back();
    }
}
} // namespace Shading

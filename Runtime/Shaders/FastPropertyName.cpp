#include "Runtime/Shaders/FastPropertyName.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <cstring>
#include <map>

namespace
{
constexpr const char kNonInitName[] = "<noninit>";

// Byte-wise order of NUL-terminated texts (strcmp compares as unsigned char).
struct ByteWiseLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

constinit FastPropertyNameRegistry gRegistry;

void InitializeNameMapCallback(void*)
{
    gRegistry.InitializeNameMap();
}

void CleanupNameMapCallback(void*)
{
    gRegistry.CleanupNameMap();
}

[[maybe_unused]] const int gNameMapRegistration =
    (RegisterStaticInitAndCleanup(&InitializeNameMapCallback, &CleanupNameMapCallback, 0), 0);
} // namespace

// Allocated with the Shader label as one block: the map (its nodes come from the
// global allocator), the table of registered names and the lock.
struct FastPropertyNameRegistry::NameMap
{
    std::map<const char*, int32_t, ByteWiseLess> ids;
    // Entry n is the registry's copy of the text of registered ID n.
    dynamic_array<const char*> registered{kMemDynamicArray};
    mutable Mutex lock;
};

FastPropertyNameRegistry& GetFastPropertyNameRegistry()
{
    return gRegistry;
}

void FastPropertyNameRegistry::Init(int32_t* id, const char* name)
{
    if (name == nullptr)
        return;
    NameMap* map = m_NameMap.load(std::memory_order_acquire);
    if (map == nullptr)
    {
        if (m_PendingCount < kMaxEarlyRegistrations)
            m_Pending[m_PendingCount++] = {id, name};
        else
            ++m_DroppedCount;
        return;
    }
    MutexLock lock(map->lock);
    Register(*map, id, name);
}

int32_t FastPropertyNameRegistry::GetID(const char* name)
{
    NameMap* map = m_NameMap.load(std::memory_order_acquire);
    int32_t id = -1;
    if (map == nullptr || name == nullptr)
        return id;
    MutexLock lock(map->lock);
    Register(*map, &id, name);
    return id;
}

void FastPropertyNameRegistry::Register(NameMap& map, int32_t* id, const char* name)
{
    const auto found = map.ids.find(name);
    if (found != map.ids.end())
    {
        *id = found->second;
        return;
    }

    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(AllocateWithOptions(length + 1, 16, kMemShader, 0, "", __LINE__));
    std::memcpy(copy, name, length + 1);

    int32_t builtin = -1;
    int32_t assigned;
    if (IsBuiltinVectorParam(copy, &builtin))
    {
        assigned = int32_t(uint32_t(builtin) | kFastPropertyBuiltinVectorBits);
    }
    else if (IsBuiltinMatrixParam(copy, &builtin))
    {
        assigned = int32_t(uint32_t(builtin) | kFastPropertyBuiltinMatrixBits);
    }
    else if (IsBuiltinTexEnvParam(copy, &builtin))
    {
        assigned = int32_t(uint32_t(builtin) | kFastPropertyBuiltinTextureBits);
    }
    else
    {
        assigned = int32_t(map.registered.size());
        map.registered.push_back(copy);
    }
    *id = assigned;
    map.ids.emplace(copy, assigned);
}

const char* FastPropertyNameRegistry::GetName(int32_t id) const
{
    if (id == -1)
        return kNonInitName;
    const uint32_t bits = uint32_t(id) & kFastPropertyKindMask;
    const int32_t index = int32_t(uint32_t(id) & kFastPropertyIndexMask);
    const char* name = nullptr;
    if (bits == kFastPropertyBuiltinMatrixBits)
    {
        name = GetBuiltinMatrixParamName(index);
    }
    else if (bits == kFastPropertyBuiltinTextureBits)
    {
        name = GetBuiltinTexEnvParamName(index);
    }
    else if (bits == kFastPropertyBuiltinVectorBits)
    {
        name = GetBuiltinVectorParamName(index);
    }
    else if (NameMap* map = m_NameMap.load(std::memory_order_acquire))
    {
        MutexLock lock(map->lock);
        if (size_t(id) < map->registered.size())
            name = map->registered[size_t(id)];
    }
    return name != nullptr ? name : kNonInitName;
}

int32_t FastPropertyNameRegistry::FindIDByNameHash(uint32_t hash) const
{
    int32_t result = -1;
    NameMap* map = m_NameMap.load(std::memory_order_acquire);
    if (map == nullptr)
        return result;
    MutexLock lock(map->lock);
    // No early exit: of several names with the hash, the last in map order wins.
    for (const auto& [name, id] : map->ids)
    {
        if (ComputePropertyNameHash(name) == hash)
            result = id;
    }
    return result;
}

void FastPropertyNameRegistry::InitializeNameMap()
{
    if (HasNameMap())
        return;
    m_NameMap.store(NewWithLabel<NameMap>(kMemShader), std::memory_order_release);

    const int32_t pendingCount = m_PendingCount;
    m_PendingCount = 0;
    for (int32_t i = 0; i < pendingCount; ++i)
        Init(m_Pending[i].id, m_Pending[i].name);

    if (m_DroppedCount > 0)
    {
        ErrorString(Format("%d shader property names were registered before start-up beyond the %d the start-up queue "
                           "holds; they stay uninitialised",
                           m_DroppedCount, kMaxEarlyRegistrations));
        m_DroppedCount = 0;
    }
}

void FastPropertyNameRegistry::CleanupNameMap()
{
    NameMap* map = m_NameMap.exchange(nullptr, std::memory_order_acq_rel);
    if (map == nullptr)
        return;
    for (const auto& entry : map->ids)
        FreeWithLabel(const_cast<char*>(entry.first), kMemShader);
    DeleteWithLabel(map, kMemShader);
}

void FastPropertyName::Init(const char* name)
{
    gRegistry.Init(&index, name);
}

const char* FastPropertyName::GetName() const
{
    return gRegistry.GetName(index);
}

FastPropertyName FastPropertyName::GetID(const char* name)
{
    return FastPropertyName(gRegistry.GetID(name));
}

void FastPropertyName::FindIDByNameHash(int32_t* result, uint32_t hash)
{
    *result = gRegistry.FindIDByNameHash(hash);
}

void FastPropertyName::InitializeNameMap()
{
    gRegistry.InitializeNameMap();
}

void FastPropertyName::CleanupNameMap()
{
    gRegistry.CleanupNameMap();
}

uint32_t ComputePropertyNameHash(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name))) & 0x0FFFFFFFu;
}

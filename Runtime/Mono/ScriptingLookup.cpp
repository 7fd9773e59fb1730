/*
 * Resolves names to class and method handles and remembers the method lookups made at run time.
 * The plain finders combine an image lookup, a walk through nested classes and a walk up the base
 * classes, and report a miss as null. GetLazyScriptMethod puts a hash table in front of the
 * hierarchy walk, keyed by class and name hash. Handles are valid only while their assemblies are
 * loaded, so the table registers itself with the clear list, which has to run before an unload.
 * Insert is the only operation that resizes the table for load; Erase just marks buckets.
 */
#include "Runtime/Mono/ScriptingLookup.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Utilities/Hash/MurmurHash.h"

#include <cstring>

namespace
{
ScriptingClassPtr ClassFromAssemblyByName(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingImagePtr image = ScriptingGetImageByFileName(assembly);
    return image != nullptr ? ScriptingClassFromName(image, nameSpace, name) : nullptr;
}

ScriptingClassPtr FindNestedClass(ScriptingClassPtr outer, const char* name)
{
    std::vector<ScriptingClassPtr> nested;
    ScriptingClassGetNestedTypes(outer, nested);
    for (ScriptingClassPtr klass : nested)
    {
        if (std::strcmp(ScriptingClassGetName(klass), name) == 0)
            return klass;
    }
    return nullptr;
}

StaticObjectHolder<LazyScriptMethodCache> gLazyScriptMethodCache(kMemLazyScriptCache, "LazyScriptMethodCache",
                                                                 "Scripting",
                                                                 StaticObjectCreation::InStaticInitialization);

void ClearLazyScriptMethodCache()
{
    // Asks for the cache without creating it: when no lookup has happened yet there is nothing to
    // empty.
    if (LazyScriptMethodCache* cache = gLazyScriptMethodCache.GetIfCreated())
        cache->Clear();
}

// Constant-initialised, so the lists are usable before any dynamic initialiser runs, and static
// objects in other source files can register in whatever order they start.
constinit ScriptingClassCacheCallbacks gClassCacheCallbacks;
} // namespace

// ---- Classes and methods by name -------------------------------------------------------

ScriptingClassPtr FindScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (std::strchr(name, '/') == nullptr)
        return ClassFromAssemblyByName(assembly, nameSpace, name);

    const size_t length = std::strlen(name);
    // The path is copied because the loop cuts it in place, overwriting slashes with terminators.
    // For "Outer/Inner" the first pass looks up "Outer" in the assembly, the second looks for
    // "Inner" among the nested types of that class.
    auto* path = static_cast<char*>(ROVED_MALLOC(kMemTempAlloc, length + 1));
    std::memcpy(path, name, length + 1);
    ScriptingClassPtr klass = nullptr;
    char* part = path;
    for (bool first = true;; first = false)
    {
        char* slash = std::strchr(part, '/');
        if (slash != nullptr)
            *slash = '\0';
        klass = first ? ClassFromAssemblyByName(assembly, nameSpace, part) : FindNestedClass(klass, part);
        // Stops at the first part that is not found or after the last part. Leaving by break
        // rather than return keeps the release of the copy below on both paths.
        if (klass == nullptr || slash == nullptr)
            break;
        part = slash + 1;
    }
    ROVED_FREE(kMemTempAlloc, path);
    return klass;
}

ScriptingClassPtr RequireScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, name);
    ROVED_CHECK(klass != nullptr, nullptr, "Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

ScriptingMethodPtr FindMethodByName(ScriptingClassPtr klass, const char* name)
{
    // Accepting a null class lets callers pass on the result of a class lookup without testing it
    // first.
    return klass != nullptr ? ScriptingClassGetMethod(klass, name, -1) : nullptr;
}

ScriptingMethodPtr FindScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                       const char* methodName)
{
    return FindMethodByName(FindScriptingClass(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr RequireScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                          const char* methodName)
{
    ScriptingMethodPtr method = FindScriptingMethod(assembly, nameSpace, className, methodName);
    ROVED_CHECK(method != nullptr, nullptr, "Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace,
                className);
    return method;
}

ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* className,
                                        const char* methodName)
{
    return FindMethodByName(ClassFromAssemblyByName(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags)
{
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        if (ScriptingMethodPtr method = ScriptingClassFindMethod(current, name, -1, flags))
            return method;
        // With this flag the search ends after klass itself, and the base classes are not visited.
        if (flags & kScriptingMethodThisClassOnly)
            return nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr FindMethodUpTo(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // Gives null at once when klass is the stop class. A null stop class, or one that is not among
    // the bases, lets the walk run to the root.
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass;
         current = ScriptingClassGetParent(current))
    {
        if (ScriptingMethodPtr method = ScriptingClassFindMethod(current, name, -1, kScriptingMethodThisClassOnly))
            return method;
    }
    return nullptr;
}

// Skips generic instances and definitions upwards from klass. When the chain ends without reaching
// the stop class, the stop class is returned all the same, so the result is null only if stopClass
// is null.
ScriptingClassPtr FirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    while (klass != nullptr && klass != stopClass &&
           (ScriptingClassIsGenericInstance(klass) || ScriptingClassIsGenericDefinition(klass)))
        klass = ScriptingClassGetParent(klass);
    return klass != nullptr ? klass : stopClass;
}

ScriptingMethodPtr GetLazyScriptMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr)
        return nullptr;
    LazyScriptMethodCache& cache = GetLazyScriptMethodCache();
    const LazyScriptMethodCache::Key key = LazyScriptMethodCache::MakeKey(klass, name);
    ScriptingMethodPtr method;
    // A hit may carry a null method, meaning that an earlier search found nothing; returning it
    // saves walking the hierarchy again for a name the class lacks.
    if (cache.Find(key, &method))
        return method;
    method = FindMethodInHierarchy(klass, name, kScriptingMethodInstanceOnly);
    cache.Insert(key, method);
    return method;
}

// ---- Class-cache callback lists --------------------------------------------------------

ScriptingClassCacheCallbacks& GetScriptingClassCacheCallbacks()
{
    return gClassCacheCallbacks;
}

void RegisterScriptingClassCacheCallbacks(void (*rebuild)(), void (*clear)())
{
    gClassCacheCallbacks.rebuild.Register(rebuild);
    gClassCacheCallbacks.clear.Register(clear);
}

void RunScriptingClassCacheRebuildCallbacks()
{
    gClassCacheCallbacks.rebuild.Invoke();
}

void RunScriptingClassCacheClearCallbacks()
{
    gClassCacheCallbacks.clear.Invoke();
}

// ---- The lazy method cache -------------------------------------------------------------

LazyScriptMethodCache& GetLazyScriptMethodCache()
{
    // Cached handles die with the script assemblies: the cache empties before they unload.
    static bool clearRegistered = GetScriptingClassCacheCallbacks().clear.Register(&ClearLazyScriptMethodCache);
    (void)clearRegistered;
    // The clear callback is registered during the first call, before a caller can get the cache
    // and put a handle in it.
    return *gLazyScriptMethodCache.Get();
}

LazyScriptMethodCache::LazyScriptMethodCache()
{
    Rebuild(kMinBuckets);
}

LazyScriptMethodCache::~LazyScriptMethodCache()
{
    ROVED_FREE(kMemLazyScriptCache, m_Buckets);
}

LazyScriptMethodCache::Key LazyScriptMethodCache::MakeKey(ScriptingClassPtr klass, const char* name)
{
    // The text of the name is not kept: entries match on the class pointer and the 32-bit hash
    // alone.
    return Key{klass, MurmurHash2A(name, int32_t(std::strlen(name)), kMurmurSeedScriptingNames)};
}

uint32_t LazyScriptMethodCache::HashKey(const Key& key)
{
    // A size of 16 means an 8-byte pointer followed by the 8-byte hash with no padding, so equal
    // keys have equal bytes and hash alike.
    static_assert(sizeof(Key) == 16, "the key is hashed as 16 bytes");
    return MurmurHash2A(&key, int32_t(sizeof(Key)), kMurmurSeedScriptingCacheKeys);
}

uint32_t LazyScriptMethodCache::Probe(const Key& key, bool* found) const
{
    // The bucket count is a power of two, so masking replaces the modulo. The loop has no other
    // end than a match or an empty bucket, which is why inserts keep live plus deleted buckets at
    // no more than half the table.
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = HashKey(key) & mask;
    uint32_t firstDeleted = UINT32_MAX;
    for (uint32_t step = 1;; ++step)
    {
        const Key& candidate = m_Buckets[index].key;
        if (IsEmpty(candidate))
        {
            *found = false;
            return firstDeleted != UINT32_MAX ? firstDeleted : index;
        }
        if (IsDeleted(candidate))
        {
            // Remembered but not returned yet, since the key may still sit further along the probe
            // path.
            if (firstDeleted == UINT32_MAX)
                firstDeleted = index;
        }
        else if (candidate.klass == key.klass && candidate.nameHash == key.nameHash)
        {
            *found = true;
            return index;
        }
        // The step grows by one each time. With 32 buckets and a start at 30 the path is 30, 31,
        // 1, 4, and over a power-of-two table it reaches all buckets.
        index = (index + step) & mask; // triangular probing
    }
}

bool LazyScriptMethodCache::Find(const Key& key, ScriptingMethodPtr* method) const
{
    bool found;
    uint32_t index = Probe(key, &found);
    if (found)
        *method = m_Buckets[index].method;
    return found;
}

void LazyScriptMethodCache::Insert(const Key& key, ScriptingMethodPtr method)
{
    // These two key values mark empty and deleted buckets, so an entry stored under one of them
    // could never be found.
    if (IsEmpty(key) || IsDeleted(key))
        return;
    bool found;
    uint32_t index = Probe(key, &found);
    if (found)
    {
        m_Buckets[index].method = method;
        return;
    }
    ResizeBeforeInsert();
    // The resize may have moved the entries into a new table, so the index from the first probe no
    // longer holds.
    index = Probe(key, &found);
    if (IsDeleted(m_Buckets[index].key))
        --m_Deleted;
    else
        ++m_Used;
    m_Buckets[index] = Bucket{key, method};
}

bool LazyScriptMethodCache::Erase(const Key& key)
{
    bool found;
    uint32_t index = Probe(key, &found);
    if (!found)
        return false;
    // The bucket is marked deleted, not empty, because an empty one would end the probe for keys
    // stored beyond it. m_Used keeps counting it.
    m_Buckets[index] = Bucket{Key{nullptr, 1}, nullptr};
    ++m_Deleted;
    // The table is not shrunk here; the next insert of a new key looks at this flag.
    m_ConsiderShrink = true;
    return true;
}

void LazyScriptMethodCache::Clear()
{
    ROVED_FREE(kMemLazyScriptCache, m_Buckets);
    // Pointer and count are reset before Rebuild, which would otherwise read and free the released
    // table again.
    m_Buckets = nullptr;
    m_BucketCount = 0;
    m_Used = 0;
    m_Deleted = 0;
    m_ConsiderShrink = false;
    Rebuild(kMinBuckets);
}

void LazyScriptMethodCache::ResizeBeforeInsert()
{
    const uint32_t live = m_Used - m_Deleted;
    if (m_ConsiderShrink)
    {
        m_ConsiderShrink = false;
        if (m_BucketCount > kMinBuckets && live < m_BucketCount / 5)
        {
            uint32_t size = m_BucketCount / 2;
            // With 128 buckets and 10 live entries, 10 < 25 halves the table to 64, then 10 < 12
            // halves it to 32, the minimum.
            while (size > kMinBuckets && live < size / 5)
                size /= 2;
            Rebuild(size);
        }
    }
    // Deleted buckets count here because they lengthen probes too. With 32 buckets and 16 live
    // entries, 17 > 16 leads to a size of 64; with 6 live and 10 deleted the size stays 32 and the
    // rebuild clears the deleted ones.
    if (m_Used + 1 > m_BucketCount / 2)
    {
        uint32_t size = kMinBuckets;
        while (!(m_Used - m_Deleted + 1 < size / 2))
            size *= 2;
        // Deleted buckets filled the table: rebuilding at the same size drops them.
        if (size < m_BucketCount)
            size = m_BucketCount;
        Rebuild(size);
    }
}

// Moves the live entries into a fresh table. The count must be a power of two and leave empty
// buckets after the move, or Probe would not work.
void LazyScriptMethodCache::Rebuild(uint32_t bucketCount)
{
    Bucket* old = m_Buckets;
    const uint32_t oldCount = m_BucketCount;
    m_Buckets = static_cast<Bucket*>(ROVED_MALLOC(kMemLazyScriptCache, sizeof(Bucket) * bucketCount));
    // Zeroed buckets are what IsEmpty recognises, so the new table starts out empty.
    std::memset(static_cast<void*>(m_Buckets), 0, sizeof(Bucket) * bucketCount);
    m_BucketCount = bucketCount;
    m_Used = 0;
    m_Deleted = 0;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        const Bucket& bucket = old[i];
        if (IsEmpty(bucket.key) || IsDeleted(bucket.key))
            continue;
        bool found;
        // The new table holds no deleted buckets and the keys are distinct, so Probe returns the
        // empty bucket that ends its path.
        m_Buckets[Probe(bucket.key, &found)] = bucket;
        ++m_Used;
    }
    // Released last, as the loop above reads from it; it is null when the constructor or Clear
    // calls.
    if (old != nullptr)
        ROVED_FREE(kMemLazyScriptCache, old);
}

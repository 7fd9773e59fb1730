#pragma once

// Turning names into managed class and method handles: nested-class paths, the
// method filters, reports of what is missing, the lazy method cache for names
// looked up at run time, and the two callback lists through which every table of
// handles is rebuilt after the script assemblies load and dropped before they go.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Callbacks/FixedCallbackList.h"

#include <cstdint>

// "Outer/Inner" names a nested class.
ScriptingClassPtr FindScriptingClass(const char* assembly, const char* nameSpace, const char* name);
// As FindScriptingClass; logs "Unable to find type [%s]%s.%s" when absent.
ScriptingClassPtr RequireScriptingClass(const char* assembly, const char* nameSpace, const char* name);
ScriptingMethodPtr FindScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                       const char* methodName);
// As FindScriptingMethod; logs "Unable to find method %s in [%s]%s.%s" when absent.
ScriptingMethodPtr RequireScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                          const char* methodName);
// Any parameter count, base classes included; null for a null class.
ScriptingMethodPtr FindMethodByName(ScriptingClassPtr klass, const char* name);
// As FindScriptingMethod, the class looked up without nested-class paths.
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* className,
                                        const char* methodName);
ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags);
// Each class from klass up to (not including) the stop class, searched alone.
ScriptingMethodPtr FindMethodUpTo(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr FirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// An instance method of the class or its bases by name, cached by {class, name hash}
// (misses are cached too).
ScriptingMethodPtr GetLazyScriptMethod(ScriptingClassPtr klass, const char* name);

// The lists run after the script assemblies load (rebuild) and before they unload (clear).
struct ScriptingClassCacheCallbacks
{
    FixedCallbackList<> rebuild;
    FixedCallbackList<> clear;
};
ScriptingClassCacheCallbacks& GetScriptingClassCacheCallbacks();
// Adds the pair; a full list refuses and logs.
void RegisterScriptingClassCacheCallbacks(void (*rebuild)(), void (*clear)());
void RunScriptingClassCacheRebuildCallbacks();
void RunScriptingClassCacheClearCallbacks();

// The lazy method cache: an open-addressing map from {class, name hash} to method
// with dense-hash-map semantics (power-of-two buckets, at least 32; triangular
// probing; growth above half full; shrinking below a fifth after removals).
class LazyScriptMethodCache
{
public:
    static constexpr uint32_t kMinBuckets = 32;

    struct Key
    {
        ScriptingClassPtr klass;
        uint64_t nameHash; // the 32-bit hash, zero-extended: the key is 16 defined bytes
    };

    LazyScriptMethodCache();
    ~LazyScriptMethodCache();
    LazyScriptMethodCache(const LazyScriptMethodCache&) = delete;
    LazyScriptMethodCache& operator=(const LazyScriptMethodCache&) = delete;

    // True when the key is present; the stored method (maybe null) goes to *method.
    bool Find(const Key& key, ScriptingMethodPtr* method) const;
    void Insert(const Key& key, ScriptingMethodPtr method);
    bool Erase(const Key& key);
    // Empties the map back to 32 buckets.
    void Clear();

    uint32_t GetBucketCount() const { return m_BucketCount; }
    uint32_t GetSize() const { return m_Used - m_Deleted; }

    static Key MakeKey(ScriptingClassPtr klass, const char* name);

private:
    struct Bucket
    {
        Key key;
        ScriptingMethodPtr method;
    };

    static bool IsEmpty(const Key& key) { return key.klass == nullptr && key.nameHash == 0; }
    static bool IsDeleted(const Key& key) { return key.klass == nullptr && key.nameHash == 1; }
    static uint32_t HashKey(const Key& key);
    // The bucket holding the key, or the bucket where it would go (first deleted on
    // the way, else the empty one ending the probe); found tells which.
    uint32_t Probe(const Key& key, bool* found) const;
    void ResizeBeforeInsert();
    void Rebuild(uint32_t bucketCount);

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_Used = 0; // live plus deleted
    uint32_t m_Deleted = 0;
    bool m_ConsiderShrink = false;
};

LazyScriptMethodCache& GetLazyScriptMethodCache();

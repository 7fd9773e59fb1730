// Classes and methods by name, and the lazy method cache.

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace MonoTests;

namespace
{
// Looks up test classes and methods by name, first with the search functions and then through the
// cache that keeps their answers. A miss is an ordinary result: the searches return null, the
// Require forms also log what was not found, and the cache stores the null. The growth test fills
// a cache of its own to get exact counts. The others that touch a cache use the global one, which
// may already hold entries, so they compare sizes or add an entry first.
class ScriptingLookupTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }
    static ScriptingClassPtr Class(const char* name) { return FindScriptingClass("MonoTests.dll", "MonoTests", name); }
};
} // namespace

TEST_F(ScriptingLookupTest, NestedClassPathsAreWalkedPartByPart)
{
    // A slash separates the outer class from the nested one. The misses below fail at the nested
    // part, the outer part and the image in turn, and each gives null.
    ScriptingClassPtr inner = FindScriptingClass("MonoTests.dll", "MonoTests", "Derived/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(inner), "Inner");
    EXPECT_EQ(FindScriptingClass("MonoTests.dll", "MonoTests", "Derived/Missing"), nullptr);
    EXPECT_EQ(FindScriptingClass("MonoTests.dll", "MonoTests", "Missing/Inner"), nullptr);
    EXPECT_EQ(FindScriptingClass("Missing.dll", "MonoTests", "Derived"), nullptr);
}

TEST_F(ScriptingLookupTest, RequireFormsReportWhatIsMissing)
{
    LogCapture capture;
    EXPECT_EQ(RequireScriptingClass("MonoTests.dll", "MonoTests", "Nope"), nullptr);
    EXPECT_EQ(RequireScriptingMethod("MonoTests.dll", "MonoTests", "Base", "Nope"), nullptr);
    // An inherited method counts as found and logs nothing, which is why two records are expected
    // for three calls.
    EXPECT_NE(RequireScriptingMethod("MonoTests.dll", "MonoTests", "Derived", "OnlyInBase"), nullptr);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Entries()[0].message, "Unable to find type [MonoTests.dll]MonoTests.Nope");
    EXPECT_EQ(capture.Entries()[1].message, "Unable to find method Nope in [MonoTests.dll]MonoTests.Base");
}

TEST_F(ScriptingLookupTest, HierarchySearchesHonourTheFlagsAndTheStopClass)
{
    ScriptingMethodPtr instanceWork = FindMethodInHierarchy(Class("Derived"), "Work", kScriptingMethodInstanceOnly);
    ASSERT_NE(instanceWork, nullptr);
    EXPECT_EQ(ScriptingMethodGetClass(instanceWork), Class("Base"));
    EXPECT_EQ(FindMethodInHierarchy(Class("Derived"), "OnlyInBase", kScriptingMethodThisClassOnly), nullptr);
    EXPECT_EQ(FindMethodInHierarchy(nullptr, "Work", 0), nullptr);
    // The stop class itself is not searched: going from Derived up to Base ends before Base, where
    // the method is declared. A null stop class lets the search go on through the bases.
    EXPECT_EQ(FindMethodUpTo("OnlyInBase", Class("Derived"), Class("Base")), nullptr);
    EXPECT_NE(FindMethodUpTo("OnlyInBase", Class("Derived"), nullptr), nullptr);
    EXPECT_EQ(FirstNonGenericClass(Class("Derived"), Class("Base")), Class("Derived"));
}

TEST_F(ScriptingLookupTest, LazyCacheStoresMissesAndAnswersTheSecondCallFromTheCache)
{
    LazyScriptMethodCache& cache = GetLazyScriptMethodCache();
    EXPECT_EQ(GetLazyScriptMethod(Class("Derived"), "NoSuchMethod"), nullptr);
    const uint32_t size = cache.GetSize();
    // A starting value that is neither null nor a real method, so the null read afterwards must
    // have been written by Find. It is compared and never dereferenced.
    ScriptingMethodPtr cached = reinterpret_cast<ScriptingMethodPtr>(1);
    // True together with a null method means a known miss; false would mean that the name was
    // never looked up.
    ASSERT_TRUE(cache.Find(LazyScriptMethodCache::MakeKey(Class("Derived"), "NoSuchMethod"), &cached));
    EXPECT_EQ(cached, nullptr);
    EXPECT_EQ(GetLazyScriptMethod(Class("Derived"), "NoSuchMethod"), nullptr);
    // An unchanged size shows that the second lookup added no entry.
    EXPECT_EQ(cache.GetSize(), size);

    // Instance methods only: the static Work of Derived is passed over.
    ScriptingMethodPtr work = GetLazyScriptMethod(Class("Derived"), "Work");
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(ScriptingMethodIsInstance(work));
}

TEST_F(ScriptingLookupTest, LazyCacheGrowsPastHalfFullAndKeepsEveryEntry)
{
    LazyScriptMethodCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    std::vector<LazyScriptMethodCache::Key> keys;
    for (int i = 0; i < 40; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "m%d", i);
        keys.push_back(LazyScriptMethodCache::MakeKey(Class("Base"), name));
        // Made-up pointers, different for each key and never called, so that a mix-up of entries
        // would show.
        cache.Insert(keys.back(), reinterpret_cast<ScriptingMethodPtr>(uintptr_t(0x1000 + i)));
        // Half of 32 buckets holds 16 entries; the 17th doubles the table.
        if (i == 15 || i == 16)
        {
            EXPECT_EQ(cache.GetBucketCount(), i == 15 ? 32u : 64u);
        }
    }
    // 16 entries fit in 32 buckets and 32 fit in 64, so the 33rd doubles the table to 128, which
    // has room for 64.
    EXPECT_EQ(cache.GetBucketCount(), 128u);
    for (int i = 0; i < 40; ++i)
    {
        ScriptingMethodPtr method = nullptr;
        ASSERT_TRUE(cache.Find(keys[size_t(i)], &method));
        EXPECT_EQ(method, reinterpret_cast<ScriptingMethodPtr>(uintptr_t(0x1000 + i)));
    }

    // Removing most entries lets the next insert shrink the table; nothing is lost.
    for (int i = 0; i < 36; ++i)
        EXPECT_TRUE(cache.Erase(keys[size_t(i)]));
    // Four entries are left and this key was erased above, so it is added as the fifth. Five fit
    // within the half of 32 buckets, and the table goes from 128 straight back to 32.
    cache.Insert(keys[0], nullptr);
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_EQ(cache.GetSize(), 5u);
    for (int i = 36; i < 40; ++i)
    {
        ScriptingMethodPtr method = nullptr;
        EXPECT_TRUE(cache.Find(keys[size_t(i)], &method));
    }
    cache.Clear();
    EXPECT_EQ(cache.GetSize(), 0u);
    EXPECT_EQ(cache.GetBucketCount(), 32u);
}

TEST_F(ScriptingLookupTest, ClearListEmptiesTheGlobalCache)
{
    GetLazyScriptMethod(Class("Base"), "Work");
    // Makes sure that there is something to clear; otherwise the zero below would prove nothing.
    ASSERT_GT(GetLazyScriptMethodCache().GetSize(), 0u);
    RunScriptingClassCacheClearCallbacks();
    EXPECT_EQ(GetLazyScriptMethodCache().GetSize(), 0u);
    // The clear callbacks may reach more than this cache, so the rebuild callbacks follow before
    // other tests run.
    RunScriptingClassCacheRebuildCallbacks();
}

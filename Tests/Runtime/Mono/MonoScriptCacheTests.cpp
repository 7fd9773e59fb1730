// The method cache of a script class: script types, the fixed entries and the
// engine messages with their signature checks, and sharing through the script manager.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;

namespace
{
// Caches made through Build are owned here: each call leaves one reference in m_Built and TearDown
// gives it back, so a test must not release them itself.
class MonoScriptCacheTest : public ScriptTest
{
protected:
    MonoScriptCache* Build(ScriptingClassPtr klass) { return m_Built.emplace_back(BuildScriptCache(klass, nullptr)); }
    void TearDown() override
    {
        for (MonoScriptCache* cache : m_Built)
            cache->Release();
        ScriptTest::TearDown();
    }
    std::vector<MonoScriptCache*> m_Built;
};

// Looks the method up by name alone: the same -1 serves Start, TakeString and TakeTwo, whatever
// their parameters. The flag limits the search to klass itself, so an inherited method of that
// name is not returned.
ScriptingMethodPtr MethodNamed(ScriptingClassPtr klass, const char* name)
{
    return ScriptingClassFindMethod(klass, name, -1, kScriptingMethodThisClassOnly);
}
} // namespace

TEST_F(MonoScriptCacheTest, ScriptTypesOfClassesThatCannotBeScripts)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int32_t type;
        const char* message;
    };
    const Case cases[] = {
        {ri2var::ClassOf<LifecycleScript>(), kScriptTypeMonoBehaviour, ""},
        {ri2var::ClassOf<TestSettings>(), kScriptTypeScriptableObject, ""},
        {ri2var::ClassOf<AbstractScript>(), kScriptTypeAbstract,
         "The class named 'AbstractScript' is abstract. The script class can't be abstract!"},
        {ri2var::ClassOf<NotAScript>(), kScriptTypeNotDerived,
         "The class named 'NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
        {ri2var::ClassOf<System::Collections::Generic::List<int32_t>>(), kScriptTypeGeneric,
         "The class named 'List`1' is generic. Generic MonoBehaviours are not supported!"},
        {nullptr, kScriptTypeMissing, "The referenced script on this Behaviour is missing!"},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache* cache = Build(c.klass);
        EXPECT_EQ(cache->scriptType, c.type);
        // A null class has no name to ask for, so an empty one is passed; the message for a
        // missing script names no class and is unaffected.
        EXPECT_EQ(ScriptTypeErrorMessage(cache->scriptType, c.klass ? ScriptingClassGetName(c.klass) : ""), c.message);
        // Negative types mark classes that cannot be used as scripts, and their caches carry no
        // method table at all rather than a table of null entries.
        if (c.type < 0)
        {
            EXPECT_TRUE(cache->methodTable.empty());
        }
    }
    // An empty name is replaced by 'Unknown' inside the quotes.
    EXPECT_EQ(ScriptTypeErrorMessage(kScriptTypeAbstract, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
}

TEST_F(MonoScriptCacheTest, LifeCycleEntriesAndMessagesOfAValidScript)
{
    ScriptingClassPtr klass = ri2var::ClassOf<LifecycleScript>();
    MonoScriptCache* cache = Build(klass);
    EXPECT_EQ(cache->GetMethod(kMethodUpdate), MethodNamed(klass, "Update"));
    EXPECT_EQ(cache->GetMethod(kMethodLateUpdate), MethodNamed(klass, "LateUpdate"));
    EXPECT_EQ(cache->GetMethod(kMethodFixedUpdate), MethodNamed(klass, "FixedUpdate"));
    EXPECT_EQ(cache->GetMethod(kMethodAwake), MethodNamed(klass, "Awake"));
    // Start here is an ordinary method, not a coroutine, and it fills both start entries, so
    // kMethodStart answers for either kind and kMethodStartPlain for the ordinary kind alone.
    EXPECT_EQ(cache->GetMethod(kMethodStartPlain), MethodNamed(klass, "Start"));
    EXPECT_EQ(cache->GetMethod(kMethodStart), MethodNamed(klass, "Start"));
    EXPECT_EQ(cache->GetMethod(kMethodOnDestroy), MethodNamed(klass, "OnDestroy"));
    EXPECT_EQ(cache->GetMethod(kMethodMain), nullptr);
    EXPECT_EQ(cache->GetMessageMethod(kOnApplicationPause.messageID), MethodNamed(klass, "OnApplicationPause"));
    EXPECT_EQ(cache->GetMessageMethod(kOnBecameVisible.messageID), MethodNamed(klass, "OnBecameVisible"));
    // Messages not sent to scripts get no entry even when a method of the name exists.
    EXPECT_EQ(cache->GetMessageMethod(kOnLayersChanged.messageID), nullptr);
    // One table holds the fixed entries and the message entries together. It has a slot for each
    // message in the dispatch table, filled or not, so its size does not depend on which methods
    // the class defines.
    EXPECT_EQ(cache->methodTable.size(), size_t(kScriptMethodCount + GetMessageDispatchTable().GetMessageCount()));
}

// A Start that is a coroutine leaves kMethodStartPlain null, which is how the two forms are told
// apart; Main is the ordinary form and fills both of its entries.
TEST_F(MonoScriptCacheTest, CoroutineStartKeepsOnlyTheCoroutineEntryAndADerivedMethodHidesTheBase)
{
    LogCapture capture;
    ScriptingClassPtr mainStart = ri2var::ClassOf<MainStartScript>();
    MonoScriptCache* cache = Build(mainStart);
    EXPECT_EQ(cache->GetMethod(kMethodStartPlain), nullptr);
    EXPECT_EQ(cache->GetMethod(kMethodStart), MethodNamed(mainStart, "Start"));
    EXPECT_EQ(cache->GetMethod(kMethodMainPlain), MethodNamed(mainStart, "Main"));
    EXPECT_EQ(cache->GetMethod(kMethodMain), MethodNamed(mainStart, "Main"));
    EXPECT_EQ(capture.Count(), 0u);

    // MethodNamed searches DerivedScript alone, so equality shows that the entry holds the derived
    // Update and not the one it hides.
    ScriptingClassPtr derived = ri2var::ClassOf<DerivedScript>();
    EXPECT_EQ(Build(derived)->GetMethod(kMethodUpdate), MethodNamed(derived, "Update"));
}

TEST_F(MonoScriptCacheTest, RejectedSignaturesAreReportedOnceAndLeaveTheirEntriesEmpty)
{
    // Signature errors are logged while the cache is being built, so the capture has to exist
    // before Build is called.
    LogCapture capture;
    MonoScriptCache* cache = Build(ri2var::ClassOf<BadSignatures>());
    const char* const expected[] = {
        "Script error (BadSignatures): Update() can not take parameters.",
        "Script error (BadSignatures): LateUpdate() can not be a coroutine.",
        "Script error (BadSignatures): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function "
        "will be ignored.",
        "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnApplicationPause\nThis message parameter has to be of type: \nThe message will be ignored.",
    };
    // Each text must turn up in exactly one log entry; a second report of the same method would
    // make the count 2.
    for (const char* text : expected)
        EXPECT_EQ(capture.CountContaining(text), 1u) << text;
    for (const LogCapture::Entry& entry : capture.Entries())
    {
        if (entry.message.find("Script error") != std::string::npos)
        {
            EXPECT_EQ(entry.type, LogTypeFromMode(kLogModeScripting));
        }
    }
    // A rejected method is treated like an absent one: its entry is null, so it cannot be called
    // through the cache with wrong arguments.
    EXPECT_EQ(cache->GetMethod(kMethodUpdate), nullptr);
    EXPECT_EQ(cache->GetMethod(kMethodLateUpdate), nullptr);
    EXPECT_EQ(cache->GetMethod(kMethodOnRenderImage), nullptr);
    EXPECT_EQ(cache->GetMessageMethod(kOnCollisionEnter.messageID), nullptr);
    EXPECT_EQ(cache->GetMessageMethod(kOnBecameVisible.messageID), nullptr);
    EXPECT_EQ(cache->GetMessageMethod(kOnApplicationPause.messageID), nullptr);
    // The deprecated message is reported but kept.
    EXPECT_TRUE(capture.Contains("OnLevelWasLoaded was found on BadSignatures\nThis message has been deprecated"));
    EXPECT_NE(cache->GetMessageMethod(kOnLevelWasLoaded.messageID), nullptr);

    // System.Object parameters accept anything.
    capture.Clear();
    EXPECT_NE(Build(ri2var::ClassOf<ObjectRenderImage>())->GetMethod(kMethodOnRenderImage), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(MonoScriptCacheTest, ExactParameterChecksNameEveryExpectedType)
{
    LogCapture capture;
    ScriptingClassPtr klass = ri2var::ClassOf<LifecycleScript>();
    ScriptingMethodPtr takeString = MethodNamed(klass, "TakeString");
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The expected classes form a variable argument list that ends with nullptr, with one class
    // listed for each parameter.
    EXPECT_TRUE(CheckMethodParameters(takeString, klass, common.string, nullptr));
    EXPECT_FALSE(CheckMethodParameters(takeString, klass, common.int32, nullptr));
    EXPECT_TRUE(capture.Contains("Script error(LifecycleScript): TakeString.\nThe function parameters have to be of "
                                 "type: Int32.\nThe function will be ignored."));
    EXPECT_FALSE(CheckMethodParameters(MethodNamed(klass, "TakeTwo"), klass, common.int32, common.string, nullptr));
    EXPECT_TRUE(capture.Contains("have to be of type: Int32 and String."));
}

// AddScript is used in place of Build, so m_Built holds nothing and adds nothing to the reference
// count.
TEST_F(MonoScriptCacheTest, BehavioursOfOneClassShareOneCacheThatGoesWithTheLastOfThem)
{
    ScriptingClassPtr klass = ri2var::ClassOf<LifecycleScript>();
    GameObject& gameObject = MakeObject("Shared");
    MonoBehaviour& first = AddScript(gameObject, klass);
    MonoBehaviour& second = AddScript(gameObject, klass);
    ASSERT_NE(first.GetScriptCache(), nullptr);
    EXPECT_EQ(first.GetScriptCache(), second.GetScriptCache());
    EXPECT_EQ(m_Mono->FindScriptCache(klass), first.GetScriptCache());
    // Two of the three references belong to the behaviours. The third does not keep the cache
    // alive by itself, since the manager stops finding it once the second behaviour is destroyed.
    EXPECT_EQ(first.GetScriptCache()->GetRefCount(), 3);

    DestroyNow(first);
    EXPECT_EQ(m_Mono->FindScriptCache(klass), second.GetScriptCache());
    DestroyNow(second);
    EXPECT_EQ(m_Mono->FindScriptCache(klass), nullptr);
}

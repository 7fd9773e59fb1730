// RovedEngine.Debug and its logger: what reaches the engine's log (text, mode,
// location, context) through the type filter and the default output.

#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RovedEngine::Debug;
using ManagedLogType = RovedEngine::LogType;

namespace
{
// A record as the log pipeline's stack-trace stage sees it: the one stage that is
// told the mode and the instance ID.
struct EngineLogRecord
{
    std::string message;
    std::string file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;

    bool operator==(const EngineLogRecord&) const = default;
};

std::vector<EngineLogRecord> gEngineRecords;

void RecordStackTraceStage(const std::string& message, std::string&, std::string&, int32_t, std::string& file,
                           int32_t* line, uint32_t mode, int32_t instanceID)
{
    gEngineRecords.push_back({message, file, *line, mode, instanceID});
}

class ManagedDebugTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(ScriptingTestClassID::kComponent, ri2var::ClassOf<RovedEngine::Component>());
    }

    void SetUp() override
    {
        for (int32_t type = kLogTypeError; type <= kLogTypeException; ++type)
        {
            m_SavedStackTraceTypes.push_back(GetStackTraceTypeForLogType(uint32_t(type)));
            SetStackTraceTypeForLogType(uint32_t(type), kStackTraceScriptOnly);
        }
        SetStackTraceProvider(&RecordStackTraceStage);
        gEngineRecords.clear();
    }

    void TearDown() override
    {
        InstallScriptingStackTraceProvider();
        for (size_t type = 0; type < m_SavedStackTraceTypes.size(); ++type)
            SetStackTraceTypeForLogType(uint32_t(type), m_SavedStackTraceTypes[type]);
        RovedEngine::ScriptLogger* logger = Debug::get_logger();
        logger->set_logEnabled(true);
        logger->set_filterLogType(ManagedLogType::Log);
    }

    static RovedEngine::Object* NewContext()
    {
        ::Object* native = CreateTestObject(ScriptingTestClassID::kComponent, "context");
        return reinterpret_cast<RovedEngine::Object*>(ToManaged(GetOrCreateScriptingWrapper(native)));
    }

    static System::Exception* NewException(const char* message)
    {
        return ri2var::ExceptionNew(ri2var::ClassOf<System::InvalidOperationException>(), message);
    }

    LogCapture m_Log;
    ConsoleCapture m_Console;
    std::vector<int32_t> m_SavedStackTraceTypes;
};

constexpr const char* kBindingsFile = "artifacts/generated/common/runtime/RovedEngineDebugBindings";
} // namespace

TEST_F(ManagedDebugTest, EachManagedLogTypeHasItsEngineModeAndUnknownTypesCountAsAssertions)
{
    struct Case
    {
        int32_t logType;
        uint32_t mode;
        LogType engineType;
    };
    const Case cases[] = {
        {0, 0x4100, kLogTypeError},     {1, 0x204000, kLogTypeAssert}, {2, 0x4200, kLogTypeWarning},
        {3, 0x4400, kLogTypeLog},       {4, 0x24000, kLogTypeException}, {7, 0x204000, kLogTypeAssert},
        {-1, 0x204000, kLogTypeAssert},
    };
    for (const Case& c : cases)
    {
        gEngineRecords.clear();
        m_Log.Clear();
        RovedEngine::DebugLogHandlerCalls::Internal_Log(ManagedLogType(c.logType), ri2var::StringNew("typed"), nullptr);
        ASSERT_EQ(gEngineRecords.size(), 1u) << c.logType;
        EXPECT_EQ(gEngineRecords[0], (EngineLogRecord{"typed", kBindingsFile, 42, c.mode, 0})) << c.logType;
        ASSERT_EQ(m_Log.Count(), 1u);
        EXPECT_EQ(m_Log.Entries()[0].type, c.engineType) << c.logType;
    }
}

TEST_F(ManagedDebugTest, MessagesArePlacedAsTheirTextWithANullMarkerAndNeverReadAsFormats)
{
    Debug::Log(nullptr);
    Debug::LogWarning(ri2var::StringNew("{0} and {1} stay {{as}} written"));
    // Any object is logged as its own ToString.
    Debug::LogError(ri2var::ClassGetSystemType(ri2var::ClassOf<RovedEngine::Debug>()));
    ASSERT_EQ(gEngineRecords.size(), 3u);
    EXPECT_EQ(gEngineRecords[0].message, "Null");
    EXPECT_EQ(gEngineRecords[0].mode, 0x4400u);
    EXPECT_EQ(gEngineRecords[1].message, "{0} and {1} stay {{as}} written");
    EXPECT_EQ(gEngineRecords[1].mode, 0x4200u);
    EXPECT_EQ(gEngineRecords[2].message, "RovedEngine.Debug");
    EXPECT_EQ(gEngineRecords[2].mode, 0x4100u);
    EXPECT_NE(m_Console.Text().find("Null\n \n(Filename: " + std::string(kBindingsFile) + " Line: 42)"),
              std::string::npos)
        << m_Console.Text();
}

TEST_F(ManagedDebugTest, PrintAndDebugLogGiveTheSameRecord)
{
    System::String* message = ri2var::StringNew("same either way");
    RovedEngine::MonoBehaviour::print(message);
    Debug::Log(message);
    ASSERT_EQ(gEngineRecords.size(), 2u);
    EXPECT_EQ(gEngineRecords[0], gEngineRecords[1]);
    ASSERT_EQ(m_Log.Count(), 2u);
    EXPECT_EQ(m_Log.Entries()[0].message, m_Log.Entries()[1].message);
    EXPECT_EQ(m_Log.Entries()[0].type, m_Log.Entries()[1].type);
}

TEST_F(ManagedDebugTest, TheFilterKeepsTypesUpToItsThresholdAndExceptionsUnlessDisabled)
{
    struct Case
    {
        bool enabled;
        ManagedLogType filter;
        const char* delivered; // one letter per call below that reached the log
    };
    // Calls: E error, A assertion (through LogFormat), W warning, L plain message, X exception.
    const Case cases[] = {
        {true, ManagedLogType::Log, "EAWLX"},   {true, ManagedLogType::Warning, "EAWX"}, {true, ManagedLogType::Error, "EX"},
        {true, ManagedLogType::Assert, "EAX"},  {false, ManagedLogType::Log, ""},        {false, ManagedLogType::Exception, ""},
        {true, ManagedLogType::Exception, "EAWLX"},
    };
    RovedEngine::ScriptLogger* logger = Debug::get_logger();
    for (const Case& c : cases)
    {
        logger->set_logEnabled(c.enabled);
        logger->set_filterLogType(c.filter);
        gEngineRecords.clear();
        m_Log.Clear();
        Debug::LogError(ri2var::StringNew("E"));
        ri2var::Array<System::Object*>* args = ri2var::NewArray<System::Object*>(1);
        args->Data()[0] = ri2var::StringNew("A");
        logger->LogFormat(ManagedLogType::Assert, nullptr, ri2var::StringNew("{0}"), args);
        Debug::LogWarning(ri2var::StringNew("W"));
        Debug::Log(ri2var::StringNew("L"));
        Debug::LogException(NewException("X"));
        // Exceptions take the scripting-exception log, which reaches the listeners only.
        std::string delivered;
        for (const EngineLogRecord& record : gEngineRecords)
            delivered += record.message;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            delivered += entry.type == kLogTypeException ? "X" : "";
        EXPECT_EQ(delivered, c.delivered) << "enabled " << c.enabled << " filter " << int32_t(c.filter);
    }
}

TEST_F(ManagedDebugTest, AContextsInstanceIDIsAttachedOnTheMainThreadWhileItsObjectLives)
{
    RovedEngine::Object* context = NewContext();
    const int32_t instanceID = ScriptingGetInstanceIDOrZero(ToScripting(context));
    ASSERT_NE(instanceID, 0);
    RovedEngine::Object* unbound = ri2var::New<RovedEngine::Object>();

    Debug::LogWarningWithContext(ri2var::StringNew("main"), context);
    Debug::LogErrorWithContext(ri2var::StringNew("unbound"), unbound);
    Debug::LogExceptionWithContext(NewException("thrown"), context);
    RunOnAttachedThread([context] {
        Debug::LogWarningWithContext(ri2var::StringNew("worker"), context);
        Debug::LogExceptionWithContext(NewException("thrown off the main thread"), context);
    });

    ASSERT_EQ(gEngineRecords.size(), 3u);
    EXPECT_EQ(gEngineRecords[0].instanceID, instanceID);
    EXPECT_EQ(gEngineRecords[1].instanceID, 0);
    EXPECT_EQ(gEngineRecords[2].message, "worker");
    EXPECT_EQ(gEngineRecords[2].instanceID, 0);
    // Both exceptions are logged, the one from the worker without touching the context.
    size_t exceptions = 0;
    for (const LogCapture::Entry& entry : m_Log.Entries())
        exceptions += entry.type == kLogTypeException ? 1 : 0;
    EXPECT_EQ(exceptions, 2u);
}

TEST_F(ManagedDebugTest, AFormatWithContextIsFormattedAndAMalformedOneLogsNothing)
{
    RovedEngine::Object* context = NewContext();
    ri2var::Array<System::Object*>* args = ri2var::NewArray<System::Object*>(2);
    args->Data()[0] = ri2var::StringNew("one");
    args->Data()[1] = ri2var::StringNew("2");
    Debug::LogWarningFormatWithContext(context, ri2var::StringNew("{1}: {0}"), args);
    ASSERT_EQ(gEngineRecords.size(), 1u);
    EXPECT_EQ(gEngineRecords[0].message, "2: one");
    EXPECT_EQ(gEngineRecords[0].mode, 0x4200u);

    EXPECT_THROW(Debug::LogWarningFormatWithContext(context, ri2var::StringNew("{2}"), args),
                 ri2var::Ri2VarExceptionWrapper);
    EXPECT_EQ(gEngineRecords.size(), 1u);
}

// RovedEngine.UnhandledExceptionHandler: an exception nobody caught is logged as a
// chain, then handed to the engine.

#include "External/ManagedRuntime/AppDomain.h"
#include "Managed/Engine/Mono/UnhandledExceptionHandler.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RovedEngine::UnhandledExceptionHandler;

namespace
{
// Error records seen when the engine's handler ran, per call.
std::vector<size_t> gRecordsAtNativeHandler;
// The engine handler is a plain function without a context argument, so it reaches the running
// test's capture through this pointer. It is valid only between SetUp and TearDown.
LogCapture* gCapture;

// Stands in the engine handler's place and notes how many records exist when it is called. That
// fixes both the number of calls and their order relative to the logging.
void RecordNativeHandler()
{
    gRecordsAtNativeHandler.push_back(gCapture->Count());
}

class UnhandledExceptionHandlerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        RegisterInternalCall(RovedEngine::UnhandledExceptionHandlerCalls::NativeUnhandledExceptionHandler,
                             &RecordNativeHandler);
    }
    void SetUp() override
    {
        gRecordsAtNativeHandler.clear();
        gCapture = &m_Capture;
        // Registered before each test because TearDown empties the domain's event.
        UnhandledExceptionHandler::RegisterUECatcher();
    }
    void TearDown() override
    {
        // The domain outlives the fixture. A handler left here would still be attached when the
        // next SetUp registers the catcher.
        System::AppDomain::get_CurrentDomain()->UnhandledException = nullptr;
        gCapture = nullptr;
    }

    LogCapture m_Capture;
};
} // namespace

TEST_F(UnhandledExceptionHandlerTest, AChainOfThreeLogsThreeErrorsThenCallsTheEngine)
{
    System::Exception* innermost = ri2var::ExceptionNew(ri2var::ClassOf<System::FormatException>(), "innermost");
    System::Exception* middle = ri2var::ExceptionNew(ri2var::ClassOf<System::InvalidOperationException>(), "middle");
    System::Exception* outer = ri2var::ExceptionNew(ri2var::ClassOf<System::ArgumentException>(), "outer");
    // The exceptions are never thrown, so the links are set by hand: outer to middle to innermost.
    middle->_innerException = innermost;
    outer->_innerException = middle;

    ri2var::ReportUnhandledException(reinterpret_cast<System::Object*>(outer));

    ASSERT_EQ(m_Capture.Count(), 3u);
    const std::vector<LogCapture::Entry>& entries = m_Capture.Entries();
    // rfind with position 0 matches only at the start, so this is a prefix test and whatever
    // follows in the record is left open.
    EXPECT_EQ(entries[0].message.rfind("Unhandled Exception: System.ArgumentException: outer", 0), 0u)
        << entries[0].message;
    EXPECT_EQ(entries[1].message.rfind("Inner Exception: System.InvalidOperationException: middle", 0), 0u)
        << entries[1].message;
    EXPECT_EQ(entries[2].message.rfind("Inner Exception: System.FormatException: innermost", 0), 0u)
        << entries[2].message;
    for (const LogCapture::Entry& entry : entries)
        EXPECT_EQ(entry.type, kLogTypeError);
    // One element means one call for the whole chain, and its value 3 means that all three errors
    // were logged before it.
    EXPECT_EQ(gRecordsAtNativeHandler, std::vector<size_t>{3u});
}

TEST_F(UnhandledExceptionHandlerTest, AThrownObjectThatIsNoExceptionIsNotLoggedButTheEngineHearsOfIt)
{
    ri2var::ReportUnhandledException(reinterpret_cast<System::Object*>(ri2var::StringNew("not an exception")));
    EXPECT_EQ(m_Capture.Count(), 0u);
    // One call with zero records: the engine is told even though nothing was logged.
    EXPECT_EQ(gRecordsAtNativeHandler, std::vector<size_t>{0u});
}

// RovedEngine.StackTraceUtility: stack and exception texts for the log, and the
// clean-up of the runtime's traces.

#include "External/ManagedRuntime/Diagnostics.h"
#include "External/ManagedRuntime/StringBuilder.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/StackTraceUtility.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RovedEngine::StackTraceUtility;

namespace Game
{
// A script-like class whose methods the tests call through the runtime's dispatch.
struct TraceProbe : System::Object
{
    // Hands the trace text to the test: Capture returns nothing and is called through the runtime,
    // so its result has to be left in a static.
    static inline System::String* s_Captured;
    static void Capture()
    {
        // ExtractStackTrace is dispatched through the runtime too, so it has a recorded frame of
        // its own at the moment it reads the frames. The test expects that frame to be missing
        // from the text.
        s_Captured = reinterpret_cast<System::String*>(
            ri2var::RuntimeInvoke(ri2var::MethodOf<&StackTraceUtility::ExtractStackTrace>(), nullptr, nullptr, nullptr));
    }
    // The exception leaves through RuntimeInvoke, which stores it in the caller's fourth argument
    // when one is given.
    static void Fail() { ri2var::Throw<System::InvalidOperationException>("probe failed"); }
    // Written only by the innermost Recurse call, while all outer dispatches are still active. The
    // test reads it after they have returned, when the live frame count is back at zero.
    static inline int32_t s_DeepestCount;
    static inline bool s_DeepestNamed;
    // Dispatches itself until depth reaches zero, then notes what the runtime records.
    static void Recurse(int32_t depth)
    {
        // Starting from depth n there are n + 1 dispatches active here: a start of 2 runs through
        // 2, 1 and 0, which gives three frames.
        if (depth == 0)
        {
            s_DeepestCount = ri2var::FrameCount();
            // Index 0 is the innermost frame, the first to lose its method when calls go deeper
            // than the runtime names them.
            s_DeepestNamed = ri2var::FrameMethod(0) != nullptr;
            return;
        }
        // The argument array holds addresses of values, not the values, so next must stay alive
        // until the call returns. A local is enough because the dispatch is synchronous.
        int32_t next = depth - 1;
        void* arguments[] = {&next};
        // The dispatch is what adds a frame. A direct C++ call to Recurse would leave the frame
        // count unchanged and the depth test without meaning.
        ri2var::RuntimeInvoke(ri2var::MethodOf<&TraceProbe::Recurse>(), nullptr, arguments, nullptr);
    }
    // The empty body means that an allocation counted around its call can only come from the
    // dispatch itself.
    static void Nothing() {}
    static void Describe(ri2var::ClassBuilder<TraceProbe>& c)
    {
        using Self = TraceProbe;
        // These names are what the traces print, so the expected texts such as
        // "Game.TraceProbe:Fail()" depend on them. MethodOf is used on each of the four methods
        // listed here.
        c.Name("Game", "TraceProbe")
            .RI2VAR_METHOD(Capture)
            .RI2VAR_METHOD(Fail)
            .RI2VAR_METHOD(Recurse)
            .RI2VAR_METHOD(Nothing);
    }
};
} // namespace Game

namespace
{
// One frame in plain C++ terms, which MakeStackTrace turns into a managed StackFrame.
struct FrameShape
{
    const ri2var::Method* method; // null: a frame the runtime could not name
    const char* file;             // null: no file information
    int32_t line;
};

class StackTraceUtilityTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }
    // The folder ends in a slash, so cutting it from "/proj/Assets/A.cs" leaves "Assets/A.cs" with
    // no slash in front.
    void SetUp() override { StackTraceUtility::SetProjectFolder(ri2var::StringNew("/proj/")); }
    // The project folder is static state that outlives the fixture. Replacing it keeps "/proj/"
    // from being cut out of paths in tests that run later in the same process.
    void TearDown() override { StackTraceUtility::SetProjectFolder(ri2var::StringNew("RI2VARTOBEIMPLEMENTED")); }

    // Builds a trace by writing the fields directly instead of capturing one, so a test decides on
    // method, file and line for each frame. Frames keep the order of the vector.
    static System::Diagnostics::StackTrace* MakeStackTrace(const std::vector<FrameShape>& shapes)
    {
        auto* stackTrace = ri2var::New<System::Diagnostics::StackTrace>();
        stackTrace->_frames = ri2var::NewArray<System::Diagnostics::StackFrame*>(shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            auto* frame = ri2var::New<System::Diagnostics::StackFrame>();
            // A shape without a method still yields a frame object in its slot. The formatter
            // therefore meets a frame whose method is unset, not a null array element.
            if (shapes[i].method != nullptr)
            {
                frame->_method = ri2var::New<System::Reflection::MethodBase>();
                // The field takes a non-const pointer, while the shapes hold const ones.
                frame->_method->_method = const_cast<ri2var::Method*>(shapes[i].method);
            }
            if (shapes[i].file != nullptr)
                frame->_fileName = ri2var::StringNew(shapes[i].file);
            frame->_lineNumber = shapes[i].line;
            stackTrace->_frames->Data()[i] = frame;
        }
        return stackTrace;
    }

    // Makes an exception that is never thrown, so its trace and inner exception are written into
    // the fields by hand. A null trace stays a null string instead of becoming an empty one.
    static System::Exception* NewException(ri2var::Class* klass, const char* message, const char* trace,
                                           System::Exception* inner)
    {
        System::Exception* exception = ri2var::ExceptionNew(klass, message);
        exception->_stackTraceString = trace != nullptr ? ri2var::StringNew(trace) : nullptr;
        exception->_innerException = inner;
        return exception;
    }

    static std::string Text(System::String* text) { return ri2var::StringToUTF8(text); }
};
} // namespace

TEST_F(StackTraceUtilityTest, FramesShowMethodParametersAndLocationWithoutTheProjectRoot)
{
    // SetParent is overloaded, so the signature has to be spelled out to pick the form with two
    // parameters. That form is what prints as "(Transform,Boolean)".
    const ri2var::Method* setParent = ri2var::MethodOf<
        ri2var::Overload<RovedEngine::Transform, void(RovedEngine::Transform*, bool)>(&RovedEngine::Transform::SetParent)>();
    const ri2var::Method* getRoot = ri2var::MethodOf<&RovedEngine::Transform::get_root>();
    const ri2var::Method* debugLog = ri2var::MethodOf<&RovedEngine::Debug::Log>();
    struct Case
    {
        FrameShape frame;
        const char* expected;
    };
    // Parameter types appear by short name while the declaring class keeps its namespace.
    // "/proj/Assets/A.cs" loses the root, but "/elsewhere/B.cs" does not lie under it and is kept
    // whole.
    const Case cases[] = {
        {{setParent, "/proj/Assets/A.cs", 12}, "RovedEngine.Transform:SetParent(Transform,Boolean) (at Assets/A.cs:12)\n"},
        {{setParent, "/elsewhere/B.cs", 3}, "RovedEngine.Transform:SetParent(Transform,Boolean) (at /elsewhere/B.cs:3)\n"},
        {{getRoot, nullptr, 0}, "RovedEngine.Transform:get_root()\n"},
        // A frame of the logging path keeps its method but shows no location.
        {{debugLog, "/proj/Debug.cs", 40}, "RovedEngine.Debug:Log(Object)\n"},
        // A frame without a method is left out entirely.
        {{nullptr, "/proj/Gone.cs", 1}, ""},
    };
    std::string all;
    std::vector<FrameShape> frames;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text(StackTraceUtility::FormatStackTrace(MakeStackTrace({c.frame}))), c.expected);
        all += c.expected;
        frames.push_back(c.frame);
    }
    // The same frames in one trace must give exactly the joined single results. So a frame's text
    // does not depend on its neighbours, and the nameless frame adds not even an empty line.
    EXPECT_EQ(Text(StackTraceUtility::FormatStackTrace(MakeStackTrace(frames))), all);
}

TEST_F(StackTraceUtilityTest, AnExceptionChainGivesTheInnermostLineAndEveryTraceUnderItsRethrowLine)
{
    // The chain is built from the inside out because each exception takes its inner one as an
    // argument: outer holds middle, and middle holds innermost.
    System::Exception* innermost =
        NewException(ri2var::ClassOf<System::FormatException>(), "   ", "  at Game.C:Inner()", nullptr);
    System::Exception* middle =
        NewException(ri2var::ClassOf<System::InvalidOperationException>(), "middle", "  at Game.B:Middle()", innermost);
    System::Exception* outer =
        NewException(ri2var::ClassOf<System::ArgumentException>(), "outer", "  at Game.A:Outer()", middle);

    // Both are output parameters, filled by the call below.
    System::String* message = nullptr;
    System::String* stackTrace = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(reinterpret_cast<System::Object*>(outer), message,
                                                          stackTrace);
    // A message of blanks leaves the type name alone.
    EXPECT_EQ(Text(message), "FormatException");
    // The innermost trace comes first. Each outer exception then adds a rethrow line with its type
    // and message, followed by its own trace. The innermost gets no such line, since its type is
    // reported through message.
    EXPECT_EQ(Text(stackTrace), "  at Game.C:Inner()\n"
                                "Rethrow as InvalidOperationException: middle\n"
                                "  at Game.B:Middle()\n"
                                "Rethrow as ArgumentException: outer\n"
                                "  at Game.A:Outer()\n");

    // A null exception raises instead of giving empty texts. ManagedExceptionOf returns the raised
    // exception as "type: message", so both are compared at once.
    EXPECT_EQ(ManagedExceptionOf([&]
                                 { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, stackTrace); }),
              "System.ArgumentException: ExtractStringFromExceptionInternal called with null exception");
    // A string is a valid object but no exception. It gets a message of its own, so the two wrong
    // uses can be told apart.
    EXPECT_EQ(ManagedExceptionOf(
                  [&]
                  {
                      StackTraceUtility::ExtractStringFromExceptionInternal(ri2var::StringNew("not one"), message,
                                                                            stackTrace);
                  }),
              "System.ArgumentException: ExtractStringFromExceptionInternal called with an exception that was not of "
              "type System.Exception");
}

TEST_F(StackTraceUtilityTest, PostprocessingCleansTheRuntimesLines)
{
    struct Case
    {
        const char* text; // null: a null string
        // False keeps the stop line, the lines after it and the engine's location line. The
        // runtime's frame form is rewritten either way.
        bool strip;
        const char* expected;
    };
    // Each surviving line ends in a newline even if the input's last line had none, and empty
    // lines vanish. In "D:\proj\C.cs" the backslashes become slashes, but the "/proj/" that
    // results in the middle of the path is not cut.
    const Case cases[] = {
        {nullptr, true, ""},
        {"\n\n\n", true, ""},
        // The runtime's form becomes the frame layout, the project root cut.
        {"  at Game.C:Z(Int32) [0x00000] in: /proj/Assets/C.cs:7\n", true, "Game.C:Z(Int32) (at Assets/C.cs:7)\n"},
        {"  at Game.C:Z() [0x00000] in: D:\\proj\\C.cs:7", false, "Game.C:Z() (at D:/proj/C.cs:7)\n"},
        // Everything after the stop line goes.
        {"Game.A:M()\nSystem.Reflection.MethodBase:Invoke(Object)\nGame.B:N()", true, "Game.A:M()\n"},
        {"Game.A:M()\nSystem.Reflection.MethodBase:Invoke(Object)\nGame.B:N()", false,
         "Game.A:M()\nSystem.Reflection.MethodBase:Invoke(Object)\nGame.B:N()\n"},
        // Of consecutive system frames only the last stays, cut before its location,
        // unless it is the last line.
        {"System.A:X() (at a.cs:1)\nSystem.B:Y() (at b.cs:2)\nGame.C:Z()", true, "System.B:Y()\nGame.C:Z()\n"},
        {"System.A:X() (at a.cs:1)\nSystem.B:Y() (at b.cs:2)", true, "System.B:Y() (at b.cs:2)\n"},
        // The logging path, the runtime's wrappers and the engine's own location line.
        {"RovedEngine.Debug:Log(Object)\n(wrapper managed-to-native) X\nGame.A:M()\n[Native.cpp line 12]", true,
         "Game.A:M()\n"},
        {"[Native.cpp line 12]", false, "[Native.cpp line 12]\n"},
    };
    for (const Case& c : cases)
    {
        // A null pointer cannot be streamed as text, so the null case gets a label.
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // The null case passes a null reference, not an empty string.
        System::String* text = c.text != nullptr ? ri2var::StringNew(c.text) : nullptr;
        EXPECT_EQ(Text(StackTraceUtility::PostprocessStacktrace(text, c.strip)), c.expected);
    }
}

TEST_F(StackTraceUtilityTest, SystemFrameLinesAreStringsOnly)
{
    // The match is made at the start of the line: "Game.Systematic:Run()" contains "System" and
    // still does not count.
    EXPECT_TRUE(StackTraceUtility::IsSystemFrameLine(ri2var::StringNew("System.Collections.Generic.List`1:Add()")));
    EXPECT_FALSE(StackTraceUtility::IsSystemFrameLine(ri2var::StringNew("Game.Systematic:Run()")));
    // The parameter accepts objects of other types, so a wrong one is found only by the cast at
    // run time. Just the start of the text is compared, which leaves the cast's message open.
    EXPECT_TRUE(
        ManagedExceptionOf([] { StackTraceUtility::IsSystemFrameLine(ri2var::New<System::Text::StringBuilder>()); })
            .starts_with("System.InvalidCastException"));
}

TEST_F(StackTraceUtilityTest, TracesNameTheDispatchedScriptMethod)
{
    ri2var::ClassOf<Game::TraceProbe>();
    ri2var::Method* capture = ri2var::MethodOf<&Game::TraceProbe::Capture>();
    ri2var::Method* fail = ri2var::MethodOf<&Game::TraceProbe::Fail>();
    // The trace takes its location from these two fields of the method record, hence ":21" in the
    // expected text. Fail is given none, and its line ends after the parentheses.
    capture->sourceFile = "/proj/Game/TraceProbe.cs";
    capture->sourceLine = 21;

    // ExtractStackTrace leaves out its own frame.
    ri2var::RuntimeInvoke(capture, nullptr, nullptr, nullptr);
    EXPECT_EQ(Text(Game::TraceProbe::s_Captured), "Game.TraceProbe:Capture() (at Game/TraceProbe.cs:21)\n");
    // The dispatch must remove its frame on return, or later traces would list calls that have
    // already ended.
    EXPECT_EQ(ri2var::FrameCount(), 0);

    // An exception keeps the frames it was raised in, which the clean-up reads.
    System::Object* raised = nullptr;
    // With the last argument given, the exception is stored there and does not propagate into the
    // test.
    ri2var::RuntimeInvoke(fail, nullptr, nullptr, &raised);
    ASSERT_NE(raised, nullptr);
    System::String* trace = reinterpret_cast<System::Exception*>(raised)->get_StackTrace();
    // This is the runtime's own form, with the leading "  at ". The clean-up on the next line
    // takes that prefix off.
    EXPECT_EQ(Text(trace), "  at Game.TraceProbe:Fail()\n");
    EXPECT_EQ(Text(StackTraceUtility::PostprocessStacktrace(trace, true)), "Game.TraceProbe:Fail()\n");
    // The frame must also be gone when the method was left by an exception and not by a normal
    // return.
    EXPECT_EQ(ri2var::FrameCount(), 0);
}

TEST_F(StackTraceUtilityTest, RecordingFramesAllocatesNothingAndCountsCallsDeeperThanItNames)
{
    ri2var::ClassOf<Game::TraceProbe>();
    ri2var::Method* nothing = ri2var::MethodOf<&Game::TraceProbe::Nothing>();
    // A first call before counting, so that anything set up once on first use does not show up in
    // the measured call.
    ri2var::RuntimeInvoke(nothing, nullptr, nullptr, nullptr);
    // Managed and native allocations have separate counters. Both belong to the current thread, so
    // work on other threads does not disturb the comparison.
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    const uint64_t nativeBefore = MemoryManager::GetThreadAllocationCount();
    ri2var::RuntimeInvoke(nothing, nullptr, nullptr, nullptr);
    EXPECT_EQ(ri2var::ThreadManagedAllocationCount(), managedBefore);
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount(), nativeBefore);

    struct Case
    {
        int32_t depth;
        bool innermostNamed;
    };
    // The first depth makes exactly kMaxRecordedFrames calls, and the innermost still has its
    // name. The second makes kMaxRecordedFrames + 11: they are all counted, but the innermost has
    // no method.
    for (const Case c : {Case{ri2var::kMaxRecordedFrames - 1, true}, Case{ri2var::kMaxRecordedFrames + 10, false}})
    {
        SCOPED_TRACE(c.depth);
        // The case is const, while the argument array needs the address of a writable value.
        int32_t depth = c.depth;
        void* arguments[] = {&depth};
        ri2var::RuntimeInvoke(ri2var::MethodOf<&Game::TraceProbe::Recurse>(), nullptr, arguments, nullptr);
        EXPECT_EQ(Game::TraceProbe::s_DeepestCount, c.depth + 1);
        EXPECT_EQ(Game::TraceProbe::s_DeepestNamed, c.innermostNamed);
        EXPECT_EQ(ri2var::FrameCount(), 0);
    }
}

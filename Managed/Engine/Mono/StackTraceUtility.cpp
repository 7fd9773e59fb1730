/*
 * Turns stack traces into log text of the form "Namespace.Type:Method(Params) (at File:Line)".
 * Live frames go through FormatStackTrace and AppendFrame; text printed by the runtime is filtered
 * by PostprocessStacktrace and rewritten by ReshapeLine. ExtractStringFromExceptionInternal joins
 * the traces of an exception chain and adds one of the current call. Both routes cut the shared
 * project root from paths, so the entry points that may use it first call
 * EnsureStaticsInitialized.
 */
#include "Managed/Engine/Mono/StackTraceUtility.h"

#include "External/ManagedRuntime/StringBuilder.h"

using namespace ri2var;
using System::String;
using System::Text::StringBuilder;

namespace RovedEngine
{
namespace
{
// ---- Fixed texts ----
// The frame layout is the one PostprocessStacktrace makes of the runtime's lines,
// so both kinds of trace read alike in the log.
const char kNamespaceSeparator[] = ".";
const char kMemberSeparator[] = ":"; // type:method, and file:line
const char kParamsOpen[] = "(";
const char kParamSeparator[] = ",";
const char kClose[] = ")"; // the parameter list, and the location
const char kLocationOpen[] = " (at ";
const char kLineEnd[] = "\n";

// Frames of the logging path itself: their method stays, their location would only
// point into the engine's own sources.
struct FrameFilter
{
    const char* typeName;
    const char* nameSpace;
};
// Type name and namespace must both match exactly, so a type called Debug in another namespace
// keeps its location.
const FrameFilter kLocationlessFrames[] = {
    {"Debug", "RovedEngine"},
    {"ScriptLogger", "RovedEngine"},
    {"DebugLogHandler", "RovedEngine"},
    {"Assert", "RovedEngine.Assertions"},
};

const char kMessageSeparator[] = ": ";
const char kRethrowPrefix[] = "Rethrow as ";
const char kNullExceptionMessage[] = "ExtractStringFromExceptionInternal called with null exception";
const char kNotAnExceptionMessage[] =
    "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception";

// Clean-up of the runtime's lines ("  at Namespace.Type:Method(Params) [0x00000] in: File:Line").
const char kDropPrefix[] = "(wrapper managed-to-native)";
// When stripping, this line and all lines after it are left out.
const char kStopPrefix[] = "System.Reflection.MethodBase:Invoke(";
const char kSystemCut[] = " (at";
// Looked for anywhere in the line, whether stripping or not. The last entry has no opening
// parenthesis, so it also covers longer method names that begin with Log.
const char* const kDropContains[] = {"RovedEngine.DebugLogHandler:", "RovedEngine.ScriptLogger:",
                                     "RovedEngine.Debug:Log"};
const char kEngineLineStart[] = "["; // the engine's "[file line N]" after a log's trace
// Also closes the offset span that ReshapeLine removes.
const char kEngineLineEnd[] = "]";
const char kCutPrefix[] = "at "; // three characters
const char kSpanStart[] = " [0x";
const char kRemoveText[] = "<filename unknown>";
const char kInMarker[] = " in: "; // five characters, replaced by the location opening
// The closing dot or colon keeps a longer name from matching: "System." does not match
// "Systems.Foo".
const char* const kSystemPrefixes[] = {"System.", "Mono.", "ri2var.", "Microsoft.", "RovedEngine.Internal.",
                                       "RovedEngine.SetupCoroutine:"};

// The class's static constructor: the project root starts empty.
bool gStaticsInitialized = false;

// Runs its body once. Later calls must leave the root alone, or they would discard the folder that
// was set.
void EnsureStaticsInitialized()
{
    if (gStaticsInitialized)
        return;
    gStaticsInitialized = true;
    StackTraceUtility::s_ProjectRoot = StringEmpty();
}

String* Text(const char* utf8)
{
    return StringNew(utf8);
}

// A null string matches nothing; a type outside any namespace has a null namespace.
bool StringIs(String* value, const char* utf8)
{
    return value != nullptr && StringToUTF8(value) == utf8;
}

bool IsLocationlessFrame(String* typeName, String* nameSpace)
{
    for (const FrameFilter& filter : kLocationlessFrames)
    {
        if (StringIs(typeName, filter.typeName) && StringIs(nameSpace, filter.nameSpace))
            return true;
    }
    return false;
}

void AppendFrame(StringBuilder* builder, System::Diagnostics::StackFrame* frame)
{
    System::Reflection::MethodBase* method = frame->GetMethod();
    // A frame without a method or a declaring type adds no text at all, not even an empty line.
    if (method == nullptr)
        return;
    System::Type* type = method->get_DeclaringType();
    if (type == nullptr)
        return;
    String* nameSpace = type->get_Namespace();
    if (!String::IsNullOrEmpty(nameSpace))
        builder->Append(nameSpace)->Append(Text(kNamespaceSeparator));
    String* typeName = type->get_Name();
    builder->Append(typeName)->Append(Text(kMemberSeparator))->Append(method->get_Name())->Append(Text(kParamsOpen));
    Array<System::Reflection::ParameterInfo*>* parameters = method->GetParameters();
    for (uintptr_t i = 0; i < parameters->Length(); ++i)
    {
        if (i > 0)
            builder->Append(Text(kParamSeparator));
        // Parameter types appear by simple name, as in "Game.Player:Move(Single,Int32)".
        builder->Append((*parameters)[intptr_t(i)]->get_ParameterType()->get_Name());
    }
    builder->Append(Text(kClose));

    String* fileName = frame->GetFileName();
    // The file name is null when the frame has no source information. The line then ends after the
    // parameter list.
    if (fileName == nullptr || IsLocationlessFrame(typeName, nameSpace))
    {
        builder->Append(Text(kLineEnd));
        return;
    }
    builder->Append(Text(kLocationOpen));
    // Cuts exactly the root's length: with root "/p/", "/p/A.cs" becomes "A.cs". The root needs
    // its trailing separator for the rest to be a relative path.
    if (fileName->StartsWith(StackTraceUtility::s_ProjectRoot))
        fileName = fileName->Substring(StackTraceUtility::s_ProjectRoot->get_Length());
    builder->Append(fileName)
        ->Append(Text(kMemberSeparator))
        ->Append(frame->GetFileLineNumber())
        ->Append(Text(kClose))
        ->Append(Text(kLineEnd));
}

bool StartsWithText(String* line, const char* prefix)
{
    return line->StartsWith(Text(prefix));
}

bool ContainsDroppedText(String* line)
{
    for (const char* text : kDropContains)
    {
        if (line->Contains(Text(text)))
            return true;
    }
    return false;
}

// Steps 4 to 7 of a kept line: the runtime's prefix, offset span, unknown-file
// text, project root and separators turned into the frame layout above.
String* ReshapeLine(String* line)
{
    // Works because the caller has already trimmed the line, which puts "at " at its very start.
    if (StartsWithText(line, kCutPrefix))
        line = line->Remove(0, 3);
    const int32_t spanStart = line->IndexOf(Text(kSpanStart));
    if (spanStart != -1)
    {
        // Searching from the span's start skips earlier brackets, such as those of an "Int32[]"
        // parameter. The length below adds one to take the closing bracket too.
        const int32_t spanEnd = line->IndexOf(Text(kEngineLineEnd), spanStart);
        if (spanEnd > spanStart)
            line = line->Remove(spanStart, spanEnd - spanStart + 1);
    }
    // Replacing with null deletes the text. Only the name goes: " in: <filename unknown>:0" ends
    // up as " (at :0)".
    line = line->Replace(Text(kRemoveText), nullptr);
    line = line->Replace(StackTraceUtility::s_ProjectRoot, nullptr);
    line = line->Replace(u'\\', u'/');
    // The location comes last in the line, so the last marker is the one to replace. With root
    // "/p/", "at N.T:M() [0x00012] in: /p/F.cs:7" ends as "N.T:M() (at F.cs:7)".
    const int32_t in = line->LastIndexOf(Text(kInMarker));
    if (in != -1)
    {
        line = line->Remove(in, 5)->Insert(in, Text(kLocationOpen));
        line = String::Concat(line, Text(kClose));
    }
    return line;
}
} // namespace

void StackTraceUtility::SetProjectFolder(String* folder)
{
    // Must come before the assignment; otherwise the first later entry point would reset the
    // folder to empty.
    EnsureStaticsInitialized();
    s_ProjectRoot = folder;
}

String* StackTraceUtility::ExtractStackTrace()
{
    EnsureStaticsInitialized();
    // Skips one frame, this method's own, and asks for file information, which AppendFrame needs
    // for locations.
    auto* stackTrace = New<System::Diagnostics::StackTrace>(int32_t(1), true);
    return FormatStackTrace(stackTrace);
}

String* StackTraceUtility::FormatStackTrace(System::Diagnostics::StackTrace* stackTrace)
{
    EnsureStaticsInitialized();
    auto* builder = New<StringBuilder>(int32_t(255));
    for (int32_t i = 0; i < stackTrace->get_FrameCount(); ++i)
        AppendFrame(builder, stackTrace->GetFrame(i));
    return builder->ToString();
}

void StackTraceUtility::ExtractStringFromExceptionInternal(System::Object* exceptionObject, String*& message,
                                                           String*& stackTrace)
{
    EnsureStaticsInitialized();
    // Both checks come before either output is assigned, so a throw leaves the caller's strings as
    // they were.
    if (exceptionObject == nullptr)
        Throw<System::ArgumentException>(kNullExceptionMessage);
    if (!ObjectIsInstanceOf(exceptionObject, ClassOf<System::Exception>()))
        Throw<System::ArgumentException>(kNotAnExceptionMessage);
    auto* exception = reinterpret_cast<System::Exception*>(exceptionObject);

    String* ownTrace = exception->get_StackTrace();
    // Only a starting capacity; the builder grows when the text is longer.
    auto* builder = New<StringBuilder>(ownTrace != nullptr ? ownTrace->get_Length() * 2 : int32_t(512));
    message = StringEmpty();
    String* trace = StringEmpty();
    // Walks from the outer exception to the innermost, putting each trace in front of what is
    // there. For A ("a") wrapping B ("b"), the text becomes B's trace, "Rethrow as A: a", then A's
    // trace, and message ends as "B: b".
    for (System::Exception* e = exception; e != nullptr; e = e->get_InnerException())
    {
        String* eTrace = e->get_StackTrace();
        // The first pass has nothing to join, so it adds no line break. Later passes may
        // concatenate a null trace, which counts as empty.
        trace = trace->get_Length() == 0 ? (eTrace != nullptr ? eTrace : StringEmpty())
                                         : String::Concat(String::Concat(eTrace, Text(kLineEnd)), trace);
        String* line = e->GetType()->get_Name();
        String* text = CallVirtual<&System::Exception::get_Message>(e);
        if (text == nullptr)
            text = StringEmpty();
        // A blank message leaves the type name alone, without a dangling separator.
        if (text->Trim()->get_Length() != 0)
            line = String::Concat(String::Concat(line, Text(kMessageSeparator)), text);
        message = line;
        // Only an exception that wraps another gets the rethrow line; the innermost is described
        // by message instead.
        if (e->get_InnerException() != nullptr)
            trace = String::Concat(String::Concat(String::Concat(Text(kRethrowPrefix), line), Text(kLineEnd)), trace);
    }
    builder->Append(String::Concat(trace, Text(kLineEnd)));
    // Appends the stack of the current call below the exception's own frames.
    builder->Append(FormatStackTrace(New<System::Diagnostics::StackTrace>(int32_t(1), true)));
    stackTrace = builder->ToString();
}

String* StackTraceUtility::PostprocessStacktrace(String* text, bool strip)
{
    EnsureStaticsInitialized();
    if (text == nullptr)
        return StringEmpty();
    Array<String*>* lines = text->Split(u'\n');
    auto* result = New<StringBuilder>(text->get_Length());
    // All lines are trimmed before filtering starts, because the loop below also tests the line
    // after the current one.
    for (uintptr_t i = 0; i < lines->Length(); ++i)
        (*lines)[intptr_t(i)] = (*lines)[intptr_t(i)]->Trim();

    for (uintptr_t i = 0; i < lines->Length(); ++i)
    {
        String* line = (*lines)[intptr_t(i)];
        if (line->get_Length() == 0 || line->get_Chars(0) == u'\n' || StartsWithText(line, kDropPrefix))
            continue;
        if (strip)
        {
            if (StartsWithText(line, kStopPrefix))
                break;
            const bool isLast = i + 1 == lines->Length();
            // Of a run of system frames only the last is kept, and it loses its location. For
            // System.A, System.B, Game.C the result is System.B without its location, then Game.C.
            // The final line of the text has no successor to test and skips this step.
            if (!isLast && IsSystemFrameLine(line))
            {
                if (IsSystemFrameLine((*lines)[intptr_t(i + 1)]))
                    continue;
                const int32_t cut = line->IndexOf(Text(kSystemCut));
                if (cut != -1)
                    line = line->Substring(0, cut);
            }
        }
        if (ContainsDroppedText(line))
            continue;
        // Drops the engine's own location line, which must both start and end with a bracket.
        if (strip && StartsWithText(line, kEngineLineStart) && line->EndsWith(Text(kEngineLineEnd)))
            continue;
        // Reshaping comes last, so all the filters above test the trimmed line in the runtime's
        // layout.
        result->Append(ReshapeLine(line))->Append(Text(kLineEnd));
    }
    return result->ToString();
}

// Tests only the start of the line, so a system type among the parameters does not count.
bool StackTraceUtility::IsSystemFrameLine(System::Object* value)
{
    auto* line = Cast<String>(value);
    for (const char* prefix : kSystemPrefixes)
    {
        if (line->StartsWith(Text(prefix)))
            return true;
    }
    return false;
}

void StackTraceUtility::Describe(ClassBuilder<StackTraceUtility>& c)
{
    using Self = StackTraceUtility;
    // The root is registered as a private static field, so managed code sees the same storage that
    // the functions above use.
    c.Name("RovedEngine", "StackTraceUtility")
        .Abstract()
        .Sealed()
        .RI2VAR_STATIC_FIELD(s_ProjectRoot, kFieldPrivate)
        .RI2VAR_METHOD(SetProjectFolder)
        .RI2VAR_METHOD(ExtractStackTrace)
        .RI2VAR_METHOD(FormatStackTrace)
        .RI2VAR_METHOD(ExtractStringFromExceptionInternal)
        .RI2VAR_METHOD(PostprocessStacktrace)
        .RI2VAR_METHOD(IsSystemFrameLine);
}
} // namespace RovedEngine

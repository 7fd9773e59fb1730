/*
 * Gives the framework's tests a started runtime, a clean log and an optional platform whose
 * folders lie in a temporary folder, along with helpers for byte arrays and for running a program.
 * The runtime starts per test suite; the language manager and the platform are process-wide, so
 * the fixtures install or clear them around each test.
 */
#include "Tests/Game/ADV/AdvTestSupport.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/Language.h"
#include "Runtime/iPhone/Notifications.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

namespace AdvTests
{
void StartAdvRuntime()
{
    StartScriptingRuntimeForTests();
    // The framework's assembly installs what its lower layers call up to, as the
    // player's does when it starts.
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    // The asset cache keeps its files out of the device backup through the iOS
    // device call, which the player's iOS layer adds as it starts.
    RegisterNotificationInternalCalls();
}

ByteArray* Bytes(const std::vector<uint8_t>& bytes)
{
    auto* array = ri2var::NewArray<uint8_t>(bytes.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

ByteArray* Bytes(const std::string& text)
{
    return Bytes(std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ToVector(ByteArray* bytes)
{
    // Null and an empty array both come back as an empty vector, so a test that cares must check
    // for null itself.
    if (bytes == nullptr)
        return {};
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length());
}

void FakePlatform::Describe(ri2var::ClassBuilder<FakePlatform>& c)
{
    using Self = FakePlatform;
    c.Name("AdvTests", "FakePlatform")
        .Implements<Zurad::IAdvPlatform>()
        .RI2VAR_FIELD(_root)
        .RI2VAR_FIELD(_platform)
        .RI2VAR_METHOD(get_persistentDataPath)
        .RI2VAR_METHOD(get_temporaryCachePath)
        .RI2VAR_METHOD(get_streamingAssetsPath)
        .RI2VAR_METHOD(get_platform)
        .RI2VAR_METHOD(get_isEditor);
}

void AdvTest::SetUp()
{
    // Cleared here as well as in TearDown, so a manager set outside these fixtures does not reach
    // the test.
    Zurad::LanguageManager::set_Instance(nullptr);
    m_Log.Clear();
}

void AdvTest::TearDown()
{
    Zurad::LanguageManager::set_Instance(nullptr);
}

size_t AdvTest::ErrorsContaining(const std::string& text) const
{
    size_t count = 0;
    // Counts records, not matches: a message holding the text twice counts once.
    for (const LogCapture::Entry& entry : m_Log.Entries())
        if (entry.type == kLogTypeError && entry.message.find(text) != std::string::npos)
            ++count;
    return count;
}

int AdvTest::FirstErrorContaining(const std::string& text) const
{
    const auto& entries = m_Log.Entries();
    // The index runs over all records, not just errors, so two results can be compared to see
    // which was logged first.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == kLogTypeError && entries[i].message.find(text) != std::string::npos)
            return int(i);
    return -1;
}

void AdvFileTest::SetUp()
{
    AdvTest::SetUp();
    Zurad::AdvPlatform::Install(ri2var::New<FakePlatform>(Zurad::Str(m_Folder.Path())));
}

void AdvFileTest::TearDown()
{
    // Removed before m_Folder is destroyed, since the platform's paths point into that folder.
    Zurad::AdvPlatform::Install(nullptr);
    AdvTest::TearDown();
}

ToolRun RunProgram(const std::string& program, const std::string& arguments)
{
    // The line is run by a shell, which splits the arguments at spaces and joins standard error to
    // the output.
    std::string command = program + " " + arguments + " 2>&1";
    ToolRun run{{}, -1};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // Reads to the end before pclose; closing the pipe early could stop a program that is still
    // writing.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    // A program ended by a signal has no exit code and gives -1, as does a pipe that could not be
    // opened.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace AdvTests

#pragma once

// What the framework's tests share: the scripting runtime started once, the log
// captured per test, byte arrays from and to vectors, and a platform whose
// folders are a temporary folder.

#include "Game/ADV/AdvText.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AdvTests
{
using Zurad::ByteArray;
using Zurad::String;

void StartAdvRuntime();

ByteArray* Bytes(const std::vector<uint8_t>& bytes);
ByteArray* Bytes(const std::string& text);
std::vector<uint8_t> ToVector(ByteArray* bytes);

// The application's folders under one folder; platform 8 (iOS), not the editor.
struct FakePlatform : Zurad::IAdvPlatform
{
    String* _root;
    int32_t _platform;

    void Ctor(String* root)
    {
        _root = root;
        _platform = 8;
    }
    String* get_persistentDataPath() { return _root; }
    String* get_temporaryCachePath() { return Zurad::Concat({_root, Zurad::Str("/cache")}); }
    String* get_streamingAssetsPath() { return Zurad::Concat({_root, Zurad::Str("/StreamingAssets")}); }
    int32_t get_platform() { return _platform; }
    bool get_isEditor() { return false; }
    static void Describe(ri2var::ClassBuilder<FakePlatform>& c);
};

// The runtime started, the log captured and no language manager installed.
class AdvTest : public testing::Test, public ManagedObjectsInMembers
{
protected:
    static void SetUpTestSuite() { StartAdvRuntime(); }
    void SetUp() override;
    void TearDown() override;

    // Error records whose message contains the text, in order.
    size_t ErrorsContaining(const std::string& text) const;
    // Index of the first error record containing the text, or -1.
    int FirstErrorContaining(const std::string& text) const;

    LogCapture m_Log;
};

// AdvTest with the platform's folders in a fresh temporary folder.
class AdvFileTest : public AdvTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TemporaryFolder m_Folder;
};

// A tool run as a user runs it: its standard output and error together, its exit code.
struct ToolRun
{
    std::string output;
    int exitCode;
};
ToolRun RunProgram(const std::string& program, const std::string& arguments);
} // namespace AdvTests

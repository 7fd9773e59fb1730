// The file I/O manager: key scrambling, chunked writes, encoded files, writes
// that replace the target in one step, and the path helpers.

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/AudioFakes.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace Zurad;
using namespace AdvTests;

namespace
{
class FileIOManagerTest : public AdvFileTest
{
protected:
    FileIOManager* MakeManager(const char* key)
    {
        auto* manager = ri2var::New<FileIOManager>();
        manager->set_CryptKey(Str(key));
        manager->InitCryptKeyBytes();
        return manager;
    }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FileIOManagerTest, ScramblingKeepsZeroAndKeyEqualBytesAndUndoesItself)
{
    ByteArray* key = Bytes(std::vector<uint8_t>{0x10, 0x20});
    ByteArray* data = Bytes(std::vector<uint8_t>{0x00, 0x20, 0x10, 0x01, 0x30});
    KeyScrambler::Encode(key, data, 0, 5);
    EXPECT_EQ(ToVector(data), (std::vector<uint8_t>{0x00, 0x20, 0x10, 0x21, 0x20}));
    KeyScrambler::Decode(key, data, 0, 5);
    EXPECT_EQ(ToVector(data), (std::vector<uint8_t>{0x00, 0x20, 0x10, 0x01, 0x30}));
    KeyScrambler::Encode(Bytes(std::vector<uint8_t>{}), data, 0, 5); // no key: unchanged
    EXPECT_EQ(ToVector(data), (std::vector<uint8_t>{0x00, 0x20, 0x10, 0x01, 0x30}));
}

TEST_F(FileIOManagerTest, ChunkedNoCompressWriteReadsBackWhole)
{
    FileIOManager* manager = MakeManager("abcde"); // 262,144 mod 5 = 4: the second chunk starts mid-key
    std::vector<uint8_t> content(300000);
    std::mt19937 random(7);
    for (uint8_t& b : content)
        b = uint8_t(random());
    String* path = Str(m_Folder / "texture.bin");
    ASSERT_TRUE(manager->WriteEncodeNoCompress(path, Bytes(content)));
    ByteArray* stored = FileIOManager::ReadAllBytes(path);
    EXPECT_NE(ToVector(stored), content);
    manager->DecodeNoCompress(stored);
    EXPECT_EQ(ToVector(stored), content);
}

TEST_F(FileIOManagerTest, EncodedFilesRoundTripAndReportFailures)
{
    FileIOManager* manager = MakeManager("key");
    String* path = Str(m_Folder / "data.sav");
    ASSERT_TRUE(manager->WriteEncode(path, [](BinaryWriter* w) {
        w->Write(int32_t(42));
        w->Write(Str("payload payload payload"));
    }));
    std::string text;
    EXPECT_TRUE(manager->ReadDecode(path, [&](BinaryReader* r) {
        EXPECT_EQ(r->ReadInt32(), 42);
        text = Utf8(r->ReadString());
    }));
    EXPECT_EQ(text, "payload payload payload");
    EXPECT_EQ(m_Log.Count(), 0u);

    // Another key cannot decode it: reported with message 14, false.
    EXPECT_FALSE(MakeManager("other")->ReadDecode(path, [](BinaryReader* r) { r->ReadInt32(); }));
    EXPECT_EQ(ErrorsContaining("FileReadFailed"), 1u);
    // A failing callback is reported the same way.
    EXPECT_FALSE(manager->ReadDecode(path, [](BinaryReader* r) { r->ReadBytes(-1); }));
    EXPECT_EQ(ErrorsContaining("FileReadFailed"), 2u);
    // A missing file is no error.
    m_Log.Clear();
    EXPECT_FALSE(manager->ReadDecode(Str(m_Folder / "missing"), [](BinaryReader*) {}));
    EXPECT_EQ(m_Log.Count(), 0u);
    // The key never reaches the log.
    for (const LogCapture::Entry& entry : m_Log.Entries())
        EXPECT_EQ(entry.message.find("other"), std::string::npos);
}

TEST_F(FileIOManagerTest, AFailedWriteLeavesThePreviousFileWhole)
{
    FileIOManager* manager = MakeManager("key");
    String* path = Str(m_Folder / "slot.sav");
    ASSERT_TRUE(manager->WriteEncode(path, Bytes(std::string("first version"))));
    std::vector<uint8_t> before = ReadFile(m_Folder / "slot.sav");

    // A callback that fails halfway writes nothing.
    EXPECT_FALSE(manager->WriteEncode(path, [](BinaryWriter* w) {
        w->Write(Str("half"));
        ri2var::Throw<System::InvalidOperationException>("gave up");
    }));
    EXPECT_EQ(ErrorsContaining("FileWriteFailed"), 1u);
    EXPECT_EQ(ReadFile(m_Folder / "slot.sav"), before);

    // A folder that refuses new files: the old file stays, no temporary is left.
    ::chmod(m_Folder.Path().c_str(), 0500);
    bool written = manager->WriteEncode(path, Bytes(std::string("second version")));
    ::chmod(m_Folder.Path().c_str(), 0700);
    if (::geteuid() != 0) // root ignores the folder's mode
    {
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadFile(m_Folder / "slot.sav"), before);
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(FileIOManagerTest, SoundsWriteAsSixteenBitSamplesAndReadBack)
{
    FileIOManager* manager = MakeManager("abcde");
    auto* clip = ri2var::New<FakeAudioClip>(Str("voice"), 70000, 2, 22050);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> amplitude(-1.0f, 1.0f);
    for (float& sample : *clip->_samples)
        sample = amplitude(random);
    (*clip->_samples)[0] = 1.0f;
    (*clip->_samples)[1] = -1.0f;
    String* path = Str(m_Folder / "voice.snd");
    ASSERT_TRUE(manager->WriteSound(path, clip));
    ByteArray* stored = FileIOManager::ReadAllBytes(path);
    ASSERT_EQ(stored->Length(), 12u + 280000u);
    manager->DecodeNoCompress(stored);

    // An asset-file manager of an earlier test may have left the engine's factory.
    EngineApiWrapper::InstallClipFactory(nullptr);
    EXPECT_THROW(FileIOManagerBase::ReadAudioFromBytes(Str("voice"), stored), ri2var::Ri2VarExceptionWrapper)
        << "no clip factory installed";
    EngineApiWrapper::InstallClipFactory(ri2var::New<FakeAudioClipFactory>());
    auto* read = static_cast<FakeAudioClip*>(FileIOManagerBase::ReadAudioFromBytes(Str("voice"), stored));
    EXPECT_EQ(read->_frames, 70000);
    EXPECT_EQ(read->_channels, 2);
    EXPECT_EQ(read->_frequency, 22050);
    for (size_t i = 0; i < read->_samples->Length(); ++i)
        ASSERT_NEAR(read->_samples->Data()[i], clip->_samples->Data()[i], 1.0f / 32767) << i;

    ByteArray* shortData = Bytes(std::vector<uint8_t>(stored->Data(), stored->Data() + 100));
    EXPECT_THROW(FileIOManagerBase::ReadAudioFromBytes(Str("voice"), shortData), ri2var::Ri2VarExceptionWrapper);
    EngineApiWrapper::InstallClipFactory(nullptr);
}

TEST_F(FileIOManagerTest, CreateDirectoryMakesTheFolderOfThePath)
{
    auto* manager = MakeManager("k");
    manager->CreateDirectory(Str(m_Folder / "a/b/"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "a/b"));
    manager->CreateDirectory(Str(m_Folder / "c/d"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "c"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "c/d"));
    EXPECT_EQ(Utf8(FileIOManagerBase::get_SdkPersistentDataPath()), m_Folder / "Zurad");
}

TEST_F(FileIOManagerTest, PathHelpers)
{
    const std::tuple<std::string, std::string, std::string> directoryPaths[] = {
        {"a/b\\c.txt", "a/b", "directory"}, {"file.txt", "", "directory"}, {"folder", "folder", "directory"}};
    for (const auto& [path, expected, what] : directoryPaths)
        EXPECT_EQ(Utf8(FilePathUtil::GetDirectoryPath(Str(path))), expected) << path;
    EXPECT_EQ(Utf8(FilePathUtil::GetFileNameWithoutDoubleExtension(Str("x/name.png.bytes"))), "name");
    EXPECT_EQ(Utf8(FilePathUtil::Combine({Str(""), Str("a"), nullptr, Str("b\\c")})), "a/b/c");
    String* result = nullptr;
    EXPECT_TRUE(FilePathUtil::TryRemoveDirectory(Str("root/sub/f"), Str("root"), result));
    EXPECT_EQ(Utf8(result), "sub/f");
    EXPECT_EQ(Utf8(FilePathUtil::RemoveDirectory(Str("other/f"), Str("root"))), "other/f");
    EXPECT_EQ(ErrorsContaining("is not under"), 1u);
    EXPECT_TRUE(FilePathUtil::IsUri(Str("http://host/x")));
    EXPECT_FALSE(FilePathUtil::IsUri(Str("c:/x")));
    EXPECT_FALSE(FilePathUtil::IsUri(Str("folder/file.png")));
    EXPECT_EQ(Utf8(FilePathUtil::EncodeUrl(Str("http://h/a b"))), "http://h/a%20b");
    EXPECT_EQ(Utf8(FilePathUtil::EncodeUrl(Str("http://h/\xC3\xA9t\xC3\xA9.txt"))), "http://h/%C3%A9t%C3%A9.txt");
    const char* clean = "https://h:8080/a-b_c.~/x.txt?datetime=1&q=%20#part";
    EXPECT_EQ(Utf8(FilePathUtil::EncodeUrl(Str(clean))), clean); // nothing to escape
    EXPECT_EQ(Utf8(FilePathUtil::GetExtensionWithOutDouble(Str("dir.v2/name"), Str(".zrdc"))), "");
    EXPECT_EQ(Utf8(FilePathUtil::GetExtensionWithOutDouble(Str("dir/name.TXT.ZRDC"), Str(".zrdc"))), ".TXT");
    EXPECT_EQ(Utf8(FilePathUtil::ToFileUrl(Str("data/x"))), "file:///data/x");
    EXPECT_EQ(Utf8(FilePathUtil::GetExtensionWithOutDouble(Str("a.png.bytes"), Str(".BYTES"))), ".png");
    EXPECT_EQ(Utf8(FilePathUtil::ToStreamingAssetsPath(Str("a/b.png"))), "file://" + (m_Folder / "StreamingAssets/a/b.png"));
    EXPECT_EQ(Utf8(EngineApiWrapper::GetStreamingAssetsUrl(Str("b.png"))), "file://" + (m_Folder / "StreamingAssets/b.png"));
    auto* android = ri2var::New<FakePlatform>(Str(m_Folder.Path()));
    android->_platform = 11;
    AdvPlatform::Install(android);
    EXPECT_EQ(Utf8(EngineApiWrapper::GetStreamingAssetsUrl(Str("b.png"))), m_Folder / "StreamingAssets/b.png");
    // The stamp is the time of the call (in 100 ns since 1601), between the clock's
    // readings before and after it. (Not time(), whose coarse clock can lag the
    // precise one by a tick and read the second before at its boundary.)
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = now();
    std::string stamped = Utf8(FilePathUtil::AddTimeStamp(Str("http://h/list.csv")));
    const int64_t after = now();
    ASSERT_EQ(stamped.rfind("http://h/list.csv?datetime=", 0), 0u) << stamped;
    int64_t fileTime = std::stoll(stamped.substr(stamped.find('=') + 1));
    int64_t unixSeconds = fileTime / 10'000'000 - 11'644'473'600;
    EXPECT_GE(unixSeconds, int64_t(before));
    EXPECT_LE(unixSeconds, int64_t(after));
}
} // namespace

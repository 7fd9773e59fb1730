// Asset files loaded end to end through the manager, frame by frame: from a
// test server (plain and encoded, cached and read back by a second manager),
// from streaming assets through file addresses, failures, retries and stalls.

#include "External/Platform/PlatformFolders.h"
#include "Game/ADV/File/SmallTypes.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/Asset/CustomLoadManager.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using namespace Zurad;
using AdvTests::Bytes;
using AdvTests::FakePlatform;
using AdvTests::ToVector;

namespace LoadingTests
{
// A texture that knows only its size.
struct SizedTexture : IAdvTexture
{
    int32_t _width;
    int32_t _height;
    // Receives the two sizes that the decoder read, width before height, as Decode passes them to
    // New. No pixels are kept, so a test can check sizes and memory figures but nothing about the
    // picture's content.
    void Ctor(int32_t width, int32_t height)
    {
        _width = width;
        _height = height;
    }
    int32_t get_width() { return _width; }
    int32_t get_height() { return _height; }
    static void Describe(ri2var::ClassBuilder<SizedTexture>& c)
    {
        using Self = SizedTexture;
        c.Name("LoadingTests", "SizedTexture")
            .Implements<IAdvTexture>()
            .RI2VAR_METHOD(get_width)
            .RI2VAR_METHOD(get_height);
    }
};

// Reads the size from a PNG header; anything else is not an image.
struct PngHeaderDecoder : IAdvTextureDecoder
{
    // Ignores the path and the flag and judges by the bytes alone. A null result is the answer
    // "not an image"; the loading tests then expect a logged message and an empty texture slot,
    // not a failed load.
    IAdvTexture* Decode(String*, ByteArray* bytes, bool)
    {
        static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The length test has to come first: the comparison reads 8 bytes and the two sizes end at
        // byte 24 (8 signature, 4 chunk length, 4 chunk type, 4 width, 4 height), so a shorter
        // array would be read past its end.
        if (bytes->Length() < 24 || std::memcmp(bytes->Data(), kSignature, 8) != 0)
            return nullptr;
        // Reads four bytes with the highest first. Each of the upper three is widened to unsigned
        // before its shift, so a high top bit never moves into the sign of an int. The bytes 00 00
        // 01 2c give 256 + 44 = 300.
        auto be32 = [&](int at)
        {
            const uint8_t* p = bytes->Data() + at;
            return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        };
        // The width starts at byte 16, after the signature (8), the chunk length (4) and the chunk
        // type (4); the height follows four bytes later.
        return ri2var::New<SizedTexture>(be32(16), be32(20));
    }
    static void Describe(ri2var::ClassBuilder<PngHeaderDecoder>& c)
    {
        using Self = PngHeaderDecoder;
        c.Name("LoadingTests", "PngHeaderDecoder").Implements<IAdvTextureDecoder>().RI2VAR_METHOD(Decode);
    }
};

// Serves two purposes. As m_Errors it receives the manager's error callback and counts it, which
// is also what ends the waiting loops early. As m_User it is merely an object whose identity
// stands for a reference to a file: its own OnError is not connected to anything, so its count
// stays at zero.
struct ErrorRecorder : System::Object
{
    int32_t _calls;
    String* _lastMessage;
    // Keeps the message as it is at the moment of the callback; a second error overwrites the
    // first message, while the count tells that there were two.
    void OnError(AssetFile* file)
    {
        ++_calls;
        _lastMessage = file->get_LoadErrorMsg();
    }
    static void Describe(ri2var::ClassBuilder<ErrorRecorder>& c)
    {
        using Self = ErrorRecorder;
        c.Name("LoadingTests", "ErrorRecorder").RI2VAR_METHOD(OnError);
    }
};

// A game's file maker: makes its own file for paths under "game/", leaves the rest.
struct GameFileMaker : System::Object
{
    // Counts how often the game was asked, for paths it leaves as well. The tests use it to tell a
    // lookup that found a known file from one that came here again.
    int32_t _calls;
    AssetFileManagerSettings* _lastSettings;
    StringGridRow* _lastRow;
    // The result travels through the reference parameter. Leaving it untouched says that the path
    // is not the game's, and the manager then makes its own file. The arguments are recorded
    // before the path is judged, so they can be checked in both cases.
    void Make(String* path, AssetFileManagerSettings* settings, StringGridRow* row, AssetFile*& file)
    {
        ++_calls;
        _lastSettings = settings;
        _lastRow = row;
        // The setting is looked up by the path, so the game's file gets the same setting for its
        // type that the manager's settings hold for it.
        if (Utf8(path).starts_with("game/"))
            file = ri2var::New<DirectAssetFile>(path, settings->FindSettingByPath(path), row);
    }
    static void Describe(ri2var::ClassBuilder<GameFileMaker>& c)
    {
        using Self = GameFileMaker;
        c.Name("LoadingTests", "GameFileMaker").RI2VAR_METHOD(Make);
    }
};

// A 300 x 200 PNG header (the decoder reads no further).
std::string PngBytes()
{
    // Built in pieces because the later ones contain zero bytes: this signature has none and can
    // be a plain literal, while a literal with zeros needs its length given or the string would
    // end at the first of them.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    // Width and height, highest byte first: 0x012c is 300 and 0xc8 is 200. The decoder finds them
    // at bytes 16 and 20, since the two pieces before them are 8 bytes each.
    png += std::string("\0\0\x01\x2c\0\0\0\xc8", 8);
    png += std::string(16, '\0');
    return png;
}

// The common ground of the loading tests: a platform whose folders lie in a temporary folder, a
// local server, and a manager that can be replaced during a test. What outlives a replaced manager
// is the folder, and with it the cache, so a second manager behaves like the next start of an
// application on the same device. Nothing loads by itself: a test has to run frames.
class AssetFileLoadingTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The platform is installed before the manager is made and is given the temporary folder
        // as its root. The tests rely on that root when they write below StreamingAssets and when
        // a second manager finds the first one's cached files.
        AdvPlatform::Install(ri2var::New<FakePlatform>(Str(m_Folder.Path())));
        AdvTextures::Install(ri2var::New<PngHeaderDecoder>());
        // NewManager also sets m_Errors, so both pointers are valid from here on. The user is made
        // separately because it has to stay the same object when a test changes managers.
        m_Manager = NewManager(AssetFileLoadType::Server);
        m_User = ri2var::New<ErrorRecorder>();
    }
    void TearDown() override
    {
        // The server stops first, so no route handler is still answering while the rest is taken
        // down. The instance, decoder and platform are static and would otherwise be found by the
        // next test.
        m_Server.Stop();
        AssetFileManager::s_Instance = nullptr;
        AdvTextures::Install(nullptr);
        AdvPlatform::Install(nullptr);
        ScriptTest::TearDown();
    }
    // A fresh manager, as a new run of the application makes one.
    AssetFileManager* NewManager(AssetFileLoadType loadType)
    {
        // The static instance is cleared before the component is added, so the new manager takes
        // its place and the static calls reach this one. The old manager is not destroyed here; it
        // is merely no longer the instance.
        AssetFileManager::s_Instance = nullptr;
        AssetFileManager* manager =
            ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
        manager->get_Settings()->set_LoadType(loadType);
        // Each manager gets its own recorder. A late error of a replaced manager still goes to the
        // old recorder, and the count the loops look at starts from zero again.
        m_Errors = ri2var::New<ErrorRecorder>();
        manager->set_LoadErrorCallback(ri2var::MakeDelegate<AssetFileAction, &ErrorRecorder::OnError>(m_Errors));
        return manager;
    }
    // Requests the file for m_User and runs frames until the load ends, an error is reported, or
    // the frames run out. It returns the file in any of these cases, so the caller has to check
    // its state. An error already counted for this manager ends the loop at once for any later
    // file, so a test that expects a failure loads that file last or makes a new manager before
    // the next.
    AssetFile* LoadUntilDone(const std::string& path, int maxFrames = 200)
    {
        AssetFile* file = m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str(path)), m_User);
        for (int i = 0; i < maxFrames && !file->get_IsLoadEnd() && m_Errors->_calls == 0; ++i)
        {
            RunFrame();
            // The download runs in real time beside the frames. Without the pause 200 frames could
            // pass before the local server has answered; with it they take at least 0.4 seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return file;
    }
    // Encodes with the current manager's file I/O component, so what the server hands out matches
    // the key that the manager decodes with. Managers made by NewManager share the default key, so
    // the text can also be decoded by the next one.
    std::string Encoded(const std::string& text)
    {
        return std::string(reinterpret_cast<const char*>(m_Manager->get_FileIOManager()->Encode(Bytes(text))->Data()),
                           m_Manager->get_FileIOManager()->Encode(Bytes(text))->Length());
    }

    // Declared first and therefore destroyed last, after the server and the log capture.
    TemporaryFolder m_Folder;
    TestHttpServer m_Server;
    AssetFileManager* m_Manager = nullptr;
    ErrorRecorder* m_Errors = nullptr;
    // The holder of the references that LoadUntilDone takes. Unuse needs this same object to
    // release them, and a file remains in use as long as it is among its references.
    System::Object* m_User = nullptr;
    // Collects messages over the whole test. A count covers everything since the last Clear, which
    // is why tests clear it before the step they want to count.
    LogCapture m_Log;
};

// Two load types are used in turn: Server asks for the address with the encoded ending added and
// decodes the answer, ServerPure asks for the plain address and takes the bytes as they come. Each
// of the four loads has a new manager or the first one, so a file found without a request can only
// come from the cache on disk.
TEST_F(AssetFileLoadingTest, ServerFilesAreCachedAndASecondRunTakesThemFromTheCache)
{
    m_Server.RouteBytes("/s/story.txt.zrdc", Encoded("Once upon a time"));
    AssetFile* text = LoadUntilDone(m_Server.URL("/s/story.txt"));
    ASSERT_TRUE(text->get_IsLoadEnd()) << Utf8(text->get_LoadErrorMsg());
    EXPECT_EQ(Utf8(text->get_Text()), "Once upon a time");
    // A text counts two bytes for each character, and the sentence has 16 of them, which makes 32.
    EXPECT_EQ(text->get_MemorySize(), 2 * 16);
    std::string target = m_Server.GetRequests().at(0).target;
    // The request carries a query with the time, although the route was registered without one:
    // the server matches the path and the query does not disturb it.
    EXPECT_NE(target.find("?datetime="), std::string::npos) << target;

    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    m_Server.RouteBytes("/s/face.png", PngBytes());
    AssetFile* texture = LoadUntilDone(m_Server.URL("/s/face.png"));
    ASSERT_TRUE(texture->get_IsLoadEnd()) << Utf8(texture->get_LoadErrorMsg());
    EXPECT_EQ(texture->get_Texture()->get_width(), 300);
    // The size counts each side rounded up to a power of two at four bytes a pixel: 300 becomes
    // 512 and 200 becomes 256, so 524288 bytes, not 240000.
    EXPECT_EQ(texture->get_MemorySize(), 512 * 256 * 4);
    // Taken after both first loads. The same number at the end of the test proves that neither of
    // the later loads reached the server.
    size_t requests = m_Server.GetRequestCount();

    // The next run: both come from the cache, no request reaches the server.
    m_Manager = NewManager(AssetFileLoadType::Server);
    AssetFile* cachedText = LoadUntilDone(m_Server.URL("/s/story.txt"));
    EXPECT_EQ(Utf8(cachedText->get_Text()), "Once upon a time");
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    AssetFile* cachedTexture = LoadUntilDone(m_Server.URL("/s/face.png"));
    // The picture is asserted instead of the end of the load, because the next line reads its
    // height through the pointer.
    ASSERT_NE(cachedTexture->get_Texture(), nullptr) << Utf8(cachedTexture->get_LoadErrorMsg());
    EXPECT_EQ(cachedTexture->get_Texture()->get_height(), 200);
    EXPECT_EQ(m_Server.GetRequestCount(), requests);
}

// Converted files are encoded with the project's key, which is set on the file
// I/O component beside the manager: the manager decodes with that key.
TEST_F(AssetFileLoadingTest, ConvertedFilesAreDecodedWithTheKeyOfTheFileIOComponentBesideTheManager)
{
    // This I/O object stands alone, outside any scene object, so its key bytes are set up by an
    // explicit call before it encodes. For the component beside the manager, below, the test sets
    // nothing but the key.
    auto* projectIO = ri2var::New<FileIOManager>();
    projectIO->set_CryptKey(Str("ProjectKey"));
    projectIO->InitCryptKeyBytes();
    ByteArray* encoded = projectIO->Encode(Bytes("Once upon a time"));
    m_Server.RouteBytes("/s/story.txt.zrdc",
                        std::string(reinterpret_cast<const char*>(encoded->Data()), encoded->Length()));

    // NewManager cannot be used here: the I/O component with the key has to be on the object
    // before the manager is added to it. The steps of NewManager are therefore repeated by hand,
    // with the recorder from SetUp, which has counted nothing so far.
    AssetFileManager::s_Instance = nullptr;
    auto* object = ri2var::New<RovedEngine::GameObject>(Str("Files"));
    object->AddComponent<FileIOManager>()->set_CryptKey(Str("ProjectKey"));
    m_Manager = object->AddComponent<AssetFileManager>();
    m_Manager->get_Settings()->set_LoadType(AssetFileLoadType::Server);
    m_Manager->set_LoadErrorCallback(ri2var::MakeDelegate<AssetFileAction, &ErrorRecorder::OnError>(m_Errors));
    // Without retries a text that does not decode is reported after the first attempt, so the test
    // ends quickly and with the cause of that attempt.
    m_Manager->_autoRetryCountOnDonwloadError = 0;
    AssetFile* text = LoadUntilDone(m_Server.URL("/s/story.txt"));
    ASSERT_TRUE(text->get_IsLoadEnd()) << Utf8(text->get_LoadErrorMsg());
    EXPECT_EQ(Utf8(text->get_Text()), "Once upon a time");
}

// Follows files between the manager's two lists. Releasing a file does not move it by itself; the
// move happens when some load ends, and it puts the file at the end of the unused list. The
// expected vectors therefore check order as well as membership.
TEST_F(AssetFileLoadingTest, AReleasedOrUnreferencedFileBecomesUnusedWhenALoadEnds)
{
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    for (const char* name : {"a", "b", "c", "d"})
        m_Server.RouteBytes(std::string("/s/") + name + ".txt", std::string("text ") + name);
    AssetFile* a = LoadUntilDone(m_Server.URL("/s/a.txt"));
    AssetFile* b = LoadUntilDone(m_Server.URL("/s/b.txt"));
    ASSERT_TRUE(a->get_IsLoadEnd() && b->get_IsLoadEnd()) << Utf8(b->get_LoadErrorMsg());
    // Reduces the addresses to their file names, since the full address contains the test server's
    // own address. The order of the list is kept.
    auto names = [](AssetFileList* list) {
        std::vector<std::string> found;
        for (AssetFile* file : *list)
            found.push_back(Utf8(FilePathUtil::GetFileName(file->get_FileName())));
        return found;
    };
    // Both files are loaded and m_User still holds both, so the ends of their loads have moved
    // nothing.
    EXPECT_TRUE(m_Manager->get_UnusedList()->get_Count() == 0);

    b->Unuse(m_User); // released: the next load's end moves it over
    AssetFile* c = LoadUntilDone(m_Server.URL("/s/c.txt"));
    ASSERT_TRUE(c->get_IsLoadEnd());
    EXPECT_EQ(names(m_Manager->get_UnusedList()), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(names(m_Manager->get_UsingList()), (std::vector<std::string>{"a.txt", "c.txt"}));

    // Asked for by nobody, a file is unused once its own load has ended.
    AssetFile* d = m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str(m_Server.URL("/s/d.txt"))), nullptr);
    // LoadUntilDone is not usable here because it asks on behalf of m_User, which would keep the
    // file in use.
    for (int i = 0; i < 200 && !d->get_IsLoadEnd(); ++i)
    {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(names(m_Manager->get_UnusedList()), (std::vector<std::string>{"b.txt", "d.txt"}));
    EXPECT_EQ(names(m_Manager->get_UsingList()), (std::vector<std::string>{"a.txt", "c.txt"}));
    // The unload order grows with each file that falls out of use, so the file released first has
    // the lower number.
    EXPECT_LT(b->get_UnloadOrder(), d->get_UnloadOrder());
}

// A path with a backslash keys a second file for a picture known under its '/'
// path: warned of when the file is made (made all the same), and in the sheet
// check that makes no files.
TEST_F(AssetFileLoadingTest, APathWithABackslashIsWarnedOfWhereverItIsMade)
{
    m_Manager = NewManager(AssetFileLoadType::Local);
    const std::string warning = "holds a backslash: write '/' between folders";
    AssetFile* file = m_Manager->FindOrCreateFile(Str("bg\\room.png"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(m_Log.CountContaining("The file path bg\\room.png " + warning), 1u);
    // The second request finds the file under the same path and makes none, so the warning is not
    // repeated. The path with '/' makes another file but gives no cause to warn: the count below
    // is still one.
    EXPECT_EQ(m_Manager->FindOrCreateFile(Str("bg\\room.png")), file);
    m_Manager->FindOrCreateFile(Str("bg/room.png"));
    EXPECT_EQ(m_Log.CountContaining(warning), 1u);

    m_Log.Clear();
    // The flag is static and would change the behaviour of later tests, so it is switched off
    // again before the last check. While it is set both calls return null, since no file is made,
    // and of the two paths only the one with the backslash adds a warning.
    AssetFileManager::set_IsEditorErrorCheck(true);
    EXPECT_EQ(AssetFileManager::GetFileCreateIfMissing(Str("bg\\hall.png"), nullptr), nullptr);
    EXPECT_EQ(AssetFileManager::GetFileCreateIfMissing(Str("bg/hall.png"), nullptr), nullptr);
    AssetFileManager::set_IsEditorErrorCheck(false);
    EXPECT_EQ(m_Log.CountContaining(warning), 1u);
}

// Builds the engine's resource table by hand: native objects entered under paths without an
// ending, which files requested with an ending then find. "adv/story/prologue.txt" is looked up as
// "adv/story/prologue".
TEST_F(AssetFileLoadingTest, TextsTablesAndTexturesComeFromTheResourceFolders)
{
    // Ties the native classes to their script classes, so that the loaded native objects can be
    // handed to the script side as the right kind of object.
    SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
    SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
    auto* resources = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    auto* prologue =
        static_cast<TextAsset*>(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    prologue->SetScriptText("The lanterns were lit.");
    auto* cast =
        static_cast<TextAsset*>(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    cast->SetScriptText("Name,Color\nAya,red");
    resources->GetContainer().emplace("adv/story/prologue", PPtr<Object>(prologue));
    resources->GetContainer().emplace("adv/tables/cast", PPtr<Object>(cast));
    auto* room =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(room->InitTexture(4, 2, kTexFormatRGBA32, 0, 1, 1));
    resources->GetContainer().emplace("adv/bg/room", PPtr<Object>(room));
    // The table is filled before it is put into the slot, and the new manager comes after both, so
    // its first lookup already sees the entries.
    SetManagerBySlot(kResourceManagerSlot, resources);

    m_Manager = NewManager(AssetFileLoadType::Local);
    AssetFile* text = LoadUntilDone("adv/story/prologue.txt");
    AssetFile* table = LoadUntilDone("adv/tables/cast.csv");
    AssetFile* picture = LoadUntilDone("adv/bg/room.png");
    // Loaded last on purpose: its error raises the count, and any later LoadUntilDone of this
    // manager would return without running a frame. A lookup in the table needs no server, so 20
    // frames suffice.
    AssetFile* missing = LoadUntilDone("adv/story/epilogue.txt", 20);
    ASSERT_NE(picture->get_Texture(), nullptr) << Utf8(picture->get_LoadErrorMsg());
    EXPECT_EQ(picture->get_Texture()->get_width(), 4);
    EXPECT_EQ(picture->get_Texture()->get_height(), 2);
    EXPECT_EQ(Utf8(text->get_Text()), "The lanterns were lit.") << Utf8(text->get_LoadErrorMsg());
    ASSERT_NE(table->get_Csv(), nullptr) << Utf8(table->get_LoadErrorMsg());
    // The heading line counts as a row: "Name,Color" and "Aya,red" make two.
    EXPECT_EQ(table->get_Csv()->get_Rows()->get_Count(), 2);
    // Named after its file, as from every other source: a setting sheet is known by that name.
    EXPECT_EQ(Utf8(table->get_Csv()->get_SheetName()), "cast");
    EXPECT_TRUE(missing->get_IsLoadError());
    EXPECT_NE(Utf8(missing->get_LoadErrorMsg()).find("No such resource"), std::string::npos);
    EXPECT_EQ(m_Server.GetRequestCount(), 0u);

    // The slot is emptied before the objects are deleted, so the engine keeps no pointer to a
    // deleted resource manager.
    SetManagerBySlot(kResourceManagerSlot, nullptr);
    for (Object* object : std::initializer_list<Object*>{prologue, cast, room, resources})
        DeleteObject(object);
}

// A bundle keeps each picture as its file: the engine decodes it when the file
// loads (a picture without a see-through pixel into a texture without alpha,
// which the sprites then draw as opaque), and the texture made goes when the
// file unloads; the next load decodes the file again. Bytes that are no picture
// leave the slot empty.
TEST_F(AssetFileLoadingTest, PictureFilesOfTheResourceFoldersAreDecodedWhenLoadedAndDestroyedWhenUnloaded)
{
    // Without an installed decoder the engine's own image decoding is used, which yields real
    // textures whose pixels, format and lifetime can be checked.
    AdvTextures::Install(nullptr);
    SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
    SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
    auto* resources = static_cast<ResourceManager*>(
        Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<TextAsset*> files;
    // Stores a picture's bytes as a text asset, the form in which a bundle keeps a file, and not
    // as a texture. The length is passed along with the bytes, since a PNG contains zeros that
    // would otherwise cut it short. The objects are remembered for deletion at the end.
    const auto addFile = [&](const char* name, const std::string& bytes)
    {
        auto* file = static_cast<TextAsset*>(
            Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
        file->SetName(name);
        file->SetScriptText(EngineString(bytes.data(), bytes.size()));
        resources->GetContainer().emplace(std::string("adv/bg/") + name, PPtr<Object>(file));
        files.push_back(file);
    };
    // Encodes a 20 x 10 picture of one colour. The loop starts at 3 and steps by 4, so it changes
    // the alpha byte of each pixel and leaves red, green and blue at 0x80.
    const auto png = [](uint8_t alpha)
    {
        std::vector<uint8_t> pixels(size_t(20) * 10 * 4, 0x80);
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = alpha;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EXPECT_TRUE(EncodePNG(pixels.data(), 20, 10, 20 * 4, kTexFormatRGBA32, bytes));
        return std::string(bytes.begin(), bytes.end());
    };
    addFile("hall", png(255));
    addFile("glass", png(0x80));
    addFile("note", "plain text, not a picture");
    SetManagerBySlot(kResourceManagerSlot, resources);
    m_Manager = NewManager(AssetFileLoadType::Local);

    const struct
    {
        const char* name;
        RovedEngine::TextureFormat format;
        // The alpha expected when the pixels are read back. For the opaque picture the texture has
        // no alpha channel, and reading it gives 255.
        uint8_t alpha;
    } cases[] = {{"hall", RovedEngine::TextureFormat::RGB24, 255}, {"glass", RovedEngine::TextureFormat::ARGB32, 0x80}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("adv/bg/") + c.name + ".png";
        AssetFile* picture = LoadUntilDone(path);
        auto* first = ri2var::As<AdvEngineTexture>(picture->get_Texture());
        ASSERT_NE(first, nullptr) << Utf8(picture->get_LoadErrorMsg());
        RovedEngine::Texture2D* texture = first->get_Texture2D();
        EXPECT_EQ(texture->get_width(), 20);
        EXPECT_EQ(texture->get_height(), 10);
        EXPECT_EQ(texture->get_format(), c.format);
        // The texture bears the name of the resource, without folder and ending. A downloaded
        // picture, in contrast, is named after its whole address.
        EXPECT_EQ(Utf8(texture->get_name()), c.name);
        EXPECT_EQ(texture->get_wrapMode(), RovedEngine::TextureWrapMode::Clamp);
        // Readable, as a stored texture is, with the file's pixels.
        ri2var::Array<RovedEngine::Color32>* pixels = texture->GetPixels32();
        ASSERT_EQ(pixels->Length(), 200);
        // Index 199 is the last of the 20 x 10 pixels, so the whole picture has to be there and
        // not just its start.
        EXPECT_EQ(pixels->Data()[199].r, 0x80);
        EXPECT_EQ(pixels->Data()[199].a, c.alpha);
        // Counted with the sides rounded up, 20 to 32 and 10 to 16, at four bytes a pixel. The
        // figure is 2048 for both pictures, although one of them has a format without alpha.
        EXPECT_EQ(picture->get_MemorySize(), 32 * 16 * 4);

        // The order matters: the user's reference has to be gone before the unused files are
        // unloaded, and the frame afterwards lets the engine carry out the destruction.
        picture->Unuse(m_User);
        m_Manager->UnloadAllUnused();
        RunFrame();
        // The script object can still be asked, but it converts to false once its engine object is
        // gone. The pointer also stays usable for the comparison below, which shows that the
        // second load made another texture.
        EXPECT_FALSE(RovedEngine::Object::op_Implicit(texture));
        AssetFile* again = LoadUntilDone(path);
        ASSERT_NE(again->get_Texture(), nullptr);
        EXPECT_NE(ri2var::As<AdvEngineTexture>(again->get_Texture())->get_Texture2D(), texture);
    }

    AssetFile* text = LoadUntilDone("adv/bg/note.png");
    EXPECT_TRUE(text->get_IsLoadEnd());
    EXPECT_FALSE(text->get_IsLoadError());
    // The bytes arrived, so the load counts as ended and not as failed. The empty slot and the
    // single log message are the only signs that they were no picture.
    EXPECT_EQ(text->get_Texture(), nullptr);
    EXPECT_EQ(m_Log.CountContaining("Not an image: adv/bg/note.png"), 1u);

    SetManagerBySlot(kResourceManagerSlot, nullptr);
    for (TextAsset* file : files)
        DeleteObject(file);
    DeleteObject(resources);
}

TEST_F(AssetFileLoadingTest, StreamingAssetsAreReadThroughFileAddresses)
{
    m_Manager = NewManager(AssetFileLoadType::PerFileType);
    // Only the setting for tables is directed to the streaming assets. The file's ending selects
    // that setting, as ".tsv" belongs to the same type as ".csv" but is split at tabs.
    AssetFileSetting* csv = m_Manager->get_Settings()->FindSettingByType(AssetFileType::Csv);
    csv->set_UseStreamingAssetsFlag(true);
    std::filesystem::create_directories(m_Folder / "StreamingAssets/tables");
    // The stream is a temporary that closes at the end of this statement, so the text is
    // completely on disk before the load begins.
    std::ofstream(m_Folder / "StreamingAssets/tables/chars.tsv") << "Name\tColor\nAya\tred";
    AssetFile* table = LoadUntilDone("tables/chars.tsv");
    ASSERT_NE(table->get_Csv(), nullptr) << Utf8(table->get_LoadErrorMsg());
    EXPECT_EQ(table->get_Csv()->get_Rows()->get_Count(), 2);
    EXPECT_EQ(Utf8(table->get_Csv()->get_SheetName()), "chars");
}

// Counts the attempts at the server: the first and five repeats make six requests, while the
// callback comes once, after the last. The address in messages is checked from both sides: the
// plain part has to be there, the login and the query must not be.
TEST_F(AssetFileLoadingTest, AMissingFileIsTriedSixTimesThenReportedOnceWithoutTheAddressesSecrets)
{
    const std::string address = m_Server.URL("/s/missing.txt");
    const std::string withSecrets = "http://reader:hunter2@" + address.substr(7) + "?token=s3cret&as=.txt"; // the file type still reads as text
    // Six attempts need more frames than a single load, hence the higher limit.
    AssetFile* missing = LoadUntilDone(withSecrets, 400);
    EXPECT_EQ(m_Errors->_calls, 1);
    EXPECT_EQ(m_Server.GetRequestCount(), 6u);
    EXPECT_TRUE(missing->get_IsLoadError());
    // A failed load has not ended: the two states exclude each other here. Waiting for the load
    // end alone would go on until the frames run out.
    EXPECT_FALSE(missing->get_IsLoadEnd());
    const std::string error = Utf8(missing->get_LoadErrorMsg());
    EXPECT_NE(error.find(address), std::string::npos) << error;
    EXPECT_TRUE(m_Log.Contains("Load failed " + address + " version ")); // each try is logged
    for (const char* secret : {"hunter2", "s3cret"})
    {
        EXPECT_EQ(error.find(secret), std::string::npos) << error;
        EXPECT_FALSE(m_Log.Contains(secret));
    }
}

// Answers that are no file: each fails the load with its cause, and nothing of it
// is cached (the next run asks the server again and gets the real file).
TEST_F(AssetFileLoadingTest, AnAnswerThatIsNoFileFailsAndIsNotCached)
{
    const struct
    {
        const char* path;
        std::string response;
        const char* cause;
    } cases[] = {
        {"/s/moved.txt.zrdc", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         "The server sent a redirect (302) without a Location."},
        {"/s/longer.txt.zrdc", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nOnce upon a time",
         "the body is longer than the 4 bytes its response announced"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_Manager = NewManager(AssetFileLoadType::Server);
        // With no retries one load is one request, which keeps the request counts below exact.
        m_Manager->_autoRetryCountOnDonwloadError = 0;
        // The handler gets its own copy of the response, so it does not depend on the loop's entry
        // when the server calls it.
        m_Server.Route(c.path, [response = c.response](HttpExchange& exchange) { exchange.Write(response); });
        // Cuts off the last 5 characters, the ending ".zrdc", because a manager of the Server type
        // adds it to the address by itself: "/s/moved.txt" is asked for and "/s/moved.txt.zrdc" is
        // requested.
        const std::string address = m_Server.URL(std::string(c.path, std::strlen(c.path) - 5));
        AssetFile* failed = LoadUntilDone(address);
        ASSERT_EQ(m_Errors->_calls, 1);
        EXPECT_FALSE(failed->get_IsLoadEnd());
        EXPECT_NE(Utf8(failed->get_LoadErrorMsg()).find(c.cause), std::string::npos)
            << Utf8(failed->get_LoadErrorMsg());

        const size_t requests = m_Server.GetRequestCount();
        m_Server.RouteBytes(c.path, Encoded("Once upon a time"));
        m_Manager = NewManager(AssetFileLoadType::Server);
        AssetFile* fetched = LoadUntilDone(address);
        ASSERT_TRUE(fetched->get_IsLoadEnd()) << Utf8(fetched->get_LoadErrorMsg());
        EXPECT_EQ(Utf8(fetched->get_Text()), "Once upon a time");
        // Exactly one request more: had the wrong answer been stored, the second manager would
        // have found it in the cache and not asked the server.
        EXPECT_EQ(m_Server.GetRequestCount(), requests + 1);
    }
}

// Covers what may change on a file before its load starts and what is refused afterwards. No frame
// is run: the two requests alone are enough to count as the beginning of the load.
TEST_F(AssetFileLoadingTest, AFileKeepsTheLowestPriorityAskedAndSettlesItsVersionBeforeLoading)
{
    m_Server.RouteBytes("/s/a.txt.zrdc", Encoded("a"));
    AssetFile* file = m_Manager->FindOrCreateFile(Str(m_Server.URL("/s/a.txt")));
    // The priority of a file that nobody has asked for yet. A lower number is more urgent: the
    // preload and then the load bring it down to 0, and it keeps the lowest it was given.
    EXPECT_EQ(file->get_Priority(), 3);
    file->set_Version(3);
    file->set_Version(5);
    file->AddLoadFlags(AssetFileLoadFlags::Tsv);
    EXPECT_EQ(file->get_Version(), 5);
    m_Manager->RequestPreload(file);
    m_Manager->RequestLoad(file, m_User);
    EXPECT_EQ(file->get_Priority(), 0);
    // Cleared here so that the counts below cover only what happens after the start: equal values
    // must pass silently, and each different value must be logged once.
    m_Log.Clear();
    file->set_Version(5);                        // the version it has: nothing to refuse
    file->AddLoadFlags(AssetFileLoadFlags::Tsv); // already set
    EXPECT_EQ(m_Log.CountContaining("AfterLoadStart"), 0u);
    file->set_Version(9); // loading has begun: refused
    EXPECT_EQ(file->get_Version(), 5);
    file->AddLoadFlags(AssetFileLoadFlags::Sound3D);
    // Compared as a whole number, so the check also shows that the refused flag was not added
    // beside the existing one.
    EXPECT_EQ(int32_t(file->get_LoadFlags()), int32_t(AssetFileLoadFlags::Tsv));
    EXPECT_EQ(m_Log.CountContaining("AssetVersionAfterLoadStart" + m_Server.URL("/s/a.txt")), 1u);
    EXPECT_EQ(m_Log.CountContaining("AssetLoadFlagsAfterLoadStart"), 1u);
}

// The reference checks the manager runs: a reference that arrived without a
// request brings an unused file back (and is reported), and a file that loses
// its last user becomes unused after every file that did so before it.
TEST_F(AssetFileLoadingTest, ReferencesThatArriveUnaskedAreReportedAndTheFileIsInUseAgain)
{
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    m_Server.RouteBytes("/s/a.txt", "a");
    // The cast gives access to the reference list and to the checks that the general file type
    // does not offer. The file was made by the manager itself, with no static asset or game
    // callback in the way, so it is of this class.
    auto* file = static_cast<LoadableAssetFile*>(LoadUntilDone(m_Server.URL("/s/a.txt")));
    ASSERT_TRUE(file->get_IsInUse());
    file->Unuse(m_User);
    // The check returns true when no reference is left, and it gives the file its place in the
    // unload order at that moment. A later check that finds a reference returns false and sets the
    // order back to 0.
    EXPECT_TRUE(file->CheckUnused());
    int32_t order = file->get_UnloadOrder();
    EXPECT_NE(order, INT32_MAX);
    m_Log.Clear();
    file->_references->Add(m_User); // not through Use
    EXPECT_FALSE(file->CheckUnused());
    EXPECT_TRUE(file->get_IsInUse());
    EXPECT_EQ(file->get_UnloadOrder(), 0);
    EXPECT_EQ(m_Log.CountContaining("AssetReferenceWithoutUse"), 1u);
    // A null entry in the list is not a user. The check removes and logs it, and the file stays in
    // use through the one real reference, so the count returns to one.
    file->_references->Add(nullptr);
    EXPECT_FALSE(file->CheckUnused());
    EXPECT_EQ(m_Log.CountContaining("AssetNullReferenceRemoved"), 1u);
    EXPECT_EQ(file->_references->get_Count(), 1);
    file->CheckLoaded();
    EXPECT_EQ(m_Log.CountContaining("AssetNotLoaded"), 0u);
    file->Unuse(m_User);
    EXPECT_TRUE(file->CheckUnused());
    // Falling out of use a second time gives a new, higher number. The file therefore queues
    // behind the ones released in between instead of returning to its old place.
    EXPECT_GT(file->get_UnloadOrder(), order);
    file->Unload();
    file->CheckLoaded();
    EXPECT_EQ(m_Log.CountContaining("AssetNotLoaded"), 1u);
}

// Data that arrives whole but makes no object of the file's type is logged and
// the load ends with an empty slot: no retry, no error callback.
TEST_F(AssetFileLoadingTest, DataThatMakesNoObjectOfTheFilesTypeIsLoggedAndTheLoadEndsEmpty)
{
    // Each case names the load type, the address that is asked for and the route that the server
    // answers. The latter two differ for the Server type, which adds the ending for encoded files.
    const struct
    {
        const char* name;
        AssetFileLoadType loadType;
        const char* path;
        const char* route;
        bool encoded;
        const char* error;
    } cases[] = {
        {"plain texture", AssetFileLoadType::ServerPure, "/s/broken.png", "/s/broken.png", false, "Not an image: "},
        {"decoded texture", AssetFileLoadType::Server, "/s/coded.png", "/s/coded.png.zrdc", true,
         "The decoded file is not an image: "},
        {"plain sound", AssetFileLoadType::ServerPure, "/s/noise.wav", "/s/noise.wav", false,
         "No audio clip can be made from the download of "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager = NewManager(c.loadType);
        // In the encoded case the text is encoded correctly, so decoding succeeds and the picture
        // step is what finds nothing. That gives it a message of its own.
        m_Server.RouteBytes(c.route, c.encoded ? Encoded("not a picture") : std::string("not a picture"));
        // The server counts over all cases, so the comparison uses the difference: one request
        // shows that the content did not lead to a retry.
        const size_t requests = m_Server.GetRequestCount();
        m_Log.Clear();
        AssetFile* file = LoadUntilDone(m_Server.URL(c.path));
        ASSERT_TRUE(file->get_IsLoadEnd()) << Utf8(file->get_LoadErrorMsg());
        EXPECT_FALSE(file->get_IsLoadError());
        EXPECT_EQ(m_Errors->_calls, 0);
        EXPECT_EQ(m_Server.GetRequestCount(), requests + 1);
        EXPECT_EQ(m_Log.CountContaining(c.error + m_Server.URL(c.path)), 1u);
        EXPECT_EQ(file->get_Texture(), nullptr);
        EXPECT_EQ(file->get_Sound(), nullptr);
        EXPECT_EQ(file->get_MemorySize(), 0);
    }
}

// A downloaded texture clamps at its edges. One loaded into a mipmapped texture
// of its own is applied without a readable copy, unless its setting row keeps
// the pixels readable.
TEST_F(AssetFileLoadingTest, DownloadedTexturesClampAndMipmappedOnesKeepNoReadableCopyUnlessTheirRowSays)
{
    AdvTextures::Install(nullptr);
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    m_Manager->_autoRetryCountOnDonwloadError = 0;
    std::vector<uint8_t> pixels(size_t(8) * 4 * 4, 0x80);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(EncodePNG(pixels.data(), 8, 4, 8 * 4, kTexFormatRGBA32, png));
    // A setting table with a heading line and one data row, built from text so that the column has
    // exactly the name that the loading code looks for. Row 0 is the heading, row 1 the entry
    // assigned to the file below.
    auto* rows = ri2var::New<StringGrid>(Str("settings"), StringGridType::Csv,
                                         Str(std::string("FileName,") + LoadableAssetFile::kReadableTextureColumn +
                                             "\nkept,true"));
    const struct
    {
        const char* name;
        bool mipmap;
        bool readableRow;
        bool readable;
    } cases[] = {
        {"plain", false, false, true},
        {"mipmapped", true, false, false},
        {"mipmapped, kept readable by its row", true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives the cases the names p, m and mr. Different addresses are needed because the
        // manager returns the known file for an address it has seen, with the flags of the earlier
        // case.
        const std::string route = std::string("/s/") + (c.mipmap ? "m" : "p") + (c.readableRow ? "r" : "") + ".png";
        m_Server.RouteBytes(route, std::string(png.begin(), png.end()));
        auto* file = static_cast<LoadableAssetFile*>(m_Manager->FindOrCreateFile(Str(m_Server.URL(route))));
        // Flag and setting row have to be in place before the request: once loading has begun,
        // further load flags are refused. This is also why LoadUntilDone, which finds and requests
        // in one step, is not used.
        if (c.mipmap)
            file->AddLoadFlags(AssetFileLoadFlags::TextureMipmap);
        if (c.readableRow)
            file->_settingData = rows->get_Rows()->get_Item(1);
        m_Manager->RequestLoad(file, m_User);
        for (int i = 0; i < 200 && !file->get_IsLoadEnd() && m_Errors->_calls == 0; ++i)
        {
            RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        auto* engineTexture = ri2var::As<AdvEngineTexture>(file->get_Texture());
        ASSERT_NE(engineTexture, nullptr) << Utf8(file->get_LoadErrorMsg());
        RovedEngine::Texture2D* texture = engineTexture->get_Texture2D();
        EXPECT_EQ(texture->get_wrapMode(), RovedEngine::TextureWrapMode::Clamp);
        EXPECT_EQ(texture->get_mipmapCount() > 1, c.mipmap);
        // Looks at the native texture behind the script object, where the state of its readable
        // copy can be asked directly.
        auto& native = *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(texture)));
        EXPECT_EQ(native.IsReadable(), c.readable);
    }
}

TEST_F(AssetFileLoadingTest, WithoutADecoderTexturesAreTheEnginesAndOnlyImagesCount)
{
    AdvTextures::Install(nullptr);
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    m_Manager->_autoRetryCountOnDonwloadError = 0;
    std::vector<uint8_t> pixels(size_t(20) * 10 * 4, 0x80);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(EncodePNG(pixels.data(), 20, 10, 20 * 4, kTexFormatRGBA32, png));
    m_Server.RouteBytes("/s/face.png", std::string(png.begin(), png.end()));
    m_Server.RouteBytes("/s/text.png", "plain text, not a picture");

    auto* face = static_cast<LoadableAssetFile*>(LoadUntilDone(m_Server.URL("/s/face.png")));
    ASSERT_NE(face->get_Texture(), nullptr) << Utf8(face->get_LoadErrorMsg());
    auto* engineTexture = ri2var::As<AdvEngineTexture>(face->get_Texture());
    ASSERT_NE(engineTexture, nullptr);
    EXPECT_EQ(engineTexture->get_Texture2D()->get_width(), 20);
    EXPECT_EQ(engineTexture->get_Texture2D()->get_height(), 10);
    // A downloaded texture bears its whole address as its name.
    EXPECT_EQ(Utf8(engineTexture->get_Texture2D()->get_name()), m_Server.URL("/s/face.png"));
    // 20 x 10 counts as 32 x 16 at four bytes a pixel, 2048 in all.
    EXPECT_EQ(face->get_MemorySize(), 32 * 16 * 4);

    // One sprite per graphic info until the file unloads; without an info a new one each time.
    auto* info = ri2var::New<GraphicInfo>(Str("face"));
    // The graphic info is the key under which the file keeps the sprite. Asking again with the
    // same info returns the same object, and without one there is nothing to keep it under.
    RovedEngine::Sprite* sprite = face->GetSprite(info, 100.0f);
    ASSERT_TRUE(RovedEngine::Object::op_Implicit(sprite));
    EXPECT_EQ(face->GetSprite(info, 100.0f), sprite);
    EXPECT_FLOAT_EQ(sprite->get_rect().width, 20.0f);
    RovedEngine::Sprite* loose = face->GetSprite(nullptr, 100.0f);
    EXPECT_NE(loose, sprite);

    face->Unuse(m_User);
    m_Manager->UnloadAllUnused();
    RunFrame();
    // Unloading destroys the texture and also the sprite that was kept for the info; both script
    // objects remain but convert to false.
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(engineTexture->get_Texture2D())); // unloading destroys it
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(sprite));

    // Text is no picture for the engine's decoder either: logged, nothing to show.
    AssetFile* text = LoadUntilDone(m_Server.URL("/s/text.png"));
    EXPECT_TRUE(text->get_IsLoadEnd());
    EXPECT_EQ(text->get_Texture(), nullptr);
    EXPECT_EQ(m_Log.CountContaining("Not an image: " + m_Server.URL("/s/text.png")), 1u);
}

// A 16-bit PCM WAV file of silence.
std::string SilentWav(int32_t frames, int32_t channels, int32_t rate)
{
    // Writes the lowest byte first, as a WAV header needs it: the value 2 in two bytes becomes 02
    // 00. The string grows byte by byte, so zeros are kept.
    auto le = [](uint32_t value, int bytes)
    {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // Two bytes for each sample of each channel. For 4410 frames in stereo this is 17640.
    uint32_t dataSize = uint32_t(frames) * uint32_t(channels) * 2;
    // The first size counts what follows it: 36 bytes of header and the data. The 36 are "WAVE"
    // (4), the format chunk with its head (8 + 16) and the head of the data chunk (8). For stereo
    // at 44100 the bytes per second are 44100 * 2 * 2 = 176400, and a frame has 4 bytes.
    return "RIFF" + le(36 + dataSize, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(uint32_t(channels), 2) +
           le(uint32_t(rate), 4) + le(uint32_t(rate * channels * 2), 4) + le(uint32_t(channels * 2), 2) + le(16, 2) +
           "data" + le(dataSize, 4) + std::string(dataSize, '\0');
}

// Adds a working audio system without a sound device to the loading tests, since a clip is made
// from a download by the engine's audio module.
class StreamedSoundLoadingTest : public AssetFileLoadingTest
{
protected:
    static void SetUpTestSuite()
    {
        AssetFileLoadingTest::SetUpTestSuite();
        RegisterAudioInternalCalls();
    }
    void SetUp() override
    {
        AssetFileLoadingTest::SetUp();
        // The headless audio is there before the module is created, and goes only after the module
        // has shut down.
        m_Audio = std::make_unique<AdvTests::HeadlessAudio>();
        // Downloads make their clips through the engine's audio module.
        RegisterAudioModule();
        InitializeEngineModules(m_Modules);
        m_Modules.moduleCreate.Invoke();
    }
    void TearDown() override
    {
        // Takes down in the reverse order of SetUp: first the manager and the server, then the
        // audio module, and last the audio system it used.
        AssetFileLoadingTest::TearDown();
        m_Modules.moduleShutdown.Invoke();
        m_Audio.reset();
    }
    std::unique_ptr<AdvTests::HeadlessAudio> m_Audio;
    EngineModuleCallbacks m_Modules;
};

// A sound marked for streaming from streaming assets asks the download for a
// streamed clip; a download that ends before that clip plays is taken whole,
// and the load ends with the stream complete and the clip's full size counted.
TEST_F(StreamedSoundLoadingTest, AStreamedSoundWhoseDownloadEndsFirstIsTakenWhole)
{
    m_Manager = NewManager(AssetFileLoadType::PerFileType);
    m_Manager->get_Settings()->FindSettingByType(AssetFileType::Sound)->set_UseStreamingAssetsFlag(true);
    std::filesystem::create_directories(m_Folder / "StreamingAssets/voice");
    // Written in binary mode, so that no byte of the samples or the header is changed on the way
    // to disk.
    std::ofstream(m_Folder / "StreamingAssets/voice/hello.wav", std::ios::binary) << SilentWav(4410, 2, 44100);
    auto* file = static_cast<LoadableAssetFile*>(m_Manager->FindOrCreateFile(Str("voice/hello.wav")));
    // Set before the request, since a file refuses flags once loading has begun. The next two
    // checks show that the flag took effect and that nothing is playable yet.
    file->AddLoadFlags(AssetFileLoadFlags::Streaming);
    ASSERT_TRUE(file->get_FileInfo()->get_IsStreaming());
    EXPECT_FALSE(file->get_IsLoadEndOrPlayable());
    m_Manager->RequestLoad(file, m_User);
    // Waits for either result, playable or complete, as a streamed clip could be used before its
    // end. The assertion after the loop then demands the complete one.
    for (int i = 0; i < 200 && !file->get_IsLoadEndOrPlayable() && m_Errors->_calls == 0; ++i)
    {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(file->get_IsLoadEnd()) << Utf8(file->get_LoadErrorMsg());
    EXPECT_EQ(file->get_StreamState(), LoadableAssetFile::kStreamLoaded);
    ASSERT_NE(file->get_Sound(), nullptr);
    EXPECT_EQ(file->get_Sound()->get_samples(), 4410);
    EXPECT_EQ(Utf8(file->get_Sound()->get_name()), "voice/hello.wav");
    // A clip counts four bytes for each sample of each channel, although the file stores two: 4410
    // * 2 * 4 = 35280.
    EXPECT_EQ(file->get_MemorySize(), 4410 * 2 * 4);
    EXPECT_TRUE(file->get_IsStreamPlayable());
    EXPECT_FALSE(file->get_IsPreloadPriority());
}

TEST_F(AssetFileLoadingTest, ASpriteOfNoTextureShowsTheWhiteTextureAndMipmapsAreWarnedOf)
{
    // The white texture that stands in for a missing one is among the built-in textures, so they
    // have to exist before the sprite is made.
    CreateBuiltinTextures();
    RovedEngine::Sprite* blank = ToolKit::CreateSprite(nullptr, 100.0f);
    ASSERT_TRUE(RovedEngine::Object::op_Implicit(blank));
    EXPECT_EQ(blank->get_texture(), RovedEngine::Texture2D::get_whiteTexture());
    EXPECT_EQ(m_Log.CountContaining("no texture"), 1u);

    // The last argument asks for mipmaps. The sprite is still made in the full 8 x 4 size; the
    // warning, which gives the texture's name, is all that differs.
    auto* mipmapped = ri2var::New<RovedEngine::Texture2D>(8, 4, RovedEngine::TextureFormat::ARGB32, true);
    mipmapped->set_name(Str("bg"));
    RovedEngine::Sprite* sprite = ToolKit::CreateSprite(mipmapped, 100.0f, RovedEngine::Vector2{0, 0});
    EXPECT_FLOAT_EQ(sprite->get_rect().width, 8.0f);
    EXPECT_FLOAT_EQ(sprite->get_rect().height, 4.0f);
    EXPECT_EQ(m_Log.CountContaining("SpriteHasMipmaps: bg"), 1u);
}

TEST_F(AssetFileLoadingTest, AStalledDownloadTimesOutAfterTenSecondsOfFramesWithoutProgress)
{
    m_Manager->_autoRetryCountOnDonwloadError = 0;
    m_Server.Route("/s/stalled.txt.zrdc", [](HttpExchange& exchange) { exchange.Stall(30.0); });
    AssetFile* file = m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str(m_Server.URL("/s/stalled.txt"))), m_User);
    for (int i = 0; i < 99; ++i)
        RunFrame(0.1);
    EXPECT_EQ(m_Errors->_calls, 0);
    for (int i = 0; i < 5 && m_Errors->_calls == 0; ++i)
        RunFrame(0.1);
    ASSERT_EQ(m_Errors->_calls, 1);
    std::string message = Utf8(file->get_LoadErrorMsg());
    // Only the whole seconds are compared, because the fraction depends on the frame that crosses
    // the limit. The message names the address really requested, with the ending for encoded
    // files.
    EXPECT_NE(message.find("timed out after 10."), std::string::npos) << message;
    EXPECT_NE(message.find("/s/stalled.txt.zrdc"), std::string::npos) << message;
}

TEST_F(AssetFileLoadingTest, ATricklingDownloadNeverTimesOut)
{
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    m_Manager->_autoRetryCountOnDonwloadError = 0;
    // 40 bytes at one every 30 ms take at least 1.2 seconds. With frames that stand for 4 seconds
    // each, three of them already exceed the limit of ten, so the load can only succeed if
    // arriving bytes start the count again.
    const std::string body(40, 'x');
    m_Server.Route("/s/slow.txt",
                   [body](HttpExchange& exchange)
                   {
                       exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n");
                       for (char c : body)
                       {
                           exchange.Stall(0.03);
                           // A failed write means that the other side no longer takes data, so the
                           // handler gives up instead of waiting through the rest of the body.
                           if (!exchange.Write(std::string(1, c)))
                               return;
                       }
                   });
    AssetFile* file = m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str(m_Server.URL("/s/slow.txt"))), m_User);
    // Each frame is 4 s of game time but only 60 ms of real time, in which bytes arrive.
    for (int i = 0; i < 200 && !file->get_IsLoadEnd() && m_Errors->_calls == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        RunFrame(4.0);
    }
    EXPECT_EQ(m_Errors->_calls, 0) << Utf8(m_Errors->_lastMessage);
    EXPECT_EQ(Utf8(file->get_Text()), body);
}

TEST_F(AssetFileLoadingTest, ABadCachedCopyIsDeletedAfterTheRetriesAndFetchedAgain)
{
    m_Server.RouteBytes("/s/story.txt.zrdc", Encoded("Fresh"));
    AssetFile* text = LoadUntilDone(m_Server.URL("/s/story.txt"));
    ASSERT_TRUE(text->get_IsLoadEnd());
    auto* loadable = static_cast<LoadableAssetFile*>(text);
    // The first load has stored the file, so this path exists and can be overwritten from outside,
    // as a damaged cache would be.
    std::string cachePath = Utf8(loadable->get_FileInfo()->get_CachePath());
    std::ofstream(cachePath, std::ios::trunc) << "garbage that does not decode";

    // The old manager still holds the decoded text in memory; only a new one reads the file from
    // disk.
    m_Manager = NewManager(AssetFileLoadType::Server);
    size_t before = m_Server.GetRequestCount();
    // The attempts with the cached copy come first and need frames before the server is asked,
    // hence the higher limit. They do not count as requests, so in the end there is just one more
    // than before.
    AssetFile* again = LoadUntilDone(m_Server.URL("/s/story.txt"), 400);
    EXPECT_EQ(Utf8(again->get_Text()), "Fresh") << Utf8(again->get_LoadErrorMsg());
    EXPECT_EQ(m_Errors->_calls, 0);
    EXPECT_EQ(m_Server.GetRequestCount(), before + 1);
}
TEST_F(AssetFileLoadingTest, StaticAssetsMatchByFileNameAndTheFirstOfAKindWins)
{
    auto* first = ri2var::New<RovedEngine::GameObject>(Str("hero"));
    auto* second = ri2var::New<RovedEngine::GameObject>(Str("hero"));
    // A different name stands first, so the result shows a match by name and not simply the first
    // entry. Of the two equal names the earlier one is taken.
    StaticAssetList* assets = m_Manager->get_StaticAssetManager()->get_Assets();
    assets->Add(ri2var::New<StaticAsset>(ri2var::New<RovedEngine::GameObject>(Str("villain"))));
    assets->Add(ri2var::New<StaticAsset>(first));
    assets->Add(ri2var::New<StaticAsset>(second));
    // The file name alone has to match: "x/hero.png" finds the object "hero" regardless of the
    // folder and the ending. The type of the file still comes from the ending, which is why the
    // check below expects a texture although the asset is a plain scene object.
    AssetFile* file = m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str("x/hero.png")), m_User);
    EXPECT_TRUE(file->get_IsLoadEnd()); // loaded from the start: nothing queued
    EXPECT_EQ(m_Manager->get_LoadingList()->get_Count(), 0);
    EXPECT_EQ(file->get_RovedObject(), first);
    EXPECT_EQ(file->get_FileType(), AssetFileType::Texture);
    EXPECT_EQ(m_Manager->FindOrCreateFile(Str("x/hero.png")), file);
    // This question is about the object itself and not its name: the second "hero" is in the list,
    // a newly made "hero" is not.
    EXPECT_TRUE(AssetFileManager::ContainsStaticAsset(second));
    EXPECT_FALSE(AssetFileManager::ContainsStaticAsset(ri2var::New<RovedEngine::GameObject>(Str("hero"))));
}
// A static asset is the file's sprite, texture or sound only when its class is
// exactly the engine's sprite, 2D texture or audio clip; any other object is only
// the file's object. A sprite is shown as it is.
TEST_F(AssetFileLoadingTest, StaticAssetsAreSpritesTexturesOrSoundsOnlyOfTheirExactClass)
{
    RegisterAudioInternalCalls(); // for the clip
    auto* room = ri2var::New<RovedEngine::Texture2D>(4, 2);
    room->set_name(Str("room"));
    auto* mirror = ri2var::New<RovedEngine::GameObject>(Str("mirror"));
    auto* bell = RovedEngine::AudioClip::Create(Str("bell"), 800, 1, 8000, false);
    bell->set_name(Str("bell"));
    // Pivot and scale differ from what GetSprite is asked for below (100 pixels a unit), so a
    // sprite made anew could not pass for this one.
    auto* flag = RovedEngine::Sprite::Create(room, RovedEngine::Rect{0, 0, 4, 2}, RovedEngine::Vector2{0, 1}, 50);
    ASSERT_NE(flag, nullptr);
    flag->set_name(Str("flag"));
    StaticAssetList* assets = m_Manager->get_StaticAssetManager()->get_Assets();
    // The casts give the four different types one common base, without which the list in braces
    // would have no type.
    for (RovedEngine::Object* asset : {static_cast<RovedEngine::Object*>(room), static_cast<RovedEngine::Object*>(mirror),
                                       static_cast<RovedEngine::Object*>(bell), static_cast<RovedEngine::Object*>(flag)})
        assets->Add(ri2var::New<StaticAsset>(asset));

    AssetFile* roomFile = m_Manager->FindOrCreateFile(Str("bg/room.png"));
    auto* roomTexture = ri2var::As<AdvEngineTexture>(roomFile->get_Texture());
    ASSERT_NE(roomTexture, nullptr);
    EXPECT_EQ(roomTexture->get_Texture2D(), room);
    EXPECT_EQ(roomFile->get_Sound(), nullptr);
    // The file keeps no sprite of its own for a texture. GetSprite makes one on request, and its
    // texture has to be the asset itself and not a copy.
    EXPECT_EQ(ri2var::As<DirectAssetFile>(roomFile)->get_Sprite(), nullptr);
    RovedEngine::Sprite* made = roomFile->GetSprite(nullptr, 100);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_texture(), room) << "a texture's file makes a sprite of it";

    AssetFile* flagFile = m_Manager->FindOrCreateFile(Str("ui/flag.png"));
    EXPECT_EQ(ri2var::As<DirectAssetFile>(flagFile)->get_Sprite(), flag);
    EXPECT_EQ(flagFile->GetSprite(nullptr, 100), flag) << "the sprite itself, with its own pivot and scale";
    EXPECT_EQ(flagFile->get_Texture(), nullptr);
    EXPECT_EQ(flagFile->get_RovedObject(), flag);
    flagFile->set_Version(7);
    EXPECT_EQ(flagFile->get_Version(), 7) << "a static file keeps the version it is given";
    EXPECT_EQ(flagFile->get_CacheVersion(), -1);
    // The asset is not loaded by the manager, so the file adds nothing to the memory that is
    // counted for loaded files.
    EXPECT_EQ(flagFile->get_MemorySize(), 0);

    AssetFile* mirrorFile = m_Manager->FindOrCreateFile(Str("bg/mirror.png"));
    EXPECT_EQ(mirrorFile->get_Texture(), nullptr);
    EXPECT_EQ(mirrorFile->get_Sound(), nullptr);
    EXPECT_EQ(mirrorFile->get_RovedObject(), mirror);

    AssetFile* bellFile = m_Manager->FindOrCreateFile(Str("se/bell.wav"));
    auto* bellSound = ri2var::As<EngineAudioClip>(bellFile->get_Sound());
    ASSERT_NE(bellSound, nullptr);
    EXPECT_EQ(bellSound->get_Clip(), bell);
    EXPECT_EQ(bellFile->get_Texture(), nullptr);
    EXPECT_EQ(bellFile->get_RovedObject(), bell);
}
// Files loaded for another one (a model's textures) are added and found through
// the file interface, once per path, and hold the file's load end until theirs.
TEST_F(AssetFileLoadingTest, SubFilesAreAddedAndListedThroughTheFileInterface)
{
    m_Manager = NewManager(AssetFileLoadType::ServerPure);
    m_Server.RouteBytes("/s/model.txt", "model");
    m_Server.RouteBytes("/s/skin.txt", "skin");
    AssetFile* model = LoadUntilDone(m_Server.URL("/s/model.txt"));
    ASSERT_TRUE(model->get_IsLoadEnd()) << Utf8(model->get_LoadErrorMsg());
    String* skinPath = Str(m_Server.URL("/s/skin.txt"));
    // Added twice under the same path, yet listed once. Adding it also takes back the load end
    // that the model had already reached: the file counts as loaded again only when the added one
    // is.
    model->AddSubFile(skinPath);
    model->AddSubFile(skinPath);
    ASSERT_EQ(model->get_SubFiles()->get_Count(), 1);
    AssetFile* skin = nullptr;
    ASSERT_TRUE(model->get_SubFiles()->TryGetValue(skinPath, skin));
    EXPECT_FALSE(model->get_IsLoadEnd());
    for (int i = 0; i < 200 && !model->get_IsLoadEnd(); ++i)
    {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Utf8(skin->get_Text()), "skin");

    // The same rules for a file that wraps an object directly. It is made without the manager, but
    // its added file still comes from the manager: the skin is already loaded there, so its text
    // is available without another frame.
    AssetFile* direct =
        ri2var::New<DirectAssetFile>(Str("game/model.txt"),
                                     m_Manager->get_Settings()->FindSettingByPath(Str("game/model.txt")), nullptr);
    direct->AddSubFile(skinPath);
    direct->AddSubFile(skinPath);
    ASSERT_EQ(direct->get_SubFiles()->get_Count(), 1);
    EXPECT_TRUE(direct->get_SubFiles()->TryGetValue(skinPath, skin));
    EXPECT_EQ(Utf8(skin->get_Text()), "skin");
}

TEST_F(AssetFileLoadingTest, WithoutACallbackTheCustomLoadManagerMakesNothingAndTheManagerMakesTheFile)
{
    CustomLoadManager* custom = m_Manager->GetCustomLoadManager();
    EXPECT_EQ(custom, m_Manager->get_gameObject()->GetComponent<CustomLoadManager>()); // added to the manager
    // Null means that the game has no file for this path, and the manager goes on to make its own.
    // That is the normal course as long as no callback is set.
    EXPECT_EQ(custom->CreateFile(Str("game/a.txt"), m_Manager->get_Settings(), nullptr), nullptr);
    AssetFile* file = m_Manager->FindOrCreateFile(Str("game/a.txt"));
    EXPECT_NE(ri2var::As<LoadableAssetFile>(file), nullptr);
}
TEST_F(AssetFileLoadingTest, TheGamesFileIsRegisteredUnderItsPathAndAPathItLeavesGetsTheManagersFile)
{
    auto* maker = ri2var::New<GameFileMaker>();
    m_Manager->GetCustomLoadManager()->set_FindCallback(
        ri2var::MakeDelegate<FindAssetFileCallback, &GameFileMaker::Make>(maker));
    auto* row = ri2var::New<StringGridRow>(nullptr, 3);

    AssetFile* own = m_Manager->FindOrCreateFile(Str("game/a.txt"), row);
    ASSERT_NE(ri2var::As<DirectAssetFile>(own), nullptr);
    EXPECT_EQ(maker->_lastSettings, m_Manager->get_Settings());
    EXPECT_EQ(maker->_lastRow, row);
    EXPECT_EQ(m_Manager->FindOrCreateFile(Str("game/a.txt")), own); // asked once, then known
    // The second request for the same path was answered from the files already known, so the game
    // was asked once. For a path that the game leaves the count rises as well, because asking is
    // the only way to find out.
    EXPECT_EQ(maker->_calls, 1);

    AssetFile* left = m_Manager->FindOrCreateFile(Str("story/b.txt"));
    EXPECT_NE(ri2var::As<LoadableAssetFile>(left), nullptr);
    EXPECT_EQ(maker->_calls, 2);

    // A static asset of the name comes first: the game is not asked.
    m_Manager->get_StaticAssetManager()->get_Assets()->Add(
        ri2var::New<StaticAsset>(ri2var::New<RovedEngine::GameObject>(Str("hero"))));
    // The path begins with "game/", so the callback would have made a file for it. The unchanged
    // count below shows that the static assets are looked at earlier.
    EXPECT_NE(ri2var::As<StaticAssetFile>(m_Manager->FindOrCreateFile(Str("game/hero.png"))), nullptr);
    EXPECT_EQ(maker->_calls, 2);
}
TEST_F(AssetFileLoadingTest, ProjectSettingsComeFromTheBootComponentAndServeAsTheDefaults)
{
    // The static instance may have been set before this test, so it is cleared for the search to
    // begin from nothing, and cleared again at the end.
    CustomProjectSetting::s_Instance = nullptr;
    // The empty result is not remembered. Once the boot component exists, the same call below
    // finds its settings.
    EXPECT_EQ(CustomProjectSetting::GetInstance(), nullptr); // no boot component: looked for again later
    EXPECT_EQ(LanguageManager::get_Instance(), nullptr);

    auto* setting = RovedEngine::ScriptableObject::CreateInstance<CustomProjectSetting>();
    auto* language = RovedEngine::ScriptableObject::CreateInstance<LanguageManager>(); // as a loaded asset
    auto* sorting = RovedEngine::ScriptableObject::CreateInstance<SortingDataAsset>();
    setting->set_LanguageManager(language);
    setting->set_SortingDataAsset(sorting);
    auto* boot = ri2var::New<RovedEngine::GameObject>(Str("Boot"))->AddComponent<BootCustomProjectSetting>();
    boot->set_CustomProjectSetting(setting);
    EXPECT_EQ(CustomProjectSetting::GetInstance(), setting);
    EXPECT_EQ(LanguageManager::get_Instance(), language);
    EXPECT_EQ(SortingDataAsset::get_Instance(), sorting);

    // An asset of their own wins; a destroyed one in the settings counts as none.
    auto* own = RovedEngine::ScriptableObject::CreateInstance<SortingDataAsset>();
    // An instance set directly takes precedence over the one in the project settings. Setting it
    // back to null makes the settings count again.
    SortingDataAsset::set_Instance(own);
    EXPECT_EQ(SortingDataAsset::get_Instance(), own);
    SortingDataAsset::set_Instance(nullptr);
    // Destroyed at once and not at the end of a frame, since no frame is run here. The settings
    // still refer to the object, and the getter has to treat it like a missing one.
    RovedEngine::Object::DestroyImmediate(language);
    EXPECT_EQ(LanguageManager::get_Instance(), nullptr);
    CustomProjectSetting::s_Instance = nullptr;
}

// Neither address has a route, so both downloads fail. With dummies switched on such a failure
// counts as a finished load: no callback, no further attempts, and therefore one request for each
// of the two files.
TEST_F(AssetFileLoadingTest, WithDummiesOnAFailedFileTakesTheDummyAndATableBecomesAnEmptyGrid)
{
    m_Manager->get_DummySettings()->_isUseDummy = true;
    m_Manager->get_DummySettings()->_text = Str("(missing)");
    AssetFile* text = LoadUntilDone(m_Server.URL("/s/gone.txt"));
    AssetFile* table = LoadUntilDone(m_Server.URL("/s/gone.csv"));
    EXPECT_EQ(m_Errors->_calls, 0);
    EXPECT_EQ(Utf8(text->get_Text()), "(missing)");
    ASSERT_NE(table->get_Csv(), nullptr);
    EXPECT_TRUE(table->get_IsLoadEnd());
    EXPECT_EQ(m_Server.GetRequestCount(), 2u); // no retries
}

// Bundled files: fetched through the engine's versioned bundle cache, the
// bundle's first asset is the file's object.
class BundledAssetFileTest : public AssetFileLoadingTest
{
protected:
    static void SetUpTestSuite()
    {
        AssetFileLoadingTest::SetUpTestSuite();
        RegisterAudioInternalCalls(); // the clip's properties
    }
    void SetUp() override
    {
        AssetFileLoadingTest::SetUp();
        EnsureLoadingTestSetup();
        m_Persistent = std::make_unique<ScopedPersistentManager>();
        // The library directory is a setting of the whole process: it is remembered here and put
        // back in TearDown.
        m_PreviousLibrary = GetLibraryDirectory();
        SetLibraryDirectory(m_Folder / "Library");
        // Drops a caching manager that earlier tests may have left, so that the bundle cache used
        // here is one made after the folder was changed.
        DestroyCachingManager();
        SetScriptingClassForClassID(ClassID::Object, ri2var::ClassOf<RovedEngine::Object>());
        SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
        SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
        SetScriptingClassForClassID(ClassID::AudioClip, ri2var::ClassOf<RovedEngine::AudioClip>());
        SetScriptingClassForClassID(ClassID::AssetBundle, ri2var::ClassOf<RovedEngine::AssetBundle>());
        m_Manager = NewManager(AssetFileLoadType::PerFileType);
        // Lists the types whose files are expected as bundles. This has to be done on the manager
        // just made, since its settings do not carry over from the one in the base SetUp.
        for (AssetFileType type : {AssetFileType::Text, AssetFileType::Texture, AssetFileType::Sound})
            m_Manager->get_Settings()->FindSettingByType(type)->set_DefaultConversion(AssetFileConversion::AssetBundle);
    }
    void TearDown() override
    {
        // The loading thread these loads started reads through the engine's
        // persistent manager: it finishes its work and ends while that manager
        // still exists, so no later test's operation meets a thread left behind.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        StopPreloadManager();
        DestroyPreloadManager();
        // Stopped before the cache is taken down, so no download is still being served. The base
        // TearDown calls Stop again, which makes no difference by then.
        m_Server.Stop();
        DestroyCachingManager();
        SetLibraryDirectory(m_PreviousLibrary);
        AssetFileLoadingTest::TearDown();
        // The persistent manager goes last, after everything that could still read through it.
        m_Persistent.reset();
    }
    // Serves a bundle of the description's lines under the path.
    void ServeBundle(const std::string& path, const std::string& lines)
    {
        // Parses the lines, builds the bundle as a file in the temporary folder and registers its
        // bytes as the answer. The file is named after the bundle's "name" line, so two bundles of
        // one test need different names. A failed assertion leaves only this helper: the test goes
        // on and then finds no route.
        BundleDescription description;
        std::string error;
        ASSERT_TRUE(ParseBundleDescription(lines, description, error)) << error;
        const std::string file = m_Folder / (description.name + ".bundle");
        uint32_t crc = 0;
        ASSERT_TRUE(BuildBundle(description, file, crc, error)) << error;
        std::ifstream input(file, std::ios::binary);
        m_Server.RouteBytes(path, std::string(std::istreambuf_iterator<char>(input), {}));
    }
    // The player loop's frames, which also feed bundle downloads and integrate
    // the bundles that cache lookups load; short frames,
    // so that the download's time-out counts real waiting.
    AssetFile* LoadBundled(const std::string& path)
    {
        AssetFile* file = m_Manager->RequestLoad(m_Manager->FindOrCreateFile(Str(path)), m_User);
        // Watches the state of this one file and not the error count, so an earlier error does not
        // end the wait. 5000 frames of 0.002 are ten seconds of frame time at most.
        for (int i = 0; i < 5000 && !file->get_IsLoadEnd() && !file->get_IsLoadError(); ++i)
        {
            // The downloads are fed first, then finished loading operations are taken over, and
            // then the manager's frame looks at the results, so that one pass of the loop can
            // carry a bundle as far as possible.
            WWWBundleStream::UpdateAll();
            GetPreloadManager().UpdatePreloading();
            RunFrame(0.002);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return file;
    }

    std::unique_ptr<ScopedPersistentManager> m_Persistent;
    std::string m_PreviousLibrary;
};

TEST_F(BundledAssetFileTest, TheFirstAssetIsTheTextTextureOrClipOfTheFilesType)
{
    ServeBundle("/b/story.txt", "name story\ntext story/story.txt Once upon a time\n");
    // Holds two assets with the texture first. The later check for a texture shows that the order
    // in the bundle decides, not a search for a suitable one.
    ServeBundle("/b/room.png", "name room\ntexture bg/room.png 8 4\ntext bg/room.txt not the first\n");
    ServeBundle("/b/bell.wav", "name bell\naudio se/bell.wav 2 22050\n");
    ServeBundle("/b/wrong.png", "name wrong\ntext bg/wrong.txt words\n");

    AssetFile* room = LoadBundled(m_Server.URL("/b/room.png"));
    ASSERT_TRUE(room->get_IsLoadEnd()) << Utf8(room->get_LoadErrorMsg());
    ASSERT_NE(room->get_Texture(), nullptr);
    EXPECT_EQ(room->get_Texture()->get_width(), 8);
    EXPECT_EQ(room->get_Texture()->get_height(), 4);
    // Both sides are powers of two already, so nothing is rounded up: 8 * 4 * 4 = 128.
    EXPECT_EQ(room->get_MemorySize(), 8 * 4 * 4);


    AssetFile* story = LoadBundled(m_Server.URL("/b/story.txt"));
    ASSERT_TRUE(story->get_IsLoadEnd()) << Utf8(story->get_LoadErrorMsg());
    EXPECT_EQ(Utf8(story->get_Text()), "Once upon a time");
    ASSERT_NE(story->get_Bytes(), nullptr);
    EXPECT_EQ(story->get_Bytes()->Length(), 16u);

    AssetFile* bell = LoadBundled(m_Server.URL("/b/bell.wav"));
    ASSERT_TRUE(bell->get_IsLoadEnd()) << Utf8(bell->get_LoadErrorMsg());
    auto* clip = ri2var::As<EngineAudioClip>(bell->get_Sound());
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->get_Clip(), nullptr);
    EXPECT_EQ(clip->get_Clip()->get_channels(), 2);
    EXPECT_EQ(clip->get_Clip()->get_frequency(), 22050);

    // A texture file whose bundle starts with a text asset, or whose download is
    // no bundle, has nothing to show: logged, and the load ends without retries.
    m_Server.RouteBytes("/b/plain.png", "no bundle at all");
    const struct
    {
        const char* path;
        const char* error;
    } empties[] = {
        {"/b/wrong.png", "The asset bundle's asset is not of the file's type: "},
        {"/b/plain.png", "The download is not an asset bundle: "},
    };
    for (const auto& c : empties)
    {
        SCOPED_TRACE(c.path);
        AssetFile* empty = LoadBundled(m_Server.URL(c.path));
        ASSERT_TRUE(empty->get_IsLoadEnd()) << Utf8(empty->get_LoadErrorMsg());
        EXPECT_FALSE(empty->get_IsLoadError());
        EXPECT_EQ(empty->get_Texture(), nullptr);
        EXPECT_EQ(m_Log.CountContaining(c.error + m_Server.URL(c.path)), 1u); // built once: no retry
        EXPECT_EQ(m_Errors->_calls, 0);
    }
}

// A list entry made from the engine's bundle manifest takes the bundle's hash and
// dependencies at version 0; only a changed hash raises the version, by one.
TEST_F(BundledAssetFileTest, AListEntryFromTheManifestTakesItsHashAndOnlyANewHashRaisesItsVersion)
{
    SetScriptingClassForClassID(ClassID::AssetBundleManifest, ri2var::ClassOf<RovedEngine::AssetBundleManifest>());
    auto* native = static_cast<::AssetBundleManifest*>(
        Object::CreateByClassID(ClassID::AssetBundleManifest, 0, kMemBaseObject, kCreateObjectDefault));
    // The numbers are the keys that join names and infos. "bg" depends on 1, which is "shared",
    // and that depends on 2, which is "core", so the direct dependencies of "bg" differ from the
    // complete ones.
    native->GetNames() = {{0, "bg"}, {1, "shared"}, {2, "core"}};
    native->GetInfos()[0] = {StringToHash128("0123456789abcdef0123456789abcdef"), {1}};
    native->GetInfos()[1] = {::Hash128(), {2}};
    auto* manifest = reinterpret_cast<RovedEngine::AssetBundleManifest*>(GetOrCreateScriptingWrapper(native));
    auto names = [](ri2var::Array<String*>* array)
    {
        std::vector<std::string> found;
        for (int32_t i = 0; array != nullptr && i < int32_t(array->Length()); ++i)
            found.push_back(Utf8(array->Data()[i]));
        return found;
    };

    // The null is cast to the dictionary type so that the compiler can choose the constructor. The
    // entry belongs to no list here.
    auto* entry = ri2var::New<ConvertFileInfo>(Str("bg"), manifest, static_cast<ConvertFileInfoDictionary*>(nullptr));
    EXPECT_EQ(entry->get_Version(), 0);
    EXPECT_EQ(Utf8(entry->get_Hash().ToString()), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(names(entry->get_DirectDependencies()), std::vector<std::string>{"shared"});
    // Contains the indirect dependency too, and lists "core" before "shared", although "shared" is
    // the nearer one.
    EXPECT_EQ(names(entry->get_AllDependencies()), (std::vector<std::string>{"core", "shared"}));

    // The return value tells whether anything changed. The same hash returns false and leaves the
    // version at 0; the new hash below gives 1, and repeating the call with it changes nothing
    // more.
    EXPECT_FALSE(entry->UpdateFromManifest(manifest));
    EXPECT_EQ(entry->get_Version(), 0);
    native->GetInfos()[0].hash = StringToHash128("fedcba9876543210fedcba9876543210");
    EXPECT_TRUE(entry->UpdateFromManifest(manifest));
    EXPECT_EQ(entry->get_Version(), 1);
    EXPECT_EQ(Utf8(entry->get_Hash().ToString()), "fedcba9876543210fedcba9876543210");
    EXPECT_FALSE(entry->UpdateFromManifest(manifest));
    EXPECT_EQ(entry->get_Version(), 1);
    DeleteObject(native);
}

TEST_F(AssetFileLoadingTest, ConvertFileListsFromStreamingAssetsGiveKnownFilesTheirVersions)
{
    // Bundled sounds and plain list files.
    m_Manager = NewManager(AssetFileLoadType::PerFileType);
    m_Manager->get_Settings()
        ->FindSettingByType(AssetFileType::Sound)
        ->set_DefaultConversion(AssetFileConversion::AssetBundle);
    // A port on which nobody listens: the voice file is looked up but never requested, and no
    // download could make up for a missing list entry.
    const std::string server = "http://127.0.0.1:" + std::to_string(ClosedLocalPort());
    AssetFile* voice = m_Manager->FindOrCreateFile(Str(server + "/snd/Voice.ogg"));
    // Checked before the list is loaded, so the later value can only come from the list. The file
    // object stays the same one throughout.
    EXPECT_EQ(voice->get_Version(), 0);

    auto* list = ri2var::New<ConvertFileList>(Str("lists/convert.bytes"));
    auto* dictionary = ri2var::New<ConvertFileInfoDictionary>(list, Str("iOS"));
    // The entry is called "voice" while the file is ".../snd/Voice.ogg": the match has to work
    // without the folder, the ending and the difference in case.
    auto* entry = ri2var::New<ConvertFileInfo>(Str("voice"), dictionary);
    entry->set_Version(6);
    dictionary->Add(entry);
    list->AddDictionary(dictionary);
    // Written by the list's own Write, so the file has exactly the form that the reading side
    // expects.
    std::vector<uint8_t> bytes =
        ToVector(BinaryBufferUtil::ToBuffer([list](BinaryWriter* writer) { list->Write(writer); }));
    std::filesystem::create_directories(m_Folder / "StreamingAssets/lists");
    std::ofstream(m_Folder / "StreamingAssets/lists/convert.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    String* paths[] = {Str("lists/convert.bytes")};
    AssetFileManager::LoadConvertFileLists(paths, 0);
    // The list loads like any other file over several frames, so its readiness has to be awaited
    // before versions can be expected.
    for (int i = 0; i < 50 && !AssetFileManager::IsConvertFileListReady(); ++i)
    {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(AssetFileManager::IsConvertFileListReady());
    EXPECT_EQ(voice->get_Version(), 6);
}
} // namespace LoadingTests

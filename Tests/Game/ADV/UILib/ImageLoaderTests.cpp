// The raw-image loader over files from a local test server (sized by its mode,
// one file held at a time, a file replaced while loading never shown) and the
// fading texture stream frame by frame: its phases, taps in them, the all-skip,
// items without picture, movies.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Zurad;
using RovedEngine::UI::RawImage;

namespace ImageLoaderTests
{
struct LoadCounter : System::Object
{
    int32_t _loads;
    void OnLoaded() { ++_loads; }
    static void Describe(ri2var::ClassBuilder<LoadCounter>& c)
    {
        using Self = LoadCounter;
        c.Name("ImageLoaderTests", "LoadCounter").RI2VAR_METHOD(OnLoaded);
    }
};

std::string Png(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    EXPECT_TRUE(EncodePNG(pixels.data(), width, height, width * 4, kTexFormatRGBA32, png));
    return std::string(png.begin(), png.end());
}

// ---- LoadRawImage ----

class LoadRawImageTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        AdvPlatform::Install(ri2var::New<AdvTests::FakePlatform>(Str(m_Folder.Path())));
        AssetFileManager::s_Instance = nullptr;
        m_Manager = ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
        m_Manager->get_Settings()->set_LoadType(AssetFileLoadType::ServerPure);
        m_Server.RouteBytes("/p/wide.png", Png(256, 128));
        m_Server.RouteBytes("/p/small.png", Png(16, 8));
        m_Server.Route("/p/slow.png",
                       [this, png = Png(32, 32)](HttpExchange& exchange)
                       {
                           while (!m_ReleaseSlow && !exchange.Stopping())
                               std::this_thread::sleep_for(std::chrono::milliseconds(2));
                           exchange.Respond(200, png);
                       });
        m_Counter = ri2var::New<LoadCounter>();
    }
    void TearDown() override
    {
        m_ReleaseSlow = true;
        m_Server.Stop();
        AssetFileManager::s_Instance = nullptr;
        AdvPlatform::Install(nullptr);
        UiLibTest::TearDown();
    }
    // A 50 x 50 raw image with the loader.
    LoadRawImage* MakeLoader()
    {
        RovedEngine::RectTransform* rect = SizedRect("Picture", CodeCanvas()->get_gameObject(), 50, 50);
        rect->get_gameObject()->AddComponent<RawImage>();
        auto* loader = rect->get_gameObject()->AddComponent<LoadRawImage>();
        loader->get_OnLoaded()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback, &LoadCounter::OnLoaded>(m_Counter));
        return loader;
    }
    String* Url(const char* path) { return Str(m_Server.URL(path)); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 300)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done())
                return true;
            RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static RovedEngine::Texture* Shown(LoadRawImage* loader) { return loader->get_CachedRawImage()->get_texture(); }
    static RovedEngine::Rect Size(LoadRawImage* loader)
    {
        return ri2var::As<RovedEngine::RectTransform>(loader->get_transform())->get_rect();
    }
    // The object's references that still hold a file (a released one is destroyed at the frame's end).
    static int32_t References(LoadRawImage* loader)
    {
        int32_t holding = 0;
        for (AssetFileReference* reference : *loader->get_gameObject()->GetComponents<AssetFileReference>())
            holding += reference->get_File() != nullptr ? 1 : 0;
        return holding;
    }

    TemporaryFolder m_Folder;
    TestHttpServer m_Server;
    std::atomic<bool> m_ReleaseSlow{false};
    AssetFileManager* m_Manager = nullptr;
    LoadCounter* m_Counter = nullptr;
};

TEST_F(LoadRawImageTest, TheSizeModeSizesTheImageOnceTheTextureShows)
{
    struct Case
    {
        LoadRawImageSizeSetting mode;
        bool fromGraphic;
        float width;
        float height;
        bool error;
    };
    for (const Case& c : {Case{LoadRawImageSizeSetting::None, false, 50, 50, false},
                          Case{LoadRawImageSizeSetting::TextureSize, false, 256, 128, false},
                          Case{LoadRawImageSizeSetting::GraphicScale, true, 128, 384, false},
                          Case{LoadRawImageSizeSetting::GraphicScale, false, 50, 50, true}})
    {
        SCOPED_TRACE(int(c.mode) * 10 + int(c.fromGraphic));
        m_Log.Clear();
        m_Counter->_loads = 0;
        LoadRawImage* loader = MakeLoader();
        loader->set_SizeSetting(c.mode);
        if (c.fromGraphic)
        {
            auto* graphic = ri2var::New<GraphicInfo>(Url("/p/wide.png"));
            graphic->set_Scale({0.5f, 3});
            loader->LoadGraphic(graphic);
            EXPECT_EQ(loader->get_GraphicInfo(), graphic);
        }
        else
            loader->LoadFile(Url("/p/wide.png"));
        ASSERT_TRUE(RunUntil([&] { return m_Counter->_loads > 0; }));
        ASSERT_NE(Shown(loader), nullptr);
        EXPECT_EQ(Shown(loader)->get_width(), 256);
        EXPECT_FLOAT_EQ(Size(loader).width, c.width);
        EXPECT_FLOAT_EQ(Size(loader).height, c.height);
        EXPECT_EQ(m_Log.CountContaining("needs a file loaded from a graphic setting entry"), c.error ? 1u : 0u);
        EXPECT_EQ(m_Counter->_loads, 1);
    }
}

TEST_F(LoadRawImageTest, OneFileIsHeldAtATimeAndTheSamePathIsNotLoadedAgain)
{
    LoadRawImage* loader = MakeLoader();
    loader->LoadFile(Url("/p/wide.png"));
    AssetFile* wide = loader->get_File();
    EXPECT_EQ(Shown(loader), nullptr);
    loader->LoadFile(Url("/p/wide.png")); // still loading: nothing new
    EXPECT_EQ(References(loader), 1);
    ASSERT_TRUE(RunUntil([&] { return m_Counter->_loads == 1; }));
    loader->LoadFile(Url("/p/wide.png"));
    RunFrame();
    EXPECT_EQ(m_Counter->_loads, 1);
    // The unconditional form loads it again and shows it again.
    loader->LoadTextureFile(Url("/p/wide.png"));
    EXPECT_EQ(References(loader), 1);
    EXPECT_EQ(m_Counter->_loads, 2);

    auto* wideTexture = ri2var::As<AdvEngineTexture>(wide->get_Texture())->get_Texture2D();
    loader->LoadFile(Url("/p/small.png"));
    EXPECT_EQ(References(loader), 1);
    EXPECT_EQ(Utf8(loader->get_Path()), m_Server.URL("/p/small.png"));
    ASSERT_TRUE(RunUntil([&] { return m_Counter->_loads == 3; }));
    EXPECT_EQ(Shown(loader)->get_width(), 16);
    // Nothing holds the first file any more: the manager unloads it.
    m_Manager->UnloadAllUnused();
    RunFrame();
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(wideTexture));
    EXPECT_TRUE(RovedEngine::Object::op_Implicit(Shown(loader)));

    loader->ClearFile();
    EXPECT_EQ(Shown(loader), nullptr);
    EXPECT_EQ(loader->get_File(), nullptr);
    EXPECT_EQ(References(loader), 0);
}

TEST_F(LoadRawImageTest, AFileReplacedWhileItLoadsIsNeverShown)
{
    LoadRawImage* loader = MakeLoader();
    loader->LoadFile(Url("/p/slow.png"));
    AssetFile* slow = loader->get_File();
    RunFrame();
    loader->LoadFile(Url("/p/small.png"));
    ASSERT_TRUE(RunUntil([&] { return m_Counter->_loads == 1; }));
    m_ReleaseSlow = true;
    ASSERT_TRUE(RunUntil([&] { return slow->get_IsLoadEnd(); }));
    RunFrame();
    EXPECT_EQ(m_Counter->_loads, 1);
    EXPECT_EQ(Shown(loader)->get_width(), 16);
}

// ---- FadeTextureStream ----

// Frames of an eighth of a second: every time the stream adds up is exact.
constexpr double kFrame = 0.125;

String* gMoviePath = nullptr;
int gMovies = 0;
bool FakeMovie(System::String* path, RovedEngine::Color*, RovedEngine::FullScreenMovieControlMode,
               RovedEngine::FullScreenMovieScalingMode)
{
    gMoviePath = path;
    ++gMovies;
    return true;
}

class FadeTextureStreamTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        RunFrame(kFrame);
        RovedEngine::RectTransform* rect = SizedRect("Logos", CodeCanvas()->get_gameObject(), 100, 100);
        rect->get_gameObject()->AddComponent<RovedEngine::CanvasRenderer>();
        m_Image = rect->get_gameObject()->AddComponent<RawImage>();
        m_Stream = rect->get_gameObject()->AddComponent<FadeTextureStream>();
        m_First = ri2var::New<RovedEngine::Texture2D>(4, 4);
        m_Second = ri2var::New<RovedEngine::Texture2D>(8, 8);
        gMovies = 0;
        m_PreviousMovie = RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell.load();
        RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell = &FakeMovie;
    }
    void TearDown() override
    {
        RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell = m_PreviousMovie;
        WrapperMoviePlayer::s_Instance = nullptr;
        WrapperMoviePlayer::s_IsPlaying = false;
        gMoviePath = nullptr;
        UiLibTest::TearDown();
    }
    FadeTextureStreamItem* Item(RovedEngine::Texture* texture, bool allowSkip = false)
    {
        auto* item = ri2var::New<FadeTextureStreamItem>();
        item->set_Texture(texture);
        item->set_AllowSkip(allowSkip);
        return item;
    }
    void SetItems(std::initializer_list<FadeTextureStreamItem*> items)
    {
        auto* array = ri2var::NewArray<FadeTextureStreamItem*>(items.size());
        std::copy(items.begin(), items.end(), array->Data());
        m_Stream->set_Items(array);
    }
    // Plays the stream; taps in the given frames (counted from 1); returns the frame
    // in which playing ended and records the frame each texture first showed in.
    int Play(std::initializer_list<int> tapFrames = {}, int maxFrames = 200)
    {
        m_FirstShown.clear();
        m_Stream->Play();
        RecordShown(0);
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            if (std::find(tapFrames.begin(), tapFrames.end(), frame) != tapFrames.end())
                m_Stream->OnPointerClick(nullptr); // the event system's Update of that frame
            RunFrame(kFrame);
            RecordShown(frame);
            if (!m_Stream->get_IsPlaying())
                return frame;
        }
        return -1;
    }
    void RecordShown(int frame)
    {
        RovedEngine::Texture* shown = m_Image->get_texture();
        if (shown != nullptr && !m_FirstShown.contains(shown))
            m_FirstShown[shown] = frame;
    }
    int ShownIn(RovedEngine::Texture* texture) { return m_FirstShown.contains(texture) ? m_FirstShown[texture] : -1; }
    float Alpha() { return m_Image->get_canvasRenderer()->GetColor().a; }

    RawImage* m_Image = nullptr;
    FadeTextureStream* m_Stream = nullptr;
    RovedEngine::Texture2D* m_First = nullptr;
    RovedEngine::Texture2D* m_Second = nullptr;
    std::map<RovedEngine::Texture*, int> m_FirstShown;
    decltype(RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell.load()) m_PreviousMovie = nullptr;
};

// A default item: the fade-in ends after the fifth frame (0.625 s > 0.5 s), the
// display after 25 more (3.125 s > 3 s), the fade-out waits 0.5 s (4 frames), and
// the stream goes on one frame later.
constexpr int kFadeInFrames = 5;
constexpr int kDisplayFrames = 25;
constexpr int kFadeOutFrames = 4;
constexpr int kDefaultItemFrames = kFadeInFrames + kDisplayFrames + kFadeOutFrames + 1;

TEST_F(FadeTextureStreamTest, ADefaultItemFadesInShowsAndFadesOutOnItsTimes)
{
    EXPECT_TRUE(m_Stream->get_AllowSkip());
    ASSERT_EQ(m_Stream->get_Items()->get_Length(), 1);
    FadeTextureStreamItem* item = m_Stream->get_Items()->Data()[0];
    EXPECT_FLOAT_EQ(item->get_FadeInTime(), 0.5f);
    EXPECT_FLOAT_EQ(item->get_Duration(), 3.0f);
    EXPECT_FLOAT_EQ(item->get_FadeOutTime(), 0.5f);
    item->set_Texture(m_First);

    m_Stream->Play();
    EXPECT_TRUE(m_Stream->get_IsPlaying());
    EXPECT_EQ(m_Image->get_texture(), m_First);
    EXPECT_LT(Alpha(), 1); // from transparent, the fade-in's first step taken
    int frame = 0;
    for (; frame < kFadeInFrames + 10; ++frame)
        RunFrame(kFrame);
    EXPECT_FLOAT_EQ(Alpha(), 1); // faded in, on display
    for (; m_Stream->get_IsPlaying() && frame < 100; ++frame)
        RunFrame(kFrame);
    EXPECT_EQ(frame, kDefaultItemFrames);
    EXPECT_FLOAT_EQ(Alpha(), 0);
}

TEST_F(FadeTextureStreamTest, ATapStartsTheFadeOutInItsFrameAndOneInTheFadeInSkipsTheDisplayToo)
{
    SetItems({Item(m_First)});
    struct Case
    {
        int tapFrame;
        int endFrame;
    };
    for (const Case& c : {Case{0, kDefaultItemFrames}, Case{kFadeInFrames + 4, kFadeInFrames + 4 + kFadeOutFrames + 1},
                          Case{2, 2 + kFadeOutFrames + 1}})
    {
        SCOPED_TRACE(c.tapFrame);
        EXPECT_EQ(Play({c.tapFrame}), c.endFrame);
    }
}

TEST_F(FadeTextureStreamTest, TapsSkipOnlyWhereTheStreamOrTheItemAllowsIt)
{
    m_Stream->set_AllowSkip(false);
    SetItems({Item(m_First), Item(m_Second, true)});
    // The first item ignores the tap; the second one (allowed) takes it.
    const int tap = kDefaultItemFrames + 10;
    EXPECT_EQ(Play({12, tap}), tap + kFadeOutFrames + 1);
    EXPECT_EQ(ShownIn(m_Second), kDefaultItemFrames);
}

TEST_F(FadeTextureStreamTest, AnAllSkipEndsTheSequenceAfterTheCurrentFadeOut)
{
    SetItems({Item(m_First), Item(m_Second)});
    const int tap = kFadeInFrames + 3;
    // Without it the next picture follows a frame after the fade-out.
    EXPECT_EQ(Play({tap}), tap + kFadeOutFrames + 1 + kDefaultItemFrames);
    EXPECT_EQ(ShownIn(m_Second), tap + kFadeOutFrames + 1);

    m_Stream->set_AllowAllSkip(true);
    EXPECT_EQ(Play({tap}), tap + kFadeOutFrames);
    EXPECT_EQ(ShownIn(m_Second), -1);
}

TEST_F(FadeTextureStreamTest, AnItemWithoutPictureOrMoviePassesAfterAFrame)
{
    auto* empty = Item(nullptr);
    auto* blank = Item(nullptr);
    blank->set_MoviePath(Str(""));
    SetItems({empty, blank, Item(m_First)});
    EXPECT_EQ(Play(), 2 + kDefaultItemFrames);
    EXPECT_EQ(ShownIn(m_First), 2);
}

TEST_F(FadeTextureStreamTest, AMovieItemPlaysAndATapCancelsItAndEndsAnAllSkip)
{
    ri2var::New<RovedEngine::GameObject>(Str("Movie"))->AddComponent<WrapperMoviePlayer>();
    auto* movie = Item(nullptr);
    movie->set_MoviePath(Str("opening.mp4"));
    SetItems({movie, Item(m_First)});
    // Untouched, the movie ends by itself and the picture follows.
    EXPECT_GT(Play(), kDefaultItemFrames);
    EXPECT_EQ(gMovies, 1);
    EXPECT_EQ(Utf8(gMoviePath), "opening.mp4");
    EXPECT_GT(ShownIn(m_First), 0);

    // Held here, the movie plays until the tap cancels it.
    m_Stream->set_AllowAllSkip(true);
    m_Stream->Play();
    WrapperMoviePlayer::s_Instance->StopAllCoroutines();
    RunFrame(kFrame);
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_TRUE(WrapperMoviePlayer::get_IsPlaying());
    EXPECT_TRUE(m_Stream->get_IsPlaying());
    m_Stream->OnPointerClick(nullptr);
    RunFrame(kFrame);
    EXPECT_FALSE(WrapperMoviePlayer::get_IsPlaying());
    EXPECT_FALSE(m_Stream->get_IsPlaying());
}

TEST_F(FadeTextureStreamTest, WithoutARawImageTheStreamFailsWithANullReference)
{
    auto* bare = RectObject("Bare", CodeCanvas()->get_gameObject())->AddComponent<FadeTextureStream>();
    bare->Play();
    EXPECT_EQ(m_Log.CountContaining("NullReferenceException"), 1u);
}
} // namespace ImageLoaderTests

// Temporary render textures: sizes from the camera, reuse by description and the
// deletion of textures left unused.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
// Textures as records: what was made, under which name, and what was deleted.
class RecordingTextureProvider : public RenderTextureProvider
{
public:
    int32_t Create(const RenderTextureDescription& description, const std::string& name, bool) override
    {
        // IDs start at 1001 and are never given out twice. None can be 0, which the pool returns
        // for a refused request, and a new texture cannot be mistaken for a reused one.
        const int32_t id = ++m_NextID;
        made[id] = description;
        names[id] = name;
        return id;
    }
    // Destroyed textures keep their record in made, so both sets must be consulted. A test can
    // also add an ID to destroyed itself to imitate a deletion the pool did not make.
    bool Exists(int32_t id) const override { return made.count(id) != 0 && destroyed.count(id) == 0; }
    void PrepareForReuse(int32_t id, uint8_t, bool discard) override
    {
        if (discard)
            discarded.insert(id);
    }
    void Destroy(int32_t id) override { destroyed.insert(id); }
    uint32_t GetDefaultFormat() const override { return 0; }
    uint32_t GetDefaultHDRFormat() const override { return 2; }
    bool IsLinearColorSpace() const override { return false; }

    std::map<int32_t, RenderTextureDescription> made;
    std::map<int32_t, std::string> names;
    std::set<int32_t> destroyed;
    std::set<int32_t> discarded;

private:
    int32_t m_NextID = 1000;
};

class RenderTexturePoolTest : public RenderingTest
{
protected:
    // The tests work on a pool of their own. The provider must be set before the first request, as
    // the pool makes its textures through it.
    void SetUp() override
    {
        RenderingTest::SetUp();
        m_Pool.SetProvider(&m_Provider);
    }
    // The remaining arguments are always 0, so two requests made through this helper can differ
    // only in size, flags and anti-aliasing.
    int32_t Get(int32_t width, int32_t height, uint32_t flags = 0, uint32_t antiAliasing = 1)
    {
        return m_Pool.GetTemporary(width, height, 0, 0, flags, 0, 0, antiAliasing);
    }
    // Declared before the pool and therefore destroyed after it, because the pool keeps the
    // provider's address.
    RecordingTextureProvider m_Provider;
    RenderTexturePool m_Pool;
};
} // namespace

// A request without a usable size is answered from the current camera, and refused with 0 when
// there is no such camera.
TEST_F(RenderTexturePoolTest, SizesBelowOneComeFromTheCurrentCamera)
{
    EXPECT_EQ(0, Get(0, 0)) << "no current camera";
    Camera& camera = MakeCamera("Main");
    camera.SetTargetTexture(MakeRenderTexture(1024, 768).GetInstanceID());
    GetRenderManager().SetCurrentCamera(&camera);
    // Zero asks for the camera's full size, and a negative number divides it: -2 turns 1024x768
    // into 512x384. One size below one is enough to replace both, so 300x0 gives 1024x768 and the
    // 300 is dropped.
    const struct
    {
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    } cases[] = {{0, 0, 1024, 768}, {-2, -2, 512, 384}, {300, 0, 1024, 768}};
    for (const auto& test : cases)
    {
        const int32_t id = Get(test.width, test.height);
        ASSERT_NE(0, id);
        EXPECT_EQ(test.expectedWidth, m_Provider.made[id].width) << test.width;
        EXPECT_EQ(test.expectedHeight, m_Provider.made[id].height) << test.height;
    }
    EXPECT_EQ(0, Get(0, 0, RenderTexturePool::kRequestCube)) << "cubes need a size";
    // The camera belongs to this test, so the manager must not keep it as the current one.
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A released texture is handed out again only for a request with the same description; while it is
// taken, or when the description differs, a new one is made.
TEST_F(RenderTexturePoolTest, EqualRequestsReuseReleasedTexturesAndOthersMakeNewOnes)
{
    const int32_t first = Get(256, 256);
    m_Pool.ReleaseTemporary(first);
    EXPECT_EQ(first, Get(256, 256));
    m_Pool.ReleaseTemporary(first);
    // The first texture is free at this point, so the sample count of 4 is all that keeps it from
    // being reused. The name carries a running number, 2 for the second texture made, and the
    // size.
    const int32_t multisampled = Get(256, 256, 0, 4);
    EXPECT_NE(first, multisampled);
    EXPECT_EQ("TempBuffer 2 256x256", m_Provider.names[multisampled]);

    // A reused texture asked without surfaces has its contents discarded.
    EXPECT_EQ(first, Get(256, 256, RenderTexturePool::kRequestDeferSurfaces));
    EXPECT_EQ(1u, m_Provider.discarded.count(first));

    EXPECT_EQ(0, Get(256, 256, 0, 3)) << "anti-aliasing 3";
    EXPECT_EQ(0, Get(100, 100, RenderTexturePool::kRequestCube)) << "not a power of two";
    // The same kind of request as the refused one, but 128 is a power of two. This texture stays
    // taken until the end of the test.
    EXPECT_NE(0, Get(128, 128, RenderTexturePool::kRequestCube));

    LogCapture log;
    // The first release is valid. The repeated one and the unknown ID are each refused with a
    // message, which makes two, and the free count of 1 shows that the repeat did not enter the
    // texture a second time.
    m_Pool.ReleaseTemporary(first);
    m_Pool.ReleaseTemporary(first);
    m_Pool.ReleaseTemporary(12345);
    EXPECT_EQ(2u, log.CountContaining("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(1, m_Pool.GetFreeCount());
    m_Pool.ReleaseAll();
}

TEST_F(RenderTexturePoolTest, TexturesTakenAndReleasedEveryFrameCostNoHeapBlock)
{
    // Two masks and an effect's target each frame, released in another order
    // than taken, the frame's collection between: after the first frames the
    // pool's own records must not allocate.
    auto frame = [this]
    {
        // The two masks are equal requests, but the first is still taken when the second is made,
        // so they need separate textures. With the effect's target that makes three.
        const int32_t mask = Get(256, 256), effect = Get(128, 64), second = Get(256, 256);
        m_Pool.ReleaseTemporary(second);
        m_Pool.ReleaseTemporary(mask);
        m_Pool.ReleaseTemporary(effect);
        m_Pool.CollectGarbage(15);
    };
    // The first frames make the textures and let the pool's records grow to the size they need.
    for (int warm = 0; warm < 3; ++warm)
        frame();
    // The counter belongs to the calling thread, so allocations on other threads do not disturb
    // the comparison.
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int steady = 0; steady < 20; ++steady)
        frame();
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
    EXPECT_EQ(3, m_Pool.GetFreeCount());
    EXPECT_EQ(0, m_Pool.GetTakenCount());
    // The 23 frames exceed the age limit of 15, yet no texture was replaced. The age must
    // therefore start over when a texture is used again.
    EXPECT_EQ(3u, m_Provider.made.size());
    m_Pool.ReleaseAll();
}

// Each collection makes a free texture one older, and the age must exceed the limit: 15 calls with
// a limit of 15 leave it alive, and the sixteenth deletes it.
TEST_F(RenderTexturePoolTest, FreeTexturesAreDeletedWhenTheirAgeExceedsTheThreshold)
{
    const int32_t id = Get(64, 64);
    m_Pool.ReleaseTemporary(id);
    for (int frame = 1; frame <= 15; ++frame)
        m_Pool.CollectGarbage(15);
    EXPECT_EQ(0u, m_Provider.destroyed.count(id)) << "age 15";
    m_Pool.CollectGarbage(15);
    EXPECT_EQ(1u, m_Provider.destroyed.count(id)) << "age 16";
    EXPECT_EQ(0, m_Pool.GetFreeCount());

    // A free texture someone else deleted is never handed out again.
    const int32_t other = Get(32, 32);
    m_Pool.ReleaseTemporary(other);
    // Marks the texture as gone without telling the pool, which still has it among the free ones.
    // The pool has to ask the provider whether it exists before handing it out.
    m_Provider.destroyed.insert(other);
    EXPECT_NE(other, Get(32, 32));
    m_Pool.ReleaseAll();
}

TEST_F(RenderTexturePoolTest, TheEnginePoolMakesNamedRenderTexturesAndDeletesThemAtTheEnd)
{
    // Needed before the engine's own pool is used; from here on its textures are real objects that
    // can be found by instance ID.
    InstallCameraRenderTargetHooks();
    RenderTexturePool& pool = GetRenderTexturePool();
    const int32_t id = pool.GetTemporary(64, 32, 0, RenderTexturePool::kColorFormatDefault,
                                         RenderTexturePool::kRequestDeferSurfaces, 0, 0, 1);
    auto* texture = static_cast<RenderTexture*>(DereferenceInstanceID(id));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(64, texture->GetDataWidth());
    EXPECT_EQ(32, texture->GetDataHeight());
    // A result of 0 from this search means that the name starts with the prefix.
    EXPECT_EQ(0u, std::string(texture->GetName()).rfind("TempBuffer ", 0)) << texture->GetName();
    pool.ReleaseTemporary(id);
    RemoveCameraRenderTargetHooks(); // releases everything
    EXPECT_EQ(nullptr, DereferenceInstanceID(id));
}

// The sampler settings are not part of a request, so the pool must reset them itself, or the next
// user would get the filtering, wrap mode and bias of the last one.
TEST_F(RenderTexturePoolTest, AReusedEngineTemporaryForgetsItsLastUsersSampler)
{
    InstallCameraRenderTargetHooks();
    RenderTexturePool& pool = GetRenderTexturePool();
    auto get = [&pool](uint32_t flags)
    {
        return static_cast<RenderTexture*>(DereferenceInstanceID(
            pool.GetTemporary(64, 64, 0, RenderTexturePool::kColorFormatDefault, flags, 0, 0, 1)));
    };
    RenderTexture* texture = get(RenderTexturePool::kRequestDeferSurfaces);
    ASSERT_NE(nullptr, texture);
    // A render loop's depth texture, point filtered; a script's repeat and bias.
    texture->SetFilterMode(0);
    texture->SetAnisoLevel(5);
    texture->SetWrapMode(0);
    texture->GetSettings().m_MipBias = 2.0f;
    pool.ReleaseTemporary(texture->GetInstanceID());

    RenderTexture* reused = get(RenderTexturePool::kRequestDeferSurfaces);
    // It must be the same object; a newly made texture would have the default settings anyway and
    // prove nothing.
    ASSERT_EQ(reused, texture);
    const GLTextureSettings& settings = reused->GetSettings();
    EXPECT_EQ(1, settings.m_FilterMode);
    EXPECT_EQ(0, settings.m_Aniso);
    EXPECT_EQ(0.0f, settings.m_MipBias);
    EXPECT_EQ(1, settings.m_WrapMode);
    EXPECT_TRUE(reused->GetScriptHint()) << "the request's deferred-surfaces flag";
    pool.ReleaseTemporary(reused->GetInstanceID());
    // The hint follows the latest request: without the flag it must be cleared, although the
    // request before had set it.
    EXPECT_FALSE(get(0)->GetScriptHint());
    // The last texture was not released by hand; removing the hooks takes care of it.
    RemoveCameraRenderTargetHooks();
}

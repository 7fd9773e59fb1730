// What scripts reach of cameras, renderers, render textures and culling groups
// through their managed classes.
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/Textures/RenderTexture.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Adds the managed side to the rendering fixture, so that a test can make a native camera, take
// its script object through Managed and compare what the two report.
class CameraBindingsTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        // The runtime has to be running before a managed class can be asked for, and the class
        // must be tied to the camera's class ID before a wrapper is made for a camera.
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(ClassID::Camera, ri2var::ClassOf<RovedEngine::Camera>());
        RenderingTest::SetUp();
    }
    // The wrapper is made on the first request and found again afterwards, so the tests can
    // compare wrappers by pointer. The cast holds because SetUp tied ClassID::Camera to this
    // managed class.
    static RovedEngine::Camera* Managed(Camera& camera)
    {
        return reinterpret_cast<RovedEngine::Camera*>(GetOrCreateScriptingWrapper(&camera));
    }
};

} // namespace

TEST_F(CameraBindingsTest, ScriptsReadCameraSettingsAndTheCameraLists)
{
    Camera& main = MakeCamera("Main", 2.0f);
    Camera& offscreen = MakeCamera("Offscreen", -3.0f);
    // The target texture is what makes this camera an off-screen one. It has the lower depth of
    // the two, yet the list below still puts Main first.
    offscreen.SetTargetTexture(MakeRenderTexture(64, 64).GetInstanceID());
    RovedEngine::Camera* managed = Managed(main);
    ASSERT_NE(nullptr, managed);
    EXPECT_FLOAT_EQ(2.0f, managed->get_depth());
    EXPECT_FLOAT_EQ(0.3f, managed->get_nearClipPlane());
    // All 32 bits set: the camera draws every layer.
    EXPECT_EQ(-1, managed->get_cullingMask());
    EXPECT_EQ(1, managed->get_clearFlags());
    managed->set_orthographicSize(9.0f);
    EXPECT_FLOAT_EQ(9.0f, main.GetOrthographicSize());

    // The right half of the screen. Its pixel rectangle starts at 500 and is 500 wide, so the
    // screen is 1000 pixels wide.
    RovedEngine::Rect half{0.5f, 0.0f, 0.5f, 1.0f};
    managed->set_rect(half);
    const RovedEngine::Rect pixels = managed->get_pixelRect();
    EXPECT_FLOAT_EQ(500.0f, pixels.x);
    EXPECT_FLOAT_EQ(500.0f, pixels.width);
    // Viewport coordinates are relative to the camera's own rectangle: (750 - 500) / 500 = 0.5.
    // The z value is a distance and passes through unchanged.
    const RovedEngine::Vector3 viewport = managed->ScreenToViewportPoint(RovedEngine::Vector3{750.0f, 250.0f, 4.0f});
    EXPECT_FLOAT_EQ(0.5f, viewport.x);
    EXPECT_FLOAT_EQ(4.0f, viewport.z);
    // The point is the middle of the viewport, so the ray runs straight ahead along z.
    const RovedEngine::Ray ray = managed->ScreenPointToRay(RovedEngine::Vector3{750.0f, 250.0f, 0.0f});
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-4f);
    // This player has no physics module: casts miss.
    EXPECT_EQ(nullptr, managed->RaycastTry(ray, 100.0f, -1));
    EXPECT_EQ(nullptr, managed->RaycastTry2D(ray, 100.0f, -1));

    // On-screen cameras first, then off-screen ones; the slots after them nulled.
    EXPECT_EQ(2, RovedEngine::Camera::get_allCamerasCount());
    auto* all = ri2var::NewArray<RovedEngine::Camera*>(3);
    // Filled beforehand so that the nulling of the unused slot can be seen.
    all->Data()[2] = managed;
    ASSERT_EQ(2, RovedEngine::Camera::GetAllCameras(all));
    EXPECT_EQ(managed, all->Data()[0]);
    EXPECT_EQ(Managed(offscreen), all->Data()[1]);
    EXPECT_EQ(nullptr, all->Data()[2]);
    // One slot too few is refused before anything is written; no array at all too.
    auto* one = ri2var::NewArray<RovedEngine::Camera*>(1);
    // The whole text is compared, exception type included, so a change of wording in the managed
    // class shows up here.
    EXPECT_EQ("System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of "
              "cameras. Use Camera.allCamerasCount to get the needed size.",
              ManagedExceptionOf([&] { RovedEngine::Camera::GetAllCameras(one); }));
    EXPECT_EQ(nullptr, one->Data()[0]);
    // This exception carries no message of its own, which the helper shows as (null).
    EXPECT_EQ("System.NullReferenceException: (null)",
              ManagedExceptionOf([] { RovedEngine::Camera::GetAllCameras(nullptr); }));
}

namespace
{
// A physics raycast that keeps what it was asked.
struct RecordingRaycast final : IRaycast
{
    // Both lists grow by one entry in each Raycast call, so equal indices describe the same cast.
    std::vector<Vector3f> directions;
    std::vector<uint32_t> masks;
    // The batch, sorted and all-hits forms record nothing; a camera cast that went through one of
    // them would look like no cast at all.
    int32_t RaycastBatch(const RaycastSegment*, int32_t, dynamic_array<RaycastBatchHit>&, uint32_t, bool, int32_t,
                         int32_t, bool) override
    {
        return 0;
    }
    void RaycastSorted(const RaycastSegment*, uint8_t*, int32_t, Collider* const*, int32_t) override {}
    bool Raycast(const Vector3f&, const Vector3f& unitDirection, RaycastHit&, uint32_t layerMask, int32_t,
                 float) override
    {
        directions.push_back(unitDirection);
        masks.push_back(layerMask);
        // Reports a miss and leaves the hit unfilled. RaycastTry therefore returns null whether or
        // not a cast went out, and the lists are what tells the two apart.
        return false;
    }
    void RaycastAll(const Vector3f&, const Vector3f&, uint32_t, int32_t, float, dynamic_array<RaycastHit>&) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
};
} // namespace

// A cast goes out with a unit direction over the layers the camera draws and
// sends events to, less layer 2, whatever layer mask the caller passes; a distance
// below the float epsilon or a direction of no length casts nothing.
TEST_F(CameraBindingsTest, CameraCastsTakeAUnitDirectionAndRefuseEmptyRays)
{
    Camera& camera = MakeCamera("Main");
    // Bits 0 to 7 without bit 3. Taking away layer 2 as well, 0xF7 less 0x04, leaves the 0xF3
    // expected at the end; the mask 0x1 passed by the caller plays no part.
    camera.SetCullingMask(0xF7);
    RovedEngine::Camera* managed = Managed(camera);
    RecordingRaycast raycast;
    IRaycast* previous = GetIRaycast();
    // The interface is global and the recorder lives on this stack frame, so the previous one has
    // to go back before the test returns. That happens ahead of the first ASSERT, which could
    // leave early.
    SetIRaycast(&raycast);
    struct Case
    {
        RovedEngine::Vector3 direction;
        float distance;
        bool casts;
    };
    // Each refused case fails for one reason. The second has a direction of length 5 but a
    // distance of 1e-7, just under the float epsilon of about 1.19e-7. The third has distance
    // enough, but its length of 1e-6 counts as none, as does the zero vector.
    const Case cases[] = {
        {{0.0f, 0.0f, 4.0f}, 100.0f, true},
        {{0.0f, 3.0f, 4.0f}, 1e-7f, false},
        {{0.0f, 0.0f, 1e-6f}, 100.0f, false},
        {{0.0f, 0.0f, 0.0f}, 100.0f, false},
    };
    for (const Case& entry : cases)
    {
        RovedEngine::Ray ray;
        ray.origin = RovedEngine::Vector3{0.0f, 0.0f, 0.0f};
        ray.direction = entry.direction; // as stored data may carry it, not normalised
        const size_t before = raycast.directions.size();
        EXPECT_EQ(managed->RaycastTry(ray, entry.distance, 0x1), nullptr);
        // Growth of the list is compared, not its size, because the recorder is shared by all the
        // cases.
        EXPECT_EQ(raycast.directions.size() > before, entry.casts) << entry.direction.z << " " << entry.distance;
    }
    SetIRaycast(previous);
    ASSERT_EQ(raycast.directions.size(), 1u);
    // The length of 4 is gone: the direction was normalised before it went out.
    EXPECT_FLOAT_EQ(raycast.directions[0].z, 1.0f);
    EXPECT_EQ(raycast.masks[0], 0xF3u);
}

TEST_F(CameraBindingsTest, TheMainCameraIsTheFirstEnabledOneTaggedSo)
{
    constexpr uint32_t kMainCameraTag = 5; // "MainCamera"
    EXPECT_EQ(nullptr, RovedEngine::Camera::get_main());
    Camera& disabled = MakeCamera("Disabled");
    // Carries the right tag and was made first, but being disabled it has to be passed over.
    disabled.SetEnabled(false);
    disabled.GetGameObject().SetTag(kMainCameraTag);
    MakeCamera("Untagged");
    Camera& main = MakeCamera("Main");
    main.GetGameObject().SetTag(kMainCameraTag);
    EXPECT_EQ(Managed(main), RovedEngine::Camera::get_main());
    main.SetEnabled(false);
    // The tagged cameras are now both disabled. There is no fallback to the enabled one without
    // the tag.
    EXPECT_EQ(nullptr, RovedEngine::Camera::get_main());
}

namespace
{
// The listeners are static functions with no object to keep results in, so they write here. A test
// clears the list before it fires events.
std::vector<std::string> gHeard;

// A managed class whose static methods can be bound to camera delegates. Describe declares the
// class and both methods to the runtime; a further listener method has to be added there as well.
struct CameraListener : System::Object
{
    static void Heard(const char* name, RovedEngine::Camera* camera)
    {
        // Notes who was called and whether a camera came along, for example "first camera".
        gHeard.push_back(std::string(name) + (camera != nullptr ? " camera" : " null"));
    }
    static void First(RovedEngine::Camera* camera) { Heard("first", camera); }
    static void Second(RovedEngine::Camera* camera) { Heard("second", camera); }
    static void Describe(ri2var::ClassBuilder<CameraListener>& c)
    {
        using Self = CameraListener;
        c.Name("CameraTests", "CameraListener").RI2VAR_METHOD(First).RI2VAR_METHOD(Second);
    }
};
} // namespace

TEST_F(CameraBindingsTest, CombinedListenersRunInTheOrderTheyWereCombined)
{
    using RovedEngine::Camera;
    Camera::FireOnPreRender(nullptr); // nobody listens: nothing happens
    // Combine works on plain delegates, so its result is cast back to the callback type. The first
    // argument's listeners come first when the combined delegate is called.
    Camera::preRenderCallback = reinterpret_cast<RovedEngine::CameraEventCallback*>(System::Delegate::Combine(
        ri2var::MakeDelegate<RovedEngine::CameraEventCallback, &CameraListener::First>(),
        ri2var::MakeDelegate<RovedEngine::CameraEventCallback, &CameraListener::Second>()));
    Camera* managed = Managed(MakeCamera("Main"));
    gHeard.clear();
    Camera::FireOnPreRender(managed);
    // The pre-cull and post-render events have no listener here. If either reached the pre-render
    // callback, the list would hold more than two entries.
    Camera::FireOnPreCull(managed);
    Camera::FireOnPostRender(managed);
    // The callback is a static field and outlives the test; left set, it would go on hearing
    // cameras in later tests.
    Camera::preRenderCallback = nullptr;
    EXPECT_EQ((std::vector<std::string>{"first camera", "second camera"}), gHeard);
}

namespace
{
// Extends the camera fixture to renderers and materials. It ties both classes to their managed
// ones, because reading a renderer's material from a script hands out a material wrapper too.
class RendererBindingsTest : public CameraBindingsTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it starts the runtime that the class lookups below need.
        CameraBindingsTest::SetUp();
        SetScriptingClassForClassID(ClassID::Renderer, ri2var::ClassOf<RovedEngine::Renderer>());
        SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    }
    // Takes a material through creation, defaults and awake before naming it, as an object made
    // from code. Its ID goes into m_Assets, like those of the instances the tests cause to be
    // made.
    Material& MakeMaterial(const char* name)
    {
        auto* material = static_cast<Material*>(
            Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->ResetToDefaults();
        material->AwakeAfterLoad(kAwakeFromCode);
        material->SetName(name);
        m_Assets.push_back(material->GetInstanceID());
        return *material;
    }
    // This overload hides the camera version of the base class, so inside these tests Managed
    // takes a renderer.
    static RovedEngine::Renderer* Managed(Renderer& renderer)
    {
        return reinterpret_cast<RovedEngine::Renderer*>(GetOrCreateScriptingWrapper(&renderer));
    }
};
} // namespace

TEST_F(RendererBindingsTest, SortingOrderKeepsSixteenBitsAndMovesTheSortKey)
{
    struct Case
    {
        int32_t written;
        int32_t read;
        // The lower half of the sort key is the order kept in 16 bits plus 32768, which makes
        // negative orders compare below positive ones as unsigned numbers.
        uint32_t sortKeyLow;
    };
    // Taking 70000: less 65536 it reads back as 4464, and 4464 + 32768 = 37232, which is 0x9170.
    // 32768 is one past the largest 16-bit value and wraps to -32768, so its key half is 0. For -1
    // the half is 32767, or 0x7FFF.
    const Case cases[] = {
        {70000, 4464, 0x9170}, {-32768, -32768, 0x0000}, {32767, 32767, 0xFFFF}, {32768, -32768, 0x0000}, {-1, -1, 0x7FFF},
    };
    TestRenderer& renderer = MakeRenderer("Sorted", Vector3f{0.0f, 0.0f, 0.0f});
    RovedEngine::Renderer* managed = Managed(renderer);
    ASSERT_NE(nullptr, managed);
    for (const Case& c : cases)
    {
        managed->set_sortingOrder(c.written);
        EXPECT_EQ(c.read, managed->get_sortingOrder()) << c.written;
        // The upper half stays at 0x8000 because the sorting layer is not changed by any of these
        // writes.
        EXPECT_EQ(0x80000000u | c.sortKeyLow, renderer.GetSortKey()) << c.written;
    }
    EXPECT_EQ(0, managed->get_sortingLayerID());
    // A null name is accepted and leaves the renderer on layer 0.
    managed->set_sortingLayerName(nullptr);
    EXPECT_EQ(0, managed->get_sortingLayerID());
}

TEST_F(RendererBindingsTest, MaterialsAreMadeTheRenderersOwnOnce)
{
    TestRenderer& renderer = MakeRenderer("Drawn", Vector3f{0.0f, 0.0f, 0.0f});
    Material& shared = MakeMaterial("Shared");
    // Both slots hold the same shared material, so the test can show that each slot gets an
    // instance of its own and not one between them.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(0, shared.GetInstanceID());
    renderer.SetMaterial(1, shared.GetInstanceID());
    RovedEngine::Renderer* managed = Managed(renderer);

    RovedEngine::Material* first = managed->get_material();
    ASSERT_NE(nullptr, first);
    // Asking for the material has replaced the ID in slot 0, so this now reads the instance and no
    // longer the shared material.
    const int32_t own = renderer.GetMaterial(0);
    EXPECT_NE(shared.GetInstanceID(), own);
    m_Assets.push_back(own);
    EXPECT_STREQ("Shared (Instance)", PPtr<Material>::Dereference(own)->GetName());
    EXPECT_EQ(first, managed->get_material()) << "asked again, the same instance";

    // Slot 0 already holds the renderer's own instance and keeps it; a new one is made for slot 1
    // alone.
    ri2var::Array<RovedEngine::Material*>* all = managed->get_materials();
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(2, int32_t(all->Length()));
    EXPECT_EQ(first, all->Data()[0]);
    EXPECT_NE(nullptr, all->Data()[1]);
    EXPECT_NE(first, all->Data()[1]);
    m_Assets.push_back(renderer.GetMaterial(1));

    renderer.SetMaterialCount(0);
    // Without materials the script gets an empty array, not null.
    EXPECT_EQ(0, int32_t(managed->get_materials()->Length()));
}

// Past its list (and on a renderer without materials) a renderer's own material
// is an instance of the default material, and the list grows to hold it.
TEST_F(RendererBindingsTest, AMaterialAskedForPastTheListIsAnInstanceOfTheDefaultOne)
{
    // The default material needs a shader, and here that takes three things put in place by hand:
    // a graphics device, a small shader with gles3 programs, and a script mapper through which the
    // shader is found.
    RecordingGfxDevice device;
    GfxDevice* savedDevice = FindGfxDevice();
    SetGfxDevice(&device);
    auto* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptTextDefault(R"shader(Shader "Test/Standard" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader");
    m_Assets.push_back(shader->GetInstanceID());
    auto* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper->GetInstanceID());
    // The mapper's key is "Standard" while the shader calls itself "Test/Standard". The names
    // expected below come from the shader, not from the key.
    mapper->GetShaders().Add(shader, "Standard");
    SetManagerBySlot(kScriptMapperSlot, mapper);
    // Undoes the global changes in its destructor, so they are undone also when an ASSERT returns
    // early. Being declared after the device, it is destroyed before it, and the global pointer
    // never outlives the object it points to.
    struct Restore
    {
        ~Restore()
        {
            // The default material is fetched and deleted while the mapper and the device are
            // still in place. Only then are the remembered materials cleared and the two globals
            // put back.
            if (Material* made = Material::GetDefaultMaterial())
                DeleteObject(made);
            Material::ClearProcessMaterials();
            SetManagerBySlot(kScriptMapperSlot, nullptr);
            SetGfxDevice(savedDevice);
        }
        GfxDevice* savedDevice;
    } restore{savedDevice};

    TestRenderer& renderer = MakeRenderer("Drawn", Vector3f{0.0f, 0.0f, 0.0f});
    Material& shared = MakeMaterial("Shared");
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, shared.GetInstanceID());
    // Slot 3 of a list of one: the list grows to 3 + 1 = 4 entries, the shared material stays in
    // slot 0, and the skipped slots 1 and 2 hold ID 0.
    Material* own = GetInstantiatedMaterial(renderer, 3);
    ASSERT_NE(nullptr, own);
    m_Assets.push_back(own->GetInstanceID());
    EXPECT_STREQ("Test/Standard (Instance)", own->GetName());
    EXPECT_EQ(shader, own->GetShader());
    ASSERT_EQ(4, renderer.GetMaterialCount());
    EXPECT_EQ((std::vector<int32_t>{shared.GetInstanceID(), 0, 0, own->GetInstanceID()}),
              (std::vector<int32_t>{renderer.GetMaterial(0), renderer.GetMaterial(1), renderer.GetMaterial(2),
                                    renderer.GetMaterial(3)}));
    EXPECT_EQ(own, GetInstantiatedMaterial(renderer, 3)) << "already the renderer's own";
    EXPECT_EQ(4, renderer.GetMaterialCount());
    // A negative index gives null; it does not grow the list.
    EXPECT_EQ(nullptr, GetInstantiatedMaterial(renderer, -1));

    TestRenderer& bare = MakeRenderer("Bare", Vector3f{0.0f, 0.0f, 0.0f});
    bare.SetMaterialCount(0);
    // The script getter asks for the first slot. On an empty list that slot is already past the
    // end, so the list grows from 0 to 1 with an instance of the default material.
    RovedEngine::Material* material = Managed(bare)->get_material();
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(1, bare.GetMaterialCount());
    m_Assets.push_back(bare.GetMaterial(0));
    EXPECT_STREQ("Test/Standard (Instance)", PPtr<Material>::Dereference(bare.GetMaterial(0))->GetName());
}

namespace
{
// Ties native render textures to their managed class, which the wrapper made by hand in the first
// test depends on.
class RenderTextureBindingsTest : public CameraBindingsTest
{
protected:
    void SetUp() override
    {
        CameraBindingsTest::SetUp();
        SetScriptingClassForClassID(ClassID::RenderTexture, ri2var::ClassOf<RovedEngine::RenderTexture>());
    }
};
} // namespace

TEST_F(RenderTextureBindingsTest, DepthBitsChooseTheDepthBuffer)
{
    struct Case
    {
        int32_t bits;
        int32_t depthFormat;
    };
    // Bits are rounded up to the next format: zero and below give no depth buffer, 1 to 16 the
    // 16-bit one, and 17 already the 24-bit one.
    const Case cases[] = {{16, kDepthFormat16}, {24, kDepthFormat24}, {-5, kDepthFormatNone},
                          {0, kDepthFormatNone}, {1, kDepthFormat16},  {17, kDepthFormat24}};
    // One texture goes through all the cases, so the format also has to change back, from 24 bits
    // to none and up again.
    auto* managed = reinterpret_cast<RovedEngine::RenderTexture*>(GetOrCreateScriptingWrapper(&MakeRenderTexture(8, 8)));
    for (const Case& c : cases)
    {
        managed->set_depth(c.bits);
        // Read from the native object behind the wrapper, to show that the setter got through to
        // it.
        EXPECT_EQ(c.depthFormat, static_cast<RenderTexture*>(managed->GetNativePtr())->GetDepthFormat()) << c.bits;
    }
}

TEST_F(RenderTextureBindingsTest, AConstructedTextureIsBoundAtOnceWithItsSettings)
{
    // The managed constructor makes the native texture itself, so the pointer is there as soon as
    // New returns, with no separate creation step.
    auto* managed = ri2var::New<RovedEngine::RenderTexture>(64, 32, 16, RovedEngine::RenderTextureFormat::ARGBHalf);
    auto* native = static_cast<RenderTexture*>(managed->GetNativePtr());
    ASSERT_NE(nullptr, native);
    m_Assets.push_back(native->GetInstanceID());
    EXPECT_EQ(64, managed->get_width());
    EXPECT_EQ(32, managed->get_height());
    EXPECT_EQ(kDepthFormat16, native->GetDepthFormat());
    EXPECT_EQ(2, native->GetColorFormat());
    // No read-write mode was passed, so sRGB handling follows the active colour space. The
    // expectation is worked out from that setting and does not assume one.
    EXPECT_EQ(RovedEngine::QualitySettings::get_activeColorSpace() == 1, native->GetSRGBReadWrite());
}

TEST_F(RenderTextureBindingsTest, TheShortTemporaryFormAsksForOneSample)
{
    // The engine's pool, with the provider the player installs; it refuses a
    // sample count of 0, so the short form must ask for 1.
    InstallCameraRenderTargetHooks();
    RovedEngine::RenderTexture* temporary = RovedEngine::RenderTexture::GetTemporary(
        16, 8, 0, RovedEngine::RenderTextureFormat::ARGB32, RovedEngine::RenderTextureReadWrite::Default);
    ASSERT_NE(nullptr, temporary);
    auto* native = static_cast<RenderTexture*>(temporary->GetNativePtr());
    EXPECT_EQ(1, native->GetAntiAliasing());
    // Goes back to the pool while the hooks are still installed; the native pointer is not used
    // after this.
    RovedEngine::RenderTexture::ReleaseTemporary(temporary);
    RemoveCameraRenderTargetHooks();
}

TEST_F(RenderTextureBindingsTest, ARenderTextureAnswersTheTexturesSizeGettersThroughItsOwn)
{
    // Code holding any texture reads the size through the base getters; a render
    // texture fills their slots with its own internal calls.
    const int32_t flags = ri2var::kBindingInstance | ri2var::kBindingPublic | ri2var::kBindingDeclaredOnly;
    for (const char* getter : {"get_width", "get_height"})
    {
        // The flags limit the search to methods the class declares itself. Finding the getter on
        // RenderTexture below therefore means it has its own and does not merely inherit this one.
        const ri2var::Method* base =
            ri2var::ClassGetMethodByParameters(ri2var::ClassOf<RovedEngine::Texture>(), getter, flags, nullptr, 0);
        const ri2var::Method* own = ri2var::ClassGetMethodByParameters(ri2var::ClassOf<RovedEngine::RenderTexture>(),
                                                                       getter, flags, nullptr, 0);
        ASSERT_NE(base, nullptr) << getter;
        ASSERT_NE(own, nullptr) << getter;
        EXPECT_TRUE(base->IsVirtual()) << getter;
        EXPECT_TRUE(own->isOverride) << getter;
        // Sharing the slot is what makes a call through the base class land in the override.
        EXPECT_EQ(own->slot, base->slot) << getter;
    }
    auto* managed = ri2var::New<RovedEngine::RenderTexture>(48, 24, 0, RovedEngine::RenderTextureFormat::ARGBHalf);
    m_Assets.push_back(static_cast<RenderTexture*>(managed->GetNativePtr())->GetInstanceID());
    RovedEngine::Texture* texture = managed;
    // The pointer is typed as Texture, but the call is resolved through the object's slot, so it
    // answers with the render texture's 48 and 24.
    EXPECT_EQ(ri2var::CallVirtual<&RovedEngine::Texture::get_width>(texture), 48);
    EXPECT_EQ(ri2var::CallVirtual<&RovedEngine::Texture::get_height>(texture), 24);
}

namespace
{
// Each event is packed into one number: sphere index times 1000, distance band times 10, plus 1 if
// visible. This keeps apart bands up to 99.
std::vector<int32_t> gEventsHeard;

// Managed listeners for culling events. Heard notes the band the sphere came from, HeardNow the
// band it is in, and HeardOnce also detaches itself, for which it needs the group.
struct CullingListener : System::Object
{
    // Has to be set before HeardOnce is attached, as a static listener is not told which group is
    // calling it.
    static inline RovedEngine::CullingGroup* group;
    static void Heard(RovedEngine::CullingStateEvent sphere)
    {
        gEventsHeard.push_back(sphere.get_index() * 1000 + sphere.get_previousDistance() * 10 +
                               (sphere.get_isVisible() ? 1 : 0));
    }
    // The sphere's band and visibility now.
    static void HeardNow(RovedEngine::CullingStateEvent sphere)
    {
        gEventsHeard.push_back(sphere.get_index() * 1000 + sphere.get_currentDistance() * 10 +
                               (sphere.get_isVisible() ? 1 : 0));
    }
    // Hears one event and stops listening.
    static void HeardOnce(RovedEngine::CullingStateEvent sphere)
    {
        Heard(sphere);
        group->set_onStateChanged(nullptr);
    }
    static void Describe(ri2var::ClassBuilder<CullingListener>& c)
    {
        using Self = CullingListener;
        c.Name("CameraTests", "CullingListener").RI2VAR_METHOD(Heard).RI2VAR_METHOD(HeardNow).RI2VAR_METHOD(HeardOnce);
    }
};
} // namespace

TEST_F(CameraBindingsTest, CullingGroupEventsReachTheListenerOfTheMoment)
{
    using RovedEngine::CullingGroup;
    // {index, previous state, current state, two bytes never read}
    const uint8_t records[16] = {7, 0, 0, 0, 3, 0x80, 0xEE, 0xEE, 9, 0, 0, 0, 0x81, 0x02, 0xEE, 0xEE};
    // The events travel as a bare address and a count, the way native code hands them over. Each
    // record is 8 bytes, so two of them fill the array, which has to stay alive during the calls.
    const intptr_t events = reinterpret_cast<intptr_t>(records);
    auto* group = ri2var::New<CullingGroup>();
    gEventsHeard.clear();
    CullingGroup::SendEvents(group, events, 2); // no listener: nothing happens
    group->set_onStateChanged(ri2var::MakeDelegate<RovedEngine::CullingStateCallback, &CullingListener::Heard>());
    CullingGroup::SendEvents(group, events, 0);
    CullingGroup::SendEvents(group, events, 2);
    // In a state byte the top bit is visibility and the rest the band. The first record goes from
    // 3 to 0x80: sphere 7, previous band 3, now visible, 7000 + 30 + 1. The second goes from 0x81
    // to 0x02: sphere 9, previous band 1, now hidden, 9000 + 10 + 0.
    EXPECT_EQ((std::vector<int32_t>{7031, 9010}), gEventsHeard);

    // A listener that clears itself while handling the first event: the second
    // delivery finds none and throws.
    CullingListener::group = group;
    group->set_onStateChanged(ri2var::MakeDelegate<RovedEngine::CullingStateCallback, &CullingListener::HeardOnce>());
    gEventsHeard.clear();
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // the exception type and leaves the message open.
    EXPECT_EQ(0u, ManagedExceptionOf([&] { CullingGroup::SendEvents(group, events, 2); })
                      .rfind("System.NullReferenceException", 0));
    // The first event was delivered in full before the second one threw.
    EXPECT_EQ(std::vector<int32_t>{7031}, gEventsHeard);
    EXPECT_EQ(0u, ManagedExceptionOf([&] { CullingGroup::SendEvents(nullptr, events, 2); })
                      .rfind("System.NullReferenceException", 0));
    group->Dispose();
}

// A script's group, set up through its managed class, hears its target camera's
// culling: the spheres read from the script's array where they stand at each
// frame, the bands from distances to the reference point.
TEST_F(CameraBindingsTest, AScriptHearsWhatItsCullingGroupsCameraSees)
{
    using RovedEngine::CullingGroup;
    Camera& camera = MakeCamera("Main");
    Camera& other = MakeCamera("Other");
    // Groups are counted relative to what is already there, so the test does not depend on there
    // being none.
    const int32_t groups = CullingGroupManager::Get().GetGroupCount();
    auto* group = ri2var::New<CullingGroup>();
    EXPECT_EQ(groups + 1, CullingGroupManager::Get().GetGroupCount());
    auto* spheres = ri2var::NewArray<RovedEngine::Vector4>(3);
    spheres->Data()[0] = RovedEngine::Vector4{0.0f, 0.0f, 8.0f, 1.0f};   // in view, second band
    spheres->Data()[1] = RovedEngine::Vector4{0.0f, 0.0f, -20.0f, 1.0f}; // behind, past the last band
    spheres->Data()[2] = RovedEngine::Vector4{0.0f, 0.0f, 2.0f, 1.0f};   // in view, first band
    group->SetBoundingSpheres(spheres);
    auto* distances = ri2var::NewArray<float>(2);
    distances->Data()[0] = 5.0f;
    distances->Data()[1] = 10.0f;
    group->SetBoundingDistances(distances);
    // Distances are measured from z = 1, not from the camera. The sphere at z = 8 then falls
    // between 5 and 10, the one at z = 2 below 5, and the one at z = -20 beyond 10.
    group->SetDistanceReferencePoint(RovedEngine::Vector3{0.0f, 0.0f, 1.0f});
    group->set_targetCamera(Managed(camera));
    EXPECT_EQ(Managed(camera), group->get_targetCamera());
    group->set_onStateChanged(ri2var::MakeDelegate<RovedEngine::CullingStateCallback, &CullingListener::HeardNow>());
    ScriptingGCCollect(); // the group holds the array

    gEventsHeard.clear();
    RenderFrame();
    // Bands count from 0: sphere 0 is in band 1 and visible (11), sphere 2 in band 0 and visible
    // (2001), sphere 1 in band 2 and hidden (1000 + 20 = 1020).
    EXPECT_EQ((std::vector<int32_t>{11, 2001, 1020}), gEventsHeard) << "the spheres in view first";

    gEventsHeard.clear();
    // Written straight into the array, without handing it over again; the next frame has to pick
    // it up. The other two spheres keep their state and send nothing.
    spheres->Data()[1].z = 8.0f;
    RenderFrame();
    EXPECT_EQ(std::vector<int32_t>{1011}, gEventsHeard);

    // Retargeted, the group hears the other camera's culling once a frame; a
    // sphere left out of the count is not heard.
    gEventsHeard.clear();
    // The array keeps three spheres but only the first two count now. Sphere 2 is moved behind the
    // camera below as well, and must not be heard for it.
    group->SetBoundingSphereCount(2);
    spheres->Data()[1].z = -20.0f;
    spheres->Data()[2].z = -20.0f;
    group->set_targetCamera(Managed(other));
    RenderFrame();
    // Both cameras still render, but the move of sphere 1 is heard once. Sphere 0 did not change
    // and stays silent, even with the new target.
    EXPECT_EQ(std::vector<int32_t>{1020}, gEventsHeard);
    group->set_targetCamera(nullptr);
    EXPECT_EQ(nullptr, group->get_targetCamera());
    // The limit is the length of the array, 3, and not the count of 2 set above.
    EXPECT_EQ(0u, ManagedExceptionOf([&] { group->SetBoundingSphereCount(4); }).rfind("System.ArgumentException", 0))
        << "more spheres than the array holds";

    group->Dispose();
    EXPECT_EQ(groups, CullingGroupManager::Get().GetGroupCount());
    // After Dispose the managed object still exists but has no native group, and using it throws.
    EXPECT_EQ(0u, ManagedExceptionOf([&] { group->SetBoundingSphereCount(1); })
                      .rfind("System.NullReferenceException", 0));
}

TEST_F(CameraBindingsTest, ADisposedCullingGroupLeavesCulling)
{
    const int32_t groups = CullingGroupManager::Get().GetGroupCount();
    auto* group = ri2var::New<RovedEngine::CullingGroup>();
    // The native group is made by the constructor and kept as a plain number, where 0 means there
    // is none.
    EXPECT_NE(0, group->nativeGroup);
    EXPECT_EQ(groups + 1, CullingGroupManager::Get().GetGroupCount()) << "registered when made";
    group->Dispose();
    EXPECT_EQ(0, group->nativeGroup);
    EXPECT_EQ(groups, CullingGroupManager::Get().GetGroupCount());
    group->Dispose(); // nothing left to free
    group->Finalize(); // disposed: nothing to report

    auto* undisposed = ri2var::New<RovedEngine::CullingGroup>();
    // Capturing starts here, so the count below belongs to the undisposed group alone.
    LogCapture log;
    // Called directly in place of the garbage collector. A finalizer may run on another thread, so
    // it logs, drops its pointer and leaves the native group registered for later removal.
    undisposed->Finalize();
    EXPECT_EQ(1u, log.CountContaining("Culling group was not disposed. You have to call Dispose explicitly from the "
                                      "main thread. This will likely result in a crash."));
    EXPECT_EQ(0, undisposed->nativeGroup);
    EXPECT_EQ(groups + 1, CullingGroupManager::Get().GetGroupCount()) << "destroyed on the main thread later";
    // The second half of that removal: the groups left behind by finalizers are destroyed here,
    // and only now does the count return to where it began.
    CullingGroupManager::Get().DestroyFinalizedGroups();
    EXPECT_EQ(groups, CullingGroupManager::Get().GetGroupCount());
}

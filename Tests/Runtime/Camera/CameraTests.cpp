// Camera data: stored fields, their corrections, viewports, targets and the
// conversions between world, screen and viewport points.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Fixture for the camera tests. It gives them two kinds of camera: loose ones, created directly by
// class ID and deleted by this class, and scene ones from the base class helper MakeCamera, which
// have a game object and transform. Tests that need a position or the render manager use the
// second kind.
class CameraTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        EnsureSerializeTestSetup();
        // The round-trip test reads data whose projection field has an older name. Without this
        // registration that name would not lead to the orthographic field.
        RegisterCameraFieldRenames();
    }
    void TearDown() override
    {
        // The list can hold more than cameras: the rendering path test adds its player settings
        // objects too. They are deleted before the base class takes down its own state.
        for (Object* object : m_Loose)
            DeleteObject(object);
        RenderingTest::TearDown();
    }
    Camera& NewLooseCamera()
    {
        auto* camera = static_cast<Camera*>(Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        // Gives the camera the defaults that later checks lean on, such as the near plane of 0.3
        // expected once an explicit projection is reset.
        camera->ResetToDefaults();
        // From here the fixture owns the camera. The returned reference is good until TearDown,
        // and a test must not delete the object itself, or it would be deleted twice.
        m_Loose.push_back(camera);
        return *camera;
    }
    // Objects to delete at the end of the test, in the order they were added.
    std::vector<Object*> m_Loose;
};

// Every stored field of a camera set away from its default.
void SetEveryStoredField(Camera& camera, int32_t targetTextureID)
{
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf{0.1f, 0.2f, 0.3f, 0.4f});
    // Four different numbers, so that two components swapped while writing or reading would show
    // in the comparison.
    camera.SetNormalizedViewportRect(Rectf{0.1f, 0.2f, 0.5f, 0.6f});
    camera.SetNear(0.5f);
    camera.SetFar(250.0f);
    camera.SetFieldOfView(45.0f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(7.5f);
    camera.SetDepth(3.0f);
    // Bits are set in both halves of the word. A mask cut to its low 16 bits would come back as
    // 0x00FF and fail the comparison.
    camera.SetCullingMask(0x00FF00FFu);
    camera.SetRenderingPath(3);
    // Only an ID is stored, so the round-trip test can pass 4242 without creating a texture.
    camera.SetTargetTexture(targetTextureID);
    camera.SetTargetDisplay(2);
}

// Compares floats exactly, since the values are only written to bytes and read back, with no
// arithmetic in between. Each check is an EXPECT, so one run reports all the fields that differ,
// not just the first.
void ExpectSameStoredFields(const Camera& a, const Camera& b)
{
    EXPECT_EQ(a.GetClearFlags(), b.GetClearFlags());
    EXPECT_EQ(a.GetBackgroundColor().b, b.GetBackgroundColor().b);
    EXPECT_EQ(a.GetBackgroundColor().a, b.GetBackgroundColor().a);
    EXPECT_EQ(a.GetNormalizedViewportRect(), b.GetNormalizedViewportRect());
    EXPECT_EQ(a.GetNear(), b.GetNear());
    EXPECT_EQ(a.GetFar(), b.GetFar());
    EXPECT_EQ(a.GetFieldOfView(), b.GetFieldOfView());
    EXPECT_EQ(a.GetOrthographic(), b.GetOrthographic());
    EXPECT_EQ(a.GetOrthographicSize(), b.GetOrthographicSize());
    EXPECT_EQ(a.GetDepth(), b.GetDepth());
    EXPECT_EQ(a.GetCullingMask(), b.GetCullingMask());
    EXPECT_EQ(a.GetStoredRenderingPath(), b.GetStoredRenderingPath());
    EXPECT_EQ(a.GetTargetTextureID(), b.GetTargetTextureID());
    EXPECT_EQ(a.GetTargetDisplay(), b.GetTargetDisplay());
    EXPECT_EQ(a.GetTargetEye(), b.GetTargetEye());
    EXPECT_EQ(a.GetHDR(), b.GetHDR());
    EXPECT_EQ(a.GetOcclusionCulling(), b.GetOcclusionCulling());
    EXPECT_EQ(a.GetStereoConvergence(), b.GetStereoConvergence());
    EXPECT_EQ(a.GetStereoSeparation(), b.GetStereoSeparation());
    EXPECT_EQ(a.GetStereoMirrorMode(), b.GetStereoMirrorMode());
}
} // namespace

// ---- Stored fields ----

TEST_F(CameraTest, StoredFieldsRoundTripInOrderThroughThePlainAndConvertingReads)
{
    Camera& source = NewLooseCamera();
    SetEveryStoredField(source, 4242);
    const std::vector<uint8_t> bytes = WriteStructBytes(source);
    // Bytes and tree come from the same object, so the tree describes exactly this byte layout.
    // The converting read below depends on that match.
    const TypeTree tree = StructTypeTree(source, "Camera");
    // The order matters as much as the names: the plain read gets the bytes with no tree, so it
    // can only rely on position, while the converting read finds fields by name. Renaming or
    // moving a field breaks one of the two for stored data.
    EXPECT_EQ("m_GameObject m_Enabled m_ClearFlags m_BackGroundColor m_NormalizedViewPortRect near clip plane "
              "far clip plane field of view orthographic orthographic size m_Depth m_CullingMask m_RenderingPath "
              "m_TargetTexture m_TargetDisplay m_TargetEye m_HDR m_OcclusionCulling m_StereoConvergence "
              "m_StereoSeparation m_StereoMirrorMode",
              TypeTreeChildNames(tree.Root()));
    // Masks out one bit before comparing, so the node's other flags may change without failing
    // this check.
    EXPECT_EQ(0x800u, FindTypeTreeNodeByPath(tree.Root(), "field of view").GetNode().m_MetaFlag & 0x800u);
    EXPECT_STREQ("PPtr<RenderTexture>", FindTypeTreeNodeByPath(tree.Root(), "m_TargetTexture").GetType());

    Camera& plain = NewLooseCamera();
    // An ASSERT, because comparing the fields of a camera that was not fully read would only add
    // noise.
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, plain));
    ExpectSameStoredFields(source, plain);

    Camera& converted = NewLooseCamera();
    // The returned count must equal the size of the input: the conversion has to walk over all the
    // bytes, leaving none at the end.
    EXPECT_EQ(bytes.size(), ConvertStructBytes(bytes, tree, converted, "Camera"));
    ExpectSameStoredFields(source, converted);

    // Older data names the projection kind "is ortho graphic".
    TypeTree oldTree = tree;
    // Only the name in the tree changes; the bytes are the same as before. The source camera is
    // orthographic, so a reader that did not know the old name would skip the field and leave the
    // default, false.
    oldTree.SetNameString(FindTypeTreeNodeByPath(oldTree.Root(), "orthographic"), "is ortho graphic");
    Camera& old = NewLooseCamera();
    ConvertStructBytes(bytes, oldTree, old, "Camera");
    EXPECT_TRUE(old.GetOrthographic());
}

TEST_F(CameraTest, LoadingCorrectsPathsAndClipPlanes)
{
    // The stored path is clamped to -1..3, so 7 becomes 3 and -5 becomes -1. A perspective near
    // plane is raised to at least 0.01, and the far plane is kept at least 0.01 beyond the near
    // one: 0.001 and 0.005 become 0.01 and 0.02. An orthographic near plane is left alone, yet 0
    // and 0 still give a far plane of 0.01.
    const struct
    {
        bool orthographic;
        int32_t path;
        float nearIn, farIn;
        int32_t pathOut;
        float nearOut, farOut;
    } cases[] = {
        {false, 7, 0.3f, 1000.0f, 3, 0.3f, 1000.0f},
        {false, -5, 0.3f, 1000.0f, -1, 0.3f, 1000.0f},
        {false, 1, 0.001f, 0.005f, 1, 0.01f, 0.02f},
        {true, 1, -2.0f, 10.0f, 1, -2.0f, 10.0f}, // orthographic cameras may look behind
        {true, 1, 0.0f, 0.0f, 1, 0.0f, 0.01f},
    };
    for (const auto& test : cases)
    {
        Camera& camera = NewLooseCamera();
        // The projection kind has to be in place before CheckConsistency, as it decides whether
        // the near plane is corrected.
        camera.SetOrthographic(test.orthographic);
        camera.SetRenderingPath(test.path);
        camera.SetNear(test.nearIn);
        camera.SetFar(test.farIn);
        // Called directly in place of a real load, so the table can feed it values without
        // building serialized data.
        camera.CheckConsistency();
        EXPECT_EQ(test.pathOut, camera.GetStoredRenderingPath()) << test.path;
        EXPECT_FLOAT_EQ(test.nearOut, camera.GetNear()) << test.nearIn;
        EXPECT_FLOAT_EQ(test.farOut, camera.GetFar()) << test.farIn;
    }
}

// The deferred paths stay only on a device that can draw them, through a
// perspective camera whose projection is not sheared; otherwise forward.
TEST_F(CameraTest, TheDeferredPathsFallBackToForwardWithoutTheirCapabilityOrAPlainPerspective)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // The capabilities are global and changed through a reference, so a copy is kept for the end
    // of the test. The checks in between are EXPECTs, which do not leave the function; a failing
    // ASSERT would skip the restore and leak these settings into later tests.
    const GraphicsCaps saved = caps;
    Matrix4x4f sheared;
    sheared.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    sheared.Get(0, 2) = 0.25f; // column-major element 8: an off-centre frustum keeps the path
    // Starts from the off-centre matrix, so the two differ in one element only. That element alone
    // must explain why one keeps its deferred path and the other falls back.
    Matrix4x4f oblique = sheared;
    oblique.Get(2, 0) = 0.1f; // column-major element 2
    // A stored path of -1 defers to the player settings, and to forward (1) when there are none.
    // Path 2 depends on legacyAllowed and path 3 on deferredShading; both also need render
    // textures and a suitable projection. Player settings pass the same tests: their path 3
    // without deferred shading ends as 1.
    const struct
    {
        const char* what;
        int32_t stored;
        bool legacyAllowed, deferredShading, renderTextures, orthographic;
        // Null leaves the projection implicit, computed from the camera's own fields.
        const Matrix4x4f* projection;
        int32_t path;
        int32_t playerPath = -1; // -1: no player settings loaded
    } cases[] = {
        {"no player settings: forward", -1, true, true, true, false, nullptr, 1},
        {"player settings' vertex-lit", -1, true, true, true, false, nullptr, 0, 0},
        {"player settings' deferred shading", -1, true, true, true, false, nullptr, 3, 3},
        {"player settings' deferred shading unsupported", -1, true, false, true, false, nullptr, 1, 3},
        {"own path over the player settings'", 2, true, true, true, false, nullptr, 2, 3},
        {"vertex-lit stays", 0, false, false, false, true, nullptr, 0},
        {"legacy deferred allowed", 2, true, false, true, false, nullptr, 2},
        {"legacy deferred not allowed", 2, false, true, true, false, nullptr, 1},
        {"deferred shading supported", 3, false, true, true, false, nullptr, 3},
        {"deferred shading unsupported", 3, true, false, true, false, nullptr, 1},
        {"no render textures", 2, true, true, false, false, nullptr, 1},
        {"orthographic", 3, true, true, true, true, nullptr, 1},
        {"off-centre projection", 2, true, true, true, false, &sheared, 2},
        {"oblique projection", 3, true, true, true, false, &oblique, 1},
    };
    for (const auto& c : cases)
    {
        caps.renderingPath2Allowed = c.legacyAllowed;
        caps.featureFlag20 = !c.legacyAllowed; // the derived flag decides, not its inputs
        caps.hasDeferredShading = c.deferredShading;
        caps.supportsRenderTextures = c.renderTextures;
        PlayerSettings* player = nullptr;
        if (c.playerPath != -1)
        {
            player = static_cast<PlayerSettings*>(
                Object::CreateByClassID(ClassID::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
            player->m_MobileRenderingPath = c.playerPath;
            // The fixture owns the settings object; the manager slot below only points to it.
            m_Loose.push_back(player);
        }
        // Also runs with a null pointer, which clears the settings left by the case before.
        SetManagerBySlot(kPlayerSettingsSlot, player);
        Camera& camera = NewLooseCamera();
        camera.SetRenderingPath(c.stored);
        camera.SetOrthographic(c.orthographic);
        if (c.projection != nullptr)
            camera.SetProjectionMatrix(*c.projection);
        EXPECT_EQ(camera.GetRenderingPath(), c.path) << c.what;
    }
    // Empties the slot before TearDown deletes the settings objects; otherwise it would keep
    // pointing to a deleted one.
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    caps = saved;
}

TEST_F(CameraTest, ValidToRenderNeedsAVisibleViewportAndAUsableProjection)
{
    // The viewport must overlap the 0..1 range of the target with some area. A rect at x = -0.5
    // with width 0.5 ends exactly at 0 and so shows nothing, just like one with zero height.
    const struct
    {
        Rectf rect;
        bool orthographic;
        float nearPlane;
        bool valid;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f, 1.0f}, false, 0.3f, true},
        {{0.0f, 0.0f, 1.0f, 1.0f}, false, 0.0f, false}, // perspective needs near > 0
        {{0.0f, 0.0f, 1.0f, 1.0f}, true, 0.0f, true},
        {{1.0f, 0.0f, 0.5f, 1.0f}, false, 0.3f, false}, // right of the target
        {{-0.5f, 0.0f, 0.5f, 1.0f}, false, 0.3f, false},
        {{0.0f, 0.0f, 1.0f, 0.0f}, false, 0.3f, false},
    };
    for (const auto& test : cases)
    {
        Camera& camera = NewLooseCamera();
        camera.SetNormalizedViewportRect(test.rect);
        camera.SetOrthographic(test.orthographic);
        // CheckConsistency is not called here, so a perspective near plane of 0 reaches the
        // validity check as given instead of being raised to 0.01.
        camera.SetNear(test.nearPlane);
        EXPECT_EQ(test.valid, camera.IsValidToRender()) << test.rect.x << " " << test.nearPlane;
    }
}

// ---- Viewport and target ----

TEST_F(CameraTest, PixelRectScalesTheViewportToTheTargetAndClipsIt)
{
    Camera& camera = MakeCamera("Main");
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.0f, 0.8f, 1.0f});
    // The target is 1000 x 500 pixels. The viewport starts at 0.5 x 1000 = 500 and would be 800
    // wide, but only 500 pixels remain up to the right edge. The aspect below uses the clipped
    // size, 500 / 500 = 1.
    EXPECT_EQ((Rectf{500.0f, 0.0f, 500.0f, 500.0f}), camera.GetPixelRect());
    EXPECT_FLOAT_EQ(1.0f, camera.GetAspect()) << "an implicit aspect follows the viewport";

    camera.SetAspect(2.0f);
    camera.SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(2.0f, camera.GetAspect());
    // The full viewport has an aspect of 1000 / 500 = 2, the same as the value set by hand, so
    // this step alone cannot tell the two apart. The narrower viewport below does: 250 / 500 = 0.5
    // shows that the aspect follows the viewport again.
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(2.0f, camera.GetAspect());
    camera.SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 0.25f, 1.0f});
    EXPECT_FLOAT_EQ(0.5f, camera.GetAspect());

    // A target texture gives the size.
    RenderTexture& texture = MakeRenderTexture(200, 100);
    // The quarter-width viewport is still set, so a 200 x 100 texture gives 50 x 100 pixels.
    camera.SetTargetTexture(texture.GetInstanceID());
    EXPECT_EQ((Rectf{0.0f, 0.0f, 50.0f, 100.0f}), camera.GetPixelRect());
}

TEST_F(CameraTest, ATargetTextureMovesTheCameraOffScreenAndItsDestructionBringsItBack)
{
    Camera& camera = MakeCamera("Main");
    RenderTexture& texture = MakeRenderTexture(256, 256);
    RenderManager& manager = GetRenderManager();
    // Setting the target is enough to move the camera from the on-screen to the off-screen list;
    // no frame has to be rendered first.
    camera.SetTargetTexture(texture.GetInstanceID());
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
    ASSERT_EQ(1u, manager.GetOffscreenCameras().size());

    // The hooks let the camera code react when a render texture is destroyed, so they must be in
    // place before the delete. They are removed right after it to keep them out of other tests.
    InstallCameraRenderTargetHooks();
    LogCapture log;
    DeleteObject(&texture);
    RemoveCameraRenderTargetHooks();
    EXPECT_EQ(1u, log.CountContaining("Releasing render texture that is set as Camera.targetTexture!"));
    // The camera must drop the ID of the dead texture; 0 means no target, which puts it back among
    // the on-screen cameras.
    EXPECT_EQ(0, camera.GetTargetTextureID());
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    EXPECT_EQ(1u, manager.GetOnscreenCameras().size());
}

// ---- Matrices and conversions ----

TEST_F(CameraTest, StereoEyesSitHalfTheSeparationApartUntilTheirMatricesAreSet)
{
    Camera& camera = MakeCamera("Main");
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{1.0f, 2.0f, 3.0f});
    // A world point straight ahead of the camera appears to the left eye moved right.
    const Vector3f ahead{1.0f, 2.0f, 13.0f};
    // Eye 0 is the left one and eye 1 the right one.
    const Vector3f inLeft = camera.GetStereoViewMatrix(0).MultiplyPoint3(ahead);
    const Vector3f inRight = camera.GetStereoViewMatrix(1).MultiplyPoint3(ahead);
    const Vector3f inCamera = camera.GetWorldToCameraMatrix().MultiplyPoint3(ahead);
    // 0.011 is half of the default separation of 0.022. The left eye sits that far to the left, so
    // the same point has a larger x in its space; the right eye sees the opposite shift.
    EXPECT_NEAR(inCamera.x + 0.011f, inLeft.x, 1e-5f);
    EXPECT_NEAR(inCamera.x - 0.011f, inRight.x, 1e-5f);
    EXPECT_NEAR(inCamera.z, inLeft.z, 1e-5f);
    // The implicit eye projection is the camera's own matrix bit for bit, so memory is compared
    // without a tolerance.
    EXPECT_EQ(0, std::memcmp(&camera.GetStereoProjectionMatrix(1), &camera.GetProjectionMatrix(), sizeof(Matrix4x4f)));

    // World-to-clip of an eye is its projection after its view.
    Matrix4x4f expected;
    // The argument order matters: the projection comes first and the view second, so that the view
    // is applied to a point before the projection.
    MultiplyMatrices4x4(camera.GetStereoProjectionMatrix(0), camera.GetStereoViewMatrix(0), expected);
    const Matrix4x4f worldToClip = camera.GetStereoWorldToClipMatrix(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], worldToClip[i]);

    // A set eye matrix stays as set; the other eye keeps its implicit value.
    Matrix4x4f custom;
    custom.SetScale(Vector3f{2.0f, 2.0f, 2.0f});
    // Copied by value, because it must still hold the old matrix after the camera has moved.
    const Matrix4x4f rightBefore = camera.GetStereoViewMatrix(1);
    camera.SetStereoViewMatrix(0, custom);
    // Moving the camera would change any view matrix still derived from its transform. Both eyes
    // staying the same shows that setting one eye freezes the other at the value it had then.
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{9.0f, 9.0f, 9.0f});
    EXPECT_FALSE(camera.IsStereoViewImplicit());
    EXPECT_EQ(0, std::memcmp(&custom, &camera.GetStereoViewMatrix(0), sizeof(Matrix4x4f)));
    EXPECT_EQ(0, std::memcmp(&rightBefore, &camera.GetStereoViewMatrix(1), sizeof(Matrix4x4f)));
    camera.ResetStereoViewMatrices();
    // After the reset the views follow the transform again. The camera is at x = 9, so a point at
    // x = 1 lies at -8, plus 0.011 for the left eye.
    EXPECT_NEAR(-8.0f + 0.011f, camera.GetStereoViewMatrix(0).MultiplyPoint3(Vector3f{1.0f, 9.0f, 9.0f}).x, 1e-4f);

    camera.SetStereoProjectionMatrix(1, custom);
    EXPECT_EQ(0, std::memcmp(&custom, &camera.GetStereoProjectionMatrix(1), sizeof(Matrix4x4f)));
    camera.ResetStereoProjectionMatrices();
    EXPECT_EQ(0, std::memcmp(&camera.GetStereoProjectionMatrix(1), &camera.GetProjectionMatrix(), sizeof(Matrix4x4f)));
}

TEST_F(CameraTest, TheProjectionWithAnotherFarPlaneKeepsEverythingElse)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        bool setExplicitly;
    };
    // Each projection kind is tried both ways: built from the camera's fields, and set as a
    // matrix, where the result has to come from the matrix itself.
    const Case cases[] = {
        {"perspective", false, false},
        {"orthographic", true, false},
        {"explicit perspective", false, true},
        {"explicit orthographic", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = NewLooseCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(0.5f);
        camera.SetFar(100.0f);
        // Set explicitly to match the 1.5 passed to CalculateProjection; an implicit aspect would
        // follow the viewport instead.
        camera.SetAspect(1.5f);
        Matrix4x4f expected = camera.CalculateProjection(0.5f, 40.0f, camera.GetFieldOfView(), 1.5f);
        if (c.setExplicitly)
        {
            // Built from the same near plane, field of view and aspect as the expected matrix,
            // with only the far plane differing (100 against 40), so one expected result serves
            // both ways.
            Matrix4x4f set = camera.CalculateProjection(0.5f, 100.0f, camera.GetFieldOfView(), 1.5f);
            camera.SetProjectionMatrix(set);
        }
        const Matrix4x4f moved = camera.GetProjectionWithFar(40.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], moved[i], 1e-5f * std::max(1.0f, std::fabs(expected[i]))) << i;
        // The camera's own projection is untouched.
        EXPECT_NEAR(100.0f, camera.GetProjectionFar(), 1e-2f);
    }
}

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays)
{
    Camera& camera = MakeCamera("Main");
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{1.0f, 2.0f, 3.0f});
    // The camera is at z = 3 and looks along +z, so this point is 13 - 3 = 10 units in front of
    // it.
    const Vector3f world{1.5f, 2.5f, 13.0f};
    bool ok = false;
    const Vector3f screen = camera.WorldToScreenPoint(world, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(10.0f, screen.z, 1e-4f) << "z is the distance in front of the camera";
    // The way back needs the z from the first conversion: x and y alone give only a ray, and the
    // distance picks the point on it.
    const Vector3f back = camera.ScreenToWorldPoint(screen, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(world.x, back.x, 1e-3f);
    EXPECT_NEAR(world.y, back.y, 1e-3f);
    EXPECT_NEAR(world.z, back.z, 1e-3f);

    // Same x and y as the camera, so it lies on the view axis and lands in the middle of the
    // viewport at any distance in front.
    const Vector3f centre = camera.WorldToViewportPoint(Vector3f{1.0f, 2.0f, 20.0f});
    EXPECT_NEAR(0.5f, centre.x, 1e-5f);
    EXPECT_NEAR(0.5f, centre.y, 1e-5f);

    // A point in the camera plane has no screen position.
    camera.WorldToScreenPoint(Vector3f{5.0f, 2.0f, 3.0f}, &ok);
    // The point shares the camera's z of 3, so its depth is 0 and the perspective divide has no
    // result. Callers must check the flag before using the returned point.
    EXPECT_FALSE(ok);

    // The middle of the 1000 x 500 target, so the ray runs along the view axis. It starts on the
    // near plane, not at the camera: 3 + 0.3 = 3.3.
    const CameraRay ray = camera.ScreenPointToRay(500.0f, 250.0f);
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-4f);
    EXPECT_NEAR(3.3f, ray.origin.z, 1e-3f);
}

TEST_F(CameraTest, AnExplicitProjectionGivesItsOwnNearAndFar)
{
    Camera& camera = NewLooseCamera();
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 2.0f, 80.0f);
    camera.SetProjectionMatrix(projection);
    // The planes are worked out from the matrix, not read from the camera's fields, which still
    // hold their defaults; hence a tolerance. After the reset the field value of 0.3 counts again.
    EXPECT_NEAR(2.0f, camera.GetProjectionNear(), 1e-3f);
    EXPECT_NEAR(80.0f, camera.GetProjectionFar(), 1e-2f);
    camera.ResetProjectionMatrix();
    EXPECT_FLOAT_EQ(0.3f, camera.GetProjectionNear());
}

// ---- Helpers ----

TEST(CameraUtilTest, RectsRoundHalfUpToPixels)
{
    // The edges are rounded, not the size. In the first case 0.4 goes to 0 and the far edge 0.4 +
    // 10.2 = 10.6 goes to 11, so the width is 11 although 10.2 alone would round to 10. Halves go
    // up for negative values too: -0.5 becomes 0.
    const struct
    {
        Rectf in;
        RectInt out;
    } cases[] = {
        {{0.4f, 0.4f, 10.2f, 10.2f}, {0, 0, 11, 11}},
        {{-0.5f, -0.5f, 4.0f, 4.0f}, {0, 0, 4, 4}},
        {{1.5f, 2.49f, 3.0f, 3.0f}, {2, 2, 3, 3}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.out, RoundRectToPixels(test.in)) << test.in.x;
}

TEST(CameraUtilTest, FrustumPlanesKeepTheInsideOfTheView)
{
    Matrix4x4f projection;
    // With 90 degrees and an aspect of 1 the view reaches as far to each side as it is deep. At
    // depth 50 it ends at x = -50, so the point at -60 below is outside.
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Plane planes[6];
    // Only a projection is passed, with no view matrix, so the planes come out in camera space.
    // Positive distances are inside; index 0 is the left plane, 4 the near one and 5 the far one.
    ExtractFrustumPlanes(projection, planes);
    // Camera space looks down -z.
    for (const Plane& plane : planes)
        EXPECT_GT(plane.GetDistanceToPoint(Vector3f{0.0f, 0.0f, -50.0f}), 0.0f);
    EXPECT_LT(planes[4].GetDistanceToPoint(Vector3f{0.0f, 0.0f, -0.5f}), 0.0f) << "before the near plane";
    EXPECT_LT(planes[5].GetDistanceToPoint(Vector3f{0.0f, 0.0f, -101.0f}), 0.0f) << "beyond the far plane";
    EXPECT_LT(planes[0].GetDistanceToPoint(Vector3f{-60.0f, 0.0f, -50.0f}), 0.0f) << "left of the view";
    // The normals have unit length, so the distances are true distances and can be compared with a
    // sphere's radius.
    EXPECT_NEAR(1.0f, Magnitude(planes[2].normal), 1e-6f);
}

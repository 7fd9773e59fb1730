#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>
#include <string>

struct CullResults;
class RenderTexture;
class Shader;
struct CameraCullingParameters;
class CameraRenderLoopHolder;
class Texture;

inline constexpr char kRenderTextureReferenceTypeName[] = "PPtr<RenderTexture>";
using RenderTextureReference = UnregisteredClassReference<kRenderTextureReferenceTypeName>;

// The layers a camera draws, stored as a bit set.
struct BitField
{
    uint32_t m_Bits = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A ray from an origin along a unit direction.
struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

// Render flags given to Camera::Render.
enum RenderFlags : int32_t
{
    kRenderFlagExplicitRender = 1,
    kRenderFlagSetRenderTarget = 4,
    kRenderFlagPrepareImageFilters = 8,
    kRenderFlagDontRestoreRenderState = 16,
    kRenderFlagSetRenderTargetFinal = 32,
    kRenderFlagStandalone = 64,
    kRenderFlagDontCopyTarget = 128,
};

// The component that looks into the scene: its stored settings, the matrices it
// derives from them and its transform, its render target and its registration with
// the render manager. Culling and rendering live in their own files.
class Camera : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(Camera, Behaviour, ClassID::Camera)
    ROVED_DECLARE_TRANSFER()
public:
    enum ClearFlags : uint32_t
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    // ---- Life cycle ----
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Every enabled script behaviour of the game object asks to filter the image.
    void RegisterImageFiltersOfGameObject();
    void CleanupBeforeDelete() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;
    // The transform moved: the view matrices follow.
    void TransformChanged();

    // ---- Settings ----
    void SetNear(float value);
    void SetFar(float value);
    void SetFieldOfView(float value);
    void SetOrthographicSize(float value);
    void SetOrthographic(bool value);
    void SetAspect(float aspect);
    void ResetAspect();
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    void SetDepth(float depth);
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    // The view and projection as they are now (set, or following the transform and
    // the lens), to be put back after a pass drew with others.
    struct MatricesState
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f nonJitteredProjection;
        bool implicitWorldToCamera = true;
        bool implicitProjection = true;
        bool implicitNonJitteredProjection = true;
    };
    MatricesState GetMatricesState() const;
    void SetMatricesState(const MatricesState& state);
    void SetLayerCullDistances(const float distances[32]);
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }

    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetOpaqueSortMode(int32_t mode) { m_OpaqueSortMode = mode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    float GetAspect() const { return m_Aspect; }
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    uint32_t GetEventMask() const { return m_EventMask; }
    float GetDepth() const { return m_Depth; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    int32_t GetStoredRenderingPath() const { return m_RenderingPath; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    int32_t GetCameraType() const { return m_CameraType; }
    void SetCameraType(int32_t type) { m_CameraType = type; }

    // ---- Matrices ----
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    const Matrix4x4f& GetNonJitteredProjectionMatrix() const;
    // The world-to-clip matrix unless a custom one is set.
    const Matrix4x4f& GetCullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix();
    // ---- Stereo eyes (0 left, 1 right) ----
    // Implicit views are the camera's view moved by half the stereo separation
    // along its right axis; implicit projections are the camera's projection.
    const Matrix4x4f& GetStereoViewMatrix(int32_t eye) const;
    const Matrix4x4f& GetStereoProjectionMatrix(int32_t eye) const;
    Matrix4x4f GetStereoWorldToClipMatrix(int32_t eye) const;
    void SetStereoViewMatrix(int32_t eye, const Matrix4x4f& matrix);
    void SetStereoProjectionMatrix(int32_t eye, const Matrix4x4f& matrix);
    void ResetStereoViewMatrices();
    void ResetStereoProjectionMatrices();
    bool IsStereoViewImplicit() const { return m_ImplicitStereoView; }
    bool IsStereoProjectionImplicit() const { return m_ImplicitStereoProjection; }
    // The unjittered projection with its far plane at the given distance.
    Matrix4x4f GetProjectionWithFar(float zFar) const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    bool IsWorldToCameraImplicit() const { return m_ImplicitWorldToCamera; }
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // The camera's kind of projection for other planes and aspect.
    Matrix4x4f CalculateProjection(float zNear, float zFar, float fieldOfView, float aspect) const;
    Vector3f GetPosition() const;
    Vector3f GetForward() const;
    const Matrix4x4f& GetPreviousViewProjection() const { return m_PreviousViewProjection; }
    void StorePreviousViewProjection();
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void UpdateVelocity();

    // ---- Target and viewport ----
    Rectf GetPixelRect() const;
    Rectf GetScreenViewportRect() const { return GetPixelRect(); }
    int32_t GetRenderingPath() const;
    bool IsValidToRender() const;
    // The target texture's instance ID, 0 for the screen.
    int32_t GetTargetTextureID() const { return m_TargetTexture.instanceID; }
    // The target texture when it resolves to a live render texture.
    Texture* GetTargetTexture() const;
    void SetTargetTexture(int32_t renderTextureInstanceID);
    // Draws into up to 8 colour surfaces and a depth surface (owned by the given
    // render textures) instead of a texture; a texture ID of 0 with null surfaces
    // is the screen.
    void SetTargetBuffers(int32_t renderTextureInstanceID, RenderSurfaceBase* const* colorSurfaces, int32_t colorCount,
                          RenderSurfaceBase* depthSurface, const int32_t* owningTextureIDs);
    int32_t GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int32_t index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    int32_t GetTargetBufferOwner(int32_t index) const { return m_TargetBufferOwners[index]; }
    // A render texture is being destroyed: a camera drawing into it draws to the
    // screen from now on.
    void ReleasingTargetTexture(int32_t renderTextureInstanceID);
    // A render texture's buffers are going away: a camera drawing into them, or
    // into the texture, forgets them.
    void ReleasingRenderBuffers(const RenderSurfaceBase* colorSurface, const RenderSurfaceBase* depthSurface,
                                int32_t renderTextureInstanceID);

    // ---- Replacement shader ----
    // What culling takes when its caller gives no replacement (Shader instance ID, 0 none).
    void SetReplacementShader(int32_t shaderInstanceID, const std::string& tag);
    void ResetReplacementShader() { SetReplacementShader(0, std::string()); }
    int32_t GetReplacementShaderID() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    // ---- Conversions ----
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    CameraRay ScreenPointToRay(float x, float y) const;
    float GetShadowDistance() const;

    // ---- Culling (SceneCulling.cpp) ----
    void Cull(CullResults& results, bool stereo = false);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    bool IsCulling() const { return m_IsCulling; }

    // ---- Rendering (CameraRendering.cpp) ----
    // Renders one culled camera: script messages, depth textures, target and
    // constants, the render loop, halos, flares and OnRenderObject scripts, image
    // effects, GUI layer, the after-everything buffers, then the frame's release.
    void Render(CullResults& results, int32_t renderFlags);
    // The render-loop step and the after-render messages.
    void DoRender(CullResults& results, int32_t renderFlags);
    // HDR, keywords, image-effect targets, the current target (bound with
    // kRenderFlagSetRenderTarget), matrices and the per-camera shader constants.
    void SetupRender(int32_t renderFlags);
    // The depth and depth-normals textures the frame needs.
    void RenderDepthTextures(CullResults& results);
    // Whether the frame renders into an image-effect texture.
    bool NeedsImageEffectTarget() const;
    // Whether the camera draws straight into the back buffer, so that its image
    // effects work on a copy of it.
    bool RendersIntoBackBuffer(bool imageEffectTargetNeeded) const;
    // Clears the current target by the clear flags (only colour with the flag).
    void Clear(bool colorOnly = false);
    void RenderSkybox();
    void RenderHalosFlaresAndScripts(CullResults& results);
    // The command buffers' temporaries of the camera and of its shadowed lights,
    // the render loop's temporaries and context, the depth textures and (mono
    // cameras) the shadow-map cache.
    void ReleaseFrameResources(CullResults* results);
    // Culls and renders now, also when disabled (by script); with a replacement
    // shader no script messages run and no GUI layer draws.
    void RenderFromScript(int32_t renderFlags, const Shader* replacementShader = nullptr,
                          const std::string& replacementTag = std::string());
    // Culls with flags 5 (7 with occlusion culling) and the given replacement.
    void CullWithReplacement(const Shader* replacementShader, const std::string& replacementTag,
                             CullResults& results);
    // Renders the faces whose bit (0-5) is set into a readable ARGB32 or RGB24
    // cubemap, or into a cube render texture; false, with an error, for any other target.
    bool RenderToCubemap(Texture* target, int32_t faceMask);
    bool IsRendering() const { return m_IsRendering; }
    // Both eyes of a stereo render share one frame's shadow maps: the per-frame
    // release keeps them while this is set.
    bool IsStereoRendering() const { return m_IsStereoRendering; }
    void SetStereoRendering(bool stereo) { m_IsStereoRendering = stereo; }
    // HDR in use for this frame (set up by SetupRender).
    bool IsHDRInUse() const { return m_HDRInUse; }
    // The texture this frame draws into (null: the target buffers or the back buffer).
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // Index 2: the current target of this frame; else the render loop's temporary of that slot.
    RenderTexture* GetTargetTexture(int32_t index) const;
    // Draw requests for this camera alone, cleared after it rendered.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }
    // What the render loops keep for this camera between renders (its context,
    // temporaries and image-effect lists): made with the camera by the rendering
    // module when it is installed, freed with the camera.
    CameraRenderLoopHolder* GetRenderLoopHolder() const { return m_RenderLoopHolder; }
    void SetRenderLoopHolder(CameraRenderLoopHolder* holder) { m_RenderLoopHolder = holder; }

private:
    void SetDirtyProjection();
    void RecomputeMatricesIfDirty() const;

    // Serialized.
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackGroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f};
    Rectf m_NormalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    IntermediateRenderers m_IntermediateRenderers;
    BitField m_CullingMask;
    int32_t m_RenderingPath = -1;
    RenderTextureReference m_TargetTexture;
    RenderSurfaceBase* m_TargetColorBuffers[8] = {};
    int32_t m_TargetColorBufferCount = 1;
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    int32_t m_TargetBufferOwners[8] = {};
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    bool m_StereoMirrorMode = false;

    // Run-time state; the matrices are caches recomputed on demand.
    mutable Matrix4x4f m_WorldToCamera = Matrix4x4f().SetIdentity();
    mutable Matrix4x4f m_Projection = Matrix4x4f().SetIdentity();
    mutable Matrix4x4f m_WorldToClip = Matrix4x4f().SetIdentity();
    mutable Matrix4x4f m_NonJitteredProjection = Matrix4x4f().SetIdentity();
    Matrix4x4f m_CullingMatrix = Matrix4x4f().SetIdentity();
    mutable Matrix4x4f m_StereoView[2] = {Matrix4x4f().SetIdentity(), Matrix4x4f().SetIdentity()};
    mutable Matrix4x4f m_StereoProjection[2] = {Matrix4x4f().SetIdentity(), Matrix4x4f().SetIdentity()};
    Matrix4x4f m_PreviousViewProjection = Matrix4x4f().SetIdentity();
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonJitteredProjection = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitStereoView = true;
    bool m_ImplicitStereoProjection = true;
    bool m_ImplicitCullingMatrix = true;
    // The field of view and aspect come from a VR device while one drives the camera.
    bool m_VRFieldOfView = true;
    mutable bool m_DirtyWorldToCamera = true;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyWorldToClip = true;
    mutable bool m_DirtyNonJitteredProjection = true;
    float m_Aspect = 1.0f;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    uint32_t m_DepthTextureMode = 0;
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    int32_t m_CameraType = 1;
    int32_t m_ReplacementShader = 0;
    std::string m_ReplacementTag;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_HDRInUse = false;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    CameraRenderLoopHolder* m_RenderLoopHolder = nullptr;
    bool m_IsStereoRendering = false;
};

// Shader keywords of every camera render: soft particles read the depth texture;
// the gamma keyword is on while the player renders in gamma space.
inline constexpr char kSoftParticlesKeyword[] = "SOFTPARTICLES_ON";
inline constexpr char kGammaColorSpaceKeyword[] = "ROVED_COLORSPACE_GAMMA";

// The managed callbacks scripts subscribe to, fired while managed scripting runs.
enum class ManagedCameraEvent
{
    kPreCull,
    kPreRender,
    kPostRender,
};
void FireManagedCameraEvent(ManagedCameraEvent event, Camera& camera);

// ---- Rendering hooks -------------------------------------------------------------------------
// What the rendering module does for a camera, which this module cannot reach
// directly; a null hook does nothing (without a render loop the camera only clears).
struct CameraRenderHooks
{
    // The render loop of Camera::DoRender: the loop context and the standard loop.
    void (*renderLoop)(Camera& camera, CullResults& results) = nullptr;
    void (*renderDepthTextures)(Camera& camera, CullResults& results) = nullptr;
    // Also for results that were never rendered.
    void (*releaseFrameResources)(Camera& camera, CullResults* results) = nullptr;
    // Halos and lens flares, before the OnRenderObject scripts.
    void (*renderHalosAndFlares)(Camera& camera, CullResults& results) = nullptr;
    // The camera's image effects: whether it has any, their targets for this frame
    // (hdr, multisample count), the texture it draws into for them (the one before
    // the opaque effects with the flag), and one of the two effect steps.
    bool (*hasImageEffects)(Camera& camera) = nullptr;
    void (*prepareImageEffects)(Camera& camera, bool hdr, int32_t antiAliasing) = nullptr;
    RenderTexture* (*imageEffectTexture)(Camera& camera, bool beforeOpaqueEffects) = nullptr;
    void (*imageEffectsStep)(Camera& camera, RenderTexture* target, bool opaque) = nullptr;
    // The command buffers attached at one of the camera's events.
    void (*runCommandBuffers)(Camera& camera, int32_t event) = nullptr;
    // The skybox material (a skybox component's, else the render settings') and its draw.
    bool (*hasSkyboxMaterial)(Camera& camera) = nullptr;
    void (*drawSkybox)(Camera& camera) = nullptr;
    void (*setupBillboards)(Camera& camera) = nullptr;
    // Copies a texture into another with the plain blit (into one cube face of a
    // cube render texture when the face is not -1).
    void (*blit)(RenderTexture& source, RenderTexture& destination, int32_t cubeFace) = nullptr;
    // The camera's render-loop holder, made with the camera and destroyed with it,
    // and the temporary texture of one of its slots.
    CameraRenderLoopHolder* (*createRenderLoopHolder)() = nullptr;
    void (*destroyRenderLoopHolder)(CameraRenderLoopHolder* holder) = nullptr;
    RenderTexture* (*loopTemporaryTexture)(const CameraRenderLoopHolder& holder, int32_t slot) = nullptr;
};
void SetCameraRenderHooks(const CameraRenderHooks& hooks);
const CameraRenderHooks& GetCameraRenderHooks();
// The GUI module's drawing of the camera's GUI layer, after the camera's frame.
using CameraGUILayerHook = void (*)(Camera& camera);
void SetCameraGUILayerHook(CameraGUILayerHook hook);
void DeleteCameraRenderLoopHolder(Camera& camera);

// ---- Saved device state ----------------------------------------------------------------------
// What rendering by script and into cubemaps saves and restores: the active
// render texture and its surfaces, the device's view, projection and viewport, the
// current camera, the inverted-projection flag and the camera depth textures.
class CameraRenderState
{
public:
    CameraRenderState();
    void Restore() const;

private:
    RenderTexture* m_Active = nullptr;
    int32_t m_ColorCount = 0;
    RenderSurfaceBase* m_Colors[8] = {};
    RenderSurfaceBase* m_Depth = nullptr;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    RectInt m_Viewport;
    int32_t m_CameraID = 0;
    bool m_InvertProjection = false;
    // A global texture as it was bound (absent: not bound at all).
    struct GlobalTexture
    {
        bool present = false;
        ShaderTextureEntry entry;
    };
    GlobalTexture m_DepthTexture;
    GlobalTexture m_DepthNormalsTexture;
};

// Older data stores "orthographic" as "is ortho graphic".
void RegisterCameraFieldRenames();
void InitializeCameraClass();
void CleanupCameraClass();

/*
 * Holds a camera's settings and derives its matrices, viewport and render target from them.
 * Setters store a value and raise dirty flags, and the matrix getters pass through
 * RecomputeMatricesIfDirty, which rebuilds what is stale. Each matrix is either implicit, computed
 * from the settings or the transform, or explicit, set by a caller and kept until reset. The
 * render manager holds the enabled cameras in order, so changes of depth or target remove the
 * camera and add it again. The screen, viewport and ray conversions build on the same cached
 * matrices and on GetPixelRect.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ROVED_IMPLEMENT_OBJECT_CLASS(Camera, "Camera", false)

template <class TransferFunction> void BitField::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Bits, "m_Bits", 0x400001);
}
ROVED_INSTANTIATE_TRANSFER(BitField)

// ---- Life cycle ------------------------------------------------------------------------

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The hook is optional: without one the holder keeps its initial value.
    if (const auto create = GetCameraRenderHooks().createRenderLoopHolder)
        m_RenderLoopHolder = create();
}

Camera::~Camera() = default;

// The strings and the order of the calls describe the stored layout, so a changed name or order
// stops existing data from being read into the right fields.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the flag so that the following float starts on an aligned offset. The second
    // Align does the same after the HDR and occlusion flags.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

ROVED_IMPLEMENT_TRANSFER(Camera)

void Camera::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBAf{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f};
    m_NormalizedViewPortRect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    // The view flag is raised too, which SetDirtyProjection would not do, so that every cached
    // matrix counts as stale.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // -1 stands for the player settings' choice, which GetRenderingPath resolves.
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Must follow the near plane fix, since it measures from the corrected value. A perspective
    // camera loaded with near 0 and far 0 ends with 0.01 and 0.02. An orthographic camera may keep
    // a near plane of zero or below.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The loaded depth or target may differ from the ones the camera was registered with, so it is
    // taken out and added again to get its proper place.
    if (IsAddedToManagers() && (awakeMode & 1) == 0)
    {
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
    // A camera made from code or cloned starts with no image filters: the enabled
    // behaviours beside it that filter its image join again.
    if ((awakeMode & kAwakeFromCode) != 0)
        RegisterImageFiltersOfGameObject();
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
    // An implicit aspect is not among the transferred values, so it has to be worked out again
    // from the loaded viewport and target.
    if (m_ImplicitAspect)
        ResetAspect();
}

// Walks the components in their order on the game object, so the filters also register in that
// order. Disabled behaviours are passed over.
void Camera::RegisterImageFiltersOfGameObject()
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Roved::Component& component = gameObject->GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(ClassID::MonoBehaviour))
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(component);
        if (behaviour.GetEnabled())
            behaviour.RegisterImageFilter();
    }
}

void Camera::CleanupBeforeDelete()
{
    // The target's surfaces go with the camera (a texture active as the target is
    // reset to the back buffer by its release).
    if (RenderTexture* target = PPtr<RenderTexture>::Dereference(m_TargetTexture.instanceID))
        target->Release();
    // The LOD manager can already be gone at shutdown, hence the null test.
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
        lod->RemoveCamera(*this);
    DeleteCameraRenderLoopHolder(*this);
    Super::CleanupBeforeDelete();
}

void Camera::AddToManagers()
{
    GetRenderManager().AddCamera(*this);
    // While the camera was not registered, the screen or target size may have changed, so an
    // implicit aspect is refreshed.
    if (m_ImplicitAspect)
        ResetAspect();
    // Restarts the velocity measurement here. Otherwise the first UpdateVelocity would count the
    // whole distance moved while the camera was disabled as one frame's movement.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f{0.0f, 0.0f, 0.0f};
}

void Camera::RemoveFromManagers()
{
    GetRenderManager().RemoveCamera(*this);
}

// The projection does not depend on the transform, so its flags stay as they are.
void Camera::TransformChanged()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

// ---- Settings ---------------------------------------------------------------------------

void Camera::SetDirtyProjection()
{
    // Flags raised for an explicit projection have no effect on it: RecomputeMatricesIfDirty
    // rebuilds only implicit ones. World-to-clip is simply multiplied again from the same matrix.
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtyNonJitteredProjection = true;
}

void Camera::SetNear(float value)
{
    // Stored without a clamp. CheckConsistency applies the limits, and IsValidToRender refuses
    // plane pairs that cannot be drawn.
    m_NearClip = value;
    SetDirtyProjection();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    SetDirtyProjection();
}

void Camera::SetFieldOfView(float value)
{
    m_FieldOfView = value;
    SetDirtyProjection();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    SetDirtyProjection();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    SetDirtyProjection();
}

// Fixes the aspect: later changes of viewport, target or screen no longer alter it until
// ResetAspect is called.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    SetDirtyProjection();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    // A 1920 by 1080 rect gives about 1.78. An empty rect, as when there is neither target nor
    // screen, gives 1 instead of a division by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    SetDirtyProjection();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // With an explicit aspect nothing becomes dirty, because the rect reaches the projection only
    // through the aspect.
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // Re-sorts the camera among the registered ones.
    if (IsAddedToManagers())
    {
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
}

// From here on the transform no longer drives the view matrix, though GetPosition still reads the
// transform.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCamera = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

// The field of view, the planes and the aspect stop affecting this projection until
// ResetProjectionMatrix. A matrix with an off-centre shift leaves the unjittered projection as it
// was, so a caller that jitters every frame keeps its steady one.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // A projection without an off-centre shift is also the unjittered one.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_NonJitteredProjection = matrix;
        m_ImplicitNonJitteredProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitNonJitteredProjection = true;
    SetDirtyProjection();
}

// The getters bring the matrices up to date before they are copied, so the saved state never holds
// stale values. Together with SetMatricesState this lets a caller change the matrices for a while
// and then put them back.
Camera::MatricesState Camera::GetMatricesState() const
{
    MatricesState state;
    state.worldToCamera = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.nonJitteredProjection = GetNonJitteredProjectionMatrix();
    state.implicitWorldToCamera = m_ImplicitWorldToCamera;
    state.implicitProjection = m_ImplicitProjection;
    state.implicitNonJitteredProjection = m_ImplicitNonJitteredProjection;
    return state;
}

void Camera::SetMatricesState(const MatricesState& state)
{
    m_WorldToCamera = state.worldToCamera;
    m_Projection = state.projection;
    m_NonJitteredProjection = state.nonJitteredProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera;
    m_ImplicitProjection = state.implicitProjection;
    m_ImplicitNonJitteredProjection = state.implicitNonJitteredProjection;
    // Implicit matrices are rebuilt from the present settings and transform, not taken from the
    // saved copies. Explicit ones stay as restored, and world-to-clip is multiplied again either
    // way.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
}

// The parameter is really a pointer, so the caller must supply 32 floats, one per layer.
void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

// ---- Matrices -----------------------------------------------------------------------------

Vector3f Camera::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f{0.0f, 0.0f, 0.0f};
}

// View space looks down its negative z axis, so the z axis of the camera-to-world matrix points
// backwards and is negated.
Vector3f Camera::GetForward() const
{
    return -GetCameraToWorldMatrix().GetAxisZ();
}

// Brings all cached matrices up to date, in dependency order: view and projection first, then
// their product. It writes the caches from const getters, so calls to those getters from several
// threads at once are data races.
void Camera::RecomputeMatricesIfDirty() const
{
    // The transform has no change notification for every path that moves it, so an
    // implicit view is always taken from it: it costs one matrix product.
    if (m_ImplicitWorldToCamera)
    {
        const GameObject* gameObject = GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
        Matrix4x4f worldToCamera;
        if (transform != nullptr)
        {
            // A transform faces along positive z and view space along negative z: a point 5 units
            // in front of the camera gets view z = -5. Without a transform, the flip alone is the
            // view.
            Matrix4x4f flipZ;
            flipZ.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
            MultiplyMatrices4x4(flipZ, transform->GetWorldToLocalRigidMatrix(), worldToCamera);
        }
        else
            worldToCamera.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
        // Comparing the bytes keeps a camera that has not moved from raising the flag, which saves
        // the world-to-clip product below.
        if (std::memcmp(&worldToCamera, &m_WorldToCamera, sizeof(Matrix4x4f)) != 0)
        {
            m_WorldToCamera = worldToCamera;
            m_DirtyWorldToClip = true;
        }
        m_DirtyWorldToCamera = false;
    }
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_Projection = CalculateProjection(m_NearClip, m_FarClip, m_FieldOfView, m_Aspect);
        m_DirtyProjection = false;
        m_DirtyWorldToClip = true;
    }
    // World-to-clip is not marked here because it is built from the projection that may be
    // jittered, never from this one.
    if (m_DirtyNonJitteredProjection && m_ImplicitNonJitteredProjection)
    {
        m_NonJitteredProjection = CalculateProjection(m_NearClip, m_FarClip, m_FieldOfView, m_Aspect);
        m_DirtyNonJitteredProjection = false;
    }
    // Comes last, since both the view and the projection steps above can raise this flag.
    if (m_DirtyWorldToClip)
    {
        MultiplyMatrices4x4(m_Projection, m_WorldToCamera, m_WorldToClip);
        m_DirtyWorldToClip = false;
    }
}

// Near, far, field of view and aspect are parameters so that GetProjectionWithFar can ask for
// another far plane without touching the settings. The orthographic size is half the view's
// height: size 5 with aspect 2 spans -10 to 10 across and -5 to 5 up.
Matrix4x4f Camera::CalculateProjection(float zNear, float zFar, float fieldOfView, float aspect) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
                            m_OrthographicSize, zNear, zFar);
    else
        projection.SetPerspective(fieldOfView, aspect, zNear, zFar);
    return projection;
}

// The reference points at the cached member, so its contents change when a later getter
// recomputes. A caller that needs the present value for longer should copy it.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    RecomputeMatricesIfDirty();
    return m_WorldToCamera;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    RecomputeMatricesIfDirty();
    return m_Projection;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    RecomputeMatricesIfDirty();
    return m_WorldToClip;
}

const Matrix4x4f& Camera::GetNonJitteredProjectionMatrix() const
{
    RecomputeMatricesIfDirty();
    return m_NonJitteredProjection;
}

// Culling follows the drawn view unless a matrix was set for it, so a caller can cull with a wider
// or different volume than the one it draws.
const Matrix4x4f& Camera::GetCullingMatrix() const
{
    return m_ImplicitCullingMatrix ? GetWorldToClipMatrix() : m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix()
{
    m_ImplicitCullingMatrix = true;
}

const Matrix4x4f& Camera::GetStereoViewMatrix(int32_t eye) const
{
    // Any value but 0 means the second eye, which keeps the index within the two slots.
    eye = eye != 0 ? 1 : 0;
    if (m_ImplicitStereoView)
    {
        // An eye sits half the separation left (eye 0) or right of the camera, so
        // the world moves the other way in its view.
        Matrix4x4f offset;
        // With a separation of 0.06, eye 0 shifts the world by +0.03 and eye 1 by -0.03 along the
        // view's x axis. The offset is the left factor, so it acts after the world-to-camera
        // transform.
        offset.SetTranslate(Vector3f{(eye == 0 ? 0.5f : -0.5f) * m_StereoSeparation, 0.0f, 0.0f});
        MultiplyMatrices4x4(offset, GetWorldToCameraMatrix(), m_StereoView[eye]);
    }
    return m_StereoView[eye];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int32_t eye) const
{
    eye = eye != 0 ? 1 : 0;
    // While implicit, both eyes copy the camera's own projection at each call.
    if (m_ImplicitStereoProjection)
        m_StereoProjection[eye] = GetProjectionMatrix();
    return m_StereoProjection[eye];
}

Matrix4x4f Camera::GetStereoWorldToClipMatrix(int32_t eye) const
{
    Matrix4x4f worldToClip;
    // The two references lead to different members, so both stay valid through the product. The
    // projection is the left factor, so the view applies first.
    MultiplyMatrices4x4(GetStereoProjectionMatrix(eye), GetStereoViewMatrix(eye), worldToClip);
    return worldToClip;
}

void Camera::SetStereoViewMatrix(int32_t eye, const Matrix4x4f& matrix)
{
    // One flag covers both eyes. Both slots are therefore computed before it is cleared: if only
    // one eye were set, the other would be left with whatever its slot last held.
    if (m_ImplicitStereoView)
        for (int32_t other = 0; other < 2; ++other)
            GetStereoViewMatrix(other);
    m_StereoView[eye != 0 ? 1 : 0] = matrix;
    m_ImplicitStereoView = false;
}

void Camera::SetStereoProjectionMatrix(int32_t eye, const Matrix4x4f& matrix)
{
    // Fills both slots before the shared flag goes, as for the views, so that the eye not being
    // set keeps a current projection.
    if (m_ImplicitStereoProjection)
        for (int32_t other = 0; other < 2; ++other)
            GetStereoProjectionMatrix(other);
    m_StereoProjection[eye != 0 ? 1 : 0] = matrix;
    m_ImplicitStereoProjection = false;
}

void Camera::ResetStereoViewMatrices()
{
    // No matrix is computed here. The next GetStereoViewMatrix call overwrites the slot of the eye
    // it is asked for.
    m_ImplicitStereoView = true;
}

void Camera::ResetStereoProjectionMatrices()
{
    m_ImplicitStereoProjection = true;
}

// Starts from the unjittered projection, so any jitter is left out of the result. Nothing is
// stored: the camera keeps its own far plane.
Matrix4x4f Camera::GetProjectionWithFar(float zFar) const
{
    Matrix4x4f projection = GetNonJitteredProjectionMatrix();
    if (m_ImplicitNonJitteredProjection)
        return CalculateProjection(m_NearClip, zFar, m_FieldOfView, m_Aspect);
    // A set projection keeps its x and y rows; only its depth row is rebuilt for
    // the new far plane at the near plane it holds.
    const float zNear = GetProjectionNear();
    const float depth = zFar - zNear;
    // The last element is 0 in a perspective matrix and 1 in an orthographic one, which tells the
    // two depth formulas apart.
    if (projection.Get(3, 3) == 0.0f)
    {
        // For near 1 and far 3 the row becomes -2 and -3. View z = -1 then gives -1 / 1 = -1 and z
        // = -3 gives 3 / 3 = 1, the two ends of the clip range.
        projection.Get(2, 2) = -(zFar + zNear) / depth;
        projection.Get(2, 3) = -2.0f * zFar * zNear / depth;
    }
    else
    {
        // For near 1 and far 3 the row becomes -1 and -2, so view z = -1 maps to -1 and z = -3 to
        // 1, with no division by w.
        projection.Get(2, 2) = -2.0f / depth;
        projection.Get(2, 3) = -(zFar + zNear) / depth;
    }
    return projection;
}

// Inverts the view matrix rather than reading the transform, so an explicitly set view is
// honoured. The inversion is done anew on every call.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f cameraToWorld;
    InvertMatrixGaussJordan(GetWorldToCameraMatrix(), cameraToWorld);
    return cameraToWorld;
}

namespace
{
// Tells a plain scaling projection from one that shears or shifts. For the latter the near and far
// getters below use the stored clip values.
bool HasOffDiagonal3x3(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return true;
    return false;
}
} // namespace

// Reads the near distance out of an explicit projection by adding its third row to its fourth,
// which gives the near clip plane. With near 1 and far 3 the sum is (0, 0, -3) with constant -3,
// and 3 / 3 = 1.
float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || HasOffDiagonal3x3(m))
        return m_NearClip;
    const Vector3f normal{m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2)};
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

// The far plane is the fourth row minus the third. In the same example that is (0, 0, 1) with
// constant 3, so the distance is 3 / 1 = 3.
float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || HasOffDiagonal3x3(m))
        return m_FarClip;
    const Vector3f normal{m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2)};
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

// Captures the matrices as they stand at the call, so it has to run before the next frame moves
// the camera.
void Camera::StorePreviousViewProjection()
{
    MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_PreviousViewProjection);
}

void Camera::UpdateVelocity()
{
    const TimeManager* time = GetTimeManager();
    // With time stopped or no time manager the factor is 1, so the velocity is then the plain
    // movement since the last call. Otherwise a move of 0.1 with an inverse delta of 50 gives 5
    // units per second.
    const float invDeltaTime = time != nullptr && time->GetDeltaTime() > 1e-5f ? time->GetInvDeltaTime() : 1.0f;
    const Vector3f position = GetPosition();
    m_Velocity = (position - m_LastPosition) * invDeltaTime;
    m_LastPosition = position;
}

// ---- Target and viewport -------------------------------------------------------------------

Texture* Camera::GetTargetTexture() const
{
    // An ID of 0 means no target and skips the object lookup. An ID that resolves to nothing, or
    // to an object that is not a render texture, also counts as no target.
    if (m_TargetTexture.instanceID == 0)
        return nullptr;
    Object* object = DereferenceInstanceID(m_TargetTexture.instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID::RenderTexture))
        return nullptr;
    return static_cast<Texture*>(object);
}

// The size comes from the first source that applies: target texture, off-screen colour buffer,
// secondary display, then the main screen. If none exists, the size and so the whole rect are
// zero.
Rectf Camera::GetPixelRect() const
{
    float width = 0.0f;
    float height = 0.0f;
    if (const Texture* target = GetTargetTexture())
    {
        width = float(target->GetDataWidth());
        height = float(target->GetDataHeight());
    }
    else if (m_TargetColorBuffers[0] != nullptr && !m_TargetColorBuffers[0]->isBackBuffer)
    {
        width = float(m_TargetColorBuffers[0]->width);
        height = float(m_TargetColorBuffers[0]->height);
    }
    else if (const DisplayRenderingRecord* display =
                 m_TargetDisplay > 0 ? FindDisplayRenderingRecord(m_TargetDisplay) : nullptr)
    {
        width = float(display->renderingWidth);
        height = float(display->renderingHeight);
    }
    else if (const ScreenManager* screen = GetScreenManager())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    const Rectf& n = m_NormalizedViewPortRect;
    float x0 = n.x * width;
    float y0 = n.y * height;
    float x1 = (n.x + n.width) * width;
    float y1 = (n.y + n.height) * height;
    // The edges are clamped, not the width, so a viewport that sticks out is cut off rather than
    // moved. On a width of 1000, x 0.75 with width 0.5 runs from 750 to 1250 and is cut to 250
    // pixels.
    x0 = std::clamp(x0, 0.0f, width);
    y0 = std::clamp(y0, 0.0f, height);
    x1 = std::clamp(x1, 0.0f, width);
    y1 = std::clamp(y1, 0.0f, height);
    return Rectf{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Gives the path that can really be used: paths 2 and 3 fall back to 1 when the device or this
// camera's projection does not suit them. The stored setting stays unchanged.
int32_t Camera::GetRenderingPath() const
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    // -1 leaves the choice to the player settings (forward when none are loaded).
    int32_t path = m_RenderingPath;
    if (path == -1)
    {
        const PlayerSettings* player = GetPlayerSettings();
        path = player != nullptr ? player->GetRuntimeRenderingPath() : 1;
    }
    if (path == 2 && !caps.renderingPath2Allowed)
        return 1;
    if (path == 3 && !caps.hasDeferredShading)
        return 1;
    if (path == 2 || path == 3)
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        // Both paths need a centred perspective projection and render textures, so an orthographic
        // camera or one with a shifted projection drops to path 1.
        if (m_Orthographic || !caps.supportsRenderTextures || projection[2] != 0.0f || projection[6] != 0.0f)
            return 1;
    }
    return path;
}

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 1e-5f || r.height <= 1e-5f)
        return false;
    // Rejects a viewport wholly outside the target. One that overlaps it in part passes, and
    // GetPixelRect cuts it.
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    if (!m_Orthographic && m_NearClip <= 0.0f)
        return false;
    // A size or angle near zero would give a projection that divides by zero. The absolute value
    // lets negative settings through.
    return m_Orthographic ? std::fabs(m_OrthographicSize) >= 1e-6f : std::fabs(m_FieldOfView) >= 1e-6f;
}

// Passes the texture's surfaces on as a single colour buffer and a depth buffer. An ID that does
// not resolve gives null surfaces, and the ID is stored all the same. The address of the parameter
// is good enough for the owner list because SetTargetBuffers copies the value.
void Camera::SetTargetTexture(int32_t renderTextureInstanceID)
{
    RenderTexture* texture = PPtr<RenderTexture>::Dereference(renderTextureInstanceID);
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : nullptr;
    SetTargetBuffers(renderTextureInstanceID, &color, 1, texture != nullptr ? texture->GetDepthSurface() : nullptr,
                     &renderTextureInstanceID);
}

void Camera::SetTargetBuffers(int32_t renderTextureInstanceID, RenderSurfaceBase* const* colorSurfaces,
                              int32_t colorCount, RenderSurfaceBase* depthSurface, const int32_t* owningTextureIDs)
{
    // The count is raised to at least 1, so the first entry of colorSurfaces is read even for a
    // count of 0 and must exist. It may be null.
    colorCount = std::clamp(colorCount, 1, 8);
    const bool sameTexture = renderTextureInstanceID == m_TargetTexture.instanceID;
    const bool sameSurfaces = colorCount == m_TargetColorBufferCount && depthSurface == m_TargetDepthBuffer &&
                              std::equal(colorSurfaces, colorSurfaces + colorCount, m_TargetColorBuffers);
    // For a texture target the same ID is enough to stop here. Without a texture the ID is 0 both
    // before and after, so the surfaces decide.
    if (sameTexture && (renderTextureInstanceID != 0 || sameSurfaces))
        return;
    RenderManager& manager = GetRenderManager();
    // Both facts have to be read before the change: the new ID overwrites the old target, and
    // removing the camera can affect which one is current.
    const bool wasCurrent = manager.GetCurrentCameraID() == GetInstanceID();
    const bool hadTexture = GetTargetTexture() != nullptr;
    m_TargetTexture.instanceID = renderTextureInstanceID;
    for (int32_t i = 0; i < 8; ++i)
    {
        m_TargetColorBuffers[i] = i < colorCount ? colorSurfaces[i] : nullptr;
        m_TargetBufferOwners[i] = i < colorCount && owningTextureIDs != nullptr ? owningTextureIDs[i] : 0;
    }
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depthSurface;
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManagers())
    {
        // The manager's place for the camera depends on its target, so it registers again. It is
        // made current again only if it was so before and both the old and the new target are
        // textures.
        manager.RemoveCamera(*this);
        manager.AddCamera(*this);
        if (wasCurrent && hadTexture && GetTargetTexture() != nullptr)
            manager.SetCurrentCamera(this);
    }
}

void Camera::ReleasingRenderBuffers(const RenderSurfaceBase* colorSurface, const RenderSurfaceBase* depthSurface,
                                    int32_t renderTextureInstanceID)
{
    // A null surface must never match: a camera without a depth buffer holds null there and would
    // otherwise react to every release that passes no depth surface.
    auto isTarget = [&](const RenderSurfaceBase* surface)
    {
        return surface != nullptr &&
               (surface == m_TargetDepthBuffer ||
                std::find(m_TargetColorBuffers, m_TargetColorBuffers + m_TargetColorBufferCount, surface) !=
                    m_TargetColorBuffers + m_TargetColorBufferCount);
    };
    const bool surfaceMatched = isTarget(colorSurface) || isTarget(depthSurface);
    const bool textureMatched = renderTextureInstanceID != 0 && renderTextureInstanceID == m_TargetTexture.instanceID;
    if (!surfaceMatched && !textureMatched)
        return;
    // A count of 1 with a null first slot is the state without buffers, and GetPixelRect then
    // moves on to the display or the screen. The texture ID is left alone here, as
    // ReleasingTargetTexture deals with it.
    m_TargetColorBuffers[0] = nullptr;
    m_TargetDepthBuffer = nullptr;
    m_TargetColorBufferCount = 1;
    // Reported only for buffers that were set directly. A target set as a texture gets its own
    // message in ReleasingTargetTexture.
    if (surfaceMatched && m_TargetTexture.instanceID == 0)
        ErrorString("Releasing render texture whose render buffer is set as Camera's target buffer with "
                    "Camera.SetTargetBuffers!",
                    GetInstanceID());
}

void Camera::SetReplacementShader(int32_t shaderInstanceID, const std::string& tag)
{
    m_ReplacementShader = shaderInstanceID;
    m_ReplacementTag = tag;
}

void Camera::ReleasingTargetTexture(int32_t renderTextureInstanceID)
{
    // A camera without a target has ID 0, so the test for 0 keeps it from matching a release that
    // carries no ID.
    if (renderTextureInstanceID == 0 || renderTextureInstanceID != m_TargetTexture.instanceID)
        return;
    ErrorString("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
    // Goes through the full setter, so the surfaces, the implicit aspect and the place in the
    // render manager all follow the change.
    SetTargetTexture(0);
}

// ---- Conversions ---------------------------------------------------------------------------

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    // The conversion works on whole pixels, so the viewport is rounded first. ScreenToWorldPoint
    // rounds in the same way, which keeps the two inverse to each other.
    const RectInt pixels = RoundRectToPixels(GetPixelRect());
    const Rectf viewport{float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height)};
    Vector3f out;
    const bool success = WorldToScreenPointWithMatrices(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    if (ok != nullptr)
        *ok = success;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* ok) const
{
    const RectInt pixels = RoundRectToPixels(GetPixelRect());
    const Rectf viewport{float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height)};
    Matrix4x4f clipToWorld;
    InvertMatrixGaussJordan(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out;
    const bool success = ScreenToWorldPointWithMatrices(point, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
    if (ok != nullptr)
        *ok = success;
    return out;
}

// Maps the camera's pixel rect to 0..1: in a rect from x = 100 with width 200, x = 150 becomes
// 0.25. The z value passes through unchanged. The rect must not be empty, since its size is the
// divisor.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f{(point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z};
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

// Undoes the viewport scaling and leaves the rest to ScreenToWorldPoint, so z has the meaning it
// has there.
Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return ScreenToWorldPoint(Vector3f{rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z});
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverseProjection;
    InvertMatrixGaussJordan(GetProjectionMatrix(), inverseProjection);
    // Stretches 0..1 to the clip range -1..1 in x and y, so 0.75 becomes 0.5 and the centre
    // becomes 0.
    const Vector3f p{2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f};
    const Vector3f xyz = inverseProjection.MultiplyPoint3(p);
    const float w = inverseProjection.Get(3, 0) * p.x + inverseProjection.Get(3, 1) * p.y +
                    inverseProjection.Get(3, 2) * p.z + inverseProjection.Get(3, 3);
    // A w this small has no usable quotient, so the point is put on the view axis. In both results
    // z is the input value, not the unprojected one.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f{0.0f, 0.0f, point.z};
    return Vector3f{xyz.x / w, xyz.y / w, point.z};
}

CameraRay Camera::ScreenPointToRay(float x, float y) const
{
    bool nearOk = false;
    const Vector3f origin = ScreenToWorldPoint(Vector3f{x, y, m_NearClip}, &nearOk);
    // Orthographic rays are parallel, so each one takes the camera's forward direction and only
    // the origin depends on the pixel.
    if (m_Orthographic && nearOk)
        return CameraRay{origin, Normalize(GetForward())};
    bool farOk = false;
    // A second point 1000 units beyond the near plane fixes the direction in perspective. If
    // either conversion fails, the result is a ray from the camera's position along world z, not
    // along the camera's forward.
    const Vector3f farPoint = ScreenToWorldPoint(Vector3f{x, y, m_NearClip + 1000.0f}, &farOk);
    if (!nearOk || !farOk)
        return CameraRay{GetPosition(), Vector3f{0.0f, 0.0f, 1.0f}};
    return CameraRay{origin, Normalize(farPoint - origin)};
}

// Shadows never reach past the far plane: a quality distance of 150 with a far plane at 100 gives
// 100. Without quality levels the far plane itself is the limit.
float Camera::GetShadowDistance() const
{
    const QualitySettings* quality = GetQualitySettings();
    const float distance = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetShadowDistance() : m_FarClip;
    return std::min(distance, m_FarClip);
}

// ---- Class set-up ---------------------------------------------------------------------------

namespace
{
// The cast relies on the handler being registered for the Camera class only, as
// InitializeCameraClass does.
void CameraTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}
} // namespace

// Lets data that stores the field as "is ortho graphic" load into the name that Transfer uses.
void RegisterCameraFieldRenames()
{
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
}

void InitializeCameraClass()
{
    AddClassMessageHandler(ClassID::Camera, kOnTransformChanged, &CameraTransformChanged, MessageData::kInt);
    RegisterCameraFieldRenames();
    // The keywords and properties every camera render sets exist from start-up,
    // so that shaders loaded before the first render find them.
    ShaderKeyword::InitializeKeywordMap();
    // Needs the keyword map initialised just above, so these calls cannot move ahead of it.
    ShaderKeyword::Create(kSoftParticlesKeyword);
    ShaderKeyword::Create(kGammaColorSpaceKeyword);
    for (const char* name : {"_CameraDepthTexture", "_CameraDepthNormalsTexture", "_LastCameraDepthTexture",
                             "_LastCameraDepthNormalsTexture", "_Reflection"})
        FastPropertyName::GetID(name);
    InstallCameraRenderTargetHooks();
    InstallScriptRenderObjectHooks();
}

// Removes the hooks in the reverse order of their installation. The keywords, property names,
// message handler and field rename are left registered.
void CleanupCameraClass()
{
    RemoveScriptRenderObjectHooks();
    RemoveCameraRenderTargetHooks();
}

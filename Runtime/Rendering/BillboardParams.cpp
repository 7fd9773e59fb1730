/*
 * Derives an upright camera-facing frame from a view matrix and publishes it to shaders as three
 * global vectors and a keyword. Setting up a view overwrites whatever the device and keyword set
 * held, so code that needs the former values back goes through the scope object, which reads them
 * on construction and writes them back on destruction. The vertex layout registers itself
 * separately, through a global object's constructor.
 */
#include "Runtime/Rendering/BillboardParams.h"

#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

#include <cmath>

namespace billboard
{
// Only these channels enter the vertex: 12 + 8 + 16 bytes make its 36. Format entries of channels
// outside the mask add nothing to it.
constexpr uint32_t kBillboardChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);

// The meshes' defaults but for the second texture coordinate: four floats.
constexpr ChannelFormats kBillboardChannelFormats = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 4}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

// The constructor registers the request during static initialization. The object has static
// lifetime, so the reference handed out below stays valid while the program runs.
struct BillboardVertexFormatRequest
{
    VertexFormatRequest request;
    BillboardVertexFormatRequest() { VertexFormatRequest::Register(request, kBillboardChannelMask, kBillboardChannelFormats); }
} gBillboardVertexFormat;

int32_t FaceCameraKeyword()
{
    static const int32_t keyword = ShaderKeyword::Create("BILLBOARD_FACE_CAMERA_POS");
    return keyword;
}
} // namespace billboard

const BillboardPropertyNames& InitializeBillboardParams()
{
    // The result is dropped on purpose: the call makes the keyword exist from start-up instead of
    // from the first view set up.
    billboard::FaceCameraKeyword();
    static const BillboardPropertyNames names{FastPropertyName::GetID("roved_BillboardInfo"),
                                              FastPropertyName::GetID("roved_BillboardSize"),
                                              FastPropertyName::GetID("roved_BillboardImageTexCoords")};
    return names;
}

VertexFormatRequest& GetBillboardVertexFormatRequest()
{
    return billboard::gBillboardVertexFormat.request;
}

BillboardFrame CalculateBillboardFrame(const Matrix4x4f& worldToCamera)
{
    // For a view matrix without scale, the transposed rotation is its inverse, so the axes read
    // from it are the camera's axes in world space.
    Matrix4x4f transposed = worldToCamera;
    transposed.Transpose();
    const Vector3f z = transposed.GetAxisZ();
    const Vector3f up{0.0f, 1.0f, 0.0f};
    BillboardFrame frame;
    frame.tangent = Cross(z, up);
    // The squared length equals z.x² + z.z², which nears zero as the view turns vertical;
    // normalizing it then would give an unstable direction.
    if (SqrMagnitude(frame.tangent) <= 1e-6f)
        frame.tangent = transposed.GetAxisX();
    else
        frame.tangent = Normalize(frame.tangent);
    frame.normal = Normalize(Cross(up, frame.tangent));
    // With z = (0, 0, 1) the tangent is (-1, 0, 0) and the angle atan2(1, 0) = 1.5708. With z =
    // (0, 0, -1) atan2 gives -1.5708, which the wrap below turns into 4.7124.
    frame.angle = std::atan2(-frame.tangent.x, frame.tangent.z);
    if (frame.angle < 0.0f)
        frame.angle += 6.2831855f;
    return frame;
}

float SetupBillboardParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                           const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition)
{
    // Both cases write the keyword, since the set may still hold the choice of an earlier view.
    if (faceCameraPosition)
        keywords.Enable(billboard::FaceCameraKeyword());
    else
        keywords.Disable(billboard::FaceCameraKeyword());
    const BillboardFrame frame = CalculateBillboardFrame(worldToCamera);
    SetBuiltinVector(device, "roved_BillboardTangent", Vector4f{frame.tangent.x, frame.tangent.y, frame.tangent.z, 0.0f});
    SetBuiltinVector(device, "roved_BillboardNormal", Vector4f{frame.normal.x, frame.normal.y, frame.normal.z, 0.0f});
    SetBuiltinVector(device, "roved_BillboardCameraParams",
                     Vector4f{cameraPosition.x, cameraPosition.y, cameraPosition.z, frame.angle});
    return frame.angle;
}

// Keeps references, so the keyword set and device must outlive the scope. The state is read once,
// here, so several Setup calls still end in the values from before the first.
BillboardParamsScope::BillboardParamsScope(ShaderKeywordSet& keywords, GfxDevice& device)
    : m_Keywords(keywords), m_Device(device), m_Tangent(GetBuiltinVector(device, "roved_BillboardTangent")),
      m_Normal(GetBuiltinVector(device, "roved_BillboardNormal")),
      m_CameraParams(GetBuiltinVector(device, "roved_BillboardCameraParams")),
      m_KeywordWasOn(keywords.IsEnabled(billboard::FaceCameraKeyword()))
{
}

BillboardParamsScope::~BillboardParamsScope()
{
    if (!m_Changed)
        return;
    if (m_KeywordWasOn)
        m_Keywords.Enable(billboard::FaceCameraKeyword());
    else
        m_Keywords.Disable(billboard::FaceCameraKeyword());
    SetBuiltinVector(m_Device, "roved_BillboardTangent", m_Tangent);
    SetBuiltinVector(m_Device, "roved_BillboardNormal", m_Normal);
    SetBuiltinVector(m_Device, "roved_BillboardCameraParams", m_CameraParams);
}

void BillboardParamsScope::Setup(bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                                 const Vector3f& cameraPosition)
{
    SetupBillboardParams(m_Keywords, m_Device, faceCameraPosition, worldToCamera, cameraPosition);
    m_Changed = true;
}

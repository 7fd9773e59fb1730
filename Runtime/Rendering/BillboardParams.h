#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;

// ---- Billboard frame -----------------------------------------------------------------------
// The camera-facing frame billboard shaders read: "roved_BillboardTangent",
// "roved_BillboardNormal", "roved_BillboardCameraParams" and the keyword
// "BILLBOARD_FACE_CAMERA_POS". Set for every camera and every shadow view.

struct BillboardFrame
{
    Vector3f tangent;
    Vector3f normal;
    float angle = 0.0f;
};
// The frame of a world-to-camera matrix. Looking straight up or down the tangent is
// the camera's x axis.
BillboardFrame CalculateBillboardFrame(const Matrix4x4f& worldToCamera);

// The per-renderer values billboard renderers hand their shaders, registered with
// the property names at start-up together with the keyword.
struct BillboardPropertyNames
{
    FastPropertyName info;
    FastPropertyName size;
    FastPropertyName imageTexCoords;
};
const BillboardPropertyNames& InitializeBillboardParams();

// The billboard vertices' format: position (3 floats), "TEXCOORD" (2 floats) and
// "TEXCOORD1" (4 floats) in one 36-byte stream, registered at start-up with the
// other layouts and resolved when graphics start.
struct VertexFormatRequest;
VertexFormatRequest& GetBillboardVertexFormatRequest();

// Sets the keyword and the three vectors; returns the billboard angle.
float SetupBillboardParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                           const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);

// Saves the three vectors and the keyword; restores them only when Setup ran.
class BillboardParamsScope
{
public:
    BillboardParamsScope(ShaderKeywordSet& keywords, GfxDevice& device);
    ~BillboardParamsScope();
    BillboardParamsScope(const BillboardParamsScope&) = delete;
    BillboardParamsScope& operator=(const BillboardParamsScope&) = delete;

    void Setup(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    GfxDevice& m_Device;
    Vector4f m_Tangent;
    Vector4f m_Normal;
    Vector4f m_CameraParams;
    bool m_KeywordWasOn = false;
    bool m_Changed = false;
};

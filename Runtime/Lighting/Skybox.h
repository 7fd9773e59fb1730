#pragma once

#include <cstdint>

class Camera;
class GfxBuffer;
class GfxDevice;
class Material;
class VertexDeclaration;

// The skybox behind a camera that clears to it: six textured cube faces (one
// material pass per face) or a generated sky sphere drawn with the material's
// regular passes, far away at the camera's position with the far clip at infinity.

// Draws the camera's skybox (nothing for a null material); the device matrices are
// the same afterwards.
void DrawSkybox(Material* material, Camera& camera);
// The skybox material the camera draws: the render settings'.
Material* GetCameraSkyboxMaterial(Camera& camera);
// The sun's colour and direction for sky shaders; vertex lights and SH cleared.
void SetupSkyboxShaderValues(GfxDevice& device);
// Face f (0 +z, 1 -z, 2 +x, 3 -x, 4 +y, 5 -y) with the material's pass f.
void DrawSkyboxFace(Material& material, int32_t face);
void DrawSkyboxSphere(Material& material);

struct SkySphereVertex
{
    float position[3];
    uint32_t color;
    float direction[3];
};
static_assert(sizeof(SkySphereVertex) == 28);

struct SkyboxFaceVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(SkyboxFaceVertex) == 24);

// The 36 vertices of the six faces and the sky sphere's vertices (built on the CPU).
const SkyboxFaceVertex* GetSkyboxFaceVertices();
void BuildSkySphereVertices(int32_t refinementPasses, SkySphereVertex*& vertices, int32_t& count);
void FreeSkySphereVertices(SkySphereVertex* vertices);

GfxBuffer* GetSkyboxFaceBuffer();
GfxBuffer* GetSkySphereBuffer();
int32_t GetSkySphereVertexCount();
VertexDeclaration* GetSkyboxFaceVertexFormat();
VertexDeclaration* GetSkySphereVertexFormat();
// Deletes both buffers on the device (engine shutdown).
void ReleaseSkyboxBuffers();

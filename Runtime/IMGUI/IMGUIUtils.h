#pragma once

// What the immediate-mode GUI draws besides text: textured quads and nine-slices
// in GUI pixels, cut to the clip rectangle through the clip texture, and the
// GUI's default resources (its materials and the default skin).

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>

class Material;
class Object;
class Shader;
class Texture;

// One GUI quad vertex: position (z 0), packed colour, texture coordinate.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA8 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24);

// Each channel clamped to 0..1, times 255, plus 0.5, truncated.
ColorRGBA8 PackGUIColor(const ColorRGBAf& color);
// floor(v + 0.5): where GUI quads put their edges.
float SnapGUIEdge(float v);

// The 16 vertices of a nine-slice, rows from the bottom (larger y) up, and its
// 54 indices; the four edges and the three rows and columns of texture
// coordinates are given.
struct NineSliceGrid
{
    float x[4], y[4]; // columns left to right, rows bottom to top
    float u[4], v[4];
};
void WriteNineSlice(const NineSliceGrid& grid, ColorRGBA8 color, GUIVertex* vertices);
// DrawGUITexture's nine-slice of a texture of data size w x h: snapped edges, the
// borders in pixels on screen and, times the border scale, in the texture; borders
// wider than the rectangle cross over uncorrected.
NineSliceGrid GUITextureNineSlice(const Rectf& screenRect, const Rectf& source, float w, float h, int32_t left,
                                  int32_t right, int32_t top, int32_t bottom, float borderScale);
extern const uint16_t kGUINineSliceIndices[54];
extern const uint16_t kGUIQuadIndices[6];

// Draws the texture's source rect (0..1 texture coordinates) into the screen rect
// with the given pixel borders as a nine-slice; no borders draw one quad. A null
// material draws with the default GUI material.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t left, int32_t right,
                    int32_t top, int32_t bottom, ColorRGBA8 color, float borderScale, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA8 color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, ColorRGBA8 color, Material* material);
// Draws already written vertices (4 with the quad indices, 16 with the nine-slice
// ones) with every pass of the material: with "_MainTex" = the texture, or with
// the given property sheet (which holds the texture) after each pass is set.
class ShaderPropertySheet;
struct VertexFormatRequest;
// Position, colour and uv: the layout GUI textures and text meshes are drawn in.
VertexFormatRequest& GetGUIVertexFormatRequest();
void DrawGUIVertices(const GUIVertex* vertices, int32_t vertexCount, Texture* texture, Material* material,
                     const ShaderPropertySheet* properties = nullptr);

// The rectangle the clip shaders keep: sets "roved_GUIClipTextureMatrix".
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The matrix mapping the clip rectangle onto 1/16 .. 15/16 of the clip texture.
struct Matrix4x4f;
Matrix4x4f GUIClipTextureMatrix(const Rectf& rect);

// Created on first use, kept until shutdown.
Material* GetGUIMaterial();
Shader* GetGUIShader();
Material* GetGUIClipMaterial();
Material* GetGUIClipTextMaterial();
// The 16 × 16 alpha texture "RovedGUIClip": 255 inside, 0 on its outer ring.
Texture* GetGUIClipTexture();
// Forgets the cached default material and shader (they are looked up again).
void ForgetGUIMaterials();

// The built-in "GameSkin/GameSkin.guiskin" (a MonoBehaviour), looked up again
// when the kept one is gone; null when the resources lack it.
Object* GetDefaultSkin();

// The texture scale for a 2D texture the device stores padded to a power of two.
void GUITextureScale(Texture& texture, float& scaleX, float& scaleY);

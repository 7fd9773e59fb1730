#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

class Texture2D;
class Cubemap;
class Texture3D;
class Texture2DArray;

// The small textures the engine makes once at start-up and keeps for the run:
// neutral defaults, the lighting lookup tables, the dither masks and one default
// texture per dimension. Creation needs the graphics device and its capabilities;
// later calls return at once while any of the set lives.
void CreateBuiltinTextures();
// Every texture's destruction passes here: a destroyed built-in texture is no
// longer answered by the getters (they give null), and once the whole set is gone
// the next creation makes a new one.
void ForgetBuiltinTexture(const class Texture& texture);
// Binds the built-in shader texture properties to the built-in textures in the
// device's built-in values (the last step of creation).
void SetBuiltinTextureProperties();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default texture of a dimension (0-6; 6 any), 0 when none was made.
TextureID GetDefaultTextureID(int32_t dimension);
// The default texture property entry of a dimension (0-6).
const ShaderTextureEntry& GetDefaultTexEnv(int32_t dimension);
// A light's brightness at a squared distance over its squared range (what the
// "RovedAttenuation" texture holds).
float LightAttenuationCurve(float squaredDistanceOverRange);
// Any built-in texture by its name ("RovedWhite" ...), null when unknown or not made.
class Texture* FindBuiltinTexture(const char* name);

// ---- Builders: create, initialise, store the colour space, name, fill, upload ----
// A 2D fill gets the texel address, its position and the size.
using Texture2DFill = void (*)(uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height);
// A volume or array fill gets the texel address, its position and the size.
using TextureVolumeFill = void (*)(uint8_t* texel, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
                                   int32_t depth);
// A cube fill gets the texel address and the face direction of the texel.
using CubemapFill = void (*)(uint8_t* texel, float directionX, float directionY, float directionZ);

Texture2D* BuildBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format, Texture2DFill fill,
                                 int32_t colorSpace, bool mipmapped);
Cubemap* BuildBuiltinCubemap(const char* name, int32_t size, int32_t format, CubemapFill fill, int32_t colorSpace);
Texture3D* BuildBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                 TextureVolumeFill fill, int32_t colorSpace);
Texture2DArray* BuildBuiltinTexture2DArray(const char* name, int32_t width, int32_t height, int32_t slices,
                                           int32_t format, TextureVolumeFill fill, int32_t colorSpace);
void FillTexture2D(Texture2D& texture, Texture2DFill fill);
void FillCubemapFaces(Cubemap& texture, CubemapFill fill);
void FillTexture3D(Texture3D& texture, TextureVolumeFill fill);
void FillTexture2DArray(Texture2DArray& texture, TextureVolumeFill fill);

/*
 * Builds a set of small procedural textures in code, keeps them in one global set, and hands them
 * out by getter, by name, by dimension and as shader property values. Creation runs once behind a
 * flag: a builder makes the object, allocates its pixels, walks the texels with a fill function
 * and uploads the result. The tables of default IDs and texture entries are filled on the way, and
 * the set is then written into the device's builtin values. As textures are destroyed their slots
 * are nulled, and when the last one goes the flag and the tables are reset so that a new set can
 * be made.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureObjects.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace builtin_textures
{
constexpr uint32_t kBuiltinHideFlags = 61;
constexpr int32_t kAwakeFromCode = 4;
// Sizes both default tables, so valid dimension indices run from 0 to 6; index 6 also serves as
// the fallback entry for an index out of range.
constexpr int32_t kDimensionCount = 7;
constexpr int32_t kSRGB = 1;
constexpr int32_t kLinear = 0;

// ---- State ----
bool gCreated = false;
// Indexed by texture dimension. An element keeps its empty ID when no default is made for that
// dimension, as with 3D on a device without 3D textures.
TextureID BuiltinDefaultTextureIDs[kDimensionCount];
ShaderTextureEntry BuiltinDefaultTexEnvs[kDimensionCount];

// Plain pointers that nothing here deletes; ForgetBuiltinTexture nulls them. A slot is also null
// before creation, when the object could not be made, or when the device lacks that kind of
// texture, so every user has to allow for null.
struct BuiltinTextureSet
{
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* default2D = nullptr;
    Texture3D* default3D = nullptr;
    Texture2DArray* default2DArray = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture2D* nhxRoughness = nullptr;
};
BuiltinTextureSet gTextures;

// Visits every slot of the set, each as a reference to its typed pointer.
template <class Visit> void ForEachSlot(BuiltinTextureSet& t, Visit&& visit)
{
    // A new slot must be listed here too: one left out would keep its pointer after the texture is
    // destroyed, and would not count when deciding whether the set is gone.
    visit(t.normalMap);
    visit(t.white);
    visit(t.black);
    visit(t.randomRotation);
    visit(t.red);
    visit(t.grey);
    visit(t.grayscaleRamp);
    visit(t.halo);
    visit(t.attenuation);
    visit(t.blackCube);
    visit(t.default2D);
    visit(t.default3D);
    visit(t.default2DArray);
    visit(t.defaultCube);
    visit(t.ditherMask2D);
    visit(t.ditherMask3D);
    visit(t.nhxRoughness);
}

// The random-rotation generator (xorshift128); restarted with each creation of the
// set, so the texture is the same on every run.
struct RotationGenerator
{
    // The four seeds must not all be zero, or every output would be zero. With x = 0 the first
    // step has t = 0, so the first value is w ^ (w >> 19), which is 0x714AC516.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};
RotationGenerator gRotationGenerator;

// ---- Value conversions ----
// Rounds to nearest; a negative value is floored first.
int32_t QuantizeTo(float value, float scale)
{
    // The cast truncates toward zero, which would round negatives the wrong way, so just under one
    // is subtracted first. For -0.01 at scale 255 this gives -2.05, then -3.05, then -3, the
    // nearest integer to -2.55. Nothing is clamped: callers that narrow the result must pass
    // values from 0 to 1.
    float scaled = value * scale + 0.5f;
    if (scaled < 0.0f)
        scaled -= 0.99999994f;
    return static_cast<int32_t>(scaled);
}
int32_t Q8(float value)
{
    return QuantizeTo(value, 255.0f);
}
int32_t Q16(float value)
{
    return QuantizeTo(value, 65535.0f);
}
// Unlike Q8 this saturates, so input outside 0 to 1 cannot wrap round in the narrowing cast.
uint8_t ClampedByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int32_t>(value * 255.0f + 0.5f));
}

// One-channel formula textures are 16-bit where the device samples them, else 8-bit.
int32_t FormulaFormat()
{
    return GetGraphicsCapabilities().supportsTextureFormat[kTexFormatAlpha16] ? kTexFormatAlpha16 : kTexFormatAlpha8;
}
// Chosen anew at each creation, before a formula texture is built. It decides both the format
// given to InitTexture and the bytes written per texel, so it must not change between the two:
// two-byte writes into a one-byte texture would run past its end.
int32_t gFormulaFormat = kTexFormatAlpha8;

void WriteFormulaTexel(uint8_t* texel, float value)
{
    if (gFormulaFormat == kTexFormatAlpha16)
    {
        // Copied as bytes because texel is a plain byte pointer with no promise of 16-bit
        // alignment; the word is stored in native byte order.
        const uint16_t word = static_cast<uint16_t>(Q16(value));
        std::memcpy(texel, &word, sizeof(word));
    }
    else
        *texel = static_cast<uint8_t>(Q8(value));
}

// ---- Fills ----
void WriteRGBA(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// A normal pointing straight out of the surface: 127 decodes to 127 / 255 * 2 - 1, about -0.004,
// for x and y, and 255 decodes to 1 for z. Alpha repeats the value in red.
void FillNormalMap(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0x7F, 0x7F, 0xFF, 0x7F);
}
void FillWhite(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0xFF, 0xFF, 0xFF, 0xFF);
}
// Alpha is zero as well, as it is in the red fill; among the constant fills only white has full
// alpha.
void FillBlack(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0, 0, 0, 0);
}
void FillRed(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0xFF, 0, 0, 0);
}
void FillGrey(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0x7F, 0x7F, 0x7F, 0x7F);
}
// One step above the grey fill: 128 / 255 lies just over one half, 127 / 255 just under it.
void FillDefault(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0x80, 0x80, 0x80, 0x80);
}
void FillDefaultVolume(uint8_t* texel, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    WriteRGBA(texel, 0x80, 0x80, 0x80, 0x80);
}
void FillBlackFace(uint8_t* texel, float, float, float)
{
    WriteRGBA(texel, 0, 0, 0, 0);
}
void FillDefaultFace(uint8_t* texel, float, float, float)
{
    WriteRGBA(texel, 0x80, 0x80, 0x80, 0x80);
}

// Relies on a width of 256, where column x holds exactly the value x; in a wider texture the cast
// would wrap and restart the ramp.
void FillGrayscaleRamp(uint8_t* texel, int32_t x, int32_t, int32_t, int32_t)
{
    const uint8_t value = static_cast<uint8_t>(x);
    WriteRGBA(texel, value, value, value, value);
}

// Stores a random 2D rotation matrix as cos, -sin, sin, cos, each mapped from -1..1 to a byte.
// Angle 0 gives (255, 128, 128, 255). Each texel draws one number from the shared generator, so
// the pixels depend on the order in which FillTexture2D walks them.
void FillRandomRotation(uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    const uint32_t step = gRotationGenerator.Next();
    float unit;
    // Spelled as bits to fix the exact float, one step above 2^-23, so that the largest 23-bit
    // value, 8388607, scales to 1 and the angle covers the full turn.
    const uint32_t unitBits = 0x34000001u; // 1.1920930e-7
    std::memcpy(&unit, &unitBits, sizeof(unit));
    const float angle = static_cast<float>(step & 0x7FFFFFu) * unit * 6.2831855f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const uint8_t cosine = ClampedByte(c * 0.5f + 0.5f);
    WriteRGBA(texel, cosine, ClampedByte(0.5f - s * 0.5f), ClampedByte(s * 0.5f + 0.5f), cosine);
}

// Falls off with the squared distance from the centre, sampled at texel centres. At size 64, x =
// 32 gives fx = 0.5 / 32, about 0.016, so the middle texels round to 255, while the corners have d
// of about 1.94 and take the zero branch. The halves are divisors, so width and height must be at
// least 2.
void FillHalo(uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t hx = width >> 1;
    const int32_t hy = height >> 1;
    const float fx = (static_cast<float>(x - hx) + 0.5f) / static_cast<float>(hx);
    const float fy = (static_cast<float>(y - hy) + 0.5f) / static_cast<float>(hy);
    const float d = fx * fx + fy * fy;
    *texel = d > 1.0f ? 0 : static_cast<uint8_t>(Q8(1.0f - d));
}

// Divides by width rather than width - 1, so the last of 1024 texels samples 1023 / 1024, just
// short of the range: about 7 of 65535 in the 16-bit format, and 0 in the 8-bit one.
void FillAttenuation(uint8_t* texel, int32_t x, int32_t, int32_t width, int32_t)
{
    WriteFormulaTexel(texel, LightAttenuationCurve(static_cast<float>(x) / static_cast<float>(width)));
}

// The standard sRGB encoding: a linear toe, then a 1 / 2.4 power, so 0.5 becomes about 0.735.
// Values above 1 follow a plain 1 / 2.2 power instead, a branch FillNHxRoughness does not reach
// because it clamps first.
float EncodeSRGB(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666669f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}

void FillNHxRoughness(uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const float r = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    // The half in the divisor keeps t below 1: the last of 64 rows has 63 / 63.5, about 0.992. The
    // logarithm's argument thus stays between about 0.038 and 0.998, so l is negative and never
    // zero, and the division below is finite. Squaring drops the sign; n falls from about three
    // million in row 0 to about 1.1 in the last row.
    const float t = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    const float l = std::log2((1.0f - t) * 0.968f + 0.03f);
    const float n = (10.0f / l) * (10.0f / l) * 0.25f;
    float v = (n + 2.0f) / 6.2831855f * std::pow(r, n) / 445.72195f;
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    v = EncodeSRGB(v);
    // In the last column r is 1, so the power stays 1 however large n is, and the sharpest rows
    // would all clamp to full brightness. The column is faded instead for t up to 0.05, which at
    // height 64 means rows 0 to 3: row 0 becomes 0 and row 2 keeps about 0.63 of its value.
    if (x >= width - 1 && t <= 0.05f)
        v = v * t / 0.05f;
    WriteFormulaTexel(texel, v);
}

// Pattern k of the LOD dither masks: texel j (row × 4 + column) is lit when the
// table says so; patterns k and 15 − k are complementary.
constexpr int32_t kDitherTable[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
uint8_t DitherTexel(int32_t pattern, int32_t j)
{
    // Eight table entries hold 0 to 7 and the other eight hold 9, which the low patterns never
    // reach. Pattern 0 lights nothing and pattern 7 lights seven texels; pattern 8 tests for at
    // least 7 and lights the other nine, and pattern 15 lights all sixteen.
    const bool lit = pattern <= 7 ? kDitherTable[j] < pattern : kDitherTable[j] >= 15 - pattern;
    return lit ? 255 : 0;
}

// The 16 patterns are stacked down a 4 x 64 texture, four rows each. Texel x = 2, y = 9 belongs to
// pattern 2 at j = 1 * 4 + 2 = 6; the table holds 9 there, so it is dark.
void FillDitherMask2D(uint8_t* texel, int32_t x, int32_t y, int32_t, int32_t)
{
    *texel = DitherTexel(y / 4, (y % 4) * 4 + x);
}
void FillDitherMask3D(uint8_t* texel, int32_t x, int32_t y, int32_t z, int32_t, int32_t, int32_t)
{
    *texel = DitherTexel(z, y * 4 + x);
}

// ---- Objects ----
template <class T> T* CreateBuiltinObject(const char* name, int32_t colorSpace)
{
    // The factory is picked at compile time, and a type other than the first three falls through
    // to the 2D array one. The object comes back named and flagged but not yet initialised with a
    // size or format, so callers must run InitTexture before filling it.
    T* object = nullptr;
    if constexpr (std::is_same_v<T, Texture2D>)
        object = CreateTexture2DObject(kAwakeFromCode, kMemBaseObject);
    else if constexpr (std::is_same_v<T, Cubemap>)
        object = CreateCubemapObject(kAwakeFromCode, kMemBaseObject);
    else if constexpr (std::is_same_v<T, Texture3D>)
        object = CreateTexture3DObject(kAwakeFromCode, kMemBaseObject);
    else
        object = CreateTexture2DArrayObject(kAwakeFromCode, kMemBaseObject);
    if (object == nullptr)
        return nullptr;
    object->SetHideFlags(kBuiltinHideFlags);
    object->SetStoredColorSpace(colorSpace);
    object->SetName(name);
    return object;
}

// These tables are read with a coordinate that runs from end to end. If they repeated, filtering
// at the last texel would mix in the first, for example bringing the bright start of the
// attenuation curve into its dark end.
void FinishClampedLookup(Texture2D& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

void MakeDitherMasks()
{
    // The 2D mask: sampler first, then the patterns in place.
    Texture2D* mask2D = CreateBuiltinObject<Texture2D>("RovedDitherMask2D", kLinear);
    // The slot is set before InitTexture is tried, so a mask that fails to initialise is still
    // tracked and later forgotten. That failure also skips the 3D mask, whose pixels are copied
    // from this one.
    gTextures.ditherMask2D = mask2D;
    if (mask2D == nullptr || !mask2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, -1))
        return;
    mask2D->GetSettings().m_FilterMode = 0;
    mask2D->GetSettings().m_Aniso = 0;
    mask2D->ApplySettings();
    FillTexture2D(*mask2D, &FillDitherMask2D);

    // The copy works because both layouts agree at one byte per texel: 4 * 64 and 4 * 4 * 16 are
    // both 256, and row y of the 2D mask is row y % 4 of slice y / 4. A change to either size or
    // format has to be made in both textures and in the byte count.
    if (GetGraphicsCapabilities().has3DTextures)
    {
        Texture3D* mask3D = CreateBuiltinObject<Texture3D>("RovedDitherMask3D", kLinear);
        gTextures.ditherMask3D = mask3D;
        if (mask3D != nullptr && mask3D->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        {
            mask3D->GetSettings().m_FilterMode = 0;
            mask3D->GetSettings().m_Aniso = 0;
            mask3D->ApplySettings();
            // The same 256 bytes: slice k is pattern k.
            std::memcpy(mask3D->GetPixels(), mask2D->GetTextureData()->GetPixels(), 256);
            mask3D->UploadTexture(false);
        }
    }
    mask2D->RebuildMipsAndUpload();
}

// Null is accepted here and in IDOf, giving dimension 0 and an empty ID, so the binding code can
// pass slots that were never filled.
int32_t DimensionOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetDimension() : 0;
}
TextureID IDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : TextureID{};
}
} // namespace builtin_textures

using namespace builtin_textures;

// ---- Fill walkers ----

// Level 0 of an image of the texture's private data; null without pixels. (Image
// references do not cover every format the built-in textures use.)
static uint8_t* PrivateLevelZero(Texture2D& texture, int32_t image)
{
    // Unsharing comes before the data pointer is fetched, so that the writes made through the
    // const_cast land in data belonging to this texture alone.
    texture.UnshareTextureData();
    auto* data = const_cast<SharedTextureData*>(texture.GetTextureData());
    if (data == nullptr || !data->HasPixels() || image >= data->GetImageCount())
        return nullptr;
    return data->GetPixels() + data->GetLevelOffset(image, 0);
}

void FillTexture2D(Texture2D& texture, Texture2DFill fill)
{
    uint8_t* pixels = PrivateLevelZero(texture, 0);
    if (pixels == nullptr)
        return;
    // Texels are addressed as (y * width + x) * step, which assumes rows with no padding between
    // them. Only level 0 is written and nothing is uploaded; the caller does that afterwards.
    const int32_t step = GetBytesFromTextureFormat(texture.GetTextureFormat());
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            fill(pixels + (static_cast<size_t>(y) * width + x) * step, x, y, width, height);
}

// Passes each fill a direction instead of texel coordinates. Faces are square, so the width serves
// for both axes, and each face is a separate image whose pixels are fetched in turn; the walk
// stops at the first face without any.
void FillCubemapFaces(Cubemap& texture, CubemapFill fill)
{
    const int32_t step = GetBytesFromTextureFormat(texture.GetTextureFormat());
    const int32_t edge = texture.GetDataWidth();
    for (int32_t face = 0; face < 6; ++face)
    {
        uint8_t* pixels = PrivateLevelZero(texture, face);
        if (pixels == nullptr)
            return;
        for (int32_t y = 0; y < edge; ++y)
            for (int32_t x = 0; x < edge; ++x)
            {
                // The direction through the texel's centre, faces in +X, -X, +Y, -Y, +Z, -Z order.
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(edge) * 2.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(edge) * 2.0f - 1.0f;
                // The vectors are not normalised: the face's own axis is 1 or -1 and the other two
                // lie between. With an edge of 2, texel (0, 0) has u = v = -0.5, so face 0
                // receives (1, 0.5, 0.5); with an edge of 1, u and v are 0 and each face receives
                // its bare axis.
                const float directions[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v},
                                                {u, -1, -v}, {u, -v, 1},  {-u, -v, -1}};
                const float* d = directions[face];
                fill(pixels + (static_cast<size_t>(y) * edge + x) * step, d[0], d[1], d[2]);
            }
    }
}

// Treats the volume as one packed block with x fastest and z slowest, so slices must follow each
// other without gaps.
void FillTexture3D(Texture3D& texture, TextureVolumeFill fill)
{
    uint8_t* pixels = texture.GetPixels();
    if (pixels == nullptr)
        return;
    const int32_t step = GetBytesFromTextureFormat(texture.GetFormat());
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight(), depth = texture.GetDepth();
    for (int32_t z = 0; z < depth; ++z)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                fill(pixels + ((static_cast<size_t>(z) * height + y) * width + x) * step, x, y, z, width, height,
                     depth);
}

// Steps between slices by GetSliceSize instead of the size of the texels visited, so the walk
// still holds where a slice takes more bytes than its width times height.
void FillTexture2DArray(Texture2DArray& texture, TextureVolumeFill fill)
{
    uint8_t* pixels = texture.GetPixels();
    if (pixels == nullptr)
        return;
    const int32_t step = GetBytesFromTextureFormat(texture.GetFormat());
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight(), depth = texture.GetImageCount();
    for (int32_t z = 0; z < depth; ++z)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                fill(pixels + static_cast<size_t>(z) * texture.GetSliceSize() +
                         (static_cast<size_t>(y) * width + x) * step,
                     x, y, z, width, height, depth);
}

// ---- Builders ----

Texture2D* BuildBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format, Texture2DFill fill,
                                 int32_t colorSpace, bool mipmapped)
{
    // Returns null only if the object could not be made. If InitTexture fails, the object is
    // returned unfilled and not uploaded, so a non-null result does not prove there are pixels.
    Texture2D* texture = CreateBuiltinObject<Texture2D>(name, colorSpace);
    if (texture == nullptr ||
        !texture->InitTexture(width, height, format, mipmapped ? kTextureCreateMipmaps : 0, 1, -1, nullptr))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    FillTexture2D(*texture, fill);
    // Both paths must follow the fill: the smaller levels are derived from level 0, and the upload
    // sends what is in memory at that moment.
    if (mipmapped)
        texture->RebuildMipsAndUpload();
    else
        texture->UploadWithoutMips();
    return texture;
}

Cubemap* BuildBuiltinCubemap(const char* name, int32_t size, int32_t format, CubemapFill fill, int32_t colorSpace)
{
    Cubemap* texture = CreateBuiltinObject<Cubemap>(name, colorSpace);
    // Fails in the same two ways as the 2D builder: null without an object, or an object without
    // contents. The 3D and array builders below do likewise.
    if (texture == nullptr || !texture->InitTexture(size, size, format, 0, 6, -1, nullptr))
        return texture;
    FillCubemapFaces(*texture, fill);
    texture->UploadWithoutMips();
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
    return texture;
}

Texture3D* BuildBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                 TextureVolumeFill fill, int32_t colorSpace)
{
    Texture3D* texture = CreateBuiltinObject<Texture3D>(name, colorSpace);
    if (texture == nullptr || !texture->InitTexture(width, height, depth, format, false))
        return texture;
    FillTexture3D(*texture, fill);
    texture->UploadTexture(false);
    return texture;
}

Texture2DArray* BuildBuiltinTexture2DArray(const char* name, int32_t width, int32_t height, int32_t slices,
                                           int32_t format, TextureVolumeFill fill, int32_t colorSpace)
{
    Texture2DArray* texture = CreateBuiltinObject<Texture2DArray>(name, colorSpace);
    if (texture == nullptr || !texture->InitTexture(width, height, slices, format, false))
        return texture;
    FillTexture2DArray(*texture, fill);
    texture->UploadTexture(false);
    return texture;
}

// ---- Creation ----

void CreateBuiltinTextures()
{
    if (gCreated)
        return;
    // Set before anything is built, so a partial failure is not retried: later calls return at
    // once, and empty slots stay empty until every texture of the set has been forgotten.
    gCreated = true;
    // A set made again after the last one was destroyed holds the same pixels.
    gRotationGenerator = RotationGenerator{};
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    gFormulaFormat = FormulaFormat();
    BuiltinTextureSet& t = gTextures;

    t.normalMap = BuildBuiltinTexture2D("RovedNormalMap", 4, 4, kTexFormatRGBA32, &FillNormalMap, kLinear, false);
    t.white = BuildBuiltinTexture2D("RovedWhite", 4, 4, kTexFormatRGBA32, &FillWhite, kSRGB, false);
    t.black = BuildBuiltinTexture2D("RovedBlack", 4, 4, kTexFormatRGBA32, &FillBlack, kSRGB, false);
    t.randomRotation =
        BuildBuiltinTexture2D("RovedRandomRotation", 16, 16, kTexFormatRGBA32, &FillRandomRotation, kLinear, false);
    t.red = BuildBuiltinTexture2D("RovedRed", 4, 4, kTexFormatRGBA32, &FillRed, kSRGB, true);
    t.grey = BuildBuiltinTexture2D("RovedGrey", 4, 4, kTexFormatRGBA32, &FillGrey, kSRGB, false);
    t.grayscaleRamp =
        BuildBuiltinTexture2D("RovedGrayscaleRamp", 256, 2, kTexFormatRGBA32, &FillGrayscaleRamp, kLinear, false);
    t.halo = BuildBuiltinTexture2D("RovedHalo", 64, 64, kTexFormatAlpha8, &FillHalo, kLinear, false);
    t.attenuation =
        BuildBuiltinTexture2D("RovedAttenuation", 1024, 1, gFormulaFormat, &FillAttenuation, kLinear, false);
    for (Texture2D* lookup : {t.grayscaleRamp, t.halo, t.attenuation})
        if (lookup != nullptr)
            FinishClampedLookup(*lookup);
    t.blackCube = BuildBuiltinCubemap("RovedBlackCube", 1, kTexFormatRGBA32, &FillBlackFace, kSRGB);

    t.default2D = BuildBuiltinTexture2D("RovedDefault2D", 16, 16, kTexFormatRGBA32, &FillDefault, kSRGB, false);
    BuiltinDefaultTextureIDs[kTexDim2D] = IDOf(t.default2D);
    if (caps.has3DTextures)
    {
        t.default3D = BuildBuiltinTexture3D("RovedDefault3D", 1, 1, 1, kTexFormatRGBA32, &FillDefaultVolume, kSRGB);
        BuiltinDefaultTextureIDs[kTexDim3D] = IDOf(t.default3D);
    }
    if (caps.has2DArrayTextures)
    {
        t.default2DArray =
            BuildBuiltinTexture2DArray("RovedDefault2DArray", 1, 1, 1, kTexFormatRGBA32, &FillDefaultVolume, kSRGB);
        BuiltinDefaultTextureIDs[kTexDim2DArray] = IDOf(t.default2DArray);
    }
    t.defaultCube = BuildBuiltinCubemap("RovedDefaultCube", 1, kTexFormatRGBA32, &FillDefaultFace, kSRGB);
    BuiltinDefaultTextureIDs[kTexDimCube] = IDOf(t.defaultCube);

    // Entry 6 is filled before its ID is set below, so it keeps ID 0.
    FastPropertyName reportName;
    reportName.Init("default TexEnvs");
    // The entries take the IDs by value, so this loop has to come after the per-dimension defaults
    // are built; an ID stored later does not reach its entry.
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
        ShaderPropertySheet::SetTextureChecked(BuiltinDefaultTexEnvs[dimension],
                                               static_cast<int32_t>(BuiltinDefaultTextureIDs[dimension].id), dimension,
                                               reportName);

    MakeDitherMasks();
    t.nhxRoughness =
        BuildBuiltinTexture2D("RovedNHxRoughness", 256, 64, gFormulaFormat, &FillNHxRoughness, kLinear, false);
    if (t.nhxRoughness != nullptr)
        FinishClampedLookup(*t.nhxRoughness);
    // Lookup by ID therefore answers index 6 with the default 2D texture, while
    // GetDefaultTexEnv(6) still returns the entry made above with no texture.
    BuiltinDefaultTextureIDs[6] = IDOf(t.default2D);
    // Installed once the ID table is complete. It is not removed when the set is forgotten; from
    // then on it returns the cleared IDs.
    SetDefaultTextureLookup(&GetDefaultTextureID);
    SetBuiltinTextureProperties();
}

// Reads the current slots each time, so it can be called again to write the same bindings into a
// device; without a device it does nothing.
void SetBuiltinTextureProperties()
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const BuiltinTextureSet& t = gTextures;
    // The position in this list is the builtin texture property's index, so order matters and the
    // repeats are deliberate: inserting or removing an element shifts the property of everything
    // after it.
    const Texture* const bindings[] = {
        t.white,     t.black,        t.red,          t.grey,           t.grey,         t.grayscaleRamp, t.grayscaleRamp,
        t.normalMap, t.blackCube,    t.black,        t.black,          t.black,        t.black,         t.black,
        t.black,     t.ditherMask3D, t.ditherMask2D, t.randomRotation, t.nhxRoughness, t.blackCube,
    };
    static_assert(std::size(bindings) <= kBuiltinTexEnvParamCount);
    BuiltinShaderParamValues& values = device->GetBuiltinValues();
    for (size_t index = 0; index < std::size(bindings); ++index)
    {
        ShaderTextureEntry entry;
        // The dimension the device expects is copied into the temporary entry before the checked
        // call, so the check has something to compare with. What is written back is the entry's
        // content after that call, not the slot's ID directly. The property name passed along is
        // the base value plus the index.
        entry.requiredDimension = values.textures[index].dimension;
        ShaderPropertySheet::SetTextureChecked(
            entry, static_cast<int32_t>(IDOf(bindings[index]).id), DimensionOf(bindings[index]),
            FastPropertyName(static_cast<int32_t>(kFastPropertyBuiltinTextureBits + static_cast<uint32_t>(index))));
        // The device's entry keeps the texture and its dimension beside the required one.
        values.textures[index].texture = TextureID{static_cast<uint32_t>(entry.textureID)};
        values.textures[index].reserved = entry.dimension;
    }
}

void ForgetBuiltinTexture(const Texture& texture)
{
    // Accepts a texture that is not in the set, which changes no slot. The scan continues after a
    // match because anyLeft must take in all the remaining slots.
    bool anyLeft = false;
    ForEachSlot(gTextures,
                [&](auto*& slot)
                {
                    if (slot == &texture)
                        slot = nullptr;
                    else if (slot != nullptr)
                        anyLeft = true;
                });
    if (anyLeft || !gCreated)
        return;
    // The whole set is gone (the quit's sweep of every object): the next creation
    // makes a new one.
    gCreated = false;
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        BuiltinDefaultTextureIDs[dimension] = TextureID{};
        BuiltinDefaultTexEnvs[dimension] = ShaderTextureEntry{};
    }
}

// ---- Getters ----

Texture2D* GetWhiteTexture()
{
    // Like the other pointer getters, this returns null before creation, after the texture is
    // forgotten, or if it could not be made; the two ID getters return an empty ID in those cases.
    return gTextures.white;
}
Texture2D* GetBlackTexture()
{
    return gTextures.black;
}
Texture2D* GetAttenuationTexture()
{
    return gTextures.attenuation;
}
Texture2D* GetHaloTexture()
{
    return gTextures.halo;
}
Cubemap* GetBlackCubeTexture()
{
    return gTextures.blackCube;
}
TextureID GetBlackTextureID()
{
    return IDOf(gTextures.black);
}
TextureID GetBlackCubeTextureID()
{
    return IDOf(gTextures.blackCube);
}

TextureID GetDefaultTextureID(int32_t dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? BuiltinDefaultTextureIDs[dimension] : TextureID{};
}

// Returns a reference, so an index out of range maps to entry 6 rather than to a temporary. The
// reference stays valid for the life of the program, but its contents change when the set is
// created or forgotten.
const ShaderTextureEntry& GetDefaultTexEnv(int32_t dimension)
{
    return BuiltinDefaultTexEnvs[dimension >= 0 && dimension < kDimensionCount ? dimension : 6];
}

Texture* FindBuiltinTexture(const char* name)
{
    const BuiltinTextureSet& t = gTextures;
    Texture* const all[] = {t.normalMap,    t.white,         t.black,          t.randomRotation, t.red,
                            t.grey,         t.grayscaleRamp, t.halo,           t.attenuation,    t.blackCube,
                            t.default2D,    t.default3D,     t.default2DArray, t.defaultCube,    t.ditherMask2D,
                            t.ditherMask3D, t.nhxRoughness};
    // Exact, case-sensitive match in list order. The null test on name comes before the comparison
    // because a string view cannot be built from a null pointer; a null name simply finds nothing.
    for (Texture* texture : all)
        if (texture != nullptr && name != nullptr && std::string_view(texture->GetName()) == name)
            return texture;
    return nullptr;
}

float LightAttenuationCurve(float x)
{
    // Falls as 1 / (1 + 25x), then from x = 0.64 linearly down to 0 at the range.
    constexpr float kFadeStart = 0.64000005f;
    // Worked values: x = 0 gives 1, x = 0.2 gives 1 / 6, and x = 0.64 gives 1 / 17, about 0.059,
    // where the fade starts at a factor of 1 and so leaves no step. At x = 0.82 the factor is one
    // half, turning 1 / 21.5 into about 0.023. Beyond 1 the result is forced to 0, since the
    // factor would turn negative.
    float a = 1.0f / (1.0f + 25.0f * x);
    if (x >= kFadeStart)
        a = x > 1.0f ? 0.0f : a * ((x - kFadeStart) / -0.35999995f + 1.0f);
    return a;
}

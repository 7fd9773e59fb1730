/*
 * Wraps the engine's sprite, sliced-image and sorting-layer calls in typed methods. Each wrapper
 * goes through a constant that ties a managed signature string to a C++ function type, and the
 * engine does the work behind it. Structures cross that boundary by address: inputs as pointers to
 * the wrapper's own copies, results through a zeroed local that the engine fills and the wrapper
 * returns by value. Nothing is cached here, so each getter asks the engine again.
 */
#pragma once

// RovedEngine.Sprite: a rectangle of a texture with its pivot, border and pixel
// density; RovedEngine.Sprites.DataUtility: the UV rectangles, padding and
// minimum size that sliced UI images need; RovedEngine.SortingLayer: the draw
// order of a sorting layer.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Managed/Engine/Textures/Texture2D.h"

namespace RovedEngine
{
struct Sprite;

namespace SpriteCalls
{
using ri2var::InternalCall;
// The string and the C++ function type describe the same parameters twice and must be changed
// together. Create is static, so its list starts with the texture; a '&' in the string matches a
// pointer in the type.
inline constexpr InternalCall<"RovedEngine.Sprite::INTERNAL_CALL_Create(RovedEngine.Texture2D,RovedEngine.Rect&,"
                              "RovedEngine.Vector2&,System.Single,System.UInt32,System.Int32,RovedEngine.Vector4&)",
                              Sprite*(Texture2D*, Rect*, Vector2*, float, uint32_t, int32_t, Vector4*)>
    INTERNAL_CALL_Create;
// An instance call: the string leaves the receiver out, while the C++ type takes it as the leading
// Sprite pointer. The same holds for the other getters below.
inline constexpr InternalCall<"RovedEngine.Sprite::INTERNAL_get_bounds(RovedEngine.Bounds&)", void(Sprite*, Bounds*)>
    INTERNAL_get_bounds;
inline constexpr InternalCall<"RovedEngine.Sprite::INTERNAL_get_rect(RovedEngine.Rect&)", void(Sprite*, Rect*)>
    INTERNAL_get_rect;
inline constexpr InternalCall<"RovedEngine.Sprite::get_pixelsPerUnit()", float(Sprite*)> get_pixelsPerUnit;
inline constexpr InternalCall<"RovedEngine.Sprite::get_texture()", Texture2D*(Sprite*)> get_texture;
inline constexpr InternalCall<"RovedEngine.Sprite::get_associatedAlphaSplitTexture()", Texture2D*(Sprite*)>
    get_associatedAlphaSplitTexture;
inline constexpr InternalCall<"RovedEngine.Sprite::INTERNAL_get_textureRect(RovedEngine.Rect&)", void(Sprite*, Rect*)>
    INTERNAL_get_textureRect;
inline constexpr InternalCall<"RovedEngine.Sprite::INTERNAL_get_border(RovedEngine.Vector4&)", void(Sprite*, Vector4*)>
    INTERNAL_get_border;
} // namespace SpriteCalls

struct Sprite : Object
{
    // The tight mesh type, no extrusion and no border.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    {
        // A named local is needed because the call takes the border by address; four zeros stand
        // for no border.
        Vector4 border{0, 0, 0, 0};
        // rect and pivot are this function's by-value parameters, so their addresses stay valid
        // until the call returns. The 0 is extrude and the 1 is meshType, in the order of
        // INTERNAL_CALL_Create below.
        return SpriteCalls::INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, 1, &border);
    }
    // The full form, for callers that choose extrusion, mesh type and border themselves. It
    // forwards the pointers as they are, without checking them for null.
    static Sprite* INTERNAL_CALL_Create(Texture2D* texture, Rect* rect, Vector2* pivot, float pixelsPerUnit,
                                        uint32_t extrude, int32_t meshType, Vector4* border)
    {
        return SpriteCalls::INTERNAL_CALL_Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border);
    }

    Bounds get_bounds()
    {
        // Zeroed first, so the returned value is defined even for a member the engine does not
        // write.
        Bounds value{};
        SpriteCalls::INTERNAL_get_bounds(this, &value);
        return value;
    }
    Rect get_rect()
    {
        Rect value{};
        SpriteCalls::INTERNAL_get_rect(this, &value);
        return value;
    }
    float get_pixelsPerUnit() { return SpriteCalls::get_pixelsPerUnit(this); }
    Texture2D* get_texture() { return SpriteCalls::get_texture(this); }
    Texture2D* get_associatedAlphaSplitTexture() { return SpriteCalls::get_associatedAlphaSplitTexture(this); }
    Rect get_textureRect()
    {
        Rect value{};
        SpriteCalls::INTERNAL_get_textureRect(this, &value);
        return value;
    }
    Vector4 get_border()
    {
        Vector4 value{};
        SpriteCalls::INTERNAL_get_border(this, &value);
        return value;
    }

    static void Describe(ri2var::ClassBuilder<Sprite>& c);
};

namespace Sprites
{
namespace DataUtilityCalls
{
using ri2var::InternalCall;
// Here the sprite is named in the string itself, because these are static calls with the sprite as
// an ordinary argument, unlike the instance getters of Sprite.
inline constexpr InternalCall<"RovedEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(RovedEngine.Sprite,"
                              "RovedEngine.Vector4&)",
                              void(Sprite*, Vector4*)>
    INTERNAL_CALL_GetInnerUV;
inline constexpr InternalCall<"RovedEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(RovedEngine.Sprite,"
                              "RovedEngine.Vector4&)",
                              void(Sprite*, Vector4*)>
    INTERNAL_CALL_GetOuterUV;
inline constexpr InternalCall<"RovedEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(RovedEngine.Sprite,"
                              "RovedEngine.Vector4&)",
                              void(Sprite*, Vector4*)>
    INTERNAL_CALL_GetPadding;
inline constexpr InternalCall<"RovedEngine.Sprites.DataUtility::Internal_GetMinSize(RovedEngine.Sprite,"
                              "RovedEngine.Vector2&)",
                              void(Sprite*, Vector2*)>
    Internal_GetMinSize;
} // namespace DataUtilityCalls

struct DataUtility : System::Object
{
    static Vector4 GetInnerUV(Sprite* sprite) { return Fetch<Vector4>(DataUtilityCalls::INTERNAL_CALL_GetInnerUV, sprite); }
    static Vector4 GetOuterUV(Sprite* sprite) { return Fetch<Vector4>(DataUtilityCalls::INTERNAL_CALL_GetOuterUV, sprite); }
    static Vector4 GetPadding(Sprite* sprite) { return Fetch<Vector4>(DataUtilityCalls::INTERNAL_CALL_GetPadding, sprite); }
    static Vector2 GetMinSize(Sprite* sprite) { return Fetch<Vector2>(DataUtilityCalls::Internal_GetMinSize, sprite); }

    static void Describe(ri2var::ClassBuilder<DataUtility>& c);

private:
    // T appears in no parameter and so must be named by the caller, while Call is deduced, since
    // each constant has a type of its own. T has to match the pointer the call expects: Vector4
    // for the UV and padding calls, Vector2 for the minimum size.
    template <typename T, typename Call> static T Fetch(const Call& call, Sprite* sprite)
    {
        T value{};
        call(sprite, &value);
        return value;
    }
};
} // namespace Sprites

namespace SortingLayerCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.SortingLayer::GetLayerValueFromID(System.Int32)", int32_t(int32_t)>
    GetLayerValueFromID;
} // namespace SortingLayerCalls

struct SortingLayer
{
    // The static lookup below takes its ID as an argument and does not read this field.
    int32_t m_Id;

    // The layer's place relative to the default layer; 0 for an unknown ID.
    static int32_t GetLayerValueFromID(int32_t id) { return SortingLayerCalls::GetLayerValueFromID(id); }

    static void Describe(ri2var::ClassBuilder<SortingLayer>& c);
};
} // namespace RovedEngine

#pragma once

#include "Runtime/Files/StreamedResource.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/Hash/GUID.h"
#include "Runtime/Utilities/Hash/Hash128.h"

// The walks of small engine value types stored inside other objects.

// "GUID": four "unsigned int" named "data[0]" to "data[3]".
template <> struct SerializeTraits<GUID>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 16;
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

// "StreamedResource": where an asset's bulk data lies, "m_Source", "m_Offset" and "m_Size".
template <> struct SerializeTraits<StreamedResource>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 20;
    static const char* GetTypeString() { return "StreamedResource"; }
    template <class TransferFunction> static void Transfer(StreamedResource& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Source, "m_Source");
        transfer.Transfer(data.m_Offset, "m_Offset");
        transfer.Transfer(data.m_Size, "m_Size");
    }
};

// "Hash128": sixteen "UInt8" named "bytes[0]" to "bytes[15]", in order, so no
// byte order ever swaps it.
template <> struct SerializeTraits<Hash128>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 16;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static constexpr const char* kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.bytes[i], kNames[i]);
    }
};

// The math value types: plain floats, no references, no padding.
template <uint64_t Size> struct MathValueSerializeTraits
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = Size;
};

// "Vector2f": "float" "x", "y". The vectors, quaternions and float colours mark
// the field that holds them with kFieldFlowMappingFlag (the field alone, not its
// children).
template <> struct SerializeTraits<Vector2f> : MathValueSerializeTraits<8>
{
    static const char* GetTypeString() { return CommonString("Vector2f"); }
    template <class TransferFunction> static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kFieldFlowMappingFlag);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

// "Vector3f": "float" "x", "y", "z".
template <> struct SerializeTraits<Vector3f> : MathValueSerializeTraits<12>
{
    static const char* GetTypeString() { return CommonString("Vector3f"); }
    template <class TransferFunction> static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kFieldFlowMappingFlag);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

// "Vector4f": "float" "x", "y", "z", "w".
template <> struct SerializeTraits<Vector4f> : MathValueSerializeTraits<16>
{
    static const char* GetTypeString() { return CommonString("Vector4f"); }
    template <class TransferFunction> static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kFieldFlowMappingFlag);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

// "Quaternionf": "float" "x", "y", "z", "w".
template <> struct SerializeTraits<Quaternionf> : MathValueSerializeTraits<16>
{
    static const char* GetTypeString() { return CommonString("Quaternionf"); }
    template <class TransferFunction> static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kFieldFlowMappingFlag);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

// "ColorRGBA" (version 1): "float" "r", "g", "b", "a", each with kFieldHiddenFlag.
// The packed 32-bit colour shares the type name as version 2.
template <> struct SerializeTraits<ColorRGBAf> : MathValueSerializeTraits<16>
{
    static const char* GetTypeString() { return CommonString("ColorRGBA"); }
    template <class TransferFunction> static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kFieldFlowMappingFlag);
        transfer.Transfer(data.r, "r", kFieldHiddenFlag);
        transfer.Transfer(data.g, "g", kFieldHiddenFlag);
        transfer.Transfer(data.b, "b", kFieldHiddenFlag);
        transfer.Transfer(data.a, "a", kFieldHiddenFlag);
    }
};

// "Rectf" (version 2): "float" "x", "y", "width", "height".
template <> struct SerializeTraits<Rectf> : MathValueSerializeTraits<16>
{
    static const char* GetTypeString() { return CommonString("Rectf"); }
    template <class TransferFunction> static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

// "AABB": "Vector3f" "m_Center", "m_Extent".
template <> struct SerializeTraits<AABB> : MathValueSerializeTraits<24>
{
    static const char* GetTypeString() { return CommonString("AABB"); }
    template <class TransferFunction> static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// "SphericalHarmonicsL2": 27 "float" named "sh[ 0]" to "sh[26]" (single digits
// padded with a blank), in coefficient order: 108 bytes, no alignment.
template <> struct SerializeTraits<SphericalHarmonicsL2> : MathValueSerializeTraits<108>
{
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class TransferFunction> static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        static constexpr const char* kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kNames[i]);
    }
};

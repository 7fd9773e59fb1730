#pragma once

// Stored forms of the engine values that script fields hold: the value structs
// whose managed layout is the native one (Color32, LayerMask, Matrix4x4) and the
// native values behind the managed AnimationCurve, Gradient and RectOffset.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/GUIStyleValue.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"
#include "Runtime/Utilities/Math/Gradient.h"

#include <cstring>

// The managed Color32: four bytes r, g, b, a.
struct ScriptColor32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(ScriptColor32) == 4);

// The managed LayerMask: one 32-bit word of layer bits.
struct ScriptLayerMask
{
    uint32_t bits = 0;
};
static_assert(sizeof(ScriptLayerMask) == 4);

// Whether the reader reverses multi-byte scalars of the stream.
template <class TransferFunction> bool TransferReversesScalars(const TransferFunction& transfer)
{
    if constexpr (requires { TransferFunction::kSwapsBytes; })
        return TransferFunction::kSwapsBytes;
    else if constexpr (TransferFunction::kIsConvertingRead)
        return transfer.HasOption(kTransferSwapEndianness);
    else
        return false;
}

// "ColorRGBA" version 2: one "unsigned int" "rgba" whose four bytes are r, g, b, a
// in stream order whatever the byte order of the file, so a reader that
// reverses scalars puts them back.
template <> struct SerializeTraits<ScriptColor32>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("ColorRGBA"); }
    template <class TransferFunction> static void Transfer(ScriptColor32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t word;
        memcpy(&word, &data, 4);
        bool read = true;
        if constexpr (TransferFunction::kIsConvertingRead)
            read = transfer.Transfer(word, "rgba", kFieldHiddenFlag);
        else
            transfer.Transfer(word, "rgba", kFieldHiddenFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            if (read && TransferReversesScalars(transfer))
                word = __builtin_bswap32(word);
            memcpy(static_cast<void*>(&data), &word, 4);
        }
    }
};

// "BitField" version 2: "unsigned int" "m_Bits".
template <> struct SerializeTraits<ScriptLayerMask>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> static void Transfer(ScriptLayerMask& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.bits, "m_Bits", 0x400001);
    }
};

// "Matrix4x4f": "float" e00, e01, e02, e03, e10 ... e33, row by row, while the
// matrix is held column-major.
template <> struct SerializeTraits<Matrix4x4f>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 64;
    static const char* GetTypeString() { return CommonString("Matrix4x4f"); }
    template <class TransferFunction> static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static constexpr const char* kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                   "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
        }
    }
};

// "RectOffset": "int" m_Left, m_Right, m_Top, m_Bottom.
template <> struct SerializeTraits<RectOffset>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 16;
    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction> static void Transfer(RectOffset& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.left, "m_Left");
        transfer.Transfer(data.right, "m_Right");
        transfer.Transfer(data.top, "m_Top");
        transfer.Transfer(data.bottom, "m_Bottom");
    }
};

// "Keyframe": "float" time, value, inSlope, outSlope.
template <> struct SerializeTraits<Keyframe>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 16;
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> static void Transfer(Keyframe& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

// "AnimationCurve" version 2: the keys "m_Curve", then "int" m_PreInfinity,
// m_PostInfinity and m_RotationOrder. Reads replace the keys and reset the
// evaluation caches.
template <> struct SerializeTraits<AnimationCurve>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 16;
    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction> static void Transfer(AnimationCurve& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        dynamic_array<Keyframe> keys(kMemTempAlloc);
        if constexpr (!TransferFunction::kIsReading)
        {
            keys.reserve(size_t(data.GetKeyCount()));
            for (int i = 0; i < data.GetKeyCount(); ++i)
                keys.push_back(data.GetKey(i));
        }
        transfer.Transfer(keys, "m_Curve");
        int32_t preInfinity = data.GetPreInfinity();
        int32_t postInfinity = data.GetPostInfinity();
        int32_t rotationOrder = data.GetRotationOrder();
        transfer.Transfer(preInfinity, "m_PreInfinity");
        transfer.Transfer(postInfinity, "m_PostInfinity");
        transfer.Transfer(rotationOrder, "m_RotationOrder");
        if constexpr (TransferFunction::kIsReading)
        {
            data.Assign(keys.data(), keys.data() + keys.size());
            data.SetPreInfinity(preInfinity);
            data.SetPostInfinity(postInfinity);
            data.SetRotationOrder(rotationOrder);
            data.ResetEvaluationCache();
        }
    }
};

// "GradientNEW": eight "ColorRGBA" (version 2) keys "key0" ... "key7", the
// "UInt16" times "ctime0" ... "ctime7" and "atime0" ... "atime7", then the "UInt8"
// key counts, aligned after. Reads repair the key counts.
template <> struct SerializeTraits<Gradient>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 68;
    static const char* GetTypeString() { return CommonString("GradientNEW"); }
    template <class TransferFunction> static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        static_assert(sizeof(ColorRGBA8) == sizeof(ScriptColor32));
        static constexpr const char* kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static constexpr const char* kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                       "ctime4", "ctime5", "ctime6", "ctime7"};
        static constexpr const char* kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3",
                                                       "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            ScriptColor32 key;
            memcpy(static_cast<void*>(&key), &data.keys[i], 4);
            transfer.Transfer(key, kKeys[i]);
            if constexpr (TransferFunction::kIsReading)
                memcpy(static_cast<void*>(&data.keys[i]), &key, 4);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.colorTimes[i], kColorTimes[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.alphaTimes[i], kAlphaTimes[i]);
        transfer.Transfer(data.numColorKeys, "m_NumColorKeys");
        transfer.Transfer(data.numAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            data.FixupAfterRead();
    }
};

// A style's reference to a texture or a font: "PPtr<Texture2D>" or "PPtr<Font>"
// with "m_FileID" and "m_PathID".
template <const char* TypeName> struct StyleReference
{
    int32_t* instanceID;
};
inline constexpr char kStyleTextureReference[] = "PPtr<Texture2D>";
inline constexpr char kStyleFontReference[] = "PPtr<Font>";
template <const char* TypeName> struct SerializeTraits<StyleReference<TypeName>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static constexpr bool kAnyStoredTypeName = true;
    static const char* GetTypeString() { return TypeName; }
    template <class TransferFunction> static void Transfer(StyleReference<TypeName>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(*data.instanceID);
    }
};

// "GUIStyleState": "m_Background" ("PPtr<Texture2D>") and "m_TextColor".
template <> struct SerializeTraits<GUIStyleState>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 28;
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction> static void Transfer(GUIStyleState& data, TransferFunction& transfer)
    {
        StyleReference<kStyleTextureReference> background{&data.background};
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(data.textColor, "m_TextColor");
    }
};

// "GUIStyle": the name (aligned once more), the eight states, the four offsets,
// the font and the layout values, the bools in aligned pairs. Only the eight
// backgrounds and the font are references.
template <> struct SerializeTraits<GUIStyle>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("GUIStyle"); }
    template <class TransferFunction> static void Transfer(GUIStyle& data, TransferFunction& transfer)
    {
        static constexpr const char* kStates[GUIStyle::kStateCount] = {
            "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(data.name, "m_Name");
        transfer.Align();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            transfer.Transfer(data.states[i], kStates[i]);
        transfer.Transfer(data.border, "m_Border");
        transfer.Transfer(data.margin, "m_Margin");
        transfer.Transfer(data.padding, "m_Padding");
        transfer.Transfer(data.overflow, "m_Overflow");
        StyleReference<kStyleFontReference> font{&data.font};
        transfer.Transfer(font, "m_Font");
        transfer.Transfer(data.fontSize, "m_FontSize");
        transfer.Transfer(data.fontStyle, "m_FontStyle");
        transfer.Transfer(data.alignment, "m_Alignment");
        transfer.Transfer(data.wordWrap, "m_WordWrap");
        transfer.Transfer(data.richText, "m_RichText");
        transfer.Align();
        transfer.Transfer(data.textClipping, "m_TextClipping");
        transfer.Transfer(data.imagePosition, "m_ImagePosition");
        transfer.Transfer(data.contentOffset, "m_ContentOffset");
        transfer.Transfer(data.fixedWidth, "m_FixedWidth");
        transfer.Transfer(data.fixedHeight, "m_FixedHeight");
        transfer.Transfer(data.stretchWidth, "m_StretchWidth");
        transfer.Transfer(data.stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

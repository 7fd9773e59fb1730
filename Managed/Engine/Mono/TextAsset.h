#pragma once

// RovedEngine.TextAsset: the text and raw bytes of a text asset.

#include "Managed/Engine/BaseClasses/Object.h"

namespace RovedEngine
{
struct TextAsset;
namespace TextAssetCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.TextAsset::get_text()", System::String*(TextAsset*)> get_text;
inline constexpr InternalCall<"RovedEngine.TextAsset::get_bytes()", ri2var::Array<uint8_t>*(TextAsset*)> get_bytes;
} // namespace TextAssetCalls

struct TextAsset : Object
{
    System::String* get_text() { return TextAssetCalls::get_text(this); }
    // A new copy of the stored bytes on every call.
    ri2var::Array<uint8_t>* get_bytes() { return TextAssetCalls::get_bytes(this); }
    System::String* ToString() { return get_text(); }

    static void Describe(ri2var::ClassBuilder<TextAsset>& c);
};
} // namespace RovedEngine

#pragma once

// RovedEngine.RectOffset: four margins (left, right, top, bottom) in a native
// block of four int32. An offset made with the parameterless constructor owns its
// block and its finalizer frees it; one a GUI style hands out is bound to the
// style's own block and frees nothing.

#include "Managed/Engine/Mono/HandleHolder.h"

namespace RovedEngine
{
struct RectOffset;
namespace RectOffsetCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.RectOffset::Init()", void(RectOffset*)> Init;
inline constexpr InternalCall<"RovedEngine.RectOffset::Cleanup()", void(RectOffset*)> Cleanup;
inline constexpr InternalCall<"RovedEngine.RectOffset::get_left()", int32_t(RectOffset*)> get_left;
inline constexpr InternalCall<"RovedEngine.RectOffset::set_left(System.Int32)", void(RectOffset*, int32_t)> set_left;
inline constexpr InternalCall<"RovedEngine.RectOffset::get_right()", int32_t(RectOffset*)> get_right;
inline constexpr InternalCall<"RovedEngine.RectOffset::set_right(System.Int32)", void(RectOffset*, int32_t)> set_right;
inline constexpr InternalCall<"RovedEngine.RectOffset::get_top()", int32_t(RectOffset*)> get_top;
inline constexpr InternalCall<"RovedEngine.RectOffset::set_top(System.Int32)", void(RectOffset*, int32_t)> set_top;
inline constexpr InternalCall<"RovedEngine.RectOffset::get_bottom()", int32_t(RectOffset*)> get_bottom;
inline constexpr InternalCall<"RovedEngine.RectOffset::set_bottom(System.Int32)", void(RectOffset*, int32_t)>
    set_bottom;
inline constexpr InternalCall<"RovedEngine.RectOffset::get_horizontal()", int32_t(RectOffset*)> get_horizontal;
inline constexpr InternalCall<"RovedEngine.RectOffset::get_vertical()", int32_t(RectOffset*)> get_vertical;
} // namespace RectOffsetCalls

struct RectOffset : System::Object
{
    void* m_NativeOffsets;
    // The GUI style whose block this is, or null when the block is this object's.
    System::Object* m_SourceStyle;

    void Ctor() { Init(); }
    void Ctor(System::Object* sourceStyle, void* nativeOffsets)
    {
        m_SourceStyle = sourceStyle;
        m_NativeOffsets = nativeOffsets;
    }
    void Finalize();

    int32_t get_left() { return RectOffsetCalls::get_left(this); }
    void set_left(int32_t value) { RectOffsetCalls::set_left(this, value); }
    int32_t get_right() { return RectOffsetCalls::get_right(this); }
    void set_right(int32_t value) { RectOffsetCalls::set_right(this, value); }
    int32_t get_top() { return RectOffsetCalls::get_top(this); }
    void set_top(int32_t value) { RectOffsetCalls::set_top(this, value); }
    int32_t get_bottom() { return RectOffsetCalls::get_bottom(this); }
    void set_bottom(int32_t value) { RectOffsetCalls::set_bottom(this, value); }
    int32_t get_horizontal() { return RectOffsetCalls::get_horizontal(this); }
    int32_t get_vertical() { return RectOffsetCalls::get_vertical(this); }
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<RectOffset>& c);

private:
    void Init() { RectOffsetCalls::Init(this); }
    void Cleanup() { RectOffsetCalls::Cleanup(this); }
};
} // namespace RovedEngine

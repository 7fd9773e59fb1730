#include "Managed/Engine/Math/RectOffset.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
constexpr const char* kRectOffsetFormat = "RectOffset (l:{0} r:{1} t:{2} b:{3})";
}

void RectOffset::Finalize()
{
    FinalizeAfterRelease(this,
                         [this]
                         {
                             // A style's block belongs to the style.
                             if (m_SourceStyle == nullptr)
                                 Cleanup();
                         });
}

System::String* RectOffset::ToString()
{
    auto* args = NewArray<System::Object*>(4);
    (*args)[0] = Box(get_left());
    (*args)[1] = Box(get_right());
    (*args)[2] = Box(get_top());
    (*args)[3] = Box(get_bottom());
    return System::String::Format(StringNew(kRectOffsetFormat), args);
}

void RectOffset::Describe(ClassBuilder<RectOffset>& c)
{
    using Self = RectOffset;
    c.Name("RovedEngine", "RectOffset")
        .Serializable()
        .RI2VAR_FIELD(m_NativeOffsets, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_SourceStyle, kFieldPrivate | kFieldNotSerialized)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::Object*, void*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(Init, kMethodPrivate)
        .RI2VAR_METHOD(Cleanup, kMethodPrivate)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_left)
        .RI2VAR_METHOD(set_left)
        .RI2VAR_METHOD(get_right)
        .RI2VAR_METHOD(set_right)
        .RI2VAR_METHOD(get_top)
        .RI2VAR_METHOD(set_top)
        .RI2VAR_METHOD(get_bottom)
        .RI2VAR_METHOD(set_bottom)
        .RI2VAR_METHOD(get_horizontal)
        .RI2VAR_METHOD(get_vertical)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine

#include "Managed/Engine/Mono/TextAsset.h"

using namespace ri2var;

namespace RovedEngine
{
void TextAsset::Describe(ClassBuilder<TextAsset>& c)
{
    using Self = TextAsset;
    c.Name("RovedEngine", "TextAsset")
        .Parent<Object>()
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(get_bytes)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine

#include "Game/ADV/Setting/AdvBootSetting.h"

using namespace ri2var;

namespace Zurad
{
void AdvBootSetting::Describe(ClassBuilder<AdvBootSetting>& c)
{
    using Self = AdvBootSetting;
    c.Name("Zurad", "AdvBootSetting")
        .RI2VAR_FIELD(_resourceDir, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ResourceDir)
        .RI2VAR_METHOD(set_ResourceDir);
}
} // namespace Zurad

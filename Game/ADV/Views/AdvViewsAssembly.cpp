#include "Game/ADV/UILib/UiLibAssembly.h"

namespace Zurad
{
void DescribeAdvViews(ri2var::AssemblyBuilder&)
{
}
} // namespace Zurad

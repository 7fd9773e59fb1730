#include "Game/ADV/Screens/ScreensAssembly.h"

#include "Game/ADV/Screens/SampleReceivers.h"
#include "Game/ADV/Screens/UiConfig.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<SampleObjectReceiver>().Add<SampleInputReceiver>().Add<SampleInputRequest>();
    assembly.Add<UiConfig>();
}
} // namespace Zurad

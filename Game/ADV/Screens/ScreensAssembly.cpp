#include "Game/ADV/Screens/ScreensAssembly.h"

#include "Game/ADV/Screens/SampleReceivers.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<SampleObjectReceiver>().Add<SampleInputReceiver>().Add<SampleInputRequest>();
}
} // namespace Zurad

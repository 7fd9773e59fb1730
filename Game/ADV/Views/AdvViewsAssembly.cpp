/*
 * Adds the seven view classes of the ADV engine to the assembly builder passed in, so the caller
 * decides which assembly holds them.
 */
#include "Game/ADV/Views/AdvViewsAssembly.h"

#include "Game/ADV/Views/AdvViews.h"

namespace Zurad
{
void DescribeAdvViews(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<AdvMessageWindowViewManager>()
        .Add<AdvMessageWindowView>()
        .Add<AdvUiViewManager>()
        .Add<AdvBacklogItemView>()
        .Add<AdvBacklogView>()
        .Add<AdvSelectionItemView>()
        .Add<AdvSelectionView>();
}
} // namespace Zurad

/*
 * Lists the framework's types for the managed runtime and binds that list to the assembly name, so
 * the runtime can build the assembly from one definition.
 */
#include "Game/Marot2DFramework/FrameworkAssembly.h"

#include "Game/Marot2DFramework/Expression.h"
#include "Game/Marot2DFramework/EyeBlinkPose.h"
#include "Game/Marot2DFramework/FrameworkModel.h"
#include "Game/Marot2DFramework/FrameworkPhysics.h"
#include "Game/Marot2DFramework/Matrices.h"

namespace Marot2D
{
namespace
{
void DescribeFrameworkAssembly(ri2var::AssemblyBuilder& assembly)
{
    // PartsPose precedes InstantPartsPose and FrameworkMatrix precedes its two derived matrices,
    // so a base is described before what extends it.
    assembly.Add<FacialExpressionParam>()
        .Add<FacialExpression>()
        .Add<PriorityMotionManager>()
        .Add<EyeBlinkController>()
        .Add<PosePartsEntry>()
        .Add<PartsPose>()
        .Add<InstantPartsPose>()
        .Add<FrameworkPhysics>()
        .Add<FrameworkMatrix>()
        .Add<CanvasPlacementMatrix>()
        .Add<ViewportMatrix>()
        .Add<FaceDirectionTracker>()
        .Add<PlatformLoader>()
        .Add<FrameworkModel>();
}
} // namespace

const ri2var::AssemblyDefinition kMarot2DFrameworkAssembly{kMarot2DFrameworkAssemblyName, &DescribeFrameworkAssembly};
} // namespace Marot2D

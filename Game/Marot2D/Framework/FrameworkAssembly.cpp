/*
 * Names the managed types that make up the Marot2D framework assembly, from expressions and motion
 * priorities to pose, physics, matrices and the model itself.
 */
#include "Game/Marot2D/Framework/FrameworkAssembly.h"

#include "Game/Marot2D/Framework/Expression.h"
#include "Game/Marot2D/Framework/EyeBlinkPose.h"
#include "Game/Marot2D/Framework/FrameworkModel.h"
#include "Game/Marot2D/Framework/FrameworkPhysics.h"
#include "Game/Marot2D/Framework/Matrices.h"

namespace Marot2D
{
namespace
{
void DescribeFrameworkAssembly(ri2var::AssemblyBuilder& assembly)
{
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

// Pairs the assembly's name with the function that fills its builder; a new framework type needs
// an Add there to become part of this definition.
const ri2var::AssemblyDefinition kMarot2DFrameworkAssembly{kMarot2DFrameworkAssemblyName, &DescribeFrameworkAssembly};
} // namespace Marot2D

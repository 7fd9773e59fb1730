/*
 * Names the managed classes of the Marot2D core and ties that list to the assembly name in one
 * definition. The definition holds a pointer to the listing function, so the list is built when
 * that function is called, not when the definition is created.
 */
#include "Game/Marot2DCore/Marot2DAssembly.h"

#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Interpolator.h"
#include "Game/Marot2DCore/Json.h"
#include "Game/Marot2DCore/Motion.h"
#include "Game/Marot2DCore/Physics.h"

namespace Marot2D
{
namespace
{
// Has internal linkage and is reached through the pointer in kMarot2DAssembly. A managed class
// takes part in the assembly through its own Add here, even when it shares a header with another,
// as Marot2DJsonValue and Marot2DJson do.
void DescribeMarot2DAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<Marot2DLog>()
        .Add<Marot2DLibrary>()
        .Add<Marot2DClock>()
        .Add<Marot2DMath>()
        .Add<Marot2DText>()
        .Add<ParamID>()
        .Add<PartsID>()
        .Add<DrawDataID>()
        .Add<DeformerID>()
        .Add<IMocReadable>()
        .Add<RectF>()
        .Add<PointF>()
        .Add<RectI>()
        .Add<PointI>()
        .Add<AffineTransform2D>()
        .Add<MocReader>()
        .Add<MocClassFactory>()
        .Add<ParamDef>()
        .Add<ParamDefSet>()
        .Add<ParamPivots>()
        .Add<PivotManager>()
        .Add<AffineForm>()
        .Add<PartsData>()
        .Add<PartsDataAlt>()
        .Add<ModelRoot>()
        .Add<Interpolator>()
        .Add<DeformerBase>()
        .Add<DeformerContext>()
        .Add<RotationContext>()
        .Add<RotationDeformer>()
        .Add<WarpContext>()
        .Add<WarpDeformer>()
        .Add<IDrawData>()
        .Add<DrawDataException>()
        .Add<DrawDataBase>()
        .Add<MeshDrawData>()
        .Add<DrawDataContext>()
        .Add<MeshContext>()
        .Add<DrawParamOption>()
        .Add<DrawParam>()
        .Add<RovedDrawParam>()
        .Add<RovedDrawParamNow>()
        .Add<RovedDrawParamMesh>()
        .Add<MeshCacheEntry>()
        .Add<DrawBatch>()
        .Add<Marot2DMaterialManager>()
        .Add<Marot2DMatrix44>()
        .Add<MaskTextureEntry>()
        .Add<ClippedDrawData>()
        .Add<ClipContext>()
        .Add<ClipManager>()
        .Add<PartsContext>()
        .Add<Marot2DModelContext>()
        .Add<Marot2DModelBase>()
        .Add<Marot2DRovedModel>()
        .Add<Marot2DMotionBase>()
        .Add<Marot2DMotionQueueEntry>()
        .Add<Marot2DMotionQueue>()
        .Add<Marot2DMotionTrack>()
        .Add<Marot2DMotionFile>()
        .Add<Marot2DJsonValue>()
        .Add<Marot2DJson>()
        .Add<PhysicsPoint>()
        .Add<PhysicsLink>()
        .Add<PhysicsSource>()
        .Add<PhysicsTarget>()
        .Add<Marot2DPendulumPhysics>();
}
} // namespace

// A const at namespace scope is normally private to its source file. The extern declaration in the
// included header gives this one external linkage, so other files can link to it; that include
// must stay.
const ri2var::AssemblyDefinition kMarot2DAssembly{kMarot2DAssemblyName, &DescribeMarot2DAssembly};
} // namespace Marot2D

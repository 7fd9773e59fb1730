// The classes of the UI assembly that the engine or data find by name.

#include "Managed/UI/UIAssembly.h"

#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
namespace
{
void DescribeUIAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<CanvasUpdatePhase>();
    assembly.Add<ICanvasRebuildTarget>();
    assembly.Add<CanvasUpdateRegistry>();
    assembly.Add<SetPropertyUtility>();
    assembly.Add<UIBehaviour>();
    assembly.Add<VertexHelper>();
    assembly.Add<IMeshModifier>();
    assembly.Add<IMaterialModifier>();
    assembly.Add<Graphic>();
    assembly.Add<GraphicRegistry>();
    assembly.Add<RawImage>();
}
} // namespace

const ri2var::AssemblyDefinition kUIAssembly{kUIAssemblyName, &DescribeUIAssembly};
} // namespace RovedEngine::UI

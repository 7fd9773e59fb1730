#include "Game/App/AppAssembly.h"

#include "Game/Sample/Die.h"
#include "Game/Sample/GuiOverlay.h"
#include "Game/Sample/Moon.h"
#include "Game/Sample/NovelDirector.h"
#include "Game/Sample/QuadDrawer.h"
#include "Game/Sample/SampleScripts.h"
#include "Game/Sample/SkyTaps.h"
#include "Game/Sample/TextDrawer.h"
#include "Game/Sample/TextReveal.h"
#include "Game/Sample/NovelTranscript.h"
#include "Game/Sample/TitleScreen.h"

namespace App
{
namespace
{
void DescribeAppAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<Sample::SampleBehaviour>();
    assembly.Add<Sample::QuadDrawer>();
    assembly.Add<Sample::NovelDirector>();
    assembly.Add<Sample::TextDrawer>();
    assembly.Add<Sample::TextReveal>();
    assembly.Add<Sample::GuiOverlay>();
    assembly.Add<Sample::Die>();
    assembly.Add<Sample::SkyTaps>();
    assembly.Add<Sample::NovelTranscript>();
    assembly.Add<Sample::TitleScreen>();
    assembly.Add<Sample::Moon>();
}
} // namespace

const ri2var::AssemblyDefinition kAppAssembly{kAppAssemblyName, &DescribeAppAssembly};
} // namespace App

/*
 * Names the managed types that make up the story side of Marot2D: settings, lip sync, sway, model
 * files, motions and the stage objects.
 */
#include "Game/Marot2DAdv/AdvAssembly.h"

#include "Game/Marot2DAdv/CharacterModel.h"
#include "Game/Marot2DAdv/LipSyncSway.h"
#include "Game/Marot2DAdv/Marot2DObject.h"

namespace Marot2D
{
namespace
{
void DescribeAdvAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<LipSyncParamValue>()
        .Add<LipSyncVowelShape>()
        .Add<LipSyncCharacterTable>()
        .Add<Marot2DSettings>()
        .Add<LipSyncVowelGroup>()
        .Add<Marot2DLipSync>()
        .Add<Marot2DIdleSway>()
        .Add<Marot2DModelDescription>()
        .Add<Marot2DSubFiles>()
        .Add<Marot2DMotionEntry>()
        .Add<Marot2DMotionPlayback>()
        .Add<Marot2DCharacterModel>()
        .Add<Marot2DObject>()
        .Add<Marot2DForZurad>()
        .Add<AdvGraphicObjectMarot2D>();
}
} // namespace

// Ties the assembly name from the header to the list above, where a new story type has to be
// added.
const ri2var::AssemblyDefinition kMarot2DAdvAssembly{kMarot2DAdvAssemblyName, &DescribeAdvAssembly};
} // namespace Marot2D

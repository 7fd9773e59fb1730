#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-sample-data [--type-trees] [--quad] [--novel] <bundle folder>: writes the
// sample application the player runs (see SampleBundle.h), its scene with type
// trees, with the camera and the textured quad its script draws, and with its
// visual novel, when asked; run the player with --bundle <bundle folder>.
int main(int argc, char** argv)
{
    // The options before the folder; the writer tool reads the rest.
    while (argc >= 3)
    {
        if (strcmp(argv[1], "--novel") == 0)
            SetSampleNovel(true);
        else if (strcmp(argv[1], "--quad") == 0)
            SetSampleQuadScene(true);
        else if (strcmp(argv[1], "--type-trees") == 0)
            SetSceneTypeTrees(true);
        else
            break;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    return RunBundleWriterTool(argc, argv, &WriteSampleBundle);
}

#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-sample-data [--type-trees] [--quad] [--camera-off] <bundle folder>: writes
// the sample application the player runs (see SampleBundle.h): its camera and the
// textured quad its script draws, the scene with type trees when asked, and the
// camera disabled when asked (the benchmark's run without drawing; --quad, the
// default now, is still accepted). Run the player with --bundle <bundle folder>.
int main(int argc, char** argv)
{
    int first = 1;
    for (; first < argc - 1; ++first)
    {
        if (strcmp(argv[first], "--quad") == 0)
            SetSampleQuadScene(true);
        else if (strcmp(argv[first], "--type-trees") == 0)
            SetSceneTypeTrees(true);
        else if (strcmp(argv[first], "--camera-off") == 0)
            SetSampleCameraDisabled(true);
        else
            break;
    }
    // The tool sees its own name and what follows the options.
    argv[first - 1] = argv[0];
    return RunBundleWriterTool(argc - first + 1, argv + first - 1, &WriteSampleBundle);
}

#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-sample-data [--type-trees | --quad | --novel] <bundle folder>: writes the
// sample application the player runs (see SampleBundle.h), its scene with type
// trees, with the camera and the textured quad its script draws, or with its
// visual novel, when asked; run the player with --bundle <bundle folder>.
int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--novel") == 0)
    {
        SetSampleNovel(true);
        argv[1] = argv[0];
        return RunBundleWriterTool(argc - 1, argv + 1, &WriteSampleBundle);
    }
    if (argc == 3 && strcmp(argv[1], "--quad") == 0)
    {
        SetSampleQuadScene(true);
        argv[1] = argv[0];
        return RunBundleWriterTool(argc - 1, argv + 1, &WriteSampleBundle);
    }
    if (argc == 3 && strcmp(argv[1], "--type-trees") == 0)
    {
        SetSceneTypeTrees(true);
        argv[1] = argv[0];
        return RunBundleWriterTool(argc - 1, argv + 1, &WriteSampleBundle);
    }
    return RunBundleWriterTool(argc, argv, &WriteSampleBundle);
}

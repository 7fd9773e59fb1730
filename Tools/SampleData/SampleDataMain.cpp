#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-sample-data [--type-trees] <bundle folder>: writes the sample application
// the player runs (see SampleBundle.h), its scene with type trees when asked; run
// the player with --bundle <bundle folder>.
int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--type-trees") == 0)
    {
        SetSceneTypeTrees(true);
        argv[1] = argv[0];
        return RunBundleWriterTool(argc - 1, argv + 1, &WriteSampleBundle);
    }
    return RunBundleWriterTool(argc, argv, &WriteSampleBundle);
}

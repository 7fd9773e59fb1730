#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-sample-data [--type-trees] [--quad] [--text] [--novel] <bundle folder>:
// writes the sample application the player runs (see SampleBundle.h);
// --type-trees stores its scene with type trees, --quad adds the camera and the
// textured quad its script draws, --text the same with the line of rich text
// drawn over it, --novel the sample's visual novel. Run the player with --bundle
// <bundle folder>.
int main(int argc, char** argv)
{
    int first = 1;
    for (; first < argc - 1 && std::strncmp(argv[first], "--", 2) == 0; ++first)
    {
        if (std::strcmp(argv[first], "--quad") == 0)
            SetSampleQuadScene(true);
        else if (std::strcmp(argv[first], "--text") == 0)
        {
            SetSampleQuadScene(true);
            SetSampleTextLine(true);
        }
        else if (std::strcmp(argv[first], "--type-trees") == 0)
            SetSceneTypeTrees(true);
        else if (std::strcmp(argv[first], "--novel") == 0)
            SetSampleNovel(true);
        else
            break;
    }
    argv[first - 1] = argv[0];
    return RunBundleWriterTool(argc - first + 1, argv + first - 1, &WriteSampleBundle);
}

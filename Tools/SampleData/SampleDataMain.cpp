#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-sample-data [--type-trees] [--quad] [--text] [--gui] [--lit] [--gi] [--animated] [--novel] [--camera-off]
// [--app] <bundle folder>:
// writes the sample application the player runs (see SampleBundle.h): its camera,
// the sprite background and the textured quad its script draws (--quad, the
// default now, is still accepted); --type-trees stores its scene with type trees,
// --text adds the line of rich text drawn over the quad, --gui the sample's
// immediate-mode GUI (a label and a button that logs its presses) and the camera's
// GUI layer with a dark band and a GUIText, --lit lights the quad (a sun, a point
// light and three-colour ambient light), --gi stands that lit quad in a room baked
// for realtime GI whose bounced light reaches it through light probes while the
// point light moves, --animated hangs the quad under "QuadRig",
// whose Animator bobs it and, on the trigger Sample.QuadDrawer sets after two
// seconds, spins it, --novel the sample's
// visual novel (the sample script then logs nothing of frames and touches, so
// that the terminal reads like the story), --camera-off writes the camera
// disabled (the benchmark's run without drawing), --app the app's screens instead
// of the sample (the schedule, a web page, the recycling list) with the input
// file AppInput.txt that plays them through. Run the player with --bundle <bundle folder>.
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
        else if (std::strcmp(argv[first], "--gui") == 0)
        {
            SetSampleQuadScene(true);
            SetSampleGuiOverlay(true);
        }
        else if (std::strcmp(argv[first], "--lit") == 0)
        {
            SetSampleQuadScene(true);
            SetSampleLit(true);
        }
        else if (std::strcmp(argv[first], "--gi") == 0)
        {
            SetSampleQuadScene(true);
            SetSampleLit(true);
            SetSampleGI(true);
        }
        else if (std::strcmp(argv[first], "--type-trees") == 0)
            SetSceneTypeTrees(true);
        else if (std::strcmp(argv[first], "--novel") == 0)
            SetSampleNovel(true);
        else if (std::strcmp(argv[first], "--animated") == 0)
        {
            SetSampleQuadScene(true);
            SetSampleAnimated(true);
        }
        else if (std::strcmp(argv[first], "--app") == 0)
            SetSampleApp(true);
        else if (std::strcmp(argv[first], "--camera-off") == 0)
            SetSampleCameraDisabled(true);
        else
            break;
    }
    argv[first - 1] = argv[0];
    return RunBundleWriterTool(argc - first + 1, argv + first - 1, &WriteSampleBundle);
}

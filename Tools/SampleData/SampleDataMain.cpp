/*
 * Turns the command line into the settings of one sample and hands the writing itself to
 * RunBundleWriterTool. Leading options are matched one by one, and most take effect at once by
 * setting flags that sample modules, such as the lit and GI ones, keep for the whole process.
 * Clashing choices are refused only after the loop, so the order of the options does not matter to
 * those checks. The arguments left over then go to the bundle writer or the novel folder writer,
 * which must run after the flags are set.
 */
#include "Tools/SampleData/SampleBundle.h"

#include <cstdio>
#include <cstring>

namespace
{
// The options of the engine's sample, with what each adds (the engine's
// sample is the bundle without --novel or --app).
struct SceneOption
{
    const char* name;
    void (*apply)();
};
// The entries only switch flags on, so several scene options add up. Each one also sets what it
// depends on: --gi turns the lit scene on because the GI lamp script is attached to the lamp
// AddSampleLights makes.
const SceneOption kSceneOptions[] = {
    {"--quad", [] { SetSampleQuadScene(true); }},
    {"--text", [] { SetSampleQuadScene(true), SetSampleTextLine(true); }},
    {"--gui", [] { SetSampleQuadScene(true), SetSampleGuiOverlay(true); }},
    {"--lit", [] { SetSampleQuadScene(true), SetSampleLit(true); }},
    {"--gi", [] { SetSampleQuadScene(true), SetSampleLit(true), SetSampleGI(true); }},
    {"--animated", [] { SetSampleQuadScene(true), SetSampleAnimated(true); }},
    {"--physics", [] { SetSamplePhysics(true); }},
    {"--skinned", [] { SetSampleQuadScene(true), SetSampleSkinned(true); }},
};

constexpr const char kOptionsHelp[] =
    "The engine's sample (the default): its camera, the sprite background (an evening sky\n"
    "with a rising moon) and the textured quad its script draws; with\n"
    "  --quad             the quad scene (the default, still accepted)\n"
    "  --text             a line of rich text over the quad and a novel text under it\n"
    "  --gui              the immediate-mode GUI (a label, a button that logs its presses)\n"
    "                     and the camera's GUI layer with a dark band and a GUIText\n"
    "  --lit              the quad lit by a sun, a point light and three-colour ambient light\n"
    "  --gi               that lit quad in a room baked for realtime GI, lit through light\n"
    "                     probes while the point light moves\n"
    "  --animated         the quad under \"QuadRig\", whose Animator bobs it and spins it\n"
    "  --physics          a die dropped onto a floor, logging the fixed step it lands in\n"
    "  --skinned          a strip skinned by two bones each frame (drawing nothing)\n"
    "Instead of it:\n"
    "  --novel            the sample's visual novel alone, with NovelInput.txt, the taps\n"
    "                     that play it through\n"
    "  --novel-folder     the sample's visual novel as an author's folder (sheets, pictures,\n"
    "                     sounds, its Marot2D student, novel.txt and input.txt), which\n"
    "                     roved-novel builds and plays; the folder is given instead of\n"
    "                     the bundle folder\n"
    "  --app              the app's screens (the schedule, a web page, the recycling list),\n"
    "                     with AppInput.txt, the input that plays them through\n"
    "Either way:\n"
    "  --type-trees       store the scene level0 with type trees\n"
    "  --camera-off       write the cameras disabled (runs without drawing)\n";
} // namespace

// roved-sample-data [options] [--graphics-apis N,N...] <bundle folder>: writes
// the sample application the player runs (see SampleBundle.h and the options'
// text above). Run the player with --bundle <bundle folder>.
int main(int argc, char** argv)
{
    int first = 1;
    const char* sceneOption = nullptr;
    bool novel = false, app = false, novelFolder = false;
    // The last argument is never taken as an option, since it is the folder. An option not matched
    // here, --graphics-apis for one, ends the loop and is passed on with all that follows, so the
    // options above have to come before it.
    for (; first < argc - 1 && std::strncmp(argv[first], "--", 2) == 0; ++first)
    {
        const SceneOption* scene = nullptr;
        for (const SceneOption& option : kSceneOptions)
            if (std::strcmp(argv[first], option.name) == 0)
                scene = &option;
        if (scene != nullptr)
        {
            scene->apply();
            // The first scene option is kept, for the error message below.
            sceneOption = sceneOption != nullptr ? sceneOption : scene->name;
        }
        else if (std::strcmp(argv[first], "--type-trees") == 0)
            SetSceneTypeTrees(true);
        else if (std::strcmp(argv[first], "--novel") == 0)
            SetSampleNovel(novel = true);
        else if (std::strcmp(argv[first], "--novel-folder") == 0)
            novelFolder = true;
        else if (std::strcmp(argv[first], "--app") == 0)
            SetSampleApp(app = true);
        else if (std::strcmp(argv[first], "--camera-off") == 0)
            SetSampleCameraDisabled(true);
        else
            break;
    }
    // Checked before the next test, so "--lit --novel out" gets the message that names --lit.
    if (sceneOption != nullptr && (novel || app))
    {
        std::fprintf(stderr, "%s: %s writes a bundle of its own: %s is an option of the engine's sample\n", argv[0],
                     novel ? "--novel" : "--app", sceneOption);
        return 2;
    }
    // Flags are counted, not arguments: --novel given twice still counts as one.
    if (int(novel) + int(app) + int(novelFolder) > 1 || (novelFolder && sceneOption != nullptr))
    {
        std::fprintf(stderr, "%s: --novel, --novel-folder and --app each write a folder of their own: give one\n",
                     argv[0]);
        return 2;
    }
    // The program name moves to just before the unread arguments, so the tool sees an ordinary
    // argv. With "tool --lit --type-trees out", first is 3: argv[2] becomes "tool" and the tool
    // gets 4 - 3 + 1 = 2 arguments, "tool out". With no options this assigns argv[0] to itself.
    argv[first - 1] = argv[0];
    if (novelFolder)
        return RunBundleWriterTool(argc - first + 1, argv + first - 1, &WriteSampleNovelFolder,
                                   BundleWriterUsage{"[options] ", kOptionsHelp});
    return RunBundleWriterTool(argc - first + 1, argv + first - 1, &WriteSampleBundle,
                               BundleWriterUsage{"[options] ", kOptionsHelp});
}

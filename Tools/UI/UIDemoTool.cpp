// roved-ui-demo [--batches] [--png FILE] [--size WxH] [--tap X,Y] [--drag X,Y:X,Y] [--type TEXT]...
// [--verbose] LAYOUT|-|--example: builds canvases from a layout of one element per
// line, prints how they are batched, draws them with the OpenGL ES device without
// a window and prints what the managed UI's event system and controls report for
// taps, drags and typing.

#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/UI/UIDemoScene.h"
#include "Tools/UI/UIDemoDevice.h"
#include "Tools/UI/UIDemoScripts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// ParseOptions prints this to stdout for --help and to stderr after an unknown option or a missing
// layout. The defaults it quotes, such as 320x180, repeat the initial values in Options, so a
// change to one needs the other.
const char* const kUsage =
    "Usage: roved-ui-demo [--batches] [--png FILE] [--size WxH] [--tap X,Y] [--drag X,Y:X,Y]\n"
    "                     [--type TEXT]... [--verbose] LAYOUT\n"
    "Builds canvases from LAYOUT (a file, or - for standard input), one element per line:\n"
    "\n"
    "  canvas NAME overlay|camera|world [scale S] [order N] [in PARENT]\n"
    "  group NAME ALPHA [in PARENT]\n"
    "  quad NAME X Y W H #RRGGBBAA [material M] [in PARENT]\n"
    "  rawimage NAME X Y W H #RRGGBBAA [raycast off] [mask] [in PARENT]\n"
    "  image NAME X Y W H #RRGGBBAA [raycast off] [mask] [in PARENT]\n"
    "  text NAME X Y W H \"TEXT\" [size N] [#RRGGBBAA] [in PARENT]\n"
    "  button NAME X Y W H \"LABEL\" [#RRGGBBAA] [in PARENT]\n"
    "  toggle NAME X Y W H [on] [in PARENT]\n"
    "  hgroup|vgroup NAME X Y W H [spacing S] [in PARENT]\n"
    "  grid NAME X Y W H CELLW CELLH [spacing S] [in PARENT]\n"
    "  rectmask NAME X Y W H [in PARENT]\n"
    "  scaler CANVAS REFW REFH [match M]\n"
    "  slider NAME X Y W H [value V] [in PARENT]\n"
    "  scrollbar NAME X Y W H [value V] [size S] [vertical] [in PARENT]\n"
    "  scrollview NAME X Y W H [content H] [in PARENT]\n"
    "  dropdown NAME X Y W H \"A|B|C\" [value N] [in PARENT]\n"
    "  inputfield NAME X Y W H [placeholder \"TEXT\"] [in PARENT]\n"
    "  default CONTROL NAME X Y [in PARENT]\n"
    "\n"
    "Quads are in canvas units from the lower-left corner of their canvas (a unit is S\n"
    "pixels); each material name is a copy of the default UI material, and elements of\n"
    "one material batch together. An element without \"in\" goes in the last canvas\n"
    "above it. A canvas in another is nested: with an order it sorts on its own.\n"
    "Raw images are the managed UI's RawImage components, their rectangle from the\n"
    "lower-left corner of their parent; \"raycast off\" lets taps through, \"mask\"\n"
    "adds a stencil Mask: taps reach their children only inside them (the PNG's\n"
    "render texture has no stencil buffer on this device, so it draws the children\n"
    "unclipped). Images, texts (DejaVu Sans, white unless given a colour), buttons\n"
    "(white unless given a colour, a dark centred label) and toggles (a box with a\n"
    "check while on) are the managed UI's controls, placed like raw images; hgroup,\n"
    "vgroup and grid are layout groups placing their children themselves; rectmask\n"
    "clips its children to its rectangle; a scaler scales its canvas with the screen\n"
    "against the reference size (match 0 follows the width, 1 the height).\n"
    "Sliders, scroll bars, scroll views, drop-downs (options split at |, value the\n"
    "one shown, from 0) and input fields are the UI's default controls, placed like\n"
    "raw images; elements \"in\" a scroll view go in its content (H high, default 300,\n"
    "hung from its top). \"default CONTROL\" is the factory's own control (panel,\n"
    "button, text, image, rawimage, slider, scrollbar, toggle, inputfield, dropdown,\n"
    "scrollview) at its own size, its lower-left corner at X Y; a panel fills its\n"
    "parent.\n"
    "Camera and world canvases are drawn by a camera looking at the middle of the\n"
    "screen; overlays on top of them. Lines starting with # are comments.\n"
    "\n"
    "  --batches      print, for each canvas, \"canvas NAME: B batches, D draw calls,\n"
    "                 V vertices\" and its batches (the default without --png)\n"
    "  --png FILE     draw the frame after the taps, drags and typing into a PNG file\n"
    "  --size WxH     the screen (default 320x180)\n"
    "  --tap X,Y      tap at the point (pixels from the lower-left corner; the touch\n"
    "                 begins one frame and ends the next) through an event system\n"
    "                 with the standalone input module and a graphic raycaster on\n"
    "                 each root canvas; prints \"tap X,Y\" and then \"enter|down|up|\n"
    "                 click|exit NAME\" for each event a raw image or image receives,\n"
    "                 \"clicked NAME\" for a button and \"toggle NAME on|off\" for a\n"
    "                 toggle; the controls print \"slider|scrollbar NAME 0.50\",\n"
    "                 \"scrollview NAME 0.00,1.00\" (its position), \"dropdown NAME 2\"\n"
    "                 and end edit NAME \"TEXT\" (a run of one control's value changes\n"
    "                 prints its last)\n"
    "  --drag X,Y:X,Y press at the first point, move to the second over ten frames,\n"
    "                 release there, then a second of frames; prints \"drag X,Y:X,Y\"\n"
    "                 and what was reported, as for a tap\n"
    "  --type TEXT    type TEXT on the touch keyboard a tapped input field opened,\n"
    "                 then press done; prints type \"TEXT\" and what was reported\n"
    "                 (taps, drags and typing run in the order given)\n"
    "  --example      print an example layout and stop\n"
    "  --example-controls  print an example layout of default controls and stop\n"
    "  --verbose      show the engine's log as it goes (otherwise only on failure)\n"
    "  --help         this text\n"
    "\n"
    "Try: roved-ui-demo --example > hud.txt && roved-ui-demo --batches --png hud.png --tap 40,20 hud.txt\n"
    "     roved-ui-demo --example-controls > form.txt && roved-ui-demo --png form.png --tap 90,110\n"
    "       --type Bob --drag 30,70:150,70 --tap 90,155 --tap 90,88 form.txt\n";

// Panel says "in HUD" because the last canvas above it is Badge, where it would otherwise go.
// Positions add up through the parents: Button starts at 10+20, 50+10, which is 30,60 in HUD's
// units, and Label at 50,70.
const char* const kExample =
    "# A bar along the bottom, two buttons sharing a material in a half-faded group,\n"
    "# and a badge on a nested canvas of its own order.\n"
    "canvas HUD overlay\n"
    "quad Bar 0 0 320 40 #000000A0\n"
    "group Buttons 0.5\n"
    "quad Play 10 8 60 24 #3080E0FF material Button in Buttons\n"
    "quad Stop 80 8 60 24 #E04030FF material Button in Buttons\n"
    "canvas Badge overlay order 10 in HUD\n"
    "quad Dot 280 140 30 30 #FFD020FF\n"
    "# Raw images take taps: a panel masking its button, and a label that lets taps through.\n"
    "rawimage Panel 10 50 140 80 #202840FF mask in HUD\n"
    "rawimage Button 20 10 80 30 #40C060FF in Panel\n"
    "rawimage Label 20 10 150 10 #FFFFFF80 raycast off in Button\n"
    "# Controls: a row of a button and a toggle, and a caption.\n"
    "canvas Controls overlay\n"
    "scaler Controls 320 180 match 0.5\n"
    "hgroup Row 170 50 140 30 spacing 10\n"
    "button Go 0 0 80 30 \"Go\" #E0E0E0FF in Row\n"
    "toggle Sound 0 0 30 30 on in Row\n"
    "text Caption 170 90 140 20 \"Hello\" size 14 #FFFFFFFF\n";

// The buttons are 0 by 0 because the vgroup places them. The content is 330 high in a view of 140,
// so there is something to scroll. The second command under Try in kUsage aims at these
// rectangles: 90,110 falls in Name (y 95-125) and the drag at y 70 runs along Speed (y 60-80), so
// moving a control means changing that command as well.
const char* const kControlsExample =
    "# A form of default controls: a drop-down of three options, a name field and a\n"
    "# speed slider, and a scroll view of buttons beside them.\n"
    "canvas Form overlay\n"
    "dropdown Colour 20 140 140 30 \"Red|Green|Blue\" value 0\n"
    "inputfield Name 20 95 140 30 placeholder \"Your name\"\n"
    "slider Speed 20 60 140 20 value 0.5\n"
    "scrollview List 190 20 110 140 content 330\n"
    "vgroup Rows 0 0 90 330 spacing 10 in List\n"
    "button One 0 0 0 0 \"One\" in Rows\n"
    "button Two 0 0 0 0 \"Two\" in Rows\n"
    "button Three 0 0 0 0 \"Three\" in Rows\n"
    "button Four 0 0 0 0 \"Four\" in Rows\n"
    "button Five 0 0 0 0 \"Five\" in Rows\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-ui-demo: %s\n", message.c_str());
    return 1;
}

// A tap, a drag or typing, run in the order given.
struct Action
{
    enum Kind
    {
        kTap,
        kDrag,
        kType
    };
    Kind kind = kTap;
    // A tap uses only the first point, a drag goes from x0,y0 to x1,y1, and typing uses just the
    // text.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text;
};

struct Options
{
    // Empty means no layout was given yet, which is how ParseOptions refuses a second one; an
    // empty png likewise means no drawing.
    std::string layout;
    std::string png;
    bool batches = false;
    int width = 320;
    int height = 180;
    std::vector<Action> actions;
    bool verbose = false;
};

// X,Y: two finite numbers, ending where the text ends or at the separator.
const char* ReadPoint(const char* text, float& x, float& y, char separator = '\0')
{
    char* end = nullptr;
    x = std::strtof(text, &end);
    // strtof leaves end at the start when it reads no number, so ",20" fails here, as does "40"
    // with no comma.
    if (end == text || *end != ',')
        return nullptr;
    const char* second = end + 1;
    y = std::strtof(second, &end);
    // Whatever follows the second number has to be the separator, so for a tap "40,20" passes and
    // "40,20px" doesn't. strtof also accepts "inf" and turns a number too large for a float into
    // infinity; isfinite rejects both.
    if (end == second || *end != separator || !std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    return end;
}

bool ReadTap(const char* text, Action& action)
{
    action.kind = Action::kTap;
    return ReadPoint(text, action.x0, action.y0) != nullptr;
}

// X,Y:X,Y
bool ReadDrag(const char* text, Action& action)
{
    action.kind = Action::kDrag;
    // For "30,70:150,70" the first call stops at the colon and the second reads "150,70" up to the
    // end of the text. Without the colon the first returns null and the second is not tried.
    const char* colon = ReadPoint(text, action.x0, action.y0, ':');
    return colon != nullptr && ReadPoint(colon + 1, action.x1, action.y1) != nullptr;
}

// Runs of one control's value changes ("slider NAME ...", "scrollbar NAME ...",
// "scrollview NAME ...") kept to their last line.
std::vector<std::string> LastOfEachValueRun(const std::vector<std::string>& heard)
{
    auto runKey = [](const std::string& line) -> std::string
    {
        // The space at the end of each kind makes it match a whole word, and its length is where
        // the name starts. In "slider Speed 0.50" the search for the next space starts at 7 and
        // finds 12, giving the key "slider Speed".
        for (const char* kind : {"slider ", "scrollbar ", "scrollview "})
            if (line.rfind(kind, 0) == 0)
                return line.substr(0, line.find(' ', std::strlen(kind)));
        // Other lines get an empty key, so clicks, toggles, drop-down choices and edits are never
        // merged.
        return std::string();
    };
    std::vector<std::string> kept;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        const std::string key = runKey(heard[i]);
        // Only neighbours are compared, so "slider Speed 0.10", "slider Speed 0.40", "clicked Go",
        // "slider Speed 0.50" loses just its first line: the click ends the run. The order of the
        // lines that stay is unchanged.
        if (!key.empty() && i + 1 < heard.size() && runKey(heard[i + 1]) == key)
            continue;
        kept.push_back(heard[i]);
    }
    return kept;
}

// 0: go on; otherwise the exit status (1 bad value, 2 unknown option, -1 done).
int ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        // An option that takes a value fails its test below when it is the last argument and drops
        // to the branch for unknown options, which is why that message also speaks of a missing
        // value.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kUsage, stdout);
            return -1;
        }
        // Like --help, this stops at once: arguments after it are not looked at, and main turns
        // the -1 into exit status 0.
        if (std::strcmp(argv[i], "--example") == 0 || std::strcmp(argv[i], "--example-controls") == 0)
        {
            std::fputs(std::strcmp(argv[i], "--example") == 0 ? kExample : kControlsExample, stdout);
            return -1;
        }
        if (std::strcmp(argv[i], "--verbose") == 0)
            options.verbose = true;
        else if (std::strcmp(argv[i], "--batches") == 0)
            options.batches = true;
        else if (std::strcmp(argv[i], "--png") == 0 && hasValue)
            options.png = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && hasValue)
        {
            // sscanf returns how many numbers it filled in, so "320" alone gives 1 and is refused.
            // Each side runs from 1 to 8192 inclusive.
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0 || options.width > 8192 || options.height > 8192)
                return Fail("--size is WxH, each 1-8192");
        }
        else if (std::strcmp(argv[i], "--tap") == 0 && hasValue)
        {
            Action tap;
            if (!ReadTap(argv[++i], tap))
                return Fail(std::string("--tap is X,Y in pixels, not ") + argv[i]);
            options.actions.push_back(tap);
        }
        else if (std::strcmp(argv[i], "--drag") == 0 && hasValue)
        {
            Action drag;
            if (!ReadDrag(argv[++i], drag))
                return Fail(std::string("--drag is X,Y:X,Y in pixels, not ") + argv[i]);
            options.actions.push_back(drag);
        }
        else if (std::strcmp(argv[i], "--type") == 0 && hasValue)
        {
            Action type;
            type.kind = Action::kType;
            // Taken as it stands, even when empty or starting with "--".
            type.text = argv[++i];
            options.actions.push_back(type);
        }
        else if (std::strncmp(argv[i], "--", 2) == 0)
        {
            // A lone "-" has only one dash, so it passes by this branch and becomes the layout
            // that ReadLayout takes from standard input.
            std::fprintf(stderr, "roved-ui-demo: unknown option or missing value: %s\n%s", argv[i], kUsage);
            return 2;
        }
        else if (!options.layout.empty())
            return Fail("one layout only (" + options.layout + " and " + argv[i] + ")");
        else
            options.layout = argv[i];
    }
    if (options.layout.empty())
    {
        std::fprintf(stderr, "roved-ui-demo: no layout given (a file, or - for standard input)\n%s", kUsage);
        return 2;
    }
    // With no picture and no actions the run would print nothing, so the batches are turned on. A
    // run with just --tap prints its reports alone.
    if (options.png.empty() && options.actions.empty())
        options.batches = true;
    return 0;
}

// The engine's log: kept for a failure's report unless it is shown as it goes.
std::string gEngineLog;
bool gShowEngineLog = false;

bool KeepEngineLog(int, const char* format, va_list arguments)
{
    char line[4096];
    // A message longer than 4095 characters is cut there, leaving room for the terminator.
    std::vsnprintf(line, sizeof(line), format, arguments);
    // In verbose mode the lines have already gone to stderr and gEngineLog stays empty, so a
    // failure's report doesn't repeat them.
    if (gShowEngineLog)
        std::fputs(line, stderr);
    else
        gEngineLog += line;
    return false;
}

bool ReadLayout(const std::string& path, std::string& text)
{
    if (path == "-")
    {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The end of the file is the normal way out of the read, so only a real read error counts as
    // failure; an empty file succeeds with empty text.
    return !file.bad();
}

bool WriteFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It runs
    // after a short write as well, which keeps the file from staying open.
    written &= std::fclose(file) == 0;
    return written;
}

// The actions in order, their reports into the text; the status to exit with (0 on).
int RunActions(UIDemoScene& scene, const std::vector<Action>& actions, std::string& reports)
{
    auto line = [&](const std::string& text) { reports += text + "\n"; };
    // Room for a drag: %g writes a finite float in at most 12 characters, as in -1.17549e-38, so
    // four of them with "drag " and three separators need 56, plus the terminator.
    char point[96];
    for (const Action& action : actions)
    {
        std::vector<std::string> heard;
        switch (action.kind)
        {
            case Action::kTap:
                std::snprintf(point, sizeof point, "tap %g,%g", action.x0, action.y0);
                line(point);
                heard = scene.Tap(action.x0, action.y0);
                break;
            case Action::kDrag:
                std::snprintf(point, sizeof point, "drag %g,%g:%g,%g", action.x0, action.y0, action.x1, action.y1);
                line(point);
                heard = scene.Drag(action.x0, action.y0, action.x1, action.y1);
                break;
            case Action::kType:
                line("type \"" + action.text + "\"");
                // Type reports through heard and returns false when no field has the keyboard. The
                // run stops there, but the reports gathered so far, with this action's own
                // heading, are printed first.
                if (!scene.Type(action.text, heard))
                {
                    std::fputs(reports.c_str(), stdout);
                    return Fail("--type " + action.text + ": no input field has the keyboard (tap one first)");
                }
                break;
        }
        // Runs are shortened within one action, so a slider moved by two drags keeps a last line
        // under each heading.
        for (const std::string& heardLine : LastOfEachValueRun(heard))
            line(heardLine);
    }
    return 0;
}

// The scene's work between the device's start and end; the status to exit with.
int Run(const Options& options, const std::vector<UIDemoElement>& elements)
{
    UIDemoScene scene;
    std::string error;
    if (!scene.Build(elements, error))
        return Fail(error);
    // One frame of the scripts first: scalers scale their canvases and controls start.
    scene.RunTouchFrame({});
    std::string reports;
    if (const int status = RunActions(scene, options.actions, reports); status != 0)
        return status;
    UIDemoFrame frame;
    // Draw and Update both come after the actions and before DescribeBatches, so picture and
    // batches show the state the actions left.
    if (!options.png.empty())
    {
        if (!scene.Draw(frame, error))
        {
            std::fputs(gEngineLog.c_str(), stderr);
            return Fail(error);
        }
    }
    else
        scene.Update();
    if (options.batches)
        std::fputs(scene.DescribeBatches().c_str(), stdout);
    if (!options.png.empty())
    {
        if (!WriteFile(options.png, frame.png))
            return Fail("cannot write " + options.png);
        std::printf("wrote %s (%dx%d)\n", options.png.c_str(), frame.width, frame.height);
    }
    // Printed last, so the output runs batches, the "wrote" line, then the reports.
    std::fputs(reports.c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Negative means the help or an example was printed, which is a success; 1 and 2 pass through.
    if (const int status = ParseOptions(argc, argv, options); status != 0)
        return status < 0 ? 0 : status;
    std::string text;
    if (!ReadLayout(options.layout, text))
        return Fail("cannot read " + options.layout);
    std::vector<UIDemoElement> elements;
    std::string error;
    // The layout is read and parsed before the engine starts, so a mistake in it is reported
    // without starting a device.
    if (!ParseUIDemoLayout(text, elements, error))
        return Fail(options.layout + ": " + error);

    StartEngineForTool(argc, argv);
    gShowEngineLog = options.verbose;
    // Installed after the verbose flag is set, so the first line to arrive already goes to the
    // right place. Lines logged during StartEngineForTool don't reach KeepEngineLog.
    SetConsoleOutputHook(&KeepEngineLog);
    PrepareUIDemoEngine(options.width, options.height);

    // Outlives the scene, which is a local of Run and so is destroyed before the device is.
    UIDemoGLESDevice device;
    if (std::string error; !device.Start(error))
    {
        std::fputs(gEngineLog.c_str(), stderr);
        return Fail(error);
    }
    StartUIDemoGraphics();
    // Has to come before Run, because the runtime must be up before the scene adds its first
    // managed component.
    StartUIDemoScripts();

    const int status = Run(options, elements);
    return status;
}

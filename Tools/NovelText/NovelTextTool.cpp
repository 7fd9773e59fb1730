// roved-novel-text [--font FILE] --size N --rect WxH "<tagged text>" [--reveal 0,10,all] [--png PREFIX]:
// lays a novel text out as the message windows do and prints what the layout
// made; with --png, draws it in a canvas for each reveal length.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/NovelText/NovelTextScene.h"
#include "Tools/UI/UIDemoDevice.h"
#include "Tools/UI/UIDemoScripts.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Printed to standard output for --help only; usage errors go to standard error through Fail and
// merely point here. The ranges that ParseOptions enforces are not listed, so a change of format
// here has to be matched there and in PrintLayout.
const char* const kUsage =
    "Usage: roved-novel-text [--font FILE] --size N --rect WxH \"TEXT\" [--reveal LIST] [--png PREFIX]\n"
    "Lays TEXT (scenario text tags: <ruby=..>, <em=..>, <u>, <s>, <sup>, <sub>, <dash=N>,\n"
    "<space=N>, <size=N>, <color=..>, <b>, <i>, <eventA=..>, \\n for a line break) out in a\n"
    "W x H rectangle with the font (default DejaVu Sans) at N points, with the default\n"
    "Japanese and English line-break rules and the message windows' line spacing\n"
    "(room for ruby over every line), and prints:\n"
    "  line I y Y width W [over]      one row per line (baseline y from the rectangle's top\n"
    "                                 edge, negative downwards; over: below the rectangle)\n"
    "  char I 'C' x X width W size S style STYLE [no-glyph] [sprite]\n"
    "  ruby I \"TEXT\" over FIRST..LAST x X\n"
    "  stroke I underline|strike chars FIRST..LAST x X width W\n"
    "  click I type T arg \"ARG\" rects (X,Y WxH)...\n"
    "  --reveal LIST  reveal lengths, comma separated: a number of characters (line breaks\n"
    "                 count) or all (default all); each prints the characters shown and\n"
    "                 the end point a wait icon would follow\n"
    "  --png PREFIX   draws the text in white on the rectangle (dark, with a margin of one\n"
    "                 font size around it), one PREFIX-LENGTH.png per reveal length\n"
    "                 (OpenGL ES through Mesa, no window)\n";

const char* const kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// What the command line asked for. A size or width of 0 means not given, which works because
// ParseOptions accepts nothing below 1 for either.
struct Options
{
    std::string font = kDefaultFont;
    int32_t size = 0;
    int32_t width = 0, height = 0;
    std::string text;
    // Lengths to show, in the order given; -1 stands for the whole text, and it is the only entry
    // when --reveal is absent.
    std::vector<int32_t> reveals{-1};
    std::string png;
};

// Returns 1, the exit status for a failed run, so a caller can report and leave in one statement.
// ParseOptions doubles it to get 2 for a usage error.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-novel-text: %s\n", message.c_str());
    return 1;
}

// Accepts a token only when strtol consumes all of it and the number lies in low..high: "12"
// passes, "12pt" and "" do not. The value is written even on failure, so callers must test the
// result before they use it.
bool ReadInt(const std::string& token, int32_t& value, int32_t low, int32_t high)
{
    char* end = nullptr;
    const long read = std::strtol(token.c_str(), &end, 10);
    value = int32_t(read);
    return !token.empty() && end == token.c_str() + token.size() && read >= low && read <= high;
}

// Turns "0,10,all" into {0, 10, -1}. The old contents go first, so the default of -1 does not stay
// in front of the given lengths.
bool ReadReveals(const std::string& list, std::vector<int32_t>& reveals)
{
    reveals.clear();
    size_t start = 0;
    // The bound includes list.size() so that an empty item at the end is still looked at: "10,"
    // gives "10" and then "", which ReadInt refuses. An empty list fails the same way.
    while (start <= list.size())
    {
        // With no comma left, find returns npos and the minimum makes the item run to the end;
        // start then becomes size + 1 and the loop stops.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        int32_t length = 0;
        if (item == "all")
            reveals.push_back(-1);
        else if (ReadInt(item, length, 0, 1000000))
            reveals.push_back(length);
        else
            return false;
        start = comma + 1;
    }
    return !reveals.empty();
}

// 0: run; -1: help printed; 2: usage error (reported).
int ParseOptions(int argc, char** argv, Options& options)
{
    bool haveText = false;
    for (int i = 1; i < argc; ++i)
    {
        // An option that needs a value but stands last fails its hasValue test and drops through
        // to the unknown-option branch, so argv is not read past its end.
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (arg == "--font" && hasValue)
            options.font = argv[++i];
        else if (arg == "--size" && hasValue)
        {
            if (!ReadInt(argv[++i], options.size, 1, 300))
                return Fail(std::string("--size takes a whole number from 1 to 300, not ") + argv[i]) * 2;
        }
        else if (arg == "--rect" && hasValue)
        {
            const std::string value = argv[++i];
            // Splits at the first x: "640x480" gives 640 and 480. In "640x480x2" the second part
            // is "480x2", which ReadInt refuses.
            const size_t x = value.find('x');
            if (x == std::string::npos || !ReadInt(value.substr(0, x), options.width, 1, 4096) ||
                !ReadInt(value.substr(x + 1), options.height, 1, 4096))
                return Fail("--rect takes WxH, each from 1 to 4096, not " + value) * 2;
        }
        else if (arg == "--reveal" && hasValue)
        {
            if (!ReadReveals(argv[++i], options.reveals))
                return Fail(std::string("--reveal takes lengths or all, comma separated, not ") + argv[i]) * 2;
        }
        else if (arg == "--png" && hasValue)
            options.png = argv[++i];
        else if (!arg.empty() && arg[0] == '-' && arg.size() > 1)
            return Fail("unknown option " + arg + " (see --help)") * 2;
        else if (!haveText)
        {
            // Reached by an argument that is no option, a lone "-" included. A text that starts
            // with a dash and has more characters is taken for an option instead.
            options.text = arg;
            haveText = true;
        }
        else
            return Fail("one text only (quote it)") * 2;
    }
    // The height needs no test of its own: --rect either sets both sides or ends the parse with an
    // error.
    if (!haveText || options.size == 0 || options.width == 0)
        return Fail("--size, --rect and a text are needed (see --help)") * 2;
    return 0;
}

// Collects what the engine logs, so that standard output holds just the tool's rows. It is written
// to standard error when the device cannot start or a frame cannot be drawn.
std::string gEngineLog;
bool KeepEngineLog(int, const char* format, va_list arguments)
{
    // vsnprintf cuts a longer message at 4095 characters and still ends it with a zero, so the
    // append below is bounded.
    char line[4096];
    std::vsnprintf(line, sizeof(line), format, arguments);
    gEngineLog += line;
    return false;
}

// A file that cannot be opened gives an empty vector, the same as an empty file; main treats both
// as an unreadable font.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Converts a single UTF-16 unit by way of a script string of length one, since the layout hands
// its characters out one unit at a time.
std::string Utf8(char16_t c)
{
    return ri2var::StringToUTF8(ri2var::StringNewUTF16(&c, 1));
}

const char* StyleName(RovedEngine::FontStyle style)
{
    // Indexed by the style's two low bits: bit 0 is bold and bit 1 italic, so 3 is both. The mask
    // keeps the index within the four names.
    static const char* const kNames[] = {"normal", "bold", "italic", "bold-italic"};
    return kNames[int32_t(style) & 3];
}

// ---- Printing ----

void PrintLayout(Zurad::NovelTextGenerator* generator)
{
    using namespace Zurad;
    // Needs a layout that is already made, so Run updates the scene before it calls this. The ruby
    // and stroke rows below name characters by their index in this list, which is the number
    // printed in the char rows.
    NovelTextCharList* chars = generator->get_Chars();
    auto indexOf = [&](NovelTextCharLayout* c) { return chars->IndexOf(c); };
    NovelTextLineList* lines = generator->get_Lines();
    for (int32_t l = 0; l < lines->get_Count(); ++l)
    {
        NovelTextLineLayout* line = lines->get_Item(l);
        std::printf("line %d y %g width %g%s\n", l, line->get_Y(), line->get_Width(), line->get_IsOver() ? " over" : "");
    }
    for (int32_t i = 0; i < chars->get_Count(); ++i)
    {
        NovelTextCharLayout* c = chars->get_Item(i);
        // A line break has its own entry and index in the list; it is printed as the two
        // characters \n so that every char row stays on one line.
        const std::string shown = c->IsLineBreak() ? "\\n" : Utf8(c->get_Char());
        std::printf("char %d '%s' x %g width %g size %d style %s%s%s\n", i, shown.c_str(), c->get_X(), c->get_Width(),
                    c->get_FontSize(), StyleName(c->get_FontStyle()), c->isNoGlyph ? " no-glyph" : "",
                    c->get_IsSprite() ? " sprite" : "");
    }
    NovelTextRubyGroupList* groups = generator->get_Extras()->get_RubyGroups();
    for (int32_t g = 0; g < groups->get_Count(); ++g)
    {
        NovelTextRubyGroup* group = groups->get_Item(g);
        std::string text;
        for (int32_t k = 0; k < group->get_RubyChars()->get_Count(); ++k)
            text += Utf8(group->get_RubyChars()->get_Item(k)->get_Char());
        // The range printed runs from the first to the last base character, so a group must have
        // at least one.
        NovelTextCharList* base = group->get_BaseChars();
        // The row's x is that of the first ruby character, with 0 for a group that has none.
        const float x = group->get_RubyChars()->get_Count() > 0 ? group->get_RubyChars()->get_Item(0)->get_X() : 0;
        std::printf("ruby %d \"%s\" over %d..%d x %g\n", g, text.c_str(), indexOf(base->get_Item(0)),
                    indexOf(base->get_Item(base->get_Count() - 1)), x);
    }
    NovelTextStrokeList* strokes = generator->get_Extras()->get_Strokes();
    for (int32_t s = 0; s < strokes->get_Count(); ++s)
    {
        NovelTextStroke* stroke = strokes->get_Item(s);
        // Only the ends of the covered characters are printed, so the list must not be empty. The
        // x and width come from the stroke's own character, not from a sum over the covered ones.
        NovelTextCharList* covered = stroke->get_Chars();
        std::printf("stroke %d %s chars %d..%d x %g width %g\n", s,
                    stroke->get_Kind() == StrokeKind::Underline ? "underline" : "strike",
                    indexOf(covered->get_Item(0)), indexOf(covered->get_Item(covered->get_Count() - 1)),
                    stroke->get_StrokeChar()->get_X(), stroke->get_StrokeChar()->get_Width());
    }
    NovelTextClickAreaList* areas = generator->get_ClickAreas();
    for (int32_t a = 0; a < areas->get_Count(); ++a)
    {
        NovelTextClickArea* area = areas->get_Item(a);
        std::printf("click %d type %d arg \"%s\" rects", a, area->get_EventType(),
                    ri2var::StringToUTF8(area->get_EventArg()).c_str());
        // An area can hold several rectangles; they all follow on the same row, which is ended
        // after the loop.
        for (int32_t r = 0; r < area->get_Rects()->get_Count(); ++r)
        {
            const RovedEngine::Rect rect = area->get_Rects()->get_Item(r);
            std::printf(" (%g,%g %gx%g)", rect.x, rect.y, rect.width, rect.height);
        }
        std::printf("\n");
    }
}

bool WriteFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// ---- The scene ----

// Room around the rectangle for ruby over the first line and lines below the last.
int32_t Margin(const Options& options)
{
    // Shared by main, which adds it twice to each side of the drawing surface, and Run, which
    // offsets the backdrop and the text by it. At size 32 a 640x480 rectangle gives a 704x544
    // image with the rectangle at (32, 32).
    return options.size;
}

int Run(const Options& options)
{
    std::vector<UIDemoElement> elements;
    std::string error;
    const int32_t margin = Margin(options);
    // Builds the scene from the demo layout language. For a 640x480 rectangle at size 32 the
    // second line reads "quad backdrop 32 32 640 480 #202030FF".
    if (!ParseUIDemoLayout("canvas main overlay\nquad backdrop " + std::to_string(margin) + " " +
                               std::to_string(margin) + " " + std::to_string(options.width) + " " +
                               std::to_string(options.height) + " #202030FF\n",
                           elements, error))
        return Fail(error);
    UIDemoScene scene;
    if (!scene.Build(elements, error))
        return Fail(error);
    RovedEngine::Font* font = scene.LoadFont(options.font);
    if (font == nullptr)
        return Fail("not a font: " + options.font);

    NovelTextObjects made;
    // Takes the same offset and size as the backdrop quad, so the text's rectangle and the dark
    // area coincide.
    if (!MakeNovelTextObject(scene, "main", font, options.size, float(margin), float(margin), float(options.width),
                             float(options.height), made, error))
        return Fail(error);
    Zurad::NovelText* text = made.text;
    Zurad::NovelTextGenerator* generator = made.generator;
    text->set_text(ri2var::StringNew(options.text.c_str()));

    // Shows everything and updates once, so that the generator holds a finished layout before its
    // text data and lists are read.
    text->set_LengthOfView(-1);
    scene.Update();
    // Errors in the tags are printed but do not end the run; the layout that was made is still
    // shown.
    if (System::String* errors = generator->get_TextData()->get_ErrorMsg())
        std::printf("text errors: %s\n", ri2var::StringToUTF8(errors).c_str());
    PrintLayout(generator);
    // Only the view length changes from here on; the layout rows above are printed once for all
    // reveals.
    for (int32_t length : options.reveals)
    {
        text->set_LengthOfView(length);
        UIDemoFrame frame;
        // Without --png the scene is just updated and no frame is rendered. Either way this has to
        // come before the end position is read, so that it belongs to the new length.
        if (options.png.empty())
            scene.Update();
        else if (!scene.Draw(frame, error))
        {
            std::fputs(gEngineLog.c_str(), stderr);
            return Fail(error);
        }
        const RovedEngine::Vector3 end = text->get_EndPosition();
        const std::string name = length < 0 ? "all" : std::to_string(length);
        // The minimum keeps the count within the text: a reveal of 1000 on a text of 12 characters
        // prints 12 of 12.
        std::printf("reveal %s: %d of %d characters, end (%g, %g)\n", name.c_str(),
                    std::min(generator->get_CurrentLengthOfView(), generator->get_TextData()->get_Length()),
                    generator->get_TextData()->get_Length(), end.x, end.y);
        if (!options.png.empty())
        {
            // The length is part of the name: PREFIX "out" with "10,all" writes out-10.png and
            // out-all.png. A length given twice writes the same file twice.
            const std::string path = options.png + "-" + name + ".png";
            if (!WriteFile(path, frame.png))
                return Fail("cannot write " + path);
            std::printf("wrote %s (%dx%d)\n", path.c_str(), frame.width, frame.height);
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Help comes back as -1 and ends with exit status 0; a usage error ends with 2.
    if (const int status = ParseOptions(argc, argv, options); status != 0)
        return status < 0 ? 0 : status;
    // Checked before the engine starts, so a wrong path is reported at once. The bytes are dropped
    // here; Run loads the font again through the scene.
    if (ReadFile(options.font).empty())
        return Fail("cannot read the font " + options.font);

    StartEngineForTool(argc, argv);
    SetConsoleOutputHook(&KeepEngineLog);
    // The surface size has to be known before the device starts, which is why the options are
    // parsed first.
    PrepareUIDemoEngine(options.width + 2 * Margin(options), options.height + 2 * Margin(options));

    // Lives in main so that it outlasts the scene, which is a local of Run and is destroyed when
    // Run returns.
    UIDemoGLESDevice device;
    if (std::string error; !device.Start(error))
    {
        std::fputs(gEngineLog.c_str(), stderr);
        return Fail(error);
    }
    StartUIDemoGraphics();
    // MakeNovelTextObject in Run depends on this assembly being started.
    StartUIDemoScripts({&Zurad::kAdvAssembly});
    // Must precede Run, which loads the font.
    TextRenderingPrivate::InitializeFreeType();
    const int status = Run(options);
    return status;
}

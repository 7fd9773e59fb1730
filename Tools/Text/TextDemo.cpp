/*
 * Turns one command line into a laid-out text block, a printed report and a PNG. Options are
 * checked first, then the engine starts, the font file is tested and made into a dynamic font, and
 * the generator is populated with it. Laying out the text is what fills the font's texture, so the
 * atlas can be written only after that, and the font is destroyed last because the report still
 * reads it. Lines and cursors are indexed in UTF-16 units, so the UTF-8 argument is converted once
 * more to show which character each index means.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Utilities/UTF16String.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// roved-textdemo: lays one text out the way the UI's text generator does, prints
// every line and the cursor position of every character, and writes the glyph
// atlas the dynamic font filled while doing it.

namespace
{
const char* const kUsage =
    "usage: roved-textdemo [--font F] [--size N] [--width W] [--rich] [--atlas out.png] \"text\"\n"
    "  --font F      a TrueType/OpenType file (default: DejaVu Sans from the system)\n"
    "  --size N      font size in pixels (default 32)\n"
    "  --width W     wrap width in pixels; 0 or absent: no wrapping\n"
    "  --rich        interpret rich-text tags (<b>, <i>, <color=..>, <size=..>)\n"
    "  --atlas PATH  where the glyph atlas goes (default atlas.png)\n"
    "Characters no face of the font has are looked up in the installed fonts (fontconfig),\n"
    "so Japanese text finds a CJK face. Coordinates are y up, the block's top-left at (0, 0).\n";

// Returns 1 so that main can end with "return Fail(...)". A missing text is a usage error and
// gives 2 instead.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-textdemo: %s\n", message.c_str());
    return 1;
}

// The registration calls come first, then the registrations are run, then the initialisers; a
// class set added for this tool belongs with the first group.
void StartEngine()
{
    StartEngineForTool("roved-textdemo");
    RegisterRuntimeTexturesClasses();
    RegisterRuntimeTextRenderingClasses();
    RunClassRegistrations();
    RunClassInitializers();
}

// Makes one UTF-16 unit printable. Newline and tab become two visible characters, which keeps each
// report entry on one line.
std::string Utf8Of(uint16_t unit)
{
    if (unit == '\n')
        return "\\n";
    if (unit == '\t')
        return "\\t";
    std::string text;
    if (unit < 0x80)
        text.push_back(char(unit));
    else if (unit < 0x800)
    {
        // Two bytes carry 5 and 6 bits: 0x00E9 gives 0xC3 0xA9.
        text.push_back(char(0xC0 | (unit >> 6)));
        text.push_back(char(0x80 | (unit & 0x3F)));
    }
    else if (unit < 0xD800 || unit > 0xDFFF)
    {
        // Three bytes carry 4, 6 and 6 bits: 0x3042 gives 0xE3 0x81 0x82. The surrogate range is
        // kept out by the condition, because half of a pair is no character by itself; each half
        // is shown as "?", so a character outside the basic plane prints as two of them.
        text.push_back(char(0xE0 | (unit >> 12)));
        text.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
        text.push_back(char(0x80 | (unit & 0x3F)));
    }
    else
        text = "?";
    return text;
}

// Whether FreeType opens the bytes as a font (the engine would fall back to the
// installed fonts and hide that the file is no font).
bool IsFontFile(const std::vector<uint8_t>& bytes)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    // FreeType reads from the caller's bytes without copying them, so they must stay alive while
    // the face is open. Only face 0 is tried. The face is closed before the library that owns it.
    const bool opened = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0;
    if (opened)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return opened;
}

// Copies the font's texture into an opaque grey image and encodes it. Returns false when the font
// has no 2D texture with data, when encoding fails or when the file cannot be written.
bool WriteAtlas(TextRenderingPrivate::Font& font, const std::string& path)
{
    auto* texture = dynamic_cast<Texture2D*>(font.m_Texture.Get());
    if (texture == nullptr || texture->GetTextureData() == nullptr)
        return false;
    const SharedTextureData& data = *texture->GetTextureData();
    // Glyph bitmaps go into the atlas top row first, while the PNG encoder takes
    // images bottom row first: the rows are turned so the file shows the glyphs upright.
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Four bytes per pixel, tightly packed, which is why the image below is given a row size of
    // width * 4. The size_t cast makes the product be computed in the wider type.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    const uint8_t* alpha = data.GetPixels();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // The source is read as one byte per texel. With a height of 256, output row 0 takes
            // source row 255 and output row 255 takes source row 0.
            const uint8_t value = alpha[size_t(height - 1 - y) * width + x];
            uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
            out[0] = out[1] = out[2] = value;
            // Opaque, so the coverage shows as grey on black instead of vanishing into
            // transparency.
            out[3] = 255;
        }
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, rgba.data());
    dynamic_array<uint8_t> encoded;
    if (!EncodeImageToPNG(image, encoded))
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));
    // If the path could not be opened the stream is already in a failed state, the write does
    // nothing and the result is false.
    return bool(file);
}
} // namespace

int main(int argc, char** argv)
{
    std::string fontPath, atlasPath = "atlas.png", text;
    int32_t size = 32;
    float width = 0.0f;
    bool rich = false, haveText = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as the
        // text. At the end of the line it gives an empty string: a trailing --size becomes 0 and
        // fails the range check, and a trailing --font falls back to the default font.
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (argument == "--help" || argument == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--font")
            fontPath = value();
        else if (argument == "--size")
            size = std::atoi(value().c_str());
        else if (argument == "--width")
            width = float(std::atof(value().c_str()));
        else if (argument == "--atlas")
            atlasPath = value();
        else if (argument == "--rich")
            rich = true;
        else if (!argument.empty() && argument[0] == '-' && argument.size() > 1)
            return Fail("unknown option " + argument + " (see --help)");
        else
        {
            // Later texts replace earlier ones, so the last one counts. A lone "-" also arrives
            // here as text, and haveText lets an empty string be told from no text.
            text = argument;
            haveText = true;
        }
    }
    if (!haveText)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // atoi gives 0 for something that is not a number, so this check also catches a word in place
    // of the size.
    if (size <= 0 || size > TextRenderingPrivate::kMaxFontSize)
        return Fail("--size must be 1.." + std::to_string(TextRenderingPrivate::kMaxFontSize));
    if (width < 0.0f)
        return Fail("--width must not be negative");

    StartEngine();
    // The glyphs stay in the texture's image, so the atlas can be saved.
    GetGraphicsCapabilities().updatesFontTexturesOnCPU = true;
    if (fontPath.empty())
        fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream file(fontPath, std::ios::binary);
    if (!file)
        return Fail("cannot read the font file " + fontPath);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Checked before the bytes are moved into the font on the next step; after that the vector
    // must not be used for its contents.
    if (!IsFontFile(bytes))
        return Fail(fontPath + " is not a font file FreeType can open");
    TextRenderingPrivate::Font* font = TextRenderingPrivate::CreateDynamicFont(std::move(bytes), size);

    NativeTextGenerator generator;
    TextGenerationRequest request;
    request.fontSize = size;
    request.richText = rich;
    // Wrapping is on (0) only with a positive width; otherwise 1 lets lines run on. The vertical
    // setting is 1 in both cases, since the extents have no height to fit into.
    request.horizontalOverflow = width > 0.0f ? 0 : 1;
    request.verticalOverflow = 1;
    request.updateBounds = true;
    request.extents = Vector2f{width, 0.0f};
    // Pivot (0, 1) is the top-left corner, which puts that corner at the origin; with y up, lower
    // lines get smaller y values.
    request.pivot = Vector2f{0.0f, 1.0f};
    generator.Populate(text, font, request);
    if (!generator.IsPopulated())
        return Fail("the text could not be laid out");

    // UTF-16 never needs more units than UTF-8 needs bytes, so this buffer is large enough. It is
    // then cut to the count the conversion returns.
    std::vector<uint16_t> units(text.size() + 1);
    units.resize(ConvertUTF8ToUTF16(text, units.data()));
    std::printf("font %s (%s), size %d, ascent %g, line spacing %g\n", fontPath.c_str(), font->m_FontNames[0].c_str(),
                size, font->m_Ascent, font->m_LineSpacing);
    std::printf("block %g x %g, %d vertices\n", generator.GetExtentsWidth(), generator.GetExtentsHeight(),
                generator.GetVertexCount());
    const auto& characters = generator.GetCharacters();
    const auto& lines = generator.GetLines();
    for (size_t l = 0; l < lines.size(); ++l)
    {
        const int32_t first = lines[l].startCharIdx;
        // A line has only a start index, so it ends where the next one starts, and the last one at
        // the end of the character list. With starts 0 and 6 and 11 characters, the lines cover 0
        // to 5 and 6 to 10.
        const int32_t end = l + 1 < lines.size() ? lines[l + 1].startCharIdx : int32_t(characters.size());
        std::string content;
        // The second bound matters because the character list can be longer than the text; such an
        // entry is shown as "(end)" in the cursor list below.
        for (int32_t i = first; i < end && size_t(i) < units.size(); ++i)
            content += Utf8Of(units[size_t(i)]);
        // Adding 0.0f turns a negative zero into a positive one, so the report shows 0 and not -0.
        // The cursor positions below get the same treatment.
        std::printf("line %zu: first %d, height %d, top %g: \"%s\"\n", l, first, lines[l].height, lines[l].topY + 0.0f,
                    content.c_str());
    }
    for (size_t i = 0; i < characters.size(); ++i)
    {
        const std::string shown = i < units.size() ? Utf8Of(units[i]) : std::string("(end)");
        std::printf("  cursor %zu '%s': (%g, %g) width %g\n", i, shown.c_str(), characters[i].cursorPos.x + 0.0f,
                    characters[i].cursorPos.y + 0.0f, characters[i].charWidth);
    }
    if (!WriteAtlas(*font, atlasPath))
        return Fail("cannot write the atlas to " + atlasPath);
    std::printf("atlas %d x %d, %zu glyphs: %s\n", font->GetTextureWidth(), font->GetTextureHeight(),
                font->GetCharacterCache().size(), atlasPath.c_str());
    TextRenderingPrivate::DestroyDynamicFont(font);
    return 0;
}

/*
 * Reads a plain-text layout, builds it as a tree of UI objects and lets a caller touch, type on,
 * describe and draw the result. ParseUIDemoLayout turns lines into elements through a table of
 * readers; UIDemoScene::Build turns the elements into objects through Builder, parents before
 * children. PrepareUIDemoEngine comes first, then StartUIDemoGraphics with a device current, then
 * the scene. Its Objects own the objects, meshes, materials and font made for it. The screen size
 * set in preparation is shared by the screen manager, the world canvases and Draw.
 */
#include "Tools/UI/UIDemoScene.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Masking.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/RectClipping.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/UI/UIDemoScripts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>

namespace
{
// ---- Reading the layout ----

bool ReadFloat(const std::string& token, float& value)
{
    // The whole token has to be a number: "12px" stops at the p and is refused, as are "inf",
    // "nan" and a number too large for a float. value is written even when the result is false, so
    // callers must look at the result first.
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    return !token.empty() && end == token.c_str() + token.size() && std::isfinite(value);
}

bool ReadInt(const std::string& token, int32_t& value)
{
    char* end = nullptr;
    // Kept as a long until the range is tested, so that 40000 is refused and not wrapped by a
    // narrower type. The range is that of an int16_t, to which Builder::Canvas narrows the sorting
    // order.
    const long read = std::strtol(token.c_str(), &end, 10);
    value = int32_t(read);
    return !token.empty() && end == token.c_str() + token.size() && read >= -32768 && read <= 32767;
}

// #RRGGBBAA, or #RRGGBB for an opaque colour.
bool ReadColor(const std::string& token, ColorRGBA8& color)
{
    if (token.size() != 9 && token.size() != 7)
        return false;
    // Testing the digits first matters because strtoul by itself would accept a sign, blanks or a
    // 0x in front and stop quietly at the first wrong character.
    if (token[0] != '#' || token.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(token.c_str() + 1, nullptr, 16);
    // The short form gets a full alpha byte below its three: #336699 becomes 0x336699FF, which
    // gives red 0x33, green 0x66, blue 0x99 and alpha 0xFF.
    const unsigned long rgba = token.size() == 9 ? value : (value << 8) | 0xFF;
    color = ColorRGBA8(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
    return true;
}

// Returns false in every case, so that a reader can set the reason and give up in one return
// statement.
bool Refuse(std::string& error, int32_t line, const std::string& reason)
{
    error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

// A token the line held in double quotes (kept with them by the line's reader).
bool ReadQuoted(const std::vector<std::string>& tokens, size_t index, std::string& text)
{
    // The index is tested here, so callers may ask for a token that the line does not have. The
    // size test keeps the removal of two quotes below within the token.
    if (index >= tokens.size() || tokens[index].size() < 2 || tokens[index].front() != '"')
        return false;
    // Both quotes go and nothing else changes: a token of two quotes gives an empty text, and
    // there are no escapes.
    text = tokens[index].substr(1, tokens[index].size() - 2);
    return true;
}

// The options after the fixed fields: pairs of keyword and value, and flags.
bool ReadOptions(const std::vector<std::string>& tokens, size_t first, UIDemoElement& element, std::string& error)
{
    // A step covers a keyword and its value. An option given twice keeps the last value, since
    // each one simply assigns its field.
    for (size_t i = first; i < tokens.size(); i += 2)
    {
        const std::string& key = tokens[i];
        // The same keyword can mean different things for different kinds ("size" is a font size
        // for a text and a fraction for a scrollbar), so a keyword is accepted together with the
        // kind it belongs to.
        const bool canvas = element.kind == UIDemoElement::kCanvas;
        const bool rawImage = element.kind == UIDemoElement::kRawImage || element.kind == UIDemoElement::kImage;
        const bool group = element.kind == UIDemoElement::kHorizontalGroup ||
                           element.kind == UIDemoElement::kVerticalGroup || element.kind == UIDemoElement::kGrid;
        const bool coloured = element.kind == UIDemoElement::kText || element.kind == UIDemoElement::kButton;
        const bool bar = element.kind == UIDemoElement::kScrollbar;
        // Flags: no value follows.
        if ((key == "mask" && rawImage) || (key == "on" && element.kind == UIDemoElement::kToggle) ||
            (key == "vertical" && bar))
        {
            (key == "mask" ? element.mask : key == "on" ? element.isOn : element.vertical) = true;
            // Takes back half of the loop's step of 2, because a flag is a single token: a flag at
            // 7 makes the next round start at 8. The colour below does the same.
            --i;
            continue;
        }
        // Colours have no keyword and are known by their #. For the other kinds such a token goes
        // on to be treated as a keyword.
        if (key[0] == '#' && coloured)
        {
            if (!ReadColor(key, element.color))
                return Refuse(error, element.line, "a colour is #RRGGBBAA or #RRGGBB, not '" + key + "'");
            --i;
            continue;
        }
        // Checked before tokens[i + 1] is read, which would lie past the end when the keyword is
        // the last word.
        if (i + 1 == tokens.size())
            return Refuse(error, element.line, "'" + key + "' needs a value");
        const std::string& value = tokens[i + 1];
        // Just the name is stored; ParseUIDemoLayout checks that it exists. A scaler is left out
        // because its second word has already set its parent.
        if (key == "in" && element.kind != UIDemoElement::kScaler)
            element.parent = value;
        else if (key == "scale" && canvas)
        {
            // When ReadFloat fails the comparison is skipped, and the refusal quotes the token as
            // it was written.
            if (!ReadFloat(value, element.scale) || element.scale <= 0.0f)
                return Refuse(error, element.line, "scale is a number above 0, not '" + value + "'");
        }
        else if (key == "order" && canvas)
        {
            if (!ReadInt(value, element.order))
                return Refuse(error, element.line, "order is a whole number from -32768 to 32767, not '" + value + "'");
            // Keeps "order 0" apart from no order at all, in which case the canvas's sorting is
            // left alone.
            element.hasOrder = true;
        }
        else if (key == "size" && element.kind == UIDemoElement::kText)
        {
            if (!ReadInt(value, element.fontSize) || element.fontSize < 1 || element.fontSize > 300)
                return Refuse(error, element.line, "size is a whole number from 1 to 300, not '" + value + "'");
        }
        else if (key == "spacing" && group)
        {
            if (!ReadFloat(value, element.spacing))
                return Refuse(error, element.line, "spacing is a number, not '" + value + "'");
        }
        else if (key == "match" && element.kind == UIDemoElement::kScaler)
        {
            if (!ReadFloat(value, element.match) || element.match < 0.0f || element.match > 1.0f)
                return Refuse(error, element.line, "match is a number from 0 to 1, not '" + value + "'");
        }
        else if (key == "material" && element.kind == UIDemoElement::kQuad)
            element.material = value;
        else if (key == "value" && (element.kind == UIDemoElement::kSlider || bar))
        {
            if (!ReadFloat(value, element.value) || element.value < 0.0f || element.value > 1.0f)
                return Refuse(error, element.line, "value is a number from 0 to 1, not '" + value + "'");
            element.hasValue = true;
        }
        else if (key == "value" && element.kind == UIDemoElement::kDropdown)
        {
            int32_t option = 0;
            // Needs the options in place already, which ReadDropdown sees to by splitting them
            // before it calls ReadFields. With "A|B|C" the values 0, 1 and 2 pass.
            if (!ReadInt(value, option) || option < 0 || size_t(option) >= element.options.size())
                return Refuse(error, element.line, "value is the number of an option, from 0, not '" + value + "'");
            // Shares the float field of sliders and scrollbars. Numbers up to 32767 are exact in a
            // float, so SetUpDropdown gets the same whole number back.
            element.value = float(option);
            element.hasValue = true;
        }
        else if (key == "size" && bar)
        {
            if (!ReadFloat(value, element.barSize) || element.barSize < 0.0f || element.barSize > 1.0f)
                return Refuse(error, element.line, "size is a number from 0 to 1, not '" + value + "'");
        }
        else if (key == "content" && element.kind == UIDemoElement::kScrollView)
        {
            if (!ReadFloat(value, element.contentHeight) || element.contentHeight <= 0.0f)
                return Refuse(error, element.line, "content is a height above 0, not '" + value + "'");
        }
        else if (key == "placeholder" && element.kind == UIDemoElement::kInputField)
        {
            // The text field is free for this, since an input field has no quoted text among its
            // fixed fields.
            if (!ReadQuoted(tokens, i + 1, element.text))
                return Refuse(error, element.line, "placeholder is a \"TEXT\" in double quotes");
        }
        else if (key == "raycast" && rawImage)
        {
            if (value != "on" && value != "off")
                return Refuse(error, element.line, "raycast is on or off, not '" + value + "'");
            element.raycastTarget = value == "on";
        }
        else
            return Refuse(error, element.line, "unknown option '" + key + "' for " + tokens[0]);
    }
    return true;
}

// X Y W H from the third token on.
bool ReadPlace(const std::vector<std::string>& tokens, UIDemoElement& element)
{
    // The count is tested first, which keeps the reads of tokens 2 to 5 in bounds. X and Y may be
    // negative, the sizes may be 0 but not below. A failure can leave some of the fields written;
    // the element is then dropped by the parser.
    return tokens.size() >= 6 && ReadFloat(tokens[2], element.x) && ReadFloat(tokens[3], element.y) &&
           ReadFloat(tokens[4], element.width) && ReadFloat(tokens[5], element.height) && element.width >= 0.0f &&
           element.height >= 0.0f;
}

// X Y W H #RRGGBBAA from the third token on.
bool ReadRectangle(const std::vector<std::string>& tokens, UIDemoElement& element)
{
    // The colour is read after the count allows it: seven tokens, the last at index 6.
    return ReadPlace(tokens, element) && tokens.size() >= 7 && ReadColor(tokens[6], element.color);
}

// The line's words; a double-quoted text is one token, quotes kept.
bool SplitLine(const std::string& line, std::vector<std::string>& tokens)
{
    // Blanks, tabs and a carriage return separate words, so files with Windows line ends read the
    // same. For example, text a 0 0 90 20 "Hi there" gives seven tokens, the last one with its
    // quotes.
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos)
    {
        // A quote counts where a token begins; inside a word it is an ordinary character.
        if (line[at] == '"')
        {
            const size_t close = line.find('"', at + 1);
            // The tokens found before the open quote stay in the list, and the caller looks at the
            // first of them to recognise a comment line.
            if (close == std::string::npos)
                return false;
            tokens.push_back(line.substr(at, close + 1 - at));
            at = close + 1;
            continue;
        }
        // The last word has no separator after it; min turns the npos of that search into the
        // line's length.
        const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        tokens.push_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

// ---- One reader per element kind ----

// The fixed fields read (or the line's form as the reason), then the options from the first.
bool ReadFields(bool read, const std::string& form, const std::vector<std::string>& tokens, size_t first,
                UIDemoElement& element, std::string& error)
{
    // form is the line's syntax and doubles as the error text, so a wrong line is answered with
    // the right way to write it.
    if (!read)
        return Refuse(error, element.line, form);
    return ReadOptions(tokens, first, element, error);
}

bool ReadCanvas(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    // The position in this table is the render mode itself: overlay 0, camera 1, world 2.
    // Builder::Canvas hands the number on unchanged, so the order must not change.
    static const char* const kModes[] = {"overlay", "camera", "world"};
    // Stays -1 when the word is missing or unknown, which ReadFields below sees as a failed read.
    element.renderMode = -1;
    for (int32_t mode = 0; mode < 3; ++mode)
        if (tokens.size() > 2 && tokens[2] == kModes[mode])
            element.renderMode = mode;
    return ReadFields(element.renderMode >= 0, "canvas NAME overlay|camera|world [scale S] [order N] [in PARENT]",
                      tokens, 3, element, error);
}

bool ReadGroup(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(tokens.size() >= 3 && ReadFloat(tokens[2], element.alpha),
                      "group NAME ALPHA [in PARENT], ALPHA a number from 0 to 1", tokens, 3, element, error);
}

bool ReadQuad(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    // The arguments are evaluated before ReadFields runs, so the rectangle and colour are in the
    // element before any option is looked at. The options start at 7, right after the colour at 6.
    // The other readers follow the same pattern with their own first option.
    return ReadFields(ReadRectangle(tokens, element), "quad NAME X Y W H #RRGGBBAA [material M] [in PARENT]", tokens,
                      7, element, error);
}

bool ReadRawImage(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadRectangle(tokens, element),
                      "rawimage NAME X Y W H #RRGGBBAA [raycast off] [mask] [in PARENT]", tokens, 7, element, error);
}

bool ReadImage(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadRectangle(tokens, element), "image NAME X Y W H #RRGGBBAA [raycast off] [mask] [in PARENT]",
                      tokens, 7, element, error);
}

bool ReadText(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    // The quoted text is one token whatever blanks it holds, so the options begin at 7 here as
    // well.
    return ReadFields(ReadPlace(tokens, element) && ReadQuoted(tokens, 6, element.text),
                      "text NAME X Y W H \"TEXT\" [size N] [#RRGGBBAA] [in PARENT]", tokens, 7, element, error);
}

bool ReadButton(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element) && ReadQuoted(tokens, 6, element.text),
                      "button NAME X Y W H \"LABEL\" [#RRGGBBAA] [in PARENT]", tokens, 7, element, error);
}

bool ReadToggle(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element), "toggle NAME X Y W H [on] [in PARENT]", tokens, 6, element, error);
}

bool ReadLineGroup(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    // Serves both line groups; the first word of the line puts the right keyword into the syntax
    // shown.
    return ReadFields(ReadPlace(tokens, element), tokens[0] + " NAME X Y W H [spacing S] [in PARENT]", tokens, 6,
                      element, error);
}

bool ReadGrid(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    // The two cell sizes are tokens 6 and 7, so eight tokens are needed, and a cell of size 0 is
    // refused.
    const bool read = ReadPlace(tokens, element) && tokens.size() >= 8 && ReadFloat(tokens[6], element.cellWidth) &&
                      ReadFloat(tokens[7], element.cellHeight) && element.cellWidth > 0.0f && element.cellHeight > 0.0f;
    return ReadFields(read, "grid NAME X Y W H CELLW CELLH [spacing S] [in PARENT], cells above 0", tokens, 8, element,
                      error);
}

bool ReadRectMask(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element), "rectmask NAME X Y W H [in PARENT]", tokens, 6, element, error);
}

// The scaler's second word names its canvas; the element is named after it.
bool ReadScaler(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    element.parent = tokens[1];
    // The made-up name lets the parser's check for repeated names find a second scaler on the same
    // canvas. It cannot equal another element's name: a plain word holds no blank and a quoted one
    // keeps its quotes.
    element.name = tokens[1] + " scaler";
    const bool read = tokens.size() >= 4 && ReadFloat(tokens[2], element.referenceWidth) &&
                      ReadFloat(tokens[3], element.referenceHeight) && element.referenceWidth > 0.0f &&
                      element.referenceHeight > 0.0f;
    return ReadFields(read, "scaler CANVAS REFW REFH [match M], the sizes above 0", tokens, 4, element, error);
}

bool ReadSlider(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element), "slider NAME X Y W H [value V] [in PARENT]", tokens, 6, element,
                      error);
}

bool ReadScrollbar(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element), "scrollbar NAME X Y W H [value V] [size S] [vertical] [in PARENT]",
                      tokens, 6, element, error);
}

bool ReadScrollView(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element), "scrollview NAME X Y W H [content H] [in PARENT]", tokens, 6,
                      element, error);
}

// The options are one quoted text, split at each |.
bool ReadDropdown(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    std::string options;
    const bool read = ReadPlace(tokens, element) && ReadQuoted(tokens, 6, options) && !options.empty();
    // "A|B|C" has length 5: the bars at 1 and 3 end A and B, the third search finds none and takes
    // the rest, and at becomes 6, which ends the loop. The <= matters for a text that ends in a
    // bar: "A|" gives A and an empty option.
    for (size_t at = 0; read && at <= options.size();)
    {
        const size_t bar = std::min(options.find('|', at), options.size());
        element.options.push_back(options.substr(at, bar - at));
        at = bar + 1;
    }
    return ReadFields(read, "dropdown NAME X Y W H \"A|B|C\" [value N] [in PARENT]", tokens, 7, element, error);
}

bool ReadInputField(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    return ReadFields(ReadPlace(tokens, element), "inputfield NAME X Y W H [placeholder \"TEXT\"] [in PARENT]",
                      tokens, 6, element, error);
}

// The default controls by the names a layout gives them.
struct DefaultControlMaker
{
    const char* name;
    // Makes a new object from the shared sprites. The signature has to match the factory functions
    // in the table below.
    RovedEngine::GameObject* (*make)(RovedEngine::UI::DefaultControls::Resources);
};
using RovedEngine::UI::DefaultControls;
// Both the check of a "default" line and the making of a control search this table, so a row added
// here is accepted and built.
const DefaultControlMaker kDefaultControls[] = {
    {"panel", &DefaultControls::CreatePanel},         {"button", &DefaultControls::CreateButton},
    {"text", &DefaultControls::CreateText},           {"image", &DefaultControls::CreateImage},
    {"rawimage", &DefaultControls::CreateRawImage},   {"slider", &DefaultControls::CreateSlider},
    {"scrollbar", &DefaultControls::CreateScrollbar}, {"toggle", &DefaultControls::CreateToggle},
    {"inputfield", &DefaultControls::CreateInputField}, {"dropdown", &DefaultControls::CreateDropdown},
    {"scrollview", &DefaultControls::CreateScrollView},
};

// The factory's name of a control element.
std::string DefaultControlName(const UIDemoElement& element)
{
    // Kinds with a keyword of their own map to a fixed factory name. The default branch is meant
    // for a "default" element, whose control field ReadDefault has filled.
    switch (element.kind)
    {
        case UIDemoElement::kSlider:
            return "slider";
        case UIDemoElement::kScrollbar:
            return "scrollbar";
        case UIDemoElement::kScrollView:
            return "scrollview";
        case UIDemoElement::kDropdown:
            return "dropdown";
        case UIDemoElement::kInputField:
            return "inputfield";
        default:
            return element.control;
    }
}

bool IsDefaultControl(UIDemoElement::Kind kind)
{
    // Relies on the order of the enum: kSlider and the kinds declared after it are made by the
    // factory. A kind added there is sent to Builder::DefaultControl and not to Builder's switch.
    return kind >= UIDemoElement::kSlider;
}

// The factory's name comes first, then the element's own.
bool ReadDefault(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    // Replaces the name that ReadElement took from the second word, since that word is the control
    // here. A missing name is refused further down by the count of tokens.
    element.control = tokens[1];
    element.name = tokens.size() > 2 ? tokens[2] : "";
    bool known = false;
    // The name is checked here with its line number at hand, so that CreateDefaultControl later
    // finds it in the same table.
    for (const DefaultControlMaker& control : kDefaultControls)
        known |= element.control == control.name;
    if (!known)
    {
        std::string names;
        for (const DefaultControlMaker& control : kDefaultControls)
            names += (names.empty() ? "" : ", ") + std::string(control.name);
        return Refuse(error, element.line, "no default control '" + element.control + "' (" + names + ")");
    }
    // There is no width or height to read: the control keeps the size the factory gave it, so the
    // options start at 5.
    const bool read = tokens.size() >= 5 && ReadFloat(tokens[3], element.x) && ReadFloat(tokens[4], element.y);
    return ReadFields(read, "default CONTROL NAME X Y [in PARENT]", tokens, 5, element, error);
}

// Ties a layout keyword to its kind and to the function that reads the rest of the line. The
// reader gets the element with its kind, name and line already set.
struct ElementReader
{
    const char* keyword;
    UIDemoElement::Kind kind;
    bool (*read)(const std::vector<std::string>&, UIDemoElement&, std::string&);
};

// "hgroup" and "vgroup" share a reader and differ in their kind alone. A new element needs a row
// here and, unless it is a default control, a case in Builder::Build.
const ElementReader kReaders[] = {
    {"canvas", UIDemoElement::kCanvas, &ReadCanvas},
    {"group", UIDemoElement::kGroup, &ReadGroup},
    {"quad", UIDemoElement::kQuad, &ReadQuad},
    {"rawimage", UIDemoElement::kRawImage, &ReadRawImage},
    {"image", UIDemoElement::kImage, &ReadImage},
    {"text", UIDemoElement::kText, &ReadText},
    {"button", UIDemoElement::kButton, &ReadButton},
    {"toggle", UIDemoElement::kToggle, &ReadToggle},
    {"hgroup", UIDemoElement::kHorizontalGroup, &ReadLineGroup},
    {"vgroup", UIDemoElement::kVerticalGroup, &ReadLineGroup},
    {"grid", UIDemoElement::kGrid, &ReadGrid},
    {"rectmask", UIDemoElement::kRectMask, &ReadRectMask},
    {"scaler", UIDemoElement::kScaler, &ReadScaler},
    {"slider", UIDemoElement::kSlider, &ReadSlider},
    {"scrollbar", UIDemoElement::kScrollbar, &ReadScrollbar},
    {"scrollview", UIDemoElement::kScrollView, &ReadScrollView},
    {"dropdown", UIDemoElement::kDropdown, &ReadDropdown},
    {"inputfield", UIDemoElement::kInputField, &ReadInputField},
    {"default", UIDemoElement::kDefault, &ReadDefault},
};

bool ReadElement(const std::vector<std::string>& tokens, UIDemoElement& element, std::string& error)
{
    const std::string& kind = tokens[0];
    // The second word is required for every kind, so readers may use tokens[1] without testing the
    // count.
    if (tokens.size() < 2)
        return Refuse(error, element.line, kind + " needs a name");
    element.name = tokens[1];
    // The kind is set before the reader is called, because ReadOptions decides by it which options
    // are allowed.
    for (const ElementReader& reader : kReaders)
        if (kind == reader.keyword)
        {
            element.kind = reader.kind;
            return reader.read(tokens, element, error);
        }
    // An unknown word is answered with all the known ones, gathered from the table so that the
    // message cannot fall behind it.
    std::string known;
    for (const ElementReader& reader : kReaders)
        known += (known.empty() ? "" : ", ") + std::string(reader.keyword);
    return Refuse(error, element.line, "unknown element '" + kind + "' (" + known + ")");
}

// ---- The engine around the scene ----

int32_t gScreenWidth = 320;
// Both sizes are set by PrepareUIDemoEngine; these values hold until then.
int32_t gScreenHeight = 180;

// A screen without a window. The sizes are read anew on each call, so a change of the two
// variables shows at once.
class DemoScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return gScreenWidth; }
    int32_t GetHeight() const override { return gScreenHeight; }
    float GetDPI() const override { return 96.0f; }
    bool IsFullscreen() const override { return true; }
};

ScreenManager* MakeDemoScreen(MemoryLabel label)
{
    return NewWithLabel<DemoScreen>(label);
}

// The canvas shaders, found by name through the shader table (made once, with
// the device that is current then).
void InstallCanvasShaders()
{
    // A second scene in the same process reuses the table made for the first one.
    if (GetScriptMapper() != nullptr)
        return;
    auto* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    mapper->ResetToDefaults();
    // The two shaders differ in their name and in whether the alpha comes from a separate texture.
    for (const auto& [name, separateAlpha] : {std::pair{"UI/Default", false}, std::pair{"UI/DefaultETC1", true}})
    {
        auto* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptTextDefault(SampleBuiltinResources::UIShaderText(name, separateAlpha).c_str());
        mapper->GetShaders().Add(shader, name);
    }
    // The table goes into its slot after both shaders have been added, so a lookup by name does
    // not meet a half-filled one.
    SetManagerBySlot(kScriptMapperSlot, mapper);
}

// Makes a missing object printable, such as a batch without a material.
const char* NameOf(const Object* object)
{
    return object != nullptr ? object->GetName() : "none";
}
} // namespace

// On false, error holds the first problem, and elements may hold what was read before it. On true,
// each name is unique and each parent stands above its children, which Build relies on.
bool ParseUIDemoLayout(const std::string& text, std::vector<UIDemoElement>& elements, std::string& error)
{
    elements.clear();
    std::istringstream lines(text);
    std::string line;
    // The elements accepted so far with their kinds, for the checks of names, parents and scalers.
    std::map<std::string, UIDemoElement::Kind> known;
    std::string lastCanvas;
    for (int32_t number = 1; std::getline(lines, line); ++number)
    {
        std::vector<std::string> tokens;
        const bool split = SplitLine(line, tokens);
        // Looked at before the quotes are judged, so that a comment line may hold a single stray
        // quote.
        if (tokens.empty() || tokens[0][0] == '#')
            continue;
        if (!split)
            return Refuse(error, number, "a quoted text is not closed");
        UIDemoElement element;
        element.line = number;
        if (!ReadElement(tokens, element, error))
            return false;
        const bool scaler = element.kind == UIDemoElement::kScaler;
        // For a scaler the clash can only come from its made-up name, so the message speaks of the
        // canvas.
        if (known.count(element.name) != 0)
            return Refuse(error, number,
                          scaler ? element.parent + " has a scaler already"
                                 : "there is already an element named " + element.name);
        // Asking for the parent among the lines above also rules out cycles, and an element cannot
        // be in itself, because it joins known after this check.
        if (!element.parent.empty() && known.count(element.parent) == 0)
            return Refuse(error, number, "'in " + element.parent + "': no element of that name above");
        // The parent is in known by now, as a scaler's parent field is the second word of its line
        // and has just been checked, so the [] adds no entry.
        if (scaler && known[element.parent] != UIDemoElement::kCanvas)
            return Refuse(error, number, element.parent + " is not a canvas: a scaler goes on a canvas");
        // An element without "in" goes into the nearest canvas above it. A canvas without one is
        // left without a parent and becomes a root of the scene.
        if (element.parent.empty() && element.kind != UIDemoElement::kCanvas)
        {
            if (lastCanvas.empty())
                return Refuse(error, number, element.name + " has no canvas above it to go in");
            element.parent = lastCanvas;
        }
        known[element.name] = element.kind;
        // Nested canvases count too: after "canvas B overlay in A" the next element without "in"
        // goes into B.
        if (element.kind == UIDemoElement::kCanvas)
            lastCanvas = element.name;
        elements.push_back(element);
    }
    // A text of blank and comment lines is an error and not an empty scene.
    if (elements.empty())
        error = "the layout has no elements";
    return !elements.empty();
}

// Registers the engine's classes and sets up what needs no graphics device. It has to run before
// objects are created, because they are made by class.
void PrepareUIDemoEngine(int32_t screenWidth, int32_t screenHeight)
{
    RegisterAllClasses();
    RunClassRegistrations();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    RunClassInitializers();
    // Stored before the new screen manager is made, which answers from these variables.
    gScreenWidth = screenWidth;
    gScreenHeight = screenHeight;
    // The current manager is released before the factory is changed, so that the next one made is
    // a DemoScreen.
    ReleaseScreenManager();
    SetScreenManagerFactory(&MakeDemoScreen);
    CreateScreenManager();
}

// The second half of the start: it needs the classes that PrepareUIDemoEngine registered, and a
// current device for the textures.
void StartUIDemoGraphics()
{
    CreateJobSystem();
    // The built-in textures among them, made on the device.
    RunClassPostInitializers();
    BuildMessageDispatchTable();
}

// ---- The scene ----

struct UIDemoScene::Objects
{
    // Elements without a parent. The others hang below them and are destroyed along with them.
    std::vector<GameObject*> roots;
    std::vector<Object*> assets; // meshes, material copies, the target
    // Each element's transform by name, not owned here. Build looks parents up in it, and a scaler
    // has no entry because it has no object of its own.
    std::map<std::string, Transform*> transforms;
    // The copies behind the quads' "material" names, one for each name. They are listed in assets
    // as well, which is where they are deleted.
    std::map<std::string, Material*> materials;
    // Filled together with rawImages, so the same index means the same element in both lists.
    std::vector<GameObject*> managedElements; // raw images
    std::vector<RovedEngine::UI::RawImage*> rawImages; // kept alive by their behaviours
    // StartEventSystem puts an event logger on each of these.
    std::vector<GameObject*> loggedElements;           // raw images and images
    TextRenderingPrivate::Font* font = nullptr;        // made for the first text
    GameObject* eventSystem = nullptr;
    RovedEngine::UI::StandaloneInputModule* inputModule = nullptr; // kept alive by its behaviour
    GameObject* cameraObject = nullptr;
    // Camera canvases draw with it, so Build makes it before the first element.
    Camera* camera = nullptr;
    // Where the elements "in" a scroll view go: its content.
    std::map<std::string, Transform*> contents;
    // When false, the controls work as usual but no listener is attached that writes to the event
    // log.
    bool noteControlEvents = true;

    // Users go before what they use: first the objects, which still refer to meshes, materials and
    // the camera's target, then the assets, then the font.
    ~Objects()
    {
        // The render texture of the last Draw may still be the active one and is deleted below
        // with the assets.
        RenderTexture::SetActive(nullptr);
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        if (cameraObject != nullptr)
            DestroyGameObjectHierarchy(*cameraObject);
        if (eventSystem != nullptr)
            DestroyGameObjectHierarchy(*eventSystem);
        // Backwards, so that what was made last goes first.
        for (auto it = assets.rbegin(); it != assets.rend(); ++it)
            DeleteObject(*it);
        if (font != nullptr)
            TextRenderingPrivate::DestroyDynamicFont(font);
    }

    // Hands the object's ownership to the scene and returns it, so that a creation can be wrapped
    // in place.
    template <class T> T* Keep(T* object)
    {
        assets.push_back(object);
        return object;
    }
};

UIDemoScene::UIDemoScene(bool noteControlEvents) : m_Objects(std::make_unique<Objects>())
{
    m_Objects->noteControlEvents = noteControlEvents;
}

// Written here, where Objects is complete, because the unique_ptr needs the full type to delete
// it.
UIDemoScene::~UIDemoScene() = default;

namespace
{
// The element fills its parent, its origin at the parent's lower-left corner.
void StretchOverParent(UI::RectTransform& rect)
{
    // The anchors span the parent from corner to corner, so a size delta of 0 means exactly the
    // parent's size, and the element follows when the parent is resized.
    rect.SetAnchorMin(Vector2f{0.0f, 0.0f});
    rect.SetAnchorMax(Vector2f{1.0f, 1.0f});
    rect.SetPivot(Vector2f{0.0f, 0.0f});
    rect.SetSizeDelta(Vector2f{0.0f, 0.0f});
    rect.SetAnchoredPosition(Vector2f{0.0f, 0.0f});
}

// The rectangle is baked into the vertices, since the quad's own transform covers its whole
// parent. X 10, Y 20, W 100, H 50 gives corners at (10, 20) and (110, 70).
Mesh* MakeQuadMesh(const UIDemoElement& quad)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    mesh->SetName(quad.name.c_str());
    const float x0 = quad.x, y0 = quad.y, x1 = quad.x + quad.width, y1 = quad.y + quad.height;
    const Vector3f positions[] = {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}};
    // The vertices stay white; the element's colour is set on the renderer, so it is applied once
    // and not twice.
    const ColorRGBA8 colors[4] = {ColorRGBA8(255, 255, 255, 255), ColorRGBA8(255, 255, 255, 255),
                                  ColorRGBA8(255, 255, 255, 255), ColorRGBA8(255, 255, 255, 255)};
    const float uv[] = {0, 0, 0, 1, 1, 1, 1, 0};
    // Two triangles that share the diagonal from the lower-left corner (0) to the upper-right one
    // (2).
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    mesh->SetVertices(positions, 4);
    mesh->SetColors(colors, 4);
    mesh->SetUV(0, uv, 2, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
    // After the vertices are set, as the bounds are worked out from them.
    mesh->RecalculateBounds();
    return mesh;
}

ColorRGBAf ToColor(const ColorRGBA8& c)
{
    // Maps 0 to 255 onto 0 to 1: 255 gives 1 and 51 gives 0.2.
    return ColorRGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The element's rectangle in its parent's space, from the parent's lower-left corner.
void PlaceInParent(UI::RectTransform& rect, const UIDemoElement& element)
{
    // Both anchors sit in one corner, so the size delta is the size itself and the anchored
    // position is the distance from that corner.
    rect.SetAnchorMin(Vector2f{0.0f, 0.0f});
    rect.SetAnchorMax(Vector2f{0.0f, 0.0f});
    rect.SetPivot(Vector2f{0.0f, 0.0f});
    rect.SetAnchoredPosition(Vector2f{element.x, element.y});
    rect.SetSizeDelta(Vector2f{element.width, element.height});
}

constexpr int32_t kTouchBegan = 0;
constexpr int32_t kTouchMoved = 1;
constexpr int32_t kTouchEnded = 3;
// Empty frames that Tap runs after the finger is lifted.
constexpr int32_t kTapSettlingFrames = 15;

// Before its first frame a world canvas stands where a camera canvas of the same
// scale would: one canvas unit is S pixels of the picture.
void PlaceWorldCanvas(UI::RectTransform& rect, float scale, float planeDistance)
{
    const float width = float(gScreenWidth), height = float(gScreenHeight);
    // The height seen at that distance divided by the screen's height in pixels. pi / 6 is half of
    // the camera's field of view of 60 degrees, so the two have to change together. At distance
    // 100 and 180 pixels a pixel is about 0.64 units.
    const float unitsPerPixel = float(2.0 * planeDistance * std::tan(std::numbers::pi / 6.0) / height);
    rect.SetAnchorMin(Vector2f{0.0f, 0.0f});
    rect.SetAnchorMax(Vector2f{0.0f, 0.0f});
    rect.SetPivot(Vector2f{0.5f, 0.5f});
    // The size is in canvas units and the scale below turns them into world units. With 320 × 180
    // pixels, scale 2 and distance 100 the canvas is 160 × 90 units at about 1.28 each, about
    // 115.5 high, which is what the camera sees there. The parser keeps the scale above 0.
    rect.SetSizeDelta(Vector2f{width / scale, height / scale});
    rect.SetLocalPosition(Vector3f{0.0f, 0.0f, planeDistance});
    const float s = unitsPerPixel * scale;
    rect.SetLocalScale(Vector3f{s, s, s});
}
} // namespace

// The scene's font (made on first use from the file): texts draw with the UI
// material; the font's material only lends them its glyph texture.
RovedEngine::Font* LoadUIDemoFont(UIDemoScene::Objects& objects, const std::string& path)
{
    // The first font that loads serves the whole scene; later calls return it without looking at
    // path.
    if (objects.font == nullptr)
    {
        Material* defaultMaterial = UI::GetDefaultCanvasMaterial();
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // A file that cannot be opened reads as no bytes. Nothing has been stored at this point,
        // so a later call tries again.
        if (bytes.empty() || defaultMaterial == nullptr)
            return nullptr;
        objects.font = TextRenderingPrivate::CreateDynamicFont(std::move(bytes), 14);
        if (objects.font == nullptr)
            return nullptr;
        // A copy, so that setting the glyph texture does not change the default material that
        // other elements draw with.
        Material* material = objects.Keep(Material::CreateMaterialCopy(*defaultMaterial, 0));
        material->SetName("Font Material");
        material->SetTexture(FastPropertyName::GetID("_MainTex"), objects.font->m_Texture);
        objects.font->m_DefaultMaterial = PPtr<Material>(material);
    }
    // The scripts work with a wrapper around the native font; texts are given that one.
    return reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(objects.font));
}

RovedEngine::Font* UIDemoScene::LoadFont(const std::string& path)
{
    return LoadUIDemoFont(*m_Objects, path);
}

// ---- The default controls' sprites ----

namespace
{
// A sprite of the picture, its sliced border kept unstretched.
RovedEngine::Sprite* MakeSlicedSprite(const SamplePicture& picture)
{
    auto* texture =
        ri2var::New<RovedEngine::Texture2D>(picture.width, picture.height, RovedEngine::TextureFormat::RGBA32, false);
    auto* colors = ri2var::NewArray<RovedEngine::Color>(size_t(picture.width) * size_t(picture.height));
    for (int32_t i = 0; i < colors->get_Length(); ++i)
    {
        // Four bytes to a pixel: pixel 10 starts at byte 40.
        const uint8_t* rgba = &picture.rgba[size_t(i) * 4];
        colors->Data()[i] = RovedEngine::Color{rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
    }
    texture->SetPixels(colors);
    // Applied before the sprite is made from the texture.
    texture->Apply();
    RovedEngine::Rect rect{0, 0, float(picture.width), float(picture.height)};
    RovedEngine::Vector2 pivot{0.5f, 0.5f};
    // The same border on all four sides, so the corners keep their shape when a control is
    // stretched.
    RovedEngine::Vector4 border{kSampleSlicedBorder, kSampleSlicedBorder, kSampleSlicedBorder, kSampleSlicedBorder};
    constexpr int32_t kFullRect = 0;
    return RovedEngine::Sprite::INTERNAL_CALL_Create(texture, &rect, &pivot, 100.0f, 0, kFullRect, &border);
}

// A dark triangle pointing down, in the middle of a clear square.
SamplePicture ArrowPicture()
{
    SamplePicture picture{kSampleRoundedSize, kSampleRoundedSize, {}};
    // All bytes 0 is fully transparent, so the loop just has to write the dark pixels.
    picture.rgba.assign(size_t(kSampleRoundedSize) * kSampleRoundedSize * 4, 0);
    for (int32_t y = 8; y < 24; ++y)
        for (int32_t x = 0; x < kSampleRoundedSize; ++x)
        {
            // At row 8 the half width is 0.5, which takes in columns 15 and 16; at row 23 it is 8,
            // columns 8 to 23. The arrow is thus 2 pixels wide at its tip and 16 at its top.
            const float halfWidth = float(y - 8) * 0.5f + 0.5f; // rows from the bottom: the tip first
            // x + 0.5 is the centre of the pixel, which makes the shape symmetric around 16.
            if (std::fabs(x + 0.5f - 16.0f) > halfWidth)
                continue;
            uint8_t* pixel = &picture.rgba[(size_t(y) * kSampleRoundedSize + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 50;
            pixel[3] = 255;
        }
    return picture;
}

// A dark dot in the middle of a clear square.
SamplePicture CheckPicture()
{
    SamplePicture picture{kSampleRoundedSize, kSampleRoundedSize, {}};
    picture.rgba.assign(size_t(kSampleRoundedSize) * kSampleRoundedSize * 4, 0);
    const float middle = kSampleRoundedSize / 2.0f;
    for (int32_t y = 0; y < kSampleRoundedSize; ++y)
        for (int32_t x = 0; x < kSampleRoundedSize; ++x)
        {
            // How far the pixel's centre lies inside a circle of radius 6. Clamped to 0 to 1 it
            // becomes the alpha: at distance 5 or less the dot is solid, at 5.5 the alpha is 127,
            // from 6 on it is clear. That gives the dot a soft edge.
            const float inside = 6.0f - std::hypot(x + 0.5f - middle, y + 0.5f - middle);
            uint8_t* pixel = &picture.rgba[(size_t(y) * kSampleRoundedSize + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 50;
            pixel[3] = uint8_t(std::clamp(inside, 0.0f, 1.0f) * 255.0f);
        }
    return picture;
}

// The sprites of the samples' title screen, a dark dot for check marks and an
// arrow; made once per process, for the first default control, and kept from
// the collector in static storage.
const RovedEngine::UI::DefaultControls::Resources& UIDemoControlResources()
{
    static RovedEngine::UI::DefaultControls::Resources made{};
    // The first sprite marks the whole set as made, so later controls share it.
    if (made.standardSprite != nullptr)
        return made;
    made.standardSprite = MakeSlicedSprite(SampleRoundedPicture(kSampleStandardLook));
    made.backgroundSprite = MakeSlicedSprite(SampleRoundedPicture(kSampleBackgroundLook));
    made.inputFieldSprite = MakeSlicedSprite(SampleRoundedPicture(kSampleInputFieldLook));
    made.knobSprite = MakeSlicedSprite(SampleRoundedPicture(kSampleKnobLook));
    made.checkmarkSprite = MakeSlicedSprite(CheckPicture());
    made.dropdownArrowSprite = MakeSlicedSprite(ArrowPicture());
    made.maskSprite = made.backgroundSprite;
    // Six entries are enough for seven fields, because the mask sprite is the background sprite
    // again.
    static auto* keep = ri2var::NewArray<System::Object*>(6);
    System::Object* sprites[] = {made.standardSprite, made.backgroundSprite, made.inputFieldSprite,
                                 made.knobSprite,     made.checkmarkSprite,  made.dropdownArrowSprite};
    std::copy(std::begin(sprites), std::end(sprites), keep->Data());
    return made;
}

// The factory's new control of that name, unparented.
GameObject* CreateDefaultControl(const std::string& name)
{
    // Searches by the name that DefaultControlName gives. The parser has refused unknown names, so
    // the null at the end is not expected for a parsed element.
    for (const DefaultControlMaker& control : kDefaultControls)
        if (name == control.name)
            return static_cast<GameObject*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(control.make(UIDemoControlResources()))));
    return nullptr;
}
} // namespace

// ---- One builder per element kind ----

struct UIDemoScene::Builder
{
    // A Builder lives for one element and holds references to the scene's state; its methods
    // report failure by false and a text in error.
    Objects& objects;
    Material* defaultMaterial;
    // The object made for the element, or the canvas's own object when the element is a scaler.
    GameObject* gameObject;
    UI::RectTransform& rect;
    // Null for a root canvas. Canvas uses this to tell roots from nested ones.
    Transform* parent;
    std::string& error;

    // Dereferences the result without a test, so the component has to be among those that
    // ComponentsOf lists for the kind.
    template <class T> T& Native(int32_t classID) { return *static_cast<T*>(gameObject->QueryComponentExactClassID(classID)); }

    bool Canvas(const UIDemoElement& element)
    {
        auto& canvas = Native<UI::Canvas>(ClassID::Canvas);
        canvas.SetRenderMode(element.renderMode);
        // A camera canvas draws through the scene's camera, which Build has created before the
        // elements.
        if (element.renderMode == UI::Canvas::kScreenCamera)
            canvas.SetCamera(objects.camera);
        // A nested world canvas is not placed here: Build has stretched it over its parent.
        if (parent == nullptr && element.renderMode == UI::Canvas::kWorld)
            PlaceWorldCanvas(rect, element.scale, canvas.GetPlaneDistance());
        // Objects are created inactive, so the canvas starts up with its mode, camera and place
        // already set.
        gameObject->Activate();
        // The scale option has an effect on root canvases; a nested one is drawn within its
        // parent's scale.
        if (parent == nullptr)
            canvas.SetScaleFactor(element.scale);
        if (element.hasOrder)
        {
            // A nested canvas is sorted with its parent unless it overrides that, so its order
            // would count for nothing without this flag.
            if (parent != nullptr)
                canvas.SetOverrideSorting(true);
            // The cast loses nothing, because ReadInt has limited the order to this range.
            canvas.SetSortingOrder(int16_t(element.order));
        }
        return true;
    }

    bool Group(const UIDemoElement& element)
    {
        gameObject->Activate();
        Native<UI::CanvasGroup>(ClassID::CanvasGroup).SetAlpha(element.alpha);
        return true;
    }

    bool Quad(const UIDemoElement& element)
    {
        Material* material = defaultMaterial;
        if (!element.material.empty())
        {
            // The reference is to the map's own entry, which [] creates as null on first use.
            // Quads that name the same material share one copy, and different names give different
            // materials, which shows in DescribeBatches.
            Material*& copy = objects.materials[element.material];
            if (copy == nullptr)
            {
                copy = objects.Keep(Material::CreateMaterialCopy(*defaultMaterial, 0));
                copy->SetName(element.material.c_str());
            }
            material = copy;
        }
        gameObject->Activate();
        auto& renderer = Native<UI::CanvasRenderer>(ClassID::CanvasRenderer);
        // The renderer is given the mesh but the scene keeps it and deletes it after the objects
        // are gone.
        renderer.SetMesh(objects.Keep(MakeQuadMesh(element)));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        // A white texture leaves the colour set below unchanged.
        renderer.SetTexture(GetWhiteTexture());
        renderer.SetColor(ToColor(element.color));
        return true;
    }

    bool NeedScripts(const UIDemoElement& element)
    {
        // Elements with a managed component call this first, before they add anything, so a scene
        // of canvases, groups and quads can be built without the scripts.
        if (UIDemoScriptsStarted())
            return true;
        error = "line " + std::to_string(element.line) + ": " + element.name + " needs the managed UI (not started)";
        return false;
    }

    // A managed component on the element's object, placed in its parent, the
    // object active.
    template <class T> T* PlacedComponent(const UIDemoElement& element)
    {
        // Placed and given its component while still inactive; activating comes last, so the
        // component starts with its final rectangle.
        PlaceInParent(rect, element);
        auto* component = AddUIDemoComponent<T>(*gameObject);
        gameObject->Activate();
        return component;
    }

    // A child drawn over the element: the inset (a fraction of its size) left on each side.
    GameObject& Child(const std::string& suffix, float inset)
    {
        // The child is created inactive, and the caller activates it once its graphic is set up.
        const char* components[] = {"RectTransform", "CanvasRenderer", nullptr};
        GameObject* child = CreateGameObjectWithHideFlags((std::string(gameObject->GetName()) + suffix).c_str(), false, 0, components);
        auto& childRect = *static_cast<UI::RectTransform*>(child->GetTransform());
        childRect.SetParent(&rect, Transform::kLocalPositionStays);
        StretchOverParent(childRect);
        // Moves the stretched anchors inwards: 0.2 leaves them at 20% and 80% of the element, so
        // the child is 60% as wide and as high.
        childRect.SetAnchorMin(Vector2f{inset, inset});
        childRect.SetAnchorMax(Vector2f{1.0f - inset, 1.0f - inset});
        return *child;
    }

    // Adds the component and colours it from the element. A caller that wants another colour
    // passes a changed copy of the element.
    template <class G> G* Graphic(GameObject& owner, const UIDemoElement& element)
    {
        auto* graphic = AddUIDemoComponent<G>(owner);
        const ColorRGBAf color = ToColor(element.color);
        graphic->set_color(RovedEngine::Color{color.r, color.g, color.b, color.a});
        return graphic;
    }

    template <class G> G* MaskableImage(const UIDemoElement& element)
    {
        // Null means that error has been set; RawImage and Image turn it into false.
        if (!NeedScripts(element))
            return nullptr;
        PlaceInParent(rect, element);
        auto* image = Graphic<G>(*gameObject, element);
        // The mask joins the image on the same object, so the image itself is the shape that clips
        // the children.
        if (element.mask)
            AddUIDemoComponent<RovedEngine::UI::Mask>(*gameObject);
        gameObject->Activate();
        image->set_raycastTarget(element.raycastTarget);
        objects.loggedElements.push_back(gameObject);
        return image;
    }

    bool RawImage(const UIDemoElement& element)
    {
        auto* image = MaskableImage<RovedEngine::UI::RawImage>(element);
        if (image == nullptr)
            return false;
        // Both lists grow together here, which is what keeps their indices matched.
        objects.managedElements.push_back(gameObject);
        objects.rawImages.push_back(image);
        return true;
    }

    bool Image(const UIDemoElement& element) { return MaskableImage<RovedEngine::UI::Image>(element) != nullptr; }

    RovedEngine::Font* DemoFont() { return LoadUIDemoFont(objects, kSampleFontFile); }

    RovedEngine::UI::Text* Label(GameObject& owner, const UIDemoElement& element, RovedEngine::TextAnchor anchor)
    {
        RovedEngine::Font* font = DemoFont();
        // Tested before the component is added, so a missing font file ends the build with a
        // message and leaves no text without a font.
        if (font == nullptr)
        {
            error = "line " + std::to_string(element.line) + ": the font " + kSampleFontFile + " cannot be read";
            return nullptr;
        }
        auto* text = Graphic<RovedEngine::UI::Text>(owner, element);
        text->set_font(font);
        text->set_fontSize(element.fontSize);
        text->set_alignment(anchor);
        text->set_text(ri2var::StringNew(element.text.c_str()));
        return text;
    }

    bool Text(const UIDemoElement& element)
    {
        // Label makes managed components as well, so the scripts have to be running before it is
        // called.
        if (!NeedScripts(element))
            return false;
        PlaceInParent(rect, element);
        const bool made = Label(*gameObject, element, RovedEngine::TextAnchor::UpperLeft) != nullptr;
        // Activated even when the label failed; the false returned then ends the build.
        gameObject->Activate();
        return made;
    }

    // A white background by default, its label dark and centred.
    bool Button(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        PlaceInParent(rect, element);
        auto* background = Graphic<RovedEngine::UI::Image>(*gameObject, element);
        auto* button = AddUIDemoComponent<RovedEngine::UI::Button>(*gameObject);
        // The button shows its pressed and normal states by changing the look of this image.
        button->set_targetGraphic(background);
        if (objects.noteControlEvents)
            LogUIDemoClicks(*gameObject, *button);
        GameObject& labelObject = Child(" Label", 0.0f);
        // The copy keeps the label's text and font size and changes the colour alone, since the
        // colour in the layout belongs to the background.
        UIDemoElement label = element;
        label.color = ColorRGBA8(50, 50, 50, 255);
        const bool made = Label(labelObject, label, RovedEngine::TextAnchor::MiddleCenter) != nullptr;
        // The button first, then its label, once both are set up.
        gameObject->Activate();
        labelObject.Activate();
        return made;
    }

    // A white box, and a dark check inside it shown while it is on.
    bool Toggle(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        PlaceInParent(rect, element);
        // The layout gives a toggle no colour, so the copy carries one: white for the box here,
        // then dark for the check below.
        UIDemoElement box = element;
        box.color = ColorRGBA8(255, 255, 255, 255);
        auto* background = Graphic<RovedEngine::UI::Image>(*gameObject, box);
        auto* toggle = AddUIDemoComponent<RovedEngine::UI::Toggle>(*gameObject);
        toggle->set_targetGraphic(background);
        // The check takes up the middle 60% of the box in each direction.
        GameObject& checkObject = Child(" Check", 0.2f);
        box.color = ColorRGBA8(48, 48, 48, 255);
        // Assigned before the state is set below, because this is the graphic that shows or hides
        // with it.
        toggle->graphic = Graphic<RovedEngine::UI::Image>(checkObject, box);
        gameObject->Activate();
        checkObject.Activate();
        // The starting state is set without a callback, and the effect is played at once so that
        // the check does not fade in during the first frames.
        toggle->Set(element.isOn, false);
        toggle->PlayEffect(true);
        // Attached after the state is set, so the log holds the changes made later and not the
        // starting state.
        if (objects.noteControlEvents)
            LogUIDemoToggles(*gameObject, *toggle);
        return true;
    }

    bool HorizontalGroup(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        PlacedComponent<RovedEngine::UI::HorizontalLayoutGroup>(element)->set_spacing(element.spacing);
        return true;
    }

    bool VerticalGroup(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        PlacedComponent<RovedEngine::UI::VerticalLayoutGroup>(element)->set_spacing(element.spacing);
        return true;
    }

    bool Grid(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        auto* grid = PlacedComponent<RovedEngine::UI::GridLayoutGroup>(element);
        grid->set_cellSize(RovedEngine::Vector2{element.cellWidth, element.cellHeight});
        // One spacing in the layout serves both directions of the grid.
        grid->set_spacing(RovedEngine::Vector2{element.spacing, element.spacing});
        return true;
    }

    bool RectMask(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        PlacedComponent<RovedEngine::UI::RectMask2D>(element);
        return true;
    }

    // On the canvas's own object: its scale follows the screen from the next frame.
    bool Scaler(const UIDemoElement& element)
    {
        if (!NeedScripts(element))
            return false;
        // gameObject is the canvas's here, as Build passes it, and it is active already, so
        // neither placing nor activating is needed.
        auto* scaler = AddUIDemoComponent<RovedEngine::UI::CanvasScaler>(*gameObject);
        scaler->set_uiScaleMode(RovedEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->set_referenceResolution(RovedEngine::Vector2{element.referenceWidth, element.referenceHeight});
        scaler->set_matchWidthOrHeight(element.match);
        return true;
    }

    // ---- The default controls ----

    RovedEngine::GameObject* Managed() { return reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(gameObject)); }

    // Every text of the control in the demo's font.
    bool UseDemoFont(const UIDemoElement& element)
    {
        RovedEngine::Font* font = DemoFont();
        if (font == nullptr)
        {
            error = "line " + std::to_string(element.line) + ": the font " + kSampleFontFile + " cannot be read";
            return false;
        }
        // The true takes in inactive children, so that texts hidden at the start get the font too.
        auto* texts = Managed()->GetComponentsInChildren<RovedEngine::UI::Text>(true);
        for (int32_t i = 0; i < texts->get_Length(); ++i)
        {
            texts->Data()[i]->set_font(font);
            // Sets the element's font size on each of the texts, in place of the factory's.
            texts->Data()[i]->set_fontSize(element.fontSize);
        }
        return true;
    }

    // Looks on the control's top object. The result is used without a test, so the type asked for
    // has to match the factory name that led here.
    template <class T> T* ControlOf() { return Managed()->GetComponent<T>(); }

    void SetUpSlider(const UIDemoElement& element)
    {
        auto* slider = ControlOf<RovedEngine::UI::Slider>();
        // Without a value in the layout the control keeps the one the factory gave it.
        if (element.hasValue)
            slider->set_value(element.value);
        // The listener comes after the value, so the starting value is not noted as a change. The
        // other set-up methods keep the same order.
        if (objects.noteControlEvents)
            LogUIDemoSlider(*gameObject, *slider);
    }

    void SetUpScrollbar(const UIDemoElement& element)
    {
        auto* bar = ControlOf<RovedEngine::UI::Scrollbar>();
        // Turns the direction of travel alone; the rectangle has already been placed from the
        // layout's W and H.
        if (element.vertical)
            bar->SetDirection(RovedEngine::UI::Scrollbar::Direction::BottomToTop, false);
        bar->set_size(element.barSize);
        if (element.hasValue)
            bar->set_value(element.value);
        if (objects.noteControlEvents)
            LogUIDemoScrollbar(*gameObject, *bar);
    }

    // Its content takes the elements "in" it.
    void SetUpScrollView(const UIDemoElement& element)
    {
        auto* view = ControlOf<RovedEngine::UI::ScrollRect>();
        RovedEngine::RectTransform* content = view->get_content();
        // Changes the height and writes the width back as it was.
        content->set_sizeDelta(RovedEngine::Vector2{content->get_sizeDelta().x, element.contentHeight});
        // Build asks this map before the transforms, so a child named "in" the view lands in the
        // scrolled content and not in the frame around it.
        objects.contents[element.name] = static_cast<Transform*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(content)));
        if (objects.noteControlEvents)
            LogUIDemoScrollView(*gameObject, *view);
    }

    void SetUpDropdown(const UIDemoElement& element)
    {
        auto* dropdown = ControlOf<RovedEngine::UI::Dropdown>();
        if (!element.options.empty())
        {
            // The factory's own options go first, or the layout's would be added after them. A
            // dropdown made by a "default" line has no options of its own and skips this.
            dropdown->ClearOptions();
            auto* texts = ri2var::New<System::Collections::Generic::List<System::String*>>();
            for (const std::string& option : element.options)
                texts->Add(ri2var::StringNew(option.c_str()));
            dropdown->AddOptions(texts);
        }
        // Follows the options, because the value is an index into them.
        if (element.hasValue)
            dropdown->set_value(int32_t(element.value));
        if (objects.noteControlEvents)
            LogUIDemoDropdown(*gameObject, *dropdown);
    }

    void SetUpInputField(const UIDemoElement& element)
    {
        auto* field = ControlOf<RovedEngine::UI::InputField>();
        // As gives null when the placeholder is missing or is no text; the field then stays as the
        // factory made it.
        auto* placeholder = ri2var::As<RovedEngine::UI::Text>(field->get_placeholder());
        if (placeholder != nullptr && !element.text.empty())
            placeholder->set_text(ri2var::StringNew(element.text.c_str()));
        if (objects.noteControlEvents)
            LogUIDemoInputField(*gameObject, *field);
    }

    // Placed at its rectangle (a default control keeps its own size; a panel
    // fills its parent), in the demo's font, its events noted.
    bool DefaultControl(const UIDemoElement& element)
    {
        const std::string name = DefaultControlName(element);
        // A panel is left out because the factory makes it fill its parent, and PlaceInParent
        // would pin it to the corner.
        if (name != "panel")
        {
            UIDemoElement placed = element;
            if (element.kind == UIDemoElement::kDefault)
            {
                // A "default" line has no width or height, so the factory's size is carried over;
                // otherwise PlaceInParent would write the element's own unset fields.
                placed.width = rect.GetSizeDelta().x;
                placed.height = rect.GetSizeDelta().y;
            }
            PlaceInParent(rect, placed);
        }
        if (!UseDemoFont(element))
            return false;
        // Chosen by the factory name and not by the kind, so "slider s ..." and "default slider s
        // ..." go through the same set-up. A panel or text needs no more than the font.
        if (name == "slider")
            SetUpSlider(element);
        else if (name == "scrollbar")
            SetUpScrollbar(element);
        else if (name == "scrollview")
            SetUpScrollView(element);
        else if (name == "dropdown")
            SetUpDropdown(element);
        else if (name == "inputfield")
            SetUpInputField(element);
        else if (name == "button" && objects.noteControlEvents)
            LogUIDemoClicks(*gameObject, *ControlOf<RovedEngine::UI::Button>());
        else if (name == "toggle" && objects.noteControlEvents)
            LogUIDemoToggles(*gameObject, *ControlOf<RovedEngine::UI::Toggle>());
        else if (name == "image" || name == "rawimage")
            objects.loggedElements.push_back(gameObject);
        return true;
    }

    bool Build(const UIDemoElement& element)
    {
        // These kinds have no case in the switch below and would end in its default, which fails.
        if (IsDefaultControl(element.kind))
            return DefaultControl(element);
        switch (element.kind)
        {
            case UIDemoElement::kCanvas:
                return Canvas(element);
            case UIDemoElement::kGroup:
                return Group(element);
            case UIDemoElement::kQuad:
                return Quad(element);
            case UIDemoElement::kRawImage:
                return RawImage(element);
            case UIDemoElement::kImage:
                return Image(element);
            case UIDemoElement::kText:
                return Text(element);
            case UIDemoElement::kButton:
                return Button(element);
            case UIDemoElement::kToggle:
                return Toggle(element);
            case UIDemoElement::kHorizontalGroup:
                return HorizontalGroup(element);
            case UIDemoElement::kVerticalGroup:
                return VerticalGroup(element);
            case UIDemoElement::kGrid:
                return Grid(element);
            case UIDemoElement::kRectMask:
                return RectMask(element);
            case UIDemoElement::kScaler:
                return Scaler(element);
            default:
                return false;
        }
    }

    // Names of native components, ended by a null as CreateGameObjectWithHideFlags takes them.
    // RectTransform is in each list, which is why Build may cast the new object's transform to it.
    static const char* const* ComponentsOf(UIDemoElement::Kind kind)
    {
        static const char* const kCanvas[] = {"RectTransform", "Canvas", nullptr};
        static const char* const kGroup[] = {"RectTransform", "CanvasGroup", nullptr};
        static const char* const kDrawn[] = {"RectTransform", "CanvasRenderer", nullptr};
        // Groups and the rectangle mask draw nothing of their own, so they have no renderer.
        static const char* const kPlaced[] = {"RectTransform", nullptr};
        switch (kind)
        {
            case UIDemoElement::kCanvas:
                return kCanvas;
            case UIDemoElement::kGroup:
                return kGroup;
            case UIDemoElement::kHorizontalGroup:
            case UIDemoElement::kVerticalGroup:
            case UIDemoElement::kGrid:
            case UIDemoElement::kRectMask:
                return kPlaced;
            default:
                return kDrawn;
        }
    }
};

bool UIDemoScene::Build(const std::vector<UIDemoElement>& elements, std::string& error)
{
    Objects& objects = *m_Objects;
    // Comes before the default material is asked for, since the canvas shaders are found by name
    // through the table that this installs.
    InstallCanvasShaders();
    Material* defaultMaterial = UI::GetDefaultCanvasMaterial();
    if (defaultMaterial == nullptr)
    {
        error = "the default UI material could not be made";
        return false;
    }

    const char* cameraComponents[] = {"Transform", "Camera", nullptr};
    objects.cameraObject = CreateGameObjectWithHideFlags("Demo Camera", true, 0, cameraComponents);
    objects.camera = static_cast<Camera*>(objects.cameraObject->QueryComponentExactClassID(ClassID::Camera));
    // PlaceWorldCanvas works out its size from half of this angle, so a change here needs one
    // there.
    objects.camera->SetFieldOfView(60.0f);
    objects.camera->SetClearFlags(Camera::kClearSolidColor);
    objects.camera->SetBackgroundColor(ColorRGBAf{0.18f, 0.2f, 0.24f, 1.0f});

    // The order of the layout is the order of creation, so a parent exists before its children,
    // and siblings are added in the order they are written.
    for (const UIDemoElement& element : elements)
    {
        Transform* parent = nullptr;
        // The content of a scroll view goes before the view's own transform. at() relies on the
        // parser having checked that the parent stands above.
        if (!element.parent.empty())
            parent = objects.contents.count(element.parent) != 0 ? objects.contents.at(element.parent)
                                                                  : objects.transforms.at(element.parent);
        if (element.kind == UIDemoElement::kScaler)
        {
            // No object of its own: it joins its canvas's.
            GameObject* canvas = &parent->GetGameObject();
            // The canvas's transform is passed as both rect and parent, as the scaler works on the
            // canvas itself.
            Builder builder{objects, defaultMaterial, canvas, *static_cast<UI::RectTransform*>(parent), parent, error};
            if (!builder.Build(element))
                return false;
            continue;
        }
        GameObject* gameObject = nullptr;
        // Factory controls bring their own components and children; the other kinds start as a
        // bare object with the components listed for them.
        if (!IsDefaultControl(element.kind))
            gameObject =
                CreateGameObjectWithHideFlags(element.name.c_str(), false, 0, Builder::ComponentsOf(element.kind));
        else if (!UIDemoScriptsStarted())
        {
            error = "line " + std::to_string(element.line) + ": " + element.name + " needs the managed UI (not started)";
            return false;
        }
        else
        {
            gameObject = CreateDefaultControl(DefaultControlName(element));
            // The factory's name is replaced by the layout's.
            gameObject->SetName(element.name.c_str());
        }
        auto& rect = *static_cast<UI::RectTransform*>(gameObject->GetTransform());
        if (parent != nullptr)
        {
            // The object hangs below its parent, or is in roots, before Builder runs. If the build
            // then fails, the object still belongs to the scene and is destroyed with it.
            rect.SetParent(parent, Transform::kLocalPositionStays);
            // Covering the parent is the starting rectangle; kinds with a place of their own set
            // it later through PlaceInParent, while groups and quads keep this one.
            if (!IsDefaultControl(element.kind)) // those keep the factory's rectangle until placed
                StretchOverParent(rect);
        }
        else
            objects.roots.push_back(gameObject);
        objects.transforms[element.name] = &rect;
        Builder builder{objects, defaultMaterial, gameObject, rect, parent, error};
        if (!builder.Build(element))
            return false;
    }
    return true;
}

// Runs once for a scene; Tap, Drag and Type each call it, so a scene that is just drawn goes
// without an event system.
void UIDemoScene::StartEventSystem()
{
    Objects& objects = *m_Objects;
    if (objects.eventSystem != nullptr)
        return;
    const char* components[] = {"Transform", nullptr};
    objects.eventSystem = CreateGameObjectWithHideFlags("EventSystem", true, 0, components);
    AddUIDemoComponent<RovedEngine::UI::EventSystem>(*objects.eventSystem);
    objects.inputModule = AddUIDemoComponent<RovedEngine::UI::StandaloneInputModule>(*objects.eventSystem);
    // Goes through the roots alone, so canvases nested in others get no raycaster here.
    for (GameObject* root : objects.roots)
        if (root->QueryComponentExactClassID(ClassID::Canvas) != nullptr)
            AddUIDemoComponent<RovedEngine::UI::GraphicRaycaster>(*root);
    for (GameObject* element : objects.loggedElements)
        AddUIDemoEventLogger(*element);
    // The module is chosen on this frame and processes from the next.
    RunTouchFrame({});
}

void UIDemoScene::RunTouchFrame(const std::vector<RovedEngine::Touch>& touches, double seconds)
{
    // The canvases are brought up to date before the scripts run, so that a touch is tested
    // against the current rectangles.
    Update();
    SetUIDemoTouches(touches);
    RunUIDemoScriptFrame(seconds);
}

void UIDemoScene::SetActive(bool roots, bool eventSystem)
{
    // Hiding the roots hides everything below them. The camera is not touched.
    for (GameObject* root : m_Objects->roots)
        root->SetActive(roots);
    if (m_Objects->eventSystem != nullptr)
        m_Objects->eventSystem->SetActive(eventSystem);
}

GameObject* UIDemoScene::FindObject(const std::string& name) const
{
    // Null for a name the layout does not have, and for a scaler. For a scroll view this is the
    // view itself and not its content.
    const auto found = m_Objects->transforms.find(name);
    return found == m_Objects->transforms.end() ? nullptr : found->second->GetGameObjectPtr();
}

const std::vector<GameObject*>& UIDemoScene::RawImageObjects() const
{
    return m_Objects->managedElements;
}

const std::vector<RovedEngine::UI::RawImage*>& UIDemoScene::RawImages() const
{
    return m_Objects->rawImages;
}

int32_t UIDemoScene::TrackedPointerCount() const
{
    const auto* module = m_Objects->inputModule;
    // 0 as long as the event system has not been started.
    return module != nullptr ? module->m_PointerData->get_Count() : 0;
}

std::vector<std::string> UIDemoScene::Tap(float x, float y)
{
    StartEventSystem();
    // Cleared after the start, whose own frame may already log something, so the result holds this
    // tap alone.
    UIDemoEventLog().clear();
    // Press and release take a frame each, so the input module sees the finger go down before it
    // is lifted at the same point.
    RunTouchFrame({UIDemoTouch(0, x, y, kTouchBegan)});
    RunTouchFrame({UIDemoTouch(0, x, y, kTouchEnded)});
    SetUIDemoTouches({});
    // Long enough for what the tap started to fade in or out (a drop-down's list).
    for (int32_t frame = 0; frame < kTapSettlingFrames; ++frame)
        RunTouchFrame({});
    // A copy, so the next gesture can clear the log without changing what this one returned.
    return UIDemoEventLog();
}

namespace
{
constexpr int32_t kDragMoves = 10;
// More than a tap gets, so that a scroll view can come to rest after the release and its events
// are still in the result.
constexpr int32_t kSettlingFrames = 60;
} // namespace

std::vector<std::string> UIDemoScene::Drag(float x0, float y0, float x1, float y1)
{
    StartEventSystem();
    UIDemoEventLog().clear();
    RunTouchFrame({UIDemoTouch(0, x0, y0, kTouchBegan)});
    for (int32_t step = 1; step <= kDragMoves; ++step)
    {
        // Runs from 0.1 to 1: from (0, 0) to (100, 50) step 3 is at (30, 15), and step 10 is
        // exactly on the end point, where the finger is then lifted.
        const float t = float(step) / float(kDragMoves);
        RunTouchFrame({UIDemoTouch(0, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, kTouchMoved)});
    }
    RunTouchFrame({UIDemoTouch(0, x1, y1, kTouchEnded)});
    for (int32_t frame = 0; frame < kSettlingFrames; ++frame)
        RunTouchFrame({});
    return UIDemoEventLog();
}

bool UIDemoScene::Type(const std::string& text, std::vector<std::string>& heard)
{
    StartEventSystem();
    UIDemoEventLog().clear();
    // On false heard keeps what it held before, though the log has been cleared.
    if (!TypeOnUIDemoKeyboard(text))
        return false;
    // The field reads the keyboard in its late update and then ends its edit.
    RunTouchFrame({});
    RunTouchFrame({});
    heard = UIDemoEventLog();
    return true;
}

void UIDemoScene::Update()
{
    // Rectangles first, then the canvases that are fitted to the camera, then the step before
    // rendering, which works with the results of both.
    UI::CanvasUpdateRectTransformsHook();
    UI::CanvasAlignCameraCanvasesHook();
    UI::CanvasWillRenderHook();
    // The geometry is waited for here, so that DescribeBatches and Draw find it finished after an
    // Update.
    if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
        for (UI::Canvas* root : manager->GetRoots())
            root->WaitForGeometry();
}

namespace
{
void DescribeCanvas(const UI::Canvas& canvas, std::ostringstream& out)
{
    const UI::CanvasBatchData& data = canvas.GetBatchData();
    // Adds up a run of draw calls and stops at the canvas's last one, whatever count is asked for.
    auto verticesOf = [&](int32_t first, int32_t count)
    {
        int32_t vertices = 0;
        for (int32_t i = first; i < first + count && i < data.drawCallCount; ++i)
            vertices += data.drawCalls[i].vertexCount;
        return vertices;
    };
    out << "canvas " << NameOf(canvas.GetGameObjectPtr()) << ": " << data.batches.size() << " batches, "
        << data.drawCallCount << " draw calls, " << verticesOf(0, data.drawCallCount) << " vertices\n";
    for (size_t i = 0; i < data.batches.size(); ++i)
    {
        const UI::Batch& batch = data.batches[i];
        out << "  batch " << i << ": ";
        // A nested canvas takes a place among its parent's batches, to be drawn in the right
        // order; its own batches are listed further down by the recursion.
        if (batch.nestedCanvas != 0)
            out << "nested canvas\n";
        else
            out << "material " << NameOf(DereferenceInstanceID(batch.material)) << ", " << batch.drawCallCount
                << " draw calls, " << verticesOf(batch.firstDrawCall, batch.drawCallCount) << " vertices\n";
    }
    // Each nested canvas gets a "canvas" line of its own after its parent's batches, at any depth.
    for (const UI::Canvas* nested : canvas.GetNestedCanvases())
        DescribeCanvas(*nested, out);
}
} // namespace

std::string UIDemoScene::DescribeBatches() const
{
    std::ostringstream out;
    // Reads what the last Update left behind and does not bring the canvases up to date itself.
    // Without a canvas manager the text is empty.
    if (UI::CanvasManager* manager = UI::GetCanvasManagerPtr())
        for (const UI::Canvas* root : manager->GetRoots())
            DescribeCanvas(*root, out);
    return out.str();
}

bool UIDemoScene::Draw(UIDemoFrame& frame, std::string& error)
{
    Objects& objects = *m_Objects;
    const int32_t width = gScreenWidth, height = gScreenHeight;
    // Each call makes a new target and a new texture to read into, and both stay with the scene
    // until it is destroyed.
    auto* target = objects.Keep(
        static_cast<RenderTexture*>(Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault)));
    target->ResetToDefaults();
    target->SetWidth(width);
    target->SetHeight(height);
    // The size is set first, so that the texture wakes with its final width and height.
    target->AwakeAfterLoad(kAwakeFromCode);
    objects.camera->SetTargetTexture(target->GetInstanceID());

    GfxDevice& device = GetGfxDevice();
    // From here on, each way out has to pass an EndFrame, the failing ones included.
    device.BeginFrame();
    Update();
    // World and camera canvases join the scene after Update has prepared them and before the
    // cameras render.
    UI::CanvasAddWorldCanvasesHook();
    UI::CanvasAddCameraCanvasesHook();
    RenderManager& cameras = GetRenderManager();
    cameras.PrepareSceneForRendering();
    GetRendererScene().EndFrameVisibility();
    cameras.RenderOffscreenCameras();
    // The overlays are drawn straight into the target, so it has to be the active one. ReadPixels
    // below reads from it as well.
    if (!RenderTexture::SetActive(target))
    {
        device.EndFrame();
        error = "the render texture could not be made";
        return false;
    }
    // Overlays come last and therefore lie on top of what the camera has drawn.
    UI::CanvasRenderOverlaysHook(0);

    auto* readBack = objects.Keep(
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault)));
    readBack->ResetToDefaults();
    readBack->AwakeAfterLoad(kAwakeFromCode);
    const bool readable = readBack->InitTexture(width, height, kTexFormatARGB32, 0, 1, 1);
    // Reads while the frame is still open and the target still active.
    if (readable)
        readBack->ReadPixels(0, 0, 0, width, height, 0, 0, false, false);
    // Closes the frame before the result is looked at, so the failing case needs no EndFrame of
    // its own.
    device.EndFrame();
    if (!readable)
    {
        error = "the frame does not fit in a texture";
        return false;
    }
    frame.width = width;
    frame.height = height;
    // Sized before the call below, which is given the number of pixels it may write.
    frame.pixels.resize(size_t(width) * size_t(height));
    if (!readBack->GetPixels32(0, frame.pixels.data(), frame.pixels.size()))
    {
        error = "the frame could not be read back";
        return false;
    }
    // The screen keeps no alpha: the picture is written as RGB.
    std::vector<uint8_t> rgb(frame.pixels.size() * 3);
    for (size_t i = 0; i < frame.pixels.size(); ++i)
    {
        // Three bytes to a pixel: pixel 2 fills bytes 6, 7 and 8. A frame of 320 × 180 pixels
        // takes 172,800 bytes.
        rgb[i * 3] = frame.pixels[i].r;
        rgb[i * 3 + 1] = frame.pixels[i].g;
        rgb[i * 3 + 2] = frame.pixels[i].b;
    }
    frame.png.clear();
    // The stride is width * 3 because the rows follow one another without padding.
    if (!EncodePNG(rgb.data(), width, height, width * 3, kTexFormatRGB24, frame.png))
    {
        error = "the frame could not be encoded as PNG";
        return false;
    }
    return true;
}

#pragma once

// The scenario vocabulary: every word an author writes in the sheets that the
// engine recognises, in one place. The readers, the tests and the author's
// reference in docs/scenario-reference.md all take their words from here (a test compares the
// reference with these tables).

#include <array>
#include <string_view>

namespace Zurad::AdvVocabulary
{
// ---- Expressions ----

// Operators in search order: the first whose text occurs at the read position is
// taken, so a text never begins with the whole text of a later entry's predecessor
// ("==" before "=", "+=" before "+"). Priority: the lower, the tighter; equal
// priorities group to the right (10-3-2 is 10-(3-2) = 9).
enum class OperatorKind : int
{
    LeftParenthesis,
    RightParenthesis,
    Comma,
    GreaterOrEqual,
    LessOrEqual,
    Greater,
    Less,
    Equal,
    NotEqual,
    And,
    Or,
    Assign,
    AddAssign,
    SubtractAssign,
    MultiplyAssign,
    DivideAssign,
    RemainderAssign,
    Not,
    Multiply,
    Divide,
    Remainder,
    Add,
    Subtract,
};

struct OperatorWord
{
    OperatorKind kind;
    std::string_view text;
    int priority;
    std::string_view meaning;
};

inline constexpr std::array<OperatorWord, 23> kOperators{{
    {OperatorKind::LeftParenthesis, "(", 0, "opens a group or a function's arguments"},
    {OperatorKind::RightParenthesis, ")", 0, "closes a group"},
    {OperatorKind::Comma, ",", 0, "separates function arguments"},
    {OperatorKind::GreaterOrEqual, ">=", 4, "greater or equal"},
    {OperatorKind::LessOrEqual, "<=", 4, "less or equal"},
    {OperatorKind::Greater, ">", 4, "greater"},
    {OperatorKind::Less, "<", 4, "less"},
    {OperatorKind::Equal, "==", 5, "equal (same kind of value, or two numbers)"},
    {OperatorKind::NotEqual, "!=", 5, "not equal"},
    {OperatorKind::And, "&&", 6, "logical and (both sides are always evaluated)"},
    {OperatorKind::Or, "||", 7, "logical or (both sides are always evaluated)"},
    {OperatorKind::Assign, "=", 8, "assign"},
    {OperatorKind::AddAssign, "+=", 8, "add (or append text) and assign"},
    {OperatorKind::SubtractAssign, "-=", 8, "subtract and assign"},
    {OperatorKind::MultiplyAssign, "*=", 8, "multiply and assign"},
    {OperatorKind::DivideAssign, "/=", 8, "divide and assign"},
    {OperatorKind::RemainderAssign, "%=", 8, "remainder and assign"},
    {OperatorKind::Not, "!", 1, "logical not"},
    {OperatorKind::Multiply, "*", 2, "multiply"},
    {OperatorKind::Divide, "/", 2, "divide (whole numbers: toward zero; by zero gives 0)"},
    {OperatorKind::Remainder, "%", 2, "remainder (sign of the left side; by zero gives the left side)"},
    {OperatorKind::Add, "+", 3, "add, or join texts"},
    {OperatorKind::Subtract, "-", 3, "subtract"},
}};

enum class FunctionKind : int
{
    RandomInt,
    RandomFloat,
    Ceil,
    CeilToInt,
    Floor,
    FloorToInt,
};

struct FunctionWord
{
    FunctionKind kind;
    std::string_view name;
    int argCount;
    std::string_view meaning;
};

inline constexpr std::array<FunctionWord, 6> kFunctions{{
    {FunctionKind::RandomInt, "Random", 2, "a whole number from the first to the second, both included"},
    {FunctionKind::RandomFloat, "RandomF", 2, "a decimal number from the first to the second"},
    {FunctionKind::Ceil, "Ceil", 1, "the smallest whole number not below, as a decimal number"},
    {FunctionKind::CeilToInt, "CeilToInt", 1, "the smallest whole number not below"},
    {FunctionKind::Floor, "Floor", 1, "the largest whole number not above, as a decimal number"},
    {FunctionKind::FloorToInt, "FloorToInt", 1, "the largest whole number not above"},
}};

// Separates the errors of one expression in its error text.
inline constexpr std::string_view kErrorSeparator = "\n";

// ---- Scenario sheets ----

// One command: its factory index, the keyword of its command cell, its class, what
// it does and the columns it reads. Index 58 has no written keyword: a label in
// the command cell makes it.
struct CommandWord
{
    int index;
    std::string_view keyword;
    std::string_view className;
    std::string_view effect;
    std::string_view columns;
};

inline constexpr int kLabelCommandIndex = 58;
inline constexpr int kSelectionEndCommandIndex = 31;
inline constexpr int kJumpCommandIndex = 33;
inline constexpr int kJumpRandomEndCommandIndex = 35;
inline constexpr int kJumpSubroutineCommandIndex = 36;
inline constexpr int kEndSubroutineCommandIndex = 37;
inline constexpr int kIfCommandIndex = 38;
inline constexpr int kEndIfCommandIndex = 41;
inline constexpr int kEndScenarioCommandIndex = 54;
inline constexpr int kCharacterCommandIndex = 0;
inline constexpr int kTextCommandIndex = 1;

inline constexpr std::array<CommandWord, 59> kCommands{{
    {0, "Character", "AdvCommandCharacter", "shows a character and its text",
     "Arg1 character, Arg2 pattern, Arg3 layer, Arg4-Arg5 position (pixels from the layer's middle), Arg6 fade "
     "time, WindowType, Voice, VoiceVersion, Text, PageCtrl"},
    {1, "Text", "AdvCommandText", "shows text in the message window (also a row with only Text or PageCtrl)",
     "WindowType, Voice, VoiceVersion, Text, PageCtrl"},
    {2, "CharacterOff", "AdvCommandCharacterOff", "hides a character, or all", "Arg1 character, Arg6 fade time"},
    {3, "Bg", "AdvCommandBackground", "shows a background",
     "Arg1 texture, Arg2-Arg5 graphic operation, Arg6 fade time"},
    {4, "BgOff", "AdvCommandBackgroundOff", "hides the background", "Arg6 fade time"},
    {5, "BgEvent", "AdvCommandEventGraphic", "shows an event picture",
     "Arg1 texture, Arg2-Arg5 graphic operation, Arg6 fade time"},
    {6, "BgEventOff", "AdvCommandEventGraphicOff", "hides the event picture", "Arg6 fade time"},
    {7, "Sprite", "AdvCommandSprite", "shows a sprite", "Arg1 sprite, Arg2 texture, Arg3 layer, Arg6 fade time"},
    {8, "SpriteOff", "AdvCommandSpriteOff", "hides a sprite, or all", "Arg1 sprite, Arg6 fade time"},
    {9, "Movie", "AdvCommandMovie", "plays a movie", "Arg1 movie, Arg2 loop, Arg6 time limit"},
    {10, "Tween", "AdvCommandTween", "runs a tween on an object",
     "Arg1 target, Arg2 tween type, Arg3 arguments, Arg4 easing, Arg5 looping, Arg6 wait kind"},
    {11, "FadeIn", "AdvCommandFadeIn", "fades the screen in", "Arg1 colour, Arg6 time"},
    {12, "FadeOut", "AdvCommandFadeOut", "fades the screen out", "Arg1 colour, Arg6 time"},
    {13, "PresetTween", "AdvCommandPresetTween", "runs a preset tween (a shake by default)",
     "Arg1 target kind, Arg2 target, Arg3 arguments, Arg4 easing, Arg5 looping, Arg6 wait kind"},
    {14, "Vibrate", "AdvCommandVibrate", "vibrates the device", "none"},
    {15, "NoOp", "AdvCommandNoOpA", "does nothing", "none"},
    {16, "Pass", "AdvCommandNoOpB", "does nothing", "none"},
    {17, "Se", "AdvCommandSe", "plays a sound effect", "Arg1 sound"},
    {18, "StopSe", "AdvCommandStopSe", "stops a sound effect", "Arg1 sound, Arg6 fade time"},
    {19, "Bgm", "AdvCommandBgm", "plays music, looping", "Arg1 sound, Arg5 fade-out time, Arg6 fade-in time"},
    {20, "StopBgm", "AdvCommandStopBgm", "stops the music", "Arg6 fade time"},
    {21, "Ambience", "AdvCommandAmbience", "plays an ambience sound",
     "Arg1 sound, Arg2 loop, Arg5 fade-out time, Arg6 fade-in time"},
    {22, "StopAmbience", "AdvCommandStopAmbience", "stops the ambience", "Arg6 fade time"},
    {23, "Voice", "AdvCommandVoice", "plays a voice", "Arg1 character, Voice"},
    {24, "StopVoice", "AdvCommandStopVoice", "stops the voice", "Arg6 fade time"},
    {25, "StopSound", "AdvCommandStopSound", "stops music and ambience", "Arg6 fade time"},
    {26, "Wait", "AdvCommandWait", "waits a number of seconds", "Arg6 seconds"},
    {27, "WaitInput", "AdvCommandWaitInput", "waits for a tap, or a time-out", "Arg6 time-out"},
    {28, "WaitUiSignal", "AdvCommandWaitUiSignal", "waits for the UI's resume signal", "none"},
    {29, "Param", "AdvCommandParam", "evaluates an expression (assignments change parameters)", "Arg1 expression"},
    {30, "Selection", "AdvCommandSelection", "adds a choice",
     "Arg1 jump label, Arg2 condition, Arg3 value expression, Arg4 prefab, Arg5 x, Arg6 y, Text"},
    {31, "SelectionEnd", "AdvCommandSelectionEnd", "shows the choices and waits (inserted after the last choice)",
     "none"},
    {32, "SelectionClick", "AdvCommandSelectionClick", "makes an object a clickable choice",
     "Arg1 jump label, Arg2 condition, Arg3 value expression, Arg4 object, Arg5 polygon"},
    {33, "Jump", "AdvCommandJump", "jumps to a label at the end of the page", "Arg1 label, Arg2 condition"},
    {34, "JumpRandom", "AdvCommandJumpRandom", "adds a random jump candidate", "Arg1 label, Arg2 condition, Arg3 rate"},
    {35, "JumpRandomEnd", "AdvCommandJumpRandomEnd", "takes one random candidate (inserted after the last candidate)",
     "none"},
    {36, "JumpSubroutine", "AdvCommandJumpSubroutine", "calls a label as a subroutine",
     "Arg1 label, Arg2 condition, Arg3 return label"},
    {37, "EndSubroutine", "AdvCommandEndSubroutine", "returns from a subroutine", "none"},
    {38, "If", "AdvCommandIf", "starts a conditional block", "Arg1 condition"},
    {39, "ElseIf", "AdvCommandElseIf", "another condition of the block", "Arg1 condition"},
    {40, "Else", "AdvCommandElse", "the rest of the block", "none"},
    {41, "EndIf", "AdvCommandEndIf", "ends the block", "none"},
    {42, "ShowMessageWindow", "AdvCommandShowMessageWindow", "shows the message window", "none"},
    {43, "HideMessageWindow", "AdvCommandHideMessageWindow", "hides the message window", "none"},
    {44, "MessageWindowForceHideOff", "AdvCommandMessageWindowForceHideOff", "lets the message window show again",
     "none"},
    {45, "MessageWindowForceHideOn", "AdvCommandMessageWindowForceHideOn", "keeps the message window hidden", "none"},
    {46, "ChangeMessageWindow", "AdvCommandChangeMessageWindow", "switches the current message window", "Arg1 window"},
    {47, "InitMessageWindows", "AdvCommandInitMessageWindows", "sets the active message windows", "Arg1-Arg4 windows"},
    {48, "GuiReset", "AdvCommandGuiReset", "resets a GUI object, or all", "Arg1 name"},
    {49, "GuiActive", "AdvCommandGuiActive", "shows or hides a GUI object, or all", "Arg1 name, Arg2 active"},
    {50, "GuiPosition", "AdvCommandGuiPosition", "moves a GUI object", "Arg1 name, Arg2 x, Arg3 y"},
    {51, "GuiSize", "AdvCommandGuiSize", "resizes a GUI object, or all", "Arg1 name, Arg2 width, Arg3 height"},
    {52, "SendMessage", "AdvCommandSendMessage", "sends a message to the game's script receiver",
     "Arg1 name, Arg2-Arg5 arguments, Text, Voice, VoiceVersion"},
    {53, "SendMessageByName", "AdvCommandSendMessageByName",
     "sends a message to a named object under the message receiver", "Arg1 object, Arg2 method"},
    {54, "EndScenario", "AdvCommandEndScenario", "ends the scenario", "none"},
    {55, "PauseScenario", "AdvCommandPauseScenario", "pauses the scenario until resumed; ends the page", "none"},
    {56, "EndSceneGallery", "AdvCommandEndSceneGallery", "ends a scene replayed from the gallery", "none"},
    {57, "PageControl", "AdvCommandPageControl", "a page-control mark (inserted after a selection)", "none"},
    {58, "*label", "AdvCommandScenarioLabel", "starts a label: '*name', or '**name' for a label local to its sheet",
     "Command label, Arg1 label kind (1: auto save at its first page)"},
}};

// A label starts with this mark; two of them make a label local to its sheet,
// which is qualified as "<sheet>*<name>".
inline constexpr char16_t kLabelMark = u'*';
// A command cell equal to the comment keyword, or starting with the prefix, makes
// the row a comment (a first cell starting with the prefix comments the row out).
inline constexpr std::string_view kCommentKeyword = "Comment";
inline constexpr std::string_view kCommentPrefix = "//";
// '&name' in a cell is the value of the parameter; the name ends before any of
// these characters (white space, operator characters, '[', ']' and '.').
inline constexpr char16_t kEntityMark = u'&';
inline constexpr std::u16string_view kEntitySeparators = u"[].,!%&()*+-/<=>|";

// Page control (the PageCtrl cell): a number waits that many seconds and ends the
// page; otherwise one of these names, whose index is the page-control type.
struct PageControlWord
{
    std::string_view name;
    std::string_view meaning;
};
inline constexpr std::array<PageControlWord, 6> kPageControls{{
    {"PageEnd", "waits for a tap, then the page ends (also an empty cell)"},
    {"Continue", "goes on at once with the page's next command"},
    {"Flow", "goes on at once with the page's next command"},
    {"Input", "waits for a tap inside the page"},
    {"Br", "breaks the line and goes on at once"},
    {"InputBr", "waits for a tap inside the page, then breaks the line"},
}};

// Macros: a macro sheet is named "Macro" or "Macro..." ; a macro is a label row,
// its body rows, and a row whose command cell is the end keyword. '%Column' in a body
// cell takes the caller's cell of that column, else the label row's.
inline constexpr std::string_view kMacroSheetName = "Macro";
inline constexpr std::string_view kMacroSheetPattern = R"(^ Macro .+ $)";
inline constexpr std::string_view kMacroEndKeyword = "EndMacro";
inline constexpr int kMacroDepthLimit = 16;
// Rows one macro call may expand into: a macro calling another several times
// per level multiplies, which depth alone does not bound.
inline constexpr int kMacroRowLimit = 10000;

// ---- Text tags ----

// Tags in text cells: "<name>" or "<name=argument>"; a tag that is not accepted
// stays in the text as written. Begin tags hold until their end tag. The kind is
// the tag's position in the table.
enum class TextTagKind : int
{
    Bold,
    BoldEnd,
    Italic,
    ItalicEnd,
    Color,
    ColorEnd,
    Size,
    SizeEnd,
    Ruby,
    RubyEnd,
    Emphasis,
    EmphasisEnd,
    Superscript,
    SuperscriptEnd,
    Subscript,
    SubscriptEnd,
    Underline,
    UnderlineEnd,
    Strike,
    StrikeEnd,
    Group,
    GroupEnd,
    Emoji,
    Dash,
    Space,
    Param,
    EventA,
    EventAEnd,
    EventB,
    EventBEnd,
    Sound,
    SoundEnd,
    Speed,
    SpeedEnd,
    Interval,
    Format,
};

struct TextTagWord
{
    TextTagKind kind;
    std::string_view name;
    std::string_view meaning;
};

inline constexpr std::array<TextTagWord, 36> kTextTags{{
    {TextTagKind::Bold, "b", "bold"},
    {TextTagKind::BoldEnd, "/b", "ends bold"},
    {TextTagKind::Italic, "i", "italic"},
    {TextTagKind::ItalicEnd, "/i", "ends italic"},
    {TextTagKind::Color, "color", "colour: a name (red, navy, ...) or #RRGGBB / #RRGGBBAA"},
    {TextTagKind::ColorEnd, "/color", "ends the colour"},
    {TextTagKind::Size, "size", "font size (whole number)"},
    {TextTagKind::SizeEnd, "/size", "ends the size"},
    {TextTagKind::Ruby, "ruby", "reading shown over the characters that follow (not empty)"},
    {TextTagKind::RubyEnd, "/ruby", "ends the ruby"},
    {TextTagKind::Emphasis, "em", "a one-character mark over every character that follows"},
    {TextTagKind::EmphasisEnd, "/em", "ends the marks"},
    {TextTagKind::Superscript, "sup", "superscript"},
    {TextTagKind::SuperscriptEnd, "/sup", "ends superscript"},
    {TextTagKind::Subscript, "sub", "subscript"},
    {TextTagKind::SubscriptEnd, "/sub", "ends subscript"},
    {TextTagKind::Underline, "u", "underline"},
    {TextTagKind::UnderlineEnd, "/u", "ends the underline"},
    {TextTagKind::Strike, "s", "strike-through"},
    {TextTagKind::StrikeEnd, "/s", "ends the strike-through"},
    {TextTagKind::Group, "group", "characters kept together on one line"},
    {TextTagKind::GroupEnd, "/group", "ends the group"},
    {TextTagKind::Emoji, "emoji", "the emoji of that key in place of a character (key not empty)"},
    {TextTagKind::Dash, "dash", "a dash that many characters long (1 without a number)"},
    {TextTagKind::Space, "space", "a space that wide (whole number)"},
    {TextTagKind::Param, "param", "the value of a parameter or expression"},
    {TextTagKind::EventA, "eventA", "an event span of the first custom kind (argument may be empty)"},
    {TextTagKind::EventAEnd, "/eventA", "ends an event span"},
    {TextTagKind::EventB, "eventB", "an event span of the second custom kind"},
    {TextTagKind::EventBEnd, "/eventB", "ends an event span"},
    {TextTagKind::Sound, "sound", "a span that plays the sound file named by the argument when clicked"},
    {TextTagKind::SoundEnd, "/sound", "ends an event span"},
    {TextTagKind::Speed, "speed", "seconds per character while revealing (0: at once)"},
    {TextTagKind::SpeedEnd, "/speed", "ends the speed"},
    {TextTagKind::Interval, "interval", "seconds to wait after the character before it"},
    {TextTagKind::Format, "format", "format:name1:name2 - {0}, {1} in the format take the parameters' values"},
}};
// A backslash and 'n' in a text is a line break.
inline constexpr std::u16string_view kLineBreakEscape = u"\\n";
// The line break between the texts of one page.
inline constexpr char16_t kPageLineBreak = u'\n';

// ---- Setting books and chapters ----

// Sheets a book may not carry (the first names a book's scenario list, the second
// its setting list); every other name is a setting sheet when it is one of the
// table names or a parameter sheet, else a scenario sheet.
inline constexpr std::string_view kReservedSheetNames[] = {"Scenario", "Setting"};
inline constexpr std::string_view kCharacterSheetName = "Character";
inline constexpr std::string_view kTextureSheetName = "Texture";
inline constexpr std::string_view kSoundSheetName = "Sound";
inline constexpr std::string_view kLayerSheetName = "Layer";
inline constexpr std::string_view kSceneGallerySheetName = "SceneGallery";
inline constexpr std::string_view kLocalizeSheetName = "Localize";
inline constexpr std::string_view kSettingTableNames[] = {kCharacterSheetName,    kTextureSheetName,
                                                          kSoundSheetName,        kLayerSheetName,
                                                          kSceneGallerySheetName, kLocalizeSheetName};
// A chapter file lists book files (column Book, version in Version). A book whose
// sheet is named "BookList" lists further sheet files (column FileName): a name
// without the marker gets the prefix, and every name gets the suffix.
inline constexpr std::string_view kChapterListSheetName = "BookList";
inline constexpr std::string_view kListedFileMarker = "/";
inline constexpr std::string_view kListedFilePrefix = "Sheets/";
inline constexpr std::string_view kListedFileSuffix = ".tsv";

// ---- Parameter sheets ----

// The sheet of plain parameters.
inline constexpr std::string_view kParamSheetName = "Param";
// The command a project adds with its debug-log component: writes its Text cell
// to the debug log.
inline constexpr std::string_view kDebugLogCommand = "DebugLog";
// The file type of Marot2D character graphics (the characters' own vocabulary
// holds the same text).
inline constexpr std::string_view kMarot2DFileType = "Marot2D";
// A structure table's sheet is its name followed by this suffix ("Item{}").
inline constexpr std::string_view kStructSheetSuffix = "{}";
// Every member reference holds this marker: Table[entry].member ("Item[sword].count").
inline constexpr std::string_view kStructKeyMarker = "[";
// Both patterns are compiled ignoring white space inside them.
inline constexpr std::string_view kStructSheetNamePattern = R"(^ [^\[\]{}]+ \{\} $)";
inline constexpr std::string_view kStructKeyPattern = R"(^ ([^\[\]]+) \[ ([^\[\]]+) \] \. (.+) $)";
} // namespace Zurad::AdvVocabulary

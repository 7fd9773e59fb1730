/*
 * Lays out text from the input on one long-lived NovelText component and fills a mesh from it,
 * again and again with different reveal lengths. Startup brings up the scripting runtime and the
 * engine without graphics, then builds the fonts, the component, its generator and the mesh
 * helper, and keeps them in globals. Run draws its settings from a Reader in a fixed order,
 * applies them to those shared objects and then populates the mesh. Managed exceptions end an
 * input quietly.
 */
#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/NovelText/NovelText.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Player.h"
#include "Runtime/TextRendering/Font.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// libFuzzer target over novel-text layout: tagged text, rectangle sizes, font
// sizes, settings and reveal lengths through the generator and the mesh fill, on
// a dynamic font (DejaVu Sans) and on a static font with a small character table.

using namespace RovedEngine;

namespace
{
Zurad::NovelText* gText = nullptr; // static storage: seen by the collector
Zurad::NovelTextGenerator* gGenerator = nullptr;
UI::VertexHelper* gHelper = nullptr;
RovedEngine::Font* gFonts[2] = {};
Zurad::LineBreakRules* gRules = nullptr;

bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// Hands out the input one byte at a time. Past the end Byte gives 0, so an input of any length,
// even an empty one, supplies all the settings and callers need no length checks.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // The step through int8_t is what gives the sign: 0xFF becomes -1 and 0x80 becomes -128.
    int32_t Signed() { return int32_t(int8_t(Byte())); }
};

RovedEngine::Font* MakeStaticFont()
{
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        ::Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    font->m_FontSize = 16;
    // All entries share the same rectangles; the em dash and the hiragana letter put characters
    // outside ASCII in the table.
    for (char16_t code : std::u16string(u"abcdefghij ,.-\u2014\u3042"))
        font->AddCharacterInfoEntry(code, Rectf{0, 0, 0.1f, 0.1f}, Rectf{0, 12, 9, -12}, 10, 16, 0, 1.0f, false);
    return reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(font));
}

// The order of the reads is the input format. Moving, adding or removing one changes what saved
// inputs mean from that point on.
void Run(Reader& in)
{
    gText->set_font(gFonts[in.Byte() & 1]);
    gText->set_fontSize(1 + in.Byte() % 64);
    // The remainder keeps the cast within nine values, 0 to 8.
    gText->set_alignment(TextAnchor(in.Byte() % 9));
    // Sizes run from -512 to 508 in steps of 4, so negative rectangles are covered too. The braces
    // also fix the order of the two reads: x first, then y.
    gText->get_rectTransform()->set_sizeDelta(Vector2{float(in.Signed() * 4), float(in.Signed() * 4)});
    gGenerator->set_WordWrap(in.Byte() & 3);
    gGenerator->set_LineBreakRules((in.Byte() & 1) != 0 ? gRules : nullptr);
    // Eighths give fractional spacing of either sign, from -16 to 15.875; a byte of 3 gives 0.375.
    gGenerator->set_LetterSpacing(float(in.Signed()) / 8);
    gGenerator->set_BmpFontSize(in.Signed());
    const size_t textSize = std::min<size_t>(in.Byte() * 2, in.size - std::min(in.at, in.size));
    const std::string text(reinterpret_cast<const char*>(in.data + in.at), textSize);
    in.at += textSize;
    gText->set_text(ri2var::StringNew(text.c_str()));
    gText->OnPopulateMesh(gHelper);
    // The text and settings stay as they are here; only the reveal length changes between fills,
    // from -128 to 127, so it may be negative or longer than the text.
    for (int32_t step = 0; step < 4; ++step)
    {
        gText->set_LengthOfView(in.Signed());
        gText->OnPopulateMesh(gHelper);
        (void)gText->get_CurrentEndPosition();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // RuntimeInitialize gets both arguments, while StartScriptingRuntime below is given a count of
    // 1 and so only the program name.
    static const char* arguments[] = {"NovelTextFuzzer", "-batchmode"};
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(UI::kUIAssembly);
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
    {
        std::fprintf(stderr, "NovelTextFuzzer: the engine did not start\n");
        std::exit(1);
    }
    // The manager goes into its slot and gets its assembly names before AwakeAfterLoad, which
    // therefore runs with both in place.
    auto* scripts = static_cast<MonoManager*>(
        ::Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kMonoManagerSlot, scripts);
    scripts->SetAssemblyNames({EngineString(UI::kUIAssemblyName), EngineString(Zurad::kAdvAssemblyName)});
    scripts->AwakeAfterLoad(kAwakeFromCode);

    TextRenderingPrivate::InitializeFreeType();
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    gFonts[0] = reinterpret_cast<RovedEngine::Font*>(
        GetOrCreateScriptingWrapper(TextRenderingPrivate::CreateDynamicFont(std::move(bytes), 16)));
    gFonts[1] = MakeStaticFont();

    auto* gameObject = ri2var::New<GameObject>(ri2var::StringNew("NovelText"));
    gameObject->AddComponent<RectTransform>();
    gameObject->AddComponent<CanvasRenderer>();
    // The generator and the text component share one game object. Both pointers are kept because
    // Run sets wrapping, spacing and line-break rules on the generator, and everything else on the
    // text.
    gGenerator = gameObject->AddComponent<Zurad::NovelTextGenerator>();
    gText = gameObject->AddComponent<Zurad::NovelText>();
    gRules = ScriptableObject::CreateInstance<Zurad::LineBreakRules>();
    gHelper = ri2var::New<UI::VertexHelper>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    try
    {
        Run(in);
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A managed exception is a clean failure; a crash or a sanitizer report is not.
    }
    return 0;
}

// The sample's lines of text, both in a dynamic font of DejaVu Sans stored in the
// scene with its glyph texture and material: the line of rich text, which
// Sample.TextDrawer lays out with a TextGenerator and draws with the font's
// material, and below it a novel text (ruby, underline and strike-through) on an
// overlay canvas, which Sample.TextReveal shows a few characters a second.

#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/Sample/SampleScripts.h"
#include "Game/Sample/TextDrawer.h"
#include "Game/Sample/TextReveal.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace sample_text_line
{
constexpr int64_t kTextObjectID = 70;
constexpr int64_t kTextTransformID = 71;
constexpr int64_t kTextDrawerID = 72;
constexpr DynamicFontIDs kFontIDs{73, 74, 75, 76};

constexpr int64_t kCanvasObjectID = 1601;
constexpr int64_t kCanvasTransformID = 1602;
constexpr int64_t kCanvasID = 1603;
constexpr int64_t kNovelObjectID = 1604;
constexpr int64_t kNovelTransformID = 1605;
constexpr int64_t kNovelRendererID = 1606;
constexpr int64_t kNovelGeneratorID = 1607;
constexpr int64_t kNovelTextID = 1608;
constexpr int64_t kNovelRevealID = 1609;
// An asset of the scene, stored after the generator that refers to it.
constexpr int64_t kLineBreakRulesID = 1610;

constexpr char kNovelTextLine[] = "Welcome to <ruby=とうきょう>東京</ruby>, <u>underlined</u> and <s>struck</s> text.";
constexpr float kNovelCharactersPerSecond = 10.0f;
// The novel text's box, in pixels: as wide as the rich text's, its top edge
// under that line's box and room for two lines with the ruby above the first.
constexpr float kNovelBoxWidth = 300.0f;
constexpr float kNovelBoxHeight = 64.0f;
constexpr float kNovelBoxTop = kSampleTextRaise - 40.0f;

MonoScript* FindScript(const std::vector<MonoScript*>& scripts, const char* className)
{
    for (MonoScript* script : scripts)
        if (script->GetScriptClassName() == className)
            return script;
    return nullptr;
}

// The behaviour running the script on the object, its managed instance made
// as class T so that its stored fields can be set; null without the script.
template <class T>
T* AddBehaviour(FixtureFileBuilder& level, int64_t id, GameObject& gameObject, const std::vector<MonoScript*>& scripts,
                const char* className)
{
    MonoScript* script = FindScript(scripts, className);
    if (script == nullptr)
        return nullptr;
    auto* behaviour = level.Add<MonoBehaviour>(id);
    behaviour->SetScript(PPtr<MonoScript>(script));
    gameObject.AttachComponentNoAwake(behaviour);
    behaviour->RebuildScriptInstance(ri2var::ClassOf<T>(), nullptr, nullptr);
    return reinterpret_cast<T*>(behaviour->GetInstance());
}

bool AddRichTextLine(FixtureFileBuilder& level, RovedEngine::Font* font, const std::vector<MonoScript*>& scripts)
{
    auto* gameObject = level.Add<GameObject>(kTextObjectID);
    gameObject->SetName("Text");
    gameObject->AttachComponentNoAwake(level.Add<Transform>(kTextTransformID));
    auto* drawer =
        AddBehaviour<Sample::TextDrawer>(level, kTextDrawerID, *gameObject, scripts, Sample::kTextDrawerClassName);
    gameObject->Activate();
    if (drawer == nullptr)
        return false;
    drawer->m_Font = font;
    drawer->m_Text = ri2var::StringNew(SampleTextMarkup().c_str());
    drawer->m_FontSize = kSampleFontSize;
    drawer->m_Extents = RovedEngine::Vector2{300.0f, 60.0f};
    drawer->m_PixelOffset = RovedEngine::Vector2{0.0f, kSampleTextRaise};
    return true;
}

// The default line-break rules (Latin words kept whole among them), an asset
// of the scene.
Zurad::LineBreakRules* AddLineBreakRules(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    MonoScript* script = FindScript(scripts, "LineBreakRules");
    if (script == nullptr)
        return nullptr;
    auto* asset = level.Add<MonoBehaviour>(kLineBreakRulesID);
    asset->SetName("Line Break Rules");
    asset->SetScript(PPtr<MonoScript>(script));
    asset->RebuildScriptInstance(ri2var::ClassOf<Zurad::LineBreakRules>(), nullptr, nullptr);
    return reinterpret_cast<Zurad::LineBreakRules*>(asset->GetInstance());
}

// A screen-overlay canvas (one unit a pixel, as the rich text's) with the novel
// text's element, its top edge's middle kNovelBoxTop pixels above the screen's.
bool AddNovelTextLine(FixtureFileBuilder& level, RovedEngine::Font* font, const std::vector<MonoScript*>& scripts)
{
    // The framework's classes join the scripting runtime the sample's fields started.
    ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly);
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    auto* canvasObject = level.Add<GameObject>(kCanvasObjectID);
    canvasObject->SetName("NovelTextCanvas");
    auto* canvasRect = level.Add<UI::RectTransform>(kCanvasTransformID);
    canvasObject->AttachComponentNoAwake(canvasRect);
    auto* canvas = level.Add<UI::Canvas>(kCanvasID);
    canvas->SetRenderMode(UI::Canvas::kScreenOverlay);
    canvasObject->AttachComponentNoAwake(canvas);

    auto* novelObject = level.Add<GameObject>(kNovelObjectID);
    novelObject->SetName("NovelText");
    auto* rect = level.Add<UI::RectTransform>(kNovelTransformID);
    novelObject->AttachComponentNoAwake(rect);
    rect->SetParentInternal(canvasRect);
    canvasRect->GetChildrenInternal().push_back(rect);
    rect->SetAnchorsRaw(Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f});
    // The pivot is the middle: the box's centre lies half its height below its top.
    rect->SetAnchoredPositionRaw(Vector2f{0.0f, kNovelBoxTop - kNovelBoxHeight / 2});
    rect->SetSizeDeltaRaw(Vector2f{kNovelBoxWidth, kNovelBoxHeight});
    novelObject->AttachComponentNoAwake(level.Add<UI::CanvasRenderer>(kNovelRendererID));
    auto* generator =
        AddBehaviour<Zurad::NovelTextGenerator>(level, kNovelGeneratorID, *novelObject, scripts, "NovelTextGenerator");
    auto* text = AddBehaviour<Zurad::NovelText>(level, kNovelTextID, *novelObject, scripts, "NovelText");
    auto* reveal =
        AddBehaviour<Sample::TextReveal>(level, kNovelRevealID, *novelObject, scripts, Sample::kTextRevealClassName);
    canvasObject->Activate();
    novelObject->Activate();
    auto* rules = AddLineBreakRules(level, scripts);
    if (generator == nullptr || text == nullptr || reveal == nullptr || rules == nullptr)
        return false;
    generator->lineBreakRules = rules;
    text->m_FontData->m_Font = font;
    text->m_FontData->m_FontSize = kSampleFontSize;
    text->m_Text = ri2var::StringNew(kNovelTextLine);
    text->m_Color = RovedEngine::Color{1, 1, 1, 1};
    text->m_RaycastTarget = false;
    reveal->m_Text = text;
    reveal->m_CharactersPerSecond = kNovelCharactersPerSecond;
    return true;
}
} // namespace sample_text_line

const std::vector<BundleScript>& SampleTextLineScripts()
{
    static const std::vector<BundleScript> scripts = {
        {Sample::kSampleNamespace, Sample::kTextDrawerClassName},
        {Sample::kSampleNamespace, Sample::kTextRevealClassName},
        {"Zurad", "LineBreakRules", 0, Zurad::kAdvAssemblyName},
        {"Zurad", "NovelTextGenerator", 0, Zurad::kAdvAssemblyName},
        {"Zurad", "NovelText", 0, Zurad::kAdvAssemblyName, RovedEngine::UI::kUIAssemblyName},
    };
    return scripts;
}

bool AddSampleTextLine(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    using namespace sample_text_line;
    TextRenderingPrivate::Font* font = AddDejaVuSansFont(level, kFontIDs, "Sample Text", kSampleFontSize);
    if (font == nullptr)
        return false;
    SetScriptingClassForClassID(ClassID::Font, ri2var::ClassOf<RovedEngine::Font>());
    auto* managedFont = reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(font));
    return AddRichTextLine(level, managedFont, scripts) && AddNovelTextLine(level, managedFont, scripts);
}

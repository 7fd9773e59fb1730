/*
 * Builds a title screen in code and turns a click on its button into the start of the story. Start
 * makes a panel on m_Canvas, then makes each control, hands it to Place to be parented and
 * positioned in that panel, and sets its size or font where needed. The panel must therefore exist
 * before the first call of Place. Start keeps the input field and the slider in members, and
 * OnStartClicked reads them later, once a NovelDirector has been found to take their values.
 */
#include "Game/Sample/TitleScreen.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/Sample/NovelDirector.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Debug.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Graphics/Text.h"

using namespace ri2var;
namespace UI = RovedEngine::UI;

namespace Sample
{
namespace TitleScreenDetail
{
using RovedEngine::Vector2;

// Where the controls stand: their centres in points from the canvas's top-left.
// The panel is a card behind them: stretched over the whole canvas, as the
// factory makes it, it would only lighten the screen and never read as a panel.
constexpr Vector2 kPanelAt{333, 165};
constexpr Vector2 kPanelSize{440, 290};
constexpr Vector2 kTitleAt{333, 60};
constexpr Vector2 kNameAt{333, 140};
constexpr Vector2 kSpeedAt{333, 200};
constexpr Vector2 kStartAt{333, 280};
constexpr Vector2 kTitleSize{400, 50};
constexpr Vector2 kNameSize{220, 34};
constexpr Vector2 kSpeedSize{300, 20};
constexpr int32_t kTitleFontSize = 32;
constexpr int32_t kControlFontSize = 18;

// The UI factory returns plain game objects, so layout goes through their RectTransform. The
// lookup runs afresh on each call.
RovedEngine::RectTransform* RectOf(RovedEngine::GameObject* gameObject)
{
    return gameObject->GetComponent<RovedEngine::RectTransform>();
}
} // namespace TitleScreenDetail

// The control's centre at (x, y) in points from the canvas's top-left, in the
// panel that holds it.
RovedEngine::GameObject* TitleScreen::Place(RovedEngine::GameObject* control, float x, float y)
{
    using namespace TitleScreenDetail;
    // Canvas points grow downwards from the top-left, while anchored positions grow upwards, hence
    // the flipped y. The panel's corner is its centre less half its size: 333 - 220 = 113 and 165
    // - 145 = 20. The title at (333, 60) thus lands at (220, -40) from the panel's top-left
    // corner.
    RovedEngine::RectTransform* rect = RectOf(control);
    // Passing false keeps the local layout values instead of preserving the world position, so the
    // position set below counts from the new parent.
    rect->SetParent(RectOf(m_Panel), false);
    rect->set_anchorMin(RovedEngine::Vector2{0, 1});
    rect->set_anchorMax(RovedEngine::Vector2{0, 1});
    const float panelLeft = kPanelAt.x - kPanelSize.x / 2, panelTop = kPanelAt.y - kPanelSize.y / 2;
    rect->set_anchoredPosition(RovedEngine::Vector2{x - panelLeft, panelTop - y});
    return control;
}

// Sets font and size on the control's own text and on those of its children. The true argument
// takes in inactive children too, so a label that is hidden at this moment does not keep another
// font.
void TitleScreen::UseFont(RovedEngine::GameObject* control, int32_t size)
{
    auto* texts = control->GetComponentsInChildren<UI::Text>(true);
    for (int32_t i = 0; i < texts->get_Length(); ++i)
    {
        UI::Text* text = texts->Data()[i];
        text->set_font(m_Font);
        text->set_fontSize(size);
    }
}

void TitleScreen::Start()
{
    using namespace TitleScreenDetail;
    // Without a canvas nothing is built, and m_Panel, m_Name and m_TextSpeed are left unset.
    if (!RovedEngine::Object::op_Implicit(m_Canvas))
    {
        RovedEngine::Debug::LogError(StringNew("TitleScreen: no canvas to show the title on."));
        return;
    }
    UI::DefaultControls::Resources resources{m_StandardSprite, m_BackgroundSprite, m_InputFieldSprite, m_KnobSprite,
                                             nullptr,          nullptr,            nullptr};
    m_Panel = UI::DefaultControls::CreatePanel(resources);
    RovedEngine::RectTransform* panel = RectOf(m_Panel);
    panel->SetParent(m_Canvas->get_transform(), false);
    // Both anchors sit on one point, so sizeDelta is the panel's actual size. With the anchors
    // apart it would be added to the stretched span.
    panel->set_anchorMin(RovedEngine::Vector2{0, 1});
    panel->set_anchorMax(RovedEngine::Vector2{0, 1});
    panel->set_anchoredPosition(RovedEngine::Vector2{kPanelAt.x, -kPanelAt.y});
    panel->set_sizeDelta(kPanelSize);

    RovedEngine::GameObject* title = Place(UI::DefaultControls::CreateText(resources), kTitleAt.x, kTitleAt.y);
    RectOf(title)->set_sizeDelta(kTitleSize);
    UseFont(title, kTitleFontSize);
    UI::Text* titleText = title->GetComponent<UI::Text>();
    titleText->set_text(StringNew(kTitle));
    titleText->set_alignment(RovedEngine::TextAnchor::MiddleCenter);

    RovedEngine::GameObject* name = Place(UI::DefaultControls::CreateInputField(resources), kNameAt.x, kNameAt.y);
    RectOf(name)->set_sizeDelta(kNameSize);
    UseFont(name, kControlFontSize);
    // Kept because OnStartClicked reads the typed name from it.
    m_Name = name->GetComponent<UI::InputField>();
    m_Name->set_contentType(UI::InputField::ContentType::Name);

    RovedEngine::GameObject* speed = Place(UI::DefaultControls::CreateSlider(resources), kSpeedAt.x, kSpeedAt.y);
    RectOf(speed)->set_sizeDelta(kSpeedSize);
    m_TextSpeed = speed->GetComponent<UI::Slider>();
    m_TextSpeed->set_value(kInitialTextSpeed);

    RovedEngine::GameObject* start = Place(UI::DefaultControls::CreateButton(resources), kStartAt.x, kStartAt.y);
    UseFont(start, kControlFontSize);
    start->GetComponentInChildren<UI::Text>()->set_text(StringNew("Start"));
    // The delegate is bound to this component, so the click reaches the instance that holds the
    // name field and the slider.
    start->GetComponent<UI::Button>()->get_onClick()->AddListener(
        MakeDelegate<RovedEngine::EventCallback, &TitleScreen::OnStartClicked>(this));
}

void TitleScreen::OnStartClicked()
{
    auto director = RovedEngine::Object::FindObjectOfType<NovelDirector>();
    // Checked before the panel is hidden, so without a director the screen stays up and the button
    // can be clicked again.
    if (director.Get() == nullptr)
    {
        RovedEngine::Debug::LogError(StringNew("TitleScreen: no director to begin the story."));
        return;
    }
    // The panel is deactivated, not destroyed, so the field and the slider inside it can still be
    // read on the next line.
    m_Panel->SetActive(false);
    director->BeginStory(m_Name->get_text(), m_TextSpeed->get_value());
}

void TitleScreen::Describe(ClassBuilder<TitleScreen>& c)
{
    using Self = TitleScreen;
    // The panel, the name field and the slider are marked as not serialized because Start makes
    // them anew; the canvas, sprites and font come from the scene.
    c.Name(kSampleNamespace, kTitleScreenClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Canvas)
        .RI2VAR_FIELD(m_StandardSprite)
        .RI2VAR_FIELD(m_BackgroundSprite)
        .RI2VAR_FIELD(m_InputFieldSprite)
        .RI2VAR_FIELD(m_KnobSprite)
        .RI2VAR_FIELD(m_Font)
        .RI2VAR_FIELD(m_Panel, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Name, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TextSpeed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnStartClicked);
}
} // namespace Sample

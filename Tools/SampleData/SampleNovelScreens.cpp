#include "Tools/SampleData/SampleNovelScene.h"

#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleBundle.h"

#include "Game/ADV/Screens/UiBoot.h"
#include "Game/ADV/Screens/UiConfig.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiSoundRoom.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/UiLayout.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>
#include <iterator>

// The template screens over the story's views, on the same canvas: the main
// game's menu row at the top left, then the configuration screen, the save and
// load screen, the gallery with its three tabs and the CG viewer, the title and,
// over everything, the boot screen with its logo (skipped by a tap). Each screen
// is a view on an object of its own with a canvas group; all but the boot screen
// start hidden. Positions are design pixels from the screen's middle.

namespace sample_novel
{
namespace
{
const RovedEngine::Color kButtonColor{0.6f, 0.75f, 1.0f, 1.0f};
const RovedEngine::Color kMarkColor{1.0f, 0.85f, 0.4f, 1.0f};
const RovedEngine::Color kWhite{1, 1, 1, 1};
// Where a picture is still to come: a dark field, not the raw image's white.
const RovedEngine::Color kNoPicture{0.08f, 0.08f, 0.14f, 1.0f};

// A full-screen view of class T on an object of its own, hidden until opened;
// with a colour, a panel in that colour covers the screen behind its controls.
// Without a class name the caller adds the view's behaviour itself.
template <class T>
T* AddScreen(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets, const char* name,
             const char* className, const RovedEngine::Color* panel, bool hidden, GameObject*& object)
{
    object = &AddElement(scene, name, canvas);
    Place(*object, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    if (hidden)
        scene.LeaveInactive(*object);
    scene.AddComponent<UI::CanvasGroup>(*object);
    if (panel != nullptr)
        AddPanelImage(scene, *object, assets, *panel, true);
    return className != nullptr ? scene.AddBehaviour<T>(*object, className) : nullptr;
}

// An element of the size centred at the point.
GameObject& AddCentred(NovelSceneWriter& scene, const char* name, GameObject& parent, Vector2f at, Vector2f size)
{
    GameObject& object = AddElement(scene, name, parent);
    Place(object, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, at - size * 0.5f, at + size * 0.5f);
    return object;
}

// A labelled button calling the target's method.
RovedEngine::UI::Button* AddScreenButton(NovelSceneWriter& scene, GameObject& parent, const MessageWindowAssets& assets,
                                         const char* label, Vector2f at, Vector2f size, RovedEngine::Object* target,
                                         const char* method)
{
    GameObject& object = AddCentred(scene, label, parent, at, size);
    auto* button = AddButtonBehaviour(scene, object, AddButtonLook(scene, object, assets, label, kButtonColor));
    ListenToClick(button, target, method);
    return button;
}

// A tab's button: the gallery opens its sub-view of the index.
void AddTabButton(NovelSceneWriter& scene, GameObject& parent, const MessageWindowAssets& assets, const char* label,
                  Vector2f at, Vector2f size, Zurad::UiGallery* gallery, int32_t index)
{
    RovedEngine::UI::Button* tab = AddScreenButton(scene, parent, assets, label, at, size, nullptr, nullptr);
    if (tab == nullptr || gallery == nullptr)
        return;
    Listen(tab->get_onClick(), gallery, "OpenView", RovedEngine::ListenerArgumentKind::IntValue);
    tab->get_onClick()->m_SerializedListeners->m_Entries->get_Item(0)->m_ListenerArguments->m_IntValue = index;
}

// A toggle on the object drawn as a button whose mark shows while it is on; its
// change calls the target's method with the new state (without a target, its
// group listens).
RovedEngine::UI::Toggle* AddToggleOn(NovelSceneWriter& scene, GameObject& object, const MessageWindowAssets& assets,
                                     const char* label, RovedEngine::Object* target, const char* method)
{
    const ButtonLook look = AddButtonLook(scene, object, assets, label, kButtonColor);
    GameObject& mark = AddElement(scene, "On", object);
    Place(mark, Vector2f{0, 0}, Vector2f{1, 0}, Vector2f{8, 4}, Vector2f{-8, 10});
    auto* markImage = AddPanelImage(scene, mark, assets, kMarkColor, false);
    auto* toggle = scene.AddBehaviour<RovedEngine::UI::Toggle>(object, "Toggle");
    if (toggle == nullptr)
        return nullptr;
    toggle->m_TargetGraphic = look.background;
    toggle->graphic = markImage;
    toggle->m_IsOn = false;
    Listen(toggle->onValueChanged, target, method, RovedEngine::ListenerArgumentKind::UseEventArguments);
    return toggle;
}

RovedEngine::UI::Toggle* AddScreenToggle(NovelSceneWriter& scene, GameObject& parent, const MessageWindowAssets& assets,
                                         const char* label, Vector2f at, Vector2f size, RovedEngine::Object* target,
                                         const char* method)
{
    return AddToggleOn(scene, AddCentred(scene, label, parent, at, size), assets, label, target, method);
}

// A slider from 0 to 1 of the length centred at the point: a track, the fill up
// to the value and a handle; its change calls the target's method with the value.
RovedEngine::UI::Slider* AddScreenSlider(NovelSceneWriter& scene, GameObject& parent, const MessageWindowAssets& assets,
                                         const char* name, Vector2f at, float length, RovedEngine::Object* target,
                                         const char* method)
{
    GameObject& object = AddCentred(scene, name, parent, at, Vector2f{length, 24});
    AddPanelImage(scene, object, assets, RovedEngine::Color{0.3f, 0.35f, 0.5f, 1.0f}, true);
    GameObject& fillArea = scene.AddObject("Fill Area", object.GetTransform(), true);
    Place(fillArea, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    GameObject& fill = AddElement(scene, "Fill", fillArea);
    Place(fill, Vector2f{0, 0}, Vector2f{0.5f, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    AddPanelImage(scene, fill, assets, kButtonColor, false);
    GameObject& slideArea = scene.AddObject("Handle Slide Area", object.GetTransform(), true);
    Place(slideArea, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    GameObject& handle = AddElement(scene, "Handle", slideArea);
    Place(handle, Vector2f{0.5f, 0}, Vector2f{0.5f, 1}, Vector2f{-20, -14}, Vector2f{20, 14});
    auto* knob = AddPanelImage(scene, handle, assets, kMarkColor, true);
    auto* slider = scene.AddBehaviour<RovedEngine::UI::Slider>(object, "Slider");
    if (slider == nullptr)
        return nullptr;
    slider->m_TargetGraphic = knob;
    slider->m_FillRect = ScriptingWrapper<RovedEngine::RectTransform>(fill.GetTransform());
    slider->m_HandleRect = ScriptingWrapper<RovedEngine::RectTransform>(handle.GetTransform());
    slider->m_MinValue = 0;
    slider->m_MaxValue = 1;
    slider->m_Value = 0.5f;
    Listen(slider->m_OnValueChanged, target, method, RovedEngine::ListenerArgumentKind::UseEventArguments);
    return slider;
}

// A line of text of the size centred at the point.
RovedEngine::UI::Text* AddScreenLabel(NovelSceneWriter& scene, GameObject& parent, const MessageWindowAssets& assets,
                                      const char* text, Vector2f at, int32_t size = 36,
                                      RovedEngine::Color color = kWhite)
{
    GameObject& object = AddCentred(scene, "Label", parent, at, Vector2f{600, float(size) + 24});
    auto* label = AddOutlinedText(scene, object, assets, size, RovedEngine::TextAnchor::MiddleCenter, color);
    if (label != nullptr)
        label->m_Text = ri2var::StringNew(text);
    return label;
}

// A picture made here, as the scripts see it.
RovedEngine::Texture2D* AddScreenPicture(NovelSceneWriter& scene, const char* name, const SamplePicture& picture)
{
    Texture2D* texture = AddPixelTexture(scene.Level(), scene.TakeID(), name, picture, 1);
    if (texture == nullptr)
        return nullptr;
    SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
    return ScriptingWrapper<RovedEngine::Texture2D>(texture);
}

// A raw image that shows a picture of the game's asset files once it has loaded
// (dark until then); it takes no taps.
Zurad::LoadRawImage* AddLoadedPicture(NovelSceneWriter& scene, GameObject& object)
{
    auto* image = scene.AddBehaviour<RovedEngine::UI::RawImage>(object, "RawImage");
    if (image == nullptr)
        return nullptr;
    image->m_RaycastTarget = false;
    image->m_Color = kWhite;
    return scene.AddBehaviour<Zurad::LoadRawImage>(object, "LoadRawImage");
}

// ---- Boot and title ----

// The boot screen: a black sheet under the logo, a picture that fades in, shows
// and fades out (a tap starts its fade-out); then the title, once the engine has booted.
void AddBootScreen(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets,
                   TemplateScreens& screens)
{
    const RovedEngine::Color black{0, 0, 0, 1};
    GameObject* object = nullptr;
    screens.boot = AddScreen<Zurad::UiBoot>(scene, canvas, assets, "Boot", "UiBoot", &black, false, object);
    GameObject& logo = AddCentred(scene, "Logo", *object, Vector2f{0, 0}, Vector2f{400, 400});
    auto* image = scene.AddBehaviour<RovedEngine::UI::RawImage>(logo, "RawImage");
    auto* stream = scene.AddBehaviour<Zurad::FadeTextureStream>(logo, "FadeTextureStream");
    RovedEngine::Texture2D* picture = AddScreenPicture(
        scene, "Logo", SampleRoundedPicture(SampleRoundedLook{{250, 200, 90, 255}, {255, 255, 255, 255}, 24.0f, 6.0f}));
    if (image == nullptr || stream == nullptr || screens.boot == nullptr)
        return;
    image->m_RaycastTarget = true;
    if (picture != nullptr)
        stream->get_Items()->Data()[0]->set_Texture(picture);
    screens.boot->set_LogoSequence(stream);
    screens.boot->set_IsWaitBoot(true);
}

// The title: New Game, Continue, Config and Gallery in a column under the name.
void AddTitle(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets, TemplateScreens& screens)
{
    const RovedEngine::Color sheet{0.16f, 0.2f, 0.36f, 1.0f};
    GameObject* object = nullptr;
    screens.title = AddScreen<Zurad::UiTitle>(scene, canvas, assets, "Title", "UiTitle", &sheet, true, object);
    if (screens.title == nullptr)
        return;
    GameObject& name = AddElement(scene, "Name", *object);
    Place(name, Vector2f{0, 1}, Vector2f{1, 1}, Vector2f{0, -190}, Vector2f{0, -60});
    if (auto* text = AddOutlinedText(scene, name, assets, 72, RovedEngine::TextAnchor::MiddleCenter, kMarkColor))
        text->m_Text = ri2var::StringNew(NovelSceneSource().title.c_str());
    const Vector2f size{400, 80};
    AddScreenButton(scene, *object, assets, "New Game", Vector2f{0, 60}, size, screens.title, "OnTapStart");
    AddScreenButton(scene, *object, assets, "Continue", Vector2f{0, -40}, size, screens.title, "OnTapLoad");
    AddScreenButton(scene, *object, assets, "Config", Vector2f{0, -140}, size, screens.title, "OnTapConfig");
    AddScreenButton(scene, *object, assets, "Gallery", Vector2f{0, -240}, size, screens.title, "OnTapGallery");
}

// ---- Main game ----

// The main game: its menu row at the top left (Skip and Auto toggles, Save,
// Load, Config, then the quick slot's Q.Save and Q.Load); the backlog button is
// the message window's.
void AddMainGame(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets,
                 const StoryViews& views, TemplateScreens& screens)
{
    GameObject* object = nullptr;
    screens.mainGame =
        AddScreen<Zurad::UiMainGame>(scene, canvas, assets, "MainGame", "UiMainGame", nullptr, true, object);
    if (screens.mainGame == nullptr)
        return;
    GameObject& menu = scene.AddObject("Menu", object->GetTransform(), true);
    Place(menu, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    // Left to right from the screen's left edge, 10 pixels apart.
    float left = -645.0f;
    auto next = [&left](float width)
    {
        const float middle = left + width / 2;
        left += width + 10.0f;
        return Vector2f{middle, 340.0f};
    };
    Zurad::UiMainGame* main = screens.mainGame;
    auto button = [&](const char* label, float width, const char* handler)
    { AddScreenButton(scene, menu, assets, label, next(width), Vector2f{width, 56}, main, handler); };
    screens.skip = AddScreenToggle(scene, menu, assets, "Skip", next(110), Vector2f{110, 56}, main, "OnTapSkip");
    screens.autoPage = AddScreenToggle(scene, menu, assets, "Auto", next(110), Vector2f{110, 56}, main, "OnTapAuto");
    button("Save", 110, "OnTapSave");
    button("Load", 110, "OnTapLoad");
    button("Config", 110, "OnTapConfig");
    // The quick slot's pair: a wider label.
    button("Q.Save", 130, "OnTapQSave");
    button("Q.Load", 130, "OnTapQLoad");
    main->set_MenuRoot(ScriptingWrapper<RovedEngine::GameObject>(&menu));
    main->set_LetterBoxCamera(views.letterBox);
}

// ---- Config ----

// Two columns of labelled sliders, the voice-stop choice and the switches, then
// Defaults, Title and Back at the bottom. The full-screen and wheel switches
// exist in the scene; the screen hides them where there is no window or wheel.
constexpr float kConfigLeft = -340.0f;
constexpr float kConfigRight = 340.0f;
constexpr float kConfigSliderLength = 460.0f;
constexpr float kConfigRows[] = {250, 165, 80, -5, -90};

struct ConfigSlider
{
    const char* label;
    float x;
    float y;
    const char* handler;
    void (Zurad::UiConfig::*set)(RovedEngine::UI::Slider*);
};

// The name over the slider.
RovedEngine::UI::Slider* AddConfigSlider(NovelSceneWriter& scene, GameObject& screen, const MessageWindowAssets& assets,
                                         const ConfigSlider& row, Zurad::UiConfig* config)
{
    AddScreenLabel(scene, screen, assets, row.label, Vector2f{row.x, row.y + 26}, 28);
    RovedEngine::UI::Slider* slider = AddScreenSlider(scene, screen, assets, row.label, Vector2f{row.x, row.y - 14},
                                                      kConfigSliderLength, config, row.handler);
    (config->*row.set)(slider);
    return slider;
}

// Keeps playing or stops at the page's end: two toggles of one group.
void AddVoiceStopChoice(NovelSceneWriter& scene, GameObject& screen, const MessageWindowAssets& assets,
                        Zurad::UiConfig* config)
{
    const float y = kConfigRows[3];
    AddScreenLabel(scene, screen, assets, "Voice at the page's end", Vector2f{kConfigLeft, y + 26}, 28);
    GameObject& choice = AddCentred(scene, "VoiceStop", screen, Vector2f{kConfigLeft, y - 20}, Vector2f{460, 48});
    auto* group = scene.AddBehaviour<Zurad::ToggledGroupIndexed>(choice, "ToggledGroupIndexed");
    if (group == nullptr)
        return;
    const char* labels[] = {"Plays on", "Stops"};
    for (int32_t i = 0; i < 2; ++i)
    {
        const Vector2f at{float(i == 0 ? -115 : 115), 0};
        if (RovedEngine::UI::Toggle* toggle =
                AddScreenToggle(scene, choice, assets, labels[i], at, Vector2f{220, 48}, nullptr, nullptr))
            group->toggles->Add(toggle);
    }
    Listen(group->get_OnValueChanged(), config, "OnChangeVoiceStopType",
           RovedEngine::ListenerArgumentKind::UseEventArguments);
    config->set_VoiceStopTypeGroup(group);
}

void AddConfig(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets, TemplateScreens& screens)
{
    const RovedEngine::Color sheet{0.12f, 0.16f, 0.3f, 1.0f};
    GameObject* object = nullptr;
    Zurad::UiConfig* config = screens.config =
        AddScreen<Zurad::UiConfig>(scene, canvas, assets, "Config", "UiConfig", &sheet, true, object);
    if (config == nullptr)
        return;
    AddScreenLabel(scene, *object, assets, "Config", Vector2f{0, 330}, 44, kMarkColor);
    using Self = Zurad::UiConfig;
    const ConfigSlider sliders[] = {
        {"Text speed", kConfigLeft, kConfigRows[0], "OnChangeTextSpeed", &Self::set_TextSpeedSlider},
        {"Auto speed", kConfigLeft, kConfigRows[1], "OnChangeAutoPageSpeed", &Self::set_AutoPageSpeedSlider},
        {"Window transparency", kConfigLeft, kConfigRows[2], "OnChangeMessageWindowTransparency",
         &Self::set_MessageWindowTransparencySlider},
        {"Sound", kConfigRight, kConfigRows[0], "OnChangeSoundVolume", &Self::set_SoundVolumeSlider},
        {"Music", kConfigRight, kConfigRows[1], "OnChangeBgmVolume", &Self::set_BgmVolumeSlider},
        {"Effects", kConfigRight, kConfigRows[2], "OnChangeSeVolume", &Self::set_SeVolumeSlider},
        {"Ambience", kConfigRight, kConfigRows[3], "OnChangeAmbienceVolume", &Self::set_AmbienceVolumeSlider},
        {"Voice", kConfigRight, kConfigRows[4], "OnChangeVoiceVolume", &Self::set_VoiceVolumeSlider},
    };
    for (const ConfigSlider& row : sliders)
        AddConfigSlider(scene, *object, assets, row, config);
    AddVoiceStopChoice(scene, *object, assets, config);

    const Vector2f size{280, 56};
    auto at = [](int32_t column, float y) { return Vector2f{kConfigLeft + (column == 0 ? -145.0f : 145.0f), y}; };
    const float y = kConfigRows[4] - 20;
    config->set_SkipUnreadToggle(
        AddScreenToggle(scene, *object, assets, "Skip unread", at(0, y), size, config, "OnChangeSkipUnread"));
    config->set_StopSkipAtSelectionToggle(AddScreenToggle(scene, *object, assets, "Stop at choices", at(1, y), size,
                                                          config, "OnChangeStopSkipAtSelection"));
    config->set_FullScreenToggle(
        AddScreenToggle(scene, *object, assets, "Full screen", at(0, y - 80), size, config, "OnChangeFullScreen"));
    config->set_WheelAdvanceToggle(
        AddScreenToggle(scene, *object, assets, "Wheel advances", at(1, y - 80), size, config, "OnChangeWheelAdvance"));

    const Vector2f button{200, 70};
    AddScreenButton(scene, *object, assets, "Defaults", Vector2f{40, -300}, button, config, "OnTapInitDefault");
    AddScreenButton(scene, *object, assets, "Title", Vector2f{270, -300}, button, config, "OnTapGotoTitle");
    AddScreenButton(scene, *object, assets, "Back", Vector2f{500, -300}, button, config, "OnTapBack");
}

// ---- Save and load ----

// One slot of the save and load screen, copied from its template: its number
// and date over the thumbnail, the page's text under it; the whole slot is its
// button. The automatic slot shows its icon in place of a thumbnail.
GameObject& AddSaveSlotTemplate(NovelSceneWriter& scene, const MessageWindowAssets& assets, const StoryViews& views)
{
    GameObject& slot = AddElement(scene, "Slot", *views.templates);
    Place(slot, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-180, -115}, Vector2f{180, 115});
    auto* background = AddPanelImage(scene, slot, assets, RovedEngine::Color{0.8f, 0.8f, 0.9f, 1.0f}, true);
    auto text =
        [&](const char* name, Vector2f offsetMin, Vector2f offsetMax, int32_t size, RovedEngine::TextAnchor anchor)
    {
        GameObject& object = AddElement(scene, name, slot);
        Place(object, Vector2f{0, 1}, Vector2f{1, 1}, offsetMin, offsetMax);
        return AddOutlinedText(scene, object, assets, size, anchor, kWhite);
    };
    auto* number = text("Number", Vector2f{16, -44}, Vector2f{-16, -8}, 26, RovedEngine::TextAnchor::MiddleLeft);
    auto* date = text("Date", Vector2f{16, -44}, Vector2f{-16, -8}, 20, RovedEngine::TextAnchor::MiddleRight);
    GameObject& thumbnailObject = AddElement(scene, "Thumbnail", slot);
    Place(thumbnailObject, Vector2f{0.5f, 1}, Vector2f{0.5f, 1}, Vector2f{-110, -176}, Vector2f{110, -52});
    auto* thumbnail = scene.AddBehaviour<RovedEngine::UI::RawImage>(thumbnailObject, "RawImage");
    if (thumbnail != nullptr)
    {
        thumbnail->m_RaycastTarget = false;
        thumbnail->m_Color = kNoPicture;
    }
    auto* title = text("Text", Vector2f{16, -222}, Vector2f{-16, -180}, 22, RovedEngine::TextAnchor::MiddleCenter);
    if (auto* button = scene.AddBehaviour<RovedEngine::UI::Button>(slot, "Button"))
        button->m_TargetGraphic = background;
    auto* icon = AddScreenPicture(
        scene, "Automatic Slot",
        SampleRoundedPicture(SampleRoundedLook{{60, 150, 110, 255}, {230, 250, 235, 255}, 12.0f, 3.0f}));
    if (auto* item = scene.AddBehaviour<Zurad::UiSaveLoadItem>(slot, "UiSaveLoadItem"))
    {
        item->set_Parts(title, number, date, thumbnail);
        item->set_AutoSaveIcon(icon);
    }
    return slot;
}

// Under a paged grid: the previous page's button, a mark for each page (the
// current one marked, a tap turns to it) and the next page's; with one page, none.
void AddPageButtons(NovelSceneWriter& scene, GameObject& screen, const MessageWindowAssets& assets,
                    const StoryViews& views, Zurad::GridPages* pages)
{
    GameObject& page = AddCentred(scene, "Page", *views.templates, Vector2f{0, 0}, Vector2f{56, 56});
    AddToggleOn(scene, page, assets, "", nullptr, nullptr);
    GameObject& row = AddCentred(scene, "Pages", screen, Vector2f{-60, -320}, Vector2f{260, 56});
    auto* marks = scene.AddBehaviour<Zurad::HorizontalAlignGroup>(row, "HorizontalAlignGroup");
    auto* toggles = scene.AddBehaviour<Zurad::ToggledGroupIndexed>(row, "ToggledGroupIndexed");
    const Vector2f size{70, 56};
    RovedEngine::UI::Button* previous =
        AddScreenButton(scene, screen, assets, "<", Vector2f{-240, -320}, size, nullptr, nullptr);
    RovedEngine::UI::Button* next =
        AddScreenButton(scene, screen, assets, ">", Vector2f{120, -320}, size, nullptr, nullptr);
    if (marks == nullptr || toggles == nullptr || pages == nullptr)
        return;
    marks->set_Space(12);
    toggles->button1 = previous;
    toggles->button2 = next;
    pages->set_PageToggles(toggles);
    pages->set_PageButtonGroup(marks);
    pages->set_PageButtonPrefab(ScriptingWrapper<RovedEngine::GameObject>(&page));
}

// The save and load screen: its heading (Save or Load), the slots six a page,
// three across (the automatic slot first), the page buttons and Back.
void AddSaveLoad(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets,
                 const StoryViews& views, TemplateScreens& screens)
{
    GameObject& slot = AddSaveSlotTemplate(scene, assets, views);
    const RovedEngine::Color sheet{0.12f, 0.2f, 0.26f, 1.0f};
    GameObject* object = nullptr;
    // The screen's behaviour follows the parts it names and precedes the button
    // that calls it: a stored reference finds only an object read before it.
    AddScreen<Zurad::UiSaveLoad>(scene, canvas, assets, "SaveLoad", nullptr, &sheet, true, object);
    GameObject& saveHeading = AddElement(scene, "SaveHeading", *object);
    GameObject& loadHeading = AddElement(scene, "LoadHeading", *object);
    for (auto [heading, text] : {std::pair{&saveHeading, "Save"}, std::pair{&loadHeading, "Load"}})
    {
        Place(*heading, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-300, 260}, Vector2f{300, 320});
        if (auto* label =
                AddOutlinedText(scene, *heading, assets, 44, RovedEngine::TextAnchor::MiddleCenter, kMarkColor))
            label->m_Text = ri2var::StringNew(text);
    }
    GameObject& slots = scene.AddObject("Slots", object->GetTransform(), true);
    Place(slots, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-570, -270}, Vector2f{570, 230});
    auto* grid = scene.AddBehaviour<RovedEngine::UI::GridLayoutGroup>(slots, "GridLayoutGroup");
    auto* pages = scene.AddBehaviour<Zurad::GridPages>(slots, "GridPages");
    screens.saveLoad = scene.AddBehaviour<Zurad::UiSaveLoad>(*object, "UiSaveLoad");
    if (grid == nullptr || pages == nullptr || screens.saveLoad == nullptr)
        return;
    grid->m_CellSize = RovedEngine::Vector2{360, 230};
    grid->m_Spacing = RovedEngine::Vector2{30, 30};
    grid->m_Constraint = RovedEngine::UI::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->m_ConstraintCount = 3;
    pages->set_Grid(grid);
    pages->set_ItemPrefab(ScriptingWrapper<RovedEngine::GameObject>(&slot));
    screens.saveLoad->set_Parts(pages, screens.mainGame, ScriptingWrapper<RovedEngine::GameObject>(&saveHeading),
                                ScriptingWrapper<RovedEngine::GameObject>(&loadHeading));
    AddPageButtons(scene, *object, assets, views, pages);
    AddScreenButton(scene, *object, assets, "Back", Vector2f{500, -320}, Vector2f{200, 70}, screens.saveLoad,
                    "OnTapBack");
}

// ---- Gallery ----

// A tab's view below the tab buttons, hidden until its tab opens it.
GameObject& AddTab(NovelSceneWriter& scene, GameObject& gallery, const char* name)
{
    GameObject& tab = AddElement(scene, name, gallery);
    Place(tab, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, -180});
    scene.AddComponent<UI::CanvasGroup>(tab);
    scene.LeaveInactive(tab);
    return tab;
}

// The entries of a tab on a grid, three across, and the row of category buttons
// above them (categories come from the sheets; one category shows no buttons).
Zurad::CategoryGridPage* AddCategoryGrid(NovelSceneWriter& scene, GameObject& tab, const MessageWindowAssets& assets,
                                         const StoryViews& views, GameObject& item)
{
    GameObject& category = AddCentred(scene, "Category", *views.templates, Vector2f{0, 0}, Vector2f{200, 56});
    AddToggleOn(scene, category, assets, "", nullptr, nullptr);
    GameObject& categories = AddCentred(scene, "Categories", tab, Vector2f{0, 230}, Vector2f{1100, 56});
    auto* row = scene.AddBehaviour<Zurad::HorizontalAlignGroup>(categories, "HorizontalAlignGroup");
    auto* toggles = scene.AddBehaviour<Zurad::ToggledGroupIndexed>(categories, "ToggledGroupIndexed");
    GameObject& entries = AddCentred(scene, "Entries", tab, Vector2f{0, -20}, Vector2f{1110, 420});
    auto* grid = scene.AddBehaviour<RovedEngine::UI::GridLayoutGroup>(entries, "GridLayoutGroup");
    auto* pages = scene.AddBehaviour<Zurad::GridPages>(entries, "GridPages");
    auto* page = scene.AddBehaviour<Zurad::CategoryGridPage>(tab, "CategoryGridPage");
    if (row == nullptr || toggles == nullptr || grid == nullptr || pages == nullptr || page == nullptr)
        return nullptr;
    row->set_Space(16);
    grid->m_CellSize = RovedEngine::Vector2{350, 200};
    grid->m_Spacing = RovedEngine::Vector2{30, 30};
    grid->m_Constraint = RovedEngine::UI::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->m_ConstraintCount = 3;
    pages->set_Grid(grid);
    pages->set_ItemPrefab(ScriptingWrapper<RovedEngine::GameObject>(&item));
    page->set_GridPages(pages);
    page->set_CategoryToggles(toggles);
    page->set_CategoryButtonGroup(row);
    page->set_CategoryButtonPrefab(ScriptingWrapper<RovedEngine::GameObject>(&category));
    return page;
}

// An entry of a gallery grid: a button whose thumbnail covers a "Locked" mark
// (the entry hides its thumbnail while nothing of it is open), with a line of
// text under the thumbnail.
struct GalleryEntry
{
    GameObject* object = nullptr;
    Zurad::LoadRawImage* thumbnail = nullptr;
    RovedEngine::UI::Text* text = nullptr;
};
GalleryEntry AddGalleryEntryTemplate(NovelSceneWriter& scene, const MessageWindowAssets& assets,
                                     const StoryViews& views, const char* name)
{
    GalleryEntry entry;
    GameObject& object = AddElement(scene, name, *views.templates);
    Place(object, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-175, -100}, Vector2f{175, 100});
    auto* background = AddPanelImage(scene, object, assets, RovedEngine::Color{0.8f, 0.8f, 0.9f, 1.0f}, true);
    if (auto* button = scene.AddBehaviour<RovedEngine::UI::Button>(object, "Button"))
        button->m_TargetGraphic = background;
    AddScreenLabel(scene, object, assets, "Locked", Vector2f{0, 20}, 28, RovedEngine::Color{0.7f, 0.7f, 0.8f, 1.0f});
    GameObject& thumbnail = AddCentred(scene, "Thumbnail", object, Vector2f{0, 20}, Vector2f{240, 135});
    entry.thumbnail = AddLoadedPicture(scene, thumbnail);
    GameObject& line = AddCentred(scene, "Text", object, Vector2f{0, -74}, Vector2f{330, 40});
    entry.text = AddOutlinedText(scene, line, assets, 26, RovedEngine::TextAnchor::MiddleCenter, kWhite);
    entry.object = &object;
    return entry;
}

// The CG tab: each entry's thumbnail and how many of its pictures were seen; a
// tap opens the viewer on the entry's seen pictures.
void AddCgGallery(NovelSceneWriter& scene, GameObject& gallery, const MessageWindowAssets& assets,
                  const StoryViews& views, TemplateScreens& screens)
{
    GalleryEntry entry = AddGalleryEntryTemplate(scene, assets, views, "CgEntry");
    if (auto* item = scene.AddBehaviour<Zurad::UiCgGalleryItem>(*entry.object, "UiCgGalleryItem"))
    {
        item->set_Texture(entry.thumbnail);
        item->set_Count(entry.text);
    }
    GameObject& tab = AddTab(scene, gallery, "CgGallery");
    Zurad::CategoryGridPage* page = AddCategoryGrid(scene, tab, assets, views, *entry.object);
    screens.cgGallery = scene.AddBehaviour<Zurad::UiCgGallery>(tab, "UiCgGallery");
    if (screens.cgGallery == nullptr)
        return;
    screens.cgGallery->set_CategoryGridPage(page);
}

// The scene tab: each finished scene's thumbnail and title; a tap replays it in
// the main game, which comes back to the gallery at its end.
void AddSceneGallery(NovelSceneWriter& scene, GameObject& gallery, const MessageWindowAssets& assets,
                     const StoryViews& views, TemplateScreens& screens)
{
    GalleryEntry entry = AddGalleryEntryTemplate(scene, assets, views, "SceneEntry");
    if (auto* item = scene.AddBehaviour<Zurad::UiSceneGalleryItem>(*entry.object, "UiSceneGalleryItem"))
    {
        item->set_Texture(entry.thumbnail);
        item->set_Title(entry.text);
    }
    GameObject& tab = AddTab(scene, gallery, "SceneGallery");
    Zurad::CategoryGridPage* page = AddCategoryGrid(scene, tab, assets, views, *entry.object);
    screens.sceneGallery = scene.AddBehaviour<Zurad::UiSceneGallery>(tab, "UiSceneGallery");
    if (screens.sceneGallery == nullptr)
        return;
    screens.sceneGallery->set_CategoryGridPage(page);
    screens.sceneGallery->set_MainGame(screens.mainGame);
}

// The sound room's tab: a column of the titled tracks; a tap plays one.
void AddSoundRoom(NovelSceneWriter& scene, GameObject& gallery, const MessageWindowAssets& assets,
                  const StoryViews& views, TemplateScreens& screens)
{
    GameObject& track = AddElement(scene, "Track", *views.templates);
    Place(track, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-300, -40}, Vector2f{300, 40});
    const ButtonLook look = AddButtonLook(scene, track, assets, "", kButtonColor);
    AddButtonBehaviour(scene, track, look);
    if (auto* item = scene.AddBehaviour<Zurad::UiSoundRoomItem>(track, "UiSoundRoomItem"))
        item->set_Title(look.label);
    GameObject& room = AddTab(scene, gallery, "SoundRoom");
    Zurad::ListView* list =
        AddColumnList(scene, room, "Tracks", Vector2f{0.5f, 0}, Vector2f{0.5f, 1}, Vector2f{-320, 120},
                      Vector2f{320, 0}, 16, false, ScriptingWrapper<RovedEngine::GameObject>(&track));
    screens.soundRoom = scene.AddBehaviour<Zurad::UiSoundRoom>(room, "UiSoundRoom");
    if (screens.soundRoom != nullptr)
        screens.soundRoom->set_ListView(list);
}

// The gallery: its tabs (CG, scenes, the sound room), one open at a time, and
// Back to the title.
void AddGallery(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets, const StoryViews& views,
                TemplateScreens& screens)
{
    const RovedEngine::Color sheet{0.18f, 0.14f, 0.3f, 1.0f};
    GameObject* object = nullptr;
    // Each behaviour follows the parts it names and precedes the buttons that call it.
    AddScreen<Zurad::UiGallery>(scene, canvas, assets, "Gallery", nullptr, &sheet, true, object);
    AddScreenLabel(scene, *object, assets, "Gallery", Vector2f{0, 320}, 44, kMarkColor);
    AddCgGallery(scene, *object, assets, views, screens);
    AddSceneGallery(scene, *object, assets, views, screens);
    AddSoundRoom(scene, *object, assets, views, screens);
    screens.gallery = scene.AddBehaviour<Zurad::UiGallery>(*object, "UiGallery");
    if (screens.gallery == nullptr)
        return;
    Zurad::UiView* tabs[] = {screens.cgGallery, screens.sceneGallery, screens.soundRoom};
    auto* tabViews = ri2var::NewArray<Zurad::UiView*>(std::size(tabs));
    std::copy(std::begin(tabs), std::end(tabs), tabViews->Data());
    screens.gallery->set_Views(tabViews);
    const char* labels[] = {"CG", "Scenes", "Sound Room"};
    for (int32_t i = 0; i < 3; ++i)
        AddTabButton(scene, *object, assets, labels[i], Vector2f{-450.0f + 260.0f * float(i), 240}, Vector2f{240, 64},
                     screens.gallery, i);
    AddScreenButton(scene, *object, assets, "Back", Vector2f{500, -320}, Vector2f{200, 70}, screens.gallery,
                    "OnTapBack");
}

// The CG viewer over the whole screen: the picture on black, dragged when it is
// larger than the screen; a tap shows the entry's next seen picture, and after
// the last it goes back to the gallery.
void AddCgViewer(NovelSceneWriter& scene, GameObject& canvas, const MessageWindowAssets& assets,
                 TemplateScreens& screens)
{
    const RovedEngine::Color black{0, 0, 0, 1};
    GameObject* object = nullptr;
    AddScreen<Zurad::UiCgGalleryViewer>(scene, canvas, assets, "CgViewer", nullptr, &black, true, object);
    GameObject& picture = AddElement(scene, "Picture", *object);
    Place(picture, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    Zurad::LoadRawImage* image = AddLoadedPicture(scene, picture);
    auto* scroll = scene.AddBehaviour<RovedEngine::UI::ScrollRect>(*object, "ScrollRect");
    screens.cgViewer = scene.AddBehaviour<Zurad::UiCgGalleryViewer>(*object, "UiCgGalleryViewer");
    if (image == nullptr || scroll == nullptr || screens.cgViewer == nullptr)
        return;
    scroll->m_Content = ScriptingWrapper<RovedEngine::RectTransform>(picture.GetTransform());
    scroll->m_MovementType = RovedEngine::UI::ScrollRect::MovementType::Clamped;
    screens.cgViewer->set_Texture(image);
    if (screens.cgGallery != nullptr)
        screens.cgGallery->set_Viewer(screens.cgViewer);
}
} // namespace

void AddTemplateScreens(NovelSceneWriter& scene, const MessageWindowAssets& assets, const StoryViews& views,
                        TemplateScreens& screens)
{
    GameObject& canvas = *views.canvas;
    AddMainGame(scene, canvas, assets, views, screens);
    AddConfig(scene, canvas, assets, screens);
    AddSaveLoad(scene, canvas, assets, views, screens);
    AddGallery(scene, canvas, assets, views, screens);
    AddCgViewer(scene, canvas, assets, screens);
    AddTitle(scene, canvas, assets, screens);
    AddBootScreen(scene, canvas, assets, screens);
    if (screens.title != nullptr)
        screens.title->set_Screens(screens.mainGame, screens.config, screens.saveLoad, screens.gallery, nullptr);
    if (screens.boot != nullptr)
        screens.boot->set_Title(screens.title);
    // The screens name screens and controls made after them.
    if (screens.mainGame != nullptr)
    {
        screens.mainGame->set_Views(screens.title, screens.config, screens.saveLoad, screens.gallery);
        screens.mainGame->set_Toggles(screens.skip, screens.autoPage);
    }
    if (screens.config != nullptr)
        screens.config->set_Title(screens.title);
}
} // namespace sample_novel

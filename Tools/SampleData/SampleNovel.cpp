#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSounds.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/Data/AdvTransitionManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Headless/AdvHeadlessViews.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/App/AppAssembly.h"
#include "Game/Sample/NovelDirector.h"
#include "Game/Sample/SampleScripts.h"
#include "Game/Sample/TapArea.h"
#include "Game/Sample/TitleScreen.h"
#include "Game/Sample/UiChoices.h"
#include "Game/Sample/UiMessageWindow.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/Sprite.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Core/MeshEffects.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// The sample's visual novel: its sheets are texts of the resource folders (read
// by the asset-file manager when the launcher boots the chapter), and level0
// holds the engine object with its managers, the launcher, the headless screens
// and the director. The story:
//
//   *Start   the morning's music begins; the student greets, voiced (courage
//            shown through an entity), then two choices with a 10 s time
//            limit; "Go alone" adds 1 to courage
//   *Wait    the friend comes along; the music fades out; the end
//   *Alone   the device vibrates; a subroutine call to *Diary; the friend's
//            line if courage >= 1; a message to the director, which saves
//            slot 1; courage set to 5; a second message, at which the
//            director loads slot 1. The loaded page jumps to the end, since
//            "loaded" (kept for the installation, not in the slot) is then true.
//   *End     the music fades out (0.5 s); the end

namespace
{
constexpr char kNovelFolder[] = "adv/novel";
constexpr char kChapterName[] = "novel";

constexpr char kScenarioHeader[] =
    "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tWindowType\tPageCtrl\tText\tVoice\n";

struct NovelSheet
{
    const char* name;
    std::string text;
};

// A scenario row: the command, its arguments (Arg1 on), the text and its voice.
std::string Row(const char* command, std::initializer_list<const char*> arguments, const char* text = "",
                const char* voice = "")
{
    std::string row = command;
    size_t written = 0;
    for (const char* argument : arguments)
    {
        row += std::string("\t") + argument;
        ++written;
    }
    for (; written < 6 + 2; ++written) // Arg1-Arg6, WindowType, PageCtrl
        row += "\t";
    return row + "\t" + text + "\t" + voice + "\n";
}

// A character row: who speaks and what (voiced by the file when one is named).
std::string Says(const char* character, const char* text, const char* voice = "")
{
    return Row("", {character}, text, voice);
}

// Stops the music, fading it out over the Arg6 seconds.
std::string StopMusic()
{
    return Row("StopBgm", {"", "", "", "", "", "0.5"});
}

// ---- The room and its people ----
//
// The room fades in at the start; the student stands on the left, the friend
// joins on the right, shakes, and both change to their second pattern in a
// cross-fade; the end fades to black. Pictures: SampleNovelPictures.h.

// A layer holds one character: each stands in a layer of its own.
constexpr const char* kStudentLayer = "Left";
constexpr const char* kFriendLayer = "Right";
constexpr const char* kStudentX = "-80";
constexpr const char* kFriendX = "80";
constexpr const char* kCrossFadeSeconds = "2";

std::string CharacterSheet()
{
    return "Character\tPattern\tNameText\tFileName\n"
           "Student\t\tStudent\tstudent\n"
           "Student\tsmile\t\tstudent_smile\n"
           "Friend\t\tFriend\tfriend\n"
           "Friend\tsmile\t\tfriend_smile\n";
}

std::string LayerSheet()
{
    return "LayerName\tType\tOrder\n"
           "Back\tBg\t0\n"
           "Left\tCharacter\t100\n"
           "Right\tCharacter\t110\n";
}

std::string TextureSheet()
{
    return "Label\tType\tFileName\n"
           "room\tBg\troom.png\n";
}

std::string RoomFadesIn()
{
    return Row("Bg", {"room", "", "", "", "", "2"});
}

// A character drawn without a line: in its pattern, in the layer and at X
// (pixels) when given, over the fade time when given.
std::string Shows(const char* character, const char* pattern, const char* layer, const char* x,
                  const char* fadeSeconds = "")
{
    return Row("", {character, pattern, layer, x, "", fadeSeconds});
}

std::string Shakes(const char* target)
{
    return Row("PresetTween", {target});
}

std::string FadesToBlack()
{
    return Row("FadeOut", {"black", "", "", "", "", "1"});
}

// A scenario sheet: the header, then the rows.
std::string Scenario(std::initializer_list<std::string> rows)
{
    std::string sheet = kScenarioHeader;
    for (const std::string& row : rows)
        sheet += row;
    return sheet;
}

const std::vector<NovelSheet>& NovelSheets()
{
    static const std::vector<NovelSheet> sheets = {
        {"Param", "Label\tType\tValue\tFileType\n"
                  "courage\tInt\t0\tDefault\n"
                  "loaded\tBool\tfalse\tSystem\n"},
        {"Character", CharacterSheet()},
        {"Layer", LayerSheet()},
        {"Texture", TextureSheet()},
        {"Sound", "Label\tType\tFileName\n"
                  "morning\tBgm\tmorning\n"},
        {"Main", Scenario({
                     Row("*Start", {}),
                     Row("Bgm", {"morning"}),
                     RoomFadesIn(),
                     Shows("Student", "", kStudentLayer, kStudentX),
                     Says("Student", "Good morning. Courage is &courage.", "student_0001"),
                     Row("Selection", {"*Wait"}, "Wait for my friend"),
                     Row("Selection", {"*Alone", "", "courage+=1"}, "Go alone"),
                     Row("*Wait", {}),
                     Says("Friend", "There you are. Let us go together."),
                     StopMusic(),
                     Row("EndScenario", {}),
                     Row("*Alone", {}),
                     Shows("Student", "smile", "", "", kCrossFadeSeconds),
                     Row("Vibrate", {}),
                     Row("SendMessage", {"Shake"}),
                     Row("JumpSubroutine", {"*Diary"}),
                     Row("If", {"courage>=1"}),
                     Shows("Friend", "", kFriendLayer, kFriendX),
                     Says("Friend", "You came. Courage is &courage."),
                     Shakes("Friend"),
                     Shows("Friend", "smile", "", "", kCrossFadeSeconds),
                     Row("EndIf", {}),
                     Row("Jump", {"*End", "loaded"}),
                     Row("SendMessage", {"Save"}),
                     Row("Param", {"courage=5"}),
                     Says("Student", "Courage is &courage now."),
                     Row("Param", {"loaded=true"}),
                     Row("SendMessage", {"Load"}),
                     Row("*End", {}),
                     StopMusic(),
                     FadesToBlack(),
                     Row("EndScenario", {}),
                 })},
        // A sheet's first label is the sheet's name: the subroutine's sheet is named otherwise.
        {"Subroutines", Scenario({
                            Row("*Diary", {}),
                            Says("Student", "Dear diary..."),
                            Row("EndSubroutine", {}),
                        })},
    };
    return sheets;
}

// ---- Scene ----

constexpr int64_t kFirstNovelObjectID = 700;

class NovelSceneWriter
{
public:
    NovelSceneWriter(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
        : m_Level(level), m_Scripts(scripts)
    {
    }

    // With rect, the object's transform is a rect transform (a UI element's).
    GameObject& AddObject(const char* name, Transform* parent = nullptr, bool rect = false)
    {
        auto* gameObject = m_Level.Add<GameObject>(m_NextID++);
        gameObject->SetName(name);
        Transform* transform = rect ? m_Level.Add<UI::RectTransform>(m_NextID++) : m_Level.Add<Transform>(m_NextID++);
        gameObject->AttachComponentNoAwake(transform);
        if (parent != nullptr)
        {
            transform->SetParentInternal(parent);
            parent->GetChildrenInternal().push_back(transform);
        }
        m_Objects.push_back(gameObject);
        return *gameObject;
    }

    template <class T> T* AddComponent(GameObject& gameObject)
    {
        auto* component = m_Level.Add<T>(m_NextID++);
        gameObject.AttachComponentNoAwake(component);
        return component;
    }

    // The behaviour of the script of class T on the object, its managed instance
    // made so that its stored fields can be set; null when the script is missing.
    template <class T> T* AddBehaviour(GameObject& gameObject, const char* className)
    {
        MonoScript* script = FindScript(className);
        if (script == nullptr)
            return nullptr;
        auto* behaviour = m_Level.Add<MonoBehaviour>(m_NextID++);
        behaviour->SetScript(PPtr<MonoScript>(script));
        gameObject.AttachComponentNoAwake(behaviour);
        behaviour->RebuildScriptInstance(ri2var::ClassOf<T>(), nullptr, nullptr);
        return reinterpret_cast<T*>(behaviour->GetInstance());
    }

    // An asset's identifier, from the same run as the objects'.
    int64_t TakeID() { return m_NextID++; }
    FixtureFileBuilder& Level() { return m_Level; }

    // The object stays inactive when the others are activated.
    void LeaveInactive(GameObject& gameObject) { m_Inactive.push_back(&gameObject); }

    void ActivateAll()
    {
        for (GameObject* gameObject : m_Objects)
            if (std::find(m_Inactive.begin(), m_Inactive.end(), gameObject) == m_Inactive.end())
                gameObject->Activate();
    }

private:
    MonoScript* FindScript(const char* className)
    {
        for (MonoScript* script : m_Scripts)
            if (script->GetScriptClassName() == className)
                return script;
        return nullptr;
    }

    FixtureFileBuilder& m_Level;
    const std::vector<MonoScript*>& m_Scripts;
    std::vector<GameObject*> m_Objects;
    std::vector<GameObject*> m_Inactive;
    int64_t m_NextID = kFirstNovelObjectID;
};

// The engine's object holds the managers it looks for on itself; the message
// window's object is its child, where the window manager finds it.
GameObject& AddEngineObject(NovelSceneWriter& scene)
{
    using namespace Zurad;
    GameObject& engine = scene.AddObject("AdvEngine");
    scene.AddBehaviour<AdvEngine>(engine, "AdvEngine");
    scene.AddBehaviour<AdvDataManager>(engine, "AdvDataManager");
    scene.AddBehaviour<AdvScenarioPlayer>(engine, "AdvScenarioPlayer");
    scene.AddBehaviour<AdvPageController>(engine, "AdvPageController");
    // Texts show at once: a headless frame's time is the time it took to run.
    if (auto* config = scene.AddBehaviour<AdvConfig>(engine, "AdvConfig"))
        config->_sendCharWaitSecMax = 0;
    scene.AddBehaviour<AdvSelectionManager>(engine, "AdvSelectionManager");
    scene.AddBehaviour<AdvBacklogManager>(engine, "AdvBacklogManager");
    // Kept for this run only: every run starts from the same state.
    if (auto* systemSave = scene.AddBehaviour<AdvSystemSaveData>(engine, "AdvSystemSaveData"))
        systemSave->set_DontUseSystemSaveData(true);
    scene.AddBehaviour<AdvSaveManager>(engine, "AdvSaveManager");
    scene.AddBehaviour<AdvSelectionTimeLimit>(engine, "AdvSelectionTimeLimit");
    scene.AddBehaviour<AdvHeadlessSelectionView>(engine, "AdvHeadlessSelectionView");
    return scene.AddObject("MessageWindow", engine.GetTransform());
}

// ---- The message window drawn with UI ----

constexpr float kPanelPixelsPerUnit = 100.0f;
constexpr int32_t kFullRectSprite = 0;

// The panel's picture: a dark, slightly see-through fill inside a light frame.
SamplePicture PanelPicture()
{
    return SampleRoundedPicture(SampleRoundedLook{{20, 28, 56, 200}, {230, 230, 240, 240}, 6.0f, 2.0f});
}

// The rect transform's edges: anchors as fractions of the parent, offsets from them in units.
void Place(GameObject& element, Vector2f anchorMin, Vector2f anchorMax, Vector2f offsetMin, Vector2f offsetMax)
{
    auto* rect = static_cast<UI::RectTransform*>(element.GetTransform());
    rect->SetAnchorsRaw(anchorMin, anchorMax);
    // The pivot is the middle: the position is the offsets' middle, the size their difference.
    rect->SetAnchoredPositionRaw((offsetMin + offsetMax) * 0.5f);
    rect->SetSizeDeltaRaw(offsetMax - offsetMin);
}

GameObject& AddElement(NovelSceneWriter& scene, const char* name, GameObject& parent)
{
    GameObject& element = scene.AddObject(name, parent.GetTransform(), true);
    scene.AddComponent<UI::CanvasRenderer>(element);
    return element;
}

template <class T> T* ScriptingWrapper(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// The assets the window draws with: the panel's sliced sprite and DejaVu Sans.
struct MessageWindowAssets
{
    RovedEngine::Sprite* panel = nullptr;
    RovedEngine::Font* font = nullptr;
};

// A sliced sprite of the picture, its border kept unstretched.
Sprite* AddSlicedSprite(NovelSceneWriter& scene, const char* name, const SamplePicture& picture)
{
    Texture2D* texture = AddPixelTexture(scene.Level(), scene.TakeID(), name, picture, 1);
    if (texture == nullptr)
        return nullptr;
    auto* sprite = scene.Level().Add<Sprite>(scene.TakeID());
    sprite->SetName(name);
    sprite->Initialize(texture, Rectf{0, 0, float(kSampleRoundedSize), float(kSampleRoundedSize)}, Vector2f{0.5f, 0.5f}, 0,
                       kFullRectSprite, Vector4f{kSampleSlicedBorder, kSampleSlicedBorder, kSampleSlicedBorder, kSampleSlicedBorder},
                       kPanelPixelsPerUnit, -1);
    return sprite;
}

bool AddMessageWindowAssets(NovelSceneWriter& scene, MessageWindowAssets& assets)
{
    Sprite* sprite = AddSlicedSprite(scene, "Message Panel", PanelPicture());
    if (sprite == nullptr)
        return false;
    const DynamicFontIDs fontIDs{scene.TakeID(), scene.TakeID(), scene.TakeID(), scene.TakeID()};
    TextRenderingPrivate::Font* font = AddDejaVuSansFont(scene.Level(), fontIDs, "Message Font", kSampleFontSize);
    if (font == nullptr)
        return false;
    SetScriptingClassForClassID(ClassID::Sprite, ri2var::ClassOf<RovedEngine::Sprite>());
    SetScriptingClassForClassID(ClassID::Font, ri2var::ClassOf<RovedEngine::Font>());
    SetScriptingClassForClassID(ClassID::GameObject, ri2var::ClassOf<RovedEngine::GameObject>());
    assets.panel = ScriptingWrapper<RovedEngine::Sprite>(sprite);
    assets.font = ScriptingWrapper<RovedEngine::Font>(font);
    return true;
}

RovedEngine::UI::Image* AddPanelImage(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                                      RovedEngine::Color color, bool raycastTarget)
{
    auto* image = scene.AddBehaviour<RovedEngine::UI::Image>(element, "Image");
    if (image == nullptr)
        return nullptr;
    image->m_Sprite = assets.panel;
    image->m_Type = RovedEngine::UI::Image::Type::Sliced;
    image->m_Color = color;
    image->m_RaycastTarget = raycastTarget;
    return image;
}

// A text in DejaVu Sans with a dark outline; it takes no taps.
RovedEngine::UI::Text* AddOutlinedText(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                                       int32_t size, RovedEngine::TextAnchor alignment, RovedEngine::Color color)
{
    auto* text = scene.AddBehaviour<RovedEngine::UI::Text>(element, "Text");
    if (text == nullptr)
        return nullptr;
    text->m_FontData->m_Font = assets.font;
    text->m_FontData->m_FontSize = size;
    text->m_FontData->m_Alignment = alignment;
    text->m_Text = ri2var::StringNew("");
    text->m_Color = color;
    text->m_RaycastTarget = false;
    if (auto* outline = scene.AddBehaviour<RovedEngine::UI::Outline>(element, "Outline"))
        outline->m_EffectColor = RovedEngine::Color{0, 0, 0, 0.8f};
    return text;
}

// The panel over the bottom of the screen, the speaker's name at its top and the
// page's text below; the story's message window (below the engine's object, where
// the window manager finds it) fills them and hands on to the headless printer.
void AddMessagePanel(NovelSceneWriter& scene, GameObject& canvasObject, GameObject& window,
                     const MessageWindowAssets& assets)
{
    GameObject& panel = AddElement(scene, "MessagePanel", canvasObject);
    Place(panel, Vector2f(0, 0), Vector2f(1, 0), Vector2f(8, 8), Vector2f(-8, 112));
    AddPanelImage(scene, panel, assets, RovedEngine::Color{1, 1, 1, 1}, false);
    GameObject& speakerObject = AddElement(scene, "Speaker", panel);
    Place(speakerObject, Vector2f(0, 1), Vector2f(1, 1), Vector2f(14, -32), Vector2f(-14, -6));
    auto* speaker = AddOutlinedText(scene, speakerObject, assets, 18, RovedEngine::TextAnchor::MiddleLeft,
                                    RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f});
    GameObject& pageObject = AddElement(scene, "Page", panel);
    Place(pageObject, Vector2f(0, 0), Vector2f(1, 1), Vector2f(14, 8), Vector2f(-14, -34));
    auto* page = AddOutlinedText(scene, pageObject, assets, 20, RovedEngine::TextAnchor::UpperLeft,
                                 RovedEngine::Color{1, 1, 1, 1});

    GameObject& printerObject = scene.AddObject("MessagePrinter");
    auto* printer = scene.AddBehaviour<Zurad::AdvHeadlessMessageWindow>(printerObject, "AdvHeadlessMessageWindow");
    if (auto* view = scene.AddBehaviour<Sample::UiMessageWindow>(window, Sample::kUiMessageWindowClassName))
    {
        view->m_Panel = ScriptingWrapper<RovedEngine::GameObject>(&panel);
        view->m_Speaker = speaker;
        view->m_Page = page;
        view->m_Printer = printer;
    }
}

// The choices: a list over the screen's height that stacks a button for each
// choice, copied from an inactive template; both start inactive.
void AddChoiceList(NovelSceneWriter& scene, GameObject& canvasObject, const MessageWindowAssets& assets)
{
    GameObject& list = scene.AddObject("Choices", canvasObject.GetTransform(), true);
    Place(list, Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0, 0));
    scene.AddBehaviour<RovedEngine::UI::VerticalLayoutGroup>(list, "VerticalLayoutGroup");
    scene.LeaveInactive(list);

    GameObject& choice = AddElement(scene, "Choice", list);
    scene.LeaveInactive(choice);
    auto* background = AddPanelImage(scene, choice, assets, RovedEngine::Color{0.6f, 0.75f, 1.0f, 1.0f}, true);
    auto* button = scene.AddBehaviour<RovedEngine::UI::Button>(choice, "Button");
    if (button != nullptr)
        button->m_TargetGraphic = background;
    GameObject& label = AddElement(scene, "Label", choice);
    Place(label, Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0, 0));
    AddOutlinedText(scene, label, assets, 22, RovedEngine::TextAnchor::MiddleCenter, RovedEngine::Color{1, 1, 1, 1});

    if (auto* choices = scene.AddBehaviour<Sample::UiChoices>(canvasObject, Sample::kUiChoicesClassName))
    {
        choices->m_List = ScriptingWrapper<RovedEngine::GameObject>(&list);
        choices->m_Template = button;
    }
}

// ---- The title screen ----
//
// Built at run time from the UI's default controls over the story's canvas, from
// the sprites made here and the message window's font; the story waits for Start.

void AddTitleScreen(NovelSceneWriter& scene, GameObject& canvasObject, const MessageWindowAssets& assets)
{
    GameObject& object = scene.AddObject("TitleScreen");
    auto* title = scene.AddBehaviour<Sample::TitleScreen>(object, Sample::kTitleScreenClassName);
    if (title == nullptr)
        return;
    auto sprite = [&](const char* name, const SampleRoundedLook& look)
    {
        Sprite* made = AddSlicedSprite(scene, name, SampleRoundedPicture(look));
        return made != nullptr ? ScriptingWrapper<RovedEngine::Sprite>(made) : nullptr;
    };
    title->m_Canvas = ScriptingWrapper<RovedEngine::GameObject>(&canvasObject);
    title->m_StandardSprite = sprite("UI Standard", kSampleStandardLook);
    title->m_BackgroundSprite = sprite("UI Background", kSampleBackgroundLook);
    title->m_InputFieldSprite = sprite("UI Input Field", kSampleInputFieldLook);
    title->m_KnobSprite = sprite("UI Knob", kSampleKnobLook);
    title->m_Font = assets.font;
}

// The story's canvas: an overlay scaled to the screen against the player's
// default screen in points, the tap area over all of it, the message panel, the
// choices over both; the event system (on an object of its own) delivers the taps.
void AddStoryCanvas(NovelSceneWriter& scene, GameObject& window)
{
    GameObject& canvasObject = scene.AddObject("MessageCanvas", nullptr, true);
    scene.AddComponent<UI::Canvas>(canvasObject)->SetRenderMode(UI::Canvas::kScreenOverlay);
    if (auto* scaler = scene.AddBehaviour<RovedEngine::UI::CanvasScaler>(canvasObject, "CanvasScaler"))
    {
        scaler->m_ScaleMode = RovedEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->m_ReferenceResolution = RovedEngine::Vector2{667, 375};
        scaler->m_ScreenMatchMode = RovedEngine::UI::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->m_MatchWidthOrHeight = 0.5f;
    }
    scene.AddBehaviour<RovedEngine::UI::GraphicRaycaster>(canvasObject, "GraphicRaycaster");
    GameObject& tapArea = AddElement(scene, "TapArea", canvasObject);
    Place(tapArea, Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0, 0));
    scene.AddBehaviour<Sample::TapArea>(tapArea, Sample::kTapAreaClassName);
    MessageWindowAssets assets;
    if (AddMessageWindowAssets(scene, assets))
    {
        AddMessagePanel(scene, canvasObject, window, assets);
        AddChoiceList(scene, canvasObject, assets);
        AddTitleScreen(scene, canvasObject, assets);
    }

    GameObject& events = scene.AddObject("EventSystem");
    scene.AddBehaviour<RovedEngine::UI::EventSystem>(events, "EventSystem");
    scene.AddBehaviour<RovedEngine::UI::StandaloneInputModule>(events, "StandaloneInputModule");
}

// The screen fades of the story: a white square, larger than the view, in
// front of the story's pictures; its 2D node takes the fade's colour and alpha.
void AddScreenFader(NovelSceneWriter& scene)
{
    constexpr int32_t kSide = 4;
    constexpr int32_t kFullRectMesh = 0;
    constexpr int32_t kInFrontOfTheStory = 1000;
    SamplePicture white{kSide, kSide, std::vector<uint8_t>(size_t(kSide * kSide * 4), 255)};
    Texture2D* texture = AddPixelTexture(scene.Level(), scene.TakeID(), "Screen Fade", white, 0);
    if (texture == nullptr)
        return;
    auto* sprite = scene.Level().Add<Sprite>(scene.TakeID());
    sprite->SetName("Screen Fade");
    // One pixel to a unit: four units square, over the whole view.
    sprite->Initialize(texture, Rectf{0, 0, float(kSide), float(kSide)}, Vector2f{0.5f, 0.5f}, 0, kFullRectMesh,
                       Vector4f{}, 1.0f, -1);
    GameObject& fader = scene.AddObject("ScreenFader");
    auto* renderer = scene.AddComponent<SpriteRenderer>(fader);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, ReferenceBuiltinSpriteMaterial(scene.Level()));
    renderer->SetSprite(sprite->GetInstanceID());
    // The node hands its order to the renderer.
    if (auto* node = scene.AddBehaviour<Zurad::Node2D>(fader, "Node2D"))
        node->_localSortingOrder = kInFrontOfTheStory;
    scene.AddBehaviour<Zurad::AdvTransitionManager>(fader, "AdvTransitionManager");
}

void AddLauncher(NovelSceneWriter& scene)
{
    GameObject& object = scene.AddObject("AdvEngineLauncher");
    auto* launcher = scene.AddBehaviour<Zurad::AdvEngineLauncher>(object, "AdvEngineLauncher");
    if (launcher == nullptr)
        return;
    launcher->set_IsAutomaticBoot(true);
    // The title screen's Start begins the story (through the director).
    launcher->set_IsAutomaticStartGame(false);
    launcher->set_StartScenario(Zurad::Str("*Start"));
    launcher->set_ScenarioDataLoadType(1);
    launcher->set_ChapterUrl(Zurad::Str(std::string(kNovelFolder) + "/" + kChapterName + ".tsv"));
    launcher->set_ChapterVersion(-1);
    launcher->set_ResourceLocation(0);
    launcher->set_RootResourceDir(Zurad::Str(kNovelFolder));
}
} // namespace

const std::vector<BundleScript>& SampleNovelScripts()
{
    static const std::vector<BundleScript> scripts = []
    {
        std::vector<BundleScript> list;
        for (const char* className :
             {"AdvEngine", "AdvDataManager", "AdvScenarioPlayer", "AdvPageController", "AdvConfig",
              "AdvSelectionManager", "AdvBacklogManager", "AdvSystemSaveData", "AdvSaveManager",
              "AdvSelectionTimeLimit", "AdvHeadlessSelectionView", "AdvHeadlessMessageWindow", "AdvHeadlessUiManager",
              "SoundManager", "AdvEngineLauncher", "Node2D", "AdvTransitionManager"})
            list.push_back({"Zurad", className, 0, Zurad::kAdvAssemblyName});
        list.push_back({Sample::kSampleNamespace, Sample::kNovelDirectorClassName, 0, App::kAppAssemblyName});
        for (const char* className :
             {Sample::kTapAreaClassName, Sample::kUiMessageWindowClassName, Sample::kUiChoicesClassName,
              Sample::kTitleScreenClassName})
            list.push_back({Sample::kSampleNamespace, className, 0, App::kAppAssemblyName});
        for (const char* className : {"Image", "Text", "Outline", "Button", "VerticalLayoutGroup", "CanvasScaler",
                                      "GraphicRaycaster", "EventSystem", "StandaloneInputModule"})
            list.push_back({"RovedEngine.UI", className, 0, RovedEngine::UI::kUIAssemblyName});
        return list;
    }();
    return scripts;
}

void AddSampleNovelTexts(std::vector<std::pair<std::string, std::string>>& texts)
{
    std::string chapter = "Book\tVersion\n";
    for (const NovelSheet& sheet : NovelSheets())
    {
        texts.emplace_back(std::string(kNovelFolder) + "/" + sheet.name, sheet.text);
        chapter += std::string(sheet.name) + ".tsv\t0\n";
    }
    texts.emplace_back(std::string(kNovelFolder) + "/" + kChapterName, chapter);
}

bool AddSampleNovelSounds(std::vector<SampleSound>& sounds, std::string& error)
{
    return SampleNovelSounds(kNovelFolder, sounds, error);
}

void AddSampleNovelScene(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    // The framework's classes join the scripting runtime the sample's fields started.
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly);
    NovelSceneWriter scene(level, scripts);
    GameObject& window = AddEngineObject(scene);
    GameObject& ui = scene.AddObject("AdvUi");
    scene.AddBehaviour<Zurad::AdvHeadlessUiManager>(ui, "AdvHeadlessUiManager");
    GameObject& sound = scene.AddObject("SoundManager");
    scene.AddBehaviour<Zurad::SoundManager>(sound, "SoundManager");
    AddLauncher(scene);
    AddScreenFader(scene);
    AddStoryCanvas(scene, window);
    GameObject& director = scene.AddObject("NovelDirector");
    scene.AddBehaviour<Sample::NovelDirector>(director, Sample::kNovelDirectorClassName);
    scene.ActivateAll();
}

void AddSampleNovelPictures(std::vector<std::pair<std::string, SamplePicture>>& pictures)
{
    for (auto& picture : SampleNovelPictures(kNovelFolder))
        pictures.push_back(std::move(picture));
}

bool WriteSampleNovelInput(const std::string& bundleFolder, std::string& error)
{
    // Frames of the player's default screen (667x375 points, 60 frames a second):
    // a tap is a touch that lifts. First the title screen: a tap on the name field
    // opens the keyboard, "Alice" is typed and done, the text-speed slider's handle
    // is dragged from its middle, and Start is tapped after frame 60. The headless
    // screens keep a tap until the story waits for one, so taps may come early;
    // the second one, low on the screen, takes the second choice. The choice's shake
    // then holds the story for half a second of real time: the third tap comes 1,000
    // frames later, so that its click is printed after the shake's end even when the
    // frames of an undrawn scene free-run ten times as fast as the few milliseconds
    // each they take here.
    static const char kInput[] = "# The sample novel's taps: <frame> began|moved|ended <finger> <x> <y> (points)\n"
                                 "# The title screen\n"
                                 "10 began 1 333 140\n11 ended 1 333 140\n"
                                 "20 type Alice\n25 keyboard-done\n"
                                 "30 began 1 333 200\n32 moved 1 360 200\n34 moved 1 389 200\n"
                                 "35 ended 1 389 200\n"
                                 "90 began 1 333 280\n91 ended 1 333 280\n"
                                 "# The story\n"
                                 "180 began 1 333 100\n181 ended 1 333 100\n"
                                 "300 began 1 333 300\n301 ended 1 333 300\n"
                                 "1320 began 1 333 100\n1321 ended 1 333 100\n"
                                 "1440 began 1 333 100\n1441 ended 1 333 100\n"
                                 "1560 began 1 333 100\n1561 ended 1 333 100\n";
    const std::string path = bundleFolder + "/" + kSampleNovelInputFile;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kInput;
    if (!out.flush())
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

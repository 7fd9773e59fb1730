#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SampleNovelScene.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSceneWriter.h"
#include "Tools/SampleData/SampleSounds.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/Effect/AdvTransitionManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Extra/AdvDebugLogCommand.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/NovelText/LineBreakRules.h"
#include "Game/ADV/NovelText/NovelText.h"
#include "Game/ADV/NovelText/RichOutline.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Screens/UiBoot.h"
#include "Game/ADV/Screens/UiConfig.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiSoundRoom.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Game/ADV/UILib/BackgroundRaycaster.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/ADV/Views/AdvViews.h"
#include "Game/App/AppAssembly.h"
#include "Game/App/AppText.h"
#include "Game/App/Story/ChatLog.h"
#include "Game/App/Story/ScenarioHooks.h"
#include "Game/App/Story/StoryTranscript.h"
#include "Game/Marot2D/Adv/AdvAssembly.h"
#include "Game/Marot2D/Adv/Marot2DObject.h"
#include "Game/Marot2D/Marot2DVocabulary.h"
#include "Game/Sample/ChoiceCountdown.h"
#include "Game/Sample/NovelDirector.h"
#include "Game/Sample/NovelTranscript.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/Sprite.h"
#include "Managed/Engine/Texture2D.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/Core/MeshEffects.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/Marot2D/SampleCharacter.h"
#include "Tools/NovelText/NovelTextScene.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// The sample's visual novel: its sheets are texts of the resource folders (read
// by the asset-file manager when the launcher boots the chapter), and level0
// holds the engine object with its managers, the launcher, the story's views, the
// template screens (SampleNovelScreens.cpp) and the director. The story:
//
//   *Start   the morning's music begins; the student (a Marot2D character)
//            waves, a debug-log row notes it, she greets, voiced, her mouth
//            following the voice (courage shown through an entity), then two
//            choices with a 10 s time limit; "Go alone" adds 1 to courage
//   *Wait    the friend comes along; the music fades out; the end
//   *Alone   the student smiles; the device vibrates; a subroutine call to *Diary; the friend's
//            line if courage >= 1; a tap on the friend (a clickable character)
//   *Together the friend smiles; the story hook's flag set; courage set to 5,
//            and once the reader has tapped its line, a message to the
//            director, which saves slot 1 (with the flag's record, the screen
//            as its thumbnail and that line as its text); the flag cleared; a
//            second message, at which the director loads slot 1 (the flag is
//            back). The loaded page jumps to the end, since "loaded" (kept for
//            the installation, not in the slot) is then true.
//   *End     the scene the gallery replays: the story hook logs its line and
//            holds the story 2.5 s; the letter, an event picture the CG
//            gallery then shows as seen; the music fades out (0.5 s); the end

namespace sample_novel
{
constexpr const char* kNovelFolder = kNovelResourceFolder;
constexpr const char* kChapterName = kNovelChapterName;
// The object of the story's hooks into the app (App.SendMessageByName).
constexpr char kStoryHooksName[] = "Story";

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
// The room fades in at the start; the student stands on the left, waves and
// later smiles (an expression of her Marot2D character), the friend joins on the
// right, shakes and changes to his second pattern in a cross-fade; the end fades
// to black. Pictures: SampleNovelPictures.h; the student: Tools/Marot2D; the
// story's camera: SampleNovelBundle.cpp.

// A layer holds one character: each stands in a layer of its own.
constexpr const char* kStudentLayer = "Left";
constexpr const char* kFriendLayer = "Right";
constexpr const char* kStudentX = "-300";
constexpr const char* kFriendX = "300";
constexpr const char* kCrossFadeSeconds = "2";

// The student is the Marot2D sample character: her graphic is its model
// description, in the Marot2D folder, drawn a little larger than its canvas and
// raised a little (her shoulders show above the message panel, her body reaches
// past the screen's lower edge); her greeting pattern names the greeting motion
// (both patterns show the one character). The friend is a 2D sprite in two
// patterns as high as the screen. Positions are pixels of the 1334 x 750 design.
constexpr const char* kStudentFolder = "student";
constexpr const char* kStudentScale = "1.05";
constexpr const char* kStudentPivot = "y=0.38";
constexpr const char* kGreetingMotion = "greeting";
// At the greeting's end a random idle motion follows.
constexpr const char* kGreetingPlayType = "Random";

std::string StudentRow(const char* pattern, const char* nameText)
{
    return std::string("Student\t") + pattern + "\t" + nameText + "\t" + kStudentFolder + "/" +
           marot2d::kSampleDescriptionFile + "\t" + Marot2D::Vocabulary::kFileType + "\t" + kStudentScale + "\t" +
           kStudentPivot + "\n";
}

std::string CharacterSheet()
{
    return "Character\tPattern\tNameText\tFileName\tFileType\tScale\tPivot\n" + StudentRow("", "Student") +
           StudentRow(kGreetingMotion, "") +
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

// The room, and the two event pictures of the CG gallery with their thumbnails:
// the letter the story shows, the sunset it never does (so the gallery keeps it
// locked).
std::string TextureSheet()
{
    return "Label\tType\tFileName\tThumbnail\n"
           "room\tBg\troom.png\t\n"
           "letter\tEvent\tletter.png\tletter.png\n"
           "sunset\tEvent\tsunset.png\tsunset.png\n";
}

// The scene gallery replays the story's last scene, once it was read to its end.
std::string SceneGallerySheet()
{
    return "ScenarioLabel\tTitle\tThumbnail\n"
           "*End\tThe letter\tscene_letter.png\n";
}

// The page's text stays and the page goes on once it is tapped.
std::string SaysAndGoesOn(const char* character, const char* text)
{
    return Row("", {character, "", "", "", "", "", "", "Input"}, text);
}

// The event picture (CG) fades in over the room; the characters fade out.
std::string ShowsEventPicture(const char* label)
{
    return Row("BgEvent", {label, "", "", "", "", "1"});
}

std::string RoomFadesIn()
{
    return Row("Bg", {"room", "", "", "", "", "2"});
}

// A character drawn without a line: in its pattern, in the layer and at X
// (pixels) when given, over the fade time when given. For the Marot2D student
// the pattern is a motion, the fifth column its play type and a fourth column
// that is not a number an expression.
std::string Shows(const char* character, const char* pattern, const char* layer, const char* x,
                  const char* fadeSeconds = "", const char* fifth = "")
{
    return Row("", {character, pattern, layer, x, fifth, fadeSeconds});
}

std::string Notes(const char* text)
{
    return Row("DebugLog", {}, text);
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
        // The sound room lists the tracks with a title.
        {"Sound", "Label\tType\tFileName\tStreaming\tTitle\n"
                  "morning\tBgm\tmorning\t\tmorning\n"},
        {"SceneGallery", SceneGallerySheet()},
        {"Main", Scenario({
                     Row(kSampleNovelStartLabel, {}),
                     Row("Bgm", {"morning"}),
                     RoomFadesIn(),
                     Shows("Student", kGreetingMotion, kStudentLayer, kStudentX, "", kGreetingPlayType),
                     Notes("debug log: the student greets the morning"),
                     Says("Student", "Good morning. Courage is &courage.", "student_0001"),
                     Row("Selection", {"*Wait"}, "Wait for my friend"),
                     Row("Selection", {"*Alone", "", "courage+=1"}, "Go alone"),
                     Row("*Wait", {}),
                     Says("Friend", "There you are. Let us go together."),
                     StopMusic(),
                     Row("EndScenario", {}),
                     Row("*Alone", {}),
                     Shows("Student", "", "", marot2d::kSampleSmileExpression),
                     Row("Vibrate", {}),
                     Row("SendMessage", {"Shake"}),
                     Row("JumpSubroutine", {"*Diary"}),
                     Row("If", {"courage>=1"}),
                     Shows("Friend", "", kFriendLayer, kFriendX),
                     Says("Friend", "You came. Courage is &courage."),
                     Shakes("Friend"),
                     Row("EndIf", {}),
                     // The reader taps the friend, a clickable character, to go on; he
                     // smiles then (his cross-fade comes after the tap, so that the tap
                     // meets his one picture, not the one fading out).
                     Row("SelectionClick", {"*Together", "", "", "Friend"}),
                     Row("*Together", {}),
                     Shows("Friend", "smile", "", "", kCrossFadeSeconds),
                     Row("Jump", {"*End", "loaded"}),
                     Row("SendMessageByName", {kStoryHooksName, "SetFlagFromArgument", "true"}),
                     Row("Param", {"courage=5"}),
                     SaysAndGoesOn("Student", "Courage is &courage now."),
                     Row("SendMessage", {"Save"}),
                     Row("SendMessageByName", {kStoryHooksName, "SetFlagFromArgument", "false"}),
                     Row("Param", {"loaded=true"}),
                     Row("SendMessage", {"Load"}),
                     Row("*End", {}),
                     Row("SendMessageByName", {kStoryHooksName, "LogFixedText"}),
                     Row("SendMessageByName", {kStoryHooksName, "WaitForArgument", "2.5"}),
                     ShowsEventPicture("letter"),
                     Says("Student", "I wrote you a letter."),
                     StopMusic(),
                     FadesToBlack(),
                     Row("EndSceneGallery", {}),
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

// The engine's object holds the managers it looks for on itself. The views'
// canvas is its child, so that the message window manager finds the window views
// among its descendants (the graphic manager's layers are made beside it).
GameObject& AddEngineObject(NovelSceneWriter& scene)
{
    using namespace Zurad;
    GameObject& engine = scene.AddObject("AdvEngine");
    scene.AddBehaviour<AdvEngine>(engine, "AdvEngine");
    scene.AddBehaviour<AdvDataManager>(engine, "AdvDataManager");
    scene.AddBehaviour<AdvScenarioPlayer>(engine, "AdvScenarioPlayer");
    scene.AddBehaviour<AdvPageController>(engine, "AdvPageController");
    scene.AddBehaviour<AdvConfig>(engine, "AdvConfig");
    scene.AddBehaviour<AdvSelectionManager>(engine, "AdvSelectionManager");
    scene.AddBehaviour<AdvBacklogManager>(engine, "AdvBacklogManager");
    // The installation's record (the settings, the pages read, the pictures seen
    // and the scenes finished) is read at the start and written when the
    // settings close and at the quit, beside the save slots.
    scene.AddBehaviour<AdvSystemSaveData>(engine, "AdvSystemSaveData");
    // Thumbnails of the 16:9 screen, as the save screen's slots show them.
    if (auto* saves = scene.AddBehaviour<AdvSaveManager>(engine, "AdvSaveManager"))
        saves->get_Setting()->set_CaptureSize(256, 144);
    // Only a novel that asks for it takes a choice the reader has not made in time.
    const float timeLimit = NovelSceneSource().choiceTimeLimit;
    if (timeLimit > 0)
        if (auto* limit = scene.AddBehaviour<AdvSelectionTimeLimit>(engine, "AdvSelectionTimeLimit"))
            limit->set_LimitTime(timeLimit);
    // The story's debug-log rows, and its Marot2D characters (with the settings they share).
    scene.AddBehaviour<AdvDebugLogCommandComponent>(engine, "AdvDebugLogCommandComponent");
    scene.AddBehaviour<Marot2D::Marot2DForZurad>(engine, "Marot2DForZurad");
    return engine;
}

// ---- The template's messages ----

// The texts of the framework's numbered messages (the dialogs' questions and
// buttons, the debug menu's titles, the download screen's lines, the errors the
// log shows), keyed by their names: without them every message shows its key.
// "{0}", "{1}" stand for the message's details.
constexpr const char kTemplateLanguageSheet[] =
    "Key\tEnglish\n"
    "// Dialogs and screens\n"
    "Yes\tYes\n"
    "No\tNo\n"
    "Ok\tOK\n"
    "Retry\tRetry\n"
    "QuitQuestion\tQuit the game?\n"
    "DebugInfoTitle\tInfo\n"
    "DebugLogTitle\tLog\n"
    "DebugCommandTitle\tCommands\n"
    "Downloading\tDownloading...\n"
    "DownloadCount\t{0} of {1} files\n"
    "DownloadFinished\tDownload finished\n"
    "OfflineQuestion\tThere is no network connection. Try again?\n"
    "// The library's errors\n"
    "InvalidArgument\tInvalid argument: {0}\n"
    "UnknownVersion\tUnknown data version {0}\n"
    "ColorParseError\t\"{0}\" is not a colour\n"
    "SpriteHasMipmaps\tThe sprite's texture {0} has mipmaps\n"
    "CellReadFailed\tThe cell of the column {0} cannot be read\n"
    "CellIndexError\tThere is no cell {0}\n"
    "CellParseError\tThe cell {0} (\"{1}\") cannot be read\n"
    "HeaderRowOutOfRange\tThe header row {0} is outside the sheet {1}\n"
    "ColumnNotFound\tThere is no column {0} in the sheet {1}\n"
    "TweenNotEndlessLoop\tThe tween is not an endless loop\n"
    "FileWriteFailed\t{0} cannot be written: {1}\n"
    "FileReadFailed\t{0} cannot be read: {1}\n"
    "AssetReferenceWithoutUse\tA file is referenced but not in use\n"
    "AssetNullReferenceRemoved\tA removed reference to a file was empty\n"
    "AssetNotLoaded\tThe file is not loaded: \n"
    "AssetLoadFlagsAfterLoadStart\tA file's load flags cannot change once its loading began\n"
    "AssetVersionAfterLoadStart\tA file's version cannot change once its loading began: \n"
    "SystemDialogMissing\tThe scene has a second system UI\n"
    "AssetManagerMissing\tThe scene has no asset file manager\n"
    "UndeclaredParameter\tThe parameter {0} is not declared\n"
    "ExpressionNotBool\tThe expression is not true or false\n"
    "ExpressionStructureError\tThe expression is malformed\n"
    "PivotParseError\t\"{0}\" is not a pivot\n"
    "NovelTextParseError\tThe text names a value, but nothing gives values\n"
    "TextValueMissing\tThe text's value {0} is missing\n"
    "AssignmentRefused\t{1} cannot be assigned to {0}\n"
    "OperatorNotApplicable\tThe operator {0} does not apply to these values\n"
    "// The scenario's errors\n"
    "DuplicateLabel\tThe label {0} is defined twice in {1}\n"
    "LabelNotLoaded\tThe label {0} is not loaded\n"
    "UnknownSettingSheet\t{0} is no setting sheet\n"
    "ElseIfWithoutIf\tElseIf without If: {0}\n"
    "ElseWithoutIf\tElse without If\n"
    "EndIfWithoutIf\tEndIf without If\n"
    "UnknownCommand\tUnknown command\n"
    "NotScenarioLabel\t{0} is not a scenario label\n"
    "EffectTargetMissing\tThe effect's target {0} is missing\n"
    "GallerySceneAlreadyPending\tThe gallery scene {0} is still open when {1} begins\n"
    "NoGallerySceneToClose\tNo gallery scene is open\n";

// The project's settings, found through their boot component: the language
// manager with the template's messages (in English, its default language,
// whatever the device's).
void AddProjectSettings(NovelSceneWriter& scene)
{
    using namespace Zurad;
    auto* language = scene.AddScriptAsset<LanguageManager>("LanguageManager", "Language Manager");
    auto* settings = scene.AddScriptAsset<CustomProjectSetting>("CustomProjectSetting", "Project Settings");
    if (language == nullptr || settings == nullptr)
        return;
    language->AddLanguageSheet(ri2var::StringNew("TemplateMessages"), ri2var::StringNew(kTemplateLanguageSheet));
    settings->set_LanguageManager(language);
    GameObject& boot = scene.AddObject("ProjectSettings");
    if (auto* holder = scene.AddBehaviour<BootCustomProjectSetting>(boot, "BootCustomProjectSetting"))
        holder->set_CustomProjectSetting(settings);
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
    // The novel's text is drawn texel to pixel: packed without padding, a glyph's
    // quad reaches only half a texel past it, into the free texel kept after
    // each glyph, instead of a whole transparent ring round it.
    font->m_CharacterPadding = 0;
    font->m_CharacterSpacing = 1;
    SetScriptingClassForClassID(ClassID::Sprite, ri2var::ClassOf<RovedEngine::Sprite>());
    SetScriptingClassForClassID(ClassID::Font, ri2var::ClassOf<RovedEngine::Font>());
    SetScriptingClassForClassID(ClassID::GameObject, ri2var::ClassOf<RovedEngine::GameObject>());
    SetScriptingClassForClassID(ClassID::RectTransform, ri2var::ClassOf<RovedEngine::RectTransform>());
    SetScriptingClassForClassID(ClassID::CanvasGroup, ri2var::ClassOf<RovedEngine::CanvasGroup>());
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

// ---- The story's views ----
//
// A world-space canvas of the 16:9 design (1334 x 750 pixels, the player's default
// screen) drawn by a letter-box camera of its own, far to the side of the room's
// camera, which therefore never sees it. On it, under the engine's object: the UI
// manager over a transparent full-screen input area, the message window (novel
// text, name, page-end icon, backlog button), the choices, the backlog; beside it
// the system UI. Copied items come from active templates under an inactive holder.

// A stored call on the event: the method of the target, without arguments or
// with the event's own (a toggle's state, a slider's value).
void Listen(RovedEngine::PersistentEventBase* event, RovedEngine::Object* target, const char* method,
            RovedEngine::ListenerArgumentKind kind)
{
    if (event == nullptr || target == nullptr)
        return;
    auto* listener = ri2var::New<RovedEngine::SerializedListener>();
    listener->m_TargetObject = target;
    listener->m_Method = ri2var::StringNew(method);
    listener->m_ArgumentKind = kind;
    event->m_SerializedListeners->m_Entries->Add(listener);
}

// A stored call of the button's click: the method of the target, without arguments.
void ListenToClick(RovedEngine::UI::Button* button, RovedEngine::Object* target, const char* method)
{
    if (button != nullptr)
        Listen(button->get_onClick(), target, method, RovedEngine::ListenerArgumentKind::NoArguments);
}

ButtonLook AddButtonLook(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                         const char* label, RovedEngine::Color color)
{
    ButtonLook look;
    look.background = AddPanelImage(scene, element, assets, color, true);
    GameObject& labelObject = AddElement(scene, "Label", element);
    Place(labelObject, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    look.label = AddOutlinedText(scene, labelObject, assets, 32, RovedEngine::TextAnchor::MiddleCenter,
                                 RovedEngine::Color{1, 1, 1, 1});
    if (look.label != nullptr)
        look.label->m_Text = ri2var::StringNew(label);
    return look;
}

// The button itself, tinting its picture; its click is given its target
// (ListenToClick) once that is made.
RovedEngine::UI::Button* AddButtonBehaviour(NovelSceneWriter& scene, GameObject& element, const ButtonLook& look)
{
    auto* button = scene.AddBehaviour<RovedEngine::UI::Button>(element, "Button");
    if (button == nullptr)
        return nullptr;
    button->m_TargetGraphic = look.background;
    return button;
}

// A novel text in the window's font: a page's text, its reveal and its click areas.
Zurad::NovelText* AddNovelText(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                               const StoryViews& views, int32_t size)
{
    auto* generator = scene.AddBehaviour<Zurad::NovelTextGenerator>(element, "NovelTextGenerator");
    auto* text = scene.AddBehaviour<Zurad::NovelText>(element, "NovelText");
    if (generator == nullptr || text == nullptr)
        return nullptr;
    generator->lineBreakRules = views.rules;
    text->m_FontData->m_Font = assets.font;
    text->m_FontData->m_FontSize = size;
    // Lines far enough apart for ruby over a second line, as roved-novel-text lays them out.
    text->m_FontData->m_LineSpacing = kMessageLineSpacing;
    text->m_Text = ri2var::StringNew("");
    text->m_Color = RovedEngine::Color{1, 1, 1, 1};
    text->m_RaycastTarget = false;
    return text;
}

// The camera and the canvas it draws, placed once everything is active.
void AddViewCanvas(NovelSceneWriter& scene, GameObject& engine, StoryViews& views)
{
    GameObject& cameraObject = scene.AddObject("UiCamera");
    auto* camera = scene.AddComponent<Camera>(cameraObject);
    camera->SetOrthographic(true);
    const NovelSource& source = NovelSceneSource();
    camera->SetOrthographicSize(float(source.screenHeight) / float(2 * kPixelsToUnits));
    camera->SetClearFlags(Camera::kClearDepthOnly);
    camera->SetDepth(1);
    camera->SetEnabled(!SampleCameraDisabled());
    views.camera = &cameraObject;
    if ((views.letterBox = scene.AddBehaviour<Zurad::LetterBoxCamera>(cameraObject, "LetterBoxCamera")))
    {
        views.letterBox->width = source.screenWidth;
        views.letterBox->height = source.screenHeight;
        views.letterBox->pixelsToUnits = kPixelsToUnits;
    }
    GameObject& canvasObject = scene.AddObject("StoryViews", engine.GetTransform(), true);
    auto* canvas = scene.AddComponent<UI::Canvas>(canvasObject);
    canvas->SetRenderMode(UI::Canvas::kWorld);
    canvas->SetCamera(camera);
    auto* rect = static_cast<UI::RectTransform*>(canvasObject.GetTransform());
    rect->SetSizeDeltaRaw(Vector2f{float(source.screenWidth), float(source.screenHeight)});
    // A rect transform under a plain transform stands at its anchored position.
    rect->SetAnchoredPositionRaw(Vector2f{kViewsX, 0.0f});
    scene.AddBehaviour<Zurad::LetterBoxCanvasScaler>(canvasObject, "LetterBoxCanvasScaler");
    scene.AddBehaviour<RovedEngine::UI::GraphicRaycaster>(canvasObject, "GraphicRaycaster");
    views.canvas = &canvasObject;
    views.templates = &scene.AddObject("Templates", canvasObject.GetTransform(), true);
    scene.LeaveInactive(*views.templates);
    views.rules = scene.AddScriptAsset<Zurad::LineBreakRules>("LineBreakRules", "Line Break Rules");
}

// What a tap meets in the story camera's view: the clickable pictures (the 2D
// colliders a click event adds), then, below everything, the full-screen input
// area. The camera is below the views' camera, so the views' buttons come first.
void AddStoryRaycasters(NovelSceneWriter& scene, GameObject& storyCamera, StoryViews& views)
{
    scene.AddBehaviour<RovedEngine::UI::Physics2DRaycaster>(storyCamera, "Physics2DRaycaster");
    if ((views.background = scene.AddBehaviour<Zurad::BackgroundRaycaster>(storyCamera, "BackgroundRaycaster")))
        views.background->set_LetterBoxCamera(views.letterBox);
}

// The panel over the bottom of the screen: the speaker's name at its top, the
// page's text below with the page-end icon that follows it, the backlog button.
void AddMessageWindowView(NovelSceneWriter& scene, GameObject& windows, const MessageWindowAssets& assets,
                          StoryViews& views)
{
    GameObject& window = scene.AddObject("MessageWindow", windows.GetTransform(), true);
    Place(window, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    GameObject& panel = AddElement(scene, "Panel", window);
    Place(panel, Vector2f{0, 0}, Vector2f{1, 0}, Vector2f{16, 16}, Vector2f{-16, 224});
    // The configured transparency is the backdrop's: the text over it stays whole.
    GameObject& backdrop = AddElement(scene, "Backdrop", panel);
    Place(backdrop, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    auto* group = scene.AddComponent<UI::CanvasGroup>(backdrop);
    AddPanelImage(scene, backdrop, assets, RovedEngine::Color{1, 1, 1, 1}, false);
    GameObject& nameObject = AddElement(scene, "Name", panel);
    Place(nameObject, Vector2f{0, 1}, Vector2f{1, 1}, Vector2f{28, -64}, Vector2f{-200, -12});
    auto* name = AddOutlinedText(scene, nameObject, assets, 36, RovedEngine::TextAnchor::MiddleLeft,
                                 RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f});
    GameObject& textObject = AddElement(scene, "Text", panel);
    Place(textObject, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{28, 16}, Vector2f{-28, -68});
    auto* text = AddNovelText(scene, textObject, assets, views, 40);
    // A dark rim round every glyph: the text stays readable over a light picture
    // however see-through the reader makes the window.
    if (auto* outline = scene.AddBehaviour<Zurad::RichOutline>(textObject, "RichOutline"))
    {
        outline->m_EffectColor = RovedEngine::Color{0, 0, 0, 0.9f};
        outline->m_EffectDistance = RovedEngine::Vector2{2.5f, 2.5f};
        // Eight copies round the glyphs close the rim at this distance and draw half the pixels of the default's.
        outline->set_CopyCount(8);
    }
    GameObject& icon = AddElement(scene, "PageEnd", textObject);
    Place(icon, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-12, -12}, Vector2f{12, 12});
    // The window stands the icon at the text's end position (after the last
    // glyph's advance, on its baseline): its pivot is its lower left corner, a
    // quarter of its width before it, so that it follows the full stop with a gap.
    static_cast<UI::RectTransform*>(icon.GetTransform())->SetPivotRaw(Vector2f{-0.25f, 0.0f});
    AddPanelImage(scene, icon, assets, RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f}, false);
    scene.LeaveInactive(icon);
    GameObject& backlogButton = AddElement(scene, "BacklogButton", panel);
    Place(backlogButton, Vector2f{1, 1}, Vector2f{1, 1}, Vector2f{-176, -60}, Vector2f{-24, -12});
    const ButtonLook look = AddButtonLook(scene, backlogButton, assets, "Log", RovedEngine::Color{0.6f, 0.75f, 1.0f, 1.0f});
    auto* button = AddButtonBehaviour(scene, backlogButton, look);
    auto* view = scene.AddBehaviour<Zurad::AdvMessageWindowView>(window, "AdvMessageWindowView");
    if (view == nullptr || text == nullptr)
        return;
    view->set_Parts(text, name, ScriptingWrapper<RovedEngine::GameObject>(&panel),
                    ScriptingWrapper<RovedEngine::CanvasGroup>(group));
    view->set_Icons(nullptr, ScriptingWrapper<RovedEngine::GameObject>(&icon));
    ListenToClick(button, view, "OnTapBacklog");
    views.window = view;
}

// A scroll view filling its parent (less the margins) whose content is a column
// laid out from the top by an align group; the list view copies the item template.
Zurad::ListView* AddColumnList(NovelSceneWriter& scene, GameObject& parent, const char* name, Vector2f anchorMin,
                               Vector2f anchorMax, Vector2f offsetMin, Vector2f offsetMax, float space, bool center,
                               RovedEngine::GameObject* item)
{
    GameObject& list = scene.AddObject(name, parent.GetTransform(), true);
    Place(list, anchorMin, anchorMax, offsetMin, offsetMax);
    GameObject& content = scene.AddObject("Content", list.GetTransform(), true);
    Place(content, Vector2f{0, 1}, Vector2f{1, 1}, Vector2f{0, -10}, Vector2f{0, 0});
    static_cast<UI::RectTransform*>(content.GetTransform())->SetPivotRaw(Vector2f{0.5f, 1.0f});
    if (auto* column = scene.AddBehaviour<Zurad::VerticalAlignGroup>(content, "VerticalAlignGroup"))
    {
        column->isAutoResize = true;
        column->space = space;
    }
    auto* scroll = scene.AddBehaviour<RovedEngine::UI::ScrollRect>(list, "ScrollRect");
    auto* view = scene.AddBehaviour<Zurad::ListView>(list, "ListView");
    if (scroll == nullptr || view == nullptr)
        return nullptr;
    scroll->m_Content = ScriptingWrapper<RovedEngine::RectTransform>(content.GetTransform());
    scroll->m_Horizontal = false;
    scroll->m_MovementType = RovedEngine::UI::ScrollRect::MovementType::Clamped;
    view->scrollType = 1;
    view->centerContent = center;
    view->itemPrefab = item;
    return view;
}

// The choices: a centred column of buttons made from a template.
void AddSelectionView(NovelSceneWriter& scene, GameObject& ui, const MessageWindowAssets& assets, StoryViews& views)
{
    GameObject& choice = AddElement(scene, "Choice", *views.templates);
    Place(choice, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-400, -60}, Vector2f{400, 60});
    const ButtonLook look = AddButtonLook(scene, choice, assets, "", RovedEngine::Color{0.6f, 0.75f, 1.0f, 1.0f});
    AddButtonBehaviour(scene, choice, look);
    if (auto* item = scene.AddBehaviour<Zurad::AdvSelectionItemView>(choice, "AdvSelectionItemView"))
        item->set_Text(look.label);
    GameObject& selection = scene.AddObject("Selection", ui.GetTransform(), true);
    Place(selection, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    // Of a fixed size (the list centres by its size), above the message window.
    AddColumnList(scene, selection, "Choices", Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-450, -151},
                  Vector2f{450, 375}, 24, true, ScriptingWrapper<RovedEngine::GameObject>(&choice));
    views.selection = scene.AddBehaviour<Zurad::AdvSelectionView>(selection, "AdvSelectionView");
    // The seconds a timed choice has left, at the top right, clear of the choices.
    GameObject& countdown = AddElement(scene, "Countdown", selection);
    Place(countdown, Vector2f{1, 1}, Vector2f{1, 1}, Vector2f{-240, -84}, Vector2f{-24, -24});
    auto* text = AddOutlinedText(scene, countdown, assets, 40, RovedEngine::TextAnchor::MiddleRight,
                                 RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f});
    if ((views.countdown = scene.AddBehaviour<Sample::ChoiceCountdown>(countdown, Sample::kChoiceCountdownClassName)))
        views.countdown->m_Text = text;
}

// The backlog over the whole screen: a dark sheet, the column of entries (newest
// first) and the back button.
void AddBacklogView(NovelSceneWriter& scene, GameObject& ui, const MessageWindowAssets& assets, StoryViews& views)
{
    GameObject& entry = AddElement(scene, "Entry", *views.templates);
    Place(entry, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-560, -70}, Vector2f{560, 70});
    auto* background = AddPanelImage(scene, entry, assets, RovedEngine::Color{0.8f, 0.8f, 0.9f, 1.0f}, true);
    if (auto* button = scene.AddBehaviour<RovedEngine::UI::Button>(entry, "Button"))
        button->m_TargetGraphic = background;
    GameObject& entryName = AddElement(scene, "Name", entry);
    Place(entryName, Vector2f{0, 1}, Vector2f{1, 1}, Vector2f{24, -52}, Vector2f{-90, -8});
    auto* name = AddOutlinedText(scene, entryName, assets, 30, RovedEngine::TextAnchor::MiddleLeft,
                                 RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f});
    GameObject& entryText = AddElement(scene, "Text", entry);
    Place(entryText, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{24, 8}, Vector2f{-24, -52});
    auto* text = AddNovelText(scene, entryText, assets, views, 32);
    GameObject& voiceIcon = AddElement(scene, "Voice", entry);
    Place(voiceIcon, Vector2f{1, 1}, Vector2f{1, 1}, Vector2f{-72, -48}, Vector2f{-32, -8});
    AddPanelImage(scene, voiceIcon, assets, RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f}, false);
    if (auto* item = scene.AddBehaviour<Zurad::AdvBacklogItemView>(entry, "AdvBacklogItemView"))
        item->set_Parts(text, name, ScriptingWrapper<RovedEngine::GameObject>(&voiceIcon));

    GameObject& backlog = AddElement(scene, "Backlog", ui);
    Place(backlog, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    AddPanelImage(scene, backlog, assets, RovedEngine::Color{0.1f, 0.1f, 0.2f, 0.9f}, true);
    scene.LeaveInactive(backlog);
    Zurad::ListView* list =
        AddColumnList(scene, backlog, "Entries", Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{80, 40}, Vector2f{-80, -120},
                      16, false, ScriptingWrapper<RovedEngine::GameObject>(&entry));
    GameObject& back = AddElement(scene, "BackButton", backlog);
    Place(back, Vector2f{1, 1}, Vector2f{1, 1}, Vector2f{-220, -100}, Vector2f{-40, -24});
    const ButtonLook look = AddButtonLook(scene, back, assets, "Back", RovedEngine::Color{0.6f, 0.75f, 1.0f, 1.0f});
    auto* button = AddButtonBehaviour(scene, back, look);
    views.backlog = scene.AddBehaviour<Zurad::AdvBacklogView>(backlog, "AdvBacklogView");
    if (views.backlog == nullptr)
        return;
    views.backlog->set_ListView(list);
    ListenToClick(button, views.backlog, "Back");
}

// A dialog of one to three buttons over the middle of the screen, hidden.
template <class Dialog>
Dialog* AddDialog(NovelSceneWriter& scene, GameObject& parent, const MessageWindowAssets& assets, const char* name,
                  int32_t buttons, const char* className)
{
    GameObject& dialog = AddElement(scene, name, parent);
    Place(dialog, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-420, -160}, Vector2f{420, 160});
    AddPanelImage(scene, dialog, assets, RovedEngine::Color{1, 1, 1, 1}, true);
    scene.LeaveInactive(dialog);
    GameObject& messageObject = AddElement(scene, "Message", dialog);
    Place(messageObject, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{24, 96}, Vector2f{-24, -24});
    auto* message = AddOutlinedText(scene, messageObject, assets, 32, RovedEngine::TextAnchor::MiddleCenter,
                                    RovedEngine::Color{1, 1, 1, 1});
    std::vector<GameObject*> buttonObjects;
    std::vector<ButtonLook> looks;
    const float width = 760.0f / float(buttons);
    for (int32_t i = 0; i < buttons; ++i)
    {
        GameObject& buttonObject = AddElement(scene, ("Button" + std::to_string(i + 1)).c_str(), dialog);
        Place(buttonObject, Vector2f{0, 0}, Vector2f{0, 0}, Vector2f{40 + width * i, 20},
              Vector2f{40 + width * (i + 1) - 20, 84});
        buttonObjects.push_back(&buttonObject);
        looks.push_back(AddButtonLook(scene, buttonObject, assets, "", RovedEngine::Color{0.6f, 0.75f, 1.0f, 1.0f}));
    }
    std::vector<RovedEngine::UI::Button*> tapped;
    for (int32_t i = 0; i < buttons; ++i)
        tapped.push_back(AddButtonBehaviour(scene, *buttonObjects[size_t(i)], looks[size_t(i)]));
    auto* behaviour = scene.AddBehaviour<Dialog>(dialog, className);
    if (behaviour == nullptr)
        return nullptr;
    behaviour->message = message;
    behaviour->caption1 = looks[0].label;
    if constexpr (std::is_base_of_v<Zurad::Dialog2Button, Dialog>)
        behaviour->caption2 = looks[1].label;
    if constexpr (std::is_base_of_v<Zurad::Dialog3Button, Dialog>)
        behaviour->caption3 = looks[2].label;
    static const char* const kTaps[] = {"OnTapButton1", "OnTapButton2", "OnTapButton3"};
    for (int32_t i = 0; i < buttons; ++i)
        ListenToClick(tapped[size_t(i)], behaviour, kTaps[i]);
    return behaviour;
}

// The story's chat log of the last three pages, kept off the screen (the story
// hooks' printer shows it): the item copies a template of a name, a novel text
// and a voice icon.
void AddChatLog(NovelSceneWriter& scene, const MessageWindowAssets& assets, StoryViews& views)
{
    GameObject& item = AddElement(scene, "ChatItem", *views.templates);
    Place(item, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{-400, -60}, Vector2f{400, 60});
    auto* background = AddPanelImage(scene, item, assets, RovedEngine::Color{0.8f, 0.8f, 0.9f, 1.0f}, true);
    GameObject& itemName = AddElement(scene, "Name", item);
    Place(itemName, Vector2f{0, 1}, Vector2f{1, 1}, Vector2f{16, -44}, Vector2f{-64, -4});
    auto* name = AddOutlinedText(scene, itemName, assets, 26, RovedEngine::TextAnchor::MiddleLeft,
                                 RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f});
    GameObject& itemText = AddElement(scene, "Text", item);
    Place(itemText, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{16, 4}, Vector2f{-16, -44});
    auto* text = AddNovelText(scene, itemText, assets, views, 28);
    GameObject& voiceIcon = AddElement(scene, "Voice", item);
    Place(voiceIcon, Vector2f{1, 1}, Vector2f{1, 1}, Vector2f{-52, -40}, Vector2f{-16, -4});
    AddPanelImage(scene, voiceIcon, assets, RovedEngine::Color{1.0f, 0.85f, 0.4f, 1.0f}, false);
    auto* button = scene.AddBehaviour<RovedEngine::UI::Button>(item, "Button");
    if (button != nullptr)
        button->m_TargetGraphic = background;
    if (auto* chatItem = scene.AddBehaviour<App::ChatLogItem>(item, "ChatLogItem"))
    {
        chatItem->text = text;
        chatItem->nameText = name;
        chatItem->voiceIcon = ScriptingWrapper<RovedEngine::GameObject>(&voiceIcon);
        chatItem->button = button;
    }

    GameObject& list = AddElement(scene, "ChatLogList", *views.canvas);
    Place(list, Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f}, Vector2f{3000, -300}, Vector2f{3800, 300});
    auto* chat = scene.AddBehaviour<App::ChatLog>(list, "ChatLog");
    if (chat != nullptr)
    {
        chat->itemPrefab = ScriptingWrapper<RovedEngine::GameObject>(&item);
        chat->itemParent = ScriptingWrapper<RovedEngine::GameObject>(&list);
        chat->maxItems = 3;
    }
    views.chat = chat;
}

void AddSystemUi(NovelSceneWriter& scene, const MessageWindowAssets& assets, StoryViews& views)
{
    GameObject& root = scene.AddObject("SystemUi", views.canvas->GetTransform(), true);
    Place(root, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    auto* one = AddDialog<Zurad::Dialog1Button>(scene, root, assets, "Dialog1", 1, "Dialog1Button");
    auto* two = AddDialog<Zurad::Dialog2Button>(scene, root, assets, "Dialog2", 2, "Dialog2Button");
    auto* three = AddDialog<Zurad::Dialog3Button>(scene, root, assets, "Dialog3", 3, "Dialog3Button");
    auto* quit = AddDialog<Zurad::Dialog2Button>(scene, root, assets, "QuitDialog", 2, "Dialog2Button");
    if ((views.systemUi = scene.AddBehaviour<Zurad::SystemUi>(root, "SystemUi")))
        views.systemUi->set_Dialogs(quit, one, two, three);
}

void AddStoryViews(NovelSceneWriter& scene, const MessageWindowAssets& assets, StoryViews& views)
{
    GameObject& ui = AddElement(scene, "AdvUi", *views.canvas);
    Place(ui, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    // The full-screen input area: the story camera's background raycaster hits it
    // wherever nothing else is, after every UI element and every clickable picture.
    if (auto* area = scene.AddBehaviour<Zurad::BackgroundRaycastReciever>(ui, "BackgroundRaycastReciever"))
        area->set_Raycaster(views.background);
    GameObject& windows = scene.AddObject("MessageWindows", ui.GetTransform(), true);
    Place(windows, Vector2f{0, 0}, Vector2f{1, 1}, Vector2f{0, 0}, Vector2f{0, 0});
    scene.AddBehaviour<Zurad::AdvMessageWindowViewManager>(windows, "AdvMessageWindowViewManager");
    AddMessageWindowView(scene, windows, assets, views);
    AddSelectionView(scene, ui, assets, views);
    AddBacklogView(scene, ui, assets, views);
    if (auto* manager = scene.AddBehaviour<Zurad::AdvUiViewManager>(ui, "AdvUiViewManager"))
    {
        manager->set_SelectionView(views.selection);
        manager->set_BacklogView(views.backlog);
    }
}

// Where the camera and the canvas stand; set once the transforms are in their hierarchies.
void PlaceViewCanvas(const StoryViews& views)
{
    if (views.camera != nullptr)
        views.camera->GetTransform()->SetLocalPosition(Vector3f{kViewsX, 0.0f, -10.0f});
    if (views.canvas != nullptr)
    {
        const float unit = 1.0f / float(kPixelsToUnits);
        views.canvas->GetTransform()->SetLocalScale(Vector3f{unit, unit, unit});
    }
}

// The event system (on an object of its own) delivers the taps to the story's canvas.
void AddEventSystem(NovelSceneWriter& scene)
{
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
    // Larger than the story camera's view by a unit on each side.
    const NovelSource& source = NovelSceneSource();
    const float side = float(std::max(source.screenWidth, source.screenHeight)) / kSampleNovelPixelsToUnits + 2.0f;
    sprite->Initialize(texture, Rectf{0, 0, float(kSide), float(kSide)}, Vector2f{0.5f, 0.5f}, 0, kFullRectMesh,
                       Vector4f{}, float(kSide) / side, -1);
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
    // The title's New Game begins the story, through the main game.
    launcher->set_IsAutomaticStartGame(false);
    launcher->set_StartScenario(Zurad::Str(NovelSceneSource().startLabel));
    launcher->set_ScenarioDataLoadType(1);
    launcher->set_Url(Zurad::Str(std::string(kNovelFolder) + "/" + kChapterName + ".tsv"));
    launcher->set_Version(-1);
    launcher->set_ResourceLocation(0);
    launcher->set_RootResourceDir(Zurad::Str(kNovelFolder));
}
} // namespace sample_novel

using namespace sample_novel;

const std::vector<BundleScript>& SampleNovelScripts()
{
    static const std::vector<BundleScript> scripts = []
    {
        std::vector<BundleScript> list;
        for (const char* className :
             {"AdvEngine", "AdvDataManager", "AdvScenarioPlayer", "AdvPageController", "AdvConfig",
              "AdvSelectionManager", "AdvBacklogManager", "AdvSystemSaveData", "AdvSaveManager",
              "AdvSelectionTimeLimit", "LanguageManager", "CustomProjectSetting", "BootCustomProjectSetting", "SoundManager", "AdvEngineLauncher", "Node2D", "AdvTransitionManager",
              "LetterBoxCamera", "LetterBoxCanvasScaler", "LineBreakRules", "NovelTextGenerator", "VerticalAlignGroup",
              "ListView", "AdvUiViewManager", "AdvMessageWindowViewManager", "AdvMessageWindowView",
              "AdvSelectionView", "AdvSelectionItemView", "AdvBacklogView", "AdvBacklogItemView", "SystemUi",
              "Dialog1Button", "Dialog2Button", "Dialog3Button", "AdvDebugLogCommandComponent", "FadeTextureStream",
              "UiBoot", "UiTitle", "UiMainGame", "UiConfig", "UiSaveLoad", "UiSaveLoadItem", "GridPages", "UiGallery", "UiSoundRoom", "UiSoundRoomItem",
              "UiCgGallery", "UiCgGalleryItem", "UiCgGalleryViewer", "UiSceneGallery", "UiSceneGalleryItem",
              "CategoryGridPage", "ToggledGroupIndexed", "HorizontalAlignGroup", "LoadRawImage",
              "BackgroundRaycastReciever"})
            list.push_back({"Zurad", className, 0, Zurad::kAdvAssemblyName});
        for (const char* className : {"NovelText", "BackgroundRaycaster", "RichOutline"})
            list.push_back({"Zurad", className, 0, Zurad::kAdvAssemblyName, RovedEngine::UI::kUIAssemblyName});
        list.push_back({"Marot2D", "Marot2DForZurad", 0, Marot2D::kMarot2DAdvAssemblyName});
        list.push_back({Sample::kSampleNamespace, Sample::kNovelDirectorClassName, 0, App::kAppAssemblyName});
        list.push_back({Sample::kSampleNamespace, Sample::kNovelTranscriptClassName, 0, App::kAppAssemblyName});
        list.push_back({Sample::kSampleNamespace, Sample::kChoiceCountdownClassName, 0, App::kAppAssemblyName});
        for (const char* className : {"SendMessageByName", "ChatLog", "ChatLogItem", "StoryTranscript"})
            list.push_back({App::kAppNamespace, className, 0, App::kAppAssemblyName});
        for (const char* className : {"Image", "RawImage", "Text", "Outline", "Button", "Toggle", "Slider", "GridLayoutGroup", "ScrollRect", "CanvasScaler",
                                      "GraphicRaycaster", "Physics2DRaycaster", "EventSystem", "StandaloneInputModule"})
            list.push_back({"RovedEngine.UI", className, 0, RovedEngine::UI::kUIAssemblyName});
        return list;
    }();
    return scripts;
}

namespace
{
const NovelSource* gSceneSource = nullptr;
} // namespace

const NovelSource& NovelSceneSource()
{
    static const NovelSource kSample;
    return gSceneSource != nullptr ? *gSceneSource : kSample;
}

void SetNovelSceneSource(const NovelSource* source)
{
    gSceneSource = source;
}

void AddSampleNovelScene(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts, GameObject& storyCamera)
{
    // The framework's classes join the scripting runtime the sample's fields started.
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(Marot2D::kMarot2DAdvAssembly);
    ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly);
    NovelSceneWriter scene(level, scripts);
    MessageWindowAssets assets;
    const bool hasAssets = AddMessageWindowAssets(scene, assets);
    StoryViews views;
    AddProjectSettings(scene);
    GameObject& engine = AddEngineObject(scene);
    AddViewCanvas(scene, engine, views);
    AddStoryRaycasters(scene, storyCamera, views);
    TemplateScreens screens;
    if (hasAssets)
    {
        AddStoryViews(scene, assets, views);
        AddTemplateScreens(scene, assets, views, screens);
        AddSystemUi(scene, assets, views);
        AddChatLog(scene, assets, views);
    }
    GameObject& sound = scene.AddObject("SoundManager");
    scene.AddBehaviour<Zurad::SoundManager>(sound, "SoundManager");
    AddLauncher(scene);
    AddScreenFader(scene);
    AddEventSystem(scene);
    GameObject& director = scene.AddObject("NovelDirector");
    if (auto* behaviour = scene.AddBehaviour<Sample::NovelDirector>(director, Sample::kNovelDirectorClassName))
        behaviour->m_Camera = views.letterBox;
    if (auto* transcript = scene.AddBehaviour<Sample::NovelTranscript>(director, Sample::kNovelTranscriptClassName))
    {
        transcript->m_Window = views.window;
        transcript->m_Selection = views.selection;
        transcript->m_Countdown = views.countdown;
        transcript->m_SystemUi = views.systemUi;
        transcript->m_Backlog = views.backlog;
        transcript->m_Camera = views.letterBox;
        transcript->m_SaveLoad = screens.saveLoad;
        transcript->m_SoundRoom = screens.soundRoom;
        transcript->m_Config = screens.config;
        transcript->m_CgGallery = screens.cgGallery;
        transcript->m_CgViewer = screens.cgViewer;
        transcript->m_SceneGallery = screens.sceneGallery;
        std::vector<Zurad::UiView*> shown;
        for (Zurad::UiView* screen : std::initializer_list<Zurad::UiView*>{
                 screens.title, screens.mainGame, screens.config, screens.saveLoad, screens.gallery,
                 screens.cgGallery, screens.cgViewer, screens.sceneGallery, screens.soundRoom})
            if (screen != nullptr)
                shown.push_back(screen);
        transcript->m_Screens = ri2var::NewArray<Zurad::UiView*>(int32_t(shown.size()));
        std::copy(shown.begin(), shown.end(), transcript->m_Screens->Data());
    }
    // The story's hooks into the app lie under the director, the scenario's message
    // target: only there may its rows reach them by name.
    GameObject& hooks = scene.AddObject(kStoryHooksName, director.GetTransform());
    auto* story = scene.AddBehaviour<App::SendMessageByName>(hooks, "SendMessageByName");
    if (auto* printer = scene.AddBehaviour<App::StoryTranscript>(hooks, "StoryTranscript"))
    {
        printer->chat = views.chat;
        printer->hooks = story;
    }
    scene.ActivateAll();
    PlaceViewCanvas(views);
}

namespace
{
const char* SampleNovelTaps()
{
    // Frames of the player's default screen (667x375 points, 30 frames a second):
    // a tap is a touch that lifts. First a tap on the logo starts its fade-out,
    // and New Game is tapped on the title after frame 60. In the story a tap on
    // the input area ends a revealed page; the one at frame 300 takes the second
    // choice (its button's band). The choice's shake then holds the story for
    // half a second of real time: the next taps come 1,000 frames later, so that
    // they find the diary's page even when the frames of an undrawn scene
    // free-run ten times as fast as the few milliseconds each they take here.
    // They open the backlog with the window's Log button, tap the voiced entry
    // (which replays the voice) and close it with Back; the menu's Config then
    // opens the configuration, where the music's handle is dragged from a half
    // to a fifth, a tap on the text speed's track takes it to 0.9 and one on the
    // window transparency's to 0.6, and Back returns to the story; the menu's
    // Save opens the save screen, where slot 2 is written (with the screenshot
    // taken as the menu was tapped), and Back returns to the story once more,
    // which goes on: the friend's page, then a tap on the friend himself (a
    // clickable picture: the story waits for it), and on to its end and the title. There the gallery: its CG tab lists
    // the letter the story showed and the sunset it did not; the letter opens in
    // the viewer, and a tap goes back; the scene tab replays the last scene,
    // after which the gallery is back; the sound room plays the morning's music;
    // Back to the title, and the application quits, keeping the settings, the
    // pages read and the gallery for the next run.
    static const char kInput[] = "# The sample novel's taps: <frame> began|moved|ended <finger> <x> <y> (points)\n"
                                 "# The logo, skipped; New Game on the title\n"
                                 "10 began 1 333 187\n11 ended 1 333 187\n"
                                 "90 began 1 333 157\n91 ended 1 333 157\n"
                                 "# The story\n"
                                 "240 began 1 333 100\n241 ended 1 333 100\n"
                                 "300 began 1 333 170\n301 ended 1 333 170\n"
                                 "# The backlog: Log, the voiced entry, Back\n"
                                 "1320 began 1 609 281\n1321 ended 1 609 281\n"
                                 "1380 began 1 333 173\n1381 ended 1 333 173\n"
                                 "1440 began 1 602 31\n1441 ended 1 602 31\n"
                                 "# The menu's Config: the music dragged from a half to a fifth, the text speed\n"
                                 "# to 0.9, the window transparency to 0.6, Back\n"
                                 "1460 began 1 278 17\n1461 ended 1 278 17\n"
                                 "1470 began 1 503 112\n1472 moved 1 434 112\n1474 ended 1 434 112\n"
                                 "1478 began 1 255 70\n1479 ended 1 255 70\n"
                                 "1482 began 1 186 155\n1483 ended 1 186 155\n"
                                 "1490 began 1 583 337\n1491 ended 1 583 337\n"
                                 "# The menu's Save: slot 2 (the third, after the automatic slot and slot 1), Back\n"
                                 "1500 began 1 158 17\n1501 ended 1 158 17\n"
                                 "1520 began 1 528 130\n1521 ended 1 528 130\n"
                                 "1540 began 1 583 347\n1541 ended 1 583 347\n"
                                 "# The story goes on to its end\n"
                                 "1560 began 1 333 100\n1561 ended 1 333 100\n"
                                 "1680 began 1 333 100\n1681 ended 1 333 100\n"
                                 "# The friend, a clickable picture, tapped\n"
                                 "1740 began 1 483 120\n1741 ended 1 483 120\n"
                                 "1800 began 1 333 100\n1801 ended 1 333 100\n"
                                 "2000 began 1 333 100\n2001 ended 1 333 100\n"
                                 "# The title's Gallery: the CG tab, the letter in the viewer, a tap back\n"
                                 "2100 began 1 333 307\n2101 ended 1 333 307\n"
                                 "2130 began 1 108 67\n2131 ended 1 108 67\n"
                                 "2160 began 1 143 187\n2161 ended 1 143 187\n"
                                 "2200 began 1 333 187\n2201 ended 1 333 187\n"
                                 "# The scene tab: the letter's scene replayed, its page tapped\n"
                                 "2230 began 1 238 67\n2231 ended 1 238 67\n"
                                 "2260 began 1 143 187\n2261 ended 1 143 187\n"
                                 "2420 began 1 333 100\n2421 ended 1 333 100\n"
                                 "# The sound room: the morning's music; Back to the title; the quit\n"
                                 "2500 began 1 368 67\n2501 ended 1 368 67\n"
                                 "2530 began 1 333 115\n2531 ended 1 333 115\n"
                                 "2600 began 1 583 347\n2601 ended 1 583 347\n"
                                 "2640 quit\n";
    return kInput;
}

// ---- The sample's novel as an author's folder ----

bool WriteFolderFile(const std::filesystem::path& path, const void* bytes, size_t size, std::string& error)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    if (!out.flush())
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteFolderText(const std::filesystem::path& path, const std::string& text, std::string& error)
{
    return WriteFolderFile(path, text.data(), text.size(), error);
}

// A picture (its rows from the bottom) as the PNG file an image program saves.
bool WriteFolderPicture(const std::filesystem::path& path, const SamplePicture& picture, std::string& error)
{
    Image image(picture.width, picture.height, kTexFormatRGBA32);
    const size_t row = size_t(picture.width) * 4;
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(image.GetRow(y), &picture.rgba[size_t(y) * row], row);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodeImageToPNG(image, png))
    {
        error = "cannot encode " + path.string();
        return false;
    }
    return WriteFolderFile(path, png.data(), png.size(), error);
}

// The file a resource of the novel's folder is kept in, under the author's folder.
std::filesystem::path FolderPath(const std::filesystem::path& folder, const std::string& resourcePath,
                                 const char* extension)
{
    return folder / (resourcePath.substr(std::strlen(kNovelFolder) + 1) + extension);
}

bool WriteFolderManifest(const std::filesystem::path& folder, std::string& error)
{
    return WriteFolderText(folder / "novel.txt",
                           "# The sample novel, written by roved-sample-data --novel-folder.\n"
                           "title = " + std::string(kSampleNovelTitle) + "\n"
                           "start = " + kSampleNovelStartLabel + "\n"
                           "choice time limit = 10\n"
                           "screen = " + std::to_string(kSampleNovelDesignWidth) + " x " +
                               std::to_string(kSampleNovelDesignHeight) + "\n",
                           error);
}

// The student's files in the Marot2D folder, where her description finds them
// (her voice is the story's voiced line, a sound of its own); her textures
// painted from the top, as PNG files.
bool WriteFolderStudent(const std::filesystem::path& folder, std::string& error)
{
    const std::filesystem::path student = folder / Marot2D::Vocabulary::kFileType / kStudentFolder;
    for (const marot2d::SampleFile& file : marot2d::SampleCharacterFiles())
        if (file.path != marot2d::kSampleVoiceFile && !WriteFolderFile(student / file.path, file.bytes.data(),
                                                                        file.bytes.size(), error))
            return false;
    const std::vector<marot2d::SampleTexture> textures = marot2d::SampleCharacterTextures();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const marot2d::SampleTexture& texture = textures[i];
        SamplePicture picture{texture.width, texture.height, std::vector<uint8_t>(texture.rgba.size())};
        const size_t row = size_t(texture.width) * 4;
        for (int32_t y = 0; y < texture.height; ++y)
            std::copy_n(&texture.rgba[size_t(y) * row], row, &picture.rgba[size_t(texture.height - 1 - y) * row]);
        if (!WriteFolderPicture(student / marot2d::kSampleTextureFiles[i], picture, error))
            return false;
    }
    return true;
}

bool WriteFolderPictures(const std::filesystem::path& folder, std::string& error)
{
    std::vector<std::pair<std::string, SamplePicture>> pictures = SampleNovelPictures(kNovelFolder);
    // The event pictures stand where the room does, at its size.
    const SamplePicture& room = pictures.front().second;
    for (auto& picture : SampleNovelGalleryPictures(kNovelFolder, room.width, room.height))
        pictures.push_back(std::move(picture));
    for (const auto& [path, picture] : pictures)
        if (!WriteFolderPicture(FolderPath(folder, path, ".png"), picture, error))
            return false;
    return true;
}

bool WriteFolderSounds(const std::filesystem::path& folder, std::string& error)
{
    std::vector<SampleSound> sounds;
    if (!SampleNovelSounds(kNovelFolder, sounds, error))
        return false;
    constexpr int32_t kVorbis = 1;
    for (const SampleSound& sound : sounds)
        if (!WriteFolderFile(FolderPath(folder, sound.resourcePath, sound.compressionFormat == kVorbis ? ".ogg" : ".wav"),
                             sound.bytes.data(), sound.bytes.size(), error))
            return false;
    return true;
}
} // namespace

bool WriteSampleNovelFolder(const std::string& folderText, std::string& error)
{
    const std::filesystem::path folder(folderText);
    if (!WriteFolderManifest(folder, error))
        return false;
    for (const NovelSheet& sheet : NovelSheets())
        if (!WriteFolderText(folder / (std::string(sheet.name) + ".tsv"), sheet.text, error))
            return false;
    return WriteFolderStudent(folder, error) && WriteFolderPictures(folder, error) && WriteFolderSounds(folder, error) &&
           WriteFolderText(folder / kAuthorInputFile, SampleNovelTaps(), error);
}

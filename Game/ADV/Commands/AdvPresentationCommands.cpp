/*
 * Turns scenario rows into commands that draw pictures, run movies, tweens and fades, play sounds
 * and feed text to the page. The factory at the end picks a type by index; its Ctor reads the
 * row's cells, logs labels the setting tables lack and registers the files to load, so that work
 * is done before DoCommand hands the stored values to the engine's managers. Where a command has
 * Wait, it tells whether the scenario must still hold. Character and text rows also need
 * InitFromPageData between construction and DoCommand, because it creates the text record that
 * DoCommand passes on. Background and event-picture rows share one sprite name and the event mode
 * flag, and that flag decides whether character rows draw.
 */
#include "Game/ADV/Commands/AdvPresentationCommands.h"

#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Effect/AdvTransitionManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Presentation/AdvMoviePlayer.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Input/Input.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
namespace PresentationCells
{
// In seconds. Stands in for an empty fade cell unless the caller passes its own fallback, as the
// music and ambience fade-ins (0) and the stop-sound row do.
constexpr float kDefaultFadeTime = 0.2f;
constexpr const char* kUnknownLayerText = " is not a layer of this kind.";
constexpr const char* kUnknownTextureText = " is not a texture label.";
constexpr const char* kUnknownSoundText = " is not a sound label.";

// Logs and returns: the callers carry on after a bad cell, so a faulty row still yields a complete
// command instead of ending the load.
void LogRowError(AdvCommand* command, String* message)
{
    RovedEngine::Debug::LogError(command->ToErrorString(message));
}

// Arg6 is the fade cell for the commands that call this. Movie rows use the same column for a time
// limit and tween rows for a wait type, so those must not read it through here.
float FadeTimeCell(AdvCommand* command, float fallback = kDefaultFadeTime)
{
    return command->ParseCellOptional<float>(AdvColumnName::Arg6, fallback);
}

// An empty cell gives the empty string, which the callers test with IsNullOrEmpty or pass on as
// "not named".
String* OptionalText(AdvCommand* command, AdvColumnName column)
{
    return command->ParseCellOptional<String*>(column, StringEmpty());
}

// The layer cell; a name the layer table lacks for the kind is reported.
String* LayerCell(AdvCommand* command, AdvSettingDataManager* settingData, AdvLayerType type)
{
    // An empty cell is legal and is not reported. An unknown name is reported but still returned,
    // so the draw call receives exactly what the row says.
    String* layer = OptionalText(command, AdvColumnName::Arg3);
    if (!String::IsNullOrEmpty(layer) && !settingData->get_LayerSetting()->Contains(layer, type))
        LogRowError(command, Concat({layer, Str(kUnknownLayerText)}));
    return layer;
}

// The texture label's graphic with its files registered; an unknown label is
// reported and taken as a file path.
GraphicInfoList* TextureGraphic(AdvCommand* command, AdvSettingDataManager* settingData, String* label)
{
    // The lookup runs even after a failed Contains, since LabelToGraphic also serves plain file
    // paths. The list returned is the one registered for loading, so the draw argument built from
    // it refers to the files being loaded.
    AdvTextureSetting* textures = settingData->get_TextureSetting();
    if (!textures->Contains(label))
        LogRowError(command, Concat({label, Str(kUnknownTextureText)}));
    GraphicInfoList* graphic = textures->LabelToGraphic(label);
    command->AddLoadGraphic(graphic);
    return graphic;
}

// The sound label of Arg1, reported when the sound table does not know it.
String* SoundLabelCell(AdvCommand* command, AdvSettingDataManager* settingData)
{
    // The label is returned even when it was reported, so the commands keep it and may still look
    // up a file with it.
    String* label = command->ParseCell<String*>(AdvColumnName::Arg1);
    if (!settingData->get_SoundSetting()->Contains(label))
        LogRowError(command, Concat({label, Str(kUnknownSoundText)}));
    return label;
}

// Both the path and the row data come from the sound table, not from the command's own row. The
// label is not checked here: callers get it from SoundLabelCell first, which has already reported
// an unknown one.
AssetFile* SoundFile(AdvCommand* command, AdvSettingDataManager* settingData, String* label)
{
    AdvSoundSetting* sounds = settingData->get_SoundSetting();
    return command->AddLoadFile(sounds->LabelToFilePath(label), sounds->LabelToRowData(label));
}

// The voice file of the Voice cell (none in error-check mode or for an empty cell).
AssetFile* VoiceFile(AdvCommand* command, AdvSettingDataManager* settingData, String* voice)
{
    // Null is an ordinary result here and means there is nothing to load.
    if (String::IsNullOrEmpty(voice) || AdvCommand::get_IsEditorErrorCheck())
        return nullptr;
    // Unlike a sound effect, a voice has no table entry of its own, so the command's row goes
    // along as the file's row data.
    return command->AddLoadFile(settingData->get_BootSetting()->GetLocalizeVoiceFilePath(voice),
                                command->get_RowData());
}

// The voice of a text-bearing row, versioned by its VoiceVersion cell.
AssetFile* VersionedVoiceFile(AdvCommand* command, AdvSettingDataManager* settingData)
{
    // The version is read whether or not there is a voice, but it can only be set on a file that
    // exists; without the null check, each silent row would fail here. An empty version cell
    // counts as 0.
    String* voice = OptionalText(command, AdvColumnName::Voice);
    int32_t version = command->ParseCellOptional<int32_t>(AdvColumnName::VoiceVersion, 0);
    AssetFile* file = VoiceFile(command, settingData, voice);
    if (file != nullptr)
        file->set_Version(version);
    return file;
}

// The page takes the command's text record and the window its row names.
void AddTextToPage(AdvCommand* command, AdvScenarioPageData* page)
{
    // The record must exist before the virtual call, which lets the command's own override fill in
    // its voice and, for a character row, its speaker. An empty WindowType cell passes an empty
    // window name.
    AdvScenarioTextDataInPage* record = page->AddTextData(command);
    CallVirtual<&AdvCommand::InitTextDataInPage>(command, record);
    page->SetMessageWindowName(command, OptionalText(command, AdvColumnName::WindowType));
}

// A command that has not been given a text record counts as not ending the page, so this may be
// asked before InitFromPageData has run.
bool IsPageEndText(AdvCommand* command)
{
    return command->get_TextDataInPage() != nullptr && command->get_TextDataInPage()->get_IsPageEnd();
}

// A fade's time, shortened by the skip speed while the page is skipped. A speed
// that is not positive (a scene's stored value) would make the fade endless or
// negative: such a skip keeps the written time.
float SkipScaledTime(AdvEngine* engine, float time)
{
    // With a written time of 0.2 and a skip speed of 4, a skipped page fades in 0.05; with a speed
    // of 0, or when the page is not being skipped, it stays 0.2. Testing the speed first also
    // keeps the division away from zero.
    float speed = engine->get_Config()->get_SkipSpeed();
    if (speed > 0.0f && engine->get_PageController()->CheckSkip())
        return time / speed;
    return time;
}

// A missing transition manager counts as not waiting. The fade commands skip the fade in that
// case, so waiting for one would hold the scenario for nothing.
bool IsTransitionWaiting(AdvEngine* engine)
{
    auto transition = engine->get_TransitionManager();
    return RovedEngine::Object::op_Implicit(transition) && transition->get_IsWait();
}

// Sends one line to the presentation sink: direction, time, then the red, green, blue and alpha
// parts in that order. Callers pass the time after skip scaling, so the line shows the length
// actually asked for.
void ReportFade(const char* direction, float time, RovedEngine::Color color)
{
    AdvPresentation::Report(
        "fx", std::string("fade ") + direction + " " + AdvPresentation::FormatNumber(time) + " colour " +
                  AdvPresentation::FormatNumber(color.r) + " " + AdvPresentation::FormatNumber(color.g) + " " +
                  AdvPresentation::FormatNumber(color.b) + " " + AdvPresentation::FormatNumber(color.a));
}

// Turns the engine object's own validity test into a plain null, so callers can fetch and check in
// a single if. Without a sound manager the sound commands do nothing.
SoundManager* SoundOf(AdvEngine* engine)
{
    auto sound = engine->get_SoundManager();
    return RovedEngine::Object::op_Implicit(sound) ? sound : nullptr;
}

// The effect data of a tween row: an object by name, the type and arguments as written.
AdvEffectData* TweenEffectData(AdvCommand* command)
{
    // Column layout of a tween row: Arg1 the target object, Arg2 the tween type, Arg3 to Arg5 its
    // arguments as text, Arg6 the wait type.
    String* target = command->ParseCell<String*>(AdvColumnName::Arg1);
    String* type = command->ParseCell<String*>(AdvColumnName::Arg2);
    auto* tween =
        New<TweenerData>(type, OptionalText(command, AdvColumnName::Arg3), OptionalText(command, AdvColumnName::Arg4),
                         OptionalText(command, AdvColumnName::Arg5));
    // An empty cell means Wait, so a tween holds the scenario unless the row says otherwise. The
    // stop case below overrides even a wait type written in the row.
    auto wait = command->ParseCellOptional<AdvEffectWaitType>(AdvColumnName::Arg6, AdvEffectWaitType::Wait);
    // A stop request takes no time: nothing to wait for but the page.
    if (tween->get_Type() == TweenType::Stop)
        wait = AdvEffectWaitType::PageWait;
    // TweenerData keeps its parse error instead of failing. It is logged here against the row, and
    // the request is still built with that data.
    if (!String::IsNullOrEmpty(tween->get_ErrorMessage()))
        LogRowError(command, tween->get_ErrorMessage());
    return New<AdvTweenEffectRequest>(AdvEffectTargetType::Default, target, wait, tween);
}

// Builds the shake request of a preset tween row. Arg1 serves twice: as a target type if it names
// one, and as the target's name when Arg2 is empty.
AdvEffectData* PresetTweenEffectData(AdvCommand* command)
{
    // If Arg1 is the name of a target type, that type is used; Arg2 may then name the target, and
    // if it is empty the same text is passed as the name. If Arg1 is an object's name instead,
    // parsing fails, the type is Default and the name still comes from Arg1 unless Arg2 overrides
    // it.
    String* text = OptionalText(command, AdvColumnName::Arg1);
    AdvEffectTargetType targetType = AdvEffectTargetType::Default;
    // The type is set again on failure, so the outcome does not depend on what a failed parse
    // leaves in the variable.
    if (!ToolKit::TryParseEnum(text, targetType))
        targetType = AdvEffectTargetType::Default;
    String* target = command->ParseCellOptional<String*>(AdvColumnName::Arg2, text);
    // An empty Arg3 takes the default arguments whole. A filled one is kept and may be completed
    // below.
    String* arguments =
        command->ParseCellOptional<String*>(AdvColumnName::Arg3, Str(AdvCommandPresetTween::kDefaultArguments));
    // Looks for the axis keys as plain substrings of the argument text; one hit anywhere is
    // enough.
    std::string argumentText = Utf8(arguments);
    bool namesAxis = false;
    for (const char* key : AdvCommandPresetTween::kAxisKeys)
        namesAxis = namesAxis || argumentText.find(key) != std::string::npos;
    // Arguments that name no axis would not say which way to shake, so the defaults are added
    // behind them: a cell with text T becomes T, a space and the defaults. Once the row names an
    // axis, its text is used unchanged and no default axis is mixed in.
    if (!namesAxis)
        arguments = Concat({arguments, Str(" "), Str(AdvCommandPresetTween::kDefaultArguments)});
    auto wait = command->ParseCellOptional<AdvEffectWaitType>(AdvColumnName::Arg6, AdvEffectWaitType::Wait);
    auto* shake =
        New<AdvShakeEffectRequest>(targetType, target, wait, arguments, OptionalText(command, AdvColumnName::Arg4),
                                   OptionalText(command, AdvColumnName::Arg5));
    // The request builds its own tween data from the arguments, so the parse error can only be
    // read after construction.
    String* error = shake->get_TweenData()->get_ErrorMessage();
    if (!String::IsNullOrEmpty(error))
        LogRowError(command, error);
    return shake;
}
} // namespace PresentationCells
} // namespace

// ---- AdvCommandCharacter ----

void AdvCommandCharacter::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    // The base constructor comes first because the cell readers below take nothing but the command
    // and work on the row it was given.
    AdvCommand::Ctor(row);
    String* label = ParseCell<String*>(AdvColumnName::Arg1);
    String* pattern = PresentationCells::OptionalText(this, AdvColumnName::Arg2);
    String* errorMsg = nullptr;
    // Errors can come from two places, the parse itself and the info it returns, and each is
    // logged. The info is used without a null check, so ParseCharacterInfo has to return one even
    // when it also sets an error text.
    _characterInfo = settingData->get_CharacterSetting()->ParseCharacterInfo(label, pattern, errorMsg);
    if (!String::IsNullOrEmpty(errorMsg))
        PresentationCells::LogRowError(this, errorMsg);
    if (!String::IsNullOrEmpty(_characterInfo->get_ErrorMsg()))
        PresentationCells::LogRowError(this, _characterInfo->get_ErrorMsg());
    AddLoadGraphic(_characterInfo->get_Graphic());
    _layerName = PresentationCells::LayerCell(this, settingData, AdvLayerType::Character);
    // The character info tells whether the pattern is the default one. The other graphic commands
    // in this file pass a plain false here.
    _drawArg = New<AdvGraphicDrawArg>(this, _characterInfo->get_Graphic(), _characterInfo->get_IsDefaultPattern(),
                                      PresentationCells::FadeTimeCell(this));
    _voiceFile = PresentationCells::VersionedVoiceFile(this, settingData);
}

// Adding the text creates the record and leads straight back into InitTextDataInPage below, so the
// constructor must already have set the voice and character.
void AdvCommandCharacter::InitFromPageData(AdvScenarioPageData* page)
{
    PresentationCells::AddTextToPage(this, page);
}

// Called through AddTextToPage. The base part runs first, then the speaker and voice are added to
// the same record.
void AdvCommandCharacter::InitTextDataInPage(AdvScenarioTextDataInPage* data)
{
    AdvCommand::InitTextDataInPage(data);
    data->set_VoiceFile(_voiceFile);
    data->set_CharacterInfo(_characterInfo);
}

// Shows or hides the character, plays the voice and hands the text to the page. The three parts
// are independent: a row with no picture, no voice or no sound manager still shows its text.
void AdvCommandCharacter::DoCommand(AdvEngine* engine)
{
    AdvGraphicManager* graphics = engine->get_GraphicManager();
    // An event picture stands in for the characters: the row only speaks.
    if (!graphics->get_IsEventMode())
    {
        // A hide request wins over drawing and uses the row's fade time. A character without a
        // main graphic is neither drawn nor faded, so whatever is on the layer stays.
        GraphicInfoList* graphic = _characterInfo->get_Graphic();
        if (_characterInfo->get_IsHide())
            CallVirtual<&AdvGraphicLayerManager::FadeOut>(graphics->get_CharacterManager(), _characterInfo->get_Label(),
                                                          _drawArg->get_FadeTime());
        else if (graphic != nullptr && graphic->get_Main() != nullptr)
            graphics->get_CharacterManager()->DrawToLayer(_layerName, _characterInfo->get_Label(), _drawArg);
    }
    // Null for a row without a voice and in error-check mode. The character label goes along with
    // the file, so the sound manager knows whose voice it is.
    if (_voiceFile != nullptr)
        if (SoundManager* sound = PresentationCells::SoundOf(engine))
            sound->PlayVoice(_characterInfo->get_Label(), _voiceFile);
    // Outside the event mode check on purpose: the text is set whether or not the picture was
    // drawn. This is what Wait then follows through the same page controller.
    engine->get_PageController()->SetTextCommand(get_TextDataInPage());
}

// The page controller decides, not the voice or the fade: the row holds the scenario for as long
// as the page waits.
bool AdvCommandCharacter::Wait(AdvEngine* engine)
{
    return engine->get_PageController()->IsWaitPage();
}

bool AdvCommandCharacter::IsTypePageEnd()
{
    return PresentationCells::IsPageEndText(this);
}

void AdvCommandCharacter::Describe(ClassBuilder<AdvCommandCharacter>& c)
{
    using Self = AdvCommandCharacter;
    // Registers the type with its parent, fields and overrides. The names must match the members
    // of Self, so renaming a field or override means changing it here too. The other Describe
    // methods follow the same pattern.
    c.Name("Zurad", "AdvCommandCharacter")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_drawArg, kFieldPrivate)
        .RI2VAR_FIELD(_characterInfo, kFieldPrivate)
        .RI2VAR_FIELD(_layerName, kFieldPrivate)
        .RI2VAR_FIELD(_voiceFile, kFieldPrivate)
        .RI2VAR_OVERRIDE(InitFromPageData)
        .RI2VAR_OVERRIDE(InitTextDataInPage)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_OVERRIDE(IsTypePageEnd)
        .RI2VAR_METHOD(get_CharacterInfo);
}

// ---- AdvCommandText ----

void AdvCommandText::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    // A text row reads no speaker or picture, just the voice; the text itself is taken up when the
    // page adds the record.
    AdvCommand::Ctor(row);
    _voiceFile = PresentationCells::VersionedVoiceFile(this, settingData);
}

void AdvCommandText::InitFromPageData(AdvScenarioPageData* page)
{
    PresentationCells::AddTextToPage(this, page);
}

// As for a character row but without a character info, so the record has no speaker set here.
void AdvCommandText::InitTextDataInPage(AdvScenarioTextDataInPage* data)
{
    AdvCommand::InitTextDataInPage(data);
    data->set_VoiceFile(_voiceFile);
}

void AdvCommandText::DoCommand(AdvEngine* engine)
{
    // The empty label stands for a voice without a character.
    if (_voiceFile != nullptr)
        if (SoundManager* sound = PresentationCells::SoundOf(engine))
            sound->PlayVoice(StringEmpty(), _voiceFile);
    engine->get_PageController()->SetTextCommand(get_TextDataInPage());
}

bool AdvCommandText::Wait(AdvEngine* engine)
{
    return engine->get_PageController()->IsWaitPage();
}

bool AdvCommandText::IsTypePageEnd()
{
    return PresentationCells::IsPageEndText(this);
}

void AdvCommandText::Describe(ClassBuilder<AdvCommandText>& c)
{
    using Self = AdvCommandText;
    c.Name("Zurad", "AdvCommandText")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_voiceFile, kFieldPrivate)
        .RI2VAR_OVERRIDE(InitFromPageData)
        .RI2VAR_OVERRIDE(InitTextDataInPage)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_OVERRIDE(IsTypePageEnd);
}

// ---- Graphic commands ----

void AdvCommandCharacterOff::Ctor(StringGridRow* row)
{
    // An empty Arg1 is a valid request and selects every character in DoCommand, so it is read as
    // optional and not reported.
    AdvCommand::Ctor(row);
    _label = PresentationCells::OptionalText(this, AdvColumnName::Arg1);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandCharacterOff::DoCommand(AdvEngine* engine)
{
    // Acts on the character manager alone; the background, the sprites and the event mode are left
    // as they are.
    AdvGraphicLayerManager* characters = engine->get_GraphicManager()->get_CharacterManager();
    if (String::IsNullOrEmpty(_label))
        CallVirtual<&AdvGraphicLayerManager::FadeOutAll>(characters, _fadeTime);
    else
        CallVirtual<&AdvGraphicLayerManager::FadeOut>(characters, _label, _fadeTime);
}

void AdvCommandCharacterOff::Describe(ClassBuilder<AdvCommandCharacterOff>& c)
{
    using Self = AdvCommandCharacterOff;
    c.Name("Zurad", "AdvCommandCharacterOff")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandBackground::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // The graphic is resolved once and shared by the load registration and the draw argument, so
    // the picture drawn is the one that was loaded.
    _graphic = PresentationCells::TextureGraphic(this, settingData, ParseCell<String*>(AdvColumnName::Arg1));
    _drawArg = New<AdvGraphicDrawArg>(this, _graphic, false, PresentationCells::FadeTimeCell(this));
}

void AdvCommandBackground::DoCommand(AdvEngine* engine)
{
    AdvGraphicManager* graphics = engine->get_GraphicManager();
    // Ends event mode, so character rows from here on draw again. Characters that an event picture
    // faded out are not redrawn here; they need a row of their own.
    graphics->set_IsEventMode(false);
    graphics->get_BgManager()->DrawToDefault(graphics->get_BgSpriteName(), _drawArg);
}

void AdvCommandBackground::Describe(ClassBuilder<AdvCommandBackground>& c)
{
    using Self = AdvCommandBackground;
    c.Name("Zurad", "AdvCommandBackground")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_drawArg, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandBackgroundOff::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

// Fades the whole background manager, which also holds event pictures, and does not change the
// event mode.
void AdvCommandBackgroundOff::DoCommand(AdvEngine* engine)
{
    CallVirtual<&AdvGraphicLayerManager::FadeOutAll>(engine->get_GraphicManager()->get_BgManager(), _fadeTime);
}

void AdvCommandBackgroundOff::Describe(ClassBuilder<AdvCommandBackgroundOff>& c)
{
    using Self = AdvCommandBackgroundOff;
    c.Name("Zurad", "AdvCommandBackgroundOff")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandEventGraphic::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // The label is kept beside the graphic because DoCommand records it in the gallery.
    _label = ParseCell<String*>(AdvColumnName::Arg1);
    _graphic = PresentationCells::TextureGraphic(this, settingData, _label);
    _drawArg = New<AdvGraphicDrawArg>(this, _graphic, false, PresentationCells::FadeTimeCell(this));
}

void AdvCommandEventGraphic::DoCommand(AdvEngine* engine)
{
    // The gallery entry is made when the picture is shown, not when the row is read, so a picture
    // counts as seen only once the scenario reaches it. Without system save data this step is
    // skipped and the picture still appears.
    if (AdvSystemSaveData* systemSave = engine->get_SystemSaveData())
        systemSave->get_GalleryData()->AddCgLabel(_label);
    AdvGraphicManager* graphics = engine->get_GraphicManager();
    // Characters fade out over the same time as the picture comes in. The picture uses the
    // background's sprite name, so it takes the background's place, and a later background row
    // replaces it in turn.
    graphics->set_IsEventMode(true);
    CallVirtual<&AdvGraphicLayerManager::FadeOutAll>(graphics->get_CharacterManager(), _drawArg->get_FadeTime());
    graphics->get_BgManager()->DrawToDefault(graphics->get_BgSpriteName(), _drawArg);
}

void AdvCommandEventGraphic::Describe(ClassBuilder<AdvCommandEventGraphic>& c)
{
    using Self = AdvCommandEventGraphic;
    c.Name("Zurad", "AdvCommandEventGraphic")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_drawArg, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// Reads nothing but the fade time: there is one background sprite name, so no label is needed to
// say which picture goes.
void AdvCommandEventGraphicOff::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandEventGraphicOff::DoCommand(AdvEngine* engine)
{
    // The event mode stays: characters come back with the next background.
    CallVirtual<&AdvGraphicLayerManager::FadeOutAll>(engine->get_GraphicManager()->get_BgManager(), _fadeTime);
}

void AdvCommandEventGraphicOff::Describe(ClassBuilder<AdvCommandEventGraphicOff>& c)
{
    using Self = AdvCommandEventGraphicOff;
    c.Name("Zurad", "AdvCommandEventGraphicOff")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandSprite::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // Arg1 names the sprite object and Arg2 its texture. With Arg1 "lamp" and Arg2 empty the
    // texture label is "lamp" too; with Arg2 "lamp_on" that texture is drawn on the sprite still
    // called "lamp", which lets a later row swap its picture.
    _spriteName = ParseCell<String*>(AdvColumnName::Arg1);
    _graphic = PresentationCells::TextureGraphic(this, settingData,
                                                 ParseCellOptional<String*>(AdvColumnName::Arg2, _spriteName));
    _layerName = PresentationCells::LayerCell(this, settingData, AdvLayerType::Sprite);
    _drawArg = New<AdvGraphicDrawArg>(this, _graphic, false, PresentationCells::FadeTimeCell(this));
}

void AdvCommandSprite::DoCommand(AdvEngine* engine)
{
    // The layer name may be empty here, hence the call that can fall back to a default layer.
    // Event mode does not hold sprites back as it does characters.
    engine->get_GraphicManager()->get_SpriteManager()->DrawToLayerOrDefault(_layerName, _spriteName, _drawArg);
}

void AdvCommandSprite::Describe(ClassBuilder<AdvCommandSprite>& c)
{
    using Self = AdvCommandSprite;
    c.Name("Zurad", "AdvCommandSprite")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_layerName, kFieldPrivate)
        .RI2VAR_FIELD(_spriteName, kFieldPrivate)
        .RI2VAR_FIELD(_drawArg, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandSpriteOff::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // This is the sprite's name (Arg1 of the row that drew it), not its texture label. Empty
    // selects every sprite.
    _name = PresentationCells::OptionalText(this, AdvColumnName::Arg1);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandSpriteOff::DoCommand(AdvEngine* engine)
{
    AdvGraphicLayerManager* sprites = engine->get_GraphicManager()->get_SpriteManager();
    if (String::IsNullOrEmpty(_name))
        CallVirtual<&AdvGraphicLayerManager::FadeOutAll>(sprites, _fadeTime);
    else
        CallVirtual<&AdvGraphicLayerManager::FadeOut>(sprites, _name, _fadeTime);
}

void AdvCommandSpriteOff::Describe(ClassBuilder<AdvCommandSpriteOff>& c)
{
    using Self = AdvCommandSpriteOff;
    c.Name("Zurad", "AdvCommandSpriteOff")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Effect, movie and device commands ----

void AdvCommandMovie::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _name = ParseCell<String*>(AdvColumnName::Arg1);
    _isLoop = ParseCellOptional<bool>(AdvColumnName::Arg2, false);
    // A negative limit, the default, means no limit: Wait then lasts as long as the movie plays.
    _timeLimit = ParseCellOptional<float>(AdvColumnName::Arg6, -1.0f);
}

void AdvCommandMovie::DoCommand(AdvEngine*)
{
    AdvMoviePlayer::Play(_name, _isLoop);
    // Reset at each start, so a command run a second time does not begin with the time of its last
    // run.
    _elapsedTime = 0.0f;
}

// Has side effects: a press cancels the movie and each call adds a frame to the timer, so it must
// be called once per frame.
bool AdvCommandMovie::Wait(AdvEngine* engine)
{
    auto ui = engine->get_UiManager();
    if (RovedEngine::Object::op_Implicit(ui) && ui->get_IsInputPressed())
        AdvMoviePlayer::Cancel();
    // Read after the possible Cancel, so a press can end the wait in the same frame.
    bool isPlaying = AdvMoviePlayer::get_IsPlaying();
    if (_timeLimit < 0.0f)
        return isPlaying;
    // Compares the time before this frame's step. With a limit of 1 and steps of 0.25, the calls
    // see 0, 0.25, 0.5 and 0.75 and wait, and the fifth sees 1 and lets go. A limit of 0 never
    // waits. Running out ends the wait but does not stop the movie.
    float elapsed = _elapsedTime;
    _elapsedTime += RovedEngine::Time::get_deltaTime();
    return isPlaying && elapsed < _timeLimit;
}

void AdvCommandMovie::Describe(ClassBuilder<AdvCommandMovie>& c)
{
    using Self = AdvCommandMovie;
    c.Name("Zurad", "AdvCommandMovie")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_isLoop, kFieldPrivate)
        .RI2VAR_FIELD(_timeLimit, kFieldPrivate)
        .RI2VAR_FIELD(_elapsedTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

void AdvCommandTween::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // The request is built once and kept, because Wait must ask about the very object that Play
    // was given.
    _effectData = PresentationCells::TweenEffectData(this);
}

void AdvCommandTween::DoCommand(AdvEngine* engine)
{
    engine->get_EffectManager()->Play(_effectData);
}

bool AdvCommandTween::Wait(AdvEngine* engine)
{
    // The effect manager judges by the request's wait type and progress, so the command keeps no
    // state of its own.
    return engine->get_EffectManager()->IsWaiting(_effectData);
}

void AdvCommandTween::Describe(ClassBuilder<AdvCommandTween>& c)
{
    using Self = AdvCommandTween;
    c.Name("Zurad", "AdvCommandTween")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_effectData, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

void AdvCommandPresetTween::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // Differs from a plain tween in how the request is built; playing and waiting go through the
    // same effect manager.
    _effectData = PresentationCells::PresetTweenEffectData(this);
}

void AdvCommandPresetTween::DoCommand(AdvEngine* engine)
{
    engine->get_EffectManager()->Play(_effectData);
}

bool AdvCommandPresetTween::Wait(AdvEngine* engine)
{
    return engine->get_EffectManager()->IsWaiting(_effectData);
}

void AdvCommandPresetTween::Describe(ClassBuilder<AdvCommandPresetTween>& c)
{
    using Self = AdvCommandPresetTween;
    c.Name("Zurad", "AdvCommandPresetTween")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_effectData, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

void AdvCommandFadeIn::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // An empty colour cell means white, for fading in as well as out.
    _color = ParseCellOptional<RovedEngine::Color>(AdvColumnName::Arg1, RovedEngine::Color::get_white());
    _time = PresentationCells::FadeTimeCell(this);
}

void AdvCommandFadeIn::DoCommand(AdvEngine* engine)
{
    // Scaled when the row runs, not when it is read, because skipping can begin or end at any
    // time. The stored time stays as written for the next run.
    float time = PresentationCells::SkipScaledTime(engine, _time);
    PresentationCells::ReportFade("in", time, _color);
    // The report above is sent even when there is no transition manager; the fade itself is then
    // left out.
    auto transition = engine->get_TransitionManager();
    if (RovedEngine::Object::op_Implicit(transition))
        transition->FadeIn(time, _color);
}

bool AdvCommandFadeIn::Wait(AdvEngine* engine)
{
    return PresentationCells::IsTransitionWaiting(engine);
}

void AdvCommandFadeIn::Describe(ClassBuilder<AdvCommandFadeIn>& c)
{
    using Self = AdvCommandFadeIn;
    c.Name("Zurad", "AdvCommandFadeIn")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_time, kFieldPrivate)
        .RI2VAR_FIELD(_color, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

void AdvCommandFadeOut::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _color = ParseCellOptional<RovedEngine::Color>(AdvColumnName::Arg1, RovedEngine::Color::get_white());
    _time = PresentationCells::FadeTimeCell(this);
}

// Mirrors the fade-in, including the skip scaling and the report sent before the manager is
// checked.
void AdvCommandFadeOut::DoCommand(AdvEngine* engine)
{
    float time = PresentationCells::SkipScaledTime(engine, _time);
    PresentationCells::ReportFade("out", time, _color);
    auto transition = engine->get_TransitionManager();
    if (RovedEngine::Object::op_Implicit(transition))
        transition->FadeOut(time, _color);
}

bool AdvCommandFadeOut::Wait(AdvEngine* engine)
{
    return PresentationCells::IsTransitionWaiting(engine);
}

void AdvCommandFadeOut::Describe(ClassBuilder<AdvCommandFadeOut>& c)
{
    using Self = AdvCommandFadeOut;
    c.Name("Zurad", "AdvCommandFadeOut")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_time, kFieldPrivate)
        .RI2VAR_FIELD(_color, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

// Reads no cells and touches no engine state: it reports the effect and asks the device to
// vibrate.
void AdvCommandVibrate::DoCommand(AdvEngine*)
{
    AdvPresentation::Report("fx", "vibrate");
    RovedEngine::Handheld::Vibrate();
}

void AdvCommandVibrate::Describe(ClassBuilder<AdvCommandVibrate>& c)
{
    using Self = AdvCommandVibrate;
    c.Name("Zurad", "AdvCommandVibrate").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// ---- Sound commands ----

void AdvCommandSe::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // The label is checked and reported first; the file lookup after it relies on that check
    // having been made.
    _label = PresentationCells::SoundLabelCell(this, settingData);
    _file = PresentationCells::SoundFile(this, settingData, _label);
}

void AdvCommandSe::DoCommand(AdvEngine* engine)
{
    // Overlap is passed as a number because PlaySe takes the mode as an integer. The label goes
    // along so that a stop row with the same label can end the sound.
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->PlaySe(_file, _label, int32_t(SePlayMode::Overlap));
}

void AdvCommandSe::Describe(ClassBuilder<AdvCommandSe>& c)
{
    using Self = AdvCommandSe;
    c.Name("Zurad", "AdvCommandSe")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandStopSe::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // The label must be the one the sound was started with. No file is registered, as stopping
    // needs none.
    _label = PresentationCells::SoundLabelCell(this, settingData);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandStopSe::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->StopSe(_label, _fadeTime);
}

void AdvCommandStopSe::Describe(ClassBuilder<AdvCommandStopSe>& c)
{
    using Self = AdvCommandStopSe;
    c.Name("Zurad", "AdvCommandStopSe")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandBgm::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _label = PresentationCells::SoundLabelCell(this, settingData);
    _file = PresentationCells::SoundFile(this, settingData, _label);
    // Music has two fade cells: Arg5 fades out what is playing, 0.2 when empty, and Arg6 fades in
    // the new piece, 0 when empty, so by default it starts at full volume.
    _fadeOutTime = ParseCellOptional<float>(AdvColumnName::Arg5, PresentationCells::kDefaultFadeTime);
    _fadeInTime = PresentationCells::FadeTimeCell(this, 0.0f);
}

void AdvCommandBgm::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->PlayBgm(_file, _fadeInTime, _fadeOutTime);
}

void AdvCommandBgm::Describe(ClassBuilder<AdvCommandBgm>& c)
{
    using Self = AdvCommandBgm;
    c.Name("Zurad", "AdvCommandBgm")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_FIELD(_fadeOutTime, kFieldPrivate)
        .RI2VAR_FIELD(_fadeInTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandStopBgm::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandStopBgm::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->StopBgm(_fadeTime);
}

void AdvCommandStopBgm::Describe(ClassBuilder<AdvCommandStopBgm>& c)
{
    using Self = AdvCommandStopBgm;
    c.Name("Zurad", "AdvCommandStopBgm")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandAmbience::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _label = PresentationCells::SoundLabelCell(this, settingData);
    _file = PresentationCells::SoundFile(this, settingData, _label);
    // Ambience plays once unless the row asks for a loop. The two fade cells work as they do for
    // music.
    _isLoop = ParseCellOptional<bool>(AdvColumnName::Arg2, false);
    _fadeOutTime = ParseCellOptional<float>(AdvColumnName::Arg5, PresentationCells::kDefaultFadeTime);
    _fadeInTime = PresentationCells::FadeTimeCell(this, 0.0f);
}

void AdvCommandAmbience::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->PlayAmbience(_file, _isLoop, _fadeInTime, _fadeOutTime);
}

void AdvCommandAmbience::Describe(ClassBuilder<AdvCommandAmbience>& c)
{
    using Self = AdvCommandAmbience;
    c.Name("Zurad", "AdvCommandAmbience")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_FIELD(_isLoop, kFieldPrivate)
        .RI2VAR_FIELD(_fadeOutTime, kFieldPrivate)
        .RI2VAR_FIELD(_fadeInTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandStopAmbience::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandStopAmbience::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->StopAmbience(_fadeTime);
}

void AdvCommandStopAmbience::Describe(ClassBuilder<AdvCommandStopAmbience>& c)
{
    using Self = AdvCommandStopAmbience;
    c.Name("Zurad", "AdvCommandStopAmbience")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandVoice::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _characterLabel = ParseCell<String*>(AdvColumnName::Arg1);
    _voice = ParseCell<String*>(AdvColumnName::Voice);
    // The result is null in error-check mode, since no voice files are registered then.
    _file = PresentationCells::VoiceFile(this, settingData, _voice);
}

void AdvCommandVoice::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->PlayVoice(_characterLabel, _file);
}

void AdvCommandVoice::Describe(ClassBuilder<AdvCommandVoice>& c)
{
    using Self = AdvCommandVoice;
    c.Name("Zurad", "AdvCommandVoice")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_characterLabel, kFieldPrivate)
        .RI2VAR_FIELD(_voice, kFieldPrivate)
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandStopVoice::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _fadeTime = PresentationCells::FadeTimeCell(this);
}

void AdvCommandStopVoice::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
        sound->StopVoice(_fadeTime);
}

void AdvCommandStopVoice::Describe(ClassBuilder<AdvCommandStopVoice>& c)
{
    using Self = AdvCommandStopVoice;
    c.Name("Zurad", "AdvCommandStopVoice")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandStopSound::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // Uses the class's own default time, not the shared one that the single stop rows take.
    _fadeTime = PresentationCells::FadeTimeCell(this, AdvCommandStopSound::kDefaultFadeTime);
}

void AdvCommandStopSound::DoCommand(AdvEngine* engine)
{
    if (SoundManager* sound = PresentationCells::SoundOf(engine))
    {
        // Music and ambience fade together over one time. Sound effects and voices are not stopped
        // here; they have their own stop rows.
        sound->StopBgm(_fadeTime);
        sound->StopAmbience(_fadeTime);
    }
}

void AdvCommandStopSound::Describe(ClassBuilder<AdvCommandStopSound>& c)
{
    using Self = AdvCommandStopSound;
    c.Name("Zurad", "AdvCommandStopSound")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Factory ----

AdvCommand* CreatePresentationCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData)
{
    // The indices are fixed by the keyword numbering, so a new type needs its own case and
    // existing numbers must not move. Construction already parses the row, so cell errors are
    // logged at this point. Types that look up labels or voice paths also take the setting data.
    switch (index)
    {
    case 0:
        return New<AdvCommandCharacter>(row, settingData);
    case 1:
        return New<AdvCommandText>(row, settingData);
    case 2:
        return New<AdvCommandCharacterOff>(row);
    case 3:
        return New<AdvCommandBackground>(row, settingData);
    case 4:
        return New<AdvCommandBackgroundOff>(row);
    case 5:
        return New<AdvCommandEventGraphic>(row, settingData);
    case 6:
        return New<AdvCommandEventGraphicOff>(row);
    case 7:
        return New<AdvCommandSprite>(row, settingData);
    case 8:
        return New<AdvCommandSpriteOff>(row);
    case 9:
        return New<AdvCommandMovie>(row);
    case 10:
        return New<AdvCommandTween>(row);
    case 11:
        return New<AdvCommandFadeIn>(row);
    case 12:
        return New<AdvCommandFadeOut>(row);
    case 13:
        return New<AdvCommandPresetTween>(row);
    case 14:
        return New<AdvCommandVibrate>(row);
    // Indices 15 and 16 have no case and give null like any other number not listed.
    case 17:
        return New<AdvCommandSe>(row, settingData);
    case 18:
        return New<AdvCommandStopSe>(row, settingData);
    case 19:
        return New<AdvCommandBgm>(row, settingData);
    case 20:
        return New<AdvCommandStopBgm>(row);
    case 21:
        return New<AdvCommandAmbience>(row, settingData);
    case 22:
        return New<AdvCommandStopAmbience>(row);
    case 23:
        return New<AdvCommandVoice>(row, settingData);
    case 24:
        return New<AdvCommandStopVoice>(row);
    case 25:
        return New<AdvCommandStopSound>(row);
    default:
        // Null means the index is not a presentation command, not that the row is bad, so the
        // caller must check before using the result.
        return nullptr;
    }
}
} // namespace Zurad

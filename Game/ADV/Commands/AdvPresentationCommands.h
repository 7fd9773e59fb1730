#pragma once

// The commands that show things: characters and their text, backgrounds, event
// pictures and sprites, screen fades, tweens, movies and the device vibration,
// music, ambience, sound effects and voices. They resolve their labels through
// the setting tables when built, register the files to load, and at run time
// hand their requests to the graphic, effect and sound managers and the
// transition manager. Fades run faster while the page is skipped.

#include "Game/ADV/Effect/AdvEffectManager.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Managed/Engine/Math/Color.h"

namespace Zurad
{
// ---- Text-bearing commands ----

// A character (drawn unless an event picture stands in) and the text it says.
struct AdvCommandCharacter : AdvCommand
{
    AdvGraphicDrawArg* _drawArg;
    AdvCharacterInfo* _characterInfo;
    String* _layerName;
    AssetFile* _voiceFile;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void InitFromPageData(AdvScenarioPageData* page);
    void InitTextDataInPage(AdvScenarioTextDataInPage* data);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    bool IsTypePageEnd();
    AdvCharacterInfo* get_CharacterInfo() { return _characterInfo; }
    static void Describe(ri2var::ClassBuilder<AdvCommandCharacter>& c);
};

// Text without a character (also a row holding only text or page control).
struct AdvCommandText : AdvCommand
{
    AssetFile* _voiceFile;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void InitFromPageData(AdvScenarioPageData* page);
    void InitTextDataInPage(AdvScenarioTextDataInPage* data);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    bool IsTypePageEnd();
    static void Describe(ri2var::ClassBuilder<AdvCommandText>& c);
};

// ---- Graphic commands ----

struct AdvCommandCharacterOff : AdvCommand
{
    String* _label;
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandCharacterOff>& c);
};

struct AdvCommandBackground : AdvCommand
{
    GraphicInfoList* _graphic;
    AdvGraphicDrawArg* _drawArg;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandBackground>& c);
};

struct AdvCommandBackgroundOff : AdvCommand
{
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandBackgroundOff>& c);
};

// An event picture: recorded as seen, shown as the background with the
// characters off, and the event mode on until a background row.
struct AdvCommandEventGraphic : AdvCommand
{
    String* _label;
    GraphicInfoList* _graphic;
    AdvGraphicDrawArg* _drawArg;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandEventGraphic>& c);
};

struct AdvCommandEventGraphicOff : AdvCommand
{
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandEventGraphicOff>& c);
};

struct AdvCommandSprite : AdvCommand
{
    GraphicInfoList* _graphic;
    String* _layerName;
    String* _spriteName;
    AdvGraphicDrawArg* _drawArg;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandSprite>& c);
};

struct AdvCommandSpriteOff : AdvCommand
{
    String* _name;
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandSpriteOff>& c);
};

// ---- Effect, movie and device commands ----

struct AdvCommandMovie : AdvCommand
{
    String* _name;
    bool _isLoop;
    float _timeLimit;
    float _elapsedTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandMovie>& c);
};

struct AdvCommandTween : AdvCommand
{
    AdvEffectData* _effectData;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    AdvEffectData* get_EffectData() { return _effectData; }
    static void Describe(ri2var::ClassBuilder<AdvCommandTween>& c);
};

// A shake by default: the arguments gain the default shake unless they name an axis.
struct AdvCommandPresetTween : AdvCommand
{
    AdvEffectData* _effectData;

    static constexpr const char* kDefaultArguments = "x=30 y=30";
    static constexpr const char* kAxisKeys[] = {"x=", "y="};

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    AdvEffectData* get_EffectData() { return _effectData; }
    static void Describe(ri2var::ClassBuilder<AdvCommandPresetTween>& c);
};

// The screen fades in to transparent, or out to the colour, over the time.
struct AdvCommandFadeIn : AdvCommand
{
    float _time;
    RovedEngine::Color _color;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandFadeIn>& c);
};

struct AdvCommandFadeOut : AdvCommand
{
    float _time;
    RovedEngine::Color _color;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandFadeOut>& c);
};

struct AdvCommandVibrate : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandVibrate>& c);
};

// ---- Sound commands ----

struct AdvCommandSe : AdvCommand
{
    String* _label;
    AssetFile* _file;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandSe>& c);
};

struct AdvCommandStopSe : AdvCommand
{
    String* _label;
    float _fadeTime;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandStopSe>& c);
};

struct AdvCommandBgm : AdvCommand
{
    String* _label;
    AssetFile* _file;
    float _fadeOutTime;
    float _fadeInTime;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandBgm>& c);
};

struct AdvCommandStopBgm : AdvCommand
{
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandStopBgm>& c);
};

struct AdvCommandAmbience : AdvCommand
{
    String* _label;
    AssetFile* _file;
    bool _isLoop;
    float _fadeOutTime;
    float _fadeInTime;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandAmbience>& c);
};

struct AdvCommandStopAmbience : AdvCommand
{
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandStopAmbience>& c);
};

struct AdvCommandVoice : AdvCommand
{
    String* _characterLabel;
    String* _voice;
    AssetFile* _file;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandVoice>& c);
};

struct AdvCommandStopVoice : AdvCommand
{
    float _fadeTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandStopVoice>& c);
};

// Music and ambience stop; sound effects and the voice play on.
struct AdvCommandStopSound : AdvCommand
{
    float _fadeTime;

    static constexpr float kDefaultFadeTime = 0.15f;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandStopSound>& c);
};

// The command of a presentation keyword (indices 0 to 14 and 17 to 25), or null
// for another index.
AdvCommand* CreatePresentationCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData);
} // namespace Zurad

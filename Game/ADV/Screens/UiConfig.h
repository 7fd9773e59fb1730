#pragma once

// The configuration screen: toggles, sliders and an indexed toggle group laid out
// in the scene, each control's change event calling one handler here, and each
// handler writing one value of the engine's configuration at once (volumes reach
// the sound manager inside the configuration's setters). The values are stored
// with the system save data when the screen closes.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/UILib/UiView.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"

namespace Zurad
{
struct AdvEngine;
struct AdvConfig;
struct ToggledGroupIndexed;

struct UiConfig : UiView
{
    AdvEngine* _engine;
    UiView* _title;
    RovedEngine::UI::Toggle* _checkBoxFullScreen;
    RovedEngine::UI::Toggle* _checkBoxMouseWheel;
    RovedEngine::UI::Toggle* _checkBoxSkipUnread;
    RovedEngine::UI::Toggle* _checkBoxStopSkipInSelection;
    RovedEngine::UI::Slider* _sliderMessageSpeed;
    RovedEngine::UI::Slider* _sliderAutoBrPageSpeed;
    RovedEngine::UI::Slider* _sliderMessageWindowTransparency;
    RovedEngine::UI::Slider* _sliderSoundMasterVolume;
    RovedEngine::UI::Slider* _sliderBgmVolume;
    RovedEngine::UI::Slider* _sliderSeVolume;
    RovedEngine::UI::Slider* _sliderAmbienceVolume;
    RovedEngine::UI::Slider* _sliderVoiceVolume;
    ToggledGroupIndexed* _radioButtonsVoiceStopType;
    // The controls raise their change events while the values are put on them;
    // the handlers write only once every control shows the stored value.
    bool _isInit;

    void Ctor() { UiView::Ctor(); }

    AdvEngine* get_Engine();
    void set_Engine(AdvEngine* engine) { _engine = engine; }
    UiView* get_Title() { return _title; }
    void set_Title(UiView* title) { _title = title; }
    bool get_IsInit() { return _isInit; }

    // ---- The view ----
    // The open message: the screenshot taken for saving is dropped (unless the
    // automatic slot is written at save points only), then the values are put on
    // the controls once the engine has booted.
    void OnOpen();
    ri2var::Coroutine CoWaitOpen();
    // The configuration is part of the system save data: closing stores it.
    void Close();
    void Update();
    void LoadValues();

    // ---- Buttons ----
    // Every value back to its default but the auto-advance flag.
    void OnTapInitDefault();
    void OnTapGotoTitle();

    // ---- Control handlers ----
    void OnChangeFullScreen(bool on);
    void OnChangeWheelAdvance(bool on);
    void OnChangeThirdFlag(bool on);
    void OnChangeSkipUnread(bool on);
    void OnChangeStopSkipAtSelection(bool on);
    void OnChangeTextSpeed(float value);
    void OnChangeAutoPageSpeed(float value);
    void OnChangeMessageWindowTransparency(float value);
    void OnChangeSoundVolume(float value);
    void OnChangeBgmVolume(float value);
    void OnChangeSeVolume(float value);
    void OnChangeAmbienceVolume(float value);
    void OnChangeVoiceVolume(float value);
    void OnChangeVoiceStopType(int32_t index);

    // Controls the scene wires here (tests and code-built screens use these).
    void set_FullScreenToggle(RovedEngine::UI::Toggle* toggle) { _checkBoxFullScreen = toggle; }
    void set_WheelAdvanceToggle(RovedEngine::UI::Toggle* toggle) { _checkBoxMouseWheel = toggle; }
    void set_SkipUnreadToggle(RovedEngine::UI::Toggle* toggle) { _checkBoxSkipUnread = toggle; }
    void set_StopSkipAtSelectionToggle(RovedEngine::UI::Toggle* toggle) { _checkBoxStopSkipInSelection = toggle; }
    void set_TextSpeedSlider(RovedEngine::UI::Slider* slider) { _sliderMessageSpeed = slider; }
    void set_AutoPageSpeedSlider(RovedEngine::UI::Slider* slider) { _sliderAutoBrPageSpeed = slider; }
    void set_MessageWindowTransparencySlider(RovedEngine::UI::Slider* slider)
    {
        _sliderMessageWindowTransparency = slider;
    }
    void set_SoundVolumeSlider(RovedEngine::UI::Slider* slider) { _sliderSoundMasterVolume = slider; }
    void set_BgmVolumeSlider(RovedEngine::UI::Slider* slider) { _sliderBgmVolume = slider; }
    void set_SeVolumeSlider(RovedEngine::UI::Slider* slider) { _sliderSeVolume = slider; }
    void set_AmbienceVolumeSlider(RovedEngine::UI::Slider* slider) { _sliderAmbienceVolume = slider; }
    void set_VoiceVolumeSlider(RovedEngine::UI::Slider* slider) { _sliderVoiceVolume = slider; }
    void set_VoiceStopTypeGroup(ToggledGroupIndexed* group) { _radioButtonsVoiceStopType = group; }

    static void Describe(ri2var::ClassBuilder<UiConfig>& c);

private:
    // The configuration to write, or null while a change cannot be taken.
    AdvConfig* WritableConfig();
};
} // namespace Zurad

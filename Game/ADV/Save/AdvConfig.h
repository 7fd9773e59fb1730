#pragma once

// The user's reading preferences (AdvConfigData, stored in the system save data)
// and the project's timing constants (AdvConfig).

#include "Game/ADV/File/BinaryUtil.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct AdvConfigData : System::Object
{
    bool _isFullScreen;
    bool _isMouseWheelSendMessage;
    bool _isEffect;
    bool _isSkipUnread;
    bool _isStopSkipInSelection;
    float _messageSpeed;
    float _autoBrPageSpeed;
    float _messageWindowTransparency;
    float _soundMasterVolume;
    float _bgmVolume;
    float _seVolume;
    float _ambienceVolume;
    float _voiceVolume;
    int32_t _voiceStopType;
    ri2var::Array<bool>* _extraFlags;
    bool _isAutoBrPage;

    static constexpr int32_t kVersion = 0;

    void Ctor();
    void Write(BinaryWriter* writer);
    // An unknown version is logged (message 2) and the defaults stay.
    void Read(BinaryReader* reader);
    static void Describe(ri2var::ClassBuilder<AdvConfigData>& c);
};

struct AdvConfig : RovedEngine::MonoBehaviour
{
    bool _dontUseSystemSaveData;
    float _sendCharWaitSecMax;
    float _autoPageWaitSecMax;
    float _autoPageWaitSecMin;
    float _bgmVolumeFilterOfPlayingVoice;
    bool _isSkipSpeedKey;
    float _skipSpeed; // also read from data stored under its older name "skipSpped"
    AdvConfigData* _defaultData;
    AdvConfigData* _current;
    bool _isSizeKnown;
    int32_t _windowWidth;
    int32_t _windowHeight;
    bool _isSkip;

    void Ctor();
    void InitDefault() { SetData(_defaultData, false); }
    void InitDefaultKeepAuto() { SetData(_defaultData, true); }
    void ReadConfig(BinaryReader* reader);
    void WriteConfig(BinaryWriter* writer) { _current->Write(writer); }
    void SetData(AdvConfigData* data, bool keepAutoPage);
    AdvConfigData* get_Current() { return _current; }
    AdvConfigData* get_DefaultData() { return _defaultData; }

    bool get_IsFullScreen() { return _current->_isFullScreen; }
    // A wheel turn down advances the text.
    bool get_IsWheelAdvance() { return _current->_isMouseWheelSendMessage; }
    // Only desktop platforms change the screen; others keep the flag as it is.
    // Leaving full screen goes back to the window's size when it is known.
    void set_IsFullScreen(bool on);
    void ToggleFullScreen() { set_IsFullScreen(!get_IsFullScreen()); }
    // The window's size to return to from full screen: taken when the component starts.
    void RecordWindowSize();
    float get_TextSpeed() { return _current->_messageSpeed; }
    void set_TextSpeed(float value) { _current->_messageSpeed = value; }
    float get_AutoPageSpeed() { return _current->_autoBrPageSpeed; }
    void set_AutoPageSpeed(float value) { _current->_autoBrPageSpeed = value; }
    void set_MessageWindowTransparency(float value) { _current->_messageWindowTransparency = value; }
    bool get_IsSkipUnread() { return _current->_isSkipUnread; }
    void set_IsSkipUnread(bool on) { _current->_isSkipUnread = on; }
    bool get_StopSkipAtSelection() { return _current->_isStopSkipInSelection; }
    void set_StopSkipAtSelection(bool on) { _current->_isStopSkipInSelection = on; }
    bool get_IsAuto() { return _current->_isAutoBrPage; }
    // 1: the voice stops when the reader skips or taps on, and at every page end.
    int32_t get_VoiceStopType() { return _current->_voiceStopType; }
    void set_VoiceStopType(int32_t type) { _current->_voiceStopType = type; }
    void set_IsAuto(bool on) { _current->_isAutoBrPage = on; }
    // The volumes reach the scene's sound manager at once, when there is one.
    void set_SoundVolume(float value);
    void set_BgmVolume(float value);
    void set_SeVolume(float value);
    void set_AmbienceVolume(float value);
    void set_VoiceVolume(float value);

    // ---- What the configuration screen shows and changes ----
    void set_IsWheelAdvance(bool on) { _current->_isMouseWheelSendMessage = on; }
    void ToggleWheelAdvance() { set_IsWheelAdvance(!get_IsWheelAdvance()); }
    // The third switch is stored and restored; nothing reads it.
    bool get_ThirdFlag() { return _current->_isEffect; }
    void set_ThirdFlag(bool on) { _current->_isEffect = on; }
    void ToggleThirdFlag() { set_ThirdFlag(!get_ThirdFlag()); }
    void ToggleSkipUnread() { set_IsSkipUnread(!get_IsSkipUnread()); }
    void ToggleStopSkipAtSelection() { set_StopSkipAtSelection(!get_StopSkipAtSelection()); }
    void ToggleAuto() { set_IsAuto(!get_IsAuto()); }
    // The application's own flags, by index into the stored ones.
    int32_t get_ExtraFlagCount() { return int32_t(_current->_extraFlags->Length()); }
    bool get_ExtraFlag(int32_t index);
    void set_ExtraFlag(int32_t index, bool on);
    float get_MessageWindowTransparency() { return _current->_messageWindowTransparency; }
    float get_SoundVolume() { return _current->_soundMasterVolume; }
    float get_BgmVolume() { return _current->_bgmVolume; }
    float get_SeVolume() { return _current->_seVolume; }
    float get_AmbienceVolume() { return _current->_ambienceVolume; }
    float get_VoiceVolume() { return _current->_voiceVolume; }

    float get_TimeSendChar() { return (1 - _current->_messageSpeed) * _sendCharWaitSecMax; }
    float get_AutoPageWaitTime()
    {
        return _autoPageWaitSecMin + (1 - _current->_autoBrPageSpeed) * (_autoPageWaitSecMax - _autoPageWaitSecMin);
    }
    float get_MessageWindowAlpha() { return 1 - _current->_messageWindowTransparency; }
    float get_SkipSpeed() { return _skipSpeed; }

    bool get_IsSkip() { return _isSkip; }
    void set_IsSkip(bool on) { _isSkip = on; }
    void ToggleSkip() { _isSkip = !_isSkip; }
    bool CheckSkip(bool isReadPage);
    bool CheckStopSkipAtSelection();

    static void Describe(ri2var::ClassBuilder<AdvConfig>& c);

private:
    void Start();
    uintptr_t CheckedFlagIndex(int32_t index);
};
} // namespace Zurad

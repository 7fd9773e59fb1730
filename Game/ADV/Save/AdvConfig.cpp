/*
 * Keeps the player's settings, stores them as a versioned binary record and passes changes on to
 * the screen and the sound manager. ReadConfig parses a record into a fresh data object, and
 * SetData copies that into the current one, using the setters where the screen or the sound
 * manager has to follow. A separate default object replaces the record's values when system save
 * data is not used. The window size has to be recorded before leaving full screen can restore it.
 * Whether skipping is on lives beside the data and is not saved.
 */
#include "Game/ADV/Save/AdvConfig.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Screen.h"

using namespace ri2var;

namespace Zurad
{
// ---- AdvConfigData ----

void AdvConfigData::Ctor()
{
    _isMouseWheelSendMessage = true;
    _isEffect = true;
    _isStopSkipInSelection = true;
    _messageSpeed = 0.5f;
    _autoBrPageSpeed = 0.5f;
    _messageWindowTransparency = 0.3f;
    _soundMasterVolume = 1.0f;
    _bgmVolume = 0.5f;
    _seVolume = 0.5f;
    _ambienceVolume = 0.5f;
    _voiceVolume = 0.75f;
    // An empty array instead of null, because Write and SetData read its length without a null
    // check.
    _extraFlags = NewArray<bool>(0);
}

// The order and widths here are the format, and Read must mirror them exactly; any change needs a
// new kVersion. The flags carry their count in front, so their number may vary between records.
void AdvConfigData::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_isFullScreen);
    writer->Write(_isMouseWheelSendMessage);
    writer->Write(_isEffect);
    writer->Write(_isSkipUnread);
    writer->Write(_isStopSkipInSelection);
    // Eight floats in the order Read takes them back. All have the same type, so swapping two
    // would go unnoticed on reading and exchange their settings.
    for (float value : {_messageSpeed, _autoBrPageSpeed, _messageWindowTransparency, _soundMasterVolume, _bgmVolume,
                        _seVolume, _ambienceVolume, _voiceVolume})
        writer->Write(value);
    writer->Write(_voiceStopType);
    writer->Write(int32_t(_extraFlags->Length()));
    for (bool flag : *_extraFlags)
        writer->Write(flag);
    writer->Write(_isAutoBrPage);
}

// Fills the object in the order Write used. An unknown version is logged and leaves every field as
// it was, with the reader standing just after the version number.
void AdvConfigData::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    _isFullScreen = reader->ReadBoolean();
    _isMouseWheelSendMessage = reader->ReadBoolean();
    _isEffect = reader->ReadBoolean();
    _isSkipUnread = reader->ReadBoolean();
    _isStopSkipInSelection = reader->ReadBoolean();
    _messageSpeed = reader->ReadSingle();
    _autoBrPageSpeed = reader->ReadSingle();
    _messageWindowTransparency = reader->ReadSingle();
    _soundMasterVolume = reader->ReadSingle();
    _bgmVolume = reader->ReadSingle();
    _seVolume = reader->ReadSingle();
    _ambienceVolume = reader->ReadSingle();
    _voiceVolume = reader->ReadSingle();
    _voiceStopType = reader->ReadInt32();
    int32_t count = reader->ReadInt32();
    System::IO::MemoryStream* stream = reader->get_BaseStream();
    // Each flag takes one byte, so a count above the bytes left cannot be right: with 10 bytes
    // left, a count of 11 throws. Checking before the allocation keeps a damaged count from asking
    // for a huge array.
    if (count < 0 || count > stream->get_Length() - stream->get_Position())
        Throw<System::IO::IOException>("The configuration's flag count does not fit the record.");
    _extraFlags = NewArray<bool>(uintptr_t(count));
    for (bool& flag : *_extraFlags)
        flag = reader->ReadBoolean();
    _isAutoBrPage = reader->ReadBoolean();
}

void AdvConfigData::Describe(ClassBuilder<AdvConfigData>& c)
{
    using Self = AdvConfigData;
    c.Name("Zurad", "AdvConfigData")
        .Serializable()
        .RI2VAR_FIELD(_isFullScreen)
        .RI2VAR_FIELD(_isMouseWheelSendMessage)
        .RI2VAR_FIELD(_isEffect)
        .RI2VAR_FIELD(_isSkipUnread)
        .RI2VAR_FIELD(_isStopSkipInSelection)
        .RI2VAR_FIELD(_messageSpeed)
        .RI2VAR_FIELD(_autoBrPageSpeed)
        .RI2VAR_FIELD(_messageWindowTransparency)
        .RI2VAR_FIELD(_soundMasterVolume)
        .RI2VAR_FIELD(_bgmVolume)
        .RI2VAR_FIELD(_seVolume)
        .RI2VAR_FIELD(_ambienceVolume)
        .RI2VAR_FIELD(_voiceVolume)
        .RI2VAR_FIELD(_voiceStopType)
        .RI2VAR_FIELD(_extraFlags)
        .RI2VAR_FIELD(_isAutoBrPage);
}

// ---- AdvConfig ----

void AdvConfig::Ctor()
{
    MonoBehaviour::Ctor();
    _sendCharWaitSecMax = 0.1f;
    _autoPageWaitSecMax = 2.5f;
    _autoPageWaitSecMin = 0.0f;
    _bgmVolumeFilterOfPlayingVoice = 0.5f;
    _isSkipSpeedKey = true;
    _skipSpeed = 20.0f;
    // Two separate objects, so that changing the current settings does not alter the defaults.
    _defaultData = New<AdvConfigData>();
    _current = New<AdvConfigData>();
}

// The record is read even when the defaults are to be used, which still moves the reader past it.
// If its version is unknown, data keeps the values from its constructor, and those are applied
// unless system save data is off.
void AdvConfig::ReadConfig(BinaryReader* reader)
{
    auto* data = New<AdvConfigData>();
    data->Read(reader);
    SetData(_dontUseSystemSaveData ? _defaultData : data, false);
}

// Copies value by value, so _current stays the same object and data is not tied to it afterwards.
// With keepAutoPage set, the automatic page turning in force is kept and the one in data is
// ignored.
void AdvConfig::SetData(AdvConfigData* data, bool keepAutoPage)
{
    // On other platforms the current full-screen setting stays untouched, whatever data says.
    if (ToolKit::IsDesktopPlatformOrEditor())
        set_IsFullScreen(data->_isFullScreen);
    _current->_isMouseWheelSendMessage = data->_isMouseWheelSendMessage;
    _current->_isEffect = data->_isEffect;
    _current->_isSkipUnread = data->_isSkipUnread;
    _current->_isStopSkipInSelection = data->_isStopSkipInSelection;
    _current->_messageSpeed = data->_messageSpeed;
    _current->_autoBrPageSpeed = data->_autoBrPageSpeed;
    _current->_messageWindowTransparency = data->_messageWindowTransparency;
    // The sound manager takes the volumes when it exists; until then they are only stored.
    set_SoundVolume(data->_soundMasterVolume);
    set_BgmVolume(data->_bgmVolume);
    set_SeVolume(data->_seVolume);
    set_AmbienceVolume(data->_ambienceVolume);
    set_VoiceVolume(data->_voiceVolume);
    _current->_voiceStopType = data->_voiceStopType;
    // A new array, because sharing the one in data would let set_ExtraFlag change the defaults
    // too.
    auto* flags = NewArray<bool>(data->_extraFlags->Length());
    for (uintptr_t i = 0; i < flags->Length(); ++i)
        flags->Data()[i] = data->_extraFlags->Data()[i];
    _current->_extraFlags = flags;
    if (!keepAutoPage)
        _current->_isAutoBrPage = data->_isAutoBrPage;
}

void AdvConfig::Start()
{
    RecordWindowSize();
}

void AdvConfig::RecordWindowSize()
{
    _windowWidth = RovedEngine::Screen::get_width();
    _windowHeight = RovedEngine::Screen::get_height();
    // Without a screen there is no size to go back to.
    _isSizeKnown = _windowWidth > 0 && _windowHeight > 0;
}

// Leaving full screen goes back to the recorded window: recorded at 1280 by 720, it asks for that
// resolution in windowed mode. Without a known size only the mode is switched. The setting is
// stored after the screen call, and only on a desktop or in the editor.
void AdvConfig::set_IsFullScreen(bool on)
{
    if (!ToolKit::IsDesktopPlatformOrEditor())
        return;
    if (on)
        RovedEngine::Screen::set_fullScreen(true);
    else if (_isSizeKnown)
        RovedEngine::Screen::SetResolution(_windowWidth, _windowHeight, false);
    else
        RovedEngine::Screen::set_fullScreen(false);
    _current->_isFullScreen = on;
}

bool AdvConfig::get_ExtraFlag(int32_t index)
{
    return _current->_extraFlags->Data()[CheckedFlagIndex(index)];
}

void AdvConfig::set_ExtraFlag(int32_t index, bool on)
{
    _current->_extraFlags->Data()[CheckedFlagIndex(index)] = on;
}

// Both flag accessors go through this check because Data() is indexed directly. With three stored
// flags, 0 to 2 pass while -1 and 3 throw; with none stored, every index throws.
uintptr_t AdvConfig::CheckedFlagIndex(int32_t index)
{
    if (index < 0 || uintptr_t(index) >= _current->_extraFlags->Length())
        ri2var::Throw<System::IndexOutOfRangeException>("The extra flag's index is outside the stored flags.");
    return uintptr_t(index);
}

// As in the other volume setters, the value is stored first, so it is kept even when there is no
// sound manager to receive it.
void AdvConfig::set_SoundVolume(float value)
{
    _current->_soundMasterVolume = value;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->set_MasterVolume(value);
}

void AdvConfig::set_BgmVolume(float value)
{
    _current->_bgmVolume = value;
    if (SoundManager* sound = SoundManager::GetInstance())
    {
        sound->set_BgmVolume(value);
        // The factor for music under a voice is sent along with each music volume, so the manager
        // gets it without a setter of its own here.
        sound->set_BgmVolumeDuringVoice(_bgmVolumeFilterOfPlayingVoice);
    }
}

void AdvConfig::set_SeVolume(float value)
{
    _current->_seVolume = value;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->set_SeVolume(value);
}

void AdvConfig::set_AmbienceVolume(float value)
{
    _current->_ambienceVolume = value;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->set_AmbienceVolume(value);
}

void AdvConfig::set_VoiceVolume(float value)
{
    _current->_voiceVolume = value;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->set_VoiceVolume(value);
}

// Tells whether the page may be skipped. The held key wins even over an unread page; otherwise
// skip mode must be on, and an unread page also needs the skip-unread setting.
bool AdvConfig::CheckSkip(bool isReadPage)
{
    // On a desktop a held Control key skips whatever the skip mode says.
    if (_isSkipSpeedKey && UiInputHelper::IsSkipKeyHeld())
        return true;
    if (_isSkip)
        return isReadPage || _current->_isSkipUnread;
    return false;
}

// Ends skip mode at a selection if the setting asks for it. The result is the setting itself, so
// it is true even when no skipping was going on.
bool AdvConfig::CheckStopSkipAtSelection()
{
    if (_current->_isStopSkipInSelection && _isSkip)
        _isSkip = false;
    return _current->_isStopSkipInSelection;
}

// An attribute belongs to the field registered just before it, so the two must be moved together.
// The former name given for _skipSpeed has to keep its exact spelling, since it is matched against
// the name in stored data.
void AdvConfig::Describe(ClassBuilder<AdvConfig>& c)
{
    using Self = AdvConfig;
    c.Name("Zurad", "AdvConfig")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/Config")
        // The project's settings are stored with the component; the run-time state after them is not.
        .RI2VAR_FIELD(_dontUseSystemSaveData, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_sendCharWaitSecMax, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_autoPageWaitSecMax, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_autoPageWaitSecMin, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_bgmVolumeFilterOfPlayingVoice, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isSkipSpeedKey, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_skipSpeed, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("skipSpped")
        .RI2VAR_FIELD(_defaultData, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_current, kFieldPrivate)
        .RI2VAR_FIELD(_isSizeKnown, kFieldPrivate)
        .RI2VAR_FIELD(_windowWidth, kFieldPrivate)
        .RI2VAR_FIELD(_windowHeight, kFieldPrivate)
        .RI2VAR_FIELD(_isSkip, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(InitDefault)
        .RI2VAR_METHOD(CheckSkip);
}
} // namespace Zurad

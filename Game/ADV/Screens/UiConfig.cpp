/*
 * Connects the controls of the settings screen with AdvConfig in both directions. On opening, a
 * coroutine waits for the engine and LoadValues copies the settings to the controls; after that
 * each control's handler passes its own value back. The flag _isInit keeps the directions apart:
 * while it is false WritableConfig returns null, so the change events raised by loading are
 * dropped. WriteSystemData is called when the screen closes, not by the handlers.
 */
#include "Game/ADV/Screens/UiConfig.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"

using namespace ri2var;
using RovedEngine::SerializeField;
using RovedEngine::UI::Slider;
using RovedEngine::UI::Toggle;

namespace Zurad
{
namespace
{
// The control shows the value and raises its change event (dropped while loading).
void ShowOn(Toggle* toggle, bool on)
{
    // Controls are optional: a layout without one of them still loads the rest.
    if (ToolKit::Exists(toggle))
        toggle->set_isOn(on);
}

void ShowOn(Slider* slider, float value)
{
    if (ToolKit::Exists(slider))
        slider->set_value(value);
}

void Hide(Toggle* toggle)
{
    if (ToolKit::Exists(toggle))
        toggle->get_gameObject()->SetActive(false);
}
} // namespace

// An engine that no longer exists is searched for again; one that does is kept.
AdvEngine* UiConfig::get_Engine()
{
    if (!ToolKit::Exists(_engine))
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>().Get();
    return _engine;
}

// The gate for all writes from the controls and for the reset button; null tells the caller to
// drop the change. Without it, loading a slider would call its handler and write back a value the
// slider may have clamped to its own range.
AdvConfig* UiConfig::WritableConfig()
{
    if (!_isInit)
        return nullptr;
    return get_Engine()->get_Config().Get();
}

// ---- The view ----

void UiConfig::OnOpen()
{
    // Cleared on each opening, so a control touched while the boot is awaited writes nothing.
    _isInit = false;
    AdvSaveManager* saveManager = get_Engine()->get_SaveManager().Get();
    // Only the SavePoint type keeps its capture texture when this screen opens.
    if (saveManager->get_Type() != AdvSaveManagerSaveType::SavePoint)
        saveManager->ClearCaptureTexture();
    StartCoroutine(CoWaitOpen());
}

Coroutine UiConfig::CoWaitOpen()
{
    // Opened from the title while the engine still boots, the screen waits for the
    // boot as the other screens do: loading the values only when the engine had
    // booted left every control inert until the next opening.
    while (get_Engine()->get_IsBooting())
        co_yield nullptr;
    // If the engine has already booted, the loop never yields and the values are loaded without a
    // frame's delay.
    LoadValues();
}

void UiConfig::Close()
{
    // Left during the boot the screen changed nothing, and there is no system
    // save data to write yet.
    if (!get_Engine()->get_IsBooting())
        get_Engine()->WriteSystemData();
    // Names the base version directly; a virtual call would come back to this override.
    UiView::Close();
}

void UiConfig::Update()
{
    // A right click is ignored until the values are loaded.
    if (_isInit && UiInputHelper::IsRightClick())
        CallVirtual<&UiView::Back>(this);
}

void UiConfig::LoadValues()
{
    // Needed here as well as in OnOpen, because OnTapInitDefault calls this with the flag set, and
    // the handlers would then run for every control being filled.
    _isInit = false;
    AdvConfig* config = get_Engine()->get_Config().Get();
    ShowOn(_checkBoxFullScreen, config->get_IsFullScreen());
    ShowOn(_checkBoxMouseWheel, config->get_IsWheelAdvance());
    ShowOn(_checkBoxSkipUnread, config->get_IsSkipUnread());
    ShowOn(_checkBoxStopSkipInSelection, config->get_StopSkipAtSelection());
    ShowOn(_sliderMessageSpeed, config->get_TextSpeed());
    ShowOn(_sliderAutoBrPageSpeed, config->get_AutoPageSpeed());
    ShowOn(_sliderMessageWindowTransparency, config->get_MessageWindowTransparency());
    ShowOn(_sliderSoundMasterVolume, config->get_SoundVolume());
    ShowOn(_sliderBgmVolume, config->get_BgmVolume());
    ShowOn(_sliderSeVolume, config->get_SeVolume());
    ShowOn(_sliderAmbienceVolume, config->get_AmbienceVolume());
    ShowOn(_sliderVoiceVolume, config->get_VoiceVolume());
    if (ToolKit::Exists(_radioButtonsVoiceStopType))
    {
        // The group, started the first time the screen shows, goes quietly to its
        // first index: that is the stored value too, or it showed the first type.
        _radioButtonsVoiceStopType->set_FirstIndex(config->get_VoiceStopType());
        // Moves a group that has already started, for which a new first index alone would come too
        // late.
        _radioButtonsVoiceStopType->SetIndex(config->get_VoiceStopType());
    }
    // A window to make full screen and a mouse wheel exist on desktops only.
    if (!ToolKit::IsDesktopPlatformOrEditor())
    {
        // Only the controls go; the stored settings behind them are left as they are.
        Hide(_checkBoxFullScreen);
        Hide(_checkBoxMouseWheel);
    }
    // Has to stay last: from here on the handlers write to the config.
    _isInit = true;
}

// ---- Buttons ----

void UiConfig::OnTapInitDefault()
{
    AdvConfig* config = WritableConfig();
    if (config == nullptr)
        return;
    config->InitDefaultKeepAuto();
    // The controls still show the old values. Loading them again switches the flag off and on
    // within this call, so the events it raises are dropped.
    LoadValues();
}

void UiConfig::OnTapGotoTitle()
{
    get_Engine()->EndScenario();
    // Reaches the Close above, so the settings are written on this way out too. Without a title
    // the screen just closes.
    CallVirtual<&UiView::Close>(this);
    if (ToolKit::Exists(_title))
        CallVirtual<&UiView::Open>(_title);
}

// ---- Control handlers ----

void UiConfig::OnChangeFullScreen(bool on)
{
    // The pointer is null until loading is done, and the change is then dropped. The handlers
    // below work the same way, each with its own setter.
    if (AdvConfig* config = WritableConfig())
        config->set_IsFullScreen(on);
}

void UiConfig::OnChangeWheelAdvance(bool on)
{
    if (AdvConfig* config = WritableConfig())
        config->set_IsWheelAdvance(on);
}

// LoadValues fills no control for this flag; the handler only passes a new state on.
void UiConfig::OnChangeThirdFlag(bool on)
{
    if (AdvConfig* config = WritableConfig())
        config->set_ThirdFlag(on);
}

void UiConfig::OnChangeSkipUnread(bool on)
{
    if (AdvConfig* config = WritableConfig())
        config->set_IsSkipUnread(on);
}

void UiConfig::OnChangeStopSkipAtSelection(bool on)
{
    if (AdvConfig* config = WritableConfig())
        config->set_StopSkipAtSelection(on);
}

// The slider's value is stored unscaled, just as LoadValues shows it. A scale added on one side
// only would shift the setting each time it is loaded and changed.
void UiConfig::OnChangeTextSpeed(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_TextSpeed(value);
}

void UiConfig::OnChangeAutoPageSpeed(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_AutoPageSpeed(value);
}

void UiConfig::OnChangeMessageWindowTransparency(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_MessageWindowTransparency(value);
}

// The overall volume, shown on _sliderSoundMasterVolume; the four handlers after it set the
// separate volumes.
void UiConfig::OnChangeSoundVolume(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_SoundVolume(value);
}

void UiConfig::OnChangeBgmVolume(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_BgmVolume(value);
}

void UiConfig::OnChangeSeVolume(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_SeVolume(value);
}

void UiConfig::OnChangeAmbienceVolume(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_AmbienceVolume(value);
}

void UiConfig::OnChangeVoiceVolume(float value)
{
    if (AdvConfig* config = WritableConfig())
        config->set_VoiceVolume(value);
}

// The index in the radio group is stored as the voice stop type itself, so the order of the
// buttons carries meaning: rearranging them would change what a stored value selects.
void UiConfig::OnChangeVoiceStopType(int32_t index)
{
    if (AdvConfig* config = WritableConfig())
        config->set_VoiceStopType(index);
}

// _isInit is not serialized, as it describes a single opening. Close is registered as an override,
// so a virtual call made through UiView also writes the settings.
void UiConfig::Describe(ClassBuilder<UiConfig>& c)
{
    using Self = UiConfig;
    c.Name("Zurad", "UiConfig")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/Config")
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_checkBoxFullScreen, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_checkBoxMouseWheel, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_checkBoxSkipUnread, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_checkBoxStopSkipInSelection, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderMessageSpeed, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderAutoBrPageSpeed, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderMessageWindowTransparency, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderSoundMasterVolume, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderBgmVolume, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderSeVolume, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderAmbienceVolume, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_sliderVoiceVolume, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_radioButtonsVoiceStopType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isInit, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(set_Engine)
        .RI2VAR_METHOD(get_Title)
        .RI2VAR_METHOD(set_Title)
        .RI2VAR_METHOD(get_IsInit)
        .RI2VAR_METHOD(OnOpen, kMethodPrivate)
        .RI2VAR_METHOD(CoWaitOpen, kMethodPrivate)
        .RI2VAR_OVERRIDE(Close)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LoadValues)
        .RI2VAR_METHOD(OnTapInitDefault)
        .RI2VAR_METHOD(OnTapGotoTitle)
        .RI2VAR_METHOD(OnChangeFullScreen)
        .RI2VAR_METHOD(OnChangeWheelAdvance)
        .RI2VAR_METHOD(OnChangeThirdFlag)
        .RI2VAR_METHOD(OnChangeSkipUnread)
        .RI2VAR_METHOD(OnChangeStopSkipAtSelection)
        .RI2VAR_METHOD(OnChangeTextSpeed)
        .RI2VAR_METHOD(OnChangeAutoPageSpeed)
        .RI2VAR_METHOD(OnChangeMessageWindowTransparency)
        .RI2VAR_METHOD(OnChangeSoundVolume)
        .RI2VAR_METHOD(OnChangeBgmVolume)
        .RI2VAR_METHOD(OnChangeSeVolume)
        .RI2VAR_METHOD(OnChangeAmbienceVolume)
        .RI2VAR_METHOD(OnChangeVoiceVolume)
        .RI2VAR_METHOD(OnChangeVoiceStopType);
}
} // namespace Zurad

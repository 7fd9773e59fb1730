#include "Game/ADV/UILib/SystemUi.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Attributes.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/Save/Language.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Input.h"
#include "Game/Tween/Tweener.h"

using namespace ri2var;
using RovedEngine::EventCallback;
using RovedEngine::PersistentEvent;

namespace Zurad
{
void DialogButtonInfo::Describe(ClassBuilder<DialogButtonInfo>& c)
{
    using Self = DialogButtonInfo;
    c.Name("Zurad", "DialogButtonInfo")
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_callback, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(get_Callback);
}

// ---- Dialogs ----

void Dialog1Button::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _onClickButton1 = New<PersistentEvent>();
}

void Dialog1Button::SetCaptionAndListener(RovedEngine::UI::Text* caption, String* text, PersistentEvent* event,
                                          EventCallback* callback)
{
    caption->set_text(text);
    event->ClearRuntimeListeners();
    if (callback != nullptr)
        event->AddListener(callback);
}

void Dialog1Button::Open(String* text, String* caption1, EventCallback* callback1)
{
    _message->set_text(text);
    SetCaptionAndListener(_caption1, caption1, _onClickButton1, callback1);
    get_gameObject()->SetActive(true);
}

void Dialog1Button::OnTapButton1()
{
    _onClickButton1->Invoke();
    Close();
}

void Dialog1Button::Describe(ClassBuilder<Dialog1Button>& c)
{
    using Self = Dialog1Button;
    c.Name("Zurad", "Dialog1Button")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/Dialog1Button")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_message, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_caption1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_onClickButton1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(OnTapButton1)
        .RI2VAR_METHOD(Close);
}

void Dialog2Button::Ctor()
{
    Dialog1Button::Ctor();
    _onClickButton2 = New<PersistentEvent>();
}

void Dialog2Button::Open(String* text, String* caption1, String* caption2, EventCallback* callback1,
                         EventCallback* callback2)
{
    SetCaptionAndListener(_caption2, caption2, _onClickButton2, callback2);
    Dialog1Button::Open(text, caption1, callback1);
}

void Dialog2Button::OnTapButton2()
{
    _onClickButton2->Invoke();
    Close();
}

void Dialog2Button::Describe(ClassBuilder<Dialog2Button>& c)
{
    using Self = Dialog2Button;
    c.Name("Zurad", "Dialog2Button")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/Dialog2Button")
        .Parent<Dialog1Button>()
        .RI2VAR_FIELD(_caption2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_onClickButton2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(OnTapButton2);
}

void Dialog3Button::Ctor()
{
    Dialog2Button::Ctor();
    _onClickButton3 = New<PersistentEvent>();
}

void Dialog3Button::Open(String* text, String* caption1, String* caption2, String* caption3, EventCallback* callback1,
                         EventCallback* callback2, EventCallback* callback3)
{
    SetCaptionAndListener(_caption3, caption3, _onClickButton3, callback3);
    Dialog2Button::Open(text, caption1, caption2, callback1, callback2);
}

void Dialog3Button::OnTapButton3()
{
    _onClickButton3->Invoke();
    Close();
}

void Dialog3Button::Describe(ClassBuilder<Dialog3Button>& c)
{
    using Self = Dialog3Button;
    c.Name("Zurad", "Dialog3Button")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/Dialog3Button")
        .Parent<Dialog2Button>()
        .RI2VAR_FIELD(_caption3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_onClickButton3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(OnTapButton3);
}

// ---- IndicatorIcon ----

void IndicatorIcon::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _interval = 1.0f / 12.0f;
    _stepAngle = -36.0f;
    _requesters = New<System::Collections::Generic::List<System::Object*>>();
}

void IndicatorIcon::Start()
{
    if (!_isDeviceIndicator)
        return;
    RovedEngine::HandheldCalls::SetActivityIndicatorStyleImpl(2);
    if (ToolKit::Exists(_icon))
        _icon->SetActive(false);
}

void IndicatorIcon::StartIndicator(System::Object* requester)
{
    if (!_requesters->Contains(requester))
        _requesters->Add(requester);
    if (_requesters->get_Count() == 0 || _showing)
        return;
    get_gameObject()->SetActive(true);
    _showing = true;
    if (_isDeviceIndicator)
        RovedEngine::HandheldCalls::StartActivityIndicator();
    else
        InvokeRepeating(Key<kRotateMethod>(), 0.0f, _interval);
}

void IndicatorIcon::StopIndicator(System::Object* requester)
{
    _requesters->Remove(requester);
    if (_requesters->get_Count() > 0 || !_showing)
        return;
    if (_isDeviceIndicator)
        RovedEngine::HandheldCalls::StopActivityIndicator();
    else
        CancelInvoke(Key<kRotateMethod>());
    get_gameObject()->SetActive(false);
    _showing = false;
}

void IndicatorIcon::RotateIcon()
{
    if (ToolKit::Exists(_icon))
        _icon->get_transform()->set_eulerAngles(RovedEngine::Vector3{0, 0, _angle});
    _angle += _stepAngle;
}

void IndicatorIcon::Describe(ClassBuilder<IndicatorIcon>& c)
{
    using Self = IndicatorIcon;
    c.Name("Zurad", "IndicatorIcon")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/IndicatorIcon")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_icon, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_interval, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_stepAngle, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isDeviceIndicator, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_showing, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_angle, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_requesters, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(StartIndicator)
        .RI2VAR_METHOD(StopIndicator)
        .RI2VAR_METHOD(RotateIcon)
        .RI2VAR_METHOD(get_IsShowing);
}

// ---- SystemUi ----

void SystemUi::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _enableEscapeQuit = true;
}

void SystemUi::Awake()
{
    if (ToolKit::Exists(s_Instance) && s_Instance != this)
    {
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::SystemDialogMissing, {}));
        RovedEngine::Object::Destroy(this);
        return;
    }
    s_Instance = this;
    auto* dialog = New<SystemUiDialog>();
    dialog->_systemUi = this;
    AdvSystemDialogs::Install(As<IAdvSystemDialog>(dialog));
}

void SystemUi::OnDestroy()
{
    if (s_Instance != this)
        return;
    s_Instance = nullptr;
    AdvSystemDialogs::Install(nullptr);
}

void SystemUi::Update()
{
    if (!_enableEscapeQuit)
        return;
    if (ToolKit::Exists(WrapperMoviePlayer::GetInstance()) && WrapperMoviePlayer::get_IsPlaying())
        return;
    if (RovedEngine::Input::GetKeyDown(UiInputHelper::kEscapeKey))
        OnEscapeQuit();
}

void SystemUi::ListenToDialogEventOnce(RovedEngine::PersistentEventN<String*, DialogButtonList*>* event,
                                       bool& added)
{
    // Added once: every question would otherwise open one more dialog.
    if (added || event->GetSerializedListenerCount() != 0 || s_Instance == nullptr)
        return;
    event->AddListener(
        MakeDelegate<RovedEngine::EventCallbackN<String*, DialogButtonList*>, &SystemUi::OpenDialog>(s_Instance));
    added = true;
}

void SystemUi::OpenDialog(String* text, DialogButtonList* buttons)
{
    const int32_t count = buttons != nullptr ? buttons->get_Count() : 0;
    auto at = [&](int32_t i) { return buttons->get_Item(i); };
    switch (count)
    {
    case 1:
        OpenDialog1Button(text, at(0)->get_Text(), at(0)->get_Callback());
        break;
    case 2:
        OpenDialog2Button(text, at(0)->get_Text(), at(1)->get_Text(), at(0)->get_Callback(), at(1)->get_Callback());
        break;
    case 3:
        OpenDialog3Button(text, at(0)->get_Text(), at(1)->get_Text(), at(2)->get_Text(), at(0)->get_Callback(),
                          at(1)->get_Callback(), at(2)->get_Callback());
        break;
    default:
        RovedEngine::Debug::LogError(Str(kWrongButtonCountMessage + std::to_string(count)));
        break;
    }
}

void SystemUi::OpenDialog1Button(String* text, String* caption, EventCallback* callback)
{
    _dialog1->Open(text, caption, callback);
}

void SystemUi::OpenDialog2Button(String* text, String* caption1, String* caption2, EventCallback* callback1,
                                 EventCallback* callback2)
{
    _dialog2->Open(text, caption1, caption2, callback1, callback2);
}

void SystemUi::OpenDialog3Button(String* text, String* caption1, String* caption2, String* caption3,
                                 EventCallback* callback1, EventCallback* callback2, EventCallback* callback3)
{
    _dialog3->Open(text, caption1, caption2, caption3, callback1, callback2, callback3);
}

void SystemUi::OpenDialogYesNo(String* text, EventCallback* yes, EventCallback* no)
{
    OpenDialog2Button(text, LanguageSystemTexts::GetText(LanguageSystemText::Yes),
                      LanguageSystemTexts::GetText(LanguageSystemText::No), yes, no);
}

void SystemUi::StartIndicator(System::Object* requester)
{
    if (ToolKit::Exists(_indicator))
        _indicator->StartIndicator(requester);
}

void SystemUi::StopIndicator(System::Object* requester)
{
    if (ToolKit::Exists(_indicator))
        _indicator->StopIndicator(requester);
}

void SystemUi::OnEscapeQuit()
{
    _enableEscapeQuit = false;
    _quitDialog->Open(LanguageSystemTexts::GetText(LanguageSystemText::QuitQuestion),
                      LanguageSystemTexts::GetText(LanguageSystemText::Yes),
                      LanguageSystemTexts::GetText(LanguageSystemText::No),
                      MakeDelegate<EventCallback, &SystemUi::OnQuitConfirmed>(this),
                      MakeDelegate<EventCallback, &SystemUi::OnQuitCancelled>(this));
}

void SystemUi::OnQuitConfirmed()
{
    _enableEscapeQuit = true;
    StartCoroutine(CoQuit());
}

Coroutine SystemUi::CoQuit()
{
    RovedEngine::Application::Quit();
    co_return;
}

void SystemUi::Describe(ClassBuilder<SystemUi>& c)
{
    using Self = SystemUi;
    c.Name("Zurad", "SystemUi")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/SystemUi")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_quitDialog, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_dialog1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_dialog2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_dialog3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_indicator, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_enableEscapeQuit, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(get_Instance)
        .RI2VAR_METHOD(OpenDialog)
        .RI2VAR_METHOD(OpenDialog1Button)
        .RI2VAR_METHOD(OpenDialog2Button)
        .RI2VAR_METHOD(OpenDialog3Button)
        .RI2VAR_METHOD(OpenDialogYesNo)
        .RI2VAR_METHOD(StartIndicator)
        .RI2VAR_METHOD(StopIndicator)
        .RI2VAR_METHOD(get_EnableEscapeQuit)
        .RI2VAR_METHOD(set_EnableEscapeQuit)
        .RI2VAR_METHOD(OnEscapeQuit)
        .RI2VAR_METHOD(OnQuitConfirmed)
        .RI2VAR_METHOD(OnQuitCancelled)
        .RI2VAR_METHOD(CoQuit, kMethodPrivate);
}

// ---- SystemUiDialog ----

void SystemUiDialog::OpenDialog1Button(String* message, String* buttonText, System::Action<>* onClosed)
{
    _onClosed = onClosed;
    _systemUi->OpenDialog1Button(message, buttonText, MakeDelegate<EventCallback, &SystemUiDialog::OnClosed>(this));
}

void SystemUiDialog::OnClosed()
{
    if (_onClosed != nullptr)
        _onClosed->Invoke();
}

void SystemUiDialog::Describe(ClassBuilder<SystemUiDialog>& c)
{
    using Self = SystemUiDialog;
    c.Name("Zurad", "SystemUiDialog")
        .Implements<IAdvSystemDialog>()
        .RI2VAR_FIELD(_systemUi, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_onClosed, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_METHOD(OpenDialog1Button)
        .RI2VAR_METHOD(OnClosed);
}

// ---- UiInputHelper ----

bool UiInputHelper::IsRightClick()
{
    return ToolKit::IsDesktopPlatformOrEditor() && RovedEngine::Input::GetMouseButtonDown(1);
}

bool UiInputHelper::IsSkipKeyHeld()
{
    return ToolKit::IsDesktopPlatformOrEditor() &&
           (RovedEngine::Input::GetKey(kLeftControlKey) || RovedEngine::Input::GetKey(kRightControlKey));
}

bool UiInputHelper::IsWheelUp()
{
    return RovedEngine::Input::GetAxis(Key<kWheelAxis>()) >= s_WheelThreshold;
}

bool UiInputHelper::IsWheelDown()
{
    return RovedEngine::Input::GetAxis(Key<kWheelAxis>()) <= -s_WheelThreshold;
}

bool UiInputHelper::IsEnterKeyDown()
{
    return ToolKit::IsDesktopPlatformOrEditor() && RovedEngine::Input::GetKeyDown(kReturnKey);
}

void UiInputHelper::Describe(ClassBuilder<UiInputHelper>& c)
{
    using Self = UiInputHelper;
    c.Name("Zurad", "UiInputHelper")
        .RI2VAR_METHOD(IsRightClick)
        .RI2VAR_METHOD(IsSkipKeyHeld)
        .RI2VAR_METHOD(IsWheelUp)
        .RI2VAR_METHOD(IsWheelDown)
        .RI2VAR_METHOD(IsEnterKeyDown);
}
} // namespace Zurad

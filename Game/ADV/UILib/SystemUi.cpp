/*
 * Shows modal dialogs and a busy indicator for a scene, and asks before quitting on Escape.
 * SystemUi registers itself as the shared instance in Awake and passes each request on to the
 * dialog or indicator components it refers to. A dialog takes its texts, replaces its button
 * listeners and only then activates its object; a tap invokes that button's event and hides the
 * dialog again. SystemUiDialog offers the one-button path through an interface, so a caller of it
 * needs no knowledge of SystemUi. The Describe functions register the types, their fields and
 * their methods with the runtime.
 */
#include "Game/ADV/UILib/SystemUi.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/File/Language.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Input.h"

using namespace ri2var;
using RovedEngine::EventCallback;
using RovedEngine::PersistentEvent;

namespace Zurad
{
// FormerlySerializedAsAttribute lets data saved under the underscored name still load. Dropping
// it, or renaming a field without adding the old name, would lose values already stored in scenes.
// The same pairing recurs in the other Describe functions here.
void DialogButtonInfo::Describe(ClassBuilder<DialogButtonInfo>& c)
{
    using Self = DialogButtonInfo;
    c.Name("Zurad", "DialogButtonInfo")
        .RI2VAR_FIELD(text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_text")
        .RI2VAR_FIELD(callback, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_callback")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(get_Callback);
}

// ---- Dialogs ----

void Dialog1Button::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Created here so that Open can clear the event and a tap can invoke it without a null check.
    onClickButton1 = New<PersistentEvent>();
}

// Static and fed with the caption and the event, so that each dialog class can use it for the
// button it adds. Clearing comes before adding: after an Open with callback A and another with B,
// B is the one run-time listener left.
void Dialog1Button::SetCaptionAndListener(RovedEngine::UI::Text* caption, String* text, PersistentEvent* event,
                                          EventCallback* callback)
{
    caption->set_text(text);
    event->ClearRuntimeListeners();
    // A null callback is allowed: the tap then has no run-time listener to call and still closes
    // the dialog.
    if (callback != nullptr)
        event->AddListener(callback);
}

// The end of the chain of Open calls: the larger dialogs fill their own buttons and then come
// here. Activation is the last step, so a hidden dialog appears with all its texts and listeners
// in place.
void Dialog1Button::Open(String* text, String* caption1, EventCallback* callback1)
{
    message->set_text(text);
    // The member needs this-> because the String parameter of the same name hides it.
    SetCaptionAndListener(this->caption1, caption1, onClickButton1, callback1);
    get_gameObject()->SetActive(true);
}

// The callback runs while the dialog is still active and Close follows it, so a callback must not
// count on the dialog being hidden yet.
void Dialog1Button::OnTapButton1()
{
    onClickButton1->Invoke();
    Close();
}

void Dialog1Button::Describe(ClassBuilder<Dialog1Button>& c)
{
    using Self = Dialog1Button;
    c.Name("Zurad", "Dialog1Button")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/Dialog1Button")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(message, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_message")
        .RI2VAR_FIELD(caption1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_caption1")
        .RI2VAR_FIELD(onClickButton1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onClickButton1")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(OnTapButton1)
        .RI2VAR_METHOD(Close);
}

void Dialog2Button::Ctor()
{
    Dialog1Button::Ctor();
    onClickButton2 = New<PersistentEvent>();
}

// Sets up the second button and leaves the message, the first button and the activation to the
// base. The base call has to stay last, because it makes the dialog visible. This Open hides the
// base one by name and does not override it, so the static type of the pointer decides which of
// them is called.
void Dialog2Button::Open(String* text, String* caption1, String* caption2, EventCallback* callback1,
                         EventCallback* callback2)
{
    SetCaptionAndListener(this->caption2, caption2, onClickButton2, callback2);
    Dialog1Button::Open(text, caption1, callback1);
}

void Dialog2Button::OnTapButton2()
{
    onClickButton2->Invoke();
    Close();
}

// With Dialog1Button as the parent, the message and the first button's fields are registered there
// and not repeated here.
void Dialog2Button::Describe(ClassBuilder<Dialog2Button>& c)
{
    using Self = Dialog2Button;
    c.Name("Zurad", "Dialog2Button")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/Dialog2Button")
        .Parent<Dialog1Button>()
        .RI2VAR_FIELD(caption2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_caption2")
        .RI2VAR_FIELD(onClickButton2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onClickButton2")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(OnTapButton2);
}

void Dialog3Button::Ctor()
{
    // Runs the whole constructor chain first, which creates the events of buttons one and two.
    Dialog2Button::Ctor();
    onClickButton3 = New<PersistentEvent>();
}

// The nested base calls work from the last button to the first. With captions A, B and C the order
// is C, B, the message, A, and then the object is activated.
void Dialog3Button::Open(String* text, String* caption1, String* caption2, String* caption3, EventCallback* callback1,
                         EventCallback* callback2, EventCallback* callback3)
{
    SetCaptionAndListener(this->caption3, caption3, onClickButton3, callback3);
    Dialog2Button::Open(text, caption1, caption2, callback1, callback2);
}

void Dialog3Button::OnTapButton3()
{
    onClickButton3->Invoke();
    Close();
}

void Dialog3Button::Describe(ClassBuilder<Dialog3Button>& c)
{
    using Self = Dialog3Button;
    c.Name("Zurad", "Dialog3Button")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/Dialog3Button")
        .Parent<Dialog2Button>()
        .RI2VAR_FIELD(caption3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_caption3")
        .RI2VAR_FIELD(onClickButton3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onClickButton3")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(OnTapButton3);
}

// ---- IndicatorIcon ----

void IndicatorIcon::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Twelve steps a second of -36 degrees each: ten steps make a full turn, so the icon goes
    // round in 10/12 of a second, about 0.83. Both values are serialized, so a scene can carry
    // others.
    interval = 1.0f / 12.0f;
    stepAngle = -36.0f;
    requesters = New<System::Collections::Generic::List<System::Object*>>();
}

// Only the device variant needs a setup: the platform draws the indicator there, so the icon is
// hidden to keep the two from showing together.
void IndicatorIcon::Start()
{
    if (!IsDeviceIndicator)
        return;
    RovedEngine::HandheldCalls::SetActivityIndicatorStyleImpl(2);
    if (ToolKit::Exists(icon))
        icon->SetActive(false);
}

// Tracks who is waiting, not how often they called: a requester that starts twice is listed once,
// and a single StopIndicator releases it. The display is switched on only on the change from
// hidden to showing, so with A already waiting, a start by B just adds B to the list.
void IndicatorIcon::StartIndicator(System::Object* requester)
{
    if (!requesters->Contains(requester))
        requesters->Add(requester);
    if (requesters->get_Count() == 0 || showing)
        return;
    get_gameObject()->SetActive(true);
    showing = true;
    // Device mode leaves the spinning to the platform. Otherwise RotateIcon is called by name, at
    // once and then every interval seconds.
    if (IsDeviceIndicator)
        RovedEngine::HandheldCalls::StartActivityIndicator();
    else
        InvokeRepeating(Key<kRotateMethod>(), 0.0f, interval);
}

// Hides the display when the last requester is gone. With A and B waiting, a stop by A leaves one
// entry and returns; the stop by B empties the list and carries on. A stop from an object that is
// not listed removes nothing, and the function returns if others still wait or the display is
// already off.
void IndicatorIcon::StopIndicator(System::Object* requester)
{
    requesters->Remove(requester);
    if (requesters->get_Count() > 0 || !showing)
        return;
    // Undoes what StartIndicator began for the same mode, so IsDeviceIndicator has to keep its
    // value while the indicator is showing.
    if (IsDeviceIndicator)
        RovedEngine::HandheldCalls::StopActivityIndicator();
    else
        CancelInvoke(Key<kRotateMethod>());
    get_gameObject()->SetActive(false);
    showing = false;
}

// One tick of the spin. The current angle is applied before it is stepped, so from 0 the icon
// shows 0, -36, -72 and so on. A stop does not reset the angle, so the next showing goes on from
// there. Without an icon only the angle advances.
void IndicatorIcon::RotateIcon()
{
    if (ToolKit::Exists(icon))
        icon->get_transform()->set_eulerAngles(RovedEngine::Vector3{0, 0, angle});
    angle += stepAngle;
}

// The fields showing, angle and requesters describe a running indicator and are marked as not
// serialized, so a scene stores only the settings.
void IndicatorIcon::Describe(ClassBuilder<IndicatorIcon>& c)
{
    using Self = IndicatorIcon;
    c.Name("Zurad", "IndicatorIcon")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/IndicatorIcon")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(icon, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_icon")
        .RI2VAR_FIELD(interval, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_interval")
        .RI2VAR_FIELD(stepAngle, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_stepAngle")
        .RI2VAR_FIELD(IsDeviceIndicator, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isDeviceIndicator")
        .RI2VAR_FIELD(showing, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(angle, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(requesters, kFieldPrivate | kFieldNotSerialized)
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
    // Quitting by Escape is on unless the scene data or the setter turns it off.
    EnableEscapeQuit = true;
}

// Makes the first live SystemUi the one in use. A second one logs an error, removes itself and
// returns before it touches s_Instance or the installed dialog, so the first stays in charge. The
// Exists test lets a new instance take over when the stored reference no longer stands for a live
// object.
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
    // Has to be set before the adapter is installed, since its calls go straight through this
    // pointer.
    dialog->systemUi = this;
    AdvSystemDialogs::Install(As<IAdvSystemDialog>(dialog));
}

// Only the registered instance withdraws. A duplicate dropped by Awake ends up here as well, and
// without the comparison it would clear the instance and the dialog that belong to the other one.
void SystemUi::OnDestroy()
{
    if (s_Instance != this)
        return;
    s_Instance = nullptr;
    AdvSystemDialogs::Install(nullptr);
}

// Polls the key each frame. The flag is tested first, which also keeps the key dead while the quit
// question is open.
void SystemUi::Update()
{
    if (!EnableEscapeQuit)
        return;
    // A press during a movie does not open the quit question. The player's existence is tested
    // first, as a scene may have none.
    if (ToolKit::Exists(WrapperMoviePlayer::GetInstance()) && WrapperMoviePlayer::get_IsPlaying())
        return;
    if (RovedEngine::Input::GetKeyDown(UiInputHelper::kEscapeKey))
        OnEscapeQuit();
}

// Returning for serialized listeners or a missing instance leaves `added` false, so a later call
// can try again once a SystemUi exists. The listener is bound to the instance of that moment.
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

// Picks the dialog by the number of buttons and passes captions and callbacks by position, so the
// first list entry becomes button one. A null list counts as 0 buttons. Like a list of 4, it opens
// nothing and logs an error that ends in the count.
void SystemUi::OpenDialog(String* text, DialogButtonList* buttons)
{
    const int32_t count = buttons != nullptr ? buttons->get_Count() : 0;
    // Runs only when a case calls it, so a null list is not touched here.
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

// Needs dialog1 to be assigned, by the scene or through set_Dialogs, before the first call. The
// same holds for the other dialogs and their functions.
void SystemUi::OpenDialog1Button(String* text, String* caption, EventCallback* callback)
{
    dialog1->Open(text, caption, callback);
}

void SystemUi::OpenDialog2Button(String* text, String* caption1, String* caption2, EventCallback* callback1,
                                 EventCallback* callback2)
{
    dialog2->Open(text, caption1, caption2, callback1, callback2);
}

void SystemUi::OpenDialog3Button(String* text, String* caption1, String* caption2, String* caption3,
                                 EventCallback* callback1, EventCallback* callback2, EventCallback* callback3)
{
    dialog3->Open(text, caption1, caption2, caption3, callback1, callback2, callback3);
}

// Yes is the first button and No the second. The captions are looked up on each call and not kept.
void SystemUi::OpenDialogYesNo(String* text, EventCallback* yes, EventCallback* no)
{
    OpenDialog2Button(text, LanguageSystemTexts::GetText(LanguageSystemText::Yes),
                      LanguageSystemTexts::GetText(LanguageSystemText::No), yes, no);
}

// A scene without an indicator is allowed: the request is dropped, and an indicator assigned later
// does not learn of it.
void SystemUi::StartIndicator(System::Object* requester)
{
    if (ToolKit::Exists(indicator))
        indicator->StartIndicator(requester);
}

void SystemUi::StopIndicator(System::Object* requester)
{
    if (ToolKit::Exists(indicator))
        indicator->StopIndicator(requester);
}

// Switches the key off before opening, so another press while the question is on screen does not
// open it again. Both answers have to switch it back on, or Escape would stay dead afterwards.
void SystemUi::OnEscapeQuit()
{
    EnableEscapeQuit = false;
    quitDialog->Open(LanguageSystemTexts::GetText(LanguageSystemText::QuitQuestion),
                      LanguageSystemTexts::GetText(LanguageSystemText::Yes),
                      LanguageSystemTexts::GetText(LanguageSystemText::No),
                      MakeDelegate<EventCallback, &SystemUi::OnQuitConfirmed>(this),
                      MakeDelegate<EventCallback, &SystemUi::OnQuitCancelled>(this));
}

void SystemUi::OnQuitConfirmed()
{
    // Restored before the quit, so that the key still works if the application goes on running.
    EnableEscapeQuit = true;
    StartCoroutine(CoQuit());
}

// Contains no wait, so the quit is requested on the coroutine's first step. The co_return is what
// makes this function a coroutine.
Coroutine SystemUi::CoQuit()
{
    RovedEngine::Application::Quit();
    co_return;
}

// The dialogs, the indicator and the Escape switch are serialized, so a scene can wire them. The
// shared instance is not registered as a field, as Awake fills it at run time.
void SystemUi::Describe(ClassBuilder<SystemUi>& c)
{
    using Self = SystemUi;
    c.Name("Zurad", "SystemUi")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/SystemUi")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(quitDialog, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_quitDialog")
        .RI2VAR_FIELD(dialog1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_dialog1")
        .RI2VAR_FIELD(dialog2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_dialog2")
        .RI2VAR_FIELD(dialog3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_dialog3")
        .RI2VAR_FIELD(indicator, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_indicator")
        .RI2VAR_FIELD(EnableEscapeQuit, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_enableEscapeQuit")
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
    // One slot serves all calls: opening again before a tap replaces the earlier action, just as
    // the dialog keeps only its latest listener.
    this->onClosed = onClosed;
    // The dialog takes an EventCallback and not a System::Action, so this object's OnClosed stands
    // in between.
    systemUi->OpenDialog1Button(message, buttonText, MakeDelegate<EventCallback, &SystemUiDialog::OnClosed>(this));
}

// Runs from the button's event, which is just before the dialog is hidden. The action may be null
// when the caller does not wait for the answer.
void SystemUiDialog::OnClosed()
{
    if (this->onClosed != nullptr)
        this->onClosed->Invoke();
}

// Implements declares the interface under which Awake installs this object.
void SystemUiDialog::Describe(ClassBuilder<SystemUiDialog>& c)
{
    using Self = SystemUiDialog;
    c.Name("Zurad", "SystemUiDialog")
        .Implements<IAdvSystemDialog>()
        .RI2VAR_FIELD(systemUi, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_systemUi")
        .RI2VAR_FIELD(onClosed, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onClosed")
        .RI2VAR_METHOD(OpenDialog1Button)
        .RI2VAR_METHOD(OnClosed);
}
} // namespace Zurad

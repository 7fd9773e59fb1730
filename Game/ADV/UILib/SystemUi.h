/*
 * Declares a family of dialog components, a busy display, and the component that ties them
 * together. The dialogs form a chain of inheritance in which each level adds one button and an
 * Open with more parameters, and all of them end in the base Open that shows the object. SystemUi
 * keeps references to ready-made components and forwards requests to them; it creates no dialogs
 * itself. Its static instance is written by Awake and OnDestroy, so static callers can reach the
 * dialogs only between the two.
 */
#pragma once

// The scene's system UI: modal dialogs of one to three buttons, a counted
// activity indicator, a quit confirmation on Escape, and the static access
// through which the engine, the asset files and the screens reach them.

#include "Game/ADV/AdvText.h"
#include "Game/ADV/File/AdvSystemDialog.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
// One dialog button: its caption and what a tap calls.
struct DialogButtonInfo : System::Object
{
    String* text;
    // May be null: the button then just closes its dialog.
    RovedEngine::EventCallback* callback;

    void Ctor(String* text, RovedEngine::EventCallback* callback)
    {
        this->text = text;
        this->callback = callback;
    }
    String* get_Text() { return this->text; }
    RovedEngine::EventCallback* get_Callback() { return this->callback; }
    static void Describe(ri2var::ClassBuilder<DialogButtonInfo>& c);
};
using DialogButtonList = System::Collections::Generic::List<DialogButtonInfo*>;

// The one-button dialog and the base of the larger ones. The object is reused: Open refills and
// shows it, and Close hides it.
struct Dialog1Button : RovedEngine::MonoBehaviour
{
    RovedEngine::UI::Text* message;
    RovedEngine::UI::Text* caption1;
    RovedEngine::PersistentEvent* onClickButton1;

    void Ctor();
    void Open(String* text, String* caption1, RovedEngine::EventCallback* callback1);
    void OnTapButton1();
    // Only deactivates the object; the texts and listeners stay as they are until the next Open
    // replaces them.
    void Close() { get_gameObject()->SetActive(false); }
    void set_Message(RovedEngine::UI::Text* value) { message = value; }
    void set_Caption1(RovedEngine::UI::Text* value) { caption1 = value; }
    static void Describe(ri2var::ClassBuilder<Dialog1Button>& c);

protected:
    // A fresh listener on the event: a tap only ever calls the latest Open's callback.
    static void SetCaptionAndListener(RovedEngine::UI::Text* caption, String* text, RovedEngine::PersistentEvent* event,
                                      RovedEngine::EventCallback* callback);
};

// Inherits the message, the first button and Close. An Open called through a Dialog1Button pointer
// would leave the second button as it was, so callers need the full type.
struct Dialog2Button : Dialog1Button
{
    RovedEngine::UI::Text* caption2;
    RovedEngine::PersistentEvent* onClickButton2;

    void Ctor();
    void Open(String* text, String* caption1, String* caption2, RovedEngine::EventCallback* callback1,
              RovedEngine::EventCallback* callback2);
    void OnTapButton2();
    void set_Caption2(RovedEngine::UI::Text* value) { caption2 = value; }
    static void Describe(ri2var::ClassBuilder<Dialog2Button>& c);
};

// The handlers of the first two buttons come from the bases unchanged.
struct Dialog3Button : Dialog2Button
{
    RovedEngine::UI::Text* caption3;
    RovedEngine::PersistentEvent* onClickButton3;

    void Ctor();
    void Open(String* text, String* caption1, String* caption2, String* caption3, RovedEngine::EventCallback* callback1,
              RovedEngine::EventCallback* callback2, RovedEngine::EventCallback* callback3);
    void OnTapButton3();
    void set_Caption3(RovedEngine::UI::Text* value) { caption3 = value; }
    static void Describe(ri2var::ClassBuilder<Dialog3Button>& c);
};

// A busy display in one of two forms, chosen by IsDeviceIndicator: the platform's own indicator or
// an icon turned in steps.
struct IndicatorIcon : RovedEngine::MonoBehaviour
{
    // Must stay equal to the name of the method, as both scheduling and cancelling go by this
    // string.
    static constexpr const char kRotateMethod[] = "RotateIcon";

    RovedEngine::GameObject* icon;
    // Seconds between two steps of the icon.
    float interval;
    // Degrees added at each step; the sign sets the direction.
    float stepAngle;
    bool IsDeviceIndicator;
    // True from the first request until the last one is withdrawn; it keeps the rotation from
    // being scheduled twice.
    bool showing;
    float angle;
    // The objects still waiting, each listed once. An entry stays until its object is passed to
    // StopIndicator.
    System::Collections::Generic::List<System::Object*>* requesters;

    void Ctor();
    void Start();
    void StartIndicator(System::Object* requester);
    void StopIndicator(System::Object* requester);
    void RotateIcon();
    bool get_IsShowing() { return showing; }
    void set_Icon(RovedEngine::GameObject* value) { icon = value; }
    static void Describe(ri2var::ClassBuilder<IndicatorIcon>& c);
};

struct SystemUi : RovedEngine::MonoBehaviour
{
    static constexpr const char kWrongButtonCountMessage[] = "SystemUi: a dialog has 1 to 3 buttons, not ";

    // A field of its own beside dialog2: with a separate object here, the quit question does not
    // overwrite the texts and listeners of an open two-button dialog.
    Dialog2Button* quitDialog;
    Dialog1Button* dialog1;
    Dialog2Button* dialog2;
    Dialog3Button* dialog3;
    IndicatorIcon* indicator;
    // Both a setting and a lock: it is cleared while the quit question is open, and either answer
    // sets it to true.
    bool EnableEscapeQuit;

    static inline SystemUi* s_Instance; // static storage: seen by the collector

    void Ctor();
    void Awake();
    void OnDestroy();
    void Update();
    // Null before the first Awake and again after the registered instance is destroyed, so callers
    // have to check the result.
    static SystemUi* get_Instance() { return s_Instance; }

    void OpenDialog(String* text, DialogButtonList* buttons);
    // Makes the instance's OpenDialog a listener of a dialog event once, unless the
    // event already has listeners of its own; `added` remembers it was done.
    static void ListenToDialogEventOnce(RovedEngine::PersistentEventN<String*, DialogButtonList*>* event,
                                        bool& added);
    void OpenDialog1Button(String* text, String* caption, RovedEngine::EventCallback* callback);
    void OpenDialog2Button(String* text, String* caption1, String* caption2, RovedEngine::EventCallback* callback1,
                           RovedEngine::EventCallback* callback2);
    void OpenDialog3Button(String* text, String* caption1, String* caption2, String* caption3,
                           RovedEngine::EventCallback* callback1, RovedEngine::EventCallback* callback2,
                           RovedEngine::EventCallback* callback3);
    void OpenDialogYesNo(String* text, RovedEngine::EventCallback* yes, RovedEngine::EventCallback* no);
    void StartIndicator(System::Object* requester);
    void StopIndicator(System::Object* requester);
    bool get_EnableEscapeQuit() { return EnableEscapeQuit; }
    void set_EnableEscapeQuit(bool value) { EnableEscapeQuit = value; }

    void OnEscapeQuit();
    void OnQuitConfirmed();
    void OnQuitCancelled() { EnableEscapeQuit = true; }
    ri2var::Coroutine CoQuit();

    // Overwrites all four references, so a caller that wants to change one has to pass the other
    // three again.
    void set_Dialogs(Dialog2Button* quit, Dialog1Button* one, Dialog2Button* two, Dialog3Button* three)
    {
        quitDialog = quit;
        dialog1 = one;
        dialog2 = two;
        dialog3 = three;
    }
    void set_Indicator(IndicatorIcon* value) { indicator = value; }

    static void Describe(ri2var::ClassBuilder<SystemUi>& c);
};

// The system UI as the asset files' one-button dialog.
struct SystemUiDialog : System::Object
{
    SystemUi* systemUi;
    System::Action<>* onClosed;
    void OpenDialog1Button(String* message, String* buttonText, System::Action<>* onClosed);
    void OnClosed();
    static void Describe(ri2var::ClassBuilder<SystemUiDialog>& c);
};
} // namespace Zurad

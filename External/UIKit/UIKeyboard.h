#pragma once

#include "External/UIKit/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The system's on-screen keyboard. It shows while a text editor is the first
// responder and hides when the editor resigns. Typing goes to that editor
// through its delegate, which may refuse a replacement. A backend stands in for
// the person at the keys (Type, PressReturn, PressCancel).
//
// Notifications, with the keyboard's end frame (window coordinates, CGRect) under
// kUIKeyboardFrameEndUserInfoKey: UIKeyboardDidShowNotification when it shows,
// UIKeyboardWillHideNotification and UIKeyboardDidHideNotification when it hides.
// Main thread only.

extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidHideNotification;
// The keyboard's frame changed (a hardware keyboard moves it off the screen).
extern const char* const UIKeyboardDidChangeFrameNotification;
extern const char* const kUIKeyboardFrameEndUserInfoKey;
// A text field stopped being edited (it resigned); the object is the field.
extern const char* const UITextFieldTextDidEndEditingNotification;

class UITextEditor;
class UIView;

class UITextEditorDelegate
{
public:
    virtual ~UITextEditorDelegate() = default;
    // Asked as the editor is about to take the keys; it stays out when the answer is false.
    virtual bool ShouldBeginEditing(UITextEditor& /*editor*/) { return true; }
    // Whether the typed or pasted text may go in.
    virtual bool ShouldChangeText(std::string_view /*replacement*/) { return true; }
    // The return key; the editor resigns when the answer is true.
    virtual bool ShouldReturn() { return true; }
    // The editor's Cancel control.
    virtual void Cancel() {}
};

// How the keyboard presents itself for an editor (the platform's text input
// traits, by their platform numbers).
struct UITextInputTraits
{
    int64_t keyboardType = 0;           // 0 default ... 7 e-mail address
    int64_t autocorrectionType = 0;     // 0 default, 1 no, 2 yes
    int64_t autocapitalizationType = 2; // 0 none, 1 words, 2 sentences, 3 all characters
    int64_t keyboardAppearance = 0;     // 0 default, 1 alert
    int64_t returnKeyType = 0;          // 0 default, 9 done
    bool secureTextEntry = false;
};

// A text editor (a text field or text view) as the keyboard sees it.
class UITextEditor
{
public:
    UITextInputTraits traits;
    std::string placeholder;

    UITextEditor() = default;
    virtual ~UITextEditor();
    UITextEditor(const UITextEditor&) = delete;
    UITextEditor& operator=(const UITextEditor&) = delete;

    const std::string& Text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    void SetDelegate(UITextEditorDelegate* delegate) { m_Delegate = delegate; }
    UITextEditorDelegate* Delegate() const { return m_Delegate; }
    // A view the keyboard shows along its top edge while this editor has the keys;
    // the keyboard's frame then covers it too.
    void SetInputAccessoryView(std::shared_ptr<UIView> view) { m_InputAccessoryView = std::move(view); }
    UIView* InputAccessoryView() const { return m_InputAccessoryView.get(); }

    // Shows the keyboard for this editor (another editor resigns first).
    void BecomeFirstResponder();
    void ResignFirstResponder();
    bool IsFirstResponder() const;

protected:
    // The editor has just resigned, before the keyboard reports itself hidden.
    virtual void DidEndEditing() {}

private:
    friend class UIKeyboard;
    std::string m_Text;
    UITextEditorDelegate* m_Delegate = nullptr;
    std::shared_ptr<UIView> m_InputAccessoryView;
};

// A single-line editor: the end of its editing is posted as
// UITextFieldTextDidEndEditingNotification.
class UITextField final : public UITextEditor
{
protected:
    void DidEndEditing() override;
};

// A multi-line editor.
class UITextView final : public UITextEditor
{
};

class UIKeyboard
{
public:
    // Points: the keyboard covers the bottom of the main screen.
    static constexpr double kHeight = 216;

    static UITextEditor* FirstResponder();
    static bool IsShown() { return FirstResponder() != nullptr; }
    static CGRect Frame();

    // The person types the text: it is appended unless the editor's delegate refuses it.
    static void Type(std::string_view text);
    static void PressReturn();
    static void PressCancel();
    // A hardware keyboard is attached or detached: the on-screen keyboard moves
    // below the screen or back, and says so.
    static void SetHardwareKeyboardAttached(bool attached);
    static bool IsHardwareKeyboardAttached();
};

/*
 * Tracks which text editor has the keys and announces the keyboard's changes. One global pointer
 * names that editor: it decides where typed text goes and whether the keyboard counts as shown,
 * while a flag for the hardware keyboard moves the frame off the screen. Editors take and give up
 * the pointer, and the keyboard's functions act on the editor it names at that moment.
 * Notifications read the frame as they are posted, so the order of state changes and posts
 * matters.
 */
#include "External/UIKit/UIKeyboard.h"

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kUIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace
{
// Not owned; null while no editor has the keys.
UITextEditor* gFirstResponder = nullptr;
bool gHardwareKeyboard = false;

void PostKeyboardNotification(const char* name)
{
    NSUserInfo userInfo;
    userInfo[kUIKeyboardFrameEndUserInfoKey] = UIKeyboard::Frame();
    NSNotificationCenter::DefaultCenter().PostNotificationName(name, nullptr, std::move(userInfo));
}
} // namespace

UITextEditor::~UITextEditor()
{
    // The global pointer would otherwise dangle. Nothing is posted on this path.
    if (gFirstResponder == this)
        gFirstResponder = nullptr;
}

void UITextEditor::BecomeFirstResponder()
{
    if (gFirstResponder == this)
        return;
    // Asked before the old editor resigns, so after a refusal that editor keeps the keys.
    if (m_Delegate != nullptr && !m_Delegate->ShouldBeginEditing(*this))
        return;
    if (gFirstResponder != nullptr)
        gFirstResponder->ResignFirstResponder();
    // Set before the frame is read, because Frame() adds the accessory height of the first
    // responder.
    gFirstResponder = this;
    if (m_InputAccessoryView != nullptr)
    {
        const CGRect keyboard = UIKeyboard::Frame();
        m_InputAccessoryView->SetFrame(CGRect{
            keyboard.origin, CGSize{keyboard.size.width, m_InputAccessoryView->Frame().size.height}});
        m_InputAccessoryView->SetHidden(false);
    }
    PostKeyboardNotification(UIKeyboardDidShowNotification);
}

void UITextEditor::ResignFirstResponder()
{
    if (gFirstResponder != this)
        return;
    // Posted while the editor still has the keys, so an on-screen frame still includes its
    // accessory view.
    PostKeyboardNotification(UIKeyboardWillHideNotification);
    gFirstResponder = nullptr;
    if (m_InputAccessoryView != nullptr)
        m_InputAccessoryView->SetHidden(true);
    // The pointer is already cleared, so observers of the end of editing see IsFirstResponder() as
    // false.
    DidEndEditing();
    PostKeyboardNotification(UIKeyboardDidHideNotification);
}

void UITextField::DidEndEditing()
{
    NSNotificationCenter::DefaultCenter().PostNotificationName(UITextFieldTextDidEndEditingNotification, this);
}

bool UITextEditor::IsFirstResponder() const
{
    return gFirstResponder == this;
}

UITextEditor* UIKeyboard::FirstResponder()
{
    return gFirstResponder;
}

CGRect UIKeyboard::Frame()
{
    const CGRect screen = UIScreen::MainScreen().Bounds();
    // The top edge sits exactly at the screen's bottom edge, and an accessory view adds no height
    // here.
    if (gHardwareKeyboard)
        return CGRect{CGPoint{0, screen.size.height}, CGSize{screen.size.width, kHeight}};
    const UIView* accessory = gFirstResponder != nullptr ? gFirstResponder->InputAccessoryView() : nullptr;
    // On a screen 375 points high, a 44-point accessory gives a height of 216 + 44 = 260 and a top
    // edge at 115.
    const double height = kHeight + (accessory != nullptr ? accessory->Frame().size.height : 0.0);
    return CGRect{CGPoint{0, screen.size.height - height}, CGSize{screen.size.width, height}};
}

void UIKeyboard::SetHardwareKeyboardAttached(bool attached)
{
    if (gHardwareKeyboard == attached)
        return;
    gHardwareKeyboard = attached;
    if (gFirstResponder != nullptr)
        PostKeyboardNotification(UIKeyboardDidChangeFrameNotification);
}

bool UIKeyboard::IsHardwareKeyboardAttached()
{
    return gHardwareKeyboard;
}

void UIKeyboard::Type(std::string_view text)
{
    UITextEditor* editor = gFirstResponder;
    if (editor == nullptr)
        return;
    if (editor->m_Delegate != nullptr && !editor->m_Delegate->ShouldChangeText(text))
        return;
    editor->m_Text.append(text);
}

void UIKeyboard::PressReturn()
{
    UITextEditor* editor = gFirstResponder;
    if (editor == nullptr)
        return;
    // Without a delegate the return key makes the editor resign.
    if (editor->m_Delegate == nullptr || editor->m_Delegate->ShouldReturn())
        editor->ResignFirstResponder();
}

// Only the delegate hears of this; the editor keeps the keys unless the delegate makes it resign.
void UIKeyboard::PressCancel()
{
    UITextEditor* editor = gFirstResponder;
    if (editor != nullptr && editor->m_Delegate != nullptr)
        editor->m_Delegate->Cancel();
}

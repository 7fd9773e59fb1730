#include "External/UIKit/UIKeyboard.h"

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIScreen.h"

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kUIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace
{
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
    if (gFirstResponder == this)
        gFirstResponder = nullptr;
}

void UITextEditor::BecomeFirstResponder()
{
    if (gFirstResponder == this)
        return;
    if (gFirstResponder != nullptr)
        gFirstResponder->ResignFirstResponder();
    gFirstResponder = this;
    PostKeyboardNotification(UIKeyboardDidShowNotification);
}

void UITextEditor::ResignFirstResponder()
{
    if (gFirstResponder != this)
        return;
    PostKeyboardNotification(UIKeyboardWillHideNotification);
    gFirstResponder = nullptr;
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
    const double top = gHardwareKeyboard ? screen.size.height : screen.size.height - kHeight;
    return CGRect{CGPoint{0, top}, CGSize{screen.size.width, kHeight}};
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
    if (editor->m_Delegate == nullptr || editor->m_Delegate->ShouldReturn())
        editor->ResignFirstResponder();
}

void UIKeyboard::PressCancel()
{
    UITextEditor* editor = gFirstResponder;
    if (editor != nullptr && editor->m_Delegate != nullptr)
        editor->m_Delegate->Cancel();
}

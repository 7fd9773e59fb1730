#pragma once

#include "External/UIKit/CGGeometry.h"
#include "External/UIKit/UIKeyboard.h"
#include "External/UIKit/UIToolbar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIView;

// What a script opens the keyboard with.
struct KeyboardOpenParams
{
    const char* text = nullptr; // may be null
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;       // 0-7: default, ASCII, numbers and punctuation, URL, number pad, phone pad,
                                    // name phone pad, e-mail address
    int64_t autocorrectionType = 0; // 0 default, 1 no
    int64_t keyboardAppearance = 0; // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

// The engine's on-screen keyboard: a hidden single-line field with a toolbar
// (the field, Done, Cancel) or a multi-line text view, shown above the system
// keyboard, handing the text and the done and cancelled states back to the
// engine. Emoji input is refused. One instance; main thread only.
class KeyboardDelegate final : public UITextEditorDelegate
{
public:
    enum VisibleState : int32_t
    {
        kOpening = 0,
        kShown = 1,
        kHiddenByApp = 2,
        kHiddenBySystem = 3,
    };

    // What CreateToolbarWithView makes: the bar and its items.
    struct CreateToolbarResult
    {
        std::shared_ptr<UIToolbar> toolbar;
        std::vector<std::shared_ptr<UIBarButtonItem>> items;
    };

    // A second instance is refused with "You can have only one instance of
    // KeyboardDelegate" (it stays unusable); use Initialize and Instance.
    KeyboardDelegate();

    static void Initialize();
    static KeyboardDelegate& Instance();
    static bool Exists();
    // Around an interface rotation: the editor hides and shows again after.
    static void StartReorientation();
    static void FinishReorientation();
    // Drops the instance (tests).
    static void Destroy();

    ~KeyboardDelegate() override;

    void SetKeyboardParams(const KeyboardOpenParams& params);
    void Show();
    void Hide();
    void SetVisibleState(int32_t state) { m_VisibleState = state; }
    int32_t VisibleState() const { return m_VisibleState; }

    bool Active() const;
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    std::string GetText() const;
    void SetText(const std::string& text);
    // The keyboard's area in root-view points, the editor above it included.
    CGRect QueryArea() const;
    void SetInputHiddenRequest(bool hidden);
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsEditViewHidden() const;
    // The editor in use: the text view for multi-line input, else the field.
    const UITextEditor& ActiveEditor() const { return Editor(); }

    // UITextEditorDelegate
    bool ShouldBeginEditing(UITextEditor& editor) override;
    bool ShouldChangeText(std::string_view replacement) override;
    bool ShouldReturn() override;
    void Cancel() override;

    // The toolbars' Done and Cancel items.
    void TextInputDone();
    void TextInputCancel();
    // The bar shown with the single-line field (the field, Done, Cancel) and the
    // one of the text view (Done, Cancel).
    UIToolbar& FieldToolbar() const { return *m_FieldToolbar; }
    UIToolbar& ViewToolbar() const { return *m_ViewToolbar; }
    UIView& TextFieldView() const { return *m_TextFieldView; }

private:
    CreateToolbarResult CreateToolbarWithView(const std::shared_ptr<UIView>& view);
    void ShowUI();
    void HideUI();
    void UpdateInputHidden();
    void ShouldHideInput(bool requested);
    void PositionInput(const CGRect& keyboard);
    void SystemHideKeyboard();
    void KeyboardDidShow(const CGRect& endFrame);
    void KeyboardDidHide();
    void KeyboardDidChangeFrame(const CGRect& endFrame);
    UITextEditor& Editor() { return *m_InputView; }
    const UITextEditor& Editor() const { return *m_InputView; }
    UIView& EditView() const { return *m_EditView; }

    UITextView m_TextView;
    UITextField m_TextField;
    std::shared_ptr<UIView> m_TextViewView;
    std::shared_ptr<UIView> m_TextFieldView;
    std::shared_ptr<UIToolbar> m_ViewToolbar;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_ViewToolbarItems;
    std::shared_ptr<UIToolbar> m_FieldToolbar;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_FieldToolbarItems;
    // The editor in use (the text view for multi-line input, else the field) and
    // the view shown above the keyboard (the text view, or the field's toolbar).
    UITextEditor* m_InputView = &m_TextField;
    UIView* m_EditView = nullptr;
    CGRect m_Area{};
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    int32_t m_VisibleState = kHiddenBySystem;
};

// Whether the text holds an emoji or a keycap sequence anywhere.
bool ContainsEmoji(std::string_view utf8);

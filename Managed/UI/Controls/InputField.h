/*
 * Edits a string through two selection ends and shows a window of it in a separate text component.
 * The stored ends index the bare value, while the Internal getters add the length of any open
 * input-method composition, which the label splices into a copy. UpdateLabel lays out that whole
 * copy, moves the draw window to hold the focus end, hands the visible part to the text component
 * and queues a rebuild. UpdateGeometry then builds the caret or highlight, subtracting the window
 * start from positions, so the label has to be updated before the geometry is built.
 */
#pragma once

// The text-entry control. It owns a string, edits it and pushes the visible window
// of it into a separate text graphic; a placeholder shows while it is empty, and a
// hidden caret object beside the text draws the caret or the selection. Where the
// platform has an on-screen keyboard, focusing the field opens one and the field
// mirrors it each frame; elsewhere key events edit the field in place.
//
// Positions count UTF-16 code units, but no edit ever leaves half of a surrogate
// pair: limits cut before a pair and deletions take a pair whole.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/VertexHelper.h"

#include <string>

namespace RovedEngine::UI
{
struct Text;

struct InputField : Selectable
{
    // The numbering differs from that of the narrower enums below: Alphanumeric is 4 here but 3 in
    // CharacterValidation, and Password is 7 here but 2 in InputType. Map the values by name and
    // don't cast between these types.
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    // Masking in UpdateLabel tests this type and not ContentType, so a field shows asterisks
    // exactly when its input type is Password.
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    // Both values other than SingleLine make get_multiLine true, and with it the draw window
    // scrolls by whole lines instead of by characters.
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };
    struct SubmitEvent : PersistentEvent1<System::String*>
    {
        void Ctor() { PersistentEvent1<System::String*>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<SubmitEvent>& c);
    };
    struct OnChangeEvent : PersistentEvent1<System::String*>
    {
        void Ctor() { PersistentEvent1<System::String*>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<OnChangeEvent>& c);
    };
    // (text, index, added code unit) -> the code unit to insert, 0 to refuse.
    struct OnValidateInput : System::MulticastDelegate
    {
        char16_t Invoke(System::String* text, int32_t charIndex, char16_t addedChar)
        {
            return ri2var::InvokeDelegate<char16_t, System::String*, int32_t, char16_t>(this, text, charIndex,
                                                                                      addedChar);
        }
        static void Describe(ri2var::ClassBuilder<OnValidateInput>& c);
    };

    // Key codes and modifier bits of the engine's key events.
    static constexpr int32_t kKeyBackspace = 8;
    static constexpr int32_t kKeyReturn = 13;
    static constexpr int32_t kKeyEscape = 27;
    static constexpr int32_t kKeyDelete = 127;
    static constexpr int32_t kKeyKeypadEnter = 271;
    static constexpr int32_t kKeyUp = 273;
    static constexpr int32_t kKeyDown = 274;
    static constexpr int32_t kKeyRight = 275;
    static constexpr int32_t kKeyLeft = 276;
    static constexpr int32_t kKeyHome = 278;
    static constexpr int32_t kKeyEnd = 279;
    // The modifiers are separate bits that may be combined, so shift with control is 1 + 2 = 3.
    // Test them with a bitwise and, since an equality test fails as soon as a second modifier is
    // held.
    static constexpr int32_t kModifierShift = 1;
    static constexpr int32_t kModifierControl = 2;
    static constexpr int32_t kModifierAlt = 4;
    static constexpr int32_t kModifierCommand = 8;

    TouchScreenKeyboard* m_Keyboard;
    Text* m_TextComponent;
    Graphic* m_Placeholder;
    ContentType m_ContentType;
    InputType m_InputType;
    char16_t m_AsteriskChar;
    TouchScreenKeyboardType m_KeyboardType;
    LineType m_LineType;
    bool m_HideMobileInput;
    CharacterValidation m_CharacterValidation;
    int32_t m_CharacterLimit;
    SubmitEvent* m_OnEndEdit;
    // SendOnValueChanged invokes this without a null check, so an event object has to be in place
    // before the first change is sent.
    OnChangeEvent* m_OnValueChanged;
    OnValidateInput* m_OnValidateInput;
    Color m_CaretColor;
    bool m_CustomCaretColor;
    Color m_SelectionColor;
    // The real value, also for a password. Masking and composition text go into the copies made by
    // UpdateLabel, and get_text returns this string unmasked.
    System::String* m_Text;
    // Blinks per second, timed on the unscaled clock: at 2 a cycle lasts 0.5 seconds, and the
    // caret is lit for the first 0.25 of it. Zero or less gives a steady caret.
    float m_CaretBlinkRate;
    // Measured in the text rectangle's local units. GenerateCaret adds it to x after the division
    // by pixels per unit, so it isn't scaled again.
    int32_t m_CaretWidth;
    bool m_ReadOnly;
    // The anchor end of the selection, and the place where UpdateLabel splices in composition
    // text. It is stored without the composition length.
    int32_t m_CaretPosition;
    // The focus end, which the draw window follows. When it equals the anchor there is no
    // selection and a caret is drawn. It may lie on either side of the anchor, so code that needs
    // a range has to sort the two.
    int32_t m_CaretSelectPosition;
    RectTransform* m_CaretRectTransform;
    // Four vertices made on the first caret draw and reused afterwards; each draw rewrites their
    // colours and positions.
    ri2var::Array<UIVertex>* m_CursorVerts;
    // Lays out the entire displayed string, so its indices are full positions. The text
    // component's own generator sees just the visible window, and its indices start at
    // m_DrawStart. Mixing the two puts the caret in the wrong place once the text has scrolled.
    TextGenerator* m_InputTextGenerator;
    // Null until UpdateGeometry creates the caret object, which needs a text component. Its being
    // null is what triggers the creation.
    CanvasRenderer* m_CaretRenderer;
    // Set while UpdateLabel runs, so that a nested call returns at once instead of recursing.
    bool m_UpdatingLabel;
    Mesh* m_Mesh;
    // The focus flag: get_isFocused returns it, caret and highlight are built under it, and the
    // blink coroutine ends once it turns false.
    bool m_AllowInput;
    bool m_ActivateNextUpdate;
    bool m_UpdateDrag;
    bool m_DragOutOfBounds;
    // The current blink phase, not whether the field has focus. GenerateCaret adds no quad while
    // it is false.
    bool m_CaretVisible;
    // Not null while a blink coroutine is running, which keeps SetCaretActive from starting a
    // second one. CaretBlink clears it as its last step.
    Coroutine* m_BlinkCoroutine;
    float m_BlinkStartTime;
    // Start of the visible window in the displayed string, composition included. The window is
    // half open: 7 and 12 show units 7 to 11. It is kept between updates, so the view scrolls from
    // where it was.
    int32_t m_DrawStart;
    int32_t m_DrawEnd;
    Coroutine* m_DragCoroutine;
    System::String* m_TextBeforeEdit;
    bool m_WasCanceled;
    bool m_HasDoneFocusTransition;
    Event* m_ProcessingEvent;
    EventCallback* m_MarkGeometryDirtyCallback;
    EventCallback* m_UpdateLabelCallback;

    static inline ri2var::Array<char16_t>* s_Separators; // static storage: seen by the collector

    void Ctor();

    // ---- Properties (the field) ----
    System::String* get_text() { return m_Text; }
    void set_text(System::String* value);
    bool get_isFocused() { return m_AllowInput; }
    float get_caretBlinkRate() { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    Text* get_textComponent() { return m_TextComponent; }
    void set_textComponent(Text* value);
    Graphic* get_placeholder() { return m_Placeholder; }
    void set_placeholder(Graphic* value);
    Color get_caretColor();
    void set_caretColor(Color value);
    bool get_customCaretColor() { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value);
    SubmitEvent* get_onEndEdit() { return m_OnEndEdit; }
    void set_onEndEdit(SubmitEvent* value);
    OnChangeEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(OnChangeEvent* value);
    OnValidateInput* get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput* value);
    int32_t get_characterLimit() { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    ContentType get_contentType() { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() { return m_LineType; }
    void set_lineType(LineType value);
    InputType get_inputType() { return m_InputType; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType() { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    bool get_readOnly() { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    bool get_multiLine() { return m_LineType != LineType::SingleLine; }
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_wasCanceled() { return m_WasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);

    // ---- Focus and the keyboard (the field) ----
    void ActivateInputField();
    void DeactivateInputField();
    void OnSelect(BaseEventData* eventData);
    void OnDeselect(BaseEventData* eventData);
    void OnPointerClick(PointerEventData* eventData);
    void OnSubmit(BaseEventData* eventData);
    void TransitionToState(SelectionState state, bool instant);
    void Rebuild(CanvasUpdatePhase phase);
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}
    void LateUpdate();
    // Obsolete: the screen point in the text component's local plane.
    Vector2 ScreenToLocal(Vector2 screen);
    void OnEnable();
    void OnDisable();

    // ---- Positions and editing ----
    int32_t get_caretPosition() { return m_CaretSelectPosition + CompositionLength(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() { return m_CaretPosition + CompositionLength(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return m_CaretSelectPosition + CompositionLength(); }
    void set_selectionFocusPosition(int32_t value);
    EditState ProcessEvent(Event* event);
    void OnUpdateSelected(BaseEventData* eventData);
    void Append(System::String* input);
    void Append(char16_t input);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    // Takes effect before returning, but is still subject to UpdateLabel's guards: without a text
    // component or font, or during a running update, nothing changes.
    void ForceLabelUpdate() { UpdateLabel(); }
    void OnPointerDown(PointerEventData* eventData);
    void OnBeginDrag(PointerEventData* eventData);
    void OnDrag(PointerEventData* eventData);
    void OnEndDrag(PointerEventData* eventData);
    char16_t Validate(System::String* text, int32_t pos, char16_t ch);

    // ---- Display ----
    void UpdateLabel();
    // Queues the field for a graphic rebuild and builds no mesh itself, so the caret renderer
    // keeps its old mesh until UpdateGeometry runs.
    void MarkGeometryDirty();
    void UpdateGeometry();
    void SetCaretVisible();
    void SetCaretActive();
    // True when both ends lie inside the window, its two borders included. A selection that covers
    // the window but ends outside it gives false.
    bool IsSelectionVisible();

    static void Describe(ri2var::ClassBuilder<InputField>& c);

    // The text the value's owner may show or log: asterisks for a password.
    System::String* DescribeValue();

private:
    // ---- Focus (the field) ----
    bool TouchKeyboardEditing();
    void ActivateInputFieldInternal();
    void EnforceContentType();
    void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> kept);
    void MirrorKeyboard();
    System::String* KeptOfKeyboardText(std::u16string text);
    void SendOnValueChangedAndUpdateLabel();
    // Sends the value as it stands and leaves the label alone, so m_Text has to be assigned before
    // the call.
    void SendOnValueChanged() { m_OnValueChanged->Invoke(m_Text); }
    void DeselectWithoutEvent();

    // ---- Editing ----
    int32_t CompositionLength();
    System::String* CompositionString();
    // The position in the displayed string, behind any composition. With a stored position of 2
    // and a composition length of 3 it gives 5, the place after "xyz" in "abxyzcd".
    int32_t CaretPositionInternal() { return m_CaretPosition + CompositionLength(); }
    int32_t CaretSelectPositionInternal() { return m_CaretSelectPosition + CompositionLength(); }
    // Expects a position without the composition length, although the matching getter returns one
    // with it. Writing the getter's result straight back during a composition could move the end.
    void SetCaretPositionInternal(int32_t value) { m_CaretPosition = ClampPosition(value); }
    void SetCaretSelectPositionInternal(int32_t value) { m_CaretSelectPosition = ClampPosition(value); }
    int32_t ClampPosition(int32_t position);
    // Both sides carry the same composition length, so an open composition alone never counts as a
    // selection.
    bool HasSelection() { return CaretPositionInternal() != CaretSelectPositionInternal(); }
    char16_t Filter(char16_t c);
    bool IsValidChar(char16_t c);
    EditState KeyPressed(Event* event);
    void Insert(char16_t c);
    void DeleteSelection();
    void Backspace();
    void ForwardSpace();
    void SelectAll();
    void MoveTo(int32_t position, bool shift);
    void MoveRight(bool shift, bool word);
    void MoveLeft(bool shift, bool word);
    void MoveUp(bool shift, bool toLineStart);
    void MoveDown(bool shift, bool toLineEnd);
    int32_t FindNextWordBegin();
    int32_t FindPrevWordBegin();
    System::String* GetSelectedString();
    bool MayDrag(PointerEventData* eventData);
    ri2var::Coroutine MouseDragOutsideRect(PointerEventData* eventData);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    int32_t LineUpCharacterPosition(int32_t original, bool toLineStart);
    int32_t LineDownCharacterPosition(int32_t original, bool toLineEnd);
    void ReplaceText(const std::u16string& value);

    // ---- Display ----
    void SetDrawRangeToContainCaretPosition(int32_t caretPos);
    void AssignPositioningIfNeeded();
    void GenerateCaret(VertexHelper* vbo, Vector2 offset);
    void GenerateHighlight(VertexHelper* vbo, Vector2 offset);
    void CreateCursorVerts();
    ri2var::Coroutine CaretBlink();
};
void Describe(ri2var::ClassBuilder<InputField::ContentType>& c);
void Describe(ri2var::ClassBuilder<InputField::InputType>& c);
void Describe(ri2var::ClassBuilder<InputField::CharacterValidation>& c);
void Describe(ri2var::ClassBuilder<InputField::LineType>& c);
void Describe(ri2var::ClassBuilder<InputField::EditState>& c);

// Text rules the field keeps, shared with the ones who feed it text.
namespace TextUnits
{
std::u16string UnitsOf(System::String* value);
System::String* StringOf(const std::u16string& value);
// The longest prefix of at most limit code units that does not end inside a pair.
size_t LimitWithoutSplitting(const std::u16string& text, size_t limit);
// The text without halves of surrogate pairs that stand alone.
std::u16string WithoutLoneSurrogates(const std::u16string& text);
// How many code units the character ending at (before) / starting at index covers.
size_t UnitsBefore(const std::u16string& text, size_t index);
size_t UnitsAt(const std::u16string& text, size_t index);
} // namespace TextUnits
} // namespace RovedEngine::UI

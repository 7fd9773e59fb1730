#include "Managed/UI/Controls/InputField.h"

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/Text.h"

#include <string>

namespace RovedEngine::UI
{
using namespace ri2var;
using TextUnits::StringOf;
using TextUnits::UnitsOf;

void Describe(ClassBuilder<InputField::ContentType>& c)
{
    c.Name("RovedEngine.UI", "InputField/ContentType");
}
void Describe(ClassBuilder<InputField::InputType>& c)
{
    c.Name("RovedEngine.UI", "InputField/InputType");
}
void Describe(ClassBuilder<InputField::CharacterValidation>& c)
{
    c.Name("RovedEngine.UI", "InputField/CharacterValidation");
}
void Describe(ClassBuilder<InputField::LineType>& c)
{
    c.Name("RovedEngine.UI", "InputField/LineType");
}
void Describe(ClassBuilder<InputField::EditState>& c)
{
    c.Name("RovedEngine.UI", "InputField/EditState");
}
void InputField::SubmitEvent::Describe(ClassBuilder<SubmitEvent>& c)
{
    c.Name("RovedEngine.UI", "InputField/SubmitEvent").Parent<PersistentEvent1<System::String*>>().Serializable();
}
void InputField::OnChangeEvent::Describe(ClassBuilder<OnChangeEvent>& c)
{
    c.Name("RovedEngine.UI", "InputField/OnChangeEvent").Parent<PersistentEvent1<System::String*>>().Serializable();
}
void InputField::OnValidateInput::Describe(ClassBuilder<OnValidateInput>& c)
{
    c.Name("RovedEngine.UI", "InputField/OnValidateInput").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&OnValidateInput::Invoke>("Invoke");
}

// ---- Surrogate pairs ----

namespace TextUnits
{
namespace
{
bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

std::u16string UnitsOf(System::String* value)
{
    return value == nullptr ? std::u16string() : std::u16string(value->Chars(), size_t(value->get_Length()));
}

System::String* StringOf(const std::u16string& value)
{
    return StringNewUTF16(value.data(), int32_t(value.size()));
}

size_t LimitWithoutSplitting(const std::u16string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    if (limit > 0 && IsHigh(text[limit - 1]) && IsLow(text[limit]))
        return limit - 1;
    return limit;
}

std::u16string WithoutLoneSurrogates(const std::u16string& text)
{
    std::u16string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
        {
            kept.append(text, i, 2);
            ++i;
        }
        else if (!IsHigh(text[i]) && !IsLow(text[i]))
            kept.push_back(text[i]);
    }
    return kept;
}

size_t UnitsBefore(const std::u16string& text, size_t index)
{
    if (index >= 2 && IsLow(text[index - 1]) && IsHigh(text[index - 2]))
        return 2;
    return index >= 1 ? 1 : 0;
}

size_t UnitsAt(const std::u16string& text, size_t index)
{
    if (index + 1 < text.size() && IsHigh(text[index]) && IsLow(text[index + 1]))
        return 2;
    return index < text.size() ? 1 : 0;
}
} // namespace TextUnits

namespace
{
// A single-line value keeps none of these: its line breaks and tabs.
constexpr char16_t kSingleLineRemoved[] = {u'\n', u'\t'};
} // namespace

// ---- Construction and properties ----

void InputField::Ctor()
{
    m_AsteriskChar = u'*';
    m_OnEndEdit = New<SubmitEvent>();
    m_OnValueChanged = New<OnChangeEvent>();
    m_CaretColor = Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    m_SelectionColor = Color{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    m_Text = StringNew("");
    m_CaretBlinkRate = 0.85f;
    m_CaretWidth = 1;
    m_TextBeforeEdit = StringNew("");
    m_ProcessingEvent = New<Event>();
    if (s_Separators == nullptr)
    {
        s_Separators = NewArray<char16_t>(6);
        const char16_t separators[] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};
        for (int32_t i = 0; i < 6; ++i)
            s_Separators->Data()[i] = separators[i];
    }
    Selectable::Ctor();
}

void InputField::set_text(System::String* value)
{
    if (System::String::op_Equality(value, m_Text))
        return;
    // Half a pair is no character: it is dropped as the field takes the text.
    std::u16string incoming = TextUnits::WithoutLoneSurrogates(UnitsOf(value));
    if (m_LineType == LineType::SingleLine)
        for (char16_t removed : kSingleLineRemoved)
            std::erase(incoming, removed);
    if (m_OnValidateInput != nullptr || m_CharacterValidation != CharacterValidation::None)
    {
        m_Text = StringNew("");
        m_CaretPosition = m_CaretSelectPosition = int32_t(incoming.size());
        const size_t count = m_CharacterLimit > 0
                                 ? TextUnits::LimitWithoutSplitting(incoming, size_t(m_CharacterLimit))
                                 : incoming.size();
        std::u16string built;
        for (size_t i = 0; i < count; ++i)
        {
            const char16_t c = m_OnValidateInput != nullptr
                                   ? m_OnValidateInput->Invoke(m_Text, int32_t(built.size()), incoming[i])
                                   : Validate(m_Text, int32_t(built.size()), incoming[i]);
            if (c != 0)
            {
                built.push_back(c);
                m_Text = StringOf(built);
            }
        }
        m_Text = StringOf(TextUnits::WithoutLoneSurrogates(built));
    }
    else if (m_CharacterLimit > 0 && incoming.size() > size_t(m_CharacterLimit))
        m_Text = StringOf(incoming.substr(0, TextUnits::LimitWithoutSplitting(incoming, size_t(m_CharacterLimit))));
    else
        m_Text = StringOf(incoming);
    if (m_Keyboard != nullptr)
        m_Keyboard->set_text(m_Text);
    const int32_t length = m_Text->get_Length();
    if (m_CaretPosition > length)
        m_CaretPosition = m_CaretSelectPosition = length;
    else if (m_CaretSelectPosition > length)
        m_CaretSelectPosition = length;
    SendOnValueChangedAndUpdateLabel();
}

void InputField::set_caretBlinkRate(float value)
{
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
        MarkGeometryDirty();
}

void InputField::set_textComponent(Text* value)
{
    SetPropertyUtility::SetClass(m_TextComponent, value);
}

void InputField::set_placeholder(Graphic* value)
{
    SetPropertyUtility::SetClass(m_Placeholder, value);
}

Color InputField::get_caretColor()
{
    return m_CustomCaretColor || m_TextComponent == nullptr ? m_CaretColor : m_TextComponent->get_color();
}

void InputField::set_caretColor(Color value)
{
    if (SetPropertyUtility::SetColor(m_CaretColor, value))
        MarkGeometryDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryDirty();
}

void InputField::set_selectionColor(Color value)
{
    if (SetPropertyUtility::SetColor(m_SelectionColor, value))
        MarkGeometryDirty();
}

void InputField::set_onEndEdit(SubmitEvent* value)
{
    SetPropertyUtility::SetClass(m_OnEndEdit, value);
}

void InputField::set_onValueChanged(OnChangeEvent* value)
{
    SetPropertyUtility::SetClass(m_OnValueChanged, value);
}

void InputField::set_onValidateInput(OnValidateInput* value)
{
    SetPropertyUtility::SetClass(m_OnValidateInput, value);
}

void InputField::set_characterLimit(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterLimit, value < 0 ? 0 : value))
        UpdateLabel();
}

void InputField::set_contentType(ContentType value)
{
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
        EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    if (SetPropertyUtility::SetStruct(m_LineType, value))
        SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
}

void InputField::set_inputType(InputType value)
{
    if (SetPropertyUtility::SetStruct(m_InputType, value))
        SetToCustomIfContentTypeIsNot({});
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
        SetToCustomIfContentTypeIsNot({});
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
        SetToCustomIfContentTypeIsNot({});
}

void InputField::set_asteriskChar(char16_t value)
{
    if (SetPropertyUtility::SetStruct(m_AsteriskChar, value))
        UpdateLabel();
}

bool InputField::get_shouldHideMobileInput()
{
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 23: return m_HideMobileInput;
    default: return true;
    }
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetPropertyUtility::SetStruct(m_HideMobileInput, value);
}

System::String* InputField::DescribeValue()
{
    if (m_InputType != InputType::Password)
        return m_Text;
    return StringOf(std::u16string(size_t(m_Text->get_Length()), m_AsteriskChar));
}

// ---- Content types ----

void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> kept)
{
    if (m_ContentType == ContentType::Custom)
        return;
    for (ContentType type : kept)
        if (m_ContentType == type)
            return;
    set_contentType(ContentType::Custom);
}

void InputField::EnforceContentType()
{
    struct Preset
    {
        bool singleLine;
        InputType input;
        int32_t keyboard;
        CharacterValidation validation;
    };
    static constexpr Preset kPresets[] = {
        {false, InputType::Standard, 0, CharacterValidation::None},
        {false, InputType::AutoCorrect, 0, CharacterValidation::None},
        {true, InputType::Standard, 4, CharacterValidation::Integer},
        {true, InputType::Standard, 2, CharacterValidation::Decimal},
        {true, InputType::Standard, 1, CharacterValidation::Alphanumeric},
        {true, InputType::Standard, 0, CharacterValidation::Name},
        {true, InputType::Standard, 7, CharacterValidation::EmailAddress},
        {true, InputType::Password, 0, CharacterValidation::None},
        {true, InputType::Password, 4, CharacterValidation::Integer},
    };
    if (m_ContentType == ContentType::Custom)
        return;
    const Preset& preset = kPresets[int32_t(m_ContentType)];
    if (preset.singleLine)
        m_LineType = LineType::SingleLine;
    m_InputType = preset.input;
    m_KeyboardType = TouchScreenKeyboardType(preset.keyboard);
    m_CharacterValidation = preset.validation;
}

// ---- Focus ----

bool InputField::TouchKeyboardEditing()
{
    return TouchScreenKeyboard::get_isSupported();
}

void InputField::ActivateInputField()
{
    if (m_TextComponent == nullptr || m_TextComponent->get_font() == nullptr || !IsActive() ||
        !Virtual().IsInteractable())
        return;
    if (m_AllowInput && m_Keyboard != nullptr && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    EventSystem* eventSystem = EventSystem::get_current();
    if (eventSystem == nullptr)
        return;
    if (eventSystem->get_currentSelectedGameObject() != get_gameObject().Get())
        eventSystem->SetSelectedGameObject(get_gameObject());
    if (TouchKeyboardEditing())
    {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const bool password = m_InputType == InputType::Password;
        m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType, !password && m_InputType == InputType::AutoCorrect,
                                               get_multiLine(), password);
        MoveTextEnd(false);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    m_AllowInput = true;
    m_TextBeforeEdit = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    if (m_Placeholder != nullptr)
        m_Placeholder->set_enabled(System::String::IsNullOrEmpty(m_Text));
    if (m_TextComponent != nullptr && Virtual().IsInteractable())
    {
        if (m_WasCanceled)
            set_text(m_TextBeforeEdit);
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        m_OnEndEdit->Invoke(m_Text);
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    MarkGeometryDirty();
}

void InputField::DeselectWithoutEvent()
{
    CallVirtual<&Selectable::OnDeselect>(this, static_cast<BaseEventData*>(nullptr));
}

void InputField::OnSelect(BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData* eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->button == PointerEventData::InputButton::Left)
        ActivateInputField();
}

void InputField::OnSubmit(BaseEventData*)
{
    if (IsActive() && Virtual().IsInteractable() && !m_AllowInput)
        m_ActivateNextUpdate = true;
}

// After the first press while focused the field shows Highlighted instead of Pressed.
void InputField::TransitionToState(SelectionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::TransitionToState(state, instant);
}

void InputField::Rebuild(CanvasUpdatePhase phase)
{
    if (phase == CanvasUpdatePhase::LateBeforeRender)
        UpdateGeometry();
}

void InputField::LateUpdate()
{
    if (m_ActivateNextUpdate)
    {
        if (!m_AllowInput)
        {
            ActivateInputFieldInternal();
            m_ActivateNextUpdate = false;
            return;
        }
        m_ActivateNextUpdate = false;
    }
    if (!TouchKeyboardEditing() || !m_AllowInput)
        return;
    AssignPositioningIfNeeded();
    if (m_Keyboard == nullptr || !m_Keyboard->get_active())
    {
        if (m_Keyboard != nullptr)
        {
            if (!m_ReadOnly)
                set_text(m_Keyboard->get_text());
            if (m_Keyboard->get_wasCanceled())
                m_WasCanceled = true;
        }
        DeselectWithoutEvent();
        return;
    }
    MirrorKeyboard();
    if (m_Keyboard != nullptr && m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        DeselectWithoutEvent();
    }
}

// What the field keeps of text from the keyboard: no half of a pair, within the limit.
System::String* InputField::KeptOfKeyboardText(std::u16string text)
{
    text = TextUnits::WithoutLoneSurrogates(text);
    if (m_CharacterLimit > 0 && text.size() > size_t(m_CharacterLimit))
        text.resize(TextUnits::LimitWithoutSplitting(text, size_t(m_CharacterLimit)));
    return StringOf(text);
}

// The keyboard's text, taken through the same filters as typed text.
void InputField::MirrorKeyboard()
{
    System::String* typed = m_Keyboard->get_text();
    if (System::String::op_Equality(typed, m_Text))
        return;
    if (m_ReadOnly)
    {
        m_Keyboard->set_text(m_Text);
        return;
    }
    const std::u16string units = TextUnits::WithoutLoneSurrogates(UnitsOf(typed));
    std::u16string built;
    m_Text = StringNew("");
    for (char16_t c : units)
    {
        if (c == u'\r' || c == 3)
            c = u'\n';
        if (m_OnValidateInput != nullptr)
            c = m_OnValidateInput->Invoke(m_Text, int32_t(built.size()), c);
        else if (m_CharacterValidation != CharacterValidation::None)
            c = Validate(m_Text, int32_t(built.size()), c);
        if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
        {
            m_Text = KeptOfKeyboardText(built);
            m_Keyboard->set_text(m_Text);
            DeselectWithoutEvent();
            m_Keyboard = nullptr;
            return;
        }
        if (c != 0)
        {
            built.push_back(c);
            m_Text = StringOf(built);
        }
    }
    m_Text = KeptOfKeyboardText(built);
    m_CaretPosition = m_CaretSelectPosition = m_Text->get_Length();
    if (!System::String::op_Equality(m_Text, typed))
        m_Keyboard->set_text(m_Text);
    SendOnValueChangedAndUpdateLabel();
}

void InputField::SendOnValueChangedAndUpdateLabel()
{
    SendOnValueChanged();
    UpdateLabel();
}

// ---- Lifecycle ----

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (m_Text == nullptr)
        m_Text = StringNew("");
    m_DrawStart = 0;
    m_DrawEnd = m_Text->get_Length();
    if (m_CaretRenderer != nullptr)
    {
        m_CaretRenderer->SetMaterial(Graphic::get_defaultUIMaterial(), Texture2D::get_whiteTexture());
    }
    if (m_TextComponent != nullptr)
    {
        if (m_MarkGeometryDirtyCallback == nullptr)
        {
            m_MarkGeometryDirtyCallback = MakeDelegate<EventCallback, &InputField::MarkGeometryDirty>(this);
            m_UpdateLabelCallback = MakeDelegate<EventCallback, &InputField::UpdateLabel>(this);
        }
        m_TextComponent->AddDirtyVerticesListener(m_MarkGeometryDirtyCallback);
        m_TextComponent->AddDirtyVerticesListener(m_UpdateLabelCallback);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    m_BlinkCoroutine = nullptr;
    DeactivateInputField();
    if (m_TextComponent != nullptr && m_MarkGeometryDirtyCallback != nullptr)
    {
        m_TextComponent->RemoveDirtyVerticesListener(m_MarkGeometryDirtyCallback);
        m_TextComponent->RemoveDirtyVerticesListener(m_UpdateLabelCallback);
    }
    CanvasUpdateRegistry::UnqueueRebuild(As<ICanvasRebuildTarget>(this));
    if (m_CaretRenderer != nullptr)
        m_CaretRenderer->Clear();
    if (m_Mesh != nullptr)
        Object::DestroyImmediate(m_Mesh);
    m_Mesh = nullptr;
    Selectable::OnDisable();
}

// ---- Obsolete screen mapping ----

namespace
{
// The canvas render mode drawn over the screen, without a camera.
constexpr int32_t kRenderModeScreenSpaceOverlay = 0;
} // namespace

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    // A field without its text component has no canvas to map through either.
    Canvas* canvas = m_TextComponent != nullptr ? m_TextComponent->get_canvas() : nullptr;
    if (!Object::op_Implicit(canvas))
        return screen;
    Transform* textTransform = m_TextComponent->get_transform();
    Vector3 local{0, 0, 0};
    if (canvas->get_renderMode() == kRenderModeScreenSpaceOverlay)
        local = textTransform->InverseTransformPoint(Vector3{screen.x, screen.y, 0});
    else if (Camera* camera = canvas->get_worldCamera(); Object::op_Implicit(camera))
    {
        const Ray ray = camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0});
        InfiniteSurface surface;
        surface.Ctor(textTransform->get_forward(), textTransform->get_position());
        float along = 0;
        surface.Raycast(ray, along);
        local = textTransform->InverseTransformPoint(Ray(ray).PointAtDistance(along));
    }
    return Vector2{local.x, local.y};
}

void InputField::Describe(ClassBuilder<InputField>& c)
{
    using Self = InputField;
    c.Name("RovedEngine.UI", "InputField")
        .ClassAttribute<ComponentMenuAttribute>("UI/Input Field", 31)
        .Parent<Selectable>()
        .Implements<IUpdateSelectedHandler>()
        .Implements<IBeginDragHandler>()
        .Implements<IDragHandler>()
        .Implements<IEndDragHandler>()
        .Implements<IPointerClickHandler>()
        .Implements<ISubmitHandler>()
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(m_Keyboard, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TextComponent, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("text")
        .RI2VAR_FIELD(m_Placeholder, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ContentType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_InputType, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("inputType")
        .RI2VAR_FIELD(m_AsteriskChar, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("asteriskChar")
        .RI2VAR_FIELD(m_KeyboardType, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("keyboardType")
        .RI2VAR_FIELD(m_LineType, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_HideMobileInput, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("hideMobileInput")
        .RI2VAR_FIELD(m_CharacterValidation, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("validation")
        .RI2VAR_FIELD(m_CharacterLimit, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("characterLimit")
        .RI2VAR_FIELD(m_OnEndEdit, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_EndEdit")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_OnSubmit")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("onSubmit")
        .RI2VAR_FIELD(m_OnValueChanged, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("onValueChange")
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_OnValueChange")
        .RI2VAR_FIELD(m_OnValidateInput, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("onValidateInput")
        .RI2VAR_FIELD(m_CaretColor, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CustomCaretColor, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_SelectionColor, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("selectionColor")
        .RI2VAR_FIELD(m_Text, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("mValue")
        .RI2VAR_FIELD(m_CaretBlinkRate, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CaretWidth, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ReadOnly, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CaretPosition, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CaretSelectPosition, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CaretRectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CursorVerts, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_InputTextGenerator, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CaretRenderer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_UpdatingLabel, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Mesh, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_AllowInput, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ActivateNextUpdate, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_UpdateDrag, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DragOutOfBounds, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CaretVisible, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_BlinkCoroutine, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_BlinkStartTime, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DrawStart, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DrawEnd, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DragCoroutine, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TextBeforeEdit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_WasCanceled, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_HasDoneFocusTransition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ProcessingEvent, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MarkGeometryDirtyCallback, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_UpdateLabelCallback, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_Separators, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(set_text)
        .RI2VAR_METHOD(get_isFocused)
        .RI2VAR_METHOD(get_caretBlinkRate)
        .RI2VAR_METHOD(set_caretBlinkRate)
        .RI2VAR_METHOD(get_caretWidth)
        .RI2VAR_METHOD(set_caretWidth)
        .RI2VAR_METHOD(get_textComponent)
        .RI2VAR_METHOD(set_textComponent)
        .RI2VAR_METHOD(get_placeholder)
        .RI2VAR_METHOD(set_placeholder)
        .RI2VAR_METHOD(get_caretColor)
        .RI2VAR_METHOD(set_caretColor)
        .RI2VAR_METHOD(get_customCaretColor)
        .RI2VAR_METHOD(set_customCaretColor)
        .RI2VAR_METHOD(get_selectionColor)
        .RI2VAR_METHOD(set_selectionColor)
        .RI2VAR_METHOD(get_onEndEdit)
        .RI2VAR_METHOD(set_onEndEdit)
        .RI2VAR_METHOD(get_onValueChanged)
        .RI2VAR_METHOD(set_onValueChanged)
        .Method<&Self::get_onValueChanged>("get_onValueChange")
        .Attribute<System::ObsoleteAttribute>("onValueChange has been renamed to onValueChanged")
        .Method<&Self::set_onValueChanged>("set_onValueChange")
        .Attribute<System::ObsoleteAttribute>("onValueChange has been renamed to onValueChanged")
        .RI2VAR_METHOD(ScreenToLocal)
        .Attribute<System::ObsoleteAttribute>("This function is no longer used. Please use "
                                              "RectTransformUtility.ScreenPointToLocalPointInRectangle() instead.")
        .RI2VAR_METHOD(get_onValidateInput)
        .RI2VAR_METHOD(set_onValidateInput)
        .RI2VAR_METHOD(get_characterLimit)
        .RI2VAR_METHOD(set_characterLimit)
        .RI2VAR_METHOD(get_contentType)
        .RI2VAR_METHOD(set_contentType)
        .RI2VAR_METHOD(get_lineType)
        .RI2VAR_METHOD(set_lineType)
        .RI2VAR_METHOD(get_inputType)
        .RI2VAR_METHOD(set_inputType)
        .RI2VAR_METHOD(get_keyboardType)
        .RI2VAR_METHOD(set_keyboardType)
        .RI2VAR_METHOD(get_characterValidation)
        .RI2VAR_METHOD(set_characterValidation)
        .RI2VAR_METHOD(get_readOnly)
        .RI2VAR_METHOD(set_readOnly)
        .RI2VAR_METHOD(get_multiLine)
        .RI2VAR_METHOD(get_asteriskChar)
        .RI2VAR_METHOD(set_asteriskChar)
        .RI2VAR_METHOD(get_wasCanceled)
        .RI2VAR_METHOD(get_shouldHideMobileInput)
        .RI2VAR_METHOD(set_shouldHideMobileInput)
        .RI2VAR_METHOD(get_caretPosition)
        .RI2VAR_METHOD(set_caretPosition)
        .RI2VAR_METHOD(get_selectionAnchorPosition)
        .RI2VAR_METHOD(set_selectionAnchorPosition)
        .RI2VAR_METHOD(get_selectionFocusPosition)
        .RI2VAR_METHOD(set_selectionFocusPosition)
        .RI2VAR_METHOD(ActivateInputField)
        .RI2VAR_METHOD(DeactivateInputField)
        .RI2VAR_OVERRIDE(OnSelect)
        .RI2VAR_OVERRIDE(OnDeselect)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_OVERRIDE(TransitionToState, kMethodFamily)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone)
        .RI2VAR_METHOD(LateUpdate, kMethodFamily)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_METHOD(ProcessEvent)
        .RI2VAR_VIRTUAL(OnUpdateSelected)
        .Virtual<Overload<Self, void(System::String*)>(&Self::Append)>("Append", kMethodFamily)
        .Virtual<Overload<Self, void(char16_t)>(&Self::Append)>("Append", kMethodFamily)
        .RI2VAR_METHOD(MoveTextStart)
        .RI2VAR_METHOD(MoveTextEnd)
        .RI2VAR_METHOD(ForceLabelUpdate)
        .RI2VAR_OVERRIDE(OnPointerDown)
        .RI2VAR_VIRTUAL(OnBeginDrag)
        .RI2VAR_VIRTUAL(OnDrag)
        .RI2VAR_VIRTUAL(OnEndDrag)
        .RI2VAR_METHOD(Validate, kMethodFamily)
        .RI2VAR_METHOD(UpdateLabel, kMethodFamily)
        .RI2VAR_METHOD(MarkGeometryDirty, kMethodPrivate)
        .RI2VAR_METHOD(UpdateGeometry, kMethodPrivate)
        .RI2VAR_METHOD(SetCaretVisible, kMethodPrivate)
        .RI2VAR_METHOD(SetCaretActive, kMethodPrivate)
        .RI2VAR_METHOD(IsSelectionVisible, kMethodFamily)
        .RI2VAR_METHOD(CaretBlink, kMethodPrivate)
        .RI2VAR_METHOD(MouseDragOutsideRect, kMethodPrivate);
}
} // namespace RovedEngine::UI

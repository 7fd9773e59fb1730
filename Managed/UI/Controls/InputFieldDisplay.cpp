// What the input field shows: the label (composition, password masking,
// placeholder), the window of a long value that keeps the caret in view, the
// caret object beside the text, the caret and selection mesh, and the blinking.

#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/LayoutFitters.h"

#include <string>

namespace RovedEngine::UI
{
using namespace ri2var;
using TextUnits::StringOf;
using TextUnits::UnitsOf;

namespace
{
// The caret object's name is the field's object name and this.
constexpr char kCaretSuffix[] = " Input Caret";


int32_t LineOf(List<UILineInfo>* lines, int32_t index)
{
    const int32_t count = lines->get_Count();
    for (int32_t line = 0; line < count - 1; ++line)
        if (lines->get_Item(line + 1).firstCharIndex > index)
            return line;
    return std::max(count - 1, 0);
}
// Line numbers outside the list are pulled to the nearest line. The list must not be empty, as the
// clamp would then have an upper bound of -1.
int32_t LineStart(List<UILineInfo>* lines, int32_t line)
{
    return lines->get_Item(std::clamp(line, 0, lines->get_Count() - 1)).firstCharIndex;
}
int32_t LineEnd(TextGenerator* generator, List<UILineInfo>* lines, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < lines->get_Count())
        return lines->get_Item(line + 1).firstCharIndex - 1;
    return generator->get_visibleCharacterCount();
}
// Compares the components exactly, so even a tiny difference counts as a change. The price of a
// needless mismatch is just one more copy of the transform.
bool SameRotation(Quaternion a, Quaternion b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Heights grow upwards, so the bottom is the smaller number: top 10 with line height 4 gives 6.
float Bottom(UILineInfo line)
{
    return line.top - float(line.lineHeight);
}
} // namespace

// ---- Label ----

void InputField::UpdateLabel()
{
    if (m_TextComponent == nullptr || m_TextComponent->get_font() == nullptr || m_UpdatingLabel)
        return;
    // Nothing between here and the reset at the end may return early. The flag would stay set, and
    // every later update would stop at the guard above.
    m_UpdatingLabel = true;
    const std::u16string value = UnitsOf(m_Text);
    std::u16string displayed = value;
    const std::u16string composition = UnitsOf(Input::get_compositionString());
    if (!composition.empty())
    {
        // The composition goes in at the anchor: "abcd" at 2 with "xy" becomes "abxycd", and
        // m_Text stays as it is. The position is clamped first because substr throws when its
        // start lies past the end.
        const size_t at = size_t(ClampPosition(m_CaretPosition));
        displayed = value.substr(0, at) + composition + value.substr(at);
    }
    // One mask character per code unit keeps the length equal, so caret positions fit the masked
    // text unchanged. A surrogate pair therefore shows as two.
    std::u16string shown =
        m_InputType == InputType::Password ? std::u16string(displayed.size(), m_AsteriskChar) : displayed;
    // Tests the text with the composition in it, so the placeholder disappears as soon as
    // composing starts, before m_Text has changed.
    if (m_Placeholder != nullptr)
        m_Placeholder->set_enabled(displayed.empty());
    // Without focus the view goes back to the beginning of the value. The range step below still
    // cuts this window down to what fits.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = int32_t(value.size());
    }
    if (!displayed.empty())
    {
        Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
        TextGenerationSettings settings = m_TextComponent->BuildGenerationSettings(extents);
        // The window is chosen by measuring lines and characters that don't fit, so these have to
        // stay in the layout.
        settings.keepOverflowingCharacters = true;
        if (m_InputTextGenerator == nullptr)
            m_InputTextGenerator = New<TextGenerator>();
        System::String* whole = StringNewUTF16(shown.data(), int32_t(shown.size()));
        m_InputTextGenerator->Populate(whole, settings);
        // Following the focus end makes the view scroll with the moving side while a selection is
        // being extended.
        SetDrawRangeToContainCaretPosition(CaretSelectPositionInternal());
        // Read after the call above, which may have moved both borders. Negative values are raised
        // to 0 before the cast, since -1 would turn into a huge size_t.
        const size_t start = std::min(size_t(std::max(m_DrawStart, 0)), shown.size());
        const size_t end = std::min(size_t(std::max(m_DrawEnd, 0)), shown.size());
        shown = shown.substr(start, end > start ? end - start : 0);
        // Restarts the blink cycle, so the caret stays lit while the user is typing.
        SetCaretVisible();
    }
    m_TextComponent->set_text(StringNewUTF16(shown.data(), int32_t(shown.size())));
    // Needed even when the visible string is unchanged, because the caret or selection may have
    // moved within it.
    MarkGeometryDirty();
    m_UpdatingLabel = false;
}

// Starts from the previous window and moves it just far enough to hold the caret. Multi-line text
// scrolls by whole lines and fits the height; a single line scrolls by characters and fits the
// width.
void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
{
    TextGenerator* generator = m_InputTextGenerator;
    List<UILineInfo>* lines = generator->get_lines();
    if (lines->get_Count() <= 0)
        return;
    // Taken from the generator, so the size has the same scale as its line tops and advances, and
    // nothing here is divided by pixels per unit.
    Rect extents = generator->get_rectExtents();
    const float width = extents.width;
    const float height = extents.height;
    if (get_multiLine())
    {
        const int32_t count = lines->get_Count();
        if (caretPos > m_DrawEnd)
        {
            const int32_t line = LineOf(lines, caretPos);
            m_DrawEnd = LineEnd(generator, lines, line);
            const float bottom = Bottom(lines->get_Item(line));
            int32_t start = line;
            while (start > 0 && lines->get_Item(start - 1).top - bottom <= height)
                --start;
            m_DrawStart = LineStart(lines, start);
            return;
        }
        if (caretPos < m_DrawStart)
            m_DrawStart = LineStart(lines, LineOf(lines, caretPos));
        int32_t start = LineOf(lines, m_DrawStart);
        const float top = lines->get_Item(start).top;
        float bottom = Bottom(lines->get_Item(start));
        int32_t end = start;
        while (end < count - 1)
        {
            bottom = Bottom(lines->get_Item(end + 1));
            if (top - bottom > height)
                break;
            ++end;
        }
        m_DrawEnd = LineEnd(generator, lines, end);
        // Fills room left at the bottom, for example after lines at the end were deleted. If the
        // loop above stopped at a line that didn't fit, bottom already belongs to that line, and
        // nothing is added here.
        while (start > 0 && lines->get_Item(start - 1).top - bottom <= height)
            --start;
        m_DrawStart = LineStart(lines, start);
        return;
    }
    List<UICharInfo>* characters = generator->get_characters();
    const int32_t visible = generator->get_visibleCharacterCount();
    // The text may have become shorter since the last update, and the old end could then point
    // past its last character.
    if (m_DrawEnd > visible)
        m_DrawEnd = visible;
    float running = 0;
    // The window is rebuilt leftwards from the caret. With width 50, advances of 10 and the caret
    // at 12, it becomes 7 to 12. The second condition covers a caret at the right border of a
    // scrolled window, so that deleting there pulls earlier text back into view.
    if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
    {
        m_DrawEnd = caretPos;
        m_DrawStart = caretPos;
        for (int32_t i = caretPos - 1; i >= 0; --i)
        {
            if (running + characters->get_Item(i).advance > width)
                break;
            running += characters->get_Item(i).advance;
            m_DrawStart = i;
        }
    }
    else
    {
        if (caretPos < m_DrawStart)
            m_DrawStart = caretPos;
        // The start is settled, so the end is emptied to it and the loop below measures again from
        // a width of 0. If the start was 7 and the caret is at 4, the same widths give a window of
        // 4 to 9.
        m_DrawEnd = m_DrawStart;
    }
    // Continues with the width already used in running, so a window filled from the right takes in
    // more text just where room remains.
    while (m_DrawEnd < visible)
    {
        running += characters->get_Item(m_DrawEnd).advance;
        if (running > width)
            break;
        ++m_DrawEnd;
    }
}

bool InputField::IsSelectionVisible()
{
    const int32_t caret = CaretPositionInternal();
    const int32_t focus = CaretSelectPositionInternal();
    return caret >= m_DrawStart && caret <= m_DrawEnd && focus >= m_DrawStart && focus <= m_DrawEnd;
}

// ---- Caret object and mesh ----

void InputField::MarkGeometryDirty()
{
    CanvasUpdateRegistry::QueueGraphicRebuild(As<ICanvasRebuildTarget>(this));
}

void InputField::UpdateGeometry()
{
    if (!get_shouldHideMobileInput())
        return;
    if (m_CaretRenderer == nullptr && m_TextComponent != nullptr)
    {
        auto* name = System::String::Concat(get_gameObject()->get_name(), StringNew(kCaretSuffix));
        GameObject* caret = New<GameObject>(name);
        caret->set_hideFlags(HideFlags(52));
        m_CaretRectTransform = caret->AddComponent<RectTransform>();
        // Sharing the text's parent is what makes the copied local position and anchors mean the
        // same place for both objects.
        m_CaretRectTransform->SetParent(m_TextComponent->get_rectTransform()->get_parent());
        // Earlier siblings are drawn first, so the caret and highlight appear behind the glyphs.
        m_CaretRectTransform->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        m_CaretRenderer = caret->AddComponent<CanvasRenderer>();
        // With a white texture the vertex colours come out as they were set.
        m_CaretRenderer->SetMaterial(Graphic::get_defaultUIMaterial(), Texture2D::get_whiteTexture());
        // Keeps a layout group on the shared parent from giving the caret object a slot of its
        // own.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (m_CaretRenderer == nullptr)
        return;
    if (m_Mesh == nullptr)
        m_Mesh = New<Mesh>();
    VertexHelper* builder = New<VertexHelper>();
    // Without focus the builder stays empty, and filling the mesh from it removes the old caret or
    // highlight.
    if (m_AllowInput)
    {
        Rect area = m_TextComponent->get_rectTransform()->get_rect();
        Vector2 pivot = Text::AnchorPivot(m_TextComponent->get_alignment());
        Vector2 reference{Mathf::Lerp(area.get_xMin(), area.get_xMax(), pivot.x),
                                Mathf::Lerp(area.get_yMin(), area.get_yMax(), pivot.y)};
        Vector2 snapped = m_TextComponent->PixelAdjustPoint(reference);
        Vector2 offset{snapped.x - reference.x + area.width * pivot.x, snapped.y - reference.y + area.height * pivot.y};
        // Leaves the signed distance to the nearest whole number, from -0.5 up to but excluding
        // 0.5: 3.7 becomes -0.3 and 3.2 becomes 0.2. The mesh is shifted by less than a unit, to
        // match the text's pixel snapping.
        offset.x -= Mathf::Floor(offset.x + 0.5f);
        offset.y -= Mathf::Floor(offset.y + 0.5f);
        if (HasSelection())
            GenerateHighlight(builder, offset);
        else
            GenerateCaret(builder, offset);
    }
    builder->FillMesh(m_Mesh);
    builder->Dispose();
    m_CaretRenderer->SetMesh(m_Mesh);
}

void InputField::AssignPositioningIfNeeded()
{
    if (m_TextComponent == nullptr || m_CaretRectTransform == nullptr)
        return;
    RectTransform* text = m_TextComponent->get_rectTransform();
    RectTransform* caret = m_CaretRectTransform;
    // Nothing is written when the two already agree, so repeated calls don't disturb a transform
    // that is in place.
    if (Vector3::op_Equality(caret->get_localPosition(), text->get_localPosition()) &&
        SameRotation(caret->get_localRotation(), text->get_localRotation()) &&
        Vector3::op_Equality(caret->get_localScale(), text->get_localScale()) &&
        Vector2::op_Equality(caret->get_anchorMin(), text->get_anchorMin()) &&
        Vector2::op_Equality(caret->get_anchorMax(), text->get_anchorMax()) &&
        Vector2::op_Equality(caret->get_anchoredPosition(), text->get_anchoredPosition()) &&
        Vector2::op_Equality(caret->get_sizeDelta(), text->get_sizeDelta()) &&
        Vector2::op_Equality(caret->get_pivot(), text->get_pivot()))
        return;
    caret->set_localPosition(text->get_localPosition());
    caret->set_localRotation(text->get_localRotation());
    caret->set_localScale(text->get_localScale());
    // The anchors are copied before the anchored position, which is measured from them.
    caret->set_anchorMin(text->get_anchorMin());
    caret->set_anchorMax(text->get_anchorMax());
    caret->set_anchoredPosition(text->get_anchoredPosition());
    caret->set_sizeDelta(text->get_sizeDelta());
    caret->set_pivot(text->get_pivot());
}

void InputField::CreateCursorVerts()
{
    m_CursorVerts = NewArray<UIVertex>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        m_CursorVerts->Data()[i] = UIVertex::simpleVertex;
        m_CursorVerts->Data()[i].texCoord0 = Vector2{0, 0};
    }
}

void InputField::GenerateCaret(VertexHelper* vbo, Vector2 offset)
{
    TextGenerator* generator = m_TextComponent->get_generator();
    // Returning here in the dark half of a blink leaves the mesh empty, which hides the caret. The
    // line count check protects the line lookup below, which needs at least one entry.
    if (!m_CaretVisible || generator == nullptr || generator->get_lineCount() == 0)
        return;
    if (m_CursorVerts == nullptr)
        CreateCursorVerts();
    const float unit = m_TextComponent->get_pixelsPerUnit();
    Rect area = m_TextComponent->get_rectTransform()->get_rect();
    // This generator holds just the visible window, so the position is made relative to it: caret
    // 12 with a window start of 7 is index 5.
    const int32_t index = std::max(0, CaretPositionInternal() - m_DrawStart);
    List<UICharInfo>* characters = generator->get_characters();
    float x = index < characters->get_Count() ? characters->get_Item(index).cursorPosition.x : 0;
    // Generator pixels become local units, then the right edge caps them: 240 at 2 pixels per unit
    // is 120, drawn at 100 if the area ends there.
    x = std::min(x / unit, area.get_xMax());
    List<UILineInfo>* lines = generator->get_lines();
    const UILineInfo line = lines->get_Item(LineOf(lines, index));
    const float top = line.top / unit;
    const float height = float(line.lineHeight) / unit;
    const float width = float(m_CaretWidth);
    const Color32 color = Color32::op_ImplicitFromColor(get_caretColor());
    const Vector3 corners[4] = {{x, top - height, 0}, {x + width, top - height, 0}, {x + width, top, 0}, {x, top, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        m_CursorVerts->Data()[i].color = color;
        m_CursorVerts->Data()[i].position = Vector3{corners[i].x + offset.x, corners[i].y + offset.y, 0};
    }
    vbo->AddUIVertexQuad(m_CursorVerts);
    Input::set_compositionCursorPos(Vector2{x, float(Screen::get_height()) - top});
}

// One rectangle per line the selection touches.
void InputField::GenerateHighlight(VertexHelper* vbo, Vector2 offset)
{
    TextGenerator* generator = m_TextComponent->get_generator();
    List<UILineInfo>* lines = generator->get_lines();
    const int32_t a = std::max(0, CaretPositionInternal() - m_DrawStart);
    const int32_t b = std::max(0, CaretSelectPositionInternal() - m_DrawStart);
    const int32_t start = std::min(a, b);
    // The last selected unit, inclusive: ends 2 and 5 cover 2 to 4. If both ends lie before the
    // window they become 0, end is -1 and nothing is drawn.
    const int32_t end = std::max(a, b) - 1;
    if (lines->get_Count() == 0 || start > end)
        return;
    const float unit = m_TextComponent->get_pixelsPerUnit();
    Rect area = m_TextComponent->get_rectTransform()->get_rect();
    UIVertex vertex = UIVertex::simpleVertex;
    vertex.texCoord0 = Vector2{0, 0};
    vertex.color = Color32::op_ImplicitFromColor(m_SelectionColor);
    List<UICharInfo>* characters = generator->get_characters();
    int32_t line = LineOf(lines, start);
    int32_t lineEnd = LineEnd(generator, lines, line);
    int32_t first = start;
    for (int32_t i = start; i <= end && i < characters->get_Count(); ++i)
    {
        // A rectangle is closed at a line's end or the selection's end. With lines starting at 0
        // and 5 and units 2 to 7 selected, this yields 2 to 4 and then 5 to 7.
        if (i != lineEnd && i != end)
            continue;
        const UICharInfo from = characters->get_Item(first);
        const UICharInfo to = characters->get_Item(i);
        const UILineInfo info = lines->get_Item(std::min(line, lines->get_Count() - 1));
        const float left = from.cursorPosition.x / unit;
        const float top = info.top / unit;
        float right = (to.cursorPosition.x + to.advance) / unit;
        const float bottom = top - float(info.lineHeight) / unit;
        // An edge outside the area on either side is moved to the right border: in an area from
        // -50 to 50, both 63 and -55 become 50.
        if (right > area.get_xMax() || right < area.get_xMin())
            right = area.get_xMax();
        // Triangle indices count from the vertices already added, so the second rectangle starts
        // at 4 and uses 4, 5, 6 and 6, 7, 4.
        const int32_t base = vbo->get_currentVertCount();
        for (Vector2 corner : {Vector2{left, bottom}, Vector2{right, bottom}, Vector2{right, top}, Vector2{left, top}})
        {
            vertex.position = Vector3{corner.x + offset.x, corner.y + offset.y, 0};
            vbo->AddVert(vertex);
        }
        vbo->AddTriangle(base, base + 1, base + 2);
        vbo->AddTriangle(base + 2, base + 3, base);
        first = i + 1;
        ++line;
        lineEnd = LineEnd(generator, lines, line);
    }
}

// ---- Blinking ----

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Moving the start time puts a running coroutine back at the beginning of its lit half without
    // restarting it.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0)
    {
        // A running coroutine reads the rate and start time anew each frame, so one is enough even
        // after these change.
        if (m_BlinkCoroutine == nullptr)
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

ri2var::Coroutine InputField::CaretBlink()
{
    m_CaretVisible = true;
    co_yield nullptr;
    // The rate is tested on each pass, which also keeps the division below away from zero.
    while (m_AllowInput && m_CaretBlinkRate > 0)
    {
        const float period = 1.0f / m_CaretBlinkRate;
        // At rate 2 the period is 0.5: after 1.6 seconds the remainder is 0.1 and the caret is
        // lit, after 1.8 it is 0.3 and the caret is dark.
        const bool visible = Mathf::Repeat(Time::get_unscaledTime() - m_BlinkStartTime, period) < period / 2;
        if (visible != m_CaretVisible)
        {
            m_CaretVisible = visible;
            // A selection is drawn in place of the caret, so a phase change then alters nothing on
            // screen.
            if (!HasSelection())
                MarkGeometryDirty();
        }
        co_yield nullptr;
    }
    // Allows SetCaretActive to start a new coroutine when the field regains focus or gets a
    // positive rate.
    m_BlinkCoroutine = nullptr;
}
} // namespace RovedEngine::UI

/*
 * Turns a string and its font settings into quads, measures it for layout, and refreshes it when a
 * font's texture is rebuilt. Setters store the value and mark the vertices, and mostly the layout,
 * dirty; the mesh is built later in OnPopulateMesh, where a text generator lays out the characters
 * in pixels and the result is scaled back to local units. The font tracker groups texts by font
 * and listens to the rebuild event only while it has entries. It finds a text by its current font,
 * so a text has to be untracked before its font changes.
 */
#include "Managed/UI/Graphics/Text.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"

namespace RovedEngine::UI
{
using namespace ri2var;
using FontTexts = System::Collections::Generic::Dictionary<Font*, List<Text*>*>;

// ---- FontData ----

FontData* FontData::CreateDefault()
{
    // These defaults already keep the order minimum, size, maximum (10, 14, 40) that
    // OnAfterDeserialize enforces on loaded data.
    auto* data = New<FontData>();
    data->m_FontSize = 14;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_RichText = true;
    data->m_LineSpacing = 1.0f;
    return data;
}

void FontData::OnAfterDeserialize()
{
    // The size is clamped first because it bounds the other two: a loaded size of 20 with minimum
    // 30 and maximum 10 ends as 20, 20 and 20, provided kMaxFontSize is at least 20. The setters
    // in Text store their values without this clamping.
    m_FontSize = Mathf::ClampInt(m_FontSize, 0, kMaxFontSize);
    m_MinSize = Mathf::ClampInt(m_MinSize, 0, m_FontSize);
    m_MaxSize = Mathf::ClampInt(m_MaxSize, m_FontSize, kMaxFontSize);
}

void FontData::Describe(ClassBuilder<FontData>& c)
{
    using Self = FontData;
    // The former names let data saved under them still load into the present fields, so they have
    // to stay.
    c.Name("RovedEngine.UI", "FontData")
        .Implements<ISerializationCallbackReceiver>()
        .Serializable()
        .RI2VAR_FIELD(m_Font, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("font")
        .RI2VAR_FIELD(m_FontSize, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("fontSize")
        .RI2VAR_FIELD(m_FontStyle, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("fontStyle")
        .RI2VAR_FIELD(m_BestFit, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MinSize, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MaxSize, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Alignment, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("alignment")
        .RI2VAR_FIELD(m_AlignByGeometry, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_RichText, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("richText")
        .RI2VAR_FIELD(m_HorizontalOverflow, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_VerticalOverflow, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_LineSpacing, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(CreateDefault)
        .RI2VAR_METHOD(get_font)
        .RI2VAR_METHOD(set_font)
        .RI2VAR_METHOD(get_fontSize)
        .RI2VAR_METHOD(set_fontSize)
        .RI2VAR_METHOD(get_fontStyle)
        .RI2VAR_METHOD(set_fontStyle)
        .RI2VAR_METHOD(get_bestFit)
        .RI2VAR_METHOD(set_bestFit)
        .RI2VAR_METHOD(get_minSize)
        .RI2VAR_METHOD(set_minSize)
        .RI2VAR_METHOD(get_maxSize)
        .RI2VAR_METHOD(set_maxSize)
        .RI2VAR_METHOD(get_alignment)
        .RI2VAR_METHOD(set_alignment)
        .RI2VAR_METHOD(get_alignByGeometry)
        .RI2VAR_METHOD(set_alignByGeometry)
        .RI2VAR_METHOD(get_richText)
        .RI2VAR_METHOD(set_richText)
        .RI2VAR_METHOD(get_horizontalOverflow)
        .RI2VAR_METHOD(set_horizontalOverflow)
        .RI2VAR_METHOD(get_verticalOverflow)
        .RI2VAR_METHOD(set_verticalOverflow)
        .RI2VAR_METHOD(get_lineSpacing)
        .RI2VAR_METHOD(set_lineSpacing)
        .RI2VAR_VIRTUAL(OnBeforeSerialize)
        .RI2VAR_VIRTUAL(OnAfterDeserialize);
}

// ---- FontUpdateTracker ----

FontTexts* FontUpdateTracker::Texts()
{
    if (s_TextsByFont == nullptr)
        s_TextsByFont = New<FontTexts>();
    return s_TextsByFont;
}

System::Action<Font*>* FontUpdateTracker::Handler()
{
    // Kept in a static so that subscribing and unsubscribing pass the same delegate.
    if (s_RebuiltHandler == nullptr)
        s_RebuiltHandler = MakeDelegate<System::Action<Font*>, &FontUpdateTracker::OnFontTextureRebuilt>();
    return s_RebuiltHandler;
}

void FontUpdateTracker::TrackText(Text* text)
{
    if (text == nullptr)
        RaiseNullReference();
    Font* font = text->get_font();
    if (!Alive(font))
        return;
    FontTexts* texts = Texts();
    List<Text*>* list = nullptr;
    if (!texts->TryGetValue(font, list))
    {
        // The event is subscribed with the first font and dropped in UntrackText with the last, so
        // the handler is attached once however many fonts are in use.
        if (texts->get_Count() == 0)
            Font::add_fontTextureRebuilt(Handler());
        list = New<List<Text*>>();
        texts->Add(font, list);
    }
    // Both OnEnable and set_font come here, so a text may already be listed; a second entry would
    // make it refresh twice per event.
    if (!list->Contains(text))
        list->Add(text);
}

void FontUpdateTracker::UntrackText(Text* text)
{
    if (text == nullptr)
        RaiseNullReference();
    Font* font = text->get_font();
    if (!Alive(font))
        return;
    FontTexts* texts = Texts();
    List<Text*>* list = nullptr;
    if (!texts->TryGetValue(font, list))
        return;
    list->Remove(text);
    // With two texts on one font, the first call leaves one entry and returns here; the second
    // empties the list, removes the font and, if no other font remains, unsubscribes.
    if (list->get_Count() != 0)
        return;
    texts->Remove(font);
    if (texts->get_Count() == 0)
        Font::remove_fontTextureRebuilt(Handler());
}

// By index over the live list: a text that removes itself is not followed by the
// one that moves into its place in this pass.
void FontUpdateTracker::OnFontTextureRebuilt(Font* font)
{
    List<Text*>* list = nullptr;
    if (!Texts()->TryGetValue(font, list))
        return;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        list->get_Item(i)->OnFontTextureChanged();
}

void FontUpdateTracker::Describe(ClassBuilder<FontUpdateTracker>& c)
{
    using Self = FontUpdateTracker;
    c.Name("RovedEngine.UI", "FontUpdateTracker")
        .RI2VAR_STATIC_FIELD(s_TextsByFont, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_RebuiltHandler, kFieldPrivate)
        .RI2VAR_METHOD(TrackText)
        .RI2VAR_METHOD(UntrackText)
        .RI2VAR_METHOD(OnFontTextureRebuilt, kMethodPrivate);
}

// ---- Text ----

void Text::Ctor()
{
    m_FontData = FontData::CreateDefault();
    m_Text = StringNew("");
    m_QuadScratch = NewArray<UIVertex>(4);
    MaskableGraphic::Ctor();
    // Selects the VertexHelper form of OnPopulateMesh, the one implemented here. It comes after
    // the base constructor, so nothing set there can undo it.
    set_useLegacyMeshGeneration(false);
}

TextGenerator* Text::get_generator()
{
    if (m_Generator == nullptr)
        m_Generator = m_Text->get_Length() != 0 ? New<TextGenerator>(m_Text->get_Length()) : New<TextGenerator>();
    return m_Generator;
}

TextGenerator* Text::get_layoutGenerator()
{
    // Measuring has a generator of its own, because preferred sizes are computed with other
    // extents and would replace the vertices held for drawing.
    if (m_LayoutGenerator == nullptr)
        m_LayoutGenerator = New<TextGenerator>();
    return m_LayoutGenerator;
}

Texture* Text::get_mainTexture()
{
    // Glyphs are sampled from the font's texture, so that comes first. The graphic's own material,
    // and then the base class, are asked only when the font, its material or its texture is
    // missing.
    Font* font = get_font();
    if (Alive(font))
        if (Material* material = font->get_material(); Alive(material))
            if (Texture* texture = material->get_mainTexture(); Alive(texture))
                return texture;
    if (Alive(m_Material))
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

void Text::set_font(Font* value)
{
    if (Object::op_Equality(get_font(), value))
        return;
    // The order is essential: UntrackText searches under the current font, so after the assignment
    // the text would stay listed under the old font and keep reacting to its rebuilds.
    FontUpdateTracker::UntrackText(this);
    m_FontData->m_Font = value;
    FontUpdateTracker::TrackText(this);
    Virtual().SetAllDirty();
}

void Text::set_text(System::String* value)
{
    // Null is stored as an empty string, so m_Text stays non-null for the length checks here and
    // in get_generator.
    if (value == nullptr || value->get_Length() == 0)
    {
        if (m_Text->get_Length() == 0)
            return;
        m_Text = StringNew("");
        Virtual().SetVerticesDirty();
        return;
    }
    if (System::String::op_Equality(m_Text, value))
        return;
    m_Text = value;
    Virtual().SetVerticesDirty();
    Virtual().SetLayoutDirty();
}

template <typename T> void Text::SetFontSetting(T& field, T value)
{
    // The field comes in by reference, so one body serves most setters below. Assigning the same
    // value repeatedly costs no rebuild.
    if (field == value)
        return;
    field = value;
    Virtual().SetVerticesDirty();
    Virtual().SetLayoutDirty();
}

void Text::set_richText(bool value)
{
    SetFontSetting(m_FontData->m_RichText, value);
}
void Text::set_bestFit(bool value)
{
    SetFontSetting(m_FontData->m_BestFit, value);
}
void Text::set_bestFitMinSize(int32_t value)
{
    SetFontSetting(m_FontData->m_MinSize, value);
}
void Text::set_bestFitMaxSize(int32_t value)
{
    SetFontSetting(m_FontData->m_MaxSize, value);
}
void Text::set_alignment(TextAnchor value)
{
    SetFontSetting(m_FontData->m_Alignment, value);
}
void Text::set_alignByGeometry(bool value)
{
    // Unlike SetFontSetting, this marks only the vertices dirty and leaves the layout as it is.
    if (m_FontData->m_AlignByGeometry == value)
        return;
    m_FontData->m_AlignByGeometry = value;
    Virtual().SetVerticesDirty();
}
void Text::set_fontSize(int32_t value)
{
    SetFontSetting(m_FontData->m_FontSize, value);
}
void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    SetFontSetting(m_FontData->m_HorizontalOverflow, value);
}
void Text::set_verticalOverflow(VerticalWrapMode value)
{
    SetFontSetting(m_FontData->m_VerticalOverflow, value);
}
void Text::set_lineSpacing(float value)
{
    SetFontSetting(m_FontData->m_LineSpacing, value);
}
void Text::set_fontStyle(FontStyle value)
{
    SetFontSetting(m_FontData->m_FontStyle, value);
}

float Text::get_pixelsPerUnit()
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
        return 1;
    Font* font = get_font();
    // A dynamic font renders its glyphs at the size asked for, so only the canvas scale counts. A
    // missing font takes this branch too.
    if (!Alive(font) || font->get_dynamic())
        return canvas->get_scaleFactor();
    if (m_FontData->m_FontSize <= 0 || font->get_fontSize() <= 0)
        return 1;
    // A fixed-size font is scaled instead: glyphs made at 32 and shown at size 16 give 2, and
    // OnPopulateMesh then multiplies positions by 0.5. The check above keeps a zero size out of
    // the division.
    return float(font->get_fontSize()) / float(m_FontData->m_FontSize);
}

void Text::OnFontTextureChanged()
{
    // The tracker can still hold a text whose engine object is destroyed; such a text is taken out
    // when an event reaches it.
    if (!Alive(this))
    {
        FontUpdateTracker::UntrackText(this);
        return;
    }
    // OnPopulateMesh sets this flag, because filling the generator can itself rebuild the font
    // texture and would otherwise re-enter mesh generation.
    if (m_IgnoreFontTextureChanges)
        return;
    // Comes before the active check, so an inactive text also drops glyph coordinates that no
    // longer fit the rebuilt texture.
    get_generator()->Invalidate();
    if (!IsActive())
        return;
    // During a pass the geometry is redone at once, as the registry is already working through its
    // queues; outside a pass SetAllDirty schedules the work.
    if (CanvasUpdateRegistry::IsRunningLayoutPass() || CanvasUpdateRegistry::IsRunningGraphicPass())
        Virtual().UpdateGeometry();
    else
        Virtual().SetAllDirty();
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is untracked and misses rebuild events, so glyphs cached before it was
    // disabled cannot be relied on.
    get_generator()->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

void Text::UpdateGeometry()
{
    // Without a live font the base update is skipped, and the mesh is left as it was.
    if (Alive(get_font()))
        Graphic::UpdateGeometry();
}

void Text::AssignBuiltinFont()
{
    set_font(reinterpret_cast<Font*>(Resources::GetBuiltinResource(TypeOf<Font>(), StringNew(kBuiltinFontName))));
}

TextGenerationSettings Text::BuildGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings{};
    Font* font = get_font();
    // For a font that is not dynamic the three sizes stay zero from the initialiser;
    // get_pixelsPerUnit carries the size as a scale instead.
    if (Alive(font) && font->get_dynamic())
    {
        settings.fontSize = m_FontData->m_FontSize;
        settings.bestFitMinSize = m_FontData->m_MinSize;
        settings.bestFitMaxSize = m_FontData->m_MaxSize;
    }
    settings.anchor = m_FontData->m_Alignment;
    settings.alignToGeometry = m_FontData->m_AlignByGeometry;
    // The generator works in pixels at this scale, which is why its vertices and measurements are
    // later divided by the same value.
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = get_color();
    settings.font = font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = m_FontData->m_RichText;
    settings.lineSpacing = m_FontData->m_LineSpacing;
    settings.fontStyle = m_FontData->m_FontStyle;
    settings.bestFit = m_FontData->m_BestFit;
    settings.computeExtents = false;
    settings.horizontalMode = m_FontData->m_HorizontalOverflow;
    settings.verticalMode = m_FontData->m_VerticalOverflow;
    settings.extents = extents;
    return settings;
}

Vector2 Text::AnchorPivot(TextAnchor anchor)
{
    // Maps the anchor to a fraction of the rectangle, x from left to right and y from bottom to
    // top. A value not listed ends at (0, 0), the same as LowerLeft.
    switch (anchor)
    {
    case TextAnchor::UpperLeft: return Vector2{0, 1};
    case TextAnchor::UpperCenter: return Vector2{0.5f, 1};
    case TextAnchor::UpperRight: return Vector2{1, 1};
    case TextAnchor::MiddleLeft: return Vector2{0, 0.5f};
    case TextAnchor::MiddleCenter: return Vector2{0.5f, 0.5f};
    case TextAnchor::MiddleRight: return Vector2{1, 0.5f};
    case TextAnchor::LowerLeft: return Vector2{0, 0};
    case TextAnchor::LowerCenter: return Vector2{0.5f, 0};
    case TextAnchor::LowerRight: return Vector2{1, 0};
    }
    return Vector2{0, 0};
}

void Text::OnPopulateMesh(VertexHelper* vh)
{
    if (!Alive(get_font()))
        return;
    m_IgnoreFontTextureChanges = true;
    const Rect rect = get_rectTransform()->get_rect();
    // The virtual call lets a subclass that overrides get_text decide what is drawn; the preferred
    // sizes measure m_Text itself.
    get_generator()->Populate(CallVirtual<&Text::get_text>(this),
                              BuildGenerationSettings(Vector2{rect.width, rect.height}));

    // One offset for the whole text: its anchor point snapped to the pixel grid.
    const Vector2 pivot = AnchorPivot(m_FontData->m_Alignment);
    // For a rectangle {-50, -20, 100, 40}, UpperLeft gives (-50, 20) and MiddleCenter gives (0,
    // 0).
    const Vector2 refPoint{Mathf::Lerp(rect.x, rect.x + rect.width, pivot.x),
                           Mathf::Lerp(rect.y, rect.y + rect.height, pivot.y)};
    const Vector2 snapped = PixelAdjustPoint(refPoint);
    // If (10.5, 5) snaps to (10, 5), the offset is (-0.5, 0). Moving all vertices by the same
    // amount keeps the spacing between glyphs.
    const Vector2 roundingOffset{snapped.x - refPoint.x, snapped.y - refPoint.y};
    const bool shift = !Vector2::op_Equality(roundingOffset, Vector2{0, 0});

    List<UIVertex>* verts = get_generator()->get_vertices();
    const float unitsPerPixel = 1 / get_pixelsPerUnit();
    // The generator's last four vertices are never drawn.
    const int32_t vertCount = verts->get_Count() - 4;
    // Twelve generated vertices leave eight to draw, which is two quads; an empty list gives -4,
    // and the loop does not run.
    vh->Clear();
    UIVertex* quad = m_QuadScratch->Data();
    for (int32_t i = 0; i < vertCount; ++i)
    {
        // Vertices come in groups of four: i = 5 goes to slot 1, and the quad is sent once slot 3
        // is filled. The next group overwrites the scratch array, so each quad must be handed over
        // before that.
        const int32_t j = i & 3;
        quad[j] = verts->get_Item(i);
        quad[j].position.x *= unitsPerPixel;
        quad[j].position.y *= unitsPerPixel;
        quad[j].position.z *= unitsPerPixel;
        if (shift)
        {
            // Added after the scaling, because the offset is already in local units.
            quad[j].position.x += roundingOffset.x;
            quad[j].position.y += roundingOffset.y;
        }
        if (j == 3)
            vh->AddUIVertexQuad(m_QuadScratch);
    }
    m_IgnoreFontTextureChanges = false;
}

float Text::get_preferredWidth()
{
    // No extents are imposed, as the width is what is being asked for. The division brings pixels
    // back to local units: 200 at a scale of 2 is 100.
    return get_layoutGenerator()->MeasureWidth(m_Text, BuildGenerationSettings(Vector2{0, 0})) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // Height depends on where lines wrap, so it is measured against the current width, which has
    // to be settled before the height is asked for.
    const float width = get_rectTransform()->get_rect().width;
    return get_layoutGenerator()->MeasureHeight(m_Text, BuildGenerationSettings(Vector2{width, 0})) /
           get_pixelsPerUnit();
}

void Text::Describe(ClassBuilder<Text>& c)
{
    using Self = Text;
    // Only the font data and the string are serialized; the generators, the flag and the scratch
    // array are run-time state.
    c.Name("RovedEngine.UI", "Text")
        .ClassAttribute<ComponentMenuAttribute>("UI/Text", 10)
        .Parent<MaskableGraphic>()
        .Implements<ILayoutElement>()
        .RI2VAR_FIELD(m_FontData, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Text, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Generator, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LayoutGenerator, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_IgnoreFontTextureChanges, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_QuadScratch, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_generator)
        .RI2VAR_METHOD(get_layoutGenerator)
        .RI2VAR_OVERRIDE(get_mainTexture)
        .RI2VAR_METHOD(get_font)
        .RI2VAR_METHOD(set_font)
        .RI2VAR_VIRTUAL(get_text)
        .RI2VAR_VIRTUAL(set_text)
        .RI2VAR_METHOD(get_richText)
        .RI2VAR_METHOD(set_richText)
        .RI2VAR_METHOD(get_bestFit)
        .RI2VAR_METHOD(set_bestFit)
        .RI2VAR_METHOD(get_bestFitMinSize)
        .RI2VAR_METHOD(set_bestFitMinSize)
        .RI2VAR_METHOD(get_bestFitMaxSize)
        .RI2VAR_METHOD(set_bestFitMaxSize)
        .RI2VAR_METHOD(get_alignment)
        .RI2VAR_METHOD(set_alignment)
        .RI2VAR_METHOD(get_alignByGeometry)
        .RI2VAR_METHOD(set_alignByGeometry)
        .RI2VAR_METHOD(get_fontSize)
        .RI2VAR_METHOD(set_fontSize)
        .RI2VAR_METHOD(get_horizontalOverflow)
        .RI2VAR_METHOD(set_horizontalOverflow)
        .RI2VAR_METHOD(get_verticalOverflow)
        .RI2VAR_METHOD(set_verticalOverflow)
        .RI2VAR_METHOD(get_lineSpacing)
        .RI2VAR_METHOD(set_lineSpacing)
        .RI2VAR_METHOD(get_fontStyle)
        .RI2VAR_METHOD(set_fontStyle)
        .RI2VAR_METHOD(get_pixelsPerUnit)
        .RI2VAR_METHOD(OnFontTextureChanged)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(UpdateGeometry, kMethodFamily)
        .RI2VAR_METHOD(AssignBuiltinFont)
        .RI2VAR_METHOD(BuildGenerationSettings)
        .RI2VAR_METHOD(AnchorPivot)
        .Override<Overload<Self, void(VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily)
        .RI2VAR_VIRTUAL(CalculateLayoutInputHorizontal)
        .RI2VAR_VIRTUAL(CalculateLayoutInputVertical)
        .RI2VAR_VIRTUAL(get_minWidth)
        .RI2VAR_VIRTUAL(get_preferredWidth)
        .RI2VAR_VIRTUAL(get_flexibleWidth)
        .RI2VAR_VIRTUAL(get_minHeight)
        .RI2VAR_VIRTUAL(get_preferredHeight)
        .RI2VAR_VIRTUAL(get_flexibleHeight)
        .RI2VAR_VIRTUAL(get_layoutPriority);
}
} // namespace RovedEngine::UI

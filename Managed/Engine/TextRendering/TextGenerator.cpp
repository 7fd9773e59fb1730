/*
 * Lays out text through a native generator and caches the outcome. Populate compares text and
 * settings with those of the last run and asks the engine again when they differ; PopulateUncached
 * records the request, corrects the settings for the font and makes the native call. A new run
 * marks the vertex, character and line lists as stale, and each getter refills its list on first
 * use. The measuring methods run through the same path, so they replace the state the getters
 * read.
 */
#include "Managed/Engine/TextRendering/TextGenerator.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// The {0} in both warnings is filled with the font's name by WarnAboutFont.
const char kSizeAndStyleWarning[] =
    "Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic.";
const char kBestFitWarning[] = "Best fit is only supported for dynamic fonts. Font '{0}' is not dynamic.";

// Reads the font's name, so font must not be null; ValidateSettings calls it under hasFont for
// that reason.
void WarnAboutFont(Font* font, const char* format)
{
    Array<System::Object*>* arguments = NewArray<System::Object*>(1);
    (*arguments)[0] = font->get_name();
    Debug::LogWarningFormatWithContext(font, StringNew(format), arguments);
}
} // namespace

void Describe(ClassBuilder<TextAnchor>& c)
{
    c.Name("RovedEngine", "TextAnchor");
}

void Describe(ClassBuilder<VerticalWrapMode>& c)
{
    c.Name("RovedEngine", "VerticalWrapMode");
}

void Describe(ClassBuilder<HorizontalWrapMode>& c)
{
    c.Name("RovedEngine", "HorizontalWrapMode");
}

// ---- Settings ----

bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    // Compares channel by channel with a tolerance, so colours that differ by float rounding count
    // as equal and do not force a new layout.
    return Mathf::Approximately(left.r, right.r) && Mathf::Approximately(left.g, right.g) &&
           Mathf::Approximately(left.b, right.b) && Mathf::Approximately(left.a, right.a);
}

bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// Decides whether Populate may reuse its last result. Integers, flags and modes must match
// exactly, floats approximately, and the fonts go through the engine object's own equality
// operator. A setting that affects the layout has to take part here, or changing it alone would
// return the old result.
bool TextGenerationSettings::Equals(TextGenerationSettings other)
{
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::Approximately(scaleFactor, other.scaleFactor) && bestFitMinSize == other.bestFitMinSize &&
           bestFitMaxSize == other.bestFitMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && anchor == other.anchor &&
           alignToGeometry == other.alignToGeometry && bestFit == other.bestFit &&
           computeExtents == other.computeExtents && horizontalMode == other.horizontalMode &&
           verticalMode == other.verticalMode && CompareVector2(extents, other.extents) &&
           CompareVector2(pivot, other.pivot) && RovedEngine::Object::op_Equality(font, other.font);
}

void TextGenerationSettings::Describe(ClassBuilder<TextGenerationSettings>& c)
{
    using Self = TextGenerationSettings;
    c.Name("RovedEngine", "TextGenerationSettings")
        .RI2VAR_FIELD(font)
        .RI2VAR_FIELD(color)
        .RI2VAR_FIELD(fontSize)
        .RI2VAR_FIELD(lineSpacing)
        .RI2VAR_FIELD(richText)
        .RI2VAR_FIELD(scaleFactor)
        .RI2VAR_FIELD(fontStyle)
        .RI2VAR_FIELD(anchor)
        .RI2VAR_FIELD(alignToGeometry)
        .RI2VAR_FIELD(bestFit)
        .RI2VAR_FIELD(bestFitMinSize)
        .RI2VAR_FIELD(bestFitMaxSize)
        .RI2VAR_FIELD(computeExtents)
        .RI2VAR_FIELD(verticalMode)
        .RI2VAR_FIELD(horizontalMode)
        .RI2VAR_FIELD(extents)
        .RI2VAR_FIELD(pivot)
        .RI2VAR_FIELD(keepOverflowingCharacters)
        .RI2VAR_METHOD(CompareColors, kMethodPrivate)
        .RI2VAR_METHOD(CompareVector2, kMethodPrivate)
        .RI2VAR_METHOD(Equals);
}

// ---- Generator ----

void TextGenerator::Ctor(int32_t initialCapacity)
{
    // The lists are sized ahead for one character more than asked, at four vertices each. An
    // initialCapacity of 50 gives room for 204 vertices and 51 characters; the line list starts at
    // 20 whatever the argument. These are starting capacities, not limits.
    m_VertexList = New<List<UIVertex>>((initialCapacity + 1) * 4);
    m_CharacterList = New<List<UICharInfo>>(initialCapacity + 1);
    m_LineList = New<List<UILineInfo>>(20);
    Init();
}

// The native generator is released once, by Dispose or by the finalizer,
// whichever comes first: the engine clears the handle as it frees it.
void TextGenerator::Dispose()
{
    Dispose_cpp();
}

void TextGenerator::Finalize()
{
    // Hands over the same release that Dispose makes, so both paths end in Dispose_cpp.
    FinalizeAfterRelease(this, [this] { Dispose_cpp(); });
}

// The cached path. m_Generated is tested first because the last text and settings mean nothing
// before the first run. The text is compared by content, so an equal string in another object
// still hits the cache, and a cached false is returned just like a cached true.
bool TextGenerator::Populate(System::String* text, TextGenerationSettings settings)
{
    if (m_Generated && System::String::op_Equality(text, m_LastText) && settings.Equals(m_LastSettings))
        return m_LastResult;
    return PopulateUncached(text, settings);
}

// Runs the generator whatever the cache holds and makes this request the one that Populate
// compares with next.
bool TextGenerator::PopulateUncached(System::String* text, TextGenerationSettings settings)
{
    m_LastText = text;
    m_Generated = true;
    // The lists still hold the previous layout; clearing the flags makes each getter fetch again.
    m_VerticesFetched = m_CharactersFetched = m_LinesFetched = false;
    // The settings are kept as the caller passed them, before validation. With a non-dynamic font
    // and fontSize 14, the engine gets 0 but 14 is remembered, so the same request matches next
    // time. Storing the corrected copy would compare 14 with 0, then regenerate and warn on each
    // call.
    m_LastSettings = settings;
    const TextGenerationSettings v = ValidateSettings(settings);
    // The arguments are positional, and neighbours such as scaleFactor and lineSpacing share a
    // type, so a swapped pair would still compile.
    m_LastResult = Populate_Internal(text, v.font, v.color, v.fontSize, v.scaleFactor, v.lineSpacing, v.fontStyle,
                                     v.richText, v.bestFit, v.bestFitMinSize, v.bestFitMaxSize, v.verticalMode,
                                     v.horizontalMode, v.computeExtents, v.anchor, v.extents, v.pivot,
                                     v.keepOverflowingCharacters, v.alignToGeometry);
    return m_LastResult;
}

bool TextGenerator::Populate_Internal(System::String* text, Font* font, Color color, int32_t fontSize,
                                      float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                      bool bestFit, int32_t bestFitMinSize, int32_t bestFitMaxSize,
                                      VerticalWrapMode verticalMode, HorizontalWrapMode horizontalMode,
                                      bool computeExtents, TextAnchor anchor, Vector2 extents, Vector2 pivot,
                                      bool keepOverflowingCharacters, bool alignToGeometry)
{
    // Flattens the request for the engine: the wrap modes become integers and the two vectors
    // become four floats, x before y.
    return Populate_Internal_cpp(text, font, color, fontSize, scaleFactor, lineSpacing, style, richText, bestFit,
                                 bestFitMinSize, bestFitMaxSize, int32_t(verticalMode), int32_t(horizontalMode),
                                 computeExtents, anchor, extents.x, extents.y, pivot.x, pivot.y,
                                 keepOverflowingCharacters, alignToGeometry);
}

// The engine's argument order: scale before line spacing, the vertical mode
// first, the out-of-bounds flag before the geometry one.
bool TextGenerator::Populate_Internal_cpp(System::String* text, Font* font, Color color, int32_t fontSize,
                                          float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                          bool bestFit, int32_t bestFitMinSize, int32_t bestFitMaxSize,
                                          int32_t verticalMode, int32_t horizontalMode, bool computeExtents,
                                          TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                                          bool keepOverflowingCharacters, bool alignToGeometry)
{
    // The colour goes by address, pointing at this function's own copy, which outlives the call.
    return TextGeneratorCalls::INTERNAL_CALL_Populate_Internal_cpp(
        this, text, font, &color, fontSize, scaleFactor, lineSpacing, style, richText, bestFit, bestFitMinSize,
        bestFitMaxSize, verticalMode, horizontalMode, computeExtents, anchor, extentsX, extentsY, pivotX, pivotY,
        keepOverflowingCharacters, alignToGeometry);
}

// Works on a by-value copy and returns it, so the caller's settings stay as they were. A dynamic
// font passes unchanged. Otherwise size, style and best fit are reset: fontSize 14, Bold and
// bestFit on become 0, Normal and off, with two warnings.
TextGenerationSettings TextGenerator::ValidateSettings(TextGenerationSettings settings)
{
    // This test guards the dereference in the next condition. Without a font the same resets
    // apply, but silently, as there is no name to report.
    const bool hasFont = RovedEngine::Object::op_Implicit(settings.font);
    if (hasFont && settings.font->get_dynamic())
        return settings;
    // Settings already at 0 and Normal skip the block, so a plain request on a non-dynamic font
    // logs nothing here.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        if (hasFont)
            WarnAboutFont(settings.font, kSizeAndStyleWarning);
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.bestFit)
    {
        if (hasFont)
            WarnAboutFont(settings.font, kBestFitWarning);
        settings.bestFit = false;
    }
    return settings;
}

// Overrides the modes in its own copy of the settings, so the text is not wrapped or cut to the
// given extents, then reads the computed rectangle. This goes through Populate: repeating the same
// measurement hits the cache, but the generator then holds the measuring layout, and a caller that
// wants its own layout must populate again.
float TextGenerator::MeasureWidth(System::String* text, TextGenerationSettings settings)
{
    settings.horizontalMode = HorizontalWrapMode::Overflow;
    settings.verticalMode = VerticalWrapMode::Overflow;
    settings.computeExtents = true;
    Populate(text, settings);
    return get_rectExtents().width;
}

float TextGenerator::MeasureHeight(System::String* text, TextGenerationSettings settings)
{
    // The horizontal mode is left as given, unlike in MeasureWidth, because wrapping at the given
    // width decides how many lines add to the height.
    settings.verticalMode = VerticalWrapMode::Overflow;
    settings.computeExtents = true;
    Populate(text, settings);
    return get_rectExtents().height;
}

// Fetches on the first call after a run and returns the generator's own list, not a copy. The same
// list object is refilled after later runs, so a caller that keeps it will see its contents
// change.
TextGenerator::List<UIVertex>* TextGenerator::get_vertices()
{
    if (!m_VerticesFetched)
    {
        GetVerticesInternal(m_VertexList);
        // Set after the fetch, so a fetch that raises leaves the flag false and the next call
        // tries again.
        m_VerticesFetched = true;
    }
    return m_VertexList;
}

// Same lazy scheme as get_vertices, with a flag of its own: reading the characters does not fetch
// vertices or lines.
TextGenerator::List<UICharInfo>* TextGenerator::get_characters()
{
    if (!m_CharactersFetched)
    {
        GetCharactersInternal(m_CharacterList);
        m_CharactersFetched = true;
    }
    return m_CharacterList;
}

TextGenerator::List<UILineInfo>* TextGenerator::get_lines()
{
    if (!m_LinesFetched)
    {
        GetLinesInternal(m_LineList);
        m_LinesFetched = true;
    }
    return m_LineList;
}

// Not cached: each call asks the engine, and the answer belongs to the latest run, including one
// made for measuring.
Rect TextGenerator::get_rectExtents()
{
    Rect extents{};
    TextGeneratorCalls::INTERNAL_get_rectExtents(this, &extents);
    return extents;
}

int32_t TextGenerator::get_visibleCharacterCount()
{
    if (m_LastText == nullptr || m_LastText->get_Length() == 0)
        return 0;
    // Takes four vertices off the total, counts four per character, and clamps the result between
    // 0 and the text length. For a text of 5 characters, 24 vertices give (24 - 4) / 4 = 5 and 12
    // give 2; with 0 vertices the division gives -1, which MaxInt raises to 0.
    return Mathf::MinInt(m_LastText->get_Length(), Mathf::MaxInt(0, (get_vertexCount() - 4) / 4));
}

void TextGenerator::Describe(ClassBuilder<TextGenerator>& c)
{
    using Self = TextGenerator;
    // Both constructors share the name Ctor, so Overload picks each by its signature. The native
    // pointer m_Ptr is marked as not serialized, since an address has no meaning outside the
    // running process.
    c.Name("RovedEngine", "TextGenerator")
        .Sealed()
        .Implements<System::IDisposable>()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LastText, kFieldPrivate)
        .RI2VAR_FIELD(m_LastSettings, kFieldPrivate)
        .RI2VAR_FIELD(m_Generated, kFieldPrivate)
        .RI2VAR_FIELD(m_LastResult, kFieldPrivate)
        .RI2VAR_FIELD(m_VertexList, kFieldPrivate)
        .RI2VAR_FIELD(m_CharacterList, kFieldPrivate)
        .RI2VAR_FIELD(m_LineList, kFieldPrivate)
        .RI2VAR_FIELD(m_VerticesFetched, kFieldPrivate)
        .RI2VAR_FIELD(m_CharactersFetched, kFieldPrivate)
        .RI2VAR_FIELD(m_LinesFetched, kFieldPrivate)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t)>(&Self::Ctor)>()
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(Invalidate)
        .RI2VAR_METHOD(Populate)
        .RI2VAR_METHOD(PopulateUncached, kMethodPrivate)
        .RI2VAR_METHOD(ValidateSettings, kMethodPrivate)
        .RI2VAR_METHOD(MeasureWidth)
        .RI2VAR_METHOD(MeasureHeight)
        .RI2VAR_METHOD(get_vertices)
        .RI2VAR_METHOD(get_characters)
        .RI2VAR_METHOD(get_lines)
        .RI2VAR_METHOD(GetVertices)
        .RI2VAR_METHOD(GetCharacters)
        .RI2VAR_METHOD(GetLines)
        .RI2VAR_METHOD(get_rectExtents)
        .RI2VAR_METHOD(get_vertexCount)
        .RI2VAR_METHOD(get_characterCount)
        .RI2VAR_METHOD(get_lineCount)
        .RI2VAR_METHOD(get_visibleCharacterCount)
        .RI2VAR_METHOD(Populate_Internal, kMethodPrivate)
        .RI2VAR_METHOD(Populate_Internal_cpp, kMethodPrivate)
        .RI2VAR_METHOD(Init, kMethodPrivate)
        .RI2VAR_METHOD(Dispose_cpp, kMethodPrivate)
        .RI2VAR_METHOD(GetVerticesInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetCharactersInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetLinesInternal, kMethodPrivate);
}
} // namespace RovedEngine

/*
 * Carries a layout request to the engine and hands the results back. A settings record is broken
 * up into the flat argument list of one engine call, and the generated data then comes back
 * through separate calls, so Populate has to run before lists, counts or extents are read. The
 * object keeps the last request, its outcome and one list per kind of result, while the three
 * plain counts are asked of the engine on each call.
 */
#pragma once

// RovedEngine.TextGenerator: the managed front of the engine's text layout. A
// caller hands a string and a TextGenerationSettings record to Populate and
// reads the generated vertices, characters and lines; equal text and settings
// skip the engine, and each result list is fetched at most once per generation.

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Mono/HandleHolder.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/UI/UIRecords.h"

#include "External/ManagedRuntime/Collections.h"

namespace RovedEngine
{
// Where a text block sits in its rect: upper, middle, lower rows of left,
// centre, right.
enum class TextAnchor : int32_t
{
    // Row and column can be read from the number: value / 3 is the row and value % 3 the column.
    // MiddleRight is 5, so 5 / 3 = 1 (middle) and 5 % 3 = 2 (right). A new order would break this.
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
void Describe(ri2var::ClassBuilder<TextAnchor>& c);

// 0: text beyond the height is cut; 1: it overflows.
enum class VerticalWrapMode : int32_t
{
    // Both wrap modes reach Populate_Internal_cpp as plain int32_t, so these numbers are what
    // crosses to the engine and must keep their values.
    Truncate = 0,
    Overflow = 1,
};
void Describe(ri2var::ClassBuilder<VerticalWrapMode>& c);

// 0: lines wrap at the width; 1: they overflow.
enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};
void Describe(ri2var::ClassBuilder<HorizontalWrapMode>& c);

// A value record: passing it copies every field, but font is a pointer, so all copies share one
// Font.
struct TextGenerationSettings
{
    Font* font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor anchor;
    bool alignToGeometry;
    bool bestFit;
    int32_t bestFitMinSize;
    int32_t bestFitMaxSize;
    bool computeExtents;
    VerticalWrapMode verticalMode;
    HorizontalWrapMode horizontalMode;
    Vector2 extents;
    Vector2 pivot;
    // Because equality leaves this out, two records that differ only here count as equal settings
    // when a request is compared with the last one.
    bool keepOverflowingCharacters;

    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
    // Value equality; keepOverflowingCharacters takes no part.
    bool Equals(TextGenerationSettings other);

    static void Describe(ri2var::ClassBuilder<TextGenerationSettings>& c);
};

struct TextGenerator;
namespace TextGeneratorCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.TextGenerator::Init()", void(TextGenerator*)> Init;
inline constexpr InternalCall<"RovedEngine.TextGenerator::Dispose_cpp()", void(TextGenerator*)> Dispose_cpp;
// The adjacent literals join into one signature string, with nothing added between the pieces. The
// C++ function type below has to follow it argument by argument: System.Single is float, and
// Color& is a Color pointer. Many neighbours share a type, so a swapped pair would still compile.
inline constexpr InternalCall<
    "RovedEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(RovedEngine.TextGenerator,System.String,"
    "RovedEngine.Font,RovedEngine.Color&,System.Int32,System.Single,System.Single,RovedEngine.FontStyle,"
    "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
    "RovedEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean)",
    bool(TextGenerator*, System::String*, Font*, Color*, int32_t, float, float, FontStyle, bool, bool, int32_t, int32_t,
         int32_t, int32_t, bool, TextAnchor, float, float, float, float, bool, bool)>
    INTERNAL_CALL_Populate_Internal_cpp;
inline constexpr InternalCall<"RovedEngine.TextGenerator::INTERNAL_get_rectExtents(RovedEngine.Rect&)",
                              void(TextGenerator*, Rect*)>
    INTERNAL_get_rectExtents;
inline constexpr InternalCall<"RovedEngine.TextGenerator::get_vertexCount()", int32_t(TextGenerator*)> get_vertexCount;
inline constexpr InternalCall<"RovedEngine.TextGenerator::get_characterCount()", int32_t(TextGenerator*)>
    get_characterCount;
inline constexpr InternalCall<"RovedEngine.TextGenerator::get_lineCount()", int32_t(TextGenerator*)> get_lineCount;
// The list is typed as a bare object, so the compiler cannot check its element type. The public
// GetVertices restores that check by accepting only a List of UIVertex.
inline constexpr InternalCall<"RovedEngine.TextGenerator::GetVerticesInternal(System.Object)",
                              void(TextGenerator*, System::Object*)>
    GetVerticesInternal;
inline constexpr InternalCall<"RovedEngine.TextGenerator::GetCharactersInternal(System.Object)",
                              void(TextGenerator*, System::Object*)>
    GetCharactersInternal;
inline constexpr InternalCall<"RovedEngine.TextGenerator::GetLinesInternal(System.Object)",
                              void(TextGenerator*, System::Object*)>
    GetLinesInternal;
} // namespace TextGeneratorCalls

struct TextGenerator : System::Object
{
    template <typename T> using List = System::Collections::Generic::List<T>;

    void* m_Ptr;
    System::String* m_LastText;
    TextGenerationSettings m_LastSettings;
    bool m_Generated;
    bool m_LastResult;
    List<UIVertex>* m_VertexList;
    List<UICharInfo>* m_CharacterList;
    List<UILineInfo>* m_LineList;
    // One flag per list, so that reading the vertices need not also fetch the characters and
    // lines.
    bool m_VerticesFetched;
    bool m_CharactersFetched;
    bool m_LinesFetched;

    void Ctor() { Ctor(50); }
    void Ctor(int32_t initialCapacity);
    void Dispose();
    void Finalize();
    // Clears this flag alone. The last text, settings, result and lists stay as they are, and the
    // engine is not called.
    void Invalidate() { m_Generated = false; }

    bool Populate(System::String* text, TextGenerationSettings settings);
    bool PopulateUncached(System::String* text, TextGenerationSettings settings);
    // Works on a copy, so the caller's record stays unchanged and the returned one has to be used.
    TextGenerationSettings ValidateSettings(TextGenerationSettings settings);
    float MeasureWidth(System::String* text, TextGenerationSettings settings);
    float MeasureHeight(System::String* text, TextGenerationSettings settings);

    List<UIVertex>* get_vertices();
    List<UICharInfo>* get_characters();
    List<UILineInfo>* get_lines();
    // Fills the caller's list straight from the engine. It neither reads m_VertexList nor sets
    // m_VerticesFetched, so every call costs an engine call. GetCharacters and GetLines work the
    // same way.
    void GetVertices(List<UIVertex>* vertices) { GetVerticesInternal(vertices); }
    void GetCharacters(List<UICharInfo>* characters) { GetCharactersInternal(characters); }
    void GetLines(List<UILineInfo>* lines) { GetLinesInternal(lines); }

    Rect get_rectExtents();
    int32_t get_vertexCount() { return TextGeneratorCalls::get_vertexCount(this); }
    int32_t get_characterCount() { return TextGeneratorCalls::get_characterCount(this); }
    int32_t get_lineCount() { return TextGeneratorCalls::get_lineCount(this); }
    int32_t get_visibleCharacterCount();

    static void Describe(ri2var::ClassBuilder<TextGenerator>& c);

private:
    bool Populate_Internal(System::String* text, Font* font, Color color, int32_t fontSize, float scaleFactor,
                           float lineSpacing, FontStyle style, bool richText, bool bestFit, int32_t bestFitMinSize,
                           int32_t bestFitMaxSize, VerticalWrapMode verticalMode, HorizontalWrapMode horizontalMode,
                           bool computeExtents, TextAnchor anchor, Vector2 extents, Vector2 pivot,
                           bool keepOverflowingCharacters, bool alignToGeometry);
    // The flat form of Populate_Internal: wrap modes become integers and each vector becomes two
    // floats. Here scaleFactor comes before lineSpacing, the reverse of the settings record, and
    // verticalMode before horizontalMode. Each pair shares a type at this level, so only the order
    // keeps them apart.
    bool Populate_Internal_cpp(System::String* text, Font* font, Color color, int32_t fontSize, float scaleFactor,
                               float lineSpacing, FontStyle style, bool richText, bool bestFit, int32_t bestFitMinSize,
                               int32_t bestFitMaxSize, int32_t verticalMode, int32_t horizontalMode,
                               bool computeExtents, TextAnchor anchor, float extentsX, float extentsY, float pivotX,
                               float pivotY, bool keepOverflowingCharacters, bool alignToGeometry);
    void Init() { TextGeneratorCalls::Init(this); }
    void Dispose_cpp() { TextGeneratorCalls::Dispose_cpp(this); }
    void GetVerticesInternal(System::Object* list) { TextGeneratorCalls::GetVerticesInternal(this, list); }
    void GetCharactersInternal(System::Object* list) { TextGeneratorCalls::GetCharactersInternal(this, list); }
    void GetLinesInternal(System::Object* list) { TextGeneratorCalls::GetLinesInternal(this, list); }
};
} // namespace RovedEngine

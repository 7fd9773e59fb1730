// Internal calls of RovedEngine.Font and RovedEngine.TextGenerator, and the
// managed notification that a font's texture was rebuilt.

#include "Runtime/TextRendering/TextRenderingBindings.h"

#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLists.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/Utilities/UTF16String.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

using TextRenderingPrivate::Font;

namespace
{
// ---- Font ----

Font& FontOf(ScriptingObjectPtr self)
{
    // Raises NullReferenceException for a null or destroyed font.
    return *static_cast<Font*>(ScriptingWrapperGetNativeSelf(self));
}

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    Material* material = FontOf(self).m_DefaultMaterial;
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

bool Font_HasCharacter(ScriptingObjectPtr self, char16_t c)
{
    return FontOf(self).HasCharacter(int32_t(c));
}

// A null string counts as an empty request.
void Font_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int32_t size,
                                     RovedEngine::FontStyle style)
{
    Font& font = FontOf(self);
    const std::string utf8 = characters != nullptr ? ScriptingStringToUTF8(characters) : std::string();
    // UTF-16 never needs more units than the UTF-8 text has bytes (one to three bytes make one
    // unit, four make two), so the buffer holds any result before it is cut to the count written.
    // The extra unit keeps data() usable for an empty text.
    std::vector<uint16_t> units(utf8.size() + 1);
    units.resize(ConvertUTF8ToUTF16(utf8, units.data()));
    font.RequestCharacters(units.data(), units.size(), size, int32_t(style), nullptr, 1.0f);
}

// The managed record is written only when the character was found; on false it keeps what the
// caller had in it. Index, size and style are the arguments themselves, so a size of 0 comes back
// as 0.
bool Font_GetCharacterInfo(ScriptingObjectPtr self, char16_t c, RovedEngine::CharacterInfo* info, int32_t size,
                           RovedEngine::FontStyle style)
{
    Font& font = FontOf(self);
    // One search of the cache for the record, its rectangles and its advance (a
    // novel text asks this of every character at each layout).
    const TextRenderingPrivate::CharacterInfo* found = font.UseCharacter(int32_t(c), size, int32_t(style), 1.0f);
    if (found == nullptr)
        return false;
    info->index = int32_t(c);
    info->size = size;
    info->style = style;
    info->uv = RovedEngine::Rect{found->uv.x, found->uv.y, found->uv.width, found->uv.height};
    info->vert = RovedEngine::Rect{found->vert.x, found->vert.y, found->vert.width, found->vert.height};
    info->flipped = found->flipped;
    // Tracking scales the advance: an advance of 10 with a tracking of 1.5 reports a width of 15.
    info->width = found->advance * font.m_Tracking;
    return true;
}

bool Font_get_dynamic(ScriptingObjectPtr self)
{
    return FontOf(self).IsDynamic();
}

int32_t Font_get_fontSize(ScriptingObjectPtr self)
{
    return FontOf(self).m_FontSize;
}

// ---- TextGenerator ----

NativeTextGenerator& GeneratorOf(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    return GetHandleRecordOrRaise<NativeTextGenerator>(self);
}

// Every native generator its managed half still holds, with that half: what is
// left at the text module's shutdown is freed there. Under the mutex a release
// and the shutdown each take a generator from its managed half, so only one of
// them frees it. The table lives to the process's end (the generators it lists
// stay reachable until they are freed).
std::mutex gLiveGeneratorsMutex;
// Callers hold gLiveGeneratorsMutex while they use the table; this function takes no lock itself.
// The map is allocated with new and never deleted, so no static destructor can pull it away from a
// late release.
std::unordered_map<NativeTextGenerator*, ScriptingObjectPtr>& LiveGenerators()
{
    static auto* generators = new std::unordered_map<NativeTextGenerator*, ScriptingObjectPtr>();
    return *generators;
}

// The handle and the table entry are set under one lock, so the shutdown sees a generator either
// in both places or in neither.
void TextGenerator_Init(ScriptingObjectPtr self)
{
    auto* generator = new NativeTextGenerator();
    std::lock_guard<std::mutex> lock(gLiveGeneratorsMutex);
    ScriptingWrapperSetNativePtr(self, generator);
    LiveGenerators()[generator] = self;
}

void DeleteGenerator(void* record)
{
    delete static_cast<NativeTextGenerator*>(record);
}

// The handle is cleared in the same call that frees the generator, so a second
// release (Dispose, then the finalizer) finds nothing to do.
void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    NativeTextGenerator* generator = nullptr;
    {
        // Taking the handle and erasing the entry form one step. Were the entry left behind,
        // ReleaseAllTextGenerators would delete the generator a second time.
        std::lock_guard<std::mutex> lock(gLiveGeneratorsMutex);
        generator = TakeHandleRecord<NativeTextGenerator>(self);
        if (generator != nullptr)
            LiveGenerators().erase(generator);
    }
    // Handed over outside the lock, and to the main thread, since a finalizer may call this from a
    // thread of its own.
    if (generator != nullptr)
        ScriptingReleaseOnMainThread(&DeleteGenerator, generator);
}

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes 255.5, cut to 255.
// Values outside 0 to 1 are clamped first, as converting a float that does not fit into uint8_t is
// undefined.
uint8_t ColorChannel(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Gathers the managed arguments into one request and hands it to the generator. The result is the
// generator's own populated state, which the count getters below check too. The generator is
// resolved first, so a null one raises before the other arguments are read.
bool TextGenerator_Populate(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                            RovedEngine::Color* color, int32_t fontSize, float scaleFactor, float lineSpacing,
                            RovedEngine::FontStyle style, bool richText, bool bestFit, int32_t minSize, int32_t maxSize,
                            int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds,
                            RovedEngine::TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                            bool generateOutOfBounds, bool alignByGeometry)
{
    NativeTextGenerator& generator = GeneratorOf(self);
    TextGenerationRequest request;
    request.color =
        ColorRGBA8{ColorChannel(color->r), ColorChannel(color->g), ColorChannel(color->b), ColorChannel(color->a)};
    request.fontSize = fontSize;
    request.fontStyle = int32_t(style);
    request.richText = richText;
    request.bestFit = bestFit;
    request.scaleFactor = scaleFactor;
    request.lineSpacing = lineSpacing;
    request.minSize = minSize;
    request.maxSize = maxSize;
    request.verticalOverflow = verticalOverflow;
    request.horizontalOverflow = horizontalOverflow;
    request.updateBounds = updateBounds;
    request.anchor = int32_t(anchor);
    request.extents = Vector2f{extentsX, extentsY};
    request.pivot = Vector2f{pivotX, pivotY};
    request.generateOutOfBounds = generateOutOfBounds;
    request.alignByGeometry = alignByGeometry;
    const std::string utf8 = text != nullptr ? ScriptingStringToUTF8(text) : std::string();
    generator.Populate(utf8, static_cast<Font*>(ScriptingWrapperGetNativePtr(font)), request);
    return generator.IsPopulated();
}

void TextGenerator_INTERNAL_get_rectExtents(ScriptingObjectPtr self, RovedEngine::Rect* extents)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    *extents = RovedEngine::Rect{0.0f, 0.0f, generator.GetExtentsWidth(), generator.GetExtentsHeight()};
}

// This and the two getters below report 0 until the generator is populated, so managed code sees
// no counts of a layout that is not there.
int32_t TextGenerator_get_vertexCount(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    return generator.IsPopulated() ? generator.GetVertexCount() : 0;
}

int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    return generator.IsPopulated() ? int32_t(generator.GetCharacters().size()) : 0;
}

int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorOf(self);
    return generator.IsPopulated() ? int32_t(generator.GetLines().size()) : 0;
}

// Copies records into a caller's generic list.
template <typename Managed, typename Native>
void CopyIntoList(ScriptingObjectPtr listObject, const std::vector<Native>& records)
{
    // The records are copied byte for byte, so the managed struct must also match the native one
    // field by field; this check catches a difference in size only, not two swapped fields.
    static_assert(sizeof(Managed) == sizeof(Native));
    if (listObject == nullptr)
        RaiseArgumentException("The results list cannot be null");
    auto* list = reinterpret_cast<System::Collections::Generic::List<Managed>*>(listObject);
    // Resized even when there are no records, so that a reused list loses its former content; only
    // the copy is skipped then.
    Managed* items = ResizeScriptingList(*list, records.size());
    if (!records.empty())
        std::memcpy(static_cast<void*>(items), records.data(), records.size() * sizeof(Native));
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyIntoList<RovedEngine::UIVertex>(list, GeneratorOf(self).GetVertices());
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyIntoList<RovedEngine::UICharInfo>(list, GeneratorOf(self).GetCharacters());
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyIntoList<RovedEngine::UILineInfo>(list, GeneratorOf(self).GetLines());
}

// ---- Texture rebuilt ----

// The managed method is looked up once per load of the managed assemblies, not on every
// rebuild: the class-cache callbacks look it up again after a reload and forget it before
// an unload. (The records the list calls copy need no lookup: their classes are the typed
// wrappers' own.)
ScriptingMethodPtr gTextureRebuiltMethod = nullptr;
// Separate from the pointer, as a null pointer can also mean that the method was looked for and
// not found; without the flag every rebuild would search again.
bool gTextureRebuiltLookedUp = false;

// Clears the pointer first, so that a class no longer found leaves no method of earlier assemblies
// behind. The flag is set even when the search fails.
void LookUpTextureRebuiltMethod()
{
    gTextureRebuiltMethod = nullptr;
    if (ScriptingClassPtr fontClass = ScriptingFindClassByName("RovedEngine.dll", "RovedEngine", "Font"))
        gTextureRebuiltMethod = ScriptingClassFindMethod(fontClass, "InvokeTextureRebuilt_Internal", 1, 0);
    gTextureRebuiltLookedUp = true;
}

// A method pointer must not outlive its assemblies. With the flag reset, the next rebuild can look
// it up again.
void ForgetTextureRebuiltMethod()
{
    gTextureRebuiltMethod = nullptr;
    gTextureRebuiltLookedUp = false;
}

// A rebuild can come before the scripting runtime runs: nothing is called then and the flag stays
// false, so a later rebuild tries again.
void InvokeManagedTextureRebuilt(Font& font)
{
    if (!gTextureRebuiltLookedUp && IsScriptingRuntimeRunning())
    {
        // A local static is initialised once, so the callbacks are registered a single time
        // however often the lookup repeats after an unload. The direct call below serves the
        // assemblies that are loaded already.
        static const bool registered =
            (RegisterScriptingClassCacheCallbacks(&LookUpTextureRebuiltMethod, &ForgetTextureRebuiltMethod), true);
        (void)registered;
        LookUpTextureRebuiltMethod();
    }
    if (gTextureRebuiltMethod != nullptr)
        InvokeStaticWithWrappedObject(gTextureRebuiltMethod, &font);
}
} // namespace

// Swapping the table out and taking each handle happen under the lock, so a Dispose that comes
// afterwards finds no record and frees nothing. The generators are then deleted outside the lock
// and on the calling thread, not handed to ScriptingReleaseOnMainThread.
void ReleaseAllTextGenerators()
{
    std::unordered_map<NativeTextGenerator*, ScriptingObjectPtr> left;
    {
        std::lock_guard<std::mutex> lock(gLiveGeneratorsMutex);
        left.swap(LiveGenerators());
        for (const auto& [generator, holder] : left)
            TakeHandleRecord<NativeTextGenerator>(holder);
    }
    for (const auto& entry : left)
        delete entry.first;
}

// A managed method declared as an internal call cannot run until its native function is
// registered, so this has to come before managed text code runs. A new call needs both its
// function above and a line here.
void RegisterTextRenderingInternalCalls()
{
    namespace FontCalls = RovedEngine::FontCalls;
    namespace Calls = RovedEngine::TextGeneratorCalls;
    RegisterInternalCall(FontCalls::get_material, &Font_get_material);
    RegisterInternalCall(FontCalls::HasCharacter, &Font_HasCharacter);
    RegisterInternalCall(FontCalls::RequestCharactersInTexture, &Font_RequestCharactersInTexture);
    RegisterInternalCall(FontCalls::GetCharacterInfo, &Font_GetCharacterInfo);
    RegisterInternalCall(FontCalls::get_dynamic, &Font_get_dynamic);
    RegisterInternalCall(FontCalls::get_fontSize, &Font_get_fontSize);
    RegisterInternalCall(Calls::Init, &TextGenerator_Init);
    RegisterInternalCall(Calls::Dispose_cpp, &TextGenerator_Dispose_cpp);
    RegisterInternalCall(Calls::INTERNAL_CALL_Populate_Internal_cpp, &TextGenerator_Populate);
    RegisterInternalCall(Calls::INTERNAL_get_rectExtents, &TextGenerator_INTERNAL_get_rectExtents);
    RegisterInternalCall(Calls::get_vertexCount, &TextGenerator_get_vertexCount);
    RegisterInternalCall(Calls::get_characterCount, &TextGenerator_get_characterCount);
    RegisterInternalCall(Calls::get_lineCount, &TextGenerator_get_lineCount);
    RegisterInternalCall(Calls::GetVerticesInternal, &TextGenerator_GetVerticesInternal);
    RegisterInternalCall(Calls::GetCharactersInternal, &TextGenerator_GetCharactersInternal);
    RegisterInternalCall(Calls::GetLinesInternal, &TextGenerator_GetLinesInternal);
    TextRenderingPrivate::SetFontRebuiltNotifyFunction(&InvokeManagedTextureRebuilt);
}

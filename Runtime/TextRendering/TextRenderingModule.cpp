/*
 * Puts the free font and text-mesh functions behind the ITextRendering interface and ties their
 * caches to engine events. Registration only enrols a create and a shutdown function; the create
 * function allocates the one module object, publishes it and subscribes to level cleanup and
 * device reload, and shutdown undoes all of that before emptying the caches. The object has no
 * state of its own: its methods forward to free functions, apart from the width-fitting one, which
 * adds up character advances itself.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingBindings.h"

namespace
{
using TextRenderingPrivate::Font;

class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, size_t length, Font* font, int32_t anchor,
                                            int32_t alignment, bool richText, bool pixelCorrect,
                                            const ColorRGBA8& color, int32_t size, int32_t style, float wrapWidth,
                                            float tabSize, float lineSpacing, float pixelScale) override
    {
        // The leading :: selects the global function; the plain name would find this method first
        // and recurse without end.
        return ::GetTextMeshGenerator(text, length, font, anchor, alignment, richText, pixelCorrect, color, size, style,
                                      wrapWidth, tabSize, lineSpacing, pixelScale);
    }

    Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) override
    {
        return GetTextCursorPosition(generator, rect, index);
    }

    int32_t GetCursorIndex(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) override
    {
        return GetTextCursorIndex(generator, rect, point);
    }

    void ReleaseAllGenerators() override { ReleaseAllTextMeshGenerators(); }

    // Adds advances from left to right and returns the index of the first character that pushes
    // the total past width, which is also the number that fit. With advances of 5, 5, 5 and a
    // width of 12, the total reaches 15 at i = 2 and the result is 2; a width of exactly 10 also
    // gives 2, because the test is strict.
    int32_t GetNumCharactersThatFitWithinWidth(Font& font, const uint16_t* characters, int32_t count, int32_t size,
                                               int32_t style, float width) override
    {
        font.RequestCharacters(characters, size_t(count), 0, 0, nullptr, 1.0f);
        float total = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            const float advance = font.GetCharacterAdvance(characters[i], size, style, 1.0f);
            // A zero advance abandons the whole measurement, even if earlier characters fitted, so
            // callers must test for -1 before using the result as a count.
            if (advance == 0.0f)
                return -1;
            total += advance;
            if (total > width)
                return i;
        }
        return count;
    }
};

// Owned by the create and destroy pair below, which must allocate and free it under the same
// memory label.
TextRenderingModule* gModule = nullptr;

void CreateTextRenderingModule()
{
    gModule = NewWithLabel<TextRenderingModule>(kMemFont);
    SetITextRendering(gModule);
    GetGlobalCallbacks().levelWasLoadedCleanup.Register(&ReleaseAllTextMeshGenerators);
    // A lost device took the glyphs with it: text meshes go before the reload,
    // and every dynamic font renders its glyphs again after it.
    GfxDeviceCallbackLists& device = GetGfxDeviceCallbackLists();
    device.beforeResourcesReload.Register(&ReleaseAllTextMeshGenerators);
    device.afterResourcesReload.Register(&TextRenderingPrivate::RebuildAllDynamicFonts);
}

void DestroyTextRenderingModule()
{
    // Each callback is removed with the same function pointer it was registered with, so that a
    // later level load or device reload no longer calls into the text code.
    GetGlobalCallbacks().levelWasLoadedCleanup.Unregister(&ReleaseAllTextMeshGenerators);
    GfxDeviceCallbackLists& device = GetGfxDeviceCallbackLists();
    device.beforeResourcesReload.Unregister(&ReleaseAllTextMeshGenerators);
    device.afterResourcesReload.Unregister(&TextRenderingPrivate::RebuildAllDynamicFonts);
    DeleteWithLabel(gModule, kMemFont);
    gModule = nullptr;
    SetITextRendering(nullptr);
    ReleaseAllTextMeshGenerators();
    ReleaseAllTextGenerators();
}

void RegisterTextRenderingCallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&CreateTextRenderingModule);
    block.moduleShutdown.Register(&DestroyTextRenderingModule);
}
} // namespace

void RegisterTextRenderingModule()
{
    SetEngineModuleRegistration(EngineModule::TextRendering, &RegisterTextRenderingCallbacks);
}

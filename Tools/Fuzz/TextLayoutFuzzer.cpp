/*
 * Lays out arbitrary bytes as rich text and asks for the resulting block rectangle, with no check
 * of its own on the result. A four-byte header becomes the settings and the remaining bytes the
 * text. The font is built on the first input long enough to have a header, then shared by later
 * ones.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"
#include "Runtime/TextRendering/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// libFuzzer target over rich-text markup and layout: the input's first bytes pick
// the layout settings, the rest is UTF-16 text laid out with a static font whose
// characters have fixed advances (and some missing ones), with markup on.

namespace
{
TextRenderingPrivate::Font& FuzzFont()
{
    static TextRenderingPrivate::Font* font = []
    {
        StartEngineForTool("TextLayoutFuzzer");
        RegisterRuntimeTextRenderingClasses();
        RunClassRegistrations();
        auto* created = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        created->ResetToDefaults();
        created->m_FontSize = 16;
        created->m_Ascent = 14;
        created->m_Descent = -4;
        created->m_LineSpacing = 19;
        created->m_KerningValues[{'A', 'V'}] = -2;
        // After a multiple of 7 the next code is skipped: 35 is added, 36 is not. Advances run
        // from 3 to 11; 'A' (65) gets 5.
        for (uint16_t c = 32; c < 127; c += (c % 7 == 0 ? 2 : 1))
            created->AddCharacterInfoEntry(c, Rectf{0, 0, 0.1f, -0.1f}, Rectf{0, 12, float(c % 9 + 2), -14},
                                           float(c % 9 + 3), 16, 0, 1.0f, c % 5 == 0);
        return created;
    }();
    return *font;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    TextLayoutSettings settings;
    settings.richText = true;
    settings.size = data[0] % 64;
    // Ranges from -16 to 239, so negative and zero widths are laid out too.
    settings.width = float(data[1]) - 16.0f;
    settings.height = data[2] < 128 ? float(data[2]) : FLT_MAX;
    settings.alignment = data[3] % 4;
    settings.pixelCorrect = (data[3] & 4) != 0;
    settings.keepOutOfBoundsLines = (data[3] & 8) != 0;
    settings.alignByGeometry = (data[3] & 16) != 0;
    // The top three bits give 0 to 7, folded to 0 to 4.
    settings.tabSize = (data[3] >> 5) % 5;
    // An odd last byte is dropped: 9 input bytes give 2 units.
    std::vector<uint16_t> text((size - 4) / 2);
    if (!text.empty())
        std::memcpy(text.data(), data + 4, text.size() * 2);
    // Four vertices per unit plus four, so empty text still gets a non-empty buffer.
    std::vector<UIVertex> vertices(text.size() * 4 + 4);
    TextLayout layout(vertices, text.data(), text.size(), FuzzFont(), settings);
    layout.Prepare();
    layout.Generate();
    layout.GetBlockRect();
    return 0;
}

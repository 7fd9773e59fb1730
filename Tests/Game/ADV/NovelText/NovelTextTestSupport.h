#pragma once

// A canvas with novel texts on real fonts (DejaVu Sans, IPA Gothic, both dynamic)
// or a static font whose character table the test writes, and a counting wrapper
// around the font's glyph request that records every batch.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Game/ADV/NovelText/RichOutline.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"

#include <string>
#include <vector>

inline const char* const kIpaGothicPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

class NovelTextTest : public UITest
{
protected:
    struct Batch
    {
        std::string text;
        int32_t size;
        RovedEngine::FontStyle style;
    };
    using RequestCall = std::remove_const_t<decltype(RovedEngine::FontCalls::RequestCharactersInTexture)>;

    NovelTextTest() { m_ExtraAssemblies.push_back(Zurad::kAdvAssemblyName); }

    void SetUp() override
    {
        static const bool registered = (ri2var::RegisterAssembly(Zurad::kAdvAssembly), true);
        (void)registered;
        UITest::SetUp();
        TextRenderingPrivate::InitializeFreeType();
        m_CanvasObject = &MakeInactiveObject("Canvas", nullptr, true);
        auto& canvas = AddComponent<UI::Canvas>(*m_CanvasObject);
        canvas.SetRenderMode(UI::Canvas::kScreenOverlay);
        m_CanvasObject->SetActive(true);
        m_Helper = ri2var::New<RovedEngine::UI::VertexHelper>();
        s_Batches().clear();
        s_Original() = RequestCall::Get();
        RequestCall::cell.store(&CountingRequest);
    }
    void TearDown() override
    {
        RequestCall::cell.store(s_Original());
        UITest::TearDown();
        for (TextRenderingPrivate::Font* font : m_Dynamic)
            TextRenderingPrivate::DestroyDynamicFont(font);
    }

    static std::vector<Batch>& Batches() { return s_Batches(); }

    RovedEngine::Font* DynamicFont(const char* path = kDejaVuSansPath)
    {
        m_Dynamic.push_back(TextRenderingPrivate::CreateDynamicFont(ReadFontFile(path), 16));
        return Wrap(m_Dynamic.back());
    }
    // A static font of record size 30: every listed character is `advance` wide,
    // its glyph 18 x 20 from the baseline up.
    RovedEngine::Font* StaticFont(const std::u16string& characters, float advance = 20)
    {
        auto* font = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->ResetToDefaults();
        font->m_FontSize = 30;
        for (char16_t code : characters)
            font->AddCharacterInfoEntry(code, Rectf{0, 0, 0.25f, 0.25f}, Rectf{1, 20, 18, -20}, advance, 30, 0, 1.0f,
                                        false);
        return Wrap(font);
    }
    static RovedEngine::Font* Wrap(TextRenderingPrivate::Font* font)
    {
        return reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(font));
    }

    // A novel text filling a rectangle whose lower-left corner is the canvas origin
    // (its pivot), so mesh space and screen points agree.
    Zurad::NovelText* MakeNovel(RovedEngine::Font* font, const std::u16string& text, float width, float height,
                                int32_t fontSize = 30)
    {
        GameObject& object = MakeRectObject("Novel", *m_CanvasObject, 0, 0, width, height);
        m_NovelObject = &object;
        m_Generator = Add<Zurad::NovelTextGenerator>(object);
        m_Novel = Add<Zurad::NovelText>(object);
        m_Novel->set_font(font);
        m_Novel->set_fontSize(fontSize);
        SetText(text);
        return m_Novel;
    }
    void SetText(const std::u16string& text)
    {
        m_Novel->set_text(ri2var::StringNewUTF16(text.data(), int32_t(text.size())));
    }
    // The mesh fill as the canvas rebuild runs it; the vertices of the quads it
    // draws (the quads of no area that keep the page's size left out).
    int32_t Fill()
    {
        m_Novel->OnPopulateMesh(m_Helper);
        int32_t drawn = 0;
        for (int32_t quad = 0; quad + 4 <= m_Helper->get_currentVertCount(); quad += 4)
        {
            RovedEngine::UIVertex a{}, c{};
            m_Helper->PopulateUIVertex(a, quad);
            m_Helper->PopulateUIVertex(c, quad + 2);
            drawn += a.position.x != c.position.x || a.position.y != c.position.y ? 4 : 0;
        }
        return drawn;
    }
    Zurad::NovelTextCharLayout* Char(int32_t index) { return m_Generator->get_Chars()->get_Item(index); }
    Zurad::NovelTextLineLayout* Line(int32_t index) { return m_Generator->get_Lines()->get_Item(index); }
    int32_t LineCount() { return m_Generator->get_Lines()->get_Count(); }
    Zurad::NovelTextStroke* Stroke(int32_t index)
    {
        return m_Generator->get_Extras()->get_Strokes()->get_Item(index);
    }
    Zurad::NovelTextRubyGroup* Ruby(int32_t index)
    {
        return m_Generator->get_Extras()->get_RubyGroups()->get_Item(index);
    }
    // The index in the line of the character, -1 when the line does not hold it.
    static int32_t IndexIn(Zurad::NovelTextLineLayout* line, Zurad::NovelTextCharLayout* c)
    {
        return line->get_Chars()->IndexOf(c);
    }

    GameObject* m_CanvasObject = nullptr;
    GameObject* m_NovelObject = nullptr;
    RovedEngine::UI::VertexHelper* m_Helper = nullptr;
    Zurad::NovelText* m_Novel = nullptr;
    Zurad::NovelTextGenerator* m_Generator = nullptr;
    std::vector<TextRenderingPrivate::Font*> m_Dynamic;

private:
    static std::vector<Batch>& s_Batches()
    {
        static std::vector<Batch> batches;
        return batches;
    }
    static RequestCall::Function& s_Original()
    {
        static RequestCall::Function original = nullptr;
        return original;
    }
    static void CountingRequest(RovedEngine::Font* font, System::String* text, int32_t size,
                                RovedEngine::FontStyle style)
    {
        s_Batches().push_back({ri2var::StringToUTF8(text), size, style});
        s_Original()(font, text, size, style);
    }
};

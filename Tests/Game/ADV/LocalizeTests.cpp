// Localize components: a language applied once until a refresh is forced, the
// scene's values back for a language without an entry, a text entry without font,
// nothing at all without a language manager, keys changed at run time, missing
// keys, UI texts left alone, and a disabled component catching up when enabled.

#include "Game/ADV/Save/Language.h"
#include "Game/ADV/Screens/Localize.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Game/ADV/UiLibTestSupport.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;
using RovedEngine::Vector2;

namespace LocalizeTests
{
constexpr const char* kSheet = "Key\tEnglish\tFrench\tJapanese\n"
                               "Hello\tHello\tBonjour\tKonnichiwa\n"
                               "Bye\tBye\tSalut\tSayonara\n";

class LocalizeTest : public UiLibTest
{
protected:
    void TearDown() override
    {
        LanguageManager::set_Instance(nullptr);
        UiLibTest::TearDown();
    }
    LanguageManager* InstallManager(const char* language)
    {
        m_Manager = ri2var::New<LanguageManager>();
        m_Manager->AddLanguageSheet(Str("Texts"), Str(kSheet));
        m_Manager->set_LanguageSetting(Str(language));
        LanguageManager::set_Instance(m_Manager);
        m_Manager->Init();
        return m_Manager;
    }
    RovedEngine::UI::Text* Label(const char* name, const char* text)
    {
        auto* label = RectObject(name, CodeCanvas()->get_gameObject())->AddComponent<RovedEngine::UI::Text>();
        label->set_text(Str(text));
        return label;
    }
    Localize* Localized(const char* key, const char* sceneText)
    {
        RovedEngine::UI::Text* label = Label(key, sceneText);
        auto* localize = label->get_gameObject()->AddComponent<Localize>();
        localize->set_Key(Str(key));
        return localize;
    }
    static std::string TextOf(Localize* localize) { return Utf8(localize->get_CachedText()->get_text()); }
    // A font of the engine's own (not drawn here: only which font a text holds matters).
    static RovedEngine::Font* MakeFont(const char* name)
    {
        auto* font = Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault);
        font->ResetToDefaults();
        font->SetName(name);
        return reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(font));
    }

    LanguageManager* m_Manager = nullptr;
};

TEST_F(LocalizeTest, ALanguageIsAppliedOnceUntilARefreshIsForced)
{
    InstallManager("French");
    Localize* hello = Localized("Hello", "scene text");
    EXPECT_EQ(TextOf(hello), "Bonjour");
    EXPECT_EQ(Utf8(hello->get_CurrentLanguage()), "French");

    // Something else wrote the text: the same language does not apply again...
    hello->get_CachedText()->set_text(Str("overwritten"));
    hello->Refresh();
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(TextOf(hello), "overwritten");
    // ...a forced refresh does, and so does the manager's own refresh.
    hello->ForceRefresh();
    EXPECT_EQ(TextOf(hello), "Bonjour");
    hello->get_CachedText()->set_text(Str("overwritten"));
    m_Manager->RefreshCurrentLanguage();
    EXPECT_EQ(TextOf(hello), "Bonjour");

    m_Manager->set_CurrentLanguage(Str("Japanese"));
    EXPECT_EQ(TextOf(hello), "Konnichiwa");
    // The scene's text was stored before any language was applied.
    hello->ResetDefault();
    EXPECT_EQ(TextOf(hello), "scene text");
}

TEST_F(LocalizeTest, AKeySetAtRunTimeShowsAtOnceAndAMissingKeyKeepsTheTextWithAnError)
{
    InstallManager("English");
    Localize* label = Localized("Hello", "");
    label->set_Key(Str("Bye"));
    EXPECT_EQ(TextOf(label), "Bye");
    m_Log.Clear();
    label->set_Key(Str("Nowhere"));
    EXPECT_EQ(TextOf(label), "Bye");
    EXPECT_EQ(m_Log.CountContaining("Nowhere"), 1u);

    // With UI texts left alone the manager refreshes nothing and the text stays.
    m_Manager->set_IgnoreLocalize(true);
    label->set_Key(Str("Hello"));
    EXPECT_EQ(TextOf(label), "Bye");
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(TextOf(label), "Bye");
}

TEST_F(LocalizeTest, AComponentInactiveAtTheChangeTakesTheLanguageWhenEnabled)
{
    InstallManager("English");
    Localize* hello = Localized("Hello", "");
    hello->get_gameObject()->SetActive(false);
    m_Manager->set_CurrentLanguage(Str("Japanese"));
    EXPECT_EQ(TextOf(hello), "Hello");
    hello->get_gameObject()->SetActive(true);
    EXPECT_EQ(TextOf(hello), "Konnichiwa");
    EXPECT_EQ(Utf8(hello->get_CurrentLanguage()), "Japanese");
}

TEST_F(LocalizeTest, ARectWithoutAnEntryForTheLanguageReturnsToItsSceneValues)
{
    InstallManager("English");
    RovedEngine::RectTransform* rect = SizedRect("Panel", CodeCanvas()->get_gameObject(), 200, 50);
    rect->set_anchoredPosition({10, 20});
    auto* localize = rect->get_gameObject()->AddComponent<LocalizeRectTransform>();
    auto* japanese = ri2var::New<LocalizeRectTransformSetting>();
    japanese->set_Language(Str("Japanese"));
    japanese->set_AnchoredPosition({-5, 7});
    japanese->set_Size({320, 64});
    localize->get_SettingList()->Add(japanese);
    // An entry is made with the 100 x 100 size.
    EXPECT_EQ(ri2var::New<LocalizeRectTransformSetting>()->get_Size(), (Vector2{100, 100}));

    m_Manager->set_CurrentLanguage(Str("Japanese"));
    EXPECT_EQ(rect->get_anchoredPosition(), (Vector2{-5, 7}));
    EXPECT_FLOAT_EQ(rect->get_rect().width, 320);
    EXPECT_FLOAT_EQ(rect->get_rect().height, 64);

    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(rect->get_anchoredPosition(), (Vector2{10, 20}));
    EXPECT_FLOAT_EQ(rect->get_rect().width, 200);
    EXPECT_FLOAT_EQ(rect->get_rect().height, 50);
}

TEST_F(LocalizeTest, ATextEntryWithoutFontKeepsTheSceneFontButTakesSizeAndSpacing)
{
    InstallManager("English");
    RovedEngine::Font* sceneFont = MakeFont("Scene");
    RovedEngine::Font* japaneseFont = MakeFont("Gothic");
    RovedEngine::UI::Text* label = Label("Label", "text");
    label->set_font(sceneFont);
    label->set_fontSize(14);
    label->set_lineSpacing(1.0f);
    auto* setting = label->get_gameObject()->AddComponent<LocalizeTextSetting>();
    auto entry = [&](const char* language, RovedEngine::Font* font, int32_t size, float spacing)
    {
        auto* item = ri2var::New<LocalizeTextSettingEntry>();
        item->set_Language(Str(language));
        item->set_Font(font);
        item->set_FontSize(size);
        item->set_LineSpacing(spacing);
        setting->get_SettingList()->Add(item);
    };
    entry("French", nullptr, 30, 1.5f);
    entry("Japanese", japaneseFont, 24, 1.25f);

    struct Case
    {
        const char* language;
        RovedEngine::Font* font;
        int32_t size;
        float spacing;
    };
    for (const Case& c : {Case{"French", sceneFont, 30, 1.5f}, Case{"Japanese", japaneseFont, 24, 1.25f},
                          Case{"English", sceneFont, 14, 1.0f}})
    {
        SCOPED_TRACE(c.language);
        m_Manager->set_CurrentLanguage(Str(c.language));
        EXPECT_EQ(label->get_font(), c.font);
        EXPECT_EQ(label->get_fontSize(), c.size);
        EXPECT_FLOAT_EQ(label->get_lineSpacing(), c.spacing);
    }
}

TEST_F(LocalizeTest, WithoutALanguageManagerNothingChanges)
{
    Localize* hello = Localized("Hello", "scene text");
    RovedEngine::RectTransform* rect = SizedRect("Panel", CodeCanvas()->get_gameObject(), 200, 50);
    auto* localizeRect = rect->get_gameObject()->AddComponent<LocalizeRectTransform>();
    localizeRect->get_SettingList()->Add(ri2var::New<LocalizeRectTransformSetting>());
    auto* setting = hello->get_gameObject()->AddComponent<LocalizeTextSetting>();
    hello->get_CachedText()->set_fontSize(14);

    for (LocalizeBase* component : {static_cast<LocalizeBase*>(hello), static_cast<LocalizeBase*>(localizeRect),
                                    static_cast<LocalizeBase*>(setting)})
    {
        component->ForceRefresh();
        component->RefreshNow();
        EXPECT_EQ(Utf8(component->get_CurrentLanguage()), "");
    }
    EXPECT_EQ(TextOf(hello), "scene text");
    EXPECT_FLOAT_EQ(rect->get_rect().width, 200);
    EXPECT_EQ(hello->get_CachedText()->get_fontSize(), 14);
    EXPECT_EQ(m_Log.Count(), 0u);
}
} // namespace LocalizeTests

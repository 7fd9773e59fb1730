// Localize components: a language applied once until it changes (or a forced
// refresh), a rect back to its scene values for a language without an entry, a
// text entry without a font keeping the font, and nothing at all without a
// language manager; UI texts left alone, a component inactive at the change
// catching up when enabled, and components without what they localize.

#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/UILib/Localize.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Game/ADV/UiLibTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;

namespace
{
// Adds localize components to UI objects and checks what the text or rect holds after a language
// change. Most tests call MakeManager first, so that a component added afterwards finds a manager
// already set to English, and then switch the language through m_Manager, which has to reach the
// components by itself. Refresh and reset calls are made by hand only where a test is about them.
// The manager is one static instance shared by the whole process, so the fixture clears it on both
// sides of a test.
class LocalizeTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        // Cleared before the frame below runs, so that no component in that frame can see a
        // manager left from elsewhere.
        LanguageManager::set_Instance(nullptr);
        RunFrame();
    }
    void TearDown() override
    {
        // The instance is static and would outlive the test; the base fixture is torn down after
        // it is gone.
        LanguageManager::set_Instance(nullptr);
        UiLibTest::TearDown();
    }
    LanguageManager* MakeManager()
    {
        m_Manager = ri2var::New<LanguageManager>();
        // Tab-separated, with a header row naming the languages: the key Start reads "Start" in
        // English and "Commencer" in French. Key and English text are the same word here, so only
        // the French value tells a translation from a bare key.
        m_Manager->AddLanguageSheet(Str("texts"), Str("Key\tEnglish\tFrench\nStart\tStart\tCommencer"));
        // Given before Init, since the tests count on English being the current language once this
        // method returns.
        m_Manager->set_LanguageSetting(Str("English"));
        LanguageManager::set_Instance(m_Manager);
        m_Manager->Init();
        return m_Manager;
    }
    RovedEngine::UI::Text* MakeText(const char* text)
    {
        // Each label gets an object of its own under the canvas; a test adds the localize
        // component to that same object, which is how the component comes to its text.
        auto* label = RectObject("Label", CodeCanvas()->get_gameObject())->AddComponent<RovedEngine::UI::Text>();
        label->set_text(Str(text));
        return label;
    }
    // A font of the engine's own (not drawn here: only which font a text holds matters).
    static RovedEngine::Font* MakeFont(const char* name)
    {
        // Made from its class ID with no asset behind it, so the defaults are set by hand before
        // the scripting wrapper is taken. Two calls give two distinct wrappers, which the font
        // tests compare by pointer.
        auto* font = Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault);
        font->ResetToDefaults();
        font->SetName(name);
        return reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(font));
    }
    // Null until MakeManager runs; a test that skips it must not go through this field.
    LanguageManager* m_Manager = nullptr;
};

TEST_F(LocalizeTest, ALanguageIsAppliedOnceUntilItChangesOrARefreshIsForced)
{
    MakeManager();
    RovedEngine::UI::Text* label = MakeText("scene text");
    auto* localize = label->get_gameObject()->AddComponent<Localize>();
    // The key takes effect inside the setter: the text is checked with no frame or refresh
    // between.
    localize->set_Key(Str("Start"));
    EXPECT_EQ(Utf8(label->get_text()), "Start");
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(Utf8(label->get_text()), "Commencer");
    // A text that is in no sheet, so a second application of French would show at once by putting
    // "Commencer" back. Neither setting French again nor a plain Refresh may do that; ForceRefresh
    // must.
    label->set_text(Str("changed"));
    m_Manager->set_CurrentLanguage(Str("French"));
    localize->Refresh();
    EXPECT_EQ(Utf8(label->get_text()), "changed") << "the same language is not applied again";
    localize->ForceRefresh();
    EXPECT_EQ(Utf8(label->get_text()), "Commencer");
    // The default is the text the label had before localizing, not the "changed" written later.
    localize->ResetDefault();
    EXPECT_EQ(Utf8(label->get_text()), "scene text");

    // Follows the reset on purpose: the text to be kept is then "scene text", and neither the
    // key's name nor an empty string may replace it.
    localize->set_Key(Str("Missing"));
    EXPECT_TRUE(m_Log.Contains("no key Missing"));
    EXPECT_EQ(Utf8(label->get_text()), "scene text") << "a missing key keeps the text";
}

TEST_F(LocalizeTest, ARectWithoutAnEntryForTheLanguageReturnsToItsSceneValues)
{
    MakeManager();
    RovedEngine::RectTransform* rect = SizedRect("Box", CodeCanvas()->get_gameObject(), 120, 40);
    rect->set_anchoredPosition({10, 20});
    auto* localize = rect->get_gameObject()->AddComponent<LocalizeRectTransform>();
    // The entry is added after the component and still counts, because the list is read when the
    // language changes. French moves the rect from (10, 20) to (-5, 7) and resizes it from 120 x
    // 40 to 200 x 60.
    localize->get_SettingList()->Add(
        ri2var::New<LocalizeRectTransformSetting>(Str("French"), RovedEngine::Vector2{-5, 7}, RovedEngine::Vector2{200, 60}));
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, -5.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().width, 200.0f);
    // The sheet knows English but the setting list has no entry for it, so position and size both
    // have to come from the values kept before French was applied.
    m_Manager->set_CurrentLanguage(Str("English"));
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().width, 120.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().height, 40.0f);
}

TEST_F(LocalizeTest, ATextEntryWithoutAFontKeepsTheFontButSetsSizeAndSpacing)
{
    MakeManager();
    RovedEngine::UI::Text* label = MakeText("x");
    label->set_fontSize(14);
    // Remembered before the change, as the null font in the entry below means "keep this one" and
    // must not be assigned to the label.
    RovedEngine::Font* font = label->get_font();
    auto* setting = label->get_gameObject()->AddComponent<LocalizeTextSetting>();
    setting->get_SettingList()->Add(ri2var::New<LocalizeTextSettingEntry>(Str("French"), nullptr, 30, 1.5f));
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(label->get_font(), font);
    EXPECT_EQ(label->get_fontSize(), 30);
    EXPECT_FLOAT_EQ(label->get_lineSpacing(), 1.5f);
    // English has no entry either, so the size goes from 30 back to the 14 set above.
    m_Manager->set_CurrentLanguage(Str("English"));
    EXPECT_EQ(label->get_fontSize(), 14);
}

TEST_F(LocalizeTest, WithoutALanguageManagerNothingChanges)
{
    // MakeManager is not called here. Setting a key and refreshing must then both return without
    // touching the text, and without failing on the absent manager.
    RovedEngine::UI::Text* label = MakeText("scene text");
    auto* localize = label->get_gameObject()->AddComponent<Localize>();
    localize->set_Key(Str("Start"));
    localize->RefreshNow();
    EXPECT_EQ(Utf8(label->get_text()), "scene text");
}
TEST_F(LocalizeTest, AnEntryWithItsOwnFontTakesItAndTheSceneFontComesBack)
{
    MakeManager();
    RovedEngine::UI::Text* label = MakeText("x");
    RovedEngine::Font* sceneFont = MakeFont("Scene");
    // Set before the component is added, because this is the font that must return under English,
    // which has no entry.
    label->set_font(sceneFont);
    auto* setting = label->get_gameObject()->AddComponent<LocalizeTextSetting>();
    RovedEngine::Font* french = MakeFont("French");
    setting->get_SettingList()->Add(ri2var::New<LocalizeTextSettingEntry>(Str("French"), french, 24, 1.25f));
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(label->get_font(), french);
    m_Manager->set_CurrentLanguage(Str("English"));
    EXPECT_EQ(label->get_font(), sceneFont);
}

TEST_F(LocalizeTest, WithUiTextsLeftAloneNeitherTheManagerNorTheTextChangesThem)
{
    MakeManager();
    RovedEngine::UI::Text* label = MakeText("scene text");
    auto* localize = label->get_gameObject()->AddComponent<Localize>();
    localize->set_Key(Str("Start"));
    // Switched on only after the key was applied, so the label already shows "Start". If either
    // the change of language or the forced refresh passed over the flag, it would read
    // "Commencer".
    m_Manager->set_IgnoreLocalizeUiText(true);
    m_Manager->set_CurrentLanguage(Str("French"));
    localize->ForceRefresh();
    EXPECT_EQ(Utf8(label->get_text()), "Start");
}

TEST_F(LocalizeTest, AComponentInactiveAtTheChangeTakesTheLanguageWhenEnabled)
{
    MakeManager();
    RovedEngine::UI::Text* label = MakeText("");
    auto* localize = label->get_gameObject()->AddComponent<Localize>();
    localize->set_Key(Str("Start"));
    // While the object is inactive the change to French does not reach the component, so the label
    // stays on "Start". Activating it is enough to catch up; no refresh is called.
    label->get_gameObject()->SetActive(false);
    m_Manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(Utf8(label->get_text()), "Start");
    label->get_gameObject()->SetActive(true);
    EXPECT_EQ(Utf8(label->get_text()), "Commencer");
}

TEST_F(LocalizeTest, ComponentsWithoutWhatTheyLocalizeDoNothing)
{
    MakeManager();
    // A plain game object has neither a rect transform nor a text, so all three components lack
    // their target. The French entry matches the language set below, which makes sure the missing
    // target, not a missing entry, is what stops the change.
    auto* bare = ri2var::New<RovedEngine::GameObject>(Str("Bare"));
    auto* rect = bare->AddComponent<LocalizeRectTransform>();
    rect->get_SettingList()->Add(ri2var::New<LocalizeRectTransformSetting>(Str("French"), RovedEngine::Vector2{1, 2},
                                                                           RovedEngine::Vector2{3, 4}));
    bare->AddComponent<LocalizeTextSetting>();
    bare->AddComponent<Localize>()->set_Key(Str("Start"));
    m_Manager->set_CurrentLanguage(Str("French"));
    // A reset without a rect, and without values ever kept, must be harmless too.
    rect->ResetDefault();
    EXPECT_EQ(bare->get_transform()->get_localPosition(), (RovedEngine::Vector3{0, 0, 0}));
}

TEST_F(LocalizeTest, TheProjectSettingsManagerIsInitialisedWhenTakenAndItsChangesRefreshTheScene)
{
    // The player knows the manager only as the project settings' asset.
    auto* setting = RovedEngine::ScriptableObject::CreateInstance<CustomProjectSetting>();
    auto* manager = RovedEngine::ScriptableObject::CreateInstance<LanguageManager>();
    manager->AddLanguageSheet(Str("texts"), Str("Key\tEnglish\tFrench\nStart\tStart\tCommencer"));
    manager->set_LanguageSetting(Str("English"));
    setting->set_LanguageManager(manager);
    // Put straight into the static instance, which makes these settings the ones the language
    // manager is looked up in.
    CustomProjectSetting::s_Instance = setting;

    // The fixture left the manager's own instance null, so this first call has to go to the
    // settings. It also initialises the manager: unlike MakeManager, the test never calls Init.
    ASSERT_EQ(LanguageManager::get_Instance(), manager);
    EXPECT_EQ(Utf8(manager->get_CurrentLanguage()), "English") << "initialised when taken";
    RovedEngine::UI::Text* label = MakeText("scene text");
    label->get_gameObject()->AddComponent<Localize>()->set_Key(Str("Start"));
    EXPECT_EQ(Utf8(label->get_text()), "Start");
    manager->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(Utf8(label->get_text()), "Commencer");
    EXPECT_EQ(LanguageManager::get_Instance(), manager) << "kept once taken";

    // A destroyed asset is no manager: the settings are asked again.
    RovedEngine::Object::DestroyImmediate(manager);
    // The settings drop their reference too, so that asking them again yields null rather than the
    // destroyed object.
    setting->set_LanguageManager(nullptr);
    EXPECT_EQ(LanguageManager::get_Instance(), nullptr);
    // The fixture resets only the manager's instance, so the settings' static is cleared here.
    CustomProjectSetting::s_Instance = nullptr;
}
} // namespace

#pragma once

// Components that adapt a piece of UI to the language manager's current language:
// a text by its key, a rectangle's position and size, a text's font settings. Each
// stores the values it had in the scene before it applied any language, so that a
// language without its own entry shows the scene's values again.

#include "External/ManagedRuntime/Collections.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/Engine/Vector2.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
// ---- LocalizeBase ----

// Applies the current language once per language: the same language again is
// skipped unless a refresh is forced. A component that is disabled or inactive
// when the language changes takes the language when it is enabled again.
struct LocalizeBase : RovedEngine::MonoBehaviour
{
    String* _currentLanguage;
    bool _isInit;

    // ---- Virtual steps ----
    // The language manager's call on a language change.
    void OnLocalize();
    void Awake();
    void OnEnable();
    void ForceRefresh();
    bool IsEnable();
    void Refresh();
    // What subclasses supply: apply the current language, write the stored
    // defaults back, store the defaults.
    void RefreshSub();
    void ResetDefault();
    void InitDefault();

    // Applies the manager's language now, enabled or not (defaults stored first).
    void RefreshNow();
    String* get_CurrentLanguage() { return _currentLanguage; }

    static void Describe(ri2var::ClassBuilder<LocalizeBase>& c);

protected:
    void StoreDefaultsOnce();
};

// ---- Localize ----

// The text component shows the localized text of a key.
struct Localize : LocalizeBase
{
    String* _key;
    String* _defaultText;
    RovedEngine::UI::Text* _cachedText;

    String* get_Key() { return _key; }
    // A new key shows its text at once (when the component is enabled and active).
    void set_Key(String* key);
    RovedEngine::UI::Text* get_CachedText();

    void RefreshSub();
    void ResetDefault();
    void InitDefault();

    static void Describe(ri2var::ClassBuilder<Localize>& c);
};

// ---- LocalizeRectTransform ----

struct LocalizeRectTransformSetting : System::Object
{
    String* _language;
    RovedEngine::Vector2 _anchoredPosition;
    RovedEngine::Vector2 _size;

    void Ctor() { _size = RovedEngine::Vector2{100, 100}; }
    String* get_Language() { return _language; }
    void set_Language(String* language) { _language = language; }
    RovedEngine::Vector2 get_AnchoredPosition() { return _anchoredPosition; }
    void set_AnchoredPosition(RovedEngine::Vector2 position) { _anchoredPosition = position; }
    RovedEngine::Vector2 get_Size() { return _size; }
    void set_Size(RovedEngine::Vector2 size) { _size = size; }

    static void Describe(ri2var::ClassBuilder<LocalizeRectTransformSetting>& c);
};
using LocalizeRectTransformSettingList = System::Collections::Generic::List<LocalizeRectTransformSetting*>;

// The rectangle takes the position and size of its language's entry, else those
// it had in the scene.
struct LocalizeRectTransform : LocalizeBase
{
    LocalizeRectTransformSettingList* _settingList;
    LocalizeRectTransformSetting* _defaultSetting;
    RovedEngine::RectTransform* _cachedRectTransform;

    void Ctor();
    LocalizeRectTransformSettingList* get_SettingList() { return _settingList; }
    LocalizeRectTransformSetting* get_DefaultSetting() { return _defaultSetting; }
    RovedEngine::RectTransform* get_CachedRectTransform();

    void RefreshSub();
    void ResetDefault();
    void InitDefault();

    static void Describe(ri2var::ClassBuilder<LocalizeRectTransform>& c);

private:
    void Apply(LocalizeRectTransformSetting* setting);
};

// ---- LocalizeTextSetting ----

struct LocalizeTextSettingEntry : System::Object
{
    String* _language;
    RovedEngine::Font* _font;
    int32_t _fontSize;
    float _lineSpacing;

    void Ctor()
    {
        _fontSize = 20;
        _lineSpacing = 1.0f;
    }
    String* get_Language() { return _language; }
    void set_Language(String* language) { _language = language; }
    RovedEngine::Font* get_Font() { return _font; }
    void set_Font(RovedEngine::Font* font) { _font = font; }
    int32_t get_FontSize() { return _fontSize; }
    void set_FontSize(int32_t size) { _fontSize = size; }
    float get_LineSpacing() { return _lineSpacing; }
    void set_LineSpacing(float spacing) { _lineSpacing = spacing; }

    static void Describe(ri2var::ClassBuilder<LocalizeTextSettingEntry>& c);
};
using LocalizeTextSettingEntryList = System::Collections::Generic::List<LocalizeTextSettingEntry*>;

// The text takes the font, size and line spacing of its language's entry, else
// those it had in the scene; an entry without a font keeps the scene's font.
struct LocalizeTextSetting : LocalizeBase
{
    LocalizeTextSettingEntryList* _settingList;
    LocalizeTextSettingEntry* _defaultSetting;
    RovedEngine::UI::Text* _cachedText;

    void Ctor();
    LocalizeTextSettingEntryList* get_SettingList() { return _settingList; }
    LocalizeTextSettingEntry* get_DefaultSetting() { return _defaultSetting; }
    RovedEngine::UI::Text* get_CachedText();

    void RefreshSub();
    void ResetDefault();
    void InitDefault();

    static void Describe(ri2var::ClassBuilder<LocalizeTextSetting>& c);
};
} // namespace Zurad

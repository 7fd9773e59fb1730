/*
 * Declares a base component that tracks which language was applied last, and three subclasses that
 * localise a string, a rectangle or a text style. The base calls InitDefault once, then RefreshSub
 * whenever a language has to be applied, with currentLanguage already set. The rectangle and
 * text-style components pick an entry from a list by language and fall back to their recorded
 * defaults, while the string component asks the language manager by key.
 */
#pragma once

// Pieces of UI that follow the language manager's current language: a text's
// string by key, a rect's position and size per language, a text's font, size
// and line spacing per language. Each keeps the values it had before any
// localisation (its defaults) and applies again only when the language changed.

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct LocalizeBase : RovedEngine::MonoBehaviour
{
    // The language applied last, or empty to force the next Refresh. It is not saved.
    String* currentLanguage;
    bool isInit;

    // ---- Virtual steps ----
    void OnLocalize() { ri2var::CallVirtual<&LocalizeBase::ForceRefresh>(this); }
    void Awake();
    // Forces the refresh, so enabling applies the language even if it has not changed and replaces
    // a text that was set by hand in the meantime.
    void OnEnable() { ri2var::CallVirtual<&LocalizeBase::ForceRefresh>(this); }
    void ForceRefresh();
    bool IsEnable();
    void Refresh();
    // The three empty steps let a subclass supply just those it needs. They must be reached
    // through CallVirtual, as a direct call on a LocalizeBase pointer runs these empty bodies.
    void RefreshSub() {}
    void ResetDefault() {}
    void InitDefault() {}

    void RefreshNow();
    // Every localize component of the scene, after a language change.
    static void RefreshAll();
    static void Describe(ri2var::ClassBuilder<LocalizeBase>& c);

protected:
    void InitDefaultOnce();
};

struct Localize : LocalizeBase
{
    static constexpr const char kMissingKeyMessage[] = "Localize: the language data has no key ";

    String* key;
    // Before InitDefault has run this is the saved value; afterwards it is the text the component
    // had at that moment.
    String* defaultText;
    RovedEngine::UI::Text* cachedText;

    String* get_Key() { return key; }
    void set_Key(String* key);
    RovedEngine::UI::Text* get_CachedText();
    void RefreshSub();
    void ResetDefault();
    void InitDefault();
    static void Describe(ri2var::ClassBuilder<Localize>& c);
};

struct LocalizeRectTransformSetting : System::Object
{
    String* language;
    RovedEngine::Vector2 anchoredPosition;
    RovedEngine::Vector2 size;

    // An entry made without arguments starts at 100 by 100, so that applying it before it is
    // filled in does not shrink the rect to nothing.
    void Ctor() { this->size = RovedEngine::Vector2{100, 100}; }
    void Ctor(String* language, RovedEngine::Vector2 position, RovedEngine::Vector2 size)
    {
        // The this-> is required where a parameter has the field's name; without it the parameter
        // would be assigned to itself.
        this->language = language;
        anchoredPosition = position;
        this->size = size;
    }
    static void Describe(ri2var::ClassBuilder<LocalizeRectTransformSetting>& c);
};
using LocalizeRectTransformSettingList = System::Collections::Generic::List<LocalizeRectTransformSetting*>;

struct LocalizeRectTransform : LocalizeBase
{
    LocalizeRectTransformSettingList* settingList;
    // Stays null until InitDefault finds a rect, so users test it first.
    LocalizeRectTransformSetting* defaultSetting;
    RovedEngine::RectTransform* cachedRectTransform;

    void Ctor();
    // The live list: a changed entry shows after the next forced refresh, not at once.
    LocalizeRectTransformSettingList* get_SettingList() { return settingList; }
    RovedEngine::RectTransform* get_CachedRectTransform();
    void RefreshSub();
    void ResetDefault();
    void InitDefault();
    static void Describe(ri2var::ClassBuilder<LocalizeRectTransform>& c);

private:
    // Expects a setting that is not null.
    void Apply(LocalizeRectTransformSetting* setting);
};

struct LocalizeTextSettingEntry : System::Object
{
    String* language;
    RovedEngine::Font* font;
    int32_t fontSize;
    float lineSpacing;

    void Ctor()
    {
        // Gives a new entry a readable size and normal spacing. The font is left unset, which
        // makes Apply use the default font.
        this->fontSize = 20;
        this->lineSpacing = 1.0f;
    }
    void Ctor(String* language, RovedEngine::Font* font, int32_t fontSize, float lineSpacing)
    {
        this->language = language;
        this->font = font;
        this->fontSize = fontSize;
        this->lineSpacing = lineSpacing;
    }
    static void Describe(ri2var::ClassBuilder<LocalizeTextSettingEntry>& c);
};
using LocalizeTextSettingList = System::Collections::Generic::List<LocalizeTextSettingEntry*>;

struct LocalizeTextSetting : LocalizeBase
{
    LocalizeTextSettingList* settingList;
    LocalizeTextSettingEntry* defaultSetting;
    // Looked up on demand through get_CachedText, so read it through that method and not directly.
    RovedEngine::UI::Text* cachedText;

    void Ctor();
    LocalizeTextSettingList* get_SettingList() { return settingList; }
    RovedEngine::UI::Text* get_CachedText();
    void RefreshSub();
    void ResetDefault();
    void InitDefault();
    static void Describe(ri2var::ClassBuilder<LocalizeTextSetting>& c);

private:
    // Expects an entry that is not null and an existing Text component.
    void Apply(LocalizeTextSettingEntry* entry);
};
} // namespace Zurad

#pragma once

// Pieces of UI that follow the language manager's current language: a text's
// string by key, a rect's position and size per language, a text's font, size
// and line spacing per language. Each keeps the values it had before any
// localisation (its defaults) and applies again only when the language changed.

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct LocalizeBase : RovedEngine::MonoBehaviour
{
    String* _currentLanguage;
    bool _isInit;

    // ---- Virtual steps ----
    void OnLocalize() { ri2var::CallVirtual<&LocalizeBase::ForceRefresh>(this); }
    void Awake();
    void OnEnable() { ri2var::CallVirtual<&LocalizeBase::ForceRefresh>(this); }
    void ForceRefresh();
    bool IsEnable();
    void Refresh();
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

    String* _key;
    String* _defaultText;
    RovedEngine::UI::Text* _cachedText;

    String* get_Key() { return _key; }
    void set_Key(String* key);
    RovedEngine::UI::Text* get_CachedText();
    void RefreshSub();
    void ResetDefault();
    void InitDefault();
    static void Describe(ri2var::ClassBuilder<Localize>& c);
};

struct LocalizeRectTransformSetting : System::Object
{
    String* _language;
    RovedEngine::Vector2 _anchoredPosition;
    RovedEngine::Vector2 _size;

    void Ctor() { _size = RovedEngine::Vector2{100, 100}; }
    void Ctor(String* language, RovedEngine::Vector2 position, RovedEngine::Vector2 size)
    {
        _language = language;
        _anchoredPosition = position;
        _size = size;
    }
    static void Describe(ri2var::ClassBuilder<LocalizeRectTransformSetting>& c);
};
using LocalizeRectTransformSettingList = System::Collections::Generic::List<LocalizeRectTransformSetting*>;

struct LocalizeRectTransform : LocalizeBase
{
    LocalizeRectTransformSettingList* _settingList;
    LocalizeRectTransformSetting* _defaultSetting;
    RovedEngine::RectTransform* _cachedRectTransform;

    void Ctor();
    LocalizeRectTransformSettingList* get_SettingList() { return _settingList; }
    RovedEngine::RectTransform* get_CachedRectTransform();
    void RefreshSub();
    void ResetDefault();
    void InitDefault();
    static void Describe(ri2var::ClassBuilder<LocalizeRectTransform>& c);

private:
    void Apply(LocalizeRectTransformSetting* setting);
};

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
    void Ctor(String* language, RovedEngine::Font* font, int32_t fontSize, float lineSpacing)
    {
        _language = language;
        _font = font;
        _fontSize = fontSize;
        _lineSpacing = lineSpacing;
    }
    static void Describe(ri2var::ClassBuilder<LocalizeTextSettingEntry>& c);
};
using LocalizeTextSettingList = System::Collections::Generic::List<LocalizeTextSettingEntry*>;

struct LocalizeTextSetting : LocalizeBase
{
    LocalizeTextSettingList* _settingList;
    LocalizeTextSettingEntry* _defaultSetting;
    RovedEngine::UI::Text* _cachedText;

    void Ctor();
    LocalizeTextSettingList* get_SettingList() { return _settingList; }
    RovedEngine::UI::Text* get_CachedText();
    void RefreshSub();
    void ResetDefault();
    void InitDefault();
    static void Describe(ri2var::ClassBuilder<LocalizeTextSetting>& c);

private:
    void Apply(LocalizeTextSettingEntry* entry);
};
} // namespace Zurad

/*
 * Keeps UI components in step with the current language: a shared base decides when to apply it,
 * and three subclasses decide what is written. Awake stores the scene's values and forces a
 * refresh; Refresh compares languages, checks that the object is active, records the new language
 * and calls the subclass's RefreshSub. Defaults must be stored before the first write, or
 * localized values would be taken for the scene's. Steps a subclass may replace are called through
 * CallVirtual, because the C++ methods are not virtual themselves.
 */
#include "Game/ADV/Screens/Localize.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Save/Language.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/GameObject.h"

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
namespace
{
// Axis numbers as the engine's SetSizeWithCurrentAnchors expects them.
constexpr int32_t kHorizontalAxis = 0;
constexpr int32_t kVerticalAxis = 1;

// The first entry of the language, or null.
template <typename Entry>
Entry* FindLanguageEntry(System::Collections::Generic::List<Entry*>* entries, String* language)
{
    // Null slots in the list are passed over rather than ending the search.
    for (Entry* entry : *entries)
        if (entry != nullptr && TextEquals(entry->get_Language(), language))
            return entry;
    return nullptr;
}

// A cached sibling component, looked up again while missing or destroyed.
template <typename T> T* CachedComponent(RovedEngine::Component* owner, T*& cache)
{
    // The cache is a reference to the component's own field, so a lookup updates that field. When
    // no such component exists the result stays null and each call looks again.
    if (!ToolKit::Exists(cache))
        cache = owner->GetComponent<T>();
    return cache;
}
} // namespace

// ---- LocalizeBase ----

void LocalizeBase::OnLocalize()
{
    // Forced, so a notification that brings the same language still writes the values again.
    CallVirtual<&LocalizeBase::ForceRefresh>(this);
}

void LocalizeBase::Awake()
{
    // Must come before the refresh, which overwrites the very values being stored.
    StoreDefaultsOnce();
    CallVirtual<&LocalizeBase::ForceRefresh>(this);
}

// Catches up with a language change missed while inactive. On first activation the engine calls
// Awake and then this, so the same values are applied twice.
void LocalizeBase::OnEnable()
{
    CallVirtual<&LocalizeBase::ForceRefresh>(this);
}

// Resets the remembered language first, because Refresh would otherwise skip one already applied.
// If Refresh then stops early, the reset stays and a later Refresh tries again.
void LocalizeBase::ForceRefresh()
{
    _currentLanguage = StringEmpty();
    CallVirtual<&LocalizeBase::Refresh>(this);
}

// Asks for play mode and an active game object; the component's own enabled flag is not part of
// the test.
bool LocalizeBase::IsEnable()
{
    return RovedEngine::Application::get_isPlaying() && get_gameObject()->get_activeInHierarchy();
}

void LocalizeBase::Refresh()
{
    LanguageManager* manager = LanguageManager::get_Instance();
    if (manager == nullptr)
        return;
    if (TextEquals(_currentLanguage, manager->get_CurrentLanguage()))
        return;
    // The language is not taken while disabled, so that enabling applies it.
    if (!CallVirtual<&LocalizeBase::IsEnable>(this))
        return;
    // Recorded before RefreshSub because the rectangle and font components look up their entry by
    // this field. Going from language A to B, they must already search for B.
    _currentLanguage = manager->get_CurrentLanguage();
    CallVirtual<&LocalizeBase::RefreshSub>(this);
}

// Skips both the language comparison and the IsEnable test. It can run before Awake; storing the
// defaults here also sets the flag, so a later Awake does not capture localized values as
// defaults.
void LocalizeBase::RefreshNow()
{
    LanguageManager* manager = LanguageManager::get_Instance();
    if (manager == nullptr)
        return;
    _currentLanguage = manager->get_CurrentLanguage();
    StoreDefaultsOnce();
    CallVirtual<&LocalizeBase::RefreshSub>(this);
}

void LocalizeBase::StoreDefaultsOnce()
{
    if (_isInit)
        return;
    // Set before the capture, so the capture is tried once only. If the target component is
    // missing at that moment, the defaults are not captured later.
    _isInit = true;
    CallVirtual<&LocalizeBase::InitDefault>(this);
}

// This and the two methods below are placeholders for an abstract class: a subclass that does not
// override one raises an error when it is called.
void LocalizeBase::RefreshSub()
{
    RaiseMissingImplementation(this, MethodOf<&LocalizeBase::RefreshSub>());
}

void LocalizeBase::ResetDefault()
{
    RaiseMissingImplementation(this, MethodOf<&LocalizeBase::ResetDefault>());
}

void LocalizeBase::InitDefault()
{
    RaiseMissingImplementation(this, MethodOf<&LocalizeBase::InitDefault>());
}

// The virtual entries here pair with the override entries in the subclasses' own Describe; an
// overriding method needs its entry there.
void LocalizeBase::Describe(ClassBuilder<LocalizeBase>& c)
{
    using Self = LocalizeBase;
    c.Name("Zurad", "LocalizeBase")
        .Parent<RovedEngine::MonoBehaviour>()
        .Abstract()
        .RI2VAR_FIELD(_currentLanguage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isInit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_VIRTUAL(OnLocalize)
        .RI2VAR_VIRTUAL(Awake, kMethodFamily)
        .RI2VAR_VIRTUAL(OnEnable, kMethodFamily)
        .RI2VAR_VIRTUAL(ForceRefresh)
        .RI2VAR_VIRTUAL(IsEnable, kMethodFamily)
        .RI2VAR_VIRTUAL(Refresh, kMethodFamily)
        .RI2VAR_VIRTUAL(RefreshSub, kMethodFamily)
        .RI2VAR_VIRTUAL(ResetDefault)
        .RI2VAR_VIRTUAL(InitDefault, kMethodFamily)
        .RI2VAR_METHOD(RefreshNow)
        .RI2VAR_METHOD(get_CurrentLanguage);
}

// ---- Localize ----

void Localize::set_Key(String* key)
{
    _key = key;
    // The language has not changed, so a plain Refresh would stop at its comparison. On an
    // inactive object only the key is stored, and the text follows in OnEnable.
    CallVirtual<&LocalizeBase::ForceRefresh>(this);
}

RovedEngine::UI::Text* Localize::get_CachedText()
{
    return CachedComponent(this, _cachedText);
}

void Localize::InitDefault()
{
    if (RovedEngine::UI::Text* text = get_CachedText())
        _defaultText = CallVirtual<&RovedEngine::UI::Text::get_text>(text);
}

// Writes the stored text without testing it, so the defaults should have been stored first. The
// remembered language is untouched: a plain Refresh in the same language leaves the scene's text
// in place, a forced one localizes it again.
void Localize::ResetDefault()
{
    if (RovedEngine::UI::Text* text = get_CachedText())
        CallVirtual<&RovedEngine::UI::Text::set_text>(text, _defaultText);
}

void Localize::RefreshSub()
{
    RovedEngine::UI::Text* text = get_CachedText();
    LanguageManager* manager = LanguageManager::get_Instance();
    // With localization ignored by the manager, the text keeps whatever it shows.
    if (text == nullptr || manager == nullptr || manager->get_IgnoreLocalize())
        return;
    String* localized = nullptr;
    // An unknown key is logged with this component as context and the text stays as it was,
    // possibly in the previous language; the scene's text is not written back here.
    if (manager->TryLocalizeText(_key, localized))
        CallVirtual<&RovedEngine::UI::Text::set_text>(text, localized);
    else
        RovedEngine::Debug::LogErrorWithContext(Concat({Str("Localize: no text for the key \""), _key, Str("\"")}),
                                                this);
}

void Localize::Describe(ClassBuilder<Localize>& c)
{
    using Self = Localize;
    c.Name("Zurad", "Localize")
        .Parent<LocalizeBase>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Localize")
        .RI2VAR_FIELD(_key, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_defaultText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_cachedText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(set_Key)
        .RI2VAR_METHOD(get_CachedText)
        .RI2VAR_OVERRIDE(RefreshSub, kMethodFamily)
        .RI2VAR_OVERRIDE(ResetDefault)
        .RI2VAR_OVERRIDE(InitDefault, kMethodFamily);
}

// ---- LocalizeRectTransform ----

void LocalizeRectTransformSetting::Describe(ClassBuilder<LocalizeRectTransformSetting>& c)
{
    using Self = LocalizeRectTransformSetting;
    c.Name("Zurad", "LocalizeRectTransformSetting")
        .Serializable()
        .RI2VAR_FIELD(_language)
        .RI2VAR_FIELD(_anchoredPosition)
        .RI2VAR_FIELD(_size)
        .Constructor<&Self::Ctor>();
}

void LocalizeRectTransform::Ctor()
{
    // The base constructor runs first. The empty list gives FindLanguageEntry something to walk in
    // a component that has no entries yet.
    RovedEngine::MonoBehaviour::Ctor();
    _settingList = New<LocalizeRectTransformSettingList>();
}

RovedEngine::RectTransform* LocalizeRectTransform::get_CachedRectTransform()
{
    return CachedComponent(this, _cachedRectTransform);
}

void LocalizeRectTransform::InitDefault()
{
    RovedEngine::RectTransform* rect = get_CachedRectTransform();
    if (rect == nullptr)
        return;
    _defaultSetting = New<LocalizeRectTransformSetting>();
    _defaultSetting->set_AnchoredPosition(rect->get_anchoredPosition());
    // Takes the actual size, not the size relative to the anchors, because Apply sets actual
    // sizes. With anchors stretched over a parent 400 wide and a size delta of -20, the width
    // stored is 380; setting 380 again gives 380 - 400 = -20, the original delta.
    RovedEngine::Rect bounds = rect->get_rect();
    _defaultSetting->set_Size(RovedEngine::Vector2{bounds.width, bounds.height});
}

void LocalizeRectTransform::RefreshSub()
{
    LocalizeRectTransformSetting* setting = FindLanguageEntry(_settingList, _currentLanguage);
    // Falling back to the default undoes the previous language's entry; without it the rectangle
    // would keep that layout.
    Apply(setting != nullptr ? setting : _defaultSetting);
}

void LocalizeRectTransform::ResetDefault()
{
    Apply(_defaultSetting);
}

void LocalizeRectTransform::Apply(LocalizeRectTransformSetting* setting)
{
    RovedEngine::RectTransform* rect = get_CachedRectTransform();
    // The setting is null when neither an entry nor a stored default exists; the rectangle is then
    // left alone.
    if (setting == nullptr || rect == nullptr)
        return;
    rect->set_anchoredPosition(setting->get_AnchoredPosition());
    rect->SetSizeWithCurrentAnchors(kHorizontalAxis, setting->get_Size().x);
    rect->SetSizeWithCurrentAnchors(kVerticalAxis, setting->get_Size().y);
}

void LocalizeRectTransform::Describe(ClassBuilder<LocalizeRectTransform>& c)
{
    using Self = LocalizeRectTransform;
    c.Name("Zurad", "LocalizeRectTransform")
        .Parent<LocalizeBase>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/LocalizeRectTransform")
        .RI2VAR_FIELD(_settingList, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_defaultSetting, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_cachedRectTransform, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_SettingList)
        .RI2VAR_METHOD(get_DefaultSetting)
        .RI2VAR_METHOD(get_CachedRectTransform)
        .RI2VAR_OVERRIDE(RefreshSub, kMethodFamily)
        .RI2VAR_OVERRIDE(ResetDefault)
        .RI2VAR_OVERRIDE(InitDefault, kMethodFamily);
}

// ---- LocalizeTextSetting ----

void LocalizeTextSettingEntry::Describe(ClassBuilder<LocalizeTextSettingEntry>& c)
{
    using Self = LocalizeTextSettingEntry;
    c.Name("Zurad", "LocalizeTextSettingEntry")
        .Serializable()
        .RI2VAR_FIELD(_language)
        .RI2VAR_FIELD(_font)
        .RI2VAR_FIELD(_fontSize)
        .RI2VAR_FIELD(_lineSpacing)
        .Constructor<&Self::Ctor>();
}

void LocalizeTextSetting::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _settingList = New<LocalizeTextSettingEntryList>();
}

RovedEngine::UI::Text* LocalizeTextSetting::get_CachedText()
{
    return CachedComponent(this, _cachedText);
}

void LocalizeTextSetting::InitDefault()
{
    RovedEngine::UI::Text* text = get_CachedText();
    if (text == nullptr)
        return;
    // Never added to the list and given no language, so it serves only as the fallback. The
    // constructor's size 20 and spacing 1.0 are overwritten by the text's own values.
    _defaultSetting = New<LocalizeTextSettingEntry>();
    _defaultSetting->set_Font(text->get_font());
    _defaultSetting->set_FontSize(text->get_fontSize());
    _defaultSetting->set_LineSpacing(text->get_lineSpacing());
}

void LocalizeTextSetting::RefreshSub()
{
    RovedEngine::UI::Text* text = get_CachedText();
    if (text == nullptr)
        return;
    LocalizeTextSettingEntry* entry = FindLanguageEntry(_settingList, _currentLanguage);
    if (entry == nullptr)
        entry = _defaultSetting;
    // Still null when there was no text component at the time the defaults were stored.
    if (entry == nullptr)
        return;
    RovedEngine::Font* font = entry->get_Font();
    // Only the font is borrowed from the default; size and spacing still come from the entry. An
    // entry without a font whose size was left at 20 shows the scene's font at size 20.
    if (!ToolKit::Exists(font) && _defaultSetting != nullptr)
        font = _defaultSetting->get_Font();
    text->set_font(font);
    text->set_fontSize(entry->get_FontSize());
    text->set_lineSpacing(entry->get_LineSpacing());
}

// Restores all three values together, or none when nothing was stored.
void LocalizeTextSetting::ResetDefault()
{
    RovedEngine::UI::Text* text = get_CachedText();
    if (text == nullptr || _defaultSetting == nullptr)
        return;
    text->set_font(_defaultSetting->get_Font());
    text->set_fontSize(_defaultSetting->get_FontSize());
    text->set_lineSpacing(_defaultSetting->get_LineSpacing());
}

void LocalizeTextSetting::Describe(ClassBuilder<LocalizeTextSetting>& c)
{
    using Self = LocalizeTextSetting;
    // Only the entry list is marked for saving; the default is captured anew in each run and the
    // text component looked up again.
    c.Name("Zurad", "LocalizeTextSetting")
        .Parent<LocalizeBase>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Localize/TextSetting")
        .RI2VAR_FIELD(_settingList, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_defaultSetting, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_cachedText, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_SettingList)
        .RI2VAR_METHOD(get_DefaultSetting)
        .RI2VAR_METHOD(get_CachedText)
        .RI2VAR_OVERRIDE(RefreshSub, kMethodFamily)
        .RI2VAR_OVERRIDE(ResetDefault)
        .RI2VAR_OVERRIDE(InitDefault, kMethodFamily);
}
} // namespace Zurad

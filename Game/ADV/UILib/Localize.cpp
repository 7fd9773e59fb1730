/*
 * Applies the current language to UI components: the base class decides when, and the subclasses
 * decide what is changed. Awake, OnEnable and a language change all end in ForceRefresh, which
 * forgets the stored language and lets Refresh run its checks before calling the subclass's
 * RefreshSub. The values present beforehand are captured once, before the first localisation, so
 * that ResetDefault and languages without an entry have something to go back to. The steps go
 * through CallVirtual because the C++ methods are not virtual; a subclass lists its versions as
 * overrides in Describe. A component that is inactive during a change catches up when it is
 * enabled.
 */
#include "Game/ADV/UILib/Localize.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;
using RovedEngine::Vector2;

namespace Zurad
{
// ---- LocalizeBase ----

void LocalizeBase::InitDefaultOnce()
{
    // Awake and RefreshNow both come through here. A second capture would record values that are
    // already localised as the defaults, so the flag lets it happen once per component.
    if (isInit)
        return;
    // Set before the call, so that an InitDefault which finds its way back here returns at once
    // and does not recurse.
    isInit = true;
    CallVirtual<&LocalizeBase::InitDefault>(this);
}

void LocalizeBase::Awake()
{
    // Has to precede the refresh: after RefreshSub has written to the component, the original
    // values are gone.
    InitDefaultOnce();
    CallVirtual<&LocalizeBase::ForceRefresh>(this);
}

void LocalizeBase::ForceRefresh()
{
    // Emptying the stored language makes the comparison in Refresh fail, unless the manager's
    // current language is itself empty. If Refresh then stops because the object is inactive, the
    // field stays empty and the next enable applies the language.
    currentLanguage = StringEmpty();
    CallVirtual<&LocalizeBase::Refresh>(this);
}

bool LocalizeBase::IsEnable()
{
    // Two conditions: the application is playing, so nothing is overwritten while editing, and the
    // object and its parents are active. The component's own enabled flag is not looked at.
    return RovedEngine::Application::get_isPlaying() && get_gameObject()->get_activeInHierarchy();
}

void LocalizeBase::Refresh()
{
    LanguageManager* language = LanguageManager::get_Instance();
    if (language == nullptr)
        return;
    // The cheap exit for repeated calls: with the same language already applied, no text or layout
    // is touched.
    if (TextEquals(currentLanguage, language->get_CurrentLanguage()))
        return;
    // Not taken while inactive: the language is applied when the component is enabled.
    if (!CallVirtual<&LocalizeBase::IsEnable>(this))
        return;
    // Stored after the activity check, since recording it earlier would make a skipped component
    // look up to date. Stored before RefreshSub, since the rect and text-setting versions search
    // their lists for currentLanguage.
    currentLanguage = language->get_CurrentLanguage();
    CallVirtual<&LocalizeBase::RefreshSub>(this);
}

void LocalizeBase::RefreshNow()
{
    // Unlike Refresh, this path tests neither the stored language nor IsEnable, so it also
    // localises an inactive object and repeats the work for an unchanged language.
    LanguageManager* language = LanguageManager::get_Instance();
    if (language == nullptr)
        return;
    currentLanguage = language->get_CurrentLanguage();
    // Awake may not have run yet on an object that was never active, so the defaults are captured
    // here before RefreshSub overwrites them.
    InitDefaultOnce();
    CallVirtual<&LocalizeBase::RefreshSub>(this);
}

void LocalizeBase::RefreshAll()
{
    // Calls OnLocalize and not Refresh, so that components already showing the current language
    // are applied again too, for example after the language data itself was replaced.
    for (RovedEngine::Object* found : *RovedEngine::Object::FindObjectsOfType(RovedEngine::TypeOf<LocalizeBase>()))
        CallVirtual<&LocalizeBase::OnLocalize>(Cast<LocalizeBase>(reinterpret_cast<System::Object*>(found)));
}

void LocalizeBase::Describe(ClassBuilder<LocalizeBase>& c)
{
    // Describing the class has this side effect: it gives the language manager the function to
    // call when components must refresh. Until LocalizeBase has been described, the manager does
    // not have the pointer from here.
    LanguageManager::s_RefreshLocalizeComponents = &LocalizeBase::RefreshAll;
    using Self = LocalizeBase;
    // Both fields are runtime state and are kept out of the saved data. A saved isInit of true
    // would make a loaded component skip capturing its defaults.
    c.Name("Zurad", "LocalizeBase")
        .Parent<RovedEngine::MonoBehaviour>()
        .Abstract()
        .RI2VAR_FIELD(currentLanguage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isInit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_VIRTUAL(OnLocalize)
        .RI2VAR_VIRTUAL(Awake, kMethodPrivate)
        .RI2VAR_VIRTUAL(OnEnable, kMethodPrivate)
        .RI2VAR_VIRTUAL(ForceRefresh)
        .RI2VAR_VIRTUAL(IsEnable)
        .RI2VAR_VIRTUAL(Refresh)
        .RI2VAR_VIRTUAL(RefreshSub)
        .RI2VAR_VIRTUAL(ResetDefault)
        .RI2VAR_VIRTUAL(InitDefault)
        .RI2VAR_METHOD(RefreshNow)
        .RI2VAR_METHOD(RefreshAll);
}

// ---- Localize ----

void Localize::set_Key(String* key)
{
    // The parameter hides the field, hence this->. The forced refresh is needed because the
    // language has not changed, and a plain Refresh would return early and leave the old key's
    // text. On an inactive object the key is stored and the text follows on enable.
    this->key = key;
    CallVirtual<&LocalizeBase::ForceRefresh>(this);
}

RovedEngine::UI::Text* Localize::get_CachedText()
{
    // The component is looked up again whenever the cached one no longer exists. On an object
    // without a Text nothing can be cached, so the lookup repeats with each call and the callers
    // must handle null.
    if (!ToolKit::Exists(cachedText))
        cachedText = get_gameObject()->GetComponent<RovedEngine::UI::Text>().Get();
    return cachedText;
}

void Localize::InitDefault()
{
    // The field is serialized, but the text found at this moment replaces the saved value. Without
    // a Text component the saved value stays.
    if (RovedEngine::UI::Text* text = get_CachedText())
        defaultText = text->get_text();
}

void Localize::ResetDefault()
{
    // Leaves currentLanguage alone, so a later Refresh for the same language returns early and the
    // default text stays. ForceRefresh or RefreshNow brings the localised text back.
    if (RovedEngine::UI::Text* text = get_CachedText())
        text->set_text(defaultText);
}

void Localize::RefreshSub()
{
    RovedEngine::UI::Text* text = get_CachedText();
    LanguageManager* language = LanguageManager::get_Instance();
    // With the ignore flag set the text stays as it is, yet Refresh has already recorded the
    // language. Clearing the flag later therefore shows no effect until a forced refresh, such as
    // the one in OnEnable.
    if (text == nullptr || language == nullptr || language->get_IgnoreLocalizeUiText())
        return;
    String* localized = nullptr;
    // A missing key changes nothing on screen: the text keeps the string of the previous language
    // or its default, and the error names the key and passes this component as its context.
    if (language->TryLocalizeText(this->key, localized))
        text->set_text(localized);
    else
        RovedEngine::Debug::LogErrorWithContext(Concat({Str(kMissingKeyMessage), OrEmpty(this->key)}), this);
}

void Localize::Describe(ClassBuilder<Localize>& c)
{
    using Self = Localize;
    // The key and the default text are private but saved through SerializeField. The former names
    // let data stored under the underscored names still load, so removing them would lose the keys
    // in such data.
    c.Name("Zurad", "Localize")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Localize")
        .Parent<LocalizeBase>()
        .RI2VAR_FIELD(key, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_key")
        .RI2VAR_FIELD(defaultText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_defaultText")
        .RI2VAR_FIELD(cachedText, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(set_Key)
        .RI2VAR_OVERRIDE(RefreshSub)
        .RI2VAR_OVERRIDE(ResetDefault)
        .RI2VAR_OVERRIDE(InitDefault);
}

// ---- LocalizeRectTransform ----

void LocalizeRectTransformSetting::Describe(ClassBuilder<LocalizeRectTransformSetting>& c)
{
    using Self = LocalizeRectTransformSetting;
    // Ctor is overloaded, and the cast picks the version without arguments for the class
    // description; &Self::Ctor alone would be ambiguous.
    c.Name("Zurad", "LocalizeRectTransformSetting")
        .Serializable()
        .RI2VAR_FIELD(language)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_language")
        .RI2VAR_FIELD(anchoredPosition)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_anchoredPosition")
        .RI2VAR_FIELD(size)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_size")
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>();
}

void LocalizeRectTransform::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // RefreshSub walks the list without a null check, so it must exist even when no language has
    // an entry.
    settingList = New<LocalizeRectTransformSettingList>();
}

RovedEngine::RectTransform* LocalizeRectTransform::get_CachedRectTransform()
{
    if (!ToolKit::Exists(cachedRectTransform))
        cachedRectTransform = get_gameObject()->GetComponent<RovedEngine::RectTransform>().Get();
    return cachedRectTransform;
}

void LocalizeRectTransform::InitDefault()
{
    RovedEngine::RectTransform* rect = get_CachedRectTransform();
    if (rect == nullptr)
        return; // nothing to localize on this object
    // Takes the measured size of the rect and not an offset from its anchors, because Apply sets
    // sizes the same way. A rect stretched across a parent 400 wide is recorded as 400 and given
    // 400 again on reset.
    const RovedEngine::Rect area = rect->get_rect();
    // The empty language is just a filler: the defaults live outside settingList and are never
    // searched by language.
    defaultSetting = New<LocalizeRectTransformSetting>(StringEmpty(), rect->get_anchoredPosition(),
                                                        Vector2{area.width, area.height});
}

void LocalizeRectTransform::Apply(LocalizeRectTransformSetting* setting)
{
    // The setting must not be null, which both callers check; the missing rect is handled here.
    RovedEngine::RectTransform* rect = get_CachedRectTransform();
    if (rect == nullptr)
        return;
    rect->set_anchoredPosition(setting->anchoredPosition);
    // The first argument is the axis: 0 sets the width and 1 the height. The size is set for the
    // current anchors, so the anchors themselves stay unchanged.
    rect->SetSizeWithCurrentAnchors(0, setting->size.x);
    rect->SetSizeWithCurrentAnchors(1, setting->size.y);
}

void LocalizeRectTransform::RefreshSub()
{
    // Starting from the defaults means a language without an entry returns to the original layout.
    // After switching from a language with its own entry to one without, the rect does not keep
    // the first one's position.
    LocalizeRectTransformSetting* chosen = defaultSetting;
    for (LocalizeRectTransformSetting* setting : *settingList)
        if (TextEquals(setting->language, currentLanguage))
        {
            chosen = setting;
            // The first matching entry wins; a second entry for the same language has no effect.
            break;
        }
    // Null when no entry matched and InitDefault found no rect to record.
    if (chosen != nullptr)
        Apply(chosen);
}

void LocalizeRectTransform::ResetDefault()
{
    if (defaultSetting != nullptr)
        Apply(defaultSetting);
}

void LocalizeRectTransform::Describe(ClassBuilder<LocalizeRectTransform>& c)
{
    using Self = LocalizeRectTransform;
    c.Name("Zurad", "LocalizeRectTransform")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/LocalizeRectTransform")
        .Parent<LocalizeBase>()
        .RI2VAR_FIELD(settingList, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_settingList")
        .RI2VAR_FIELD(defaultSetting, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cachedRectTransform, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_SettingList)
        .RI2VAR_OVERRIDE(RefreshSub)
        .RI2VAR_OVERRIDE(ResetDefault)
        .RI2VAR_OVERRIDE(InitDefault);
}

// ---- LocalizeTextSetting ----

void LocalizeTextSettingEntry::Describe(ClassBuilder<LocalizeTextSettingEntry>& c)
{
    using Self = LocalizeTextSettingEntry;
    c.Name("Zurad", "LocalizeTextSettingEntry")
        .Serializable()
        .RI2VAR_FIELD(language)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_language")
        .RI2VAR_FIELD(font)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_font")
        .RI2VAR_FIELD(fontSize)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_fontSize")
        .RI2VAR_FIELD(lineSpacing)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_lineSpacing")
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>();
}

void LocalizeTextSetting::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Created up front for the same reason as in LocalizeRectTransform: RefreshSub iterates it
    // unconditionally.
    settingList = New<LocalizeTextSettingList>();
}

RovedEngine::UI::Text* LocalizeTextSetting::get_CachedText()
{
    if (!ToolKit::Exists(cachedText))
        cachedText = get_gameObject()->GetComponent<RovedEngine::UI::Text>().Get();
    return cachedText;
}

void LocalizeTextSetting::InitDefault()
{
    // Font, size and spacing are recorded together, so the font can later stand in for entries
    // that have none. Without a Text, defaultSetting stays null.
    if (RovedEngine::UI::Text* text = get_CachedText())
        defaultSetting =
            New<LocalizeTextSettingEntry>(StringEmpty(), text->get_font(), text->get_fontSize(), text->get_lineSpacing());
}

void LocalizeTextSetting::Apply(LocalizeTextSettingEntry* entry)
{
    // Used without a null check, so the callers must have made sure that a Text exists.
    RovedEngine::UI::Text* text = get_CachedText();
    // An entry without a font keeps the default font and still sets its size and spacing.
    RovedEngine::Font* font = ToolKit::Exists(entry->font) || defaultSetting == nullptr ? entry->font
                                                                                          : defaultSetting->font;
    // An entry with size 24 and no font thus shows the default font at size 24. If there are no
    // defaults either, the entry's missing font is passed on.
    text->set_font(font);
    text->set_fontSize(entry->fontSize);
    text->set_lineSpacing(entry->lineSpacing);
}

void LocalizeTextSetting::RefreshSub()
{
    // Checked here because Apply dereferences the Text directly.
    if (get_CachedText() == nullptr)
        return;
    // As with the rect, the defaults are the fallback and the first entry for the language wins,
    // so a language without an entry does not inherit the previous one's font.
    LocalizeTextSettingEntry* chosen = defaultSetting;
    for (LocalizeTextSettingEntry* entry : *settingList)
        if (TextEquals(entry->language, currentLanguage))
        {
            chosen = entry;
            break;
        }
    if (chosen != nullptr)
        Apply(chosen);
}

void LocalizeTextSetting::ResetDefault()
{
    // Needs both the recorded defaults and a Text that still exists, as the text component may
    // have gone since the capture.
    if (defaultSetting != nullptr && get_CachedText() != nullptr)
        Apply(defaultSetting);
}

void LocalizeTextSetting::Describe(ClassBuilder<LocalizeTextSetting>& c)
{
    using Self = LocalizeTextSetting;
    // The entry list is saved, while the defaults and the cached Text are not: they are found
    // again from the live component in each run.
    c.Name("Zurad", "LocalizeTextSetting")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/Localize/TextSetting")
        .Parent<LocalizeBase>()
        .RI2VAR_FIELD(settingList, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_settingList")
        .RI2VAR_FIELD(defaultSetting, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cachedText, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_SettingList)
        .RI2VAR_OVERRIDE(RefreshSub)
        .RI2VAR_OVERRIDE(ResetDefault)
        .RI2VAR_OVERRIDE(InitDefault);
}
} // namespace Zurad

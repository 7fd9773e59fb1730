/*
 * Registers the small sorting, event and attribute types with the runtime through their Describe
 * functions, and holds the two lookups that need more than a getter. A sorting value is reached in
 * two steps: get_Instance picks the asset, then TryGetSortingData on that asset's dictionary finds
 * the entry by name. The argument events share one template, DescribeArgumentEvent, so they are
 * all registered alike. A field added to one of the described types needs its own line in that
 * type's Describe to be registered.
 */
#include "Game/ADV/File/SmallTypes.h"

#include "Game/ADV/File/CustomProjectSetting.h"
#include "Managed/Engine/BaseClasses/Object.h"

using namespace ri2var;

namespace Zurad
{
void SortingData::Describe(ClassBuilder<SortingData>& c)
{
    using Self = SortingData;
    c.Name("Zurad", "SortingData")
        .Serializable()
        .RI2VAR_FIELD(_sortingLayerName)
        .RI2VAR_FIELD(_sortingOrder)
        .RI2VAR_FIELD(_depth);
}

void SortingDataDictionaryKeyValue::Describe(ClassBuilder<SortingDataDictionaryKeyValue>& c)
{
    using Self = SortingDataDictionaryKeyValue;
    c.Name("Zurad", "SortingDataDictionaryKeyValue")
        .Parent<SerializableDictionaryKeyValue>()
        .Serializable()
        .RI2VAR_FIELD(_data, kFieldPrivate);
}

bool SortingDataDictionary::TryGetSortingData(String* name, SortingData*& data)
{
    // Cleared first, so a caller that gets false holds null and not data from an earlier lookup.
    data = nullptr;
    SerializableDictionaryKeyValue* entry = nullptr;
    if (!TryGetEntry(name, entry))
        return false;
    // The cast is unchecked: the entries of this dictionary must be SortingDataDictionaryKeyValue
    // objects. Only the entry's presence is tested, so the data can be null although the result is
    // true.
    data = static_cast<SortingDataDictionaryKeyValue*>(entry)->get_Data();
    return true;
}

void SortingDataDictionary::Describe(ClassBuilder<SortingDataDictionary>& c)
{
    c.Name("Zurad", "SortingDataDictionary").Parent<SerializableDictionaryBase>().Serializable();
}

SortingDataAsset* SortingDataAsset::get_Instance()
{
    // An asset given to set_Instance wins, and the project settings are then not consulted.
    if (s_Instance != nullptr)
        return s_Instance;
    CustomProjectSetting* setting = CustomProjectSetting::GetInstance();
    // The engine's own truth test, which also rejects destroyed objects whose pointer is not null.
    // The setting has to pass before the asset is read from it.
    if (RovedEngine::Object::op_Implicit(setting) && RovedEngine::Object::op_Implicit(setting->get_SortingDataAsset()))
        return setting->get_SortingDataAsset();
    // Null is an ordinary result here, so callers must be ready for it.
    return nullptr;
}

void SortingDataAsset::Describe(ClassBuilder<SortingDataAsset>& c)
{
    using Self = SortingDataAsset;
    c.Name("Zurad", "SortingDataAsset")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(_dictionary, kFieldPrivate)
        .RI2VAR_METHOD(Refresh)
        .RI2VAR_METHOD(get_Instance);
}

void InspectorHintAttribute::Describe(ClassBuilder<InspectorHintAttribute>& c)
{
    c.Name("Zurad", "InspectorHintAttribute").Parent<RovedEngine::InspectorPropertyAttribute>();
}

void TextEventItem::Describe(ClassBuilder<TextEventItem>& c)
{
    using Self = TextEventItem;
    c.Name("Zurad", "TextEventItem").Serializable().RI2VAR_FIELD(_first, kFieldPublic).RI2VAR_FIELD(_second, kFieldPublic);
}

// Event is deduced from the builder. Event::PersistentEventN names the base together with its
// arguments, so TextItemEvent gets PersistentEventN<String*, TextEventItem*> as its parent without
// spelling it out here.
template <typename Event> void DescribeArgumentEvent(ClassBuilder<Event>& c, const char* name)
{
    c.Name("Zurad", name).template Parent<typename Event::PersistentEventN>().Serializable();
    // Needs a Ctor declared in Event itself: the address of an inherited one would be a pointer to
    // a member of the base class.
    c.template Constructor<&Event::Ctor>();
}

void ObjectArgEvent::Describe(ClassBuilder<ObjectArgEvent>& c)
{
    DescribeArgumentEvent(c, "ObjectArgEvent");
}

void TextItemEvent::Describe(ClassBuilder<TextItemEvent>& c)
{
    DescribeArgumentEvent(c, "TextItemEvent");
}

void TextTwoItemsEvent::Describe(ClassBuilder<TextTwoItemsEvent>& c)
{
    DescribeArgumentEvent(c, "TextTwoItemsEvent");
}

void TextThreeItemsEvent::Describe(ClassBuilder<TextThreeItemsEvent>& c)
{
    DescribeArgumentEvent(c, "TextThreeItemsEvent");
}

void TextItemListEvent::Describe(ClassBuilder<TextItemListEvent>& c)
{
    DescribeArgumentEvent(c, "TextItemListEvent");
}

void InspectorMarkerAttribute::Describe(ClassBuilder<InspectorMarkerAttribute>& c)
{
    c.Name("Zurad", "InspectorMarkerAttribute").Parent<RovedEngine::InspectorPropertyAttribute>();
}

void InspectorValueNumberAttribute::Describe(ClassBuilder<InspectorValueNumberAttribute>& c)
{
    using Self = InspectorValueNumberAttribute;
    c.Name("Zurad", "InspectorValueNumberAttribute")
        .Parent<RovedEngine::InspectorPropertyAttribute>()
        .RI2VAR_FIELD(_value, kFieldPrivate)
        .RI2VAR_FIELD(_number, kFieldPrivate);
}

void InspectorNumberTextAttribute::Describe(ClassBuilder<InspectorNumberTextAttribute>& c)
{
    using Self = InspectorNumberTextAttribute;
    c.Name("Zurad", "InspectorNumberTextAttribute")
        .Parent<RovedEngine::InspectorPropertyAttribute>()
        .RI2VAR_FIELD(_number, kFieldPrivate)
        .RI2VAR_FIELD(_text, kFieldPrivate);
}
} // namespace Zurad

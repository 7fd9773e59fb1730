/*
 * Declares the sorting values kept under text keys, the events whose template arguments fix what
 * their listeners receive, and the attributes that hold inspector values. Sorting data flows from
 * SortingDataAsset::get_Instance through get_Dictionary to TryGetSortingData, which hands out the
 * SortingData stored in the matching entry. The asset in use is shared state, kept in a static
 * pointer that set_Instance replaces. After the stored entry list changes, Refresh has to run
 * before lookups by name can reflect it.
 */
#pragma once

// Data types without logic of their own: the sorting data the 2D node component
// applies by name, and the attributes that carry values for the inspector.

#include "Game/ADV/File/BinaryUtil.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

namespace Zurad
{
struct SortingData : System::Object
{
    String* _sortingLayerName;
    int32_t _sortingOrder;
    float _depth;

    static void Describe(ri2var::ClassBuilder<SortingData>& c);
};

// One dictionary entry: the base holds the key and this type adds the value. SortingDataDictionary
// casts its entries to this type without a check.
struct SortingDataDictionaryKeyValue : SerializableDictionaryKeyValue
{
    SortingData* _data;

    // Sets key and value together. The SortingData is kept by reference, so later changes to that
    // object show through the entry.
    void Init(String* key, SortingData* data)
    {
        InitKey(key);
        _data = data;
    }
    SortingData* get_Data() { return _data; }
    static void Describe(ri2var::ClassBuilder<SortingDataDictionaryKeyValue>& c);
};

struct SortingDataDictionary : SerializableDictionaryBase
{
    // Returns false and sets data to null when the name has no entry.
    bool TryGetSortingData(String* name, SortingData*& data);
    static void Describe(ri2var::ClassBuilder<SortingDataDictionary>& c);
};

struct SortingDataAsset : RovedEngine::ScriptableObject
{
    // Must be set before Refresh is called, which uses it without a null test.
    SortingDataDictionary* _dictionary;

    static inline SortingDataAsset* s_Instance; // static storage: seen by the collector

    // The one set here, else the project settings' one while that is a live asset.
    static SortingDataAsset* get_Instance();
    // Passing null drops the override, and get_Instance falls back to the project settings again.
    static void set_Instance(SortingDataAsset* asset) { s_Instance = asset; }

    SortingDataDictionary* get_Dictionary() { return _dictionary; }
    // Rebuilds the name lookup from the stored entry list.
    void Refresh() { _dictionary->Refresh(); }
    static void Describe(ri2var::ClassBuilder<SortingDataAsset>& c);
};

// ---- Events that only carry their arguments ----
// The item the text events pass along: two references.
struct TextEventItem : System::Object
{
    // Typed as plain objects, so a listener has to know or test the real type before it casts.
    System::Object* _first;
    System::Object* _second;

    static void Describe(ri2var::ClassBuilder<TextEventItem>& c);
};
using TextEventItemList = System::Collections::Generic::List<TextEventItem*>;

struct ObjectArgEvent : RovedEngine::PersistentEventN<System::Object*>
{
    // Only forwards to the base, but has to be declared here: the registration takes the address
    // of the event's own Ctor. The same holds for the events below.
    void Ctor() { RovedEngine::PersistentEventN<System::Object*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<ObjectArgEvent>& c);
};

struct TextItemEvent : RovedEngine::PersistentEventN<String*, TextEventItem*>
{
    void Ctor() { RovedEngine::PersistentEventN<String*, TextEventItem*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<TextItemEvent>& c);
};

struct TextTwoItemsEvent : RovedEngine::PersistentEventN<String*, TextEventItem*, TextEventItem*>
{
    void Ctor() { RovedEngine::PersistentEventN<String*, TextEventItem*, TextEventItem*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<TextTwoItemsEvent>& c);
};

struct TextThreeItemsEvent : RovedEngine::PersistentEventN<String*, TextEventItem*, TextEventItem*, TextEventItem*>
{
    void Ctor() { RovedEngine::PersistentEventN<String*, TextEventItem*, TextEventItem*, TextEventItem*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<TextThreeItemsEvent>& c);
};

// Carries a list where the events above have a fixed number of items. The list is passed by
// reference, so listeners share one object.
struct TextItemListEvent : RovedEngine::PersistentEventN<String*, TextEventItemList*>
{
    void Ctor() { RovedEngine::PersistentEventN<String*, TextEventItemList*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<TextItemListEvent>& c);
};

// ---- Inspector attributes (values for the editor's property drawing only) ----

struct InspectorHintAttribute : RovedEngine::InspectorPropertyAttribute
{
    static void Describe(ri2var::ClassBuilder<InspectorHintAttribute>& c);
};

struct InspectorMarkerAttribute : RovedEngine::InspectorPropertyAttribute
{
    static void Describe(ri2var::ClassBuilder<InspectorMarkerAttribute>& c);
};

// Pairs an arbitrary object with a number. Both stay writable after construction through the
// setters.
struct InspectorValueNumberAttribute : RovedEngine::InspectorPropertyAttribute
{
    System::Object* _value;
    int32_t _number;

    void Ctor(System::Object* value, int32_t number)
    {
        _value = value;
        _number = number;
    }
    System::Object* get_Value() { return _value; }
    void set_Value(System::Object* value) { _value = value; }
    int32_t get_Number() { return _number; }
    void set_Number(int32_t number) { _number = number; }
    static void Describe(ri2var::ClassBuilder<InspectorValueNumberAttribute>& c);
};

struct InspectorNumberTextAttribute : RovedEngine::InspectorPropertyAttribute
{
    int32_t _number;
    String* _text;

    // Delegates to the two-argument form, so both ways of construction fill both fields and the
    // text is not left null here.
    void Ctor(int32_t number) { Ctor(number, ri2var::StringEmpty()); }
    void Ctor(int32_t number, String* text)
    {
        _number = number;
        _text = text;
    }
    int32_t get_Number() { return _number; }
    void set_Number(int32_t number) { _number = number; }
    String* get_Text() { return _text; }
    void set_Text(String* text) { _text = text; }
    static void Describe(ri2var::ClassBuilder<InspectorNumberTextAttribute>& c);
};
} // namespace Zurad

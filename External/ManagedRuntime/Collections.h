/*
 * Implements the managed list, dictionary and stack as C++ templates whose storage is managed
 * arrays, with a shared default equality and hash beneath them. List and Stack fill an array from
 * the front and move to a larger one when it is full; Dictionary keeps five arrays of one length
 * and finds entries by walking index chains. Objects start with their fields zeroed and need a
 * Ctor call first: List and Stack read their array without a null test, while Dictionary creates
 * its arrays at the first insertion. Mutating methods raise a version counter, and the Describe
 * functions register fields and methods by name with the runtime.
 */
#pragma once

// The generic collections of the class library: List<T> and Stack<T> over a backing array,
// and Dictionary<TKey, TValue> with chained buckets, enumerating its entries in
// the order they were added (until a removal frees a slot for reuse). Each C++
// instantiation registers its own generic instance class ("List`1" with its
// argument) on first use. Keys and items compare with the class library's default
// equality: Equals and GetHashCode of objects (contents for strings), == for values.

#include "External/ManagedRuntime/ClassLibrary.h"

#include <cstring>
#include <functional>

// ---- Default equality and hashing ----

namespace ri2var
{
// Picks the comparison at compile time from T: virtual Equals for managed pointers, == where the
// type has it, and a byte comparison for the remaining structs.
template <typename T> inline bool DefaultEquals(const T& a, const T& b)
{
    if constexpr (kIsManagedPointer<T>)
    {
        // Identical pointers, two nulls included, are settled here, so after the next test both
        // sides are non-null and the virtual call has an object to dispatch on.
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr)
            return false;
        return CallVirtual<&System::Object::Equals>(reinterpret_cast<System::Object*>(a),
                                                    reinterpret_cast<System::Object*>(b));
    }
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
        return a == b;
    else if constexpr (requires { a == b; })
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Goes with DefaultEquals in Dictionary. The result may be negative; the dictionary masks off the
// sign bit before using it.
template <typename T> inline int32_t DefaultHash(const T& value)
{
    if constexpr (kIsManagedPointer<T>)
        return value == nullptr ? 0
                                : CallVirtual<&System::Object::GetHashCode>(reinterpret_cast<System::Object*>(value));
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    {
        // Widening to 64 bits lets one formula serve integers and enums of different sizes. The
        // upper half is folded into the lower: 0x100000002 gives 2 ^ 1 = 3.
        auto bits = static_cast<int64_t>(value);
        return int32_t(bits) ^ int32_t(bits >> 32);
    }
    else if constexpr (requires { value.GetHashCode(); })
        return const_cast<T&>(value).GetHashCode();
    else
    {
        // FNV-1a over the bytes of the value. The arithmetic is unsigned so that the
        // multiplication wraps instead of overflowing a signed integer.
        uint32_t hash = 2166136261u;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return int32_t(hash);
    }
}

// The smallest prime of the class library's table at least min (or the next odd
// prime beyond it).
int32_t HashPrimeAtLeast(int32_t min);

// Compiles to nothing when the key is a value type. Dictionary calls it before looking at its
// buckets, so a null key raises even when the dictionary is empty.
template <typename T> inline void RaiseIfNullKey(const T& key)
{
    if constexpr (kIsManagedPointer<T>)
    {
        if (key == nullptr)
            Raise(reinterpret_cast<System::Exception*>(
                ExceptionNew(ClassOf<System::ArgumentNullException>(), "Value cannot be null.\nParameter name: key")));
    }
}

[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName);

// Whether the array's elements are references or values holding one: only then
// does a collection emptying it clear them (to let the collector free what they
// held); a slot past a collection's count is never read.
bool ArrayHoldsReferences(const System::Array* array);
} // namespace ri2var

// ---- List ----

namespace System::Collections::Generic
{
// Keeps 0 <= _size <= _items->Length(). Items are moved with memcpy and memmove, so T must be a
// type that may be copied as raw bytes.
template <typename T> struct List : Object
{
    static constexpr int32_t _defaultCapacity = 4;

    ri2var::Array<T>* _items;
    int32_t _size;
    // Raised by the methods that change the contents. set_Capacity leaves it alone, and so does
    // RemoveRange with a count of zero.
    int32_t _version;
    Object* _syncRoot;

    // One array per T, shared by the lists of that type that have no capacity yet, so creating an
    // empty list allocates no array of its own after the first.
    static inline ri2var::Array<T>* s_emptyArray; // static storage: seen by the collector

    void Ctor() { _items = EmptyArray(); }
    void Ctor(int32_t capacity)
    {
        if (capacity < 0)
            ri2var::RaiseArgumentOutOfRange("capacity");
        _items = capacity == 0 ? EmptyArray() : ri2var::NewArray<T>(uintptr_t(capacity));
    }

    int32_t get_Count() { return _size; }
    int32_t get_Capacity() { return int32_t(_items->Length()); }
    // Both shrinking and growing go through here. The new array is allocated and filled before
    // _items changes, so a failed allocation leaves the list as it was.
    void set_Capacity(int32_t value)
    {
        if (value < _size)
            ri2var::RaiseArgumentOutOfRange("value");
        if (value == int32_t(_items->Length()))
            return;
        // A value of 0 gets past the first test only when the list is empty, so no item is lost by
        // switching to the shared empty array.
        ri2var::Array<T>* items = value == 0 ? EmptyArray() : ri2var::NewArray<T>(uintptr_t(value));
        if (_size > 0)
            std::memcpy(static_cast<void*>(items->Data()), _items->Data(), size_t(_size) * sizeof(T));
        _items = items;
    }

    T get_Item(int32_t index)
    {
        // The unsigned comparison covers both ends at once: an index of -1 becomes 4294967295,
        // which is not below any possible size.
        if (uint32_t(index) >= uint32_t(_size))
            ri2var::RaiseArgumentOutOfRange("index");
        return _items->Data()[index];
    }
    void set_Item(int32_t index, T value)
    {
        if (uint32_t(index) >= uint32_t(_size))
            ri2var::RaiseArgumentOutOfRange("index");
        _items->Data()[index] = value;
        ++_version;
    }

    void Add(T item)
    {
        // A full array, the shared empty one included, is replaced before the write, so the
        // zero-length array is never written to.
        if (_size == int32_t(_items->Length()))
            EnsureCapacity(_size + 1);
        _items->Data()[_size++] = item;
        ++_version;
    }
    // Count more items at the end, left for the caller to write: a fill that adds
    // several at once checks and grows the list once instead of per item.
    T* AddSlots(int32_t count)
    {
        if (count < 0)
            ri2var::RaiseArgumentOutOfRange("count");
        if (_size + count > int32_t(_items->Length()))
            EnsureCapacity(_size + count);
        // Taken after the growth, which may have replaced _items. The pointer goes stale when the
        // list next grows. The slots are not cleared here and can still hold values from before a
        // Clear, so the caller has to write all of them.
        T* slots = _items->Data() + _size;
        _size += count;
        ++_version;
        return slots;
    }
    void Insert(int32_t index, T item)
    {
        // Uses > where the other index checks use >=, because an index equal to _size is valid and
        // appends.
        if (uint32_t(index) > uint32_t(_size))
            ri2var::RaiseArgumentOutOfRange("index");
        if (_size == int32_t(_items->Length()))
            EnsureCapacity(_size + 1);
        // Must be read after EnsureCapacity; an earlier pointer would lead into the array that was
        // just replaced.
        T* data = _items->Data();
        // Source and target overlap, hence memmove. Inserting at 1 into three items shifts two of
        // them up by one.
        std::memmove(static_cast<void*>(data + index + 1), data + index, size_t(_size - index) * sizeof(T));
        data[index] = item;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (uint32_t(index) >= uint32_t(_size))
            ri2var::RaiseArgumentOutOfRange("index");
        T* data = _items->Data();
        // Lowered first so that _size - index is the number of items behind the removed one: with
        // five items and index 1, 4 - 1 = 3 items move down.
        --_size;
        std::memmove(static_cast<void*>(data + index), data + index + 1, size_t(_size - index) * sizeof(T));
        // The last item now exists twice. Clearing the vacated slot keeps the array from holding
        // on to an object that the list no longer contains.
        data[_size] = T{};
        ++_version;
    }
    void RemoveRange(int32_t index, int32_t count)
    {
        if (index < 0 || count < 0)
            ri2var::RaiseArgumentOutOfRange(index < 0 ? "index" : "count");
        // Written as a subtraction because index + count could overflow. With five items, index 3
        // and count 4 give 2 < 4 and raise; an index beyond the size gives a negative left side
        // and raises too, unless the left side is not below count, which a count of zero or more
        // rules out.
        if (_size - index < count)
            ri2var::Raise(reinterpret_cast<System::Exception*>(ri2var::ExceptionNew(
                ri2var::ClassOf<System::ArgumentException>(), "The range lies outside the list.")));
        if (count == 0)
            return;
        T* data = _items->Data();
        _size -= count;
        std::memmove(static_cast<void*>(data + index), data + index + count, size_t(_size - index) * sizeof(T));
        // After the tail has moved down, the last count slots hold stale copies or removed items;
        // zeroing them releases the references.
        std::memset(static_cast<void*>(data + _size), 0, size_t(count) * sizeof(T));
        ++_version;
    }
    // Linear search from the front, so with duplicates the lowest index is returned, and Remove
    // takes out that first occurrence only.
    int32_t IndexOf(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
        {
            if (ri2var::DefaultEquals(_items->Data()[i], item))
                return i;
        }
        return -1;
    }
    bool Contains(T item) { return IndexOf(item) >= 0; }
    bool Remove(T item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void Clear()
    {
        // For element types without references the old values stay in the array past _size. The
        // capacity is kept in both cases.
        if (_size > 0 && ri2var::ArrayHoldsReferences(_items))
            std::memset(static_cast<void*>(_items->Data()), 0, size_t(_size) * sizeof(T));
        _size = 0;
        ++_version;
    }
    // Returns a new array of exactly _size elements, also for an empty list, so the caller never
    // receives the shared empty array or the list's own storage.
    ri2var::Array<T>* ToArray()
    {
        ri2var::Array<T>* result = ri2var::NewArray<T>(uintptr_t(_size));
        if (_size > 0)
            std::memcpy(static_cast<void*>(result->Data()), _items->Data(), size_t(_size) * sizeof(T));
        return result;
    }

    // C++ iteration over the items.
    T* begin() { return _items->Data(); }
    // Stops at _size, not at the array's length. Both pointers go stale if the list grows during
    // the loop.
    T* end() { return _items->Data() + _size; }

    // Registers the constructors through casts because Ctor is overloaded. AddSlots, begin and end
    // are left out and can be used from C++ only.
    static void Describe(ri2var::ClassBuilder<List>& c)
    {
        c.Name("System.Collections.Generic", "List`1")
            .Serializable()
            .template GenericInstance<T>()
            .template StaticField<&List::_defaultCapacity>("_defaultCapacity", ri2var::kFieldPrivate)
            .template Field<&List::_items>("_items", ri2var::kFieldPrivate)
            .template Field<&List::_size>("_size", ri2var::kFieldPrivate)
            .template Field<&List::_version>("_version", ri2var::kFieldPrivate)
            .template Field<&List::_syncRoot>("_syncRoot", ri2var::kFieldPrivate | ri2var::kFieldNotSerialized)
            .template StaticField<&List::s_emptyArray>("_emptyArray", ri2var::kFieldPrivate)
            .template Constructor<static_cast<void (List::*)()>(&List::Ctor)>()
            .template Constructor<static_cast<void (List::*)(int32_t)>(&List::Ctor)>()
            .template Method<&List::get_Count>("get_Count")
            .template Method<&List::get_Capacity>("get_Capacity")
            .template Method<&List::set_Capacity>("set_Capacity")
            .template Method<&List::get_Item>("get_Item")
            .template Method<&List::set_Item>("set_Item")
            .template Method<&List::Add>("Add")
            .template Method<&List::Insert>("Insert")
            .template Method<&List::RemoveAt>("RemoveAt")
            .template Method<&List::RemoveRange>("RemoveRange")
            .template Method<&List::IndexOf>("IndexOf")
            .template Method<&List::Contains>("Contains")
            .template Method<&List::Remove>("Remove")
            .template Method<&List::Clear>("Clear")
            .template Method<&List::ToArray>("ToArray");
    }

private:
    static ri2var::Array<T>* EmptyArray()
    {
        if (s_emptyArray == nullptr)
            s_emptyArray = ri2var::NewArray<T>(0);
        return s_emptyArray;
    }
    // Doubles the length, starting at 4: 4, 8, 16. A larger min wins, so AddSlots asking for 20
    // items in a list of capacity 4 goes straight to 20.
    void EnsureCapacity(int32_t min)
    {
        int32_t capacity = _items->Length() == 0 ? _defaultCapacity : int32_t(_items->Length()) * 2;
        if (capacity < min)
            capacity = min;
        set_Capacity(capacity);
    }
};

// ---- Equality comparers ----

// How a dictionary compares its keys when it is not to use their own Equals and
// GetHashCode.
template <typename T> struct IEqualityComparer : Object
{
    // Has no behaviour of its own: the call is dispatched to the implementation in the class of
    // the actual object. GetHashCode works the same way, and the two must agree, since Dictionary
    // tests Equals only on entries with equal hashes.
    bool Equals(T x, T y) { return ri2var::CallVirtual<&IEqualityComparer::Equals>(this, x, y); }
    int32_t GetHashCode(T obj) { return ri2var::CallVirtual<&IEqualityComparer::GetHashCode>(this, obj); }

    static void Describe(ri2var::ClassBuilder<IEqualityComparer>& c)
    {
        c.Name("System.Collections.Generic", "IEqualityComparer`1")
            .Interface()
            .template GenericInstance<T>()
            .template Method<&IEqualityComparer::Equals>("Equals")
            .template Method<&IEqualityComparer::GetHashCode>("GetHashCode");
    }
};
} // namespace System::Collections::Generic

namespace System
{
// Comparers of strings by their UTF-16 units, as the class library has them:
// Ordinal compares the units as they are, OrdinalIgnoreCase after mapping each
// to upper case by the invariant rules (the same answer in every locale). A null
// string equals only null and hashes to 0.
struct StringComparer : Object
{
    static StringComparer* get_Ordinal();
    static StringComparer* get_OrdinalIgnoreCase();
    // Dispatches through the runtime rather than a C++ virtual table, so a derived class supplies
    // its version without the C++ keyword virtual.
    bool Equals(String* x, String* y) { return ri2var::CallVirtual<&StringComparer::Equals>(this, x, y); }
    int32_t GetHashCode(String* obj) { return ri2var::CallVirtual<&StringComparer::GetHashCode>(this, obj); }
    static void Describe(ri2var::ClassBuilder<StringComparer>& c);
};

// Its Equals and GetHashCode hide the base methods in C++ terms. Called directly on an
// OrdinalComparer pointer they run without dispatch.
struct OrdinalComparer : StringComparer
{
    bool _ignoreCase;

    bool Equals(String* x, String* y);
    int32_t GetHashCode(String* obj);
    static void Describe(ri2var::ClassBuilder<OrdinalComparer>& c);
};
} // namespace System

namespace System::Collections::Generic
{
// ---- Dictionary ----

template <typename TKey, typename TValue> struct Dictionary : Object
{
    // Storing index + 1 lets a freshly zeroed array stand for empty chains; readers subtract 1 and
    // get -1 as the end mark.
    ri2var::Array<int32_t>* _buckets;   // 1-based entry index of each chain's head, 0 for none
    // Holds the hash with its sign bit cleared, so no stored hash can be mistaken for the -1 of a
    // free entry.
    ri2var::Array<int32_t>* _hashCodes; // -1 marks a free entry
    // Index of the following entry in the chain, 0-based, with -1 at the end. For a free entry it
    // links to the next free one instead.
    ri2var::Array<int32_t>* _next;
    ri2var::Array<TKey>* _keys;
    ri2var::Array<TValue>* _values;
    // Number of slots used so far, freed ones included. It does not drop on Remove; loops over the
    // entries run to it and skip the free ones.
    int32_t _count;
    // Head of the list of freed slots. It is meaningful only while _freeCount is above 0.
    int32_t _freeList;
    int32_t _freeCount;
    int32_t _version;
    IEqualityComparer<TKey>* _comparer; // null: the keys' own Equals and GetHashCode

    // Leaves the arrays null; lookups and Remove test for that, and Insert allocates them.
    void Ctor() {}
    void Ctor(int32_t capacity) { Ctor(capacity, nullptr); }
    void Ctor(IEqualityComparer<TKey>* comparer) { Ctor(0, comparer); }
    void Ctor(int32_t capacity, IEqualityComparer<TKey>* comparer)
    {
        if (capacity < 0)
            ri2var::RaiseArgumentOutOfRange("capacity");
        if (capacity > 0)
            Initialize(capacity);
        _comparer = comparer;
    }

    // With five slots used and two of them freed, the dictionary holds three entries.
    int32_t get_Count() { return _count - _freeCount; }

    TValue get_Item(TKey key)
    {
        int32_t entry = FindEntry(key);
        if (entry < 0)
            ri2var::Throw<KeyNotFoundException>("The given key was not present in the dictionary.");
        return _values->Data()[entry];
    }
    void set_Item(TKey key, TValue value) { Insert(key, value, InsertBehavior::Overwrite); }
    void Add(TKey key, TValue value) { Insert(key, value, InsertBehavior::ThrowOnExisting); }
    // Adds unless the key is there already (then false, the value kept): one look-up.
    bool TryAdd(TKey key, TValue value) { return Insert(key, value, InsertBehavior::KeepExisting); }
    bool ContainsKey(TKey key) { return FindEntry(key) >= 0; }
    // On a miss the output is overwritten with the default value, so a caller cannot keep a preset
    // fallback in it.
    bool TryGetValue(TKey key, TValue& value)
    {
        int32_t entry = FindEntry(key);
        if (entry < 0)
        {
            value = TValue{};
            return false;
        }
        value = _values->Data()[entry];
        return true;
    }
    // Unlinks the entry from its chain, then puts its slot on the free list for a later Insert.
    // Other entries keep their positions.
    bool Remove(TKey key)
    {
        ri2var::RaiseIfNullKey(key);
        if (_buckets == nullptr)
            return false;
        // Clearing the sign bit keeps the remainder below, and so the bucket index, from being
        // negative.
        int32_t hash = KeyHash(key) & 0x7FFFFFFF;
        int32_t bucket = hash % int32_t(_buckets->Length());
        int32_t previous = -1;
        for (int32_t i = _buckets->Data()[bucket] - 1; i >= 0; previous = i, i = _next->Data()[i])
        {
            if (_hashCodes->Data()[i] == hash && KeysEqual(_keys->Data()[i], key))
            {
                // No predecessor means the entry is the chain's head, so the bucket itself is
                // changed, with 1 added back for its 1-based form.
                if (previous < 0)
                    _buckets->Data()[bucket] = _next->Data()[i] + 1;
                else
                    _next->Data()[previous] = _next->Data()[i];
                _hashCodes->Data()[i] = -1;
                // Reuses the chain link for the free list, so it has to come after the unlinking
                // above, which still needs the old value.
                _next->Data()[i] = _freeList;
                // Resetting key and value lets the collector free what the removed entry referred
                // to.
                _keys->Data()[i] = TKey{};
                _values->Data()[i] = TValue{};
                _freeList = i;
                ++_freeCount;
                ++_version;
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        // Also covers a dictionary whose arrays are still null, as no slot can have been used
        // before Initialize. If all entries were removed one by one, _count is still above 0 and
        // the slots are reset below.
        if (_count == 0)
            return;
        std::memset(_buckets->Data(), 0, _buckets->Length() * sizeof(int32_t));
        std::memset(static_cast<void*>(_keys->Data()), 0, size_t(_count) * sizeof(TKey));
        std::memset(static_cast<void*>(_values->Data()), 0, size_t(_count) * sizeof(TValue));
        for (int32_t i = 0; i < _count; ++i)
            _hashCodes->Data()[i] = -1;
        _count = 0;
        _freeList = -1;
        _freeCount = 0;
        ++_version;
    }

    // Calls visit(key, value) for every entry in enumeration order.
    template <typename F> void ForEach(F&& visit)
    {
        // Reads _count and the arrays anew on each round, so entries that visit appends are
        // visited as well.
        for (int32_t i = 0; i < _count; ++i)
        {
            if (_hashCodes->Data()[i] >= 0)
                visit(_keys->Data()[i], _values->Data()[i]);
        }
    }

    static void Describe(ri2var::ClassBuilder<Dictionary>& c)
    {
        c.Name("System.Collections.Generic", "Dictionary`2")
            .Serializable()
            .template GenericInstance<TKey, TValue>()
            .template Field<&Dictionary::_buckets>("_buckets", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_hashCodes>("_hashCodes", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_next>("_next", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_keys>("_keys", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_values>("_values", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_count>("_count", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_freeList>("_freeList", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_freeCount>("_freeCount", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_version>("_version", ri2var::kFieldPrivate)
            .template Field<&Dictionary::_comparer>("_comparer", ri2var::kFieldPrivate)
            .template Constructor<static_cast<void (Dictionary::*)()>(&Dictionary::Ctor)>()
            .template Constructor<static_cast<void (Dictionary::*)(int32_t)>(&Dictionary::Ctor)>()
            .template Constructor<static_cast<void (Dictionary::*)(IEqualityComparer<TKey>*)>(&Dictionary::Ctor)>()
            .template Constructor<static_cast<void (Dictionary::*)(int32_t, IEqualityComparer<TKey>*)>(
                &Dictionary::Ctor)>()
            .template Method<&Dictionary::get_Count>("get_Count")
            .template Method<&Dictionary::get_Item>("get_Item")
            .template Method<&Dictionary::set_Item>("set_Item")
            .template Method<&Dictionary::Add>("Add")
            .template Method<&Dictionary::TryAdd>("TryAdd")
            .template Method<&Dictionary::ContainsKey>("ContainsKey")
            .template Method<&Dictionary::TryGetValue>("TryGetValue")
            .template Method<&Dictionary::Remove>("Remove")
            .template Method<&Dictionary::Clear>("Clear");
    }

private:
    int32_t KeyHash(const TKey& key)
    {
        return _comparer == nullptr ? ri2var::DefaultHash(key) : _comparer->GetHashCode(key);
    }
    bool KeysEqual(const TKey& a, const TKey& b)
    {
        return _comparer == nullptr ? ri2var::DefaultEquals(a, b) : _comparer->Equals(a, b);
    }

    // Gives the five arrays one length, so there are as many buckets as entry slots and one
    // fullness test serves for all.
    void Initialize(int32_t capacity)
    {
        int32_t size = ri2var::HashPrimeAtLeast(capacity);
        _buckets = ri2var::NewArray<int32_t>(uintptr_t(size));
        _hashCodes = ri2var::NewArray<int32_t>(uintptr_t(size));
        _next = ri2var::NewArray<int32_t>(uintptr_t(size));
        _keys = ri2var::NewArray<TKey>(uintptr_t(size));
        _values = ri2var::NewArray<TValue>(uintptr_t(size));
        _freeList = -1;
    }

    // Returns the slot of the key, or -1. Comparing the stored hash first spares the call to
    // Equals for most other keys in the same chain.
    int32_t FindEntry(const TKey& key)
    {
        ri2var::RaiseIfNullKey(key);
        if (_buckets == nullptr)
            return -1;
        int32_t hash = KeyHash(key) & 0x7FFFFFFF;
        for (int32_t i = _buckets->Data()[hash % int32_t(_buckets->Length())] - 1; i >= 0; i = _next->Data()[i])
        {
            if (_hashCodes->Data()[i] == hash && KeysEqual(_keys->Data()[i], key))
                return i;
        }
        return -1;
    }

    enum class InsertBehavior
    {
        Overwrite,
        ThrowOnExisting,
        KeepExisting,
    };
    // Returns false in one case only: the key exists and the behaviour is KeepExisting.
    bool Insert(const TKey& key, const TValue& value, InsertBehavior behavior)
    {
        ri2var::RaiseIfNullKey(key);
        if (_buckets == nullptr)
            Initialize(0);
        int32_t hash = KeyHash(key) & 0x7FFFFFFF;
        int32_t bucket = hash % int32_t(_buckets->Length());
        for (int32_t i = _buckets->Data()[bucket] - 1; i >= 0; i = _next->Data()[i])
        {
            if (_hashCodes->Data()[i] == hash && KeysEqual(_keys->Data()[i], key))
            {
                if (behavior == InsertBehavior::ThrowOnExisting)
                    ri2var::Throw<ArgumentException>("An item with the same key has already been added.");
                if (behavior == InsertBehavior::KeepExisting)
                    return false;
                // Replaces the value alone; the stored key and the entry's place in the
                // enumeration stay as they were.
                _values->Data()[i] = value;
                ++_version;
                return true;
            }
        }
        int32_t index;
        // Freed slots are used before new ones, so an entry added after a removal may appear in
        // the middle of the enumeration.
        if (_freeCount > 0)
        {
            index = _freeList;
            _freeList = _next->Data()[index];
            --_freeCount;
        }
        else
        {
            if (_count == int32_t(_keys->Length()))
            {
                Resize();
                // The bucket depends on the array length, which Resize has just changed: hash 10
                // falls in bucket 1 of 3 but in bucket 3 of 7.
                bucket = hash % int32_t(_buckets->Length());
            }
            index = _count++;
        }
        _hashCodes->Data()[index] = hash;
        // The new entry becomes the head of its chain and points to the former head; an empty
        // bucket's 0 turns into -1, the end mark.
        _next->Data()[index] = _buckets->Data()[bucket] - 1;
        _keys->Data()[index] = key;
        _values->Data()[index] = value;
        _buckets->Data()[bucket] = index + 1;
        ++_version;
        return true;
    }

    // Called only when the free list is empty, so the slots below _count are all live and no
    // stored hash is -1, which would give a negative bucket below.
    void Resize()
    {
        int32_t size = ri2var::HashPrimeAtLeast(_count * 2);
        auto* hashCodes = ri2var::NewArray<int32_t>(uintptr_t(size));
        auto* next = ri2var::NewArray<int32_t>(uintptr_t(size));
        auto* keys = ri2var::NewArray<TKey>(uintptr_t(size));
        auto* values = ri2var::NewArray<TValue>(uintptr_t(size));
        std::memcpy(hashCodes->Data(), _hashCodes->Data(), size_t(_count) * sizeof(int32_t));
        std::memcpy(static_cast<void*>(keys->Data()), _keys->Data(), size_t(_count) * sizeof(TKey));
        std::memcpy(static_cast<void*>(values->Data()), _values->Data(), size_t(_count) * sizeof(TValue));
        auto* buckets = ri2var::NewArray<int32_t>(uintptr_t(size));
        // Chains are rebuilt because the buckets have changed, while entries keep their indices.
        // If entries 0 and 1 share a bucket, next[0] becomes -1, next[1] becomes 0 and the bucket
        // ends up holding 2.
        for (int32_t i = 0; i < _count; ++i)
        {
            int32_t bucket = hashCodes->Data()[i] % size;
            next->Data()[i] = buckets->Data()[bucket] - 1;
            buckets->Data()[bucket] = i + 1;
        }
        // The fields change only after the allocations and copies are done, so an exception from
        // one of them leaves the old table usable.
        _buckets = buckets;
        _hashCodes = hashCodes;
        _next = next;
        _keys = keys;
        _values = values;
    }
};

// ---- Stack ----

// Stack<T>: last in, first out over a backing array; Pop and Peek of an empty
// stack raise InvalidOperationException.
template <typename T> struct Stack : Object
{
    // Holds the bottom of the stack at index 0 and the top at _size - 1.
    ri2var::Array<T>* _array;
    int32_t _size;
    int32_t _version;

    void Ctor() { _array = ri2var::NewArray<T>(0); }
    int32_t get_Count() { return _size; }
    void Push(T item)
    {
        if (_size == int32_t(_array->Length()))
        {
            // Grows from 0 to 16 and then doubles: 16, 32, 64.
            auto* grown = ri2var::NewArray<T>(uintptr_t(_size == 0 ? 16 : _size * 2));
            if (_size > 0)
                std::memcpy(static_cast<void*>(grown->Data()), _array->Data(), size_t(_size) * sizeof(T));
            _array = grown;
        }
        _array->Data()[_size++] = item;
        ++_version;
    }
    T Peek()
    {
        if (_size == 0)
            ri2var::Throw<InvalidOperationException>("Stack empty.");
        return _array->Data()[_size - 1];
    }
    T Pop()
    {
        // Peek raises on an empty stack before _size is lowered, so a failed Pop changes nothing.
        T item = Peek();
        // Clears the slot so that the array does not keep the popped object alive.
        _array->Data()[--_size] = T{};
        ++_version;
        return item;
    }
    bool Contains(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (ri2var::DefaultEquals(_array->Data()[i], item))
                return true;
        return false;
    }
    void Clear()
    {
        // Resets the used slots whatever T is and keeps the array for reuse.
        for (int32_t i = 0; i < _size; ++i)
            _array->Data()[i] = T{};
        _size = 0;
        ++_version;
    }
    // From the top down, as the class library enumerates a stack.
    template <typename F> void ForEachFromTop(F&& visit)
    {
        for (int32_t i = _size - 1; i >= 0; --i)
            visit(_array->Data()[i]);
    }

    static void Describe(ri2var::ClassBuilder<Stack>& c)
    {
        c.Name("System.Collections.Generic", "Stack`1")
            .Serializable()
            .template GenericInstance<T>()
            .template Field<&Stack::_array>("_array", ri2var::kFieldPrivate)
            .template Field<&Stack::_size>("_size", ri2var::kFieldPrivate)
            .template Field<&Stack::_version>("_version", ri2var::kFieldPrivate)
            .template Constructor<&Stack::Ctor>()
            .template Method<&Stack::get_Count>("get_Count")
            .template Method<&Stack::Push>("Push")
            .template Method<&Stack::Peek>("Peek")
            .template Method<&Stack::Pop>("Pop")
            .template Method<&Stack::Contains>("Contains")
            .template Method<&Stack::Clear>("Clear");
    }
};
} // namespace System::Collections::Generic

// ---- Nullable ----

namespace System
{
// Nullable<T>: the flag first, then the value (boxes as the value, or null).
template <typename T> struct Nullable
{
    bool hasValue;
    T value;

    static void Describe(ri2var::ClassBuilder<Nullable>& c)
    {
        c.Name("System", "Nullable`1")
            .template GenericInstance<T>()
            .template Field<&Nullable::hasValue>("hasValue", ri2var::kFieldPrivate)
            .template Field<&Nullable::value>("value", ri2var::kFieldPrivate);
    }
};
} // namespace System

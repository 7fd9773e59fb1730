#pragma once

// The small generic helpers the whole UI layer leans on: a pool of reusable
// objects, class-wide pools of scratch lists, a set that keeps insertion order and
// removes in constant time, and setters that report whether they changed a value.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Mono/PersistentEvent.h"

#include <algorithm>

namespace RovedEngine::UI
{
template <typename T> using List = System::Collections::Generic::List<T>;

// Logged when an object already on top of a pool is released again.
void LogDoubleRelease();

// ---- ObjectPool ----

// A stack of inactive C objects; Get pops one (or makes one), Release pushes it back.
template <typename C> struct ObjectPool : System::Object
{
    using Action = EventCallbackN<C*>;

    System::Collections::Generic::Stack<C*>* m_Stack;
    Action* m_ActionOnGet;
    Action* m_ActionOnRelease;
    int32_t m_CountAll;

    void Ctor(Action* actionOnGet, Action* actionOnRelease)
    {
        m_Stack = ri2var::New<System::Collections::Generic::Stack<C*>>();
        m_ActionOnGet = actionOnGet;
        m_ActionOnRelease = actionOnRelease;
    }

    int32_t get_countAll() { return m_CountAll; }
    int32_t get_countInactive() { return m_Stack->get_Count(); }
    int32_t get_countActive() { return m_CountAll - get_countInactive(); }

    C* Get()
    {
        C* element;
        if (m_Stack->get_Count() == 0)
        {
            element = ri2var::New<C>();
            ++m_CountAll;
        }
        else
            element = m_Stack->Pop();
        if (m_ActionOnGet != nullptr)
            m_ActionOnGet->Invoke(element);
        return element;
    }

    // Pushing the object on top again would let two later Gets hand out the same
    // object, so a second release is logged and dropped.
    void Release(C* element)
    {
        if (m_Stack->get_Count() > 0 && m_Stack->Peek() == element)
        {
            LogDoubleRelease();
            return;
        }
        if (m_ActionOnRelease != nullptr)
            m_ActionOnRelease->Invoke(element);
        m_Stack->Push(element);
    }

    static void Describe(ri2var::ClassBuilder<ObjectPool>& c)
    {
        c.Name("RovedEngine.UI", "ObjectPool`1")
            .template GenericInstance<C*>()
            .template Field<&ObjectPool::m_Stack>("m_Stack", ri2var::kFieldPrivate)
            .template Field<&ObjectPool::m_ActionOnGet>("m_ActionOnGet", ri2var::kFieldPrivate)
            .template Field<&ObjectPool::m_ActionOnRelease>("m_ActionOnRelease", ri2var::kFieldPrivate)
            .template Field<&ObjectPool::m_CountAll>("countAll", ri2var::kFieldPrivate)
            .template Constructor<&ObjectPool::Ctor>()
            .template Method<&ObjectPool::get_countAll>("get_countAll")
            .template Method<&ObjectPool::get_countActive>("get_countActive")
            .template Method<&ObjectPool::get_countInactive>("get_countInactive")
            .template Method<&ObjectPool::Get>("Get")
            .template Method<&ObjectPool::Release>("Release");
    }
};

// ---- ListPool ----

// One class-wide pool of lists of T; released lists come back empty.
template <typename T> struct ListPool : System::Object
{
    static inline ObjectPool<List<T>>* s_ListPool; // static storage: seen by the collector

    static ObjectPool<List<T>>* Pool()
    {
        if (s_ListPool == nullptr)
        {
            auto* clear = ri2var::MakeDelegate<EventCallbackN<List<T>*>, &ListPool::ClearList>();
            s_ListPool = ri2var::New<ObjectPool<List<T>>>(nullptr, clear);
        }
        return s_ListPool;
    }
    static List<T>* Get() { return Pool()->Get(); }
    static void Release(List<T>* list) { Pool()->Release(list); }

    static void Describe(ri2var::ClassBuilder<ListPool>& c)
    {
        c.Name("RovedEngine.UI", "ListPool`1")
            .template GenericInstance<T>()
            .template StaticField<&ListPool::s_ListPool>("s_ListPool", ri2var::kFieldPrivate)
            .template Method<&ListPool::Get>("Get")
            .template Method<&ListPool::Release>("Release")
            .template Method<&ListPool::ClearList>("ClearList", ri2var::kMethodPrivate);
    }

private:
    static void ClearList(List<T>* list) { list->Clear(); }
};

// A scratch list taken from its pool for one scope and given back at its end.
template <typename T> class PooledList
{
public:
    PooledList() : m_List(ListPool<T>::Get()) {}
    ~PooledList() { ListPool<T>::Release(m_List); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;
    List<T>* operator->() const { return m_List; }
    List<T>* get() const { return m_List; }

private:
    List<T>* m_List;
};

// ---- IndexedSet ----

// Insertion order with constant-time membership and removal (the last item moves
// into the gap). Iterate with get_Count and get_Item.
template <typename T> struct IndexedSet : System::Object
{
    List<T>* m_List;
    System::Collections::Generic::Dictionary<T, int32_t>* m_Dictionary;

    void Ctor()
    {
        m_List = ri2var::New<List<T>>();
        m_Dictionary = ri2var::New<System::Collections::Generic::Dictionary<T, int32_t>>();
    }

    void Add(T item)
    {
        m_Dictionary->Add(item, m_List->get_Count());
        m_List->Add(item);
    }
    bool AddUnique(T item)
    {
        if (m_Dictionary->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }
    bool Remove(T item)
    {
        int32_t index = -1;
        if (!m_Dictionary->TryGetValue(item, index))
            return false;
        RemoveAt(index);
        return true;
    }
    System::Object* GetEnumerator()
    {
        ri2var::Throw<System::NotImplementedException>("An indexed set is read by index, not enumerated.");
    }
    void Clear()
    {
        m_List->Clear();
        m_Dictionary->Clear();
    }
    bool Contains(T item) { return m_Dictionary->ContainsKey(item); }
    void CopyTo(ri2var::Array<T>* array, int32_t arrayIndex)
    {
        if (array == nullptr)
            ri2var::RaiseNullReference();
        if (arrayIndex < 0 || arrayIndex > array->get_Length() - m_List->get_Count())
            ri2var::Throw<System::ArgumentException>("The array is too short for the set from that index.");
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            array->Data()[arrayIndex + i] = m_List->get_Item(i);
    }
    int32_t get_Count() { return m_List->get_Count(); }
    bool get_IsReadOnly() { return false; }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        return m_Dictionary->TryGetValue(item, index) ? index : -1;
    }
    void Insert(int32_t, T)
    {
        ri2var::Throw<System::NotSupportedException>(
            "An indexed set keeps no order to insert into.");
    }
    void RemoveAt(int32_t index)
    {
        T item = m_List->get_Item(index);
        m_Dictionary->Remove(item);
        const int32_t last = m_List->get_Count() - 1;
        if (index != last)
        {
            T moved = m_List->get_Item(last);
            m_List->set_Item(index, moved);
            m_Dictionary->set_Item(moved, index);
        }
        m_List->RemoveAt(last);
    }
    T get_Item(int32_t index) { return m_List->get_Item(index); }
    void set_Item(int32_t index, T value)
    {
        m_Dictionary->Remove(m_List->get_Item(index));
        m_List->set_Item(index, value);
        m_Dictionary->set_Item(value, index);
    }
    // Each removal moves the last item into the gap, which is tested next.
    template <typename Predicate> void RemoveAll(Predicate&& match)
    {
        int32_t i = 0;
        while (i < m_List->get_Count())
        {
            if (match(m_List->get_Item(i)))
                Remove(m_List->get_Item(i));
            else
                ++i;
        }
    }
    // Not stable; every item is mapped to its new index afterwards.
    void Sort(System::Comparison<T>* sortLayoutFunction)
    {
        std::sort(m_List->begin(), m_List->end(),
                  [sortLayoutFunction](T a, T b) { return sortLayoutFunction->Invoke(a, b) < 0; });
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            m_Dictionary->set_Item(m_List->get_Item(i), i);
    }

    static void Describe(ri2var::ClassBuilder<IndexedSet>& c)
    {
        c.Name("RovedEngine.UI", "IndexedSet`1")
            .template GenericInstance<T>()
            .template Field<&IndexedSet::m_List>("m_List", ri2var::kFieldPrivate)
            .template Field<&IndexedSet::m_Dictionary>("m_Dictionary", ri2var::kFieldPrivate)
            .template Constructor<&IndexedSet::Ctor>()
            .template Method<&IndexedSet::Add>("Add")
            .template Method<&IndexedSet::AddUnique>("AddUnique")
            .template Method<&IndexedSet::Remove>("Remove")
            .template Method<&IndexedSet::GetEnumerator>("GetEnumerator")
            .template Method<&IndexedSet::Clear>("Clear")
            .template Method<&IndexedSet::Contains>("Contains")
            .template Method<&IndexedSet::CopyTo>("CopyTo")
            .template Method<&IndexedSet::get_Count>("get_Count")
            .template Method<&IndexedSet::get_IsReadOnly>("get_IsReadOnly")
            .template Method<&IndexedSet::IndexOf>("IndexOf")
            .template Method<&IndexedSet::Insert>("Insert")
            .template Method<&IndexedSet::RemoveAt>("RemoveAt")
            .template Method<&IndexedSet::get_Item>("get_Item")
            .template Method<&IndexedSet::set_Item>("set_Item")
            .template Method<&IndexedSet::Sort>("Sort");
    }
};

// ---- SetPropertyUtility ----

// Setters that assign only a real change and say whether they did.
struct SetPropertyUtility : System::Object
{
    // Plain float comparison: a NaN channel always counts as a change.
    static bool SetColor(Color& current, Color value)
    {
        if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
            return false;
        current = value;
        return true;
    }
    template <typename T> static bool SetStruct(T& current, T value)
    {
        if (ri2var::DefaultEquals(current, value))
            return false;
        current = value;
        return true;
    }
    // Engine objects compare with the engine's null rule (a destroyed object is null).
    template <typename T> static bool SetClass(T*& current, T* value)
    {
        if (current == nullptr && value == nullptr)
            return false;
        if (current != nullptr && ri2var::DefaultEquals(current, value))
            return false;
        current = value;
        return true;
    }

    static void Describe(ri2var::ClassBuilder<SetPropertyUtility>& c);
};
} // namespace RovedEngine::UI

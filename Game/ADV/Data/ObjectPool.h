#pragma once

// Pools of objects kept for reuse: ObjectPool<T> hands out released elements
// before it makes new ones; ListPool<T> is the shared pool of lists of T (a list
// comes back empty).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Core/Debug.h"

#include <type_traits>

namespace Zurad
{
template <typename T> struct ObjectPool : System::Object
{
    using ElementAction = System::Action<T>;

    System::Collections::Generic::Stack<T>* _stack;
    ElementAction* _actionOnGet;
    ElementAction* _actionOnRelease;
    int32_t _countAll;

    static constexpr const char* kReleasedTwiceText =
        "An object already released to its pool is released again; the repeated release is dropped.";

    void Ctor(ElementAction* actionOnGet, ElementAction* actionOnRelease)
    {
        _stack = ri2var::New<System::Collections::Generic::Stack<T>>();
        _actionOnGet = actionOnGet;
        _actionOnRelease = actionOnRelease;
    }
    int32_t get_CountAll() { return _countAll; }
    void set_CountAll(int32_t count) { _countAll = count; }
    int32_t get_CountInactive() { return _stack->get_Count(); }
    int32_t get_CountActive() { return _countAll - get_CountInactive(); }

    T Get()
    {
        T element{};
        if (_stack->get_Count() == 0)
        {
            element = MakeElement();
            ++_countAll;
        }
        else
            element = _stack->Pop();
        if (_actionOnGet != nullptr)
            _actionOnGet->Invoke(element);
        return element;
    }

    // An element already held by the pool (anywhere in it, not only on top) is
    // refused, so it can never be handed to two holders.
    void Release(T element)
    {
        if (IsHeld(element))
        {
            RovedEngine::Debug::LogError(Str(kReleasedTwiceText));
            return;
        }
        if (_actionOnRelease != nullptr)
            _actionOnRelease->Invoke(element);
        _stack->Push(element);
    }

    static void Describe(ri2var::ClassBuilder<ObjectPool>& c)
    {
        c.Name("Zurad", "ObjectPool`1")
            .template GenericInstance<T>()
            .template Field<&ObjectPool::_stack>("m_Stack", ri2var::kFieldPrivate)
            .template Field<&ObjectPool::_actionOnGet>("m_ActionOnGet", ri2var::kFieldPrivate)
            .template Field<&ObjectPool::_actionOnRelease>("m_ActionOnRelease", ri2var::kFieldPrivate)
            .template Field<&ObjectPool::_countAll>("<countAll>k__BackingField", ri2var::kFieldPrivate)
            .template Constructor<&ObjectPool::Ctor>()
            .template Method<&ObjectPool::get_CountAll>("get_countAll")
            .template Method<&ObjectPool::set_CountAll>("set_countAll", ri2var::kMethodPrivate)
            .template Method<&ObjectPool::get_CountActive>("get_countActive")
            .template Method<&ObjectPool::get_CountInactive>("get_countInactive")
            .template Method<&ObjectPool::Get>("Get")
            .template Method<&ObjectPool::Release>("Release");
    }

private:
    static T MakeElement()
    {
        if constexpr (ri2var::kIsManagedPointer<T>)
            return ri2var::New<std::remove_pointer_t<T>>();
        else
            return T{};
    }
    // Identity of a reference; elements of a value type are copies and never
    // counted as held twice.
    bool IsHeld(T element)
    {
        if constexpr (ri2var::kIsManagedPointer<T>)
        {
            bool held = false;
            _stack->ForEachFromTop([&](T pooled) { held = held || pooled == element; });
            return held;
        }
        else
            return false;
    }
};

template <typename T> struct ListPool : System::Object
{
    using ElementList = System::Collections::Generic::List<T>;
    using Pool = ObjectPool<ElementList*>;

    static inline Pool* s_ListPool = nullptr;                                    // static storage: seen by the collector
    static inline typename Pool::ElementAction* s_ClearOnRelease = nullptr;      // static storage: seen by the collector

    static ElementList* Get() { return GetPool()->Get(); }
    static void Release(ElementList* list) { GetPool()->Release(list); }

    static void Describe(ri2var::ClassBuilder<ListPool>& c)
    {
        c.Name("Zurad", "ListPool`1")
            .template GenericInstance<T>()
            .Abstract()
            .Sealed()
            .template StaticField<&ListPool::s_ListPool>("s_ListPool", ri2var::kFieldPrivate)
            .template StaticField<&ListPool::s_ClearOnRelease>("s_ClearOnRelease", ri2var::kFieldPrivate)
            .template Method<&ListPool::Get>("Get")
            .template Method<&ListPool::Release>("Release")
            .template Method<&ListPool::ClearList>("ClearList", ri2var::kMethodPrivate);
    }

private:
    static void ClearList(ElementList* list) { list->Clear(); }
    static Pool* GetPool()
    {
        if (s_ListPool == nullptr)
        {
            s_ClearOnRelease = ri2var::MakeDelegate<typename Pool::ElementAction, &ListPool::ClearList>();
            s_ListPool = ri2var::New<Pool>(nullptr, s_ClearOnRelease);
        }
        return s_ListPool;
    }
};
} // namespace Zurad

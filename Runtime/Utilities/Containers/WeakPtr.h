#pragma once

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

// The reference-counted block behind weak pointers. The watched object holds one
// reference and clears its pointer in the block when it dies; every weak pointer
// holds another, so a weak pointer reads null instead of dangling. Counting is
// atomic; clearing and reading the watched pointer are the owner's business.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemoryLabel label) : m_Label(label) {}

    // Drops one reference; the last one frees the block with its label.
    void Release() { ThreadSharedObject::Release(m_Label); }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// A weak reference to a T whose lifetime another owner controls.
template <typename T> class WeakPtr
{
public:
    struct SharedData : WeakPtrSharedData
    {
        SharedData(T* watched, MemoryLabel label) : WeakPtrSharedData(label), object(watched) {}
        T* object;
    };

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data != nullptr)
            other.m_Data->AddRef();
        Reset();
        m_Data = other.m_Data;
        return *this;
    }
    ~WeakPtr() { Reset(); }

    // The watched object, or null once it has died.
    T* Get() const { return m_Data != nullptr ? m_Data->object : nullptr; }
    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }

    // For the watched object: a block holding the object's own reference.
    static SharedData* CreateSharedData(T* watched, MemoryLabel label)
    {
        return NewWithLabel<SharedData>(label, watched, label);
    }

private:
    SharedData* m_Data = nullptr;
};

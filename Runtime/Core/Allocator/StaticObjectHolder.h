#pragma once

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"

enum class StaticObjectCreation
{
    Immediately = 0,            // created while the holder registers
    InStaticInitialization = 1, // created by the static-initialisation table
    OnFirstAccess = 2,          // created by the first Get
};

// A lazily created engine singleton with a memory label. Holders live in static
// storage: the object pointer is zero-initialised before any constructor runs and
// the constructor leaves it alone, so a Get that comes before the holder's own
// construction still works. The static cleanup destroys the object.
template <typename T>
class StaticObjectHolder
{
public:
    StaticObjectHolder(MemoryLabel label, const char* name, const char* area, StaticObjectCreation creation,
                       int32_t order = 0)
        : m_Label(label), m_Name(name), m_Area(area)
    {
        RegisterStaticInitAndCleanup(creation == StaticObjectCreation::InStaticInitialization ? &CreateCallback
                                                                                              : nullptr,
                                     &DestroyCallback, order, this);
        if (creation == StaticObjectCreation::Immediately)
            Create();
    }

    T* Get()
    {
        if (m_Object == nullptr)
            Create();
        return m_Object;
    }
    T* GetIfCreated() const { return m_Object; }
    const char* GetName() const { return m_Name; }
    const char* GetArea() const { return m_Area; }

private:
    void Create() { m_Object = NewWithLabel<T>(m_Label); }
    void Destroy()
    {
        DeleteWithLabel(m_Object, m_Label);
        m_Object = nullptr;
    }
    static void CreateCallback(void* self)
    {
        static_cast<StaticObjectHolder*>(self)->Get();
    }
    static void DestroyCallback(void* self)
    {
        auto* holder = static_cast<StaticObjectHolder*>(self);
        if (holder->m_Object != nullptr)
            holder->Destroy();
    }

    T* m_Object; // deliberately without initialiser, see above
    MemoryLabel m_Label;
    const char* m_Name;
    const char* m_Area;
};

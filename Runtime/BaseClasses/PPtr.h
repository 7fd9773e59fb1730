#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <cstdint>

// A reference to an object: its instance ID, resolved on use by the engine's
// reference rule (DereferenceInstanceID). The typed forms answer only objects of
// their class or a derived one.
template <typename T> class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    // A reference read from a file can name an object of another class; it then
    // stands for nothing rather than for a wrongly typed object.
    static T* Dereference(int32_t instanceID)
    {
        Object* object = DereferenceInstanceID(instanceID);
        if constexpr (T::kClassID != ClassID::Object)
        {
            if (object != nullptr && !object->IsDerivedFrom(T::kClassID))
                return nullptr;
        }
        return static_cast<T*>(object);
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Get() const { return Dereference(m_InstanceID); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};

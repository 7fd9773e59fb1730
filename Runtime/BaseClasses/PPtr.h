#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <cstdint>

// A reference to an object: its instance ID, resolved on use by the engine's
// reference rule (DereferenceInstanceID). The typed forms cast the result.
template <typename T> class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    static T* Dereference(int32_t instanceID) { return static_cast<T*>(DereferenceInstanceID(instanceID)); }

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

#pragma once

// RovedEngine.ComponentMenuAttribute: files a component class under a path of the
// editor's add-component menu, at an order within its group. Data only.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Declare.h"

namespace RovedEngine
{
struct ComponentMenuAttribute : System::Attribute
{
    System::String* m_AddComponentMenu;
    int32_t m_Ordering;

    void Ctor(System::String* menuName) { Ctor(menuName, 0); }
    void Ctor(System::String* menuName, int32_t order)
    {
        m_AddComponentMenu = menuName;
        m_Ordering = order;
    }
    System::String* get_componentMenu() { return m_AddComponentMenu; }
    int32_t get_componentOrder() { return m_Ordering; }

    static void Describe(ri2var::ClassBuilder<ComponentMenuAttribute>& c);
};
} // namespace RovedEngine

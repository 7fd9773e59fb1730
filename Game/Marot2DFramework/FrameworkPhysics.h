#pragma once

// The pendulum physics of one character, read from its physics file and
// stepped every frame with the time since the object was made.

#include "Game/Marot2DCore/Physics.h"

namespace Marot2D
{
struct FrameworkPhysics : System::Object
{
    List<Marot2DPendulumPhysics*>* _items;
    int64_t _startTime;

    void Ctor();
    void AddItem(Marot2DPendulumPhysics* item) { _items->Add(item); }
    List<Marot2DPendulumPhysics*>* GetItems() { return _items; }
    void UpdateParam(Marot2DModelBase* model);

    static FrameworkPhysics* FromJson(String* text);
    static void Describe(ri2var::ClassBuilder<FrameworkPhysics>& c);
};
} // namespace Marot2D

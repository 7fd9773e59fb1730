#pragma once

// RovedEngine.Camera: the component that looks into the scene. Scripts hear of
// every camera's culling and rendering through the three static callbacks, which
// the engine fires by name.

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/Behaviour.h"

namespace RovedEngine
{
struct Camera : Behaviour
{
    struct CameraCallback : System::MulticastDelegate
    {
        void Invoke(Camera* camera) { ri2var::InvokeDelegate<void, Camera*>(this, camera); }
        static void Describe(ri2var::ClassBuilder<CameraCallback>& c);
    };

    void Ctor() { Behaviour::Ctor(); }

    static inline CameraCallback* onPreCull;
    static inline CameraCallback* onPreRender;
    static inline CameraCallback* onPostRender;

    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);

    static void Describe(ri2var::ClassBuilder<Camera>& c);
};

// One change of a culling-group sphere's state: bit 7 visible, bits 0-6 the band.
struct CullingGroupEvent
{
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;

    int32_t get_index() { return m_Index; }
    bool get_isVisible() { return (m_ThisState & 0x80) != 0; }
    bool get_wasVisible() { return (m_PrevState & 0x80) != 0; }
    bool get_hasBecomeVisible() { return get_isVisible() && !get_wasVisible(); }
    bool get_hasBecomeInvisible() { return !get_isVisible() && get_wasVisible(); }
    int32_t get_currentDistance() { return m_ThisState & 0x7F; }
    int32_t get_previousDistance() { return m_PrevState & 0x7F; }

    static void Describe(ri2var::ClassBuilder<CullingGroupEvent>& c);
};

// RovedEngine.CullingGroup: a script's own bounding spheres; the engine hands it
// the changes of their states in batches through SendEvents.
struct CullingGroup : System::Object
{
    struct StateChanged : System::MulticastDelegate
    {
        void Invoke(CullingGroupEvent sphere) { ri2var::InvokeDelegate<void, CullingGroupEvent>(this, sphere); }
        static void Describe(ri2var::ClassBuilder<StateChanged>& c);
    };

    intptr_t m_Ptr;
    StateChanged* m_OnStateChanged;

    void Ctor() {}
    StateChanged* get_onStateChanged() { return m_OnStateChanged; }
    void set_onStateChanged(StateChanged* value) { m_OnStateChanged = value; }

    // events points at count 8-byte records {int32 index, u8 previous, u8 current, 2 bytes}.
    static void SendEvents(CullingGroup* group, intptr_t events, int32_t count);

    static void Describe(ri2var::ClassBuilder<CullingGroup>& c);
};
} // namespace RovedEngine

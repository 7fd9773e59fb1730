#pragma once

// RovedEngine.Experimental.Director.Playable: managed code's hold on a node of a
// playable graph, a handle (node and version) that the engine hands over through
// SetHandle when it makes the managed object. Script playables derive from
// ScriptPlayable; GenericMixerPlayable is the engine's plain mixer.

#include "External/ManagedRuntime/Declare.h"

namespace RovedEngine::Experimental::Director
{
struct Playable : System::Object
{
    intptr_t m_Handle;
    int32_t m_Version;

    void Ctor() {}
    void SetHandle(int32_t version, intptr_t handle)
    {
        m_Handle = handle;
        m_Version = version;
    }

    static void Describe(ri2var::ClassBuilder<Playable>& c);
};

struct ScriptPlayable : Playable
{
    void Ctor() { Playable::Ctor(); }
    static void Describe(ri2var::ClassBuilder<ScriptPlayable>& c);
};

struct GenericMixerPlayable : Playable
{
    void Ctor() { Playable::Ctor(); }
    static void Describe(ri2var::ClassBuilder<GenericMixerPlayable>& c);
};
} // namespace RovedEngine::Experimental::Director

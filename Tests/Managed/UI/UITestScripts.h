#pragma once

// Managed components the UI tests put on their objects: a rebuild target that
// records its phases, and a handler of every pointer role that records its events.

#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

#include <string>
#include <vector>

namespace UITests
{
// What the test components did, in order, as "name:what".
std::vector<std::string>& Journal();

struct RebuildRecorder : RovedEngine::UI::UIBehaviour
{
    // Throws from Rebuild in this phase (-1: never) or from the layout done-notification.
    int32_t m_ThrowInPhase;
    bool m_ThrowWhenLayoutDone;
    // Queued for the render phases from inside this element's BeforeRender rebuild.
    RovedEngine::UI::ICanvasRebuildTarget* m_QueueInRender;

    void Ctor()
    {
        UIBehaviour::Ctor();
        m_ThrowInPhase = -1;
    }
    void Rebuild(RovedEngine::UI::CanvasUpdatePhase phase);
    RovedEngine::Transform* get_transform() { return Component::get_transform(); }
    void OnLayoutRebuildDone();
    void OnGraphicRebuildDone();
    bool IsDestroyed() { return UIBehaviour::IsDestroyed(); }
    static void Describe(ri2var::ClassBuilder<RebuildRecorder>& c);
};

// Adds m_ExtraQuads quads to every mesh of its object's graphic.
struct ExtraVertexModifier : RovedEngine::UI::UIBehaviour
{
    int32_t m_ExtraQuads;
    void ModifyMesh(RovedEngine::UI::VertexHelper* vh);
    static void Describe(ri2var::ClassBuilder<ExtraVertexModifier>& c);
};

extern const ri2var::AssemblyDefinition kUITestAssembly;
} // namespace UITests

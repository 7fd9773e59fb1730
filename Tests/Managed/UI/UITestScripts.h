#pragma once

// Managed components the UI tests put on their objects: a rebuild target that
// records its phases, and a handler of every pointer role that records its events.

#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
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
    // Queued for the layout phases from inside this element's BeforeLayout rebuild.
    RovedEngine::UI::ICanvasRebuildTarget* m_QueueInLayout;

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

// Adds m_ExtraQuads quads to every mesh of its object's graphic, in either form.
struct ExtraVertexModifier : RovedEngine::UI::UIBehaviour
{
    int32_t m_ExtraQuads;
    void ModifyMesh(RovedEngine::Mesh* mesh);
    void ModifyMesh(RovedEngine::UI::VertexHelper* vh);
    static void Describe(ri2var::ClassBuilder<ExtraVertexModifier>& c);
};

// A graphic written against the obsolete mesh override only: one triangle.
struct LegacyTriangleGraphic : RovedEngine::UI::Graphic
{
    void OnPopulateMesh(RovedEngine::Mesh* mesh);
    static void Describe(ri2var::ClassBuilder<LegacyTriangleGraphic>& c);
};

// A graphic that overrides nothing: the base's quad.
struct PlainGraphic : RovedEngine::UI::Graphic
{
    static void Describe(ri2var::ClassBuilder<PlainGraphic>& c);
};

// A graphic whose colour getter answers its own colour, whatever is stored.
struct TintedGraphic : RovedEngine::UI::Graphic
{
    RovedEngine::Color get_color() { return RovedEngine::Color{1, 0, 0, 0.5f}; }
    static void Describe(ri2var::ClassBuilder<TintedGraphic>& c);
};

// Pointer handlers that journal each event as "name:role" (the click with its count).
struct ClickLogger : RovedEngine::UI::UIBehaviour
{
    // The role whose handler throws after journaling (empty: none).
    System::String* m_ThrowOn;
    void OnPointerEnter(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerExit(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerDown(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerUp(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    static void Describe(ri2var::ClassBuilder<ClickLogger>& c);
};

// Drag handlers that journal each event.
struct DragLogger : RovedEngine::UI::UIBehaviour
{
    void OnInitializePotentialDrag(RovedEngine::UI::PointerEventData* eventData);
    void OnBeginDrag(RovedEngine::UI::PointerEventData* eventData);
    void OnDrag(RovedEngine::UI::PointerEventData* eventData);
    void OnEndDrag(RovedEngine::UI::PointerEventData* eventData);
    void OnDrop(RovedEngine::UI::PointerEventData* eventData);
    static void Describe(ri2var::ClassBuilder<DragLogger>& c);
};

// Selection and navigation handlers that journal each event; a deselect may try
// to select another object.
struct SelectLogger : RovedEngine::UI::UIBehaviour
{
    RovedEngine::GameObject* m_SelectOnDeselect;
    void OnSelect(RovedEngine::UI::BaseEventData* eventData);
    void OnDeselect(RovedEngine::UI::BaseEventData* eventData);
    void OnUpdateSelected(RovedEngine::UI::BaseEventData* eventData);
    void OnMove(RovedEngine::UI::AxisEventData* eventData);
    static void Describe(ri2var::ClassBuilder<SelectLogger>& c);
};

// A size-reporting component with the sizes and priority its fields give; as a
// group it also journals the control passes ("name:setH", "name:setV").
struct LayoutProbe : RovedEngine::UI::UIBehaviour
{
    float m_MinWidth;
    float m_PreferredWidth;
    int32_t m_Priority;

    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return m_MinWidth; }
    float get_preferredWidth() { return m_PreferredWidth; }
    float get_flexibleWidth() { return -1; }
    float get_minHeight() { return -1; }
    float get_preferredHeight() { return -1; }
    float get_flexibleHeight() { return -1; }
    int32_t get_layoutPriority() { return m_Priority; }
    static void Describe(ri2var::ClassBuilder<LayoutProbe>& c);
};

struct LayoutGroupProbe : LayoutProbe
{
    void SetLayoutHorizontal();
    void SetLayoutVertical();
    static void Describe(ri2var::ClassBuilder<LayoutGroupProbe>& c);
};

extern const ri2var::AssemblyDefinition kUITestAssembly;
} // namespace UITests

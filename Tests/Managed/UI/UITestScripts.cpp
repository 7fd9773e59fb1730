/*
 * Implements the scripted components that UI tests put on their objects and gathers them in one
 * assembly definition. The recorders and loggers append "name:event" lines to a single shared
 * journal in the order they are called, so a test can check sequences across several objects.
 * Other classes supply extra geometry, simple graphics or layout values instead. Fields set by a
 * test make some callbacks throw or reach back into the UI system while it is still working. Each
 * class describes its name, parent, interfaces and members to the runtime through its Describe
 * function.
 */
#include "Tests/Managed/UI/UITestScripts.h"

#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace UITests
{
using namespace ri2var;
using RovedEngine::UI::CanvasUpdatePhase;
using RovedEngine::UI::Utf8;

// The list is created on first use and shared by all scripts in the process. Callers get a mutable
// reference, so a test can empty it before the steps it wants to observe.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

namespace
{
// Writes one entry, such as "a:layoutDone" for an object named "a". The name is asked for only
// while the object is alive; after that the entry starts with "gone", so a late callback is
// recorded instead of failing on the name.
void Note(RovedEngine::Object* who, const std::string& what)
{
    // A destroyed element is still told it is done.
    const std::string name = RovedEngine::UI::Alive(who) ? Utf8(who->get_name()) : "gone";
    Journal().push_back(name + ":" + what);
}
} // namespace

// Logs the phase by its number, then does what the test's fields ask for. The entry comes first so
// that a rebuild that throws still leaves its trace.
void RebuildRecorder::Rebuild(CanvasUpdatePhase phase)
{
    Note(this, std::to_string(int32_t(phase)));
    // The throw ends the call, so nothing is queued in the phase that fails. A number that matches
    // no phase turns it off.
    if (int32_t(phase) == m_ThrowInPhase)
        Throw<System::InvalidOperationException>("rebuild failed");
    // Queues another element while the layout pass is under way, which lets a test see how the
    // registry treats a request made from inside its own loop.
    if (phase == CanvasUpdatePhase::BeforeLayout && m_QueueInLayout != nullptr)
        RovedEngine::UI::CanvasUpdateRegistry::QueueLayoutRebuild(m_QueueInLayout);
    if (phase == CanvasUpdatePhase::BeforeRender && m_QueueInRender != nullptr)
    {
        // This variant reports whether the request was taken, and the answer goes into the journal
        // as a second entry after the phase number.
        const bool queued = RovedEngine::UI::CanvasUpdateRegistry::TryQueueGraphicRebuild(m_QueueInRender);
        Note(this, queued ? "queued true" : "queued false");
    }
}

void RebuildRecorder::OnLayoutRebuildDone()
{
    // Logged before the possible throw, so the journal shows that the notice arrived even when it
    // then fails.
    Note(this, "layoutDone");
    if (m_ThrowWhenLayoutDone)
        Throw<System::InvalidOperationException>("done failed");
}

void RebuildRecorder::OnGraphicRebuildDone()
{
    Note(this, "graphicDone");
}

void RebuildRecorder::Describe(ClassBuilder<RebuildRecorder>& c)
{
    using Self = RebuildRecorder;
    c.Name("UITests", "RebuildRecorder")
        .Parent<RovedEngine::UI::UIBehaviour>()
        .Implements<RovedEngine::UI::ICanvasRebuildTarget>()
        .RI2VAR_FIELD(m_ThrowInPhase)
        .RI2VAR_FIELD(m_ThrowWhenLayoutDone)
        .RI2VAR_FIELD(m_QueueInRender)
        .RI2VAR_FIELD(m_QueueInLayout)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Rebuild)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(OnLayoutRebuildDone)
        .RI2VAR_METHOD(OnGraphicRebuildDone)
        .RI2VAR_METHOD(IsDestroyed);
}

// Appends m_ExtraQuads unit quads side by side, quad i covering x from i to i + 1 and y from 0 to
// 1. Vertices already in the helper stay as they are, and a count of zero or less adds nothing.
void ExtraVertexModifier::ModifyMesh(RovedEngine::UI::VertexHelper* vh)
{
    const RovedEngine::Color32 white{255, 255, 255, 255};
    for (int32_t i = 0; i < m_ExtraQuads; ++i)
    {
        // The count is taken before the four corners are added, because the triangle indices build
        // on it. If the helper already holds 4 vertices, the first quad uses 4 to 7 with triangles
        // 4, 5, 6 and 6, 7, 4, and the next one starts at 8.
        const int32_t start = vh->get_currentVertCount();
        const float x = float(i);
        vh->AddVert(RovedEngine::Vector3{x, 0, 0}, white, RovedEngine::Vector2{0, 0});
        vh->AddVert(RovedEngine::Vector3{x, 1, 0}, white, RovedEngine::Vector2{0, 1});
        vh->AddVert(RovedEngine::Vector3{x + 1, 1, 0}, white, RovedEngine::Vector2{1, 1});
        vh->AddVert(RovedEngine::Vector3{x + 1, 0, 0}, white, RovedEngine::Vector2{1, 0});
        vh->AddTriangle(start, start + 1, start + 2);
        vh->AddTriangle(start + 2, start + 3, start);
    }
}

// The mesh form loads the mesh into a helper, lets the other overload add its quads and writes the
// result back. FillMesh has to come before Dispose, while the helper still holds its data.
void ExtraVertexModifier::ModifyMesh(RovedEngine::Mesh* mesh)
{
    auto* vh = New<RovedEngine::UI::VertexHelper>(mesh);
    ModifyMesh(vh);
    vh->FillMesh(mesh);
    vh->Dispose();
}

void ExtraVertexModifier::Describe(ClassBuilder<ExtraVertexModifier>& c)
{
    using Self = ExtraVertexModifier;
    // Both overloads share one name, so each is registered with its signature to tell them apart.
    c.Name("UITests", "ExtraVertexModifier")
        .Parent<RovedEngine::UI::UIBehaviour>()
        .Implements<RovedEngine::UI::IMeshModifier>()
        .RI2VAR_FIELD(m_ExtraQuads)
        .RI2VAR_OVERLOAD(ModifyMesh, void(RovedEngine::Mesh*))
        .RI2VAR_OVERLOAD(ModifyMesh, void(RovedEngine::UI::VertexHelper*));
}

// ---- Graphics ----

void LegacyTriangleGraphic::OnPopulateMesh(RovedEngine::Mesh* mesh)
{
    // Builds a single triangle with corners (0,0), (0,1) and (1,1), using the indices 0, 1, 2 as
    // they come.
    auto* vertices = NewArray<RovedEngine::Vector3>(3);
    vertices->Data()[0] = RovedEngine::Vector3{0, 0, 0};
    vertices->Data()[1] = RovedEngine::Vector3{0, 1, 0};
    vertices->Data()[2] = RovedEngine::Vector3{1, 1, 0};
    auto* triangles = NewArray<int32_t>(3);
    for (int32_t i = 0; i < 3; ++i)
        triangles->Data()[i] = i;
    // The order matters: clearing removes old indices that could point past the new vertices, and
    // the vertices must be there before triangles refer to them.
    mesh->Clear();
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
}

void LegacyTriangleGraphic::Describe(ClassBuilder<LegacyTriangleGraphic>& c)
{
    using Self = LegacyTriangleGraphic;
    // The signature picks the Mesh overload as the one being overridden; the graphic's other
    // overloads are inherited.
    c.Name("UITests", "LegacyTriangleGraphic")
        .Parent<RovedEngine::UI::Graphic>()
        .Override<Overload<Self, void(RovedEngine::Mesh*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily);
}

// Adds nothing to Graphic, which gives tests an object that shows the base class's own behaviour.
void PlainGraphic::Describe(ClassBuilder<PlainGraphic>& c)
{
    c.Name("UITests", "PlainGraphic").Parent<RovedEngine::UI::Graphic>();
}

void TintedGraphic::Describe(ClassBuilder<TintedGraphic>& c)
{
    using Self = TintedGraphic;
    // The colour getter is the one member replaced here; the rest is Graphic's.
    c.Name("UITests", "TintedGraphic").Parent<RovedEngine::UI::Graphic>().RI2VAR_OVERRIDE(get_color);
}

// ---- Event handlers ----

namespace
{
using RovedEngine::UI::AxisEventData;
using RovedEngine::UI::BaseEventData;
using RovedEngine::UI::PointerEventData;

// Logs the role, then throws if throwOn is exactly that role: with "down" the journal gets the
// entry and the exception reads "down failed". Null, the default, means no throw.
void Heard(RovedEngine::Object* who, const char* role, System::String* throwOn = nullptr)
{
    Note(who, role);
    if (throwOn != nullptr && Utf8(throwOn) == role)
        Throw<System::InvalidOperationException>((std::string(role) + " failed").c_str());
}
} // namespace

// The role words used by the pointer handlers are also the values m_ThrowOn is compared with, so
// changing one changes both the journal and which handler a test can make fail.
void ClickLogger::OnPointerEnter(PointerEventData*)
{
    Heard(this, "enter", m_ThrowOn);
}
void ClickLogger::OnPointerExit(PointerEventData*)
{
    Heard(this, "exit", m_ThrowOn);
}
void ClickLogger::OnPointerDown(PointerEventData*)
{
    Heard(this, "down", m_ThrowOn);
}
void ClickLogger::OnPointerUp(PointerEventData*)
{
    Heard(this, "up", m_ThrowOn);
}
// Logs the click count along with the event, as in "click 2" for a double click. It goes straight
// to Note, so m_ThrowOn has no effect on clicks.
void ClickLogger::OnPointerClick(PointerEventData* eventData)
{
    Note(this, "click " + std::to_string(eventData->clickCount));
}

void ClickLogger::Describe(ClassBuilder<ClickLogger>& c)
{
    using Self = ClickLogger;
    using namespace RovedEngine::UI;
    c.Name("UITests", "ClickLogger")
        .Parent<UIBehaviour>()
        .Implements<IPointerEnterHandler>()
        .Implements<IPointerExitHandler>()
        .Implements<IPointerDownHandler>()
        .Implements<IPointerUpHandler>()
        .Implements<IPointerClickHandler>()
        .RI2VAR_FIELD(m_ThrowOn)
        .RI2VAR_METHOD(OnPointerEnter)
        .RI2VAR_METHOD(OnPointerExit)
        .RI2VAR_METHOD(OnPointerDown)
        .RI2VAR_METHOD(OnPointerUp)
        .RI2VAR_METHOD(OnPointerClick);
}

// The drag handlers pass no throwOn, so they only record; the journal then shows the order in
// which a drag's stages reached the object.
void DragLogger::OnInitializePotentialDrag(PointerEventData*)
{
    Heard(this, "initializePotentialDrag");
}
void DragLogger::OnBeginDrag(PointerEventData*)
{
    Heard(this, "beginDrag");
}
void DragLogger::OnDrag(PointerEventData*)
{
    Heard(this, "drag");
}
void DragLogger::OnEndDrag(PointerEventData*)
{
    Heard(this, "endDrag");
}
void DragLogger::OnDrop(PointerEventData*)
{
    Heard(this, "drop");
}

void DragLogger::Describe(ClassBuilder<DragLogger>& c)
{
    using Self = DragLogger;
    using namespace RovedEngine::UI;
    c.Name("UITests", "DragLogger")
        .Parent<UIBehaviour>()
        .Implements<IInitializePotentialDragHandler>()
        .Implements<IBeginDragHandler>()
        .Implements<IDragHandler>()
        .Implements<IEndDragHandler>()
        .Implements<IDropHandler>()
        .RI2VAR_METHOD(OnInitializePotentialDrag)
        .RI2VAR_METHOD(OnBeginDrag)
        .RI2VAR_METHOD(OnDrag)
        .RI2VAR_METHOD(OnEndDrag)
        .RI2VAR_METHOD(OnDrop);
}

void SelectLogger::OnSelect(BaseEventData*)
{
    Heard(this, "select");
}
void SelectLogger::OnDeselect(BaseEventData* eventData)
{
    Heard(this, "deselect");
    // Selects another object while the deselection is still being delivered. The entry above is
    // already written, so anything the nested selection logs comes after it. Null leaves the
    // selection alone.
    if (m_SelectOnDeselect != nullptr)
        eventData->set_selectedObject(m_SelectOnDeselect);
}
void SelectLogger::OnUpdateSelected(BaseEventData*)
{
    Heard(this, "updateSelected");
}
void SelectLogger::OnMove(AxisEventData* eventData)
{
    // The direction is written as its enum number, in the form "move 2", so the entries depend on
    // the order of the enum's values.
    Note(this, "move " + std::to_string(int32_t(eventData->get_moveDir())));
}

void SelectLogger::Describe(ClassBuilder<SelectLogger>& c)
{
    using Self = SelectLogger;
    using namespace RovedEngine::UI;
    c.Name("UITests", "SelectLogger")
        .Parent<UIBehaviour>()
        .Implements<ISelectHandler>()
        .Implements<IDeselectHandler>()
        .Implements<IUpdateSelectedHandler>()
        .Implements<IMoveHandler>()
        .RI2VAR_FIELD(m_SelectOnDeselect)
        .RI2VAR_METHOD(OnSelect)
        .RI2VAR_METHOD(OnDeselect)
        .RI2VAR_METHOD(OnUpdateSelected)
        .RI2VAR_METHOD(OnMove);
}

// ---- Layout ----

void LayoutProbe::Describe(ClassBuilder<LayoutProbe>& c)
{
    using Self = LayoutProbe;
    c.Name("UITests", "LayoutProbe")
        .Parent<RovedEngine::UI::UIBehaviour>()
        .Implements<RovedEngine::UI::ILayoutElement>()
        .RI2VAR_FIELD(m_MinWidth)
        .RI2VAR_FIELD(m_PreferredWidth)
        .RI2VAR_FIELD(m_Priority)
        .RI2VAR_METHOD(CalculateLayoutInputHorizontal)
        .RI2VAR_METHOD(CalculateLayoutInputVertical)
        .RI2VAR_METHOD(get_minWidth)
        .RI2VAR_METHOD(get_preferredWidth)
        .RI2VAR_METHOD(get_flexibleWidth)
        .RI2VAR_METHOD(get_minHeight)
        .RI2VAR_METHOD(get_preferredHeight)
        .RI2VAR_METHOD(get_flexibleHeight)
        .RI2VAR_METHOD(get_layoutPriority);
}

// Only logs the call and moves no children. Together with "setV" it shows in which order the
// horizontal and vertical passes reach nested groups.
void LayoutGroupProbe::SetLayoutHorizontal()
{
    Note(this, "setH");
}
void LayoutGroupProbe::SetLayoutVertical()
{
    Note(this, "setV");
}

void LayoutGroupProbe::Describe(ClassBuilder<LayoutGroupProbe>& c)
{
    using Self = LayoutGroupProbe;
    // Deriving from LayoutProbe makes this both a layout element with the probe's widths and
    // priority and a layout group, so it can stand in the middle of a hierarchy.
    c.Name("UITests", "LayoutGroupProbe")
        .Parent<LayoutProbe>()
        .Implements<RovedEngine::UI::ILayoutController>()
        .Implements<RovedEngine::UI::ILayoutGroup>()
        .RI2VAR_METHOD(SetLayoutHorizontal)
        .RI2VAR_METHOD(SetLayoutVertical);
}

namespace
{
// A new script class has to be added here to become part of the assembly. LayoutProbe stands ahead
// of LayoutGroupProbe, which names it as its parent.
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<LayoutProbe>();
    assembly.Add<LayoutGroupProbe>();
    assembly.Add<ClickLogger>();
    assembly.Add<DragLogger>();
    assembly.Add<SelectLogger>();
    assembly.Add<RebuildRecorder>();
    assembly.Add<ExtraVertexModifier>();
    assembly.Add<LegacyTriangleGraphic>();
    assembly.Add<PlainGraphic>();
    assembly.Add<TintedGraphic>();
}
} // namespace

// Holds only the name and a pointer to the function above, so no class is described until
// something calls through it.
const AssemblyDefinition kUITestAssembly{"ManagedUITests.dll", &DescribeAssembly};
} // namespace UITests

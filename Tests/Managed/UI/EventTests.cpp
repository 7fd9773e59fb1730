// The event system, dispatch, the standalone module's touch, mouse and
// navigation paths and the touch-only module's mouse-made touches, driven frame
// by frame through fake touches and a fake mouse and axes.

#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Tests/Managed/UI/FakeUIInput.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace RovedEngine::UI;
using UITests::ClickLogger;
using UITests::DragLogger;
using UITests::Journal;
using UITests::SelectLogger;
using Strings = std::vector<std::string>;

namespace
{
// These go into Touch::m_Phase as plain integers, so they have to keep the numbering the input
// modules read from that field.
constexpr int32_t kBegan = 0;
constexpr int32_t kMoved = 1;
constexpr int32_t kEnded = 3;

using UITests::FakeTouches;

// One overlay canvas with a graphic raycaster, and one object that carries both the event system
// and the standalone module. A test sets the fake mouse or passes touches, steps time with Frame,
// then compares Journal(), to which the logger scripts write "object:event" entries in the order
// they are called.
class UIEventTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The fake mouse goes in before the module exists, so the module has no chance to read any
        // other input.
        UITests::InstallFakeMouse();

        m_Canvas = &MakeCanvasObject("Canvas");
        Add<GraphicRaycaster>(*m_Canvas);
        m_EventObject = &MakeObject("EventSystem");
        m_EventSystem = Add<EventSystem>(*m_EventObject);
        // The module comes after the event system because enabling it needs that component on the
        // same object; without it the enable raises NullReferenceException.
        m_Module = Add<StandaloneInputModule>(*m_EventObject);
    }
    void TearDown() override
    {
        UITests::RemoveFakeMouse();
        // The current event system is static and would outlive this test, so it is cleared before
        // the base fixture takes the scene down.
        EventSystem::set_current(nullptr);
        UITest::TearDown();
    }

    // A drawn element (raw image, raycast target) at the rectangle, in canvas pixels.
    GameObject& Element(const char* name, GameObject& parent, float x, float y, float width, float height)
    {
        GameObject& gameObject = MakeRectObject(name, parent, x, y, width, height);
        auto* image = Add<RawImage>(gameObject);
        image->set_texture(ri2var::New<RovedEngine::Texture2D>(4, 4));
        return gameObject;
    }
    template <typename T> T* With(GameObject& gameObject) { return Add<T>(gameObject); }
    // Script-side calls take the managed wrapper, not the engine object. Tests compare these
    // pointers directly, which relies on GetOrCreateScriptingWrapper giving back the same wrapper
    // each time it is asked for the same object.
    static RovedEngine::GameObject* Managed(GameObject& gameObject)
    {
        return reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(&gameObject));
    }
    // The canvases drawn (depths assigned), then a frame with these touches.
    void Frame(std::vector<RovedEngine::Touch> touches = {}, double seconds = 0.1)
    {
        // Rendering comes first because the graphic raycaster sorts by the depths it assigns;
        // elements added since the last frame would otherwise have none when the touch is cast.
        RenderCanvases();
        // The touches are set even when the list is empty, so a finger from the frame before is
        // not reported again.
        m_Touches.Set(touches);
        RunFrame(seconds);
    }
    static RovedEngine::Touch Finger(float x, float y, int32_t phase, int32_t id = 0)
    {
        // Value initialisation zeroes the remaining fields, m_Kind among them, so a test that
        // wants another kind of touch sets that field itself afterwards.
        RovedEngine::Touch touch{};
        touch.m_TouchId = id;
        touch.m_Position = RovedEngine::Vector2{x, y};
        touch.m_Phase = phase;
        return touch;
    }
    // The idle frame on which the module is activated (it processes from the next).
    void Activate()
    {
        Frame();
        // Selecting an object or activating the module may already have written entries; clearing
        // them here lets a test compare the journal from its first real input on.
        Journal().clear();
    }

    FakeTouches m_Touches;
    // These are filled in SetUp. GoogleTest builds a new fixture object for each test, so no
    // pointer carries over from one test to the next.
    GameObject* m_Canvas = nullptr;
    GameObject* m_EventObject = nullptr;
    EventSystem* m_EventSystem = nullptr;
    StandaloneInputModule* m_Module = nullptr;
};

// ---- Dispatch ----

TEST_F(UIEventTest, AThrowingHandlerIsLoggedAndTheNextStillRuns)
{
    GameObject& target = MakeObject("target");
    // Of the two loggers on the object, the first throws on "down". Both entries still appear in
    // the journal, so the throwing one writes its entry before it throws and the second is called
    // after it.
    With<ClickLogger>(target)->m_ThrowOn = ri2var::StringNew("down");
    With<ClickLogger>(target);
    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    LogCapture log;
    // The result says that the object had handlers for the event, so an exception inside one of
    // them does not turn it into false.
    EXPECT_TRUE(ExecuteEvents::Execute(Managed(target), data, ExecuteEvents::get_pointerDownHandler()));
    EXPECT_EQ(Journal(), (Strings{"target:down", "target:down"}));
    EXPECT_EQ(log.CountContaining("down failed"), 1u);

    // Wrong event data is refused before any handler sees it.
    EXPECT_THROW(ExecuteEvents::ValidateEventData<PointerEventData>(ri2var::New<BaseEventData>(m_EventSystem)),
                 ri2var::Ri2VarExceptionWrapper);
}

// The event functions are objects: made once, passed to Execute like any other
// function of the role, and callable on their own.
std::vector<System::Object*> g_CalledHandlers;
// Takes the place of the normal click function and notes which handler it was given without
// calling it. The journal therefore stays empty, and the pointers, cast to System::Object, can be
// compared with the components themselves.
void RecordHandler(IPointerClickHandler* handler, BaseEventData*)
{
    g_CalledHandlers.push_back(reinterpret_cast<System::Object*>(handler));
}

TEST_F(UIEventTest, EventFunctionsAreSharedObjectsThatExecuteCalls)
{
    // Two calls give the same pointer, so callers may compare or keep the function object and no
    // new delegate is made per event.
    EXPECT_EQ(ExecuteEvents::get_pointerClickHandler(), ExecuteEvents::get_pointerClickHandler());
    // The submit and cancel functions have different delegate types, hence the casts to void* to
    // make them comparable.
    EXPECT_NE(static_cast<void*>(ExecuteEvents::get_submitHandler()),
              static_cast<void*>(ExecuteEvents::get_cancelHandler()));

    GameObject& target = MakeObject("target");
    ClickLogger* first = With<ClickLogger>(target);
    ClickLogger* second = With<ClickLogger>(target);
    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    // This vector is a global and keeps its contents between tests, so it is emptied before it is
    // used.
    g_CalledHandlers.clear();
    auto* recorder = ri2var::MakeDelegate<ExecuteEvents::EventFunction<IPointerClickHandler>, &RecordHandler>();
    EXPECT_TRUE(ExecuteEvents::Execute(Managed(target), data, recorder));
    // Handlers on one object run in the order the components were added, first and then second.
    EXPECT_EQ(g_CalledHandlers, (std::vector<System::Object*>{first, second}));
    EXPECT_TRUE(Journal().empty());

    // The shared function checks the data's kind before the handler sees it.
    auto* handler = reinterpret_cast<IPointerClickHandler*>(first);
    // BaseEventData is not a PointerEventData, so the shared function throws. The journal check at
    // the end, with its single entry, shows that this call did not get as far as the logger.
    EXPECT_THROW(ExecuteEvents::get_pointerClickHandler()->Invoke(handler, ri2var::New<BaseEventData>(m_EventSystem)),
                 ri2var::Ri2VarExceptionWrapper);
    ExecuteEvents::get_pointerClickHandler()->Invoke(handler, data);
    EXPECT_EQ(Journal(), Strings{"target:click 0"});
}

// The child has no handler, so dispatch climbs to the parent, runs its handler and returns that
// object. The grandparent also has a click handler, but the climb has ended by then and its logger
// stays silent.
TEST_F(UIEventTest, HierarchyDispatchStopsAtTheNearestLevelWithHandlers)
{
    GameObject& grandparent = MakeObject("grandparent");
    GameObject& parent = MakeObject("parent", grandparent.GetTransform());
    GameObject& child = MakeObject("child", parent.GetTransform());
    With<ClickLogger>(grandparent);
    With<ClickLogger>(parent);
    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(Managed(child), data, ExecuteEvents::get_pointerClickHandler()),
              Managed(parent));
    EXPECT_EQ(Journal(), Strings{"parent:click 0"});
    // Null is an accepted starting object for the search and gives null back, not an exception.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(nullptr), nullptr);
}

// Selecting the second object first deselects the first one, whose handler then tries to select
// the third while the change is still under way. That nested call is refused and logged, so the
// second object ends up selected and the third logger hears nothing.
TEST_F(UIEventTest, SelectionChangesFromSelectionHandlersAreRefused)
{
    GameObject& first = MakeObject("first");
    GameObject& second = MakeObject("second");
    GameObject& third = MakeObject("third");
    SelectLogger* firstLogger = With<SelectLogger>(first);
    With<SelectLogger>(second);
    With<SelectLogger>(third);
    m_EventSystem->SetSelectedGameObject(Managed(first));
    // This is set after the first selection so that the nested attempt is made during the change
    // under test. The journal is cleared next to drop the entry of that first selection.
    firstLogger->m_SelectOnDeselect = Managed(third);
    Journal().clear();
    LogCapture log;

    m_EventSystem->SetSelectedGameObject(Managed(second));
    EXPECT_EQ(Journal(), (Strings{"first:deselect", "second:select"}));
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), Managed(second));
    // One message names the third object: the refused selection is reported, not silently dropped.
    EXPECT_EQ(log.CountContaining("third"), 1u);

    // The same object again sends nothing.
    Journal().clear();
    m_EventSystem->SetSelectedGameObject(Managed(second));
    EXPECT_TRUE(Journal().empty());
}

// Damaged data can leave an input module without the event system beside it:
// enabling it raises NullReferenceException, which is logged, and the working
// event system goes on.
TEST_F(UIEventTest, AnInputModuleWithoutItsEventSystemFailsToEnableWithNullReferenceException)
{
    GameObject& lone = MakeObject("LoneModule");
    LogCapture log;
    Add<StandaloneInputModule>(lone);
    // The exception raised while enabling is caught and logged once; it does not escape from Add,
    // and the test goes on.
    EXPECT_EQ(log.CountContaining("NullReferenceException"), 1u);
    // An ordinary frame still runs with the failed module in the scene, and the fixture's event
    // system stays current.
    Frame();
    EXPECT_EQ(EventSystem::get_current(), m_EventSystem);
}

// A second event system with its own module is added, but the one enabled first stays current. The
// other does no update work, which shows in its current module staying null after a frame.
TEST_F(UIEventTest, OnlyTheFirstEventSystemRunsAndActivationRunsNoProcess)
{
    GameObject& otherObject = MakeObject("OtherEventSystem");
    auto* other = With<EventSystem>(otherObject);
    With<StandaloneInputModule>(otherObject);
    EXPECT_EQ(EventSystem::get_current(), m_EventSystem);

    GameObject& selected = MakeObject("selected");
    With<SelectLogger>(selected);
    m_EventSystem->SetSelectedGameObject(Managed(selected));
    Journal().clear();
    Frame(); // activation: no Process
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(other->get_currentInputModule(), nullptr);
    // The module became active in the frame before, so this is the first one in which it
    // processes, and the selected object gets its update event once.
    Frame();
    EXPECT_EQ(Journal(), Strings{"selected:updateSelected"});
}

// ---- Sorting ----

TEST_F(UIEventTest, HitsOfOneRaycasterSortByDepthThenDistanceThenIndex)
{
    // The raycaster made in SetUp is the first in the manager's list. Giving the same module to
    // both hits of a pair keeps differences between raycasters out of the comparison.
    auto* raycaster = reinterpret_cast<BaseRaycaster*>(RaycasterManager::GetRaycasters()->get_Item(0));
    auto hit = [&](int32_t depth, float distance, float index)
    {
        RaycastResult result{};
        result.module = raycaster;
        result.depth = depth;
        result.distance = distance;
        result.index = index;
        return result;
    };
    // A negative result puts the left hit first. Depth 2 beats depth 1 although its distance is 9
    // against 0. At equal depth, distance 1 beats 2 although its index is 5 against 0. With both
    // equal, index 0 beats 1, and swapping the arguments turns the sign round.
    EXPECT_LT(EventSystem::RaycastComparer(hit(2, 9, 5), hit(1, 0, 0)), 0);
    EXPECT_LT(EventSystem::RaycastComparer(hit(1, 1, 5), hit(1, 2, 0)), 0);
    EXPECT_LT(EventSystem::RaycastComparer(hit(1, 1, 0), hit(1, 1, 1)), 0);
    EXPECT_GT(EventSystem::RaycastComparer(hit(1, 1, 1), hit(1, 1, 0)), 0);
}

// The press setter keeps the object it replaces; the event cameras come from the
// raycasts' modules, and a module that is gone gives none.
TEST_F(UIEventTest, PointerDataKeepsTheFormerPressAndAskNoGoneRaycasterForItsCamera)
{
    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    RovedEngine::GameObject* first = Managed(MakeObject("first"));
    data->set_pointerPress(first);
    // Setting the object that is already pressed has to return early; otherwise lastPress would
    // become the current press itself and the former one would be lost.
    data->set_pointerPress(first);
    EXPECT_EQ(data->lastPress, nullptr) << "the same object again changes nothing";
    // Clearing the press moves the old object to lastPress, so it can still be read after a
    // release.
    data->set_pointerPress(nullptr);
    EXPECT_EQ(data->lastPress, first);
    EXPECT_EQ(data->get_pointerPress(), nullptr);

    EXPECT_EQ(data->get_pressEventCamera(), nullptr);
    GameObject& other = MakeCanvasObject("Other");
    data->pointerCurrentRaycast.module = Add<GraphicRaycaster>(other);
    // The raycast result still refers to the raycaster after its object is destroyed. The camera
    // getter has to notice that the component is gone and return null instead of calling into it.
    DestroyNow(other);
    EXPECT_EQ(data->get_enterEventCamera(), nullptr);
}

// Five elements share one rectangle, so the point alone cannot tell them apart. Later siblings are
// drawn over earlier ones, which makes "front" the first result; "off" is no raycast target and
// "hidden" is inactive, so both are left out.
TEST_F(UIEventTest, TheGraphicRaycasterReturnsDrawnTargetsFrontMostFirst)
{
    Element("back", *m_Canvas, 0, 0, 400, 400);
    Element("middle", *m_Canvas, 0, 0, 400, 400);
    Element("front", *m_Canvas, 0, 0, 400, 400);
    GameObject& off = Element("off", *m_Canvas, 0, 0, 400, 400);
    RovedEngine::Component* offImage = Managed(off)->GetComponent<RawImage>().Get();
    reinterpret_cast<RawImage*>(offImage)->set_raycastTarget(false);
    GameObject& hidden = Element("hidden", *m_Canvas, 0, 0, 400, 400);
    // The canvas is rendered while "hidden" is still active, so that element has had a depth, and
    // switching it off afterwards must take it out of the hits.
    RenderCanvases();
    hidden.SetActive(false); // not drawn any more: depth -1

    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    data->position = RovedEngine::Vector2{100, 100};
    auto* results = ri2var::New<List<RaycastResult>>();
    m_EventSystem->RaycastAll(data, results);
    Strings names;
    std::vector<float> indices;
    for (RaycastResult& result : *results)
    {
        names.push_back(Utf8(result.m_GameObject->get_name()));
        indices.push_back(result.index);
    }
    EXPECT_EQ(names, (Strings{"front", "middle", "back"}));
    // RaycastAll numbers the hits of this raycaster from 0 in the order it found them, and the
    // comparer uses that index as the last tie-break.
    EXPECT_EQ(indices, (std::vector<float>{0, 1, 2}));

    // Outside the screen nothing is hit.
    data->position = RovedEngine::Vector2{-5, 100};
    // The list still holds three hits from the call before, so a count of 0 also shows that
    // RaycastAll empties it first.
    m_EventSystem->RaycastAll(data, results);
    EXPECT_EQ(results->get_Count(), 0);
}

// "inside" lies under the canvas group and "beside" next to it, both covering the same area.
// "beside" is the later sibling and so comes first while both can be hit.
TEST_F(UIEventTest, AGroupThatStopsBlockingRaycastsHidesItsElementsFromEveryPoint)
{
    GameObject& group = MakeRectObject("group", *m_Canvas, 0, 0, 400, 400);
    auto& canvasGroup = AddComponent<UI::CanvasGroup>(group);
    Element("inside", group, 0, 0, 400, 400);
    Element("beside", *m_Canvas, 0, 0, 400, 400);
    RenderCanvases();
    auto hitNames = [this](float x, float y)
    {
        auto* data = ri2var::New<PointerEventData>(m_EventSystem);
        data->position = RovedEngine::Vector2{x, y};
        auto* results = ri2var::New<List<RaycastResult>>();
        m_EventSystem->RaycastAll(data, results);
        Strings names;
        for (RaycastResult& result : *results)
            names.push_back(Utf8(result.m_GameObject->get_name()));
        return names;
    };
    // Several points are tried because the group's setting must take the element out everywhere,
    // not just at one place in its rectangle.
    const std::pair<float, float> points[] = {{100, 100}, {5, 190}, {199, 1}};
    for (auto [x, y] : points)
        EXPECT_EQ(hitNames(x, y), (Strings{"beside", "inside"}));

    // No canvas is rendered between this change and the next raycasts, so the group's new setting
    // has to take effect without waiting for another frame.
    canvasGroup.SetBlocksRaycasts(false);
    for (auto [x, y] : points)
        EXPECT_EQ(hitNames(x, y), (Strings{"beside"}));
}

// Two colliders the fake physics reports, far first.
std::vector<RovedEngine::Collider*> gColliders;
// Replaces the engine's 3D query and ignores ray, range and mask. Entry 0 of gColliders gets
// distance 5 and entry 1 distance 2, so the array arrives in the wrong order on purpose. The
// caller must have put two entries into gColliders.
ri2var::Array<RovedEngine::RaycastHit>* TwoHits(RovedEngine::Vector3*, RovedEngine::Vector3*, float, int32_t,
                                                RovedEngine::QueryTriggerInteraction)
{
    auto* hits = ri2var::NewArray<RovedEngine::RaycastHit>(2);
    const float distances[] = {5, 2};
    for (int i = 0; i < 2; ++i)
    {
        hits->Data()[i].distance = distances[i];
        hits->Data()[i].m_Collider = gColliders[size_t(i)];
    }
    return hits;
}

TEST_F(UIEventTest, PhysicsHitsComeNearestFirst)
{
    GameObject& cameraObject = MakeObject("Camera");
    AddComponent<Camera>(cameraObject);
    auto* raycaster = Add<PhysicsRaycaster>(cameraObject);
    // Any component stands for a collider: the raycaster reads only its game object.
    gColliders.clear();
    // The order matters: "far" takes index 0 and with it distance 5, "near" takes index 1 and
    // distance 2.
    for (const char* name : {"far", "near"})
        gColliders.push_back(
            reinterpret_cast<RovedEngine::Collider*>(GetOrCreateScriptingWrapper(MakeObject(name).GetTransform())));
    RovedEngine::PhysicsCalls::INTERNAL_CALL_RaycastAll.cell = &TwoHits;
    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    data->position = RovedEngine::Vector2{100, 100};
    auto* results = ri2var::New<List<RaycastResult>>();
    raycaster->Raycast(data, results);
    // The fake is removed before the first assertion. A failing ASSERT returns from the test at
    // once and would otherwise leave the function in place for later tests.
    RovedEngine::PhysicsCalls::INTERNAL_CALL_RaycastAll.cell = nullptr;
    ASSERT_EQ(results->get_Count(), 2);
    EXPECT_EQ(Utf8(results->get_Item(0).m_GameObject->get_name()), "near");
    EXPECT_EQ(results->get_Item(0).distance, 2.0f);
    // The indices follow the sorted order, not the order in which physics reported the hits:
    // "near" was second in the array and gets 0.
    EXPECT_EQ(results->get_Item(0).index, 0.0f);
    EXPECT_EQ(Utf8(results->get_Item(1).m_GameObject->get_name()), "far");
    EXPECT_EQ(results->get_Item(1).index, 1.0f);

    // Without a physics module the engine's answer is no hit.
    results->Clear();
    raycaster->Raycast(data, results);
    EXPECT_EQ(results->get_Count(), 0);
}

// ---- Graphic raycaster with a camera ----

// A world-space canvas 40 units wide, 10 units in front of a camera at the origin,
// covered by one drawn element; physics answers as a test collider lets it.
class WorldRaycastTest : public UIEventTest
{
protected:
    // The one collider the fake physics knows, on this layer; a negative distance
    // or fraction leaves that kind of physics without it.
    static inline constexpr int32_t kBlockerLayer = 8;
    // The fakes are plain functions without a fixture pointer, so what they answer is kept in
    // statics. These outlive a test, which is why SetUp puts them back to "no collider".
    static inline float s_Distance3D = -1;
    static inline float s_Fraction2D = -1;
    // Counts queries of both kinds, misses included, so a test can show that physics was not asked
    // at all.
    static inline int s_PhysicsQueries = 0;

    void SetUp() override
    {
        UIEventTest::SetUp();
        s_Distance3D = s_Fraction2D = -1;
        s_PhysicsQueries = 0;
        // Any component stands for the collider: the raycaster only asks whether one was hit.
        sBlocker =
            reinterpret_cast<RovedEngine::Collider*>(GetOrCreateScriptingWrapper(MakeObject("blocker").GetTransform()));
        RovedEngine::PhysicsCalls::INTERNAL_CALL_Internal_Raycast.cell = &Raycast3D;
        RovedEngine::Physics2DCalls::INTERNAL_CALL_Internal_Raycast.cell = &Raycast2D;

        GameObject& cameraObject = MakeObject("Camera");
        m_Camera = &AddComponent<Camera>(cameraObject);
        // The object stays inactive until render mode and camera are set, so the canvas is first
        // enabled as a finished world-space canvas.
        GameObject& world = MakeInactiveObject("World", nullptr, true);
        auto& canvas = AddComponent<UI::Canvas>(world);
        canvas.SetRenderMode(UI::Canvas::kWorld);
        canvas.SetCamera(m_Camera);
        world.SetActive(true);
        auto& rect = *static_cast<UI::RectTransform*>(world.GetTransform());
        rect.SetPosition(Vector3f(0, 0, 10));
        rect.SetSizeDelta(Vector2f(40, 40));
        m_Raycaster = Add<GraphicRaycaster>(world);
        m_Element = &Element("element", world, 20, 20, 40, 40);
        // With the pivot in its middle, the element's position (20, 20) is its centre, so a size
        // of 40 reaches from 0 to 40 on both axes. It also turns about that centre, which keeps it
        // 10 units from the camera when a test rotates it.
        static_cast<UI::RectTransform*>(m_Element->GetTransform())->SetPivot(Vector2f(0.5f, 0.5f));
    }
    // The query cells are global, so they are cleared here before the blocker's object goes away;
    // a later test would otherwise reach these fakes.
    void TearDown() override
    {
        RovedEngine::PhysicsCalls::INTERNAL_CALL_Internal_Raycast.cell = nullptr;
        RovedEngine::Physics2DCalls::INTERNAL_CALL_Internal_Raycast.cell = nullptr;
        sBlocker = nullptr;
        UIEventTest::TearDown();
    }

    // Reports the blocker when its distance is not negative, lies within the limit and bit 8 of
    // the mask is set. A mask of -1 has that bit, ~(1 << 8) has not. A collider at 15 is still
    // reported; deciding that it lies behind the element is left to the raycaster.
    static bool Raycast3D(RovedEngine::Vector3*, RovedEngine::Vector3*, RovedEngine::RaycastHit* hit, float limit,
                          int32_t mask, RovedEngine::QueryTriggerInteraction)
    {
        ++s_PhysicsQueries;
        if (s_Distance3D < 0 || s_Distance3D > limit || (mask & (1 << kBlockerLayer)) == 0)
            return false;
        hit->distance = s_Distance3D;
        hit->m_Collider = sBlocker;
        return true;
    }
    // The 2D query returns its answer through the hit alone. It is reset first, so a miss leaves a
    // null collider. Unlike the 3D fake it checks no range, since its position is given as a
    // fraction of the ray.
    static void Raycast2D(RovedEngine::Vector2*, RovedEngine::Vector2*, float, int32_t mask, float, float,
                          RovedEngine::RaycastHit2D* hit)
    {
        ++s_PhysicsQueries;
        *hit = RovedEngine::RaycastHit2D{};
        if (s_Fraction2D < 0 || (mask & (1 << kBlockerLayer)) == 0)
            return;
        hit->fraction = s_Fraction2D;
        hit->m_Collider = reinterpret_cast<RovedEngine::Collider2D*>(sBlocker);
    }

    // What the world canvas's raycaster reports at the screen point.
    List<RaycastResult>* Hits(float x, float y)
    {
        // Rendering before the cast lets changes a test has just made, such as a rotation or
        // viewport, reach the canvas. The raycaster is called directly, not through the event
        // system, so the overlay canvas's raycaster adds nothing to the new list.
        RenderCanvases();
        auto* data = ri2var::New<PointerEventData>(m_EventSystem);
        data->position = RovedEngine::Vector2{x, y};
        auto* results = ri2var::New<List<RaycastResult>>();
        m_Raycaster->Raycast(data, results);
        return results;
    }

    static inline RovedEngine::Collider* sBlocker = nullptr;
    Camera* m_Camera = nullptr;
    GraphicRaycaster* m_Raycaster = nullptr;
    GameObject* m_Element = nullptr;
};

TEST_F(WorldRaycastTest, AWorldGraphicIsHitWhereTheRayMeetsItsSurface)
{
    List<RaycastResult>* hits = Hits(500, 250);
    ASSERT_EQ(hits->get_Count(), 1);
    EXPECT_EQ(Utf8(hits->get_Item(0).m_GameObject->get_name()), "element");
    // The surface is 10 units from the camera and the ray starts on the near plane at 0.3, so the
    // distance is 10 - 0.3 = 9.7.
    EXPECT_NEAR(hits->get_Item(0).distance, 9.7f, 1e-4f);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(m_Raycaster->get_eventCamera()),
              GetOrCreateScriptingWrapper(m_Camera));
}

// Turned half round about y the element faces away from the camera.
TEST_F(WorldRaycastTest, AGraphicFacingAwayIsSkippedOnlyWhileReversedGraphicsAreIgnored)
{
    m_Element->GetTransform()->SetRotation(Quaternionf{0, 1, 0, 0});
    EXPECT_EQ(Hits(500, 250)->get_Count(), 0);
    // The same ray over the same turned element now gives a hit, so its facing was the reason for
    // the empty result before. The distance is still 9.7 because the element turned about its own
    // centre.
    m_Raycaster->set_ignoreReversedGraphics(false);
    List<RaycastResult>* hits = Hits(500, 250);
    ASSERT_EQ(hits->get_Count(), 1);
    EXPECT_NEAR(hits->get_Item(0).distance, 9.7f, 1e-4f);
}

// The element lies 10 units away; the far plane less the near one (999.7) is the
// distance physics searches, and a 2D hit's fraction is of that distance.
TEST_F(WorldRaycastTest, AColliderBeforeTheGraphicHidesItAsTheBlockingKindAndMaskSay)
{
    using Kind = GraphicRaycaster::BlockingObjects;
    // One setting of the raycaster together with what physics would answer. A distance or fraction
    // of -1 means no collider of that kind, and hit says whether the element should still be
    // reported.
    struct Case
    {
        const char* what;
        Kind kind;
        int32_t mask;
        float distance3D, fraction2D;
        bool hit;
    };
    // The element stands at 9.7. A 3D collider at 5 hides it and one at 15 does not. A 2D fraction
    // of 0.001 means 0.001 * 999.7, about 1.0, which hides it. In the last row 0.5 means about
    // 499.9, and since the 2D answer replaces the 3D distance of 5, the element stays visible.
    const Case cases[] = {
        {"no blocking kind", Kind::None, -1, 5, 0.001f, true},
        {"3D collider in front", Kind::Objects3D, -1, 5, -1, false},
        {"3D collider behind", Kind::Objects3D, -1, 15, -1, true},
        {"3D collider off the mask", Kind::Objects3D, ~(1 << kBlockerLayer), 5, -1, true},
        {"2D only sees no 3D collider", Kind::Objects2D, -1, 5, -1, true},
        {"2D collider in front", Kind::Objects2D, -1, -1, 0.001f, false},
        {"2D collider off the mask", Kind::Objects2D, 1, -1, 0.001f, true},
        {"all, 3D collider in front", Kind::All, -1, 5, -1, false},
        {"all, a far 2D hit overrides a near 3D one", Kind::All, -1, 5, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        m_Raycaster->set_blockingObjects(c.kind);
        // The mask is written straight to the field, and as both settings are replaced on each
        // pass, no row depends on the one before.
        m_Raycaster->m_BlockingMask = c.mask;
        s_Distance3D = c.distance3D;
        s_Fraction2D = c.fraction2D;
        EXPECT_EQ(Hits(500, 250)->get_Count(), c.hit ? 1 : 0) << c.what;
    }
}

TEST_F(WorldRaycastTest, AnOverlayCanvasNeverAsksPhysicsAndReportsNoDistance)
{
    // This is the raycaster SetUp put on the overlay canvas, not the world canvas's one held in
    // m_Raycaster.
    auto* overlay = reinterpret_cast<GraphicRaycaster*>(Managed(*m_Canvas)->GetComponent<GraphicRaycaster>().Get());
    overlay->set_blockingObjects(GraphicRaycaster::BlockingObjects::All);
    // Both colliders would lie very close to a camera, and blocking is set to All, so the hit
    // below can survive only if physics plays no part for an overlay canvas.
    s_Distance3D = 0.5f;
    s_Fraction2D = 0.0001f;
    Element("flat", *m_Canvas, 0, 0, 1000, 500);
    RenderCanvases();
    auto* data = ri2var::New<PointerEventData>(m_EventSystem);
    data->position = RovedEngine::Vector2{500, 250};
    auto* results = ri2var::New<List<RaycastResult>>();
    overlay->Raycast(data, results);
    ASSERT_EQ(results->get_Count(), 1);
    EXPECT_EQ(results->get_Item(0).distance, 0.0f);
    EXPECT_EQ(s_PhysicsQueries, 0);
}

// The camera draws into the screen's left half: a point in the right half is
// outside its viewport, though the element reaches there along the camera's rays.
TEST_F(WorldRaycastTest, APointOutsideTheCamerasViewportHitsNothing)
{
    // The screen is 1000 pixels wide, so the camera now covers x from 0 to 500. A point at 250 is
    // the middle of that part, while 600 falls at 1.2 of its width and is refused.
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_EQ(Hits(250, 250)->get_Count(), 1);
    EXPECT_EQ(Hits(600, 250)->get_Count(), 0);
    auto* reached = ri2var::New<List<Graphic*>>();
    // Calling the inner search directly goes round the viewport check and finds the element at the
    // same point. The empty result above therefore comes from that check and not from a ray that
    // misses.
    GraphicRaycaster::RaycastGraphics(m_Raycaster->get_canvas(), m_Raycaster->get_eventCamera(),
                                      RovedEngine::Vector2{600, 250}, reached);
    EXPECT_EQ(reached->get_Count(), 1);
}

// ---- Touches ----

TEST_F(UIEventTest, ATapSendsEnterDownUpClickExitAndEachTapCountsOne)
{
    // The button handles no drags, so the potential drag goes up to its parent panel, while enter,
    // down, up, click and exit reach the button. Exit follows the release because a lifted finger
    // is over nothing.
    GameObject& panel = Element("panel", *m_Canvas, 0, 0, 500, 500);
    With<DragLogger>(panel);
    GameObject& button = Element("button", panel, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();

    Frame({Finger(150, 150, kBegan)});
    Frame({Finger(150, 150, kEnded)});
    EXPECT_EQ(Journal(), (Strings{"button:enter", "button:down", "panel:initializePotentialDrag", "button:up",
                                  "button:click 1", "button:exit"}));

    Journal().clear();
    // The second tap comes a tenth of a second after the first and still counts one: touches do
    // not add up into multiple clicks here. Entry 4 is the click, after enter, down,
    // initializePotentialDrag and up.
    Frame({Finger(150, 150, kBegan)}, 0.05);
    Frame({Finger(150, 150, kEnded)}, 0.05);
    EXPECT_EQ(Journal().at(4), "button:click 1");
}

TEST_F(UIEventTest, ATouchThatBeginsAndEndsInOneFrameStillClicks)
{
    GameObject& button = Element("button", *m_Canvas, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();
    Frame({Finger(150, 150, kEnded)}); // new to the module: pressed and released at once
    EXPECT_EQ(Journal(), (Strings{"button:enter", "button:down", "button:up", "button:click 1", "button:exit"}));
}

TEST_F(UIEventTest, ARemoteTouchReachesNoElementWhileAFingerBesideItDoes)
{
    GameObject& button = Element("button", *m_Canvas, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();
    // The remote's touch has the position and phases of a proper tap, so its kind is the one thing
    // that keeps it from the button. The finger below uses another id and is new to the module.
    RovedEngine::Touch remote = Finger(150, 150, kBegan, 1);
    remote.m_Kind = 1; // a remote's touch surface
    Frame({remote});
    remote.m_Phase = kEnded;
    Frame({remote});
    EXPECT_TRUE(Journal().empty());

    // The same touch from a finger on the screen taps the button.
    Frame({Finger(150, 150, kBegan, 2)});
    Frame({Finger(150, 150, kEnded, 2)});
    // No object here handles drags, so there is no initializePotentialDrag entry and the click is
    // at index 3, after enter, down and up.
    EXPECT_EQ(Journal().at(3), "button:click 1");
}

// The threshold is inclusive: a move of 4 pixels leaves the press alone and one of 5 starts the
// drag. The panel then gets beginDrag, the button loses its press with an up, and only after that
// comes the first drag event. A press given up this way makes no click on release, though the
// finger is still over the button.
TEST_F(UIEventTest, MovingPastTheDragThresholdTurnsThePressIntoADrag)
{
    struct Case
    {
        float distance;
        Strings expected;
    };
    const Case cases[] = {
        {4, {}},
        {5, {"panel:beginDrag", "button:up", "panel:drag"}},
        {10, {"panel:beginDrag", "button:up", "panel:drag"}},
    };
    GameObject& panel = Element("panel", *m_Canvas, 0, 0, 500, 500);
    With<DragLogger>(panel);
    GameObject& button = Element("button", panel, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();
    int32_t finger = 0;
    for (const Case& c : cases)
    {
        // A new id for each case makes its touch a new pointer, so no press or drag state carries
        // over from the case before.
        ++finger;
        Frame({Finger(150, 150, kBegan, finger)});
        Journal().clear();
        Frame({Finger(150 + c.distance, 150, kMoved, finger)});
        EXPECT_EQ(Journal(), c.expected) << c.distance << " pixels";
        Journal().clear();
        Frame({Finger(150 + c.distance, 150, kEnded, finger)});
        const Strings& release = Journal();
        // The release also brings other entries that differ between a press and a drag, so the
        // click is looked for instead of comparing the whole list.
        const bool clicked = std::find(release.begin(), release.end(), "button:click 1") != release.end();
        EXPECT_EQ(clicked, c.expected.empty()) << c.distance << " pixels";
    }
}

TEST_F(UIEventTest, ASteadyDragFrameOfAScrollViewTakesNoHeapBlock)
{
    // The default scroll view (200 x 200, content 300 high, a vertical bar) centred
    // at (500, 250) with three buttons in its content.
    DefaultControls::Resources resources{};
    RovedEngine::GameObject* root = DefaultControls::CreateScrollView(resources);
    auto* rect = root->GetComponent<RovedEngine::RectTransform>().Get();
    // False keeps the local layout instead of the world position. The anchors are then moved to
    // the canvas's lower left corner, which makes the anchored position (500, 250) count from
    // there.
    rect->SetParent(
        reinterpret_cast<RovedEngine::RectTransform*>(GetOrCreateScriptingWrapper(m_Canvas->GetTransform())), false);
    rect->set_anchorMin(RovedEngine::Vector2{0, 0});
    rect->set_anchorMax(RovedEngine::Vector2{0, 0});
    rect->set_anchoredPosition(RovedEngine::Vector2{500, 250});
    auto* scroll = root->GetComponent<ScrollRect>().Get();
    for (int32_t i = 0; i < 3; ++i)
        DefaultControls::CreateButton(resources)->GetComponent<RovedEngine::RectTransform>()->SetParent(
            scroll->get_content(), false);
    Activate();

    // The finger's one touch is handed over from the stack: the frame makes no list of its own.
    float y = 250;
    Frame({Finger(500, y, kBegan)});
    auto move = [&]
    {
        y += 4;
        const RovedEngine::Touch finger = Finger(500, y, kMoved);
        // Frame takes a vector, whose heap block would be counted against the measured frame, so
        // this path passes a pointer to a local touch and repeats Frame's steps by hand.
        m_Touches.Set(&finger, 1);
        RenderCanvases();
        RunFrame(0.1);
    };
    // At 4 pixels a frame, the first move stays below the threshold of 5 and the second, 8 pixels
    // from the press, begins the drag. The frames after that let one-time allocations happen
    // before anything is measured.
    for (int32_t frame = 0; frame < 5; ++frame) // past the threshold, then dragging
        move();
    const float contentBefore = scroll->get_content()->get_anchoredPosition().y;
    const float barBefore = scroll->get_verticalScrollbar()->get_value();
    // The counters are read after the positions, directly before the move, so the getters above do
    // not add to the count. Both are per thread, which keeps the work of other threads out of it.
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    move();
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - engineBefore, 0u);
    EXPECT_EQ(ri2var::ThreadManagedAllocationCount() - managedBefore, 0);
    // Without these two checks a frame that did nothing would also pass. The finger went up 4
    // pixels and so did the content, and the bar's value changed with it.
    EXPECT_EQ(scroll->get_content()->get_anchoredPosition().y, contentBefore + 4) << "the frame dragged the content";
    EXPECT_NE(scroll->get_verticalScrollbar()->get_value(), barBefore) << "and rebuilt the bar's handle";
    Frame({Finger(500, y, kEnded)});
}

// ---- Mouse and navigation ----

TEST_F(UIEventTest, MouseClicksInTheMultiClickWindowCountUp)
{
    UITests::Mouse().present = true;
    UITests::Mouse().position = RovedEngine::Vector3{150, 150, 0};
    GameObject& button = Element("button", *m_Canvas, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();
    // Down and up are set together, so one frame holds a full click. They are reset afterwards
    // because the fake keeps its values until a test changes them.
    auto click = [&](double secondsBefore)
    {
        UITests::Mouse().down = UITests::Mouse().up = true;
        Frame({}, secondsBefore);
        UITests::Mouse().down = UITests::Mouse().up = false;
    };
    // The second click comes 0.2 s after the first and counts two. The third comes 0.35 s after
    // the second, outside the window, so the count starts again at one.
    click(0.1);
    click(0.2);
    click(0.35);
    Strings clicks;
    // rfind with position 0 can match at the start alone, so this is a test for the prefix.
    for (const std::string& entry : Journal())
        if (entry.rfind("button:click", 0) == 0)
            clicks.push_back(entry);
    EXPECT_EQ(clicks, (Strings{"button:click 1", "button:click 2", "button:click 1"}));
}

// A locked cursor points nowhere: the mouse data stands at (-1, -1) without moving,
// and a click where the pointer would be reaches nothing.
TEST_F(UIEventTest, ALockedCursorPointsNowhereAndClicksNothing)
{
    UITests::Mouse().present = true;
    UITests::Mouse().position = RovedEngine::Vector3{150, 150, 0};
    GameObject& button = Element("button", *m_Canvas, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();
    UITests::Mouse().cursorLocked = true;
    // The mouse moves by 10 pixels while locked, so a module that still read its position would
    // show a delta or click the button, which covers this point too.
    UITests::Mouse().position = RovedEngine::Vector3{160, 150, 0};
    UITests::Mouse().down = UITests::Mouse().up = true;
    Frame();
    UITests::Mouse().down = UITests::Mouse().up = false;
    PointerEventData* left = m_Module->GetLastPointerEventData(-1);
    // An assertion that stops the test, because the pointer is dereferenced in the lines that
    // follow.
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->position.x, -1);
    EXPECT_EQ(left->position.y, -1);
    EXPECT_EQ(left->delta.x, 0);
    EXPECT_EQ(left->delta.y, 0);
    for (const std::string& entry : Journal())
        EXPECT_NE(entry.rfind("button:click", 0), 0u) << entry;
}

// Without touch support the touch-only module is supported only when forced; it
// then makes a finger of the left mouse button, and a free mouse touches nothing.
TEST_F(UIEventTest, WithoutTouchSupportTheTouchModuleTurnsAMouseClickIntoATap)
{
    UITests::FakeNoTouchSupport();
    // Both modules sit on the same object, and the standalone one has to be out of the way for the
    // event system to choose the touch module.
    m_Module->set_enabled(false);
    auto* touchModule = With<TouchInputModule>(*m_EventObject);
    EXPECT_FALSE(touchModule->IsModuleSupported()) << "neither touches nor forced";
    touchModule->set_forceModuleActive(true);
    GameObject& button = Element("button", *m_Canvas, 100, 100, 200, 100);
    With<ClickLogger>(button);
    Activate();
    ASSERT_EQ(m_EventSystem->get_currentInputModule(), touchModule);

    // The button spans x from 100 to 300, so this path starts outside, crosses it at 150 and 250
    // and leaves it at 350. A module that tracked a hovering mouse would log an enter and an exit.
    for (float x : {50.0f, 150.0f, 250.0f, 350.0f})
    {
        UITests::Mouse().position = RovedEngine::Vector3{x, 150, 0};
        Frame();
    }
    EXPECT_EQ(Journal(), Strings{}) << "the button up, moving enters and leaves nothing";

    UITests::Mouse().position = RovedEngine::Vector3{150, 150, 0};
    // Down lasts for this frame alone, as the press, and the next frame has up as the release. The
    // module turns the two into a finger that begins and ends, which gives the same events as a
    // real tap.
    UITests::Mouse().down = UITests::Mouse().held = true;
    Frame();
    UITests::Mouse().down = UITests::Mouse().held = false;
    UITests::Mouse().up = true;
    Frame();
    UITests::Mouse().up = false;
    EXPECT_EQ(Journal(), (Strings{"button:enter", "button:down", "button:up", "button:click 1", "button:exit"}));
}

TEST_F(UIEventTest, AHeldAxisMovesAtOnceAfterTheDelayAndThenAtTheRate)
{
    // (0.5, 0.5) is about 0.71 long and counts as a move, (0.4, 0.4) is about 0.57 long and falls
    // into the dead zone. When both parts are equal the vertical one wins, hence Up; otherwise the
    // larger part decides, as -0.7 does for Left.
    EXPECT_EQ(BaseInputModule::DetermineMoveDirection(0.5f, 0.5f), MoveDirection::Up);
    EXPECT_EQ(BaseInputModule::DetermineMoveDirection(0.4f, 0.4f), MoveDirection::None);
    EXPECT_EQ(BaseInputModule::DetermineMoveDirection(-0.7f, 0.2f), MoveDirection::Left);

    GameObject& selected = MakeObject("selected");
    With<SelectLogger>(selected);
    m_EventSystem->SetSelectedGameObject(Managed(selected));
    Activate();

    // Seconds since the press of each frame; the axis goes down on the first.
    const double times[] = {0, 0.3, 0.51, 0.55, 0.62, 0.65};
    std::vector<double> moves;
    UITests::Mouse().horizontal = 1;
    double previous = 0;
    for (double time : times)
    {
        // The axis is held at 1 throughout, but the press itself is reported on the first frame
        // alone, as for a key that stays down.
        UITests::Mouse().horizontalDown = time == 0;
        Journal().clear();
        // The list holds times since the press, while Frame wants the step from the frame before,
        // so 0.51 after 0.3 becomes a step of 0.21.
        Frame({}, time == 0 ? 0.1 : time - previous);
        previous = time;
        for (const std::string& entry : Journal())
            if (entry == "selected:move 2")
                moves.push_back(time);
    }
    // At once, after the repeat delay (0.5 s), then at the repeat rate (0.1 s).
    EXPECT_EQ(moves, (std::vector<double>{0, 0.51, 0.62}));
}
// Scripts rename the axes and buttons the module reads: a held axis under
// another name moves nothing until the module is pointed back at it.
TEST_F(UIEventTest, TheModuleReadsTheAxisAndButtonNamesItIsGiven)
{
    // Scripts find accessors by name in the class's method table, so it is not enough that they
    // compile here; they must be listed there. The loop below asks for a getter and a setter for
    // each of the four names.
    const auto registered = [](const std::string& name) {
        for (const ri2var::Method* method : ri2var::ClassOf<StandaloneInputModule>()->methods)
            if (method->name == name)
                return true;
        return false;
    };
    for (const char* name : {"horizontalAxis", "verticalAxis", "submitButton", "cancelButton"})
        for (const std::string accessor : {"get_", "set_"})
            EXPECT_TRUE(registered(accessor + name)) << accessor << name;
    EXPECT_EQ(ri2var::StringToUTF8(m_Module->get_submitButton()), "Submit");
    EXPECT_EQ(ri2var::StringToUTF8(m_Module->get_cancelButton()), "Cancel");
    EXPECT_EQ(ri2var::StringToUTF8(m_Module->get_verticalAxis()), "Vertical");

    GameObject& selected = MakeObject("selected");
    With<SelectLogger>(selected);
    m_EventSystem->SetSelectedGameObject(Managed(selected));
    Activate();
    // Presses the axis for one frame, releases it for another and reports whether the selected
    // object was told to move. The release gives the next call a fresh press, and steps of 1.0 s
    // are longer than the repeat delay, so earlier moves cannot hold this one back.
    const auto moved = [&] {
        UITests::Mouse().horizontal = 1;
        UITests::Mouse().horizontalDown = true;
        Journal().clear();
        Frame({}, 1.0);
        UITests::Mouse().horizontal = 0;
        UITests::Mouse().horizontalDown = false;
        Frame({}, 1.0);
        for (const std::string& entry : Journal())
            if (entry == "selected:move 2")
                return true;
        return false;
    };
    // With both names changed, the held horizontal axis is no longer the one the module asks for,
    // and no move is sent.
    m_Module->set_horizontalAxis(ri2var::StringNew("Steer"));
    m_Module->set_verticalAxis(ri2var::StringNew("Climb"));
    EXPECT_FALSE(moved());
    // Only the horizontal name is put back. The move returns while the vertical axis is still
    // called "Climb", so the two names are read independently.
    m_Module->set_horizontalAxis(ri2var::StringNew("Horizontal"));
    EXPECT_EQ(ri2var::StringToUTF8(m_Module->get_horizontalAxis()), "Horizontal");
    EXPECT_TRUE(moved());
}
} // namespace

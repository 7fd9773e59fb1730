// Drop-downs (caption, opening, choosing, flipping inside the canvas, the blocker
// and the closing fade, a broken template), event triggers and the default
// control factory.

#include "Managed/Engine/Input/Input.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/EventTrigger.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Managed/UI/FakeUIInput.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;
using Strings = std::vector<std::string>;

namespace
{
// Drives drop-downs, event triggers and default controls through their own calls and handlers,
// then checks state, selection and raised events. Callbacks are free functions that append to the
// two journals declared here, and SetUp empties both for each fixture test. Most drop-down tests
// build theirs with MakeABC, open it with Click and read the open list through Item or ListRect.
// Closing takes time, so a test has to run frames before it can expect the list to be gone.
std::vector<int32_t> gDropdownChosen;
Strings gTriggered;
void DropdownChosen(int32_t value)
{
    // Keeps every raised value in order, so a test sees how often the event fired as well as what
    // it carried.
    gDropdownChosen.push_back(value);
}
// Two separate callbacks with different marks let the journal show both that each entry ran and in
// which order.
void FirstEntry(BaseEventData*)
{
    gTriggered.push_back("first");
}
void SecondEntry(BaseEventData*)
{
    gTriggered.push_back("second");
}

class UIDropdownTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        gDropdownChosen.clear();
        gTriggered.clear();
        m_Canvas = &MakeCanvasObject("Canvas");
        Add<GraphicRaycaster>(*m_Canvas);
        m_EventObject = &MakeObject("EventSystem");
        // Needed before any click: the pointer events are built on it, and the tests read the
        // selected object from it.
        m_EventSystem = Add<EventSystem>(*m_EventObject);
    }
    void TearDown() override
    {
        UITests::RemoveFakeMouse();
        // The current event system is static state, so it is reset before the base teardown and
        // does not carry over into the next test.
        EventSystem::set_current(nullptr);
        UITest::TearDown();
    }
    // The canvas is the 1000 x 500 screen; the root's centre goes to (x, y).
    RE::GameObject* Place(RE::GameObject* root, float x, float y)
    {
        auto* rect = root->GetComponent<RE::RectTransform>().Get();
        // With false the rectangle keeps its local values instead of its world position, and the
        // anchors and position set next decide where it ends up.
        rect->SetParent(CodeCanvas(), false);
        // Both anchors sit in the canvas's lower left corner, so the anchored position is measured
        // from there: (990, 40) is 10 from the right edge and 40 above the bottom.
        rect->set_anchorMin(RE::Vector2{0, 0});
        rect->set_anchorMax(RE::Vector2{0, 0});
        rect->set_anchoredPosition(RE::Vector2{x, y});
        RunFrame(); // the rectangles below it follow their new parent
        return root;
    }
    Dropdown* MakeDropdown(float x = 500, float y = 400)
    {
        auto* dropdown = Place(DefaultControls::CreateDropdown(m_Resources), x, y)->GetComponent<Dropdown>().Get();
        // Attached to every drop-down made here, so all of them report into the same journal.
        dropdown->get_onValueChanged()->AddListener(
            ri2var::MakeDelegate<RE::EventCallbackN<int32_t>, &DropdownChosen>());
        return dropdown;
    }
    static std::string Caption(Dropdown* dropdown)
    {
        return ri2var::StringToUTF8(dropdown->get_captionText()->get_text());
    }
    // The items are those of the opened list, so this needs a click that opened it first.
    static Toggle* Item(Dropdown* dropdown, int32_t index) { return dropdown->m_Items->get_Item(index)->m_Toggle; }
    RE::RectTransform* ListRect(Dropdown* dropdown)
    {
        // Looks at the opened copy and not at the template, since the copy is what gets placed on
        // the canvas.
        return dropdown->m_ListInstance->GetComponent<RE::RectTransform>();
    }
    // A drop-down with the options A, B and C showing B, its event journal empty.
    Dropdown* MakeABC(float x = 500, float y = 400)
    {
        Dropdown* dropdown = MakeDropdown(x, y);
        // The default drop-down comes with three options of its own. Without this the list would
        // hold six.
        dropdown->ClearOptions();
        auto* texts = ri2var::New<System::Collections::Generic::List<System::String*>>();
        for (const char* text : {"A", "B", "C"})
            texts->Add(ri2var::StringNew(text));
        dropdown->AddOptions(texts);
        dropdown->set_value(1);
        // Setting the value above goes through the same event, so the journal is emptied last.
        gDropdownChosen.clear();
        return dropdown;
    }
    // A left click handed straight to the object's click handlers.
    void Click(RE::GameObject* target)
    {
        // No raycast takes part: the handlers run even if another object covers the target, and
        // the event carries no position.
        ExecuteEvents::Execute(target, ri2var::New<PointerEventData>(m_EventSystem),
                               ExecuteEvents::get_pointerClickHandler());
    }
    // Long enough for the closing fade and the list's delayed destruction.
    void LetTheListClose()
    {
        // Three frames of 0.1 add up to 0.3 seconds.
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame(0.1);
    }

    GameObject* m_Canvas = nullptr;
    GameObject* m_EventObject = nullptr;
    EventSystem* m_EventSystem = nullptr;
    // Value-initialised, so the controls are built without any resources supplied.
    DefaultControls::Resources m_Resources{};
};

// ---- Drop-down ----

TEST_F(UIDropdownTest, OpeningShowsTheValueAndChoosingAnItemSetsItOnceAndCloses)
{
    struct Case
    {
        int32_t picked;
        std::vector<int32_t> raised;
    };
    // With B (index 1) showing, picking C raises one event with 2. Picking B again raises none,
    // yet the list must close all the same.
    for (const Case& c : {Case{2, {2}}, Case{1, {}}})
    {
        Dropdown* dropdown = MakeABC();
        EXPECT_EQ(Caption(dropdown), "B");
        Click(dropdown->get_gameObject());
        // An assertion and not an expectation, because the lines below go through the list's
        // items.
        ASSERT_NE(dropdown->m_ListInstance, nullptr);
        ASSERT_EQ(dropdown->m_Items->get_Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Item(dropdown, i)->get_isOn(), i == 1) << i;
        // Opening also moves the selection to the item of the current value.
        EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), Item(dropdown, 1)->get_gameObject().Get());
        auto itemHeight = [&](int32_t i)
        { return Item(dropdown, i)->GetComponent<RE::RectTransform>()->get_anchoredPosition().y; };
        // Height grows upwards, so the item placed higher has the larger y.
        EXPECT_GT(itemHeight(0), itemHeight(1)) << "the first option is at the top";
        EXPECT_TRUE(gDropdownChosen.empty()) << "opening raises nothing";

        Click(Item(dropdown, c.picked)->get_gameObject());
        EXPECT_EQ(dropdown->get_value(), c.picked);
        EXPECT_EQ(gDropdownChosen, c.raised) << c.picked;
        // The blocker goes at once, while the list itself stays until its fade has run.
        EXPECT_EQ(dropdown->m_Blocker, nullptr) << "closing";
        LetTheListClose();
        EXPECT_EQ(dropdown->m_ListInstance, nullptr) << c.picked;
    }
}

TEST_F(UIDropdownTest, AValueBeyondTheOptionsStoresTheLastAndTheSameValueRaisesNothing)
{
    Dropdown* dropdown = MakeABC();
    // With three options the last index is 2, so 7 is stored as 2.
    dropdown->set_value(7);
    EXPECT_EQ(dropdown->get_value(), 2);
    EXPECT_EQ(Caption(dropdown), "C");
    dropdown->set_value(2);
    // One entry for two calls: the event carries the stored 2 and not the requested 7, and setting
    // 2 again is no change.
    EXPECT_EQ(gDropdownChosen, (std::vector<int32_t>{2}));
}

// Scripts make options with nothing, a text, a sprite or both.
TEST(UIDropdownOptions, AnOptionHasAConstructorForEachOfItsParts)
{
    // Collects the parameter types of each constructor from the class metadata, in the order they
    // are listed, so the comparison below fixes that order too.
    std::vector<std::vector<ri2var::Class*>> constructors;
    for (const ri2var::Method* method : ri2var::ClassOf<Dropdown::OptionData>()->methods)
    {
        // Instance constructors carry this name in .NET metadata.
        if (method->name != ".ctor")
            continue;
        std::vector<ri2var::Class*> parameters;
        for (const auto* parameter : method->parameters)
            parameters.push_back(parameter->klass);
        constructors.push_back(parameters);
    }
    ri2var::Class* text = ri2var::ClassOf<System::String>();
    ri2var::Class* sprite = ri2var::ClassOf<RE::Sprite>();
    EXPECT_EQ(constructors, (std::vector<std::vector<ri2var::Class*>>{{}, {text}, {sprite}, {text, sprite}}));
}

TEST_F(UIDropdownTest, AListLeavingTheCanvasFlipsOnlyOnTheAxesItLeavesBy)
{
    // The template's pivot starts at its top-left corner, so a flip shows on either axis.
    struct Case
    {
        float x, y;
        float pivotX, pivotY;
    };
    // With pivot (0, 1) the list extends right and down from its anchor point. At y = 40 it would
    // pass the bottom, so pivot y becomes 0 and it extends upwards. At x = 990 of 1000 it would
    // pass the right edge, so pivot x becomes 1.
    const std::vector<Case> cases = {
        {500, 400, 0, 1}, // inside
        {500, 40, 0, 0},  // below the canvas
        {990, 400, 1, 1}, // past its right edge
        {990, 40, 1, 0},  // both
    };
    for (const Case& c : cases)
    {
        Dropdown* dropdown = MakeABC(c.x, c.y);
        // Has to come before the click, because the list is created from the template when it
        // opens.
        dropdown->get_template()->set_pivot(RE::Vector2{0, 1});
        Click(dropdown->get_gameObject());
        ASSERT_NE(dropdown->m_ListInstance, nullptr);
        const RE::Vector2 pivot = ListRect(dropdown)->get_pivot();
        EXPECT_EQ((std::vector<float>{pivot.x, pivot.y}), (std::vector<float>{c.pivotX, c.pivotY}))
            << c.x << ", " << c.y;
    }
}

TEST_F(UIDropdownTest, TheBlockerClosesTheListAndAClickDuringTheFadeDoesNothing)
{
    Dropdown* dropdown = MakeABC();
    Click(dropdown->get_gameObject());
    // Kept to tell the list that is fading out from a newly made one.
    RE::GameObject* list = dropdown->m_ListInstance;
    ASSERT_NE(dropdown->m_Blocker, nullptr);

    Click(dropdown->m_Blocker);
    EXPECT_EQ(dropdown->m_Blocker, nullptr);
    // Closing gives the selection back to the drop-down.
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), dropdown->get_gameObject().Get());
    // Short enough that the fade is still going, so the next click lands in the middle of it.
    RunFrame(0.1);
    Click(dropdown->get_gameObject());
    EXPECT_EQ(dropdown->m_ListInstance, list) << "still the closing list";
    EXPECT_EQ(dropdown->m_Blocker, nullptr);
    LetTheListClose();
    EXPECT_EQ(dropdown->m_ListInstance, nullptr);
    // Closing through the blocker is not a choice and raises no event.
    EXPECT_TRUE(gDropdownChosen.empty());

    Click(dropdown->get_gameObject());
    EXPECT_NE(dropdown->m_ListInstance, nullptr) << "closed, it opens again";
}

TEST_F(UIDropdownTest, ATemplateWithoutAToggleLogsAndNeverOpens)
{
    Dropdown* dropdown = MakeABC();
    // The search includes inactive objects because the template is inactive. The toggle is removed
    // before the first opening, so that opening meets the broken template.
    RE::Object::DestroyImmediate(dropdown->get_template()->GetComponentInChildren<Toggle>(true).Get());
    LogCapture log;
    // The second try shows that a failed opening leaves the drop-down able to check and report
    // again.
    for (int32_t attempt = 0; attempt < 2; ++attempt)
    {
        Click(dropdown->get_gameObject());
        EXPECT_EQ(dropdown->m_ListInstance, nullptr);
        // A refused template must not be left visible on the canvas.
        EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    }
    EXPECT_EQ(log.CountContaining("The dropdown template is not valid. The template must have a child GameObject "
                                  "with a Toggle component serving as the item."),
              2u)
        << "once per attempt";
}

// ---- Event trigger ----

TEST_F(UIDropdownTest, EveryEntryOfTheRoleRunsAndATriggerTakesAPressWithoutOne)
{
    GameObject& parent = MakeRectObject("parent", *m_Canvas, 0, 0, 10, 10);
    GameObject& child = MakeRectObject("child", parent, 0, 0, 10, 10);
    // Sits above the trigger to reveal any event that gets past the child.
    Add<UITests::ClickLogger>(parent);
    auto* trigger = Add<EventTrigger>(child);
    EXPECT_EQ(trigger->get_triggers()->get_Count(), 0);
    using Callback = RE::EventCallbackN<BaseEventData*>;
    for (Callback* callback :
         {ri2var::MakeDelegate<Callback, &FirstEntry>(), ri2var::MakeDelegate<Callback, &SecondEntry>()})
    {
        auto* entry = ri2var::New<EventTrigger::Entry>();
        // A new entry already stands for a click, which is why no event type is set here.
        EXPECT_EQ(entry->eventID, EventTriggerType::PointerClick);
        entry->callback->AddListener(callback);
        trigger->get_triggers()->Add(entry);
    }
    auto* press = ri2var::New<PointerEventData>(m_EventSystem);
    // The test objects are native, while the event calls take the managed wrapper.
    auto* childObject = reinterpret_cast<RE::GameObject*>(GetOrCreateScriptingWrapper(&child));
    ExecuteEvents::ExecuteHierarchy(childObject, press, ExecuteEvents::get_pointerClickHandler());
    EXPECT_EQ(gTriggered, (Strings{"first", "second"}));
    UITests::Journal().clear();
    // The trigger has no entry for a press but still handles the event type, so the walk up the
    // hierarchy ends at the child and returns it.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(childObject, press, ExecuteEvents::get_pointerDownHandler()),
              childObject);
    EXPECT_TRUE(UITests::Journal().empty()) << "the press stops at the trigger";
}

// ---- Default controls ----

TEST_F(UIDropdownTest, TheDefaultScrollViewNarrowsItsViewportInPlay)
{
    RE::GameObject* root = DefaultControls::CreateScrollView(m_Resources);
    auto* rect = root->GetComponent<RE::RectTransform>().Get();
    EXPECT_EQ(rect->get_sizeDelta().x, 200);
    EXPECT_EQ(rect->get_sizeDelta().y, 200);
    auto* scroll = root->GetComponent<ScrollRect>().Get();
    auto* verticalRect = scroll->get_verticalScrollbar()->GetComponent<RE::RectTransform>().Get();
    EXPECT_EQ(verticalRect->get_parent(), rect);
    EXPECT_EQ(verticalRect->get_sizeDelta().x, 20) << "the thin height moved to x";
    // Content 300 high in a view 200 high needs vertical scrolling, which explains the scrollbar
    // states at the end.
    EXPECT_EQ(scroll->get_content()->get_sizeDelta().y, 300);

    Place(root, 500, 250);
    // Both the canvas pass and the frame update have to run before the scrollbars and the viewport
    // are read.
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        RenderCanvases();
        RunFrame();
    }
    // A negative size delta makes the viewport narrower than its anchors span. It gives up 17, a
    // little less than the scrollbar's width of 20.
    EXPECT_EQ(scroll->get_viewport()->get_sizeDelta().x, -17);
    EXPECT_TRUE(scroll->get_verticalScrollbar()->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(scroll->get_horizontalScrollbar()->get_gameObject()->get_activeSelf());
}

TEST_F(UIDropdownTest, TheDefaultDropdownComesInactiveWithThreeOptions)
{
    // Checked as built, without a canvas parent or a frame.
    RE::GameObject* root = DefaultControls::CreateDropdown(m_Resources);
    auto* dropdown = root->GetComponent<Dropdown>().Get();
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(dropdown->get_options()->get_Count(), 3);
    EXPECT_EQ(Caption(dropdown), "Option A");
    EXPECT_EQ(root->get_layer(), 0);

    RE::GameObject* field = DefaultControls::CreateInputField(m_Resources);
    // The placeholder is drawn at half opacity.
    EXPECT_FLOAT_EQ(field->GetComponent<InputField>()->get_placeholder()->get_color().a, 0.5f);
}
} // namespace

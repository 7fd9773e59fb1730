// Layout rebuild requests (the climb to the outermost group, one run per root and
// frame) and the size lookup with priorities.

#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

using namespace RovedEngine::UI;
using UITests::Journal;
using UITests::LayoutGroupProbe;
using UITests::LayoutProbe;
using Strings = std::vector<std::string>;

namespace
{
// Checks where layout rebuild requests end up and which of several elements on one rect supplies
// its preferred width. The fixture puts plain rects under a canvas, and the probes on them write
// to a journal shared by the tests. Pass empties that journal, triggers the canvases' pre-render
// step and returns what was written, so a result covers one pass and nothing before it.
class UILayoutTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Canvas = &MakeCanvasObject("Canvas");
    }
    GameObject& Rect(const char* name, GameObject& parent)
    {
        return MakeRectObject(name, parent, 0, 0, 100, 100, false);
    }
    static RovedEngine::RectTransform* Managed(GameObject& gameObject)
    {
        // The helpers build native objects while the rebuilder takes the scripting side's
        // transform, so the wrapper is fetched, or created on first use, and viewed as that type.
        return reinterpret_cast<RovedEngine::RectTransform*>(GetOrCreateScriptingWrapper(gameObject.GetTransform()));
    }
    static Strings Pass()
    {
        Journal().clear();
        RovedEngine::Canvas::SendWillRenderCanvases();
        return Journal();
    }
    GameObject* m_Canvas = nullptr;
};

TEST_F(UILayoutTest, RequestsClimbToTheOutermostActiveGroupAndRunOncePerFrame)
{
    GameObject& outer = Rect("outer", *m_Canvas);
    LayoutGroupProbe* outerGroup = Add<LayoutGroupProbe>(outer);
    GameObject& inner = Rect("inner", outer);
    Add<LayoutGroupProbe>(inner);
    GameObject& leaf1 = Rect("leaf1", inner);
    GameObject& leaf2 = Rect("leaf2", inner);
    Add<LayoutProbe>(leaf1);
    Add<LayoutProbe>(leaf2);
    // This pass uses up whatever adding the components has queued, so the next one answers to the
    // two explicit requests.
    Pass();

    LayoutRebuilder::MarkLayoutForRebuild(Managed(leaf1));
    LayoutRebuilder::MarkLayoutForRebuild(Managed(leaf2));
    // Both leaves climb through inner to outer, so two requests give one run. The horizontal step
    // goes down the whole tree, parent first, before the vertical step starts.
    EXPECT_EQ(Pass(), (Strings{"outer:setH", "inner:setH", "outer:setV", "inner:setV"}));

    // A disabled group does not count: the climb stops below it.
    outerGroup->set_enabled(false);
    LayoutRebuilder::MarkLayoutForRebuild(Managed(leaf1));
    EXPECT_EQ(Pass(), (Strings{"inner:setH", "inner:setV"}));
}

TEST_F(UILayoutTest, ARectWithoutControllerOrGroupAboveQueuesNothing)
{
    GameObject& lonely = Rect("lonely", *m_Canvas);
    Add<LayoutProbe>(lonely);
    Pass();
    LayoutRebuilder::MarkLayoutForRebuild(Managed(lonely));
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);
    EXPECT_TRUE(Pass().empty());
}

TEST_F(UILayoutTest, TheHighestPriorityThenTheLargestValueSuppliesASize)
{
    struct Element
    {
        // A negative width stands for a value that is not set, as the table's third row relies on.
        float minWidth;
        float preferredWidth;
        int32_t priority;
    };
    struct Case
    {
        std::vector<Element> elements;
        float preferred;
    };
    const Case cases[] = {
        {{{-1, 200, 0}, {-1, 50, 1}}, 50},  // priority 1 beats a larger value of priority 0
        {{{-1, 50, 1}, {-1, 70, 1}}, 70},   // equal priorities: the larger value
        {{{-1, -1, 2}, {-1, 30, 1}}, 30},   // -1 is not set: the next decides
        {{{80, 60, 0}}, 80},                // preferred is at least the minimum
        {{}, 0},                            // no element: the default
    };
    int index = 0;
    for (const Case& c : cases)
    {
        GameObject& rect = Rect(("rect" + std::to_string(index++)).c_str(), *m_Canvas);
        for (const Element& e : c.elements)
        {
            auto* probe = Add<LayoutProbe>(rect);
            probe->m_MinWidth = e.minWidth;
            probe->m_PreferredWidth = e.preferredWidth;
            probe->m_Priority = e.priority;
        }
        // The index has already been advanced here, so a failure in the first row is reported as
        // case 1.
        EXPECT_EQ(LayoutUtility::GetPreferredWidth(Managed(rect)), c.preferred) << "case " << index;
    }
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(nullptr), 0.0f);
}
} // namespace

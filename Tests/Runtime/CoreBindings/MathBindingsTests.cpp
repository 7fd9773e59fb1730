// The engine side of RovedEngine.LayerMask::NameToLayer (the tag manager's layer
// names, -1 for a name no layer has and when there is no tag manager) and of
// RovedEngine.Random (ranges drawn from the engine's global generator).

#include "Managed/Engine/BaseClasses/LayerMask.h"
#include "Managed/Engine/Utilities/Random.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Utilities/Random.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

using RovedEngine::LayerMask;

namespace
{
// Puts a tag manager of its own into the global slot for each test and afterwards restores what
// was there, so the layer names seen here do not depend on other tests.
class LayerNameBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        EnsureEngineClassesRegistered();
        m_Saved = GetManagerPtrBySlot(kTagManagerSlot);
        m_Tags = static_cast<TagManager*>(
            Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The defaults supply the layer "Default" at 0; "Characters" at 9 is added on top of them.
        m_Tags->ResetToDefaults();
        m_Tags->RegisterLayer(9, "Characters");
        SetManagerBySlot(kTagManagerSlot, m_Tags);
    }
    void TearDown() override
    {
        // The slot is restored before the manager is deleted, so it does not point to a deleted
        // object. This also undoes a test that emptied the slot.
        SetManagerBySlot(kTagManagerSlot, m_Saved);
        DeleteObject(m_Tags);
    }

    GameManager* m_Saved = nullptr;
    TagManager* m_Tags = nullptr;
};
} // namespace

TEST_F(LayerNameBindingTest, NamesAnswerTheirLayerAndUnknownOrMissingAnswerMinusOne)
{
    EXPECT_EQ(LayerMask::NameToLayer(ri2var::StringNew("Characters")), 9);
    EXPECT_EQ(LayerMask::NameToLayer(ri2var::StringNew("Default")), 0);
    EXPECT_EQ(LayerMask::NameToLayer(ri2var::StringNew("No Such Layer")), -1);
    SetManagerBySlot(kTagManagerSlot, nullptr);
    EXPECT_EQ(LayerMask::NameToLayer(ri2var::StringNew("Characters")), -1);
}

TEST(RandomBindingTest, RangesDrawFromTheGlobalGenerator)
{
    StartScriptingRuntimeForTests();
    // A copy of the generator's state: drawing from it predicts the binding's results without
    // moving the global generator.
    XorshiftRandom expected = GetGlobalRandom();
    EXPECT_EQ(RovedEngine::RandomCalls::Range(1.0f, 3.0f), RandomRange(expected, 1.0f, 3.0f));
    // The bounds are given high to low, and the binding has to treat them as the engine's function
    // does.
    EXPECT_EQ(RovedEngine::RandomCalls::RandomRangeInt(3, 0), RandomRangeInt(expected, 3, 0));
    EXPECT_EQ(RovedEngine::RandomCalls::RandomRangeInt(5, 5), 5); // no step drawn
    // Equal state after the calls shows that the bindings drew as many numbers as the copy did,
    // the range 5 to 5 included.
    EXPECT_EQ(GetGlobalRandom().w, expected.w);
}

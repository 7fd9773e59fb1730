#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputScripting.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
class InputScriptingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        m_Input = static_cast<InputManager*>(
            Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override { DeleteObject(m_Input); }

    InputManager* m_Input = nullptr;
};
} // namespace

TEST_F(InputScriptingTest, KeyCallsAcceptTheTableRangeOnly)
{
    m_Input->SetKeyState(569, true);
    m_Input->SetKeyState(1, true); // a code without a name is still a key
    EXPECT_EQ(true, InputScripting::GetKeyInt(*m_Input, 569));
    EXPECT_EQ(true, InputScripting::GetKeyDownInt(*m_Input, 1));
    EXPECT_EQ(false, InputScripting::GetKeyInt(*m_Input, 0));
    EXPECT_EQ(false, InputScripting::GetKeyInt(*m_Input, 568));
    m_Input->ResetInputAfterFrame();
    EXPECT_EQ(false, InputScripting::GetKeyDownInt(*m_Input, 569));

    for (int32_t key : {-1, 570, INT_MIN, INT_MAX})
    {
        EXPECT_FALSE(InputScripting::GetKeyInt(*m_Input, key).has_value()) << key;
        EXPECT_FALSE(InputScripting::GetKeyDownInt(*m_Input, key).has_value()) << key;
    }
}

TEST_F(InputScriptingTest, MouseButtonsAreTheSevenMouseKeys)
{
    m_Input->SetKeyState(StringToKey("mouse 6"), true);
    m_Input->SetKeyState(StringToKey("mouse 1"), true);
    m_Input->ResetInputAfterFrame();
    m_Input->SetKeyState(StringToKey("mouse 1"), false);

    EXPECT_EQ(true, InputScripting::GetMouseButton(*m_Input, 6));
    EXPECT_EQ(false, InputScripting::GetMouseButtonDown(*m_Input, 6));
    EXPECT_EQ(false, InputScripting::GetMouseButton(*m_Input, 1));
    EXPECT_EQ(true, InputScripting::GetMouseButtonUp(*m_Input, 1));
    EXPECT_EQ(false, InputScripting::GetMouseButton(*m_Input, 0));

    for (int32_t button : {-1, 7, 323})
    {
        EXPECT_FALSE(InputScripting::GetMouseButton(*m_Input, button).has_value()) << button;
        EXPECT_FALSE(InputScripting::GetMouseButtonDown(*m_Input, button).has_value()) << button;
        EXPECT_FALSE(InputScripting::GetMouseButtonUp(*m_Input, button).has_value()) << button;
    }
}

#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
struct NamedKey
{
    int32_t code;
    const char* name;
};

// At least one code from each rule of the table, with both ends of the ranges.
const NamedKey kNamedKeys[] = {
    {8, "backspace"},
    {9, "tab"},
    {12, "clear"},
    {13, "return"},
    {19, "pause"},
    {27, "escape"},
    {32, "space"},
    {33, "!"},
    {34, "\""},
    {36, "$"},
    {38, "&"},
    {39, "'"},
    {48, "0"},
    {57, "9"},
    {64, "@"},
    {91, "["},
    {92, "\\"},
    {96, "`"},
    {97, "a"},
    {122, "z"},
    {127, "delete"},
    {160, "world 0"},
    {255, "world 95"},
    {256, "[0]"},
    {265, "[9]"},
    {266, "[.]"},
    {270, "[+]"},
    {271, "enter"},
    {272, "equals"},
    {281, "page down"},
    {282, "f1"},
    {296, "f15"},
    {300, "numlock"},
    {303, "right shift"},
    {306, "left ctrl"},
    {308, "left alt"},
    {313, "alt gr"},
    {322, "undo"},
    {323, "mouse 0"},
    {329, "mouse 6"},
    {330, "joystick button 0"},
    {349, "joystick button 19"},
    {350, "joystick 1 button 0"},
    {369, "joystick 1 button 19"},
    {370, "joystick 2 button 0"},
    {553, "joystick 11 button 3"},
    {569, "joystick 11 button 19"},
};

// Restores whether the process-wide name map exists.
class KeyCodesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        if (m_WasBuilt)
            BuildKeyNameMap();
        else
            FreeKeyNameMap();
    }
    const bool m_WasBuilt = IsKeyNameMapBuilt();
};
} // namespace

TEST_F(KeyCodesTest, TableNamesEachRule)
{
    for (const NamedKey& key : kNamedKeys)
    {
        EXPECT_EQ(key.name, KeyToString(key.code)) << key.code;
        EXPECT_EQ(key.code, StringToKey(key.name)) << key.name;
    }
    for (int32_t unnamed : {0, 1, 7, 10, 28, 31, 37, 65, 90, 128, 159, 297, 299})
        EXPECT_EQ("", KeyToString(unnamed)) << unnamed;
}

TEST_F(KeyCodesTest, EveryNameIsUniqueAndFindsItsCodeWithAndWithoutTheMap)
{
    for (bool withMap : {false, true})
    {
        if (withMap)
            BuildKeyNameMap();
        else
            FreeKeyNameMap();
        ASSERT_EQ(withMap, IsKeyNameMapBuilt());

        std::set<std::string> names;
        for (int32_t code = 0; code < kKeyCodeCount; ++code)
        {
            const std::string name = KeyToString(code);
            if (name.empty())
                continue;
            EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
            EXPECT_EQ(code, StringToKey(name)) << name;
        }
        EXPECT_EQ(478u, names.size()); // the codes the table's rules name
    }
}

TEST_F(KeyCodesTest, MissesGiveNoKeyOrTheEmptyName)
{
    BuildKeyNameMap();
    BuildKeyNameMap(); // once per process: a second build keeps the map
    for (const char* name : {"", "Space", "SPACE", "Joystick Button 0", "mouse 7", "joystick 12 button 0", "f16"})
        EXPECT_EQ(kNoKey, StringToKey(name)) << name;
    for (int32_t code : {-1, 570, 571, INT32_MIN, INT32_MAX})
        EXPECT_EQ("", KeyToString(code)) << code;
}

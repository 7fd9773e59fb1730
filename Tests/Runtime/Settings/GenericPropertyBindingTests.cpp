// The property table through which animation curves reach plain component properties.

#include "Runtime/Settings/GenericPropertyBinding.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Checks a fixed-size table that files each animatable property under a hash of its name, next to
// its accessors and a type code. The two stubs exist for their addresses: the tests compare
// function pointers and do not call them. One test reads entries back by index, the other fills
// the table and tries one more.
float GetReceiveShadows(Object&)
{
    return 1.0f;
}
void SetReceiveShadows(Object&, float) {}
} // namespace

TEST(GenericPropertyBinding, PropertiesAreKeyedByTheCRC32OfTheirNameInRegistrationOrder)
{
    GenericPropertyBinding binding;
    ASSERT_TRUE(binding.RegisterProperty("m_ReceiveShadows", 100001, &GetReceiveShadows, &SetReceiveShadows));
    EXPECT_EQ(1, binding.GetCount());
    EXPECT_EQ(0x976279FFu, binding.GetKey(0)); // as zlib's crc32 computes it
    EXPECT_EQ(&GetReceiveShadows, binding.GetGetter(0));
    EXPECT_EQ(&SetReceiveShadows, binding.GetSetter(0));
    EXPECT_EQ(100001, binding.GetTypeCode(0));

    // Null accessors are accepted, and the new entry goes behind the first, whose index and key
    // stay the same.
    ASSERT_TRUE(binding.RegisterProperty("m_Enabled", 7, nullptr, nullptr));
    EXPECT_EQ(2, binding.GetCount());
    EXPECT_EQ(0x976279FFu, binding.GetKey(0));
    EXPECT_EQ(0xC50BCE51u, binding.GetKey(1));
    EXPECT_EQ(7, binding.GetTypeCode(1));
}

TEST(GenericPropertyBinding, ASeventeenthPropertyIsRefusedAndTheTableKeptAsItWas)
{
    GenericPropertyBinding binding;
    const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"};
    static_assert(std::size(names) == GenericPropertyBinding::kMaxProperties);
    // The index doubles as the type code, so slot 15 can be recognised afterwards.
    for (int i = 0; i < GenericPropertyBinding::kMaxProperties; ++i)
        ASSERT_TRUE(binding.RegisterProperty(names[i], i, nullptr, nullptr));
    LogCapture log;
    EXPECT_FALSE(binding.RegisterProperty("m_ReceiveShadows", 100001, &GetReceiveShadows, &SetReceiveShadows));
    EXPECT_TRUE(log.Contains("Can't register the animated property 'm_ReceiveShadows'"));
    EXPECT_EQ(GenericPropertyBinding::kMaxProperties, binding.GetCount());
    // Still 15 rather than 100001, so the refused call did not overwrite the last slot.
    EXPECT_EQ(15, binding.GetTypeCode(15));
}

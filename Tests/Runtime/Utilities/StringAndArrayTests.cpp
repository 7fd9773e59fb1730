/*
 * Checks the storage rules of two string types and a growable array: when text is held inline, how
 * large a heap block gets, which label is charged for it, and when borrowed memory is copied.
 * Exact capacities and byte counts are asserted, so a change of growth policy or inline size shows
 * up here. Several tests pass a container a pointer or reference into its own storage, which must
 * stay readable until the new contents are complete.
 */
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabeledString.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(EngineStringTest, InlineUpToTwentyTwoThenExactFitHeap)
{
    struct Case
    {
        size_t length;
        bool inlineText;
        size_t allocatedBytes;
    };
    // Heap blocks hold the text and its terminator, rounded up to a multiple of 16: 23 characters
    // need 24 bytes and get 32, 32 need 33 and get 48.
    for (Case c : {Case{0, true, 0}, Case{22, true, 0}, Case{23, false, 32}, Case{32, false, 48}})
    {
        std::string text(c.length, 'x');
        EngineString s(text.data(), text.size());
        EXPECT_EQ(c.inlineText, s.is_inline()) << c.length;
        EXPECT_EQ(c.allocatedBytes, s.allocated_bytes()) << c.length;
        EXPECT_EQ(text, s.str());
        EXPECT_EQ('\0', s.c_str()[c.length]);
    }
}

TEST(EngineStringTest, AppendGrowsGeometrically)
{
    EngineString twenty(std::string(20, 'a'));
    // The 30 characters and terminator would fit in 32 bytes; 48 shows that growth at least
    // doubles the old room instead of fitting exactly.
    twenty.Append("0123456789", 10);
    EXPECT_EQ(48u, twenty.allocated_bytes());
    EXPECT_EQ(47u, twenty.capacity());
    EXPECT_EQ(std::string(20, 'a') + "0123456789", twenty.str());

    EngineString full(std::string(22, 'b'));
    full += 'c';
    EXPECT_EQ(48u, full.allocated_bytes()); // max(23, 2 × 22) = 44 rounds to 48
}

TEST(EngineStringTest, ReserveCanMoveTheTextBackInline)
{
    EngineString s(std::string(40, 'z'));
    s.Assign("hello", 5);
    EXPECT_FALSE(s.is_inline());
    // Assigning shorter text keeps the heap block; reserve drops to what the current length needs,
    // and 5 characters fit inline.
    s.reserve(0);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ("hello", s);
}

TEST(EngineStringTest, HeapTextIsChargedToItsLabelAndReleased)
{
    const uint64_t before = LiveBytes(kMemString);
    {
        EngineString s(std::string(100, 'q'));
        EXPECT_GE(LiveBytes(kMemString), before + 100);
    }
    EXPECT_EQ(before, LiveBytes(kMemString));
}

TEST(EngineStringTest, AppendingItsOwnTextWhileGrowingKeepsTheText)
{
    EngineString s("abcdefghij");
    s.Append(s.data(), s.size());
    // The first append ends at 20 characters, still inline; this one needs 40 and moves to the
    // heap, so the source lies in the storage being left.
    s.Append(s.data(), s.size());
    EXPECT_EQ("abcdefghijabcdefghijabcdefghijabcdefghij", s);
    // The source is the last ten characters of the same string, equal to the ten replaced, so the
    // text must come out unchanged.
    s.replace(0, 10, s.view().substr(30));
    EXPECT_EQ("abcdefghijabcdefghijabcdefghijabcdefghij", s);
}

TEST(EngineStringTest, LengthBeyondTheMaximumIsAReportedLengthError)
{
    EngineString s("kept");
    ConsoleCapture console;
    LogCapture log;
    EXPECT_THROW(s.reserve(0x7FFFFFF0), std::length_error);
    // The length has to be rejected before the source is read, since "x" holds far fewer bytes
    // than claimed.
    EXPECT_THROW(s.Append("x", EngineString::kMaxLength + 1), std::length_error);
    EXPECT_THROW(s.substr(5), std::out_of_range);
    EXPECT_EQ(log.CountContaining("engine string too long"), 2u);
    EXPECT_EQ(log.CountContaining("engine string substr"), 1u);
    EXPECT_EQ("kept", s);
}

TEST(LabeledStringTest, SevenCharactersInlineEightOnTheHeapWithItsLabel)
{
    LabeledString s(kMemManager);
    s.assign("1234567", 7);
    EXPECT_TRUE(s.is_inline());
    // Measured while the text is still inline, so the increase below is the heap block: 8
    // characters and a terminator, with no rounding.
    const uint64_t before = LiveBytes(kMemManager);
    s.assign("12345678", 8);
    EXPECT_FALSE(s.is_inline());
    EXPECT_EQ(8u, s.capacity());
    EXPECT_EQ(9u, GetMemoryManager().GetAllocator(kMemManager)->GetBlockSize(s.data()));
    EXPECT_GE(LiveBytes(kMemManager), before + 9);
}

TEST(LabeledStringTest, AssigningASuffixOfItselfKeepsExactlyTheSuffix)
{
    LabeledString s("the quick brown fox", kMemString);
    // The source is characters 10 to 18 of the string's own buffer, so the old text may not be
    // released or cleared before the copy. Index 9 held a space, which the terminator must
    // replace.
    s.assign(s.data() + 10, 9);
    EXPECT_EQ("brown fox", s);
    EXPECT_EQ('\0', s.c_str()[9]);
}

TEST(LabeledStringTest, ViewIsCopiedBeforeAnyChange)
{
    char text[] = "viewed text that is long";
    LabeledString s = LabeledString::View(text, sizeof text - 1, kMemString);
    EXPECT_FALSE(s.owns_data());
    // A view borrows the caller's array, so the edit must go to an owned copy and leave that array
    // as it was.
    s.replace(0, 6, "seen", 4);
    EXPECT_EQ("seen text that is long", s);
    EXPECT_STREQ("viewed text that is long", text);
    EXPECT_TRUE(s.owns_data());
}

TEST(LabeledStringTest, ReplaceShorterAndLonger)
{
    LabeledString s("abcdef", kMemString);
    s.replace(1, 3, "X", 1);
    EXPECT_EQ("aXef", s);
    // Growing from 4 to 13 characters also passes the inline limit of 7, so the tail "ef" has to
    // survive the move to the heap.
    s.replace(1, 1, "0123456789", 10);
    EXPECT_EQ("a0123456789ef", s);
    s.replace(99, 1, "z", 1); // beyond the end: nothing
    EXPECT_EQ("a0123456789ef", s);
}

TEST(DynamicArrayTest, PushBackDoublesFromOne)
{
    dynamic_array<int> values;
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        values.push_back(i);
        capacities.push_back(values.capacity());
    }
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}), capacities);
    EXPECT_EQ(kMemDynamicArray, values.get_label());
}

TEST(DynamicArrayTest, ViewedMemoryIsCopiedOnGrowthAndNeverFreed)
{
    int viewed[3] = {1, 2, 3};
    {
        dynamic_array<int> values;
        values.assign_external(viewed, viewed + 3);
        EXPECT_FALSE(values.owns_data());
        // The view is full at 3 elements, so this push doubles to 6 in an owned block. The viewed
        // array is on the stack and must never reach the allocator.
        values.push_back(4);
        EXPECT_TRUE(values.owns_data());
        EXPECT_EQ(6u, values.capacity());
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), std::vector<int>(values.begin(), values.end()));
    }
    {
        dynamic_array<int> untouched;
        untouched.assign_external(viewed, viewed + 3); // destroyed before growth: frees nothing
    }
    EXPECT_EQ(1, viewed[0]);
}

TEST(DynamicArrayTest, InsertAndEraseKeepOrder)
{
    dynamic_array<std::string> words(kMemString);
    const std::string first[] = {"a", "d"};
    words.assign(std::begin(first), std::end(first));
    const std::string middle[] = {"b", "c"};
    words.insert(words.begin() + 1, std::begin(middle), std::end(middle));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), std::vector<std::string>(words.begin(), words.end()));
    words.erase(words.begin() + 1);
    EXPECT_EQ((std::vector<std::string>{"a", "c", "d"}), std::vector<std::string>(words.begin(), words.end()));
}

TEST(DynamicArrayTest, PushingAnElementOfItselfWhileGrowing)
{
    dynamic_array<std::string> words;
    words.push_back("first element long enough to live on the heap");
    // The array is full at capacity 1, so this push reallocates while its argument still refers to
    // an element in the old block.
    words.push_back(words[0]);
    EXPECT_EQ(words[0], words[1]);
}

TEST(DynamicArrayTest, BracedLabelMakesAnEmptyArrayWithThatLabel)
{
    // With a defaulted label on the list constructor this would be one element, 54.
    dynamic_array<uint8_t> bytes{kMemFile};
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(kMemFile, bytes.get_label());
    // Assigning a list replaces the elements but keeps the label chosen at construction.
    bytes = {1, 2, 3};
    EXPECT_EQ(3u, bytes.size());
    EXPECT_EQ(kMemFile, bytes.get_label());
}

// The object layouts the engine reads straight from memory.

#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ri2var;
using namespace RuntimeTests;

namespace
{
// Copies the bytes out instead of casting the pointer, so the read is valid at any offset and for
// any trivially copyable T, without alignment or aliasing trouble.
template <typename T> T ReadAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof value);
    return value;
}

class ObjectLayoutTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }
};
} // namespace

TEST_F(ObjectLayoutTest, HeaderStartsWithTheClassAndFieldsFollowIt)
{
    Animal* animal = New<Animal>(StringNew("Rex"), 4);
    EXPECT_EQ(ReadAt<Class*>(animal, 0), ClassOf<Animal>());
    const Field* name = ClassGetFieldFromName(ClassOf<Animal>(), "m_Name");
    const Field* legs = ClassGetFieldFromName(ClassOf<Animal>(), "m_Legs");
    // Field offsets count from the start of the object, header included, so they can be passed to
    // ReadAt as they are.
    EXPECT_EQ(name->offset, kObjectHeaderSize);
    EXPECT_EQ(ReadAt<System::String*>(animal, size_t(name->offset)), animal->m_Name);
    EXPECT_EQ(ReadAt<int32_t>(animal, size_t(legs->offset)), 4);
    // Value-type fields count the header too, as if boxed.
    const Field* y = ClassGetFieldFromName(ClassOf<Point>(), "y");
    // offsetof does not know of a header, so its size is added to compare with the recorded
    // offset.
    EXPECT_EQ(y->offset, kObjectHeaderSize + int32_t(offsetof(Point, y)));
}

TEST_F(ObjectLayoutTest, StringIsACountThenUtf16)
{
    System::String* string = StringNew("h\xC3\xA9!");
    // The text is four bytes of UTF-8 but three UTF-16 units, because the two bytes C3 A9 form one
    // character. The units follow the count at 20, 22 and 24. The terminator at 26 is present but
    // not counted.
    EXPECT_EQ(ReadAt<int32_t>(string, 16), 3);
    EXPECT_EQ(ReadAt<char16_t>(string, 20), u'h');
    EXPECT_EQ(ReadAt<char16_t>(string, 22), u'\u00E9');
    EXPECT_EQ(ReadAt<char16_t>(string, 24), u'!');
    EXPECT_EQ(ReadAt<char16_t>(string, 26), u'\0');
}

TEST_F(ObjectLayoutTest, ArrayHeaderIs32BytesWithTheCountInItsFourthWord)
{
    Array<int32_t>* numbers = NewArray<int32_t>(5);
    (*numbers)[4] = 77;
    EXPECT_EQ(ReadAt<Class*>(numbers, 0), ArrayClassGet(ClassOf<int32_t>()));
    // The count is the eight-byte word at bytes 24 to 31, and the elements begin at 32. Element 4
    // is therefore at 32 + 4 * 4 = 48.
    EXPECT_EQ(ReadAt<uint64_t>(numbers, 24), 5u);
    EXPECT_EQ(ReadAt<int32_t>(numbers, 32 + 4 * 4), 77);

    Array<Point>* points = NewArray<Point>(2);
    points->Data()[1] = Point{1.5f, 2.5f};
    EXPECT_EQ(ArrayClassGet(ClassOf<Point>())->elementSize, int32_t(sizeof(Point)));
    // Values lie in the array without headers of their own. With two four-byte floats in a Point,
    // y of element 1 is at 32 + 8 + 4 = 44.
    EXPECT_EQ(ReadAt<float>(points, 32 + sizeof(Point) + sizeof(float)), 2.5f);
}

TEST_F(ObjectLayoutTest, BoxedValueStartsAfterTheHeader)
{
    System::Object* boxed = Box(Point{3.0f, 4.0f});
    EXPECT_EQ(ObjectGetClass(boxed), ClassOf<Point>());
    // The value begins right after the 16-byte header, so x is at 16 and y at 20, matching the
    // field offsets that count the header.
    EXPECT_EQ(ReadAt<float>(boxed, 16), 3.0f);
    EXPECT_EQ(ReadAt<float>(boxed, 20), 4.0f);
    EXPECT_EQ(Unbox<int32_t>(Box(int32_t(-9))), -9);
}

TEST_F(ObjectLayoutTest, IndexingOutsideAnArrayRaisesIndexOutOfRange)
{
    // With two elements the valid indexes are 0 and 1, so 2 is the nearest one outside and catches
    // a check that is off by one.
    Array<int32_t>* numbers = NewArray<int32_t>(2);
    try
    {
        (*numbers)[2] = 1;
        FAIL() << "no exception";
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_TRUE(
            IsInstance<System::IndexOutOfRangeException>(reinterpret_cast<System::Object*>(wrapper.GetException())));
    }
}

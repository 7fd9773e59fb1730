/*
 * Exercises the managed collection types from C++: lists, dictionaries, a stack, the non-generic
 * ArrayList and Hashtable, and beside them nullable boxing and date conversion. The fixture starts
 * the runtime before the first test, since the managed objects made here depend on it. Managed
 * errors arrive as Ri2VarExceptionWrapper, and where the class matters the tests look at the
 * exception object inside. Several tests read a list's backing array directly, past the count, to
 * see cleared or leftover slots that the list's own methods do not show.
 */
#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Stack.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ri2var;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace
{
class CollectionTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};

template <typename T> std::vector<T> Items(List<T>* list)
{
    return std::vector<T>(list->begin(), list->end());
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and get the list as
// their argument. A managed exception of another class gives false, as does no exception at all.
bool RaisesOutOfRange(void (*action)(List<int32_t>*), List<int32_t>* list)
{
    try
    {
        action(list);
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        return IsInstance<System::ArgumentOutOfRangeException>(
            reinterpret_cast<System::Object*>(wrapper.GetException()));
    }
    return false;
}
} // namespace

TEST_F(CollectionTest, ListGrowsOverItsBackingArrayAndKeepsOrder)
{
    auto* list = New<List<int32_t>>();
    EXPECT_EQ(list->get_Capacity(), 0);
    for (int32_t i = 0; i < 5; ++i)
        list->Add(i);
    EXPECT_EQ(list->get_Capacity(), 8); // 4, then doubled
    // The steps from 0 1 2 3 4: Insert gives 10 0 1 2 3 4, RemoveAt drops index 2 (the 1), and
    // Remove drops the value 4.
    list->Insert(0, 10);
    list->RemoveAt(2);
    EXPECT_TRUE(list->Remove(4));
    EXPECT_FALSE(list->Remove(99));
    EXPECT_EQ(Items(list), (std::vector<int32_t>{10, 0, 2, 3}));
    EXPECT_EQ(list->IndexOf(3), 3);
    // The backing array is the list's storage: what the engine reads and writes.
    EXPECT_EQ(list->_items->Data()[1], 0);
    EXPECT_EQ(list->ToArray()->Length(), 4u);
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
}

// A fill of several items at once: the list grows once, over what it held.
TEST_F(CollectionTest, ListAddSlotsGrowsOnceOverTheItemsItHeld)
{
    auto* list = New<List<int32_t>>();
    list->Add(1);
    list->Add(2);
    // The count already covers the new slots when this returns, and the caller fills them through
    // the pointer. It points into the backing array, so it is good only until the list grows
    // again.
    int32_t* slots = list->AddSlots(5);
    EXPECT_EQ(list->get_Capacity(), 8); // room for 7 asked: 4, doubled
    for (int32_t i = 0; i < 5; ++i)
        slots[i] = 10 + i;
    // Asking for no slots must leave the count alone, so that the 3 lands right after the 14.
    list->AddSlots(0);
    list->Add(3);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 10, 11, 12, 13, 14, 3}));
    EXPECT_EQ(list->AddSlots(9) - list->_items->Data(), 8);
    // 8 items held and 9 asked for make 17, one more than doubling 8 would give.
    EXPECT_EQ(list->get_Capacity(), 17); // doubling is not enough: exactly what is asked for
}

// Emptying a list clears the references it held, so that the collector can free
// them; plain values (numbers, value types without references) are left where
// they lie, since no slot past the count is read: the list only counts down.
TEST_F(CollectionTest, ListClearDropsItsReferencesAndLeavesPlainValues)
{
    auto* objects = New<List<System::Object*>>();
    for (int32_t i = 0; i < 3; ++i)
        objects->Add(New<System::Object>());
    objects->Clear();
    EXPECT_EQ(objects->get_Count(), 0);
    // Reads the backing array directly, because get_Item refuses an index past the count.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(objects->_items->Data()[i], nullptr) << i;
    EXPECT_TRUE(ArrayHoldsReferences(objects->_items));

    auto* points = New<List<RuntimeTests::Point>>();
    points->Add(RuntimeTests::Point{1, 2});
    points->Clear();
    EXPECT_EQ(points->get_Count(), 0);
    EXPECT_FALSE(ArrayHoldsReferences(points->_items));
    EXPECT_EQ(points->_items->Data()[0].y, 2) << "a value is left in its slot";
    points->Add(RuntimeTests::Point{3, 4});
    EXPECT_EQ(points->get_Item(0).x, 3);

    auto* numbers = New<List<int32_t>>();
    numbers->Add(5);
    EXPECT_FALSE(ArrayHoldsReferences(numbers->_items));
    // No item was added, so the answer comes from the element type and not from the contents.
    EXPECT_TRUE(ArrayHoldsReferences(New<List<System::String*>>(1)->_items));
}

TEST_F(CollectionTest, ListRemoveRangeClosesTheGapAndClearsTheFreedSlots)
{
    auto* list = New<List<int32_t>>();
    for (int32_t i = 0; i < 6; ++i)
        list->Add(i + 1);
    // Drops 2, 3 and 4 from the values 1 to 6; 5 and 6 move down to slots 1 and 2, and slots 3 to
    // 5 are left over. Unlike Clear, RemoveRange wipes freed slots for plain integers as well.
    list->RemoveRange(1, 3);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 5, 6}));
    // The slots past the count are cleared, so that the collector sees no stale reference.
    EXPECT_EQ(list->_items->Data()[3], 0);
    EXPECT_EQ(list->_items->Data()[5], 0);
    // An index equal to the count is accepted as long as the length is 0.
    list->RemoveRange(3, 0); // an empty range at the end
    list->RemoveRange(0, 3);
    EXPECT_EQ(list->get_Count(), 0);

    list->Add(7);
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->RemoveRange(-1, 1); }, list));
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->RemoveRange(0, -1); }, list));
    // A range that starts well but is too long raises ArgumentException instead, which the helper
    // does not look for, so it is caught here by hand.
    bool raisedArgument = false;
    try
    {
        list->RemoveRange(0, 2); // past the count
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        raisedArgument =
            IsInstance<System::ArgumentException>(reinterpret_cast<System::Object*>(wrapper.GetException()));
    }
    EXPECT_TRUE(raisedArgument);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{7}));
}

TEST_F(CollectionTest, ListIndexOutsideTheCountRaises)
{
    auto* list = New<List<int32_t>>();
    list->Add(1);
    // Index 1 lies inside the capacity of 4 but outside the count of 1; the check goes by the
    // count.
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->get_Item(1); }, list));
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->set_Item(-1, 0); }, list));
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->Insert(3, 0); }, list));
    // A capacity below the count would cut off items, so it is refused.
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->set_Capacity(0); }, list));
    EXPECT_TRUE(RaisesOutOfRange([](List<int32_t>* l) { l->AddSlots(-1); }, list));
    EXPECT_EQ(list->get_Count(), 1);
}

TEST_F(CollectionTest, ListOfObjectsComparesByEquals)
{
    auto* list = New<List<System::String*>>();
    // The search strings are made by separate StringNew calls, so a match has to come from their
    // contents and not from the pointer. A null item can be found as well.
    list->Add(StringNew("a"));
    list->Add(nullptr);
    EXPECT_EQ(list->IndexOf(StringNew("a")), 0);
    EXPECT_EQ(list->IndexOf(nullptr), 1);
    EXPECT_FALSE(list->Contains(StringNew("b")));
}

TEST_F(CollectionTest, DictionaryEnumeratesInInsertionOrderAcrossGrowth)
{
    auto* dictionary = New<Dictionary<System::String*, int32_t>>();
    std::vector<std::string> expected;
    // 101 is prime, so the 50 keys are distinct, and they come out of numeric order: k0, k37, k74,
    // k10. An enumeration in sorted order would therefore not pass.
    for (int32_t i = 0; i < 50; ++i)
    {
        char key[16];
        std::snprintf(key, sizeof key, "k%d", (i * 37) % 101);
        dictionary->Add(StringNew(key), i);
        expected.push_back(key);
    }
    std::vector<std::string> order;
    dictionary->ForEach([&](System::String* key, int32_t) { order.push_back(StringToUTF8(key)); });
    EXPECT_EQ(order, expected);
    // Keys compare by contents.
    EXPECT_EQ(dictionary->get_Item(StringNew("k37")), 1);
    int32_t value = 0;
    EXPECT_TRUE(dictionary->TryGetValue(StringNew("k74"), value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(dictionary->TryGetValue(StringNew("absent"), value));
}

TEST_F(CollectionTest, DictionaryAddOverwriteRemoveAndMissingKeys)
{
    auto* dictionary = New<Dictionary<int32_t, System::String*>>();
    dictionary->Add(1, StringNew("one"));
    dictionary->set_Item(1, StringNew("uno"));
    EXPECT_EQ(StringToUTF8(dictionary->get_Item(1)), "uno");
    EXPECT_THROW(dictionary->Add(1, nullptr), Ri2VarExceptionWrapper);
    try
    {
        dictionary->get_Item(2);
        FAIL();
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_TRUE(IsInstance<System::Collections::Generic::KeyNotFoundException>(
            reinterpret_cast<System::Object*>(wrapper.GetException())));
    }
    dictionary->Add(2, StringNew("two"));
    dictionary->Add(3, StringNew("three"));
    EXPECT_TRUE(dictionary->Remove(2));
    EXPECT_FALSE(dictionary->ContainsKey(2));
    EXPECT_EQ(dictionary->get_Count(), 2);
    dictionary->Add(4, StringNew("four")); // reuses the freed slot
    EXPECT_EQ(StringToUTF8(dictionary->get_Item(3)), "three");
    EXPECT_EQ(dictionary->get_Count(), 3);

    auto* byName = New<Dictionary<System::String*, int32_t>>();
    EXPECT_THROW(byName->Add(nullptr, 1), Ri2VarExceptionWrapper);

    // TryAdd adds a new key and leaves a present one as it was.
    EXPECT_TRUE(byName->TryAdd(StringNew("a"), 1));
    EXPECT_FALSE(byName->TryAdd(StringNew("a"), 2));
    EXPECT_EQ(byName->get_Item(StringNew("a")), 1);
    EXPECT_EQ(byName->get_Count(), 1);
    // A null key raises even here: false is kept for a key already present.
    EXPECT_THROW(byName->TryAdd(nullptr, 1), Ri2VarExceptionWrapper);
}

// A dictionary given the ordinal ignore-case comparer finds, replaces and removes
// a key whatever the case it is asked in, also after it grew, and refuses to add
// one that differs only in case; ordinal keeps the cases apart.
TEST_F(CollectionTest, DictionaryKeysCompareThroughTheGivenComparer)
{
    using System::StringComparer;
    using StringEquality = System::Collections::Generic::IEqualityComparer<System::String*>;
    auto* headers =
        New<Dictionary<System::String*, int32_t>>(Cast<StringEquality>(StringComparer::get_OrdinalIgnoreCase()));
    headers->Add(StringNew("Content-Type"), 1);
    for (int32_t i = 0; i < 40; ++i)
        headers->Add(StringNew(("X-Field-" + std::to_string(i)).c_str()), i);
    headers->Add(StringNew("Caf\xc3\xa9"), 2);
    // A value of -1 marks a key that must be missing: one letter short, or with a space at the
    // end. The accented capital E against its small form shows that case is ignored beyond ASCII
    // too.
    struct Case
    {
        const char* key;
        int32_t value;
    };
    for (const Case& c : {Case{"content-type", 1}, Case{"CONTENT-TYPE", 1}, Case{"x-field-39", 39},
                          Case{"CAF\xc3\x89", 2}, Case{"Content-Typ", -1}, Case{"Content-Type ", -1}})
    {
        // Starts at -1 so that the 0 expected after a miss proves TryGetValue writes the output
        // then as well.
        int32_t value = -1;
        EXPECT_EQ(headers->TryGetValue(StringNew(c.key), value), c.value >= 0) << c.key;
        EXPECT_EQ(value, c.value >= 0 ? c.value : 0) << c.key;
    }
    try
    {
        headers->Add(StringNew("content-TYPE"), 3);
        FAIL() << "a key equal but for its case was added";
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_TRUE(IsInstance<System::ArgumentException>(reinterpret_cast<System::Object*>(wrapper.GetException())));
    }
    headers->set_Item(StringNew("CONTENT-type"), 4);
    EXPECT_EQ(headers->get_Item(StringNew("Content-Type")), 4);
    EXPECT_TRUE(headers->Remove(StringNew("X-FIELD-0")));
    EXPECT_FALSE(headers->ContainsKey(StringNew("x-field-0")));
    // 1 + 40 + 1 keys were added and one was removed, so set_Item with other case replaced the
    // entry instead of adding one.
    EXPECT_EQ(headers->get_Count(), 41);

    auto* exact = New<Dictionary<System::String*, int32_t>>(8, Cast<StringEquality>(StringComparer::get_Ordinal()));
    exact->Add(StringNew("Content-Type"), 1);
    exact->Add(StringNew("content-type"), 2);
    EXPECT_EQ(exact->get_Item(StringNew("content-type")), 2);
    EXPECT_FALSE(exact->ContainsKey(StringNew("CONTENT-TYPE")));
}

TEST_F(CollectionTest, NullableBoxesAsItsValueOrNull)
{
    System::Nullable<int32_t> none{false, 0};
    System::Nullable<int32_t> some{true, 12};
    // Boxing looks at the flag: none becomes a null reference, and some becomes a box of the
    // int32_t inside, with no trace of Nullable in its class.
    EXPECT_EQ(ValueBox(ClassOf<System::Nullable<int32_t>>(), &none), nullptr);
    System::Object* boxed = ValueBox(ClassOf<System::Nullable<int32_t>>(), &some);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(ObjectGetClass(boxed), ClassOf<int32_t>());
    EXPECT_EQ(Unbox<int32_t>(boxed), 12);
}

TEST_F(CollectionTest, StackTakesBackLastInFirstAcrossGrowthAndRefusesWhenEmpty)
{
    auto* stack = New<System::Collections::Stack>();
    // Keeps the boxed objects themselves, so that Pop is compared by identity and not by number.
    std::vector<System::Object*> pushed;
    for (int32_t i = 0; i < 25; ++i)
    {
        pushed.push_back(Box<int32_t>(i));
        stack->Push(pushed.back());
    }
    EXPECT_EQ(stack->get_Count(), 25);
    EXPECT_EQ(stack->Peek(), pushed.back());
    for (int32_t i = 24; i >= 0; --i)
        EXPECT_EQ(stack->Pop(), pushed[size_t(i)]);
    EXPECT_EQ(ManagedExceptionOf([&] { stack->Pop(); }), "System.InvalidOperationException: Stack empty.");
    EXPECT_EQ(ManagedExceptionOf([&] { stack->Peek(); }), "System.InvalidOperationException: Stack empty.");
    // A null is a valid item, so Clear has one entry to remove here.
    stack->Push(nullptr);
    stack->Clear();
    EXPECT_EQ(stack->get_Count(), 0);
}

TEST_F(CollectionTest, ArrayListAndHashtableWalkThroughTheirInterfaces)
{
    using namespace System::Collections;
    auto* list = New<ArrayList>();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list->Add(Box(i)), i);
    auto* asList = Cast<IList>(reinterpret_cast<System::Object*>(list));
    EXPECT_EQ(asList->get_Count(), 5);
    EXPECT_EQ(Unbox<int32_t>(asList->get_Item(4)), 4);
    std::vector<int32_t> walked;
    IEnumerator* items = Cast<IEnumerable>(reinterpret_cast<System::Object*>(list))->GetEnumerator();
    while (items->MoveNext())
        walked.push_back(Unbox<int32_t>(items->get_Current()));
    EXPECT_EQ(walked, (std::vector<int32_t>{0, 1, 2, 3, 4}));

    auto* table = New<Hashtable>();
    table->Add(StringNew("one"), Box(1));
    table->set_Item(StringNew("two"), Box(2));
    // A missing key answers null here, where the generic Dictionary raises.
    EXPECT_EQ(table->get_Item(StringNew("missing")), nullptr);
    EXPECT_EQ(Unbox<int32_t>(table->get_Item(StringNew("one"))), 1);
    auto* asDictionary = Cast<IDictionary>(reinterpret_cast<System::Object*>(table));
    EXPECT_EQ(asDictionary->get_Count(), 2);
    std::vector<std::string> entries;
    IDictionaryEnumerator* walk = asDictionary->GetEnumerator();
    while (walk->MoveNext())
        entries.push_back(StringToUTF8(reinterpret_cast<System::String*>(walk->get_Key())) + "=" +
                          std::to_string(Unbox<int32_t>(walk->get_Value())));
    EXPECT_EQ(entries, (std::vector<std::string>{"one=1", "two=2"}));
}

TEST_F(CollectionTest, NonGenericCollectionsRaiseAsTheClassLibraryDoes)
{
    using namespace System::Collections;
    // Takes the expected class as an argument and accepts lambdas that capture, unlike
    // RaisesOutOfRange, so each case below can name its own exception and objects.
    auto raises = [](auto action, Class* exceptionClass)
    {
        try
        {
            action();
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            return ObjectIsInstanceOf(reinterpret_cast<System::Object*>(wrapper.GetException()), exceptionClass);
        }
        return false;
    };
    auto* list = New<ArrayList>();
    list->Add(nullptr);
    // The enumerator is made before the second Add, so the list has changed under it and MoveNext
    // must raise.
    IEnumerator* items = list->GetEnumerator();
    list->Add(nullptr);
    auto* table = New<Hashtable>();
    table->Add(StringNew("k"), nullptr);
    EXPECT_TRUE(raises([&] { list->get_Item(2); }, ClassOf<System::ArgumentOutOfRangeException>()));
    EXPECT_TRUE(raises([&] { items->MoveNext(); }, ClassOf<System::InvalidOperationException>()));
    EXPECT_TRUE(raises([&] { table->Add(StringNew("k"), nullptr); }, ClassOf<System::ArgumentException>()));
    EXPECT_TRUE(raises([&] { table->Add(nullptr, nullptr); }, ClassOf<System::ArgumentNullException>()));
    // A fresh enumerator has no current entry until MoveNext, so asking for the key raises.
    EXPECT_TRUE(raises([&] { table->GetEnumerator()->get_Key(); }, ClassOf<System::InvalidOperationException>()));
}

TEST_F(CollectionTest, DatesTurnToUniversalTimeByTheirKind)
{
    // Tokyo is nine hours ahead of UTC all year, which makes the expected difference a fixed 9 *
    // kHour; tzset makes the C library take up the changed variable.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    constexpr int64_t kTicks2001 = 631139040000000000;
    constexpr int64_t kHour = 36000000000;
    EXPECT_EQ(System::DateTime::FromTicksUtc(kTicks2001).ToUniversalTime().get_Ticks(), kTicks2001);
    // The kind sits in the top two bits above the ticks; 2 is local time, and the converted date
    // carries 1, universal time.
    const System::DateTime local{uint64_t(kTicks2001) | (2ull << 62)};
    EXPECT_EQ(local.ToUniversalTime().get_Ticks(), kTicks2001 - 9 * kHour);
    EXPECT_EQ(local.ToUniversalTime().get_Kind(), 1);
    // Ticks without a kind are taken as local time, so the nine hours are subtracted here too.
    EXPECT_EQ(System::DateTime::FromTicks(kTicks2001).ToUniversalTime().get_Ticks(), kTicks2001 - 9 * kHour);
    unsetenv("TZ");
    tzset();
}

/*
 * Checks block pools, a bit set, a pool-backed allocator for standard containers, handles with
 * generations, two-way links, weak pointers, UTF-16 strings and a radix sort. Tests of memory use
 * share one pattern: they note the live bytes of a label, work inside a block, and compare after
 * the block has closed, so the destructors are part of what is tested. Many of the others rely on
 * the order in which freed items come back, since last in, first out makes the next address or
 * slot predictable.
 */
#include "Runtime/Utilities/Containers/FixedBlockPool.h"
#include "Runtime/Utilities/Containers/HandleAllocator.h"
#include "Runtime/Utilities/Containers/LinkList.h"
#include "Runtime/Utilities/Containers/MemoryPoolAllocator.h"
#include "Runtime/Utilities/Containers/RadixSort.h"
#include "Runtime/Utilities/Containers/WeakPtr.h"
#include "Runtime/Utilities/DynamicBitset.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// ---- FixedBlockPool ----

TEST(FixedBlockPoolTest, SizesAreRaisedToTheirMinimums)
{
    struct Case
    {
        // What is asked for comes first, and then what the pool makes of it.
        int32_t blockSize, bubbleSize;
        int32_t expectedBlock, expectedBubble, expectedPerBubble;
    };
    // The blocks per bubble are a whole-number division: 4096 / 24 gives 170 with 16 bytes left
    // over, and 8192 / 24 gives 341.
    const Case cases[] = {
        {4, 1, 8, 4096, 512},      // tiny block and bubble
        {24, 4096, 24, 4096, 170}, // the object-event pool
        {24, 5000, 24, 8192, 341}, // bubble rounded up to a multiple of 4 KB
        {6000, 1, 6000, 8192, 1},  // a bubble always holds at least one block
    };
    for (const Case& c : cases)
    {
        FixedBlockPool pool(0, "test", c.blockSize, c.bubbleSize, kMemPoolAlloc);
        EXPECT_EQ(c.expectedBlock, pool.GetBlockSize());
        EXPECT_EQ(c.expectedBubble, pool.GetBubbleSize());
        EXPECT_EQ(c.expectedPerBubble, pool.GetBlocksPerBubble());
        // A sane size is not enough; the pool must also be able to hand out a block of it.
        EXPECT_NE(nullptr, pool.Allocate()) << c.blockSize;
    }
}

TEST(FixedBlockPoolTest, BlocksComeInAddressOrderAndReturnLastInFirstOut)
{
    FixedBlockPool pool(0, "test", 16, 4096, kMemPoolAlloc);
    auto* first = static_cast<char*>(pool.Allocate());
    auto* second = static_cast<char*>(pool.Allocate());
    // A new bubble is given out from its start upwards, so neighbouring requests lie one block
    // size apart.
    EXPECT_EQ(first + 16, second);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);

    pool.Deallocate(first);
    pool.Deallocate(second);
    // The second block was freed last, so it comes back first.
    EXPECT_EQ(second, pool.Allocate());
    EXPECT_EQ(first, pool.Allocate());
    pool.Deallocate(nullptr); // ignored
    // Both freed blocks are in use again, so this one is new and lies two blocks on. Had the null
    // been put on the free list, it would have come back here instead.
    EXPECT_EQ(first + 32, pool.Allocate());
}

TEST(FixedBlockPoolTest, GrowsByBubblesAndResetFreesThem)
{
    const uint64_t before = LiveBytes(kMemPoolAlloc);
    {
        FixedBlockPool pool(0, "test", 1024, 4096, kMemPoolAlloc);
        std::set<void*> blocks;
        // Four blocks of 1024 bytes fit in a bubble of 4096, so nine blocks need three bubbles.
        // The set shows that no block was handed out twice.
        for (int i = 0; i < 9; ++i)
            blocks.insert(pool.Allocate());
        EXPECT_EQ(9u, blocks.size());
        EXPECT_EQ(3u, pool.GetBubbleCount());
        EXPECT_GE(LiveBytes(kMemPoolAlloc), before + 3 * 4096);
        // Frees the bubbles although their blocks were not returned, so the pointers in the set
        // are dead from here on.
        pool.Reset();
        EXPECT_EQ(0u, pool.GetBubbleCount());
        // This takes a new bubble, which the destructor must free for the byte count after the
        // block to match.
        EXPECT_NE(nullptr, pool.Allocate()); // usable again after a reset
    }
    EXPECT_EQ(before, LiveBytes(kMemPoolAlloc));
}

TEST(FixedBlockPoolTest, OversizedRequestIsLoggedAndRefused)
{
    LogCapture log;
    FixedBlockPool pool(0, "test", 16, 4096, kMemPoolAlloc);
    // One byte over the block size is refused with null, and the pool can still be used. A request
    // of exactly 16 fits.
    EXPECT_EQ(nullptr, pool.Allocate(17));
    EXPECT_TRUE(log.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_NE(nullptr, pool.Allocate(16));
}

TEST(FixedBlockPoolTest, RegisteredPoolsAreOwnedByTheRegistry)
{
    // There is no matching delete in this test: after Register the registry owns the pool, and
    // deleting it here would free it twice.
    auto* pool = NewWithLabel<FixedBlockPool>(kMemPoolAlloc, 0, "mempoolalloc", 48, 32768, kMemPoolAlloc, 16);
    FixedBlockPool::Register(pool); // destroyed at static cleanup
    EXPECT_NE(nullptr, pool->Allocate());
}

// Bits across word boundaries stay apart, bits past the end read clear and take
// no write, the search skips empty words, and the words are charged to the label
// and freed with the set.
TEST(DynamicBitsetTest, BitsKeepApartAcrossWordsAndGoWithTheirLabel)
{
    const uint64_t before = LiveBytes(kMemGeometry);
    {
        DynamicBitset bits(kMemGeometry);
        // 70 bits need three words of 32 bits, which leaves 26 spare bits in the last one that
        // must not be usable.
        bits.Reset(70);
        EXPECT_EQ(bits.GetWordCount(), 3u);
        EXPECT_GT(LiveBytes(kMemGeometry), before);
        // The search writes its result here, and it is read only after the search has returned
        // true.
        size_t found = 0;
        EXPECT_FALSE(bits.FindFirstSet(0, found));
        // Bits 31 and 32 are the last of word 0 and the first of word 1, where a wrong shift or
        // word index would make them collide.
        bits.Set(31, true);
        bits.Set(32, true);
        bits.Flip(69);
        bits.Set(70, true); // past the end
        // Bit 99 lies beyond the three words altogether (they end at 95), while bit 70 still falls
        // inside the last one. The two past-the-end cases differ in that.
        bits.Flip(99);
        EXPECT_TRUE(bits.Test(31));
        EXPECT_TRUE(bits.Test(32));
        EXPECT_FALSE(bits.Test(33));
        EXPECT_TRUE(bits.Test(69));
        EXPECT_FALSE(bits.Test(70));
        // Bit 69 is bit 69 - 64 = 5 of the last word. Comparing the whole word also shows that the
        // write to bit 70 left no trace.
        EXPECT_EQ(bits.GetWord(2), 1u << 5);
        ASSERT_TRUE(bits.FindFirstSet(0, found));
        EXPECT_EQ(found, 31u);
        bits.Set(31, false);
        bits.Set(32, false);
        // Words 0 and 1 are empty again, so the search has to pass over them to find bit 69.
        ASSERT_TRUE(bits.FindFirstSet(1, found));
        EXPECT_EQ(found, 69u);
        // A reset clears the old bits as well as changing the size; bit 69 is now past the end and
        // reads clear.
        bits.Reset(40);
        EXPECT_FALSE(bits.Test(69));
        EXPECT_FALSE(bits.FindFirstSet(0, found));
    }
    EXPECT_EQ(LiveBytes(kMemGeometry), before);
}

TEST(MemoryPoolAllocatorTest, NodesOfASetAreBlocksOfTheirTypesPool)
{
    // A node type of its own: its pool is made by this test's first insert.
    struct Entry
    {
        int32_t key;
        // The set orders and finds entries by key alone, which lets the test look one up with a
        // fresh Entry.
        bool operator<(const Entry& other) const { return key < other.key; }
    };
    using EntrySet = std::set<Entry, std::less<Entry>, MemoryPoolAllocator<Entry>>;
    EntrySet entries;
    entries.insert(Entry{1});
    using Node = std::_Rb_tree_node<Entry>;
    // The set allocates tree nodes and not bare entries, so the pool to look at is the one for the
    // node type. That type is internal to libstdc++, which ties this test to that library.
    FixedBlockPool& pool = GetMemoryPoolOf<Node>();
    EXPECT_EQ(int32_t(sizeof(Node)), pool.GetBlockSize());
    EXPECT_EQ(32768, pool.GetBubbleSize());
    EXPECT_EQ(1u, pool.GetBubbleCount());

    // A freed node is the next one handed out (last in, first out).
    const Entry* first = &*entries.find(Entry{1});
    // The erase comes before the insert so that the freed node is on top of the pool's free list.
    // The old address is only compared afterwards, not read through.
    entries.erase(Entry{1});
    entries.insert(Entry{2});
    EXPECT_EQ(static_cast<const void*>(first), static_cast<const void*>(&*entries.begin()));
    // This brings the set to 1998 entries. One bubble would hold them only with nodes of 16 bytes
    // or less, and a tree node carries three pointers besides its entry.
    for (int32_t key = 3; key < 2000; ++key)
        entries.insert(Entry{key});
    EXPECT_GT(pool.GetBubbleCount(), 1u);
}

// ---- HandleAllocator ----

TEST(HandleAllocatorTest, HandlesCarrySlotAndGeneration)
{
    HandleAllocator handles(kMemDynamicArray);
    // Zero is not a valid handle, so it can stand for "none".
    EXPECT_FALSE(handles.IsValid(0));
    const uint32_t first = handles.Allocate();
    const uint32_t second = handles.Allocate();
    // The top 8 bits hold the generation and the low 24 the slot. The first handle is generation 1
    // of slot 1, as slot 0 is not given out.
    EXPECT_EQ(0x01000001u, first);
    EXPECT_EQ(0x01000002u, second);
    EXPECT_TRUE(handles.IsValid(first));

    handles.Free(first);
    EXPECT_FALSE(handles.IsValid(first));
    const uint32_t reused = handles.Allocate();
    // The freed slot comes back with its generation raised to 2, which is how the old handle to
    // the same slot is told apart.
    EXPECT_EQ(0x02000001u, reused);
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(reused));
    EXPECT_TRUE(handles.IsValid(second));
    // Gives the bare slot number without a generation. Slots 1 and 2 are in use, so it is 3.
    EXPECT_EQ(3u, handles.AllocateIndex());
}

TEST(HandleAllocatorTest, StaleHandleNeverValidatesAgain)
{
    HandleAllocator handles(kMemDynamicArray);
    const uint32_t original = handles.Allocate();
    handles.Free(original);

    // Reuse the slot far past the 256 generations a handle can express.
    std::set<uint32_t> issued{original};
    // Freeing straight after allocating brings the same slot back, so its generations run out
    // quickly. The set would reject a handle value that came round again.
    for (int i = 0; i < 600; ++i)
    {
        const uint32_t handle = handles.Allocate();
        EXPECT_TRUE(issued.insert(handle).second) << "handle issued twice: " << std::hex << handle;
        EXPECT_FALSE(handles.IsValid(original)) << "after " << i + 1 << " reuses";
        handles.Free(handle);
    }
    // The slot was retired after its last generation; others took over.
    EXPECT_GT(handles.GetSlotCount(), 2u);
    for (uint32_t handle : issued)
        EXPECT_FALSE(handles.IsValid(handle));
}

TEST(HandleAllocatorTest, InvalidFreesAndOutOfRangeChecksAreHarmless)
{
    HandleAllocator handles(kMemDynamicArray);
    const uint32_t a = handles.Allocate();
    const uint32_t b = handles.Allocate();
    handles.Free(a);
    // Both handles fail the generation check, so nothing is put on the free list. The next one
    // names slot 2 with generation 5, while b has generation 1.
    handles.Free(a);          // double free
    handles.Free(0x05000002); // wrong generation for b's slot
    handles.Free(0x00123456); // slot never allocated
    EXPECT_FALSE(handles.IsValid(0x00FFFFFE));
    EXPECT_TRUE(handles.IsValid(b));

    // Had the double free linked slot 1 twice, two live handles would share it.
    const uint32_t c = handles.Allocate();
    // The first of these takes the freed slot 1. The second must find the free list empty and open
    // a new slot.
    const uint32_t d = handles.Allocate();
    EXPECT_NE(HandleAllocator::IndexOf(c), HandleAllocator::IndexOf(d));
    EXPECT_TRUE(handles.IsValid(c));
    EXPECT_TRUE(handles.IsValid(d));
}

TEST(HandleAllocatorTest, FreeAllReleasesEveryHandleInUse)
{
    HandleAllocator handles(kMemDynamicArray);
    uint32_t live[4];
    for (uint32_t& handle : live)
        handle = handles.Allocate();
    // One slot is freed by handle and one by bare index, so FreeAll meets a mix of free and used
    // slots and must not free the free ones again.
    handles.Free(live[1]);
    handles.FreeIndex(HandleAllocator::IndexOf(live[2]));
    EXPECT_FALSE(handles.IsValid(live[2]));
    handles.FreeAll();
    for (uint32_t handle : live)
        EXPECT_FALSE(handles.IsValid(handle));
    // The highest slot in use was pushed last, so it comes back first.
    EXPECT_EQ(4u, HandleAllocator::IndexOf(handles.Allocate()));
    // Four slots plus the reserved slot 0: the last allocation reused one and did not grow the
    // table.
    EXPECT_EQ(5u, handles.GetSlotCount());
}

// ---- LinkList and LinkSlot ----

TEST(LinkListTest, PairsLinkBothWaysAndClearUnlinksThePeer)
{
    LinkList a, b;
    // Adds one entry to either list. An entry names the other list and the place of its
    // counterpart there, so both sides can be unlinked without a search.
    LinkList::AddPair(a, b);
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(&b, a[0].peer);
    EXPECT_EQ(0, a[0].backIndex);
    EXPECT_EQ(&a, b[0].peer);
    EXPECT_EQ(0, b[0].backIndex);

    // A second pair and a third list: clearing a must fix b's remaining indices.
    LinkList c;
    LinkList::AddPair(c, b);
    LinkList::AddPair(a, b);
    // At this point b holds entries for a, c and a. Clearing a removes the first and the third, so
    // c's entry moves from place 1 to 0, and the back index stored in c has to follow it.
    a.Clear();
    EXPECT_TRUE(a.empty());
    ASSERT_EQ(1u, b.size());
    EXPECT_EQ(&c, b[0].peer);
    EXPECT_EQ(0, c[0].backIndex);
    EXPECT_EQ(0, b[0].backIndex);
}

TEST(LinkListTest, UnlinkMovesTheLastEntryIntoTheGap)
{
    LinkList list;
    LinkSlot s0, s1, s2;
    list.AddSlot(s0);
    list.AddSlot(s1);
    list.AddSlot(s2);
    // Removal does not shift the list: the last entry fills the hole, so s0, s1, s2 becomes s2,
    // s1. The order is lost, and the moved slot must learn its new index.
    s0.Unlink();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(&s2, list[0].peer);
    EXPECT_EQ(&s1, list[1].peer);
    EXPECT_EQ(0, s2.GetIndex());
    EXPECT_FALSE(s0.IsLinked());
    EXPECT_EQ(-1, s0.GetIndex());
}

TEST(LinkListTest, AddSlotMovesALinkedSlotBetweenLists)
{
    LinkList first, second;
    LinkSlot slot;
    first.AddSlot(slot);
    // A slot belongs to one list at a time, so adding it to the second takes it out of the first.
    second.AddSlot(slot);
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(&second, slot.GetOwner());
}

TEST(LinkListTest, DestroyingEitherSideUnlinks)
{
    LinkList list;
    LinkSlot survivor;
    {
        LinkSlot shortLived;
        list.AddSlot(shortLived);
        list.AddSlot(survivor);
    }
    // The short-lived slot has left the list in its destructor, and the survivor moved from place
    // 1 to 0.
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(&survivor, list[0].peer);
    EXPECT_EQ(0, survivor.GetIndex());

    LinkList partner;
    {
        LinkList shortLivedList;
        LinkList::AddPair(partner, shortLivedList);
        // Moves the survivor out of the outer list, so the dying list holds both a paired list and
        // a slot and has to release the two kinds.
        shortLivedList.AddSlot(survivor);
    }
    EXPECT_TRUE(partner.empty());
    EXPECT_FALSE(survivor.IsLinked());
}

TEST(LinkListTest, ExternalStorageIsCopiedOnGrowth)
{
    LinkList::Entry external[1];
    LinkList list;
    // Begin and end are the same pointer, so the list has no room of its own, and adding a slot
    // makes it move to storage that it allocates.
    list.AssignExternal(external, external); // empty view of caller storage
    LinkSlot slot;
    list.AddSlot(slot);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(&slot, list[0].peer);
}

// ---- WeakPtr ----

namespace
{
// Shows what a watched object has to do: create the shared block for itself, hold one reference to
// it, and clear the object pointer when it dies.
struct Watched
{
    explicit Watched(MemoryLabel label) : shared(WeakPtr<Watched>::CreateSharedData(this, label)) {}
    ~Watched()
    {
        // The pointer is cleared before the reference is given up. Release may free the block, and
        // weak pointers that still share it must read null.
        shared->object = nullptr;
        shared->Release();
    }
    WeakPtr<Watched>::SharedData* shared;
};
} // namespace

TEST(WeakPtrTest, ReadsNullAfterTheObjectDiesAndFreesTheBlockLast)
{
    const uint64_t before = LiveBytes(kMemAudio);
    WeakPtr<Watched> weak;
    {
        Watched watched(kMemAudio);
        weak = WeakPtr<Watched>(watched.shared);
        WeakPtr<Watched> copy = weak;
        EXPECT_EQ(&watched, copy.Get());
        // Three references: the object's own, the outer weak pointer's and the copy's.
        EXPECT_EQ(3, watched.shared->GetRefCount());
    }
    EXPECT_EQ(nullptr, weak.Get());
    // The object is gone, but the block stays allocated for the remaining weak pointer, and Reset
    // frees it with the last reference.
    EXPECT_GT(LiveBytes(kMemAudio), before);
    weak.Reset();
    EXPECT_EQ(before, LiveBytes(kMemAudio));
}

// ---- UTF16String ----

TEST(UTF16StringTest, ConvertsUTF8AndOwnsItsText)
{
    struct Case
    {
        const char* utf8;
        std::u16string expected;
    };
    // An ill-formed sequence becomes a single U+FFFD here, however many bytes it has. The literal
    // with 0xff is split in two because the letter b after it would be read as another hexadecimal
    // digit.
    const Case cases[] = {
        {"abc", u"abc"},
        {"caf\xc3\xa9", u"caf\u00e9"},
        {"\xe3\x81\x82", u"\u3042"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"}, // surrogate pair
        {"a\xff"
         "b",
         u"a\uFFFDb"},           // invalid byte
        {"\xe3\x81", u"\uFFFD"}, // truncated sequence
        {"\xc0\xaf", u"\uFFFD"}, // overlong form
    };
    for (const Case& c : cases)
    {
        UTF16String text(c.utf8);
        EXPECT_EQ(c.expected, std::u16string(text.view())) << c.utf8;
        EXPECT_TRUE(text.owns());
    }
}

TEST(UTF16StringTest, EmptyBorrowedAndCopiedText)
{
    const uint64_t before = LiveBytes(kMemUTF16String);
    {
        UTF16String empty("");
        // Empty text allocates nothing, so the data pointer is null and must not be read without
        // looking at the length.
        EXPECT_EQ(nullptr, empty.data());
        EXPECT_EQ(0, empty.length());
        EXPECT_FALSE(empty.owns());
        EXPECT_EQ(before, LiveBytes(kMemUTF16String));

        UTF16String owned("hello");
        EXPECT_GT(LiveBytes(kMemUTF16String), before);
        // Borrowed text is not copied, so this array has to outlive the string that points at it.
        const uint16_t managed[] = {'h', 'i'};
        owned.Borrow(managed, 2);
        EXPECT_EQ(before, LiveBytes(kMemUTF16String)) << "borrowing frees the owned text";
        EXPECT_FALSE(owned.owns());
        EXPECT_EQ(managed, owned.data());

        // Copying a borrowed string makes one that owns its text, so the copy does not depend on
        // the array.
        UTF16String copy(owned);
        EXPECT_TRUE(copy.owns());
        EXPECT_NE(managed, copy.data());
        EXPECT_EQ(u"hi", std::u16string(copy.view()));

        owned.Borrow(nullptr, 5);
        EXPECT_EQ(nullptr, owned.data());
        // The length passed with a null pointer is dropped, so a null text does not claim 5 units.
        EXPECT_EQ(0, owned.length());
    }
    EXPECT_EQ(before, LiveBytes(kMemUTF16String));
}

// ---- RadixSort ----

// Keys that differ in a few scattered bytes (the others shared by all, so skipped),
// in every byte, or not at all; equal keys keep their order. Each sorts as
// std::stable_sort does.
TEST(RadixSortTest, SortsAsAStableSortForEveryShapeOfKey)
{
    struct Item
    {
        // Together a 16-byte key, with high as the more significant half.
        uint64_t high, low;
        uint32_t tag; // the item's place before sorting
    };
    struct Shape
    {
        const char* what;
        // The bits that may vary from item to item; the remaining bits are the same in all items
        // of a shape.
        uint64_t highMask, lowMask;
        size_t count;
    };
    const Shape shapes[] = {
        {"scattered bytes", 0x0000FF0000000000ull, 0x00000000FF00FF0Full, 3000},
        {"every byte", ~0ull, ~0ull, 2000},
        {"few distinct keys", 0, 0x3, 1000},
        {"one key", 0, 0, 500},
        {"no items", ~0ull, ~0ull, 0},
    };
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(shape.what);
        // A fixed seed gives the same items on each run, so a failure can be repeated. It must not
        // be zero, because shifting and xoring zero gives zero again.
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return seed;
        };
        std::vector<Item> items(shape.count);
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = Item{0x1122330000000000ull | (next() & shape.highMask), 0x5500000000000000ull | (next() & shape.lowMask),
                            uint32_t(i)};
        std::vector<Item> expected = items;
        // The reference compares high first and then low, and ignores the tag, so items with equal
        // keys keep the order they were made in.
        std::stable_sort(expected.begin(), expected.end(), [](const Item& a, const Item& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        // The sort needs a second buffer of the same length. The result is read from items, so it
        // must end up there and not in the scratch.
        std::vector<Item> scratch(items.size());
        // The callback returns byte b of the key, counted from the least significant: 0 to 7 come
        // from low and 8 to 15 from high. Byte 9, for instance, is high shifted right by 8.
        RadixSort(items.data(), scratch.data(), items.size(), 16, [](const Item& item, int32_t b) {
            return uint8_t(b < 8 ? item.low >> (b * 8) : item.high >> ((b - 8) * 8));
        });
        ASSERT_EQ(items.size(), expected.size());
        // Comparing the tags, not the keys, also catches equal keys that changed places. With the
        // mask 0x3 there are four different keys among 1000 items, so ties are plentiful.
        for (size_t i = 0; i < items.size(); ++i)
            ASSERT_EQ(items[i].tag, expected[i].tag) << "at " << i;
    }
}

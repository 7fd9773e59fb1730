/*
 * Checks the table of common strings, the reference-counted string built on it and the object name
 * that uses both. A text found in the table is represented by a pointer into it, without
 * allocation or counting; other text goes to a shared heap block with a count and a memory label.
 * The tests therefore compare pointers as well as text, because equal text alone would not show
 * which of the two storages is in use.
 */
#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RefCountedString.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Utilities/EngineString.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{
// A concrete named object for the tests (NamedObject itself is abstract).
class TestAsset : public NamedObject
{
public:
    // Uses the same label that the test below passes to NewWithLabel.
    TestAsset() : NamedObject(kMemResource, kCreateObjectDefault) {}
};
} // namespace

TEST(CommonStringTable, OffsetsOfKnownEntries)
{
    // The entries lie one after another, each with its terminator: "AABB" takes 4 + 1 bytes, so
    // "AnimationClip" starts at 5. Adding, removing or reordering entries shifts the offsets
    // behind them.
    const std::pair<const char*, size_t> entries[] = {
        {"AABB", 0}, {"AnimationClip", 5}, {"m_Name", 427}, {"string", 840}, {"m_ScriptingClassIdentifier", 1015},
    };
    for (const auto& [name, offset] : entries)
    {
        EXPECT_STREQ(name, CommonStringTable + offset);
        EXPECT_EQ(CommonStringTable + offset, CommonStringIndex::Find(name)) << name;
    }
    // "m_ScriptingClassIdentifier" at 1015 takes 26 + 1 bytes and ends where the empty entry
    // starts, at 1042. That entry is a single terminator, which gives the size of 1043.
    EXPECT_EQ(1043u, kCommonStringTableSize);
    EXPECT_EQ(CommonStringTable + 1042, GetEmptyCommonString());
    EXPECT_EQ(CommonStringTable + 840, CommonString("string"));
}

TEST(CommonStringTable, FindReturnsTheTablesOwnPointer)
{
    const std::string copy = "m_Name"; // a different buffer with the same text
    EXPECT_EQ(CommonStringTable + 427, CommonStringIndex::Find(copy.c_str()));
    EXPECT_EQ(CommonStringTable + 427, CommonStringIndex::Find(CommonStringTable + 427));
    EXPECT_EQ(GetEmptyCommonString(), CommonStringIndex::Find(""));
    EXPECT_EQ(nullptr, CommonStringIndex::Find("m_name")); // case matters
    EXPECT_EQ(nullptr, CommonStringIndex::Find("NotACommonName"));
    EXPECT_EQ(nullptr, CommonStringIndex::Find(nullptr));

    // Every entry of the table is found at its own place.
    int entries = 0;
    // Steps over the text and its terminator. The empty entry at 1042 has length 0, so the last
    // step is 1 and the loop stops exactly at 1043. It is counted among the 100 entries.
    for (size_t offset = 0; offset < kCommonStringTableSize; offset += std::strlen(CommonStringTable + offset) + 1)
    {
        const std::string text = CommonStringTable + offset;
        EXPECT_EQ(CommonStringTable + offset, CommonStringIndex::Find(text.c_str())) << text;
        ++entries;
    }
    EXPECT_EQ(100, entries);
}

TEST(CommonStringTable, ElfHash)
{
    EXPECT_EQ(0u, CommonStringIndex::Hash(""));
    EXPECT_EQ(uint32_t('a'), CommonStringIndex::Hash("a"));
    // A step shifts the hash left by 4 bits and adds the next character: 97 * 16 + 98 = 1650 for
    // "ab".
    EXPECT_EQ((uint32_t('a') << 4) + 'b', CommonStringIndex::Hash("ab"));
    // Eight characters push bits into the top nibble, which is folded back and cleared.
    EXPECT_EQ(0u, CommonStringIndex::Hash("abcdefgh") & 0xF0000000u);
}

TEST(RefCountedString, CommonNamesPointIntoTheTableWithoutAllocating)
{
    // A new string points at the empty common entry, not at null.
    RefCountedString name;
    EXPECT_STREQ("", name.c_str());
    EXPECT_EQ(CommonStringTable + 1042, name.c_str());

    name.AssignText("Transform", kMemString);
    EXPECT_TRUE(name.IsCommonString());
    EXPECT_EQ(CommonString("Transform"), name.c_str());
    // Table text is not counted, so the count stays 0 although a name is set.
    EXPECT_EQ(0, name.GetRefCount());
    // Release leaves a null pointer behind, not an empty string. Reset is needed before the text
    // can be read again.
    name.Release();
    EXPECT_EQ(nullptr, name.c_str());
    name.Reset();
    EXPECT_STREQ("", name.c_str());
}

TEST(RefCountedString, HeapTextIsSharedAndFreedOnceWithTheFirstLabel)
{
    RefCountedString first;
    first.AssignText("Hero sprite", kMemResource);
    EXPECT_FALSE(first.IsCommonString());
    EXPECT_EQ(1, first.GetRefCount());
    // The label belongs to the heap block. Strings that share the block later report the same one,
    // even after the first owner has let go.
    EXPECT_EQ(kMemResource, first.GetHeapLabel());

    RefCountedString second;
    second.AssignShared(first);
    EXPECT_EQ(first.c_str(), second.c_str());
    EXPECT_EQ(2, first.GetRefCount());

    RefCountedString third(second); // copy construction shares too
    EXPECT_EQ(3, first.GetRefCount());
    third.Release();

    // Releasing before sharing would be wrong here, as it could give up the very block that is to
    // be shared.
    second.AssignShared(second); // to itself: unchanged
    EXPECT_EQ(2, first.GetRefCount());

    // The count drops from 2 to 1 and the block lives on for the remaining string; it is not
    // copied.
    first.Release();
    EXPECT_EQ(1, second.GetRefCount());
    EXPECT_STREQ("Hero sprite", second.c_str());
    EXPECT_EQ(kMemResource, second.GetHeapLabel());
}

TEST(RefCountedString, AssigningItsOwnTextKeepsTheText)
{
    RefCountedString name;
    name.AssignText("Castle gate", kMemString);
    name.AssignText(name.c_str(), kMemString); // the new text is read before the old is released
    EXPECT_STREQ("Castle gate", name.c_str());
    // The string ends up as the sole owner, so the self-assignment left no extra reference.
    EXPECT_EQ(1, name.GetRefCount());
}

TEST(NamedObject, SetNameUsesTheObjectsLabelAndIgnoresTheCurrentName)
{
    auto* asset = NewWithLabel<TestAsset>(kMemResource);
    EXPECT_STREQ("", asset->GetName());

    asset->SetName("Opening theme");
    // Kept to tell by address whether a later SetName replaced the text.
    const char* stored = asset->GetName();
    EXPECT_STREQ("Opening theme", stored);

    // A separate buffer, so that the name can only be recognised as unchanged by comparing the
    // text.
    const std::string same = "Opening theme";
    asset->SetName(same.c_str());
    EXPECT_EQ(stored, asset->GetName()); // nothing reallocated

    // Moves the name from the heap to the common table.
    asset->SetName("Texture2D");
    EXPECT_EQ(CommonString("Texture2D"), asset->GetName());
    DeleteObject(asset);
}

TEST(NamedObject, IsRegisteredAsAnAbstractEditorExtension)
{
    EnsureEngineClassesRegistered();
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::NamedObject, ClassID::EditorExtension));
    EXPECT_STREQ("NamedObject", Object::GetClassNameByClassID(ClassID::NamedObject));
    EXPECT_EQ(ClassID::NamedObject, Object::GetClassIDByName(EngineString("NamedObject")));
    // The class is registered and can be looked up by ID and by name, but being abstract it gives
    // null when an object is requested.
    EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID::NamedObject, 0, kMemBaseObject, kCreateObjectDefault));
}

/*
 * Runs the field serialization of script classes on managed test instances and compares the bytes,
 * type trees, references, log entries and allocations that result. WriteFields turns an instance
 * into bytes and DescribeFields gives the type tree of its class. ReadFields reads bytes laid out
 * as the class itself, while ConvertFields lets a stored tree guide the read. These helpers go
 * through TransferScriptFields, where the type of the transfer decides what is done with the
 * fields. FilledSource and ExpectSameFields form a pair and have to change together. The style
 * fixture also replaces the global GUI interface while a test runs.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/GUIStyleValue.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Math/AnimationCurve.h"
#include "Runtime/Utilities/Math/Gradient.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace ScriptFieldTests;

namespace
{
// ---- Running the programs on bare managed instances ----------------------------------------

template <class T> T* NewInstance()
{
    // Creates the object without the separate init call that NewEngineValue makes. Tests count on
    // fields starting as zero or null, such as the null list in a freshly described EveryKind.
    return reinterpret_cast<T*>(ScriptingObjectNew(ri2var::ClassOf<T>()));
}

ScriptingObjectPtr AsObject(void* instance)
{
    return static_cast<ScriptingObjectPtr>(instance);
}

// The null cache means that a program is built for this one write. A class whose build logs a
// warning therefore logs it again on each call, which tests that count log entries have to
// include.
template <class T> std::vector<uint8_t> WriteFields(T* instance, uint32_t options = 0)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(options);
    transfer.GetCursor().Init(sink);
    TransferScriptFields(transfer, AsObject(instance), ri2var::ClassOf<T>(), nullptr);
    // Ends the writing before output is copied. Copying earlier could miss bytes the cursor still
    // holds.
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

// True when the reader consumed exactly the bytes without failing.
template <class Reader, class T>
bool ReadFields(const std::vector<uint8_t>& bytes, T* instance, uint32_t options = 0, MonoScriptCache* cache = nullptr)
{
    // The reader works in blocks of 64 bytes, so data such as the 88 bytes of a small WideScript
    // crosses a block boundary and both ways of reading, inside a block and across two, come into
    // play.
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    Reader transfer(options);
    transfer.GetCursor().Init(source, 0, bytes.size());
    TransferScriptFields(transfer, AsObject(instance), ri2var::ClassOf<T>(), cache);
    return !transfer.GetCursor().HasFailed() && transfer.GetCursor().End() == bytes.size();
}

template <class T> TypeTree DescribeFields(T* instance)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0, instance, ScriptingClassGetInstanceSize(ri2var::ClassOf<T>()));
    // TransferScriptFields adds the fields below the node that is open, so a root is opened for
    // them first. ConvertFields begins a field of the same name and type, and the two have to
    // agree for a stored tree to match.
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, AsObject(instance), ri2var::ClassOf<T>(), nullptr);
    transfer.EndField();
    return tree;
}

// Gives no result, so a test judges the read by what the instance holds afterwards. Byte order
// isn't worked out from the data: for swapped bytes the caller passes kTransferSwapEndianness in
// options.
template <class T>
void ConvertFields(const std::vector<uint8_t>& bytes, const TypeTree& stored, T* instance, uint32_t options = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(stored.Root(), 0, bytes.size(), options, kMemBaseObject).Init(source, 0, bytes.size());
    // When the stored tree has no matching root, the instance is left untouched and EndField is
    // skipped with the fields, as no field was begun.
    if (transfer.BeginField("Base", "MonoBehaviour", nullptr, true) != ConvertingReadTransfer::kFieldAbsent)
    {
        TransferScriptFields(transfer, AsObject(instance), ri2var::ClassOf<T>(), nullptr);
        transfer.EndField();
    }
}

std::string Utf8(System::String* string)
{
    // A null string gets a text of its own, so a comparison can tell it from an empty string.
    return string != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(string)) : "<null>";
}

System::String* Managed(const char* text)
{
    return reinterpret_cast<System::String*>(ScriptingStringNew(text));
}

template <class E> Array<E>* NewArray(std::initializer_list<E> values)
{
    auto* array = ri2var::NewArray<E>(uintptr_t(values.size()));
    uintptr_t i = 0;
    for (const E& value : values)
        array->Data()[i++] = value;
    return array;
}

// The capacity can be larger than the number of values, which lets a test tell a list's size from
// the length of its inner array.
template <class E> List<E>* NewList(std::initializer_list<E> values, int32_t capacity)
{
    auto* list = ri2var::New<List<E>>(capacity);
    for (const E& value : values)
        list->Add(value);
    return list;
}

// Engine values such as curves and gradients keep their data in a native object behind the
// wrapper. The cast is unchecked, so Native must be the type that the wrapper's class really
// holds, and the native object must exist.
template <class Native, class Wrapper> Native& NativeOf(Wrapper* wrapper)
{
    return *static_cast<Native*>(ScriptingWrapperGetNativePtr(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
}

template <class Wrapper> Wrapper* NewEngineValue(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    // Allocation alone runs no constructor. This call has to come before NativeOf is used on the
    // result, which dereferences the wrapper's native pointer.
    ScriptingObjectInitLogged(object);
    return reinterpret_cast<Wrapper*>(object);
}

// The children of a node as "name:type" texts.
std::vector<std::string> ChildNodes(TypeTreeIterator node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        names.push_back(std::string(child.GetName()) + ":" + child.GetType());
    return names;
}

// Looks one level down and not deeper, so nested nodes take nested calls. An absent name gives an
// empty iterator, which tests as false and can be asserted on before the node is read.
TypeTreeIterator Child(TypeTreeIterator node, const char* name)
{
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
    {
        if (strcmp(child.GetName(), name) == 0)
            return child;
    }
    return {};
}

// Notes each ID a remap hands over, with its flags and in visiting order, and exchanges a single
// ID for another. Given the same number twice, as in the callback test, it changes nothing.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    RecordingFunctor(int32_t from, int32_t to) : m_From(from), m_To(to) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Noted before the exchange, so seen holds the old IDs even where a new one is returned.
        seen.push_back({instanceID, metaFlags});
        return instanceID == m_From ? m_To : instanceID;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;

private:
    int32_t m_From;
    int32_t m_To;
};
} // namespace

class ScriptFieldTest : public ScriptTest
{
protected:
    // Done in the constructor, so that the name is in the list before SetUp runs.
    ScriptFieldTest() { m_ExtraAssemblies.push_back("ScriptFieldTests.dll"); }
    void SetUp() override
    {
        // Comes before the base SetUp because the name put in m_ExtraAssemblies refers to this
        // assembly.
        ScriptFieldTests::EnsureAssembly();
        ScriptTest::SetUp();
        // The callback log outlives a single test, so entries of earlier tests are dropped here.
        CallbackLog().clear();
    }

    const CoreScriptingClasses& Core() { return GetCoreScriptingClasses(); }

    ScriptingObjectPtr WrapperOf(Object& object) { return GetOrCreateScriptingWrapper(&object); }

    // A source of every kind with distinct values; references to live objects.
    EveryKindStored* FilledSource(GameObject& target)
    {
        // ExpectSameFields checks part of this against literal numbers and counts, such as two
        // items, a second curve key at time 2 with value 3, and a gradient time of 30000. A change
        // to those values here needs the same change there.
        auto* source = NewInstance<EveryKindStored>();
        source->flag = true;
        source->letter = u'\u00e9';
        source->tiny = -5;
        source->octet = 250;
        source->shortValue = -1234;
        source->ushortValue = 60000;
        source->number = -123456;
        // 4000000000 is above 2147483647, the largest signed 32-bit number, and ulongValue below
        // is above the largest signed 64-bit one. A transfer that used the wrong sign or too few
        // bytes would show up in the comparison.
        source->unsignedNumber = 4000000000u;
        source->longValue = -(int64_t(1) << 40);
        source->ulongValue = (uint64_t(1) << 63) + 5;
        source->single = 1.25f;
        source->precise = -2.5e100;
        source->text = Managed("Grüße");
        source->mood = Mood::Bright;
        source->small = Small::Some;
        source->v2 = {1, 2};
        source->v3 = {3, 4, 5};
        source->v4 = {6, 7, 8, 9};
        source->rect = {10, 11, 12, 13};
        source->rotation = {0.5f, 0.25f, 0.125f, 0.75f};
        // Fills the matrix through a float pointer with 0.5 to 15.5, which relies on it being
        // sixteen floats in a row.
        for (int i = 0; i < 16; ++i)
            reinterpret_cast<float*>(&source->matrix)[i] = float(i) + 0.5f;
        source->bounds = {{1, 1, 1}, {2, 3, 4}};
        source->color = {0.1f, 0.2f, 0.3f, 0.4f};
        source->color32 = {11, 22, 33, 44};
        source->mask.value = 0x00F0000F;
        source->bytes = NewArray<uint8_t>({7, 8, 9});
        source->flags = NewArray<bool>({true, false, true, true, false});
        source->numbers = NewList<int32_t>({21, 22}, 4);
        source->words = NewArray<System::String*>({Managed("one"), nullptr, Managed("three")});
        source->points = NewArray<RovedEngine::Vector3>({{1, 2, 3}, {4, 5, 6}});
        source->target = reinterpret_cast<RovedEngine::GameObject*>(WrapperOf(target));
        // The null reference has to come back as null. That differs from the null in offsets,
        // which is read back as a new object holding default values.
        source->transforms = NewArray<RovedEngine::Transform*>(
            {reinterpret_cast<RovedEngine::Transform*>(WrapperOf(*target.GetTransform())), nullptr});
        source->inner.f = 42.5f;
        source->item = ri2var::New<Item>();
        source->item->value = 5;
        source->item->name = Managed("five");
        source->items = ri2var::New<List<Item*>>();
        for (int i = 0; i < 2; ++i)
        {
            Item* item = ri2var::New<Item>();
            item->value = 100 + i;
            item->name = Managed(i == 0 ? "first" : "second");
            source->items->Add(item);
        }
        source->inners = NewArray<Inner>({{1.5f}, {2.5f}});
        source->curve = NewEngineValue<RovedEngine::AnimationCurve>(Core().animationCurve);
        // A new curve starts without keys, so the two added here are all it has and the comparison
        // can ask for a count of 2.
        NativeOf<AnimationCurve>(source->curve).AddKey(Keyframe(0.0f, 1.0f));
        NativeOf<AnimationCurve>(source->curve).AddKey(Keyframe(2.0f, 3.0f));
        NativeOf<AnimationCurve>(source->curve).SetPostInfinity(kCurveWrapPingPong);
        source->gradient = NewEngineValue<RovedEngine::Gradient>(Core().gradient);
        NativeOf<Gradient>(source->gradient).keys[1] = ColorRGBA8(1, 2, 3, 4);
        NativeOf<Gradient>(source->gradient).colorTimes[1] = 30000;
        // The keys and times are written straight into the native arrays, so the count has to be
        // set by hand as well.
        NativeOf<Gradient>(source->gradient).numColorKeys = 3;
        source->offset = NewEngineValue<RovedEngine::RectOffset>(Core().rectOffset);
        NativeOf<::RectOffset>(source->offset) = ::RectOffset{1, 2, 3, 4};
        auto* element = NewEngineValue<RovedEngine::RectOffset>(Core().rectOffset);
        NativeOf<::RectOffset>(element) = ::RectOffset{5, 6, 7, 8};
        source->offsets = NewArray<RovedEngine::RectOffset*>({element, nullptr});
        // ExpectSameFields leaves this one out: it belongs to the stored class, and in the
        // converting read its value turns up in the renamed field of EveryKind.
        source->formerName = 777;
        return source;
    }

    // Takes the base shared by EveryKindStored and EveryKind, so a copy of either class can be
    // compared. Expected has to come from FilledSource. The ASSERTs protect the dereferences after
    // them, but a failed one leaves just this helper and the calling test goes on.
    static void ExpectSameFields(EveryKindBase& expected, EveryKindBase& actual)
    {
        EXPECT_EQ(actual.flag, expected.flag);
        EXPECT_EQ(actual.letter, expected.letter);
        EXPECT_EQ(actual.tiny, expected.tiny);
        EXPECT_EQ(actual.octet, expected.octet);
        EXPECT_EQ(actual.shortValue, expected.shortValue);
        EXPECT_EQ(actual.ushortValue, expected.ushortValue);
        EXPECT_EQ(actual.number, expected.number);
        EXPECT_EQ(actual.unsignedNumber, expected.unsignedNumber);
        EXPECT_EQ(actual.longValue, expected.longValue);
        EXPECT_EQ(actual.ulongValue, expected.ulongValue);
        EXPECT_EQ(actual.single, expected.single);
        EXPECT_EQ(actual.precise, expected.precise);
        EXPECT_EQ(Utf8(actual.text), Utf8(expected.text));
        EXPECT_EQ(actual.mood, expected.mood);
        EXPECT_EQ(actual.small, expected.small);
        // The value types are compared by their bytes, which is stricter than comparing floats:
        // 0.0 and -0.0 are equal as numbers but fail here.
        EXPECT_EQ(memcmp(&actual.v2, &expected.v2, sizeof(actual.v2)), 0);
        EXPECT_EQ(memcmp(&actual.v3, &expected.v3, sizeof(actual.v3)), 0);
        EXPECT_EQ(memcmp(&actual.v4, &expected.v4, sizeof(actual.v4)), 0);
        EXPECT_EQ(memcmp(&actual.rect, &expected.rect, sizeof(actual.rect)), 0);
        EXPECT_EQ(memcmp(&actual.rotation, &expected.rotation, sizeof(actual.rotation)), 0);
        EXPECT_EQ(memcmp(&actual.matrix, &expected.matrix, sizeof(actual.matrix)), 0);
        EXPECT_EQ(memcmp(&actual.bounds, &expected.bounds, sizeof(actual.bounds)), 0);
        EXPECT_EQ(memcmp(&actual.color, &expected.color, sizeof(actual.color)), 0);
        EXPECT_EQ(memcmp(&actual.color32, &expected.color32, sizeof(actual.color32)), 0);
        EXPECT_EQ(actual.mask.value, expected.mask.value);
        ASSERT_NE(actual.bytes, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(actual.bytes->Data(), actual.bytes->Data() + actual.bytes->Length()),
                  std::vector<uint8_t>(expected.bytes->Data(), expected.bytes->Data() + expected.bytes->Length()));
        ASSERT_NE(actual.flags, nullptr);
        EXPECT_EQ(std::vector<bool>(actual.flags->Data(), actual.flags->Data() + actual.flags->Length()),
                  std::vector<bool>(expected.flags->Data(), expected.flags->Data() + expected.flags->Length()));
        ASSERT_NE(actual.numbers, nullptr);
        ASSERT_EQ(actual.numbers->get_Count(), expected.numbers->get_Count());
        for (int32_t i = 0; i < actual.numbers->get_Count(); ++i)
            EXPECT_EQ(actual.numbers->get_Item(i), expected.numbers->get_Item(i));
        ASSERT_NE(actual.words, nullptr);
        ASSERT_EQ(actual.words->Length(), expected.words->Length());
        // A null string element is stored as an empty one.
        for (uintptr_t i = 0; i < actual.words->Length(); ++i)
        {
            const std::string want = expected.words->Data()[i] != nullptr ? Utf8(expected.words->Data()[i]) : "";
            EXPECT_EQ(Utf8(actual.words->Data()[i]), want);
        }
        ASSERT_NE(actual.points, nullptr);
        ASSERT_EQ(actual.points->Length(), expected.points->Length());
        // Covers the two points that FilledSource makes. With more points there, the factor 2 has
        // to grow too.
        EXPECT_EQ(memcmp(actual.points->Data(), expected.points->Data(), sizeof(RovedEngine::Vector3) * 2), 0);
        // Compares addresses: the stored reference has to lead back to the wrapper the object
        // already has, not to a second one for the same object.
        EXPECT_EQ(actual.target, expected.target);
        ASSERT_NE(actual.transforms, nullptr);
        ASSERT_EQ(actual.transforms->Length(), 2u);
        EXPECT_EQ(actual.transforms->Data()[0], expected.transforms->Data()[0]);
        EXPECT_EQ(actual.transforms->Data()[1], nullptr);
        EXPECT_EQ(actual.inner.f, expected.inner.f);
        ASSERT_NE(actual.item, nullptr);
        EXPECT_EQ(actual.item->value, expected.item->value);
        EXPECT_EQ(Utf8(actual.item->name), Utf8(expected.item->name));
        ASSERT_NE(actual.items, nullptr);
        ASSERT_EQ(actual.items->get_Count(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(actual.items->get_Item(i)->value, expected.items->get_Item(i)->value);
            EXPECT_EQ(Utf8(actual.items->get_Item(i)->name), Utf8(expected.items->get_Item(i)->name));
        }
        ASSERT_NE(actual.inners, nullptr);
        ASSERT_EQ(actual.inners->Length(), 2u);
        EXPECT_EQ(actual.inners->Data()[1].f, expected.inners->Data()[1].f);
        ASSERT_NE(actual.curve, nullptr);
        AnimationCurve& curve = NativeOf<AnimationCurve>(actual.curve);
        ASSERT_EQ(curve.GetKeyCount(), 2);
        EXPECT_EQ(curve.GetKey(1).time, 2.0f);
        EXPECT_EQ(curve.GetKey(1).value, 3.0f);
        EXPECT_EQ(curve.GetPostInfinity(), kCurveWrapPingPong);
        ASSERT_NE(actual.gradient, nullptr);
        const Gradient& gradient = NativeOf<Gradient>(actual.gradient);
        EXPECT_EQ(gradient.keys[1], ColorRGBA8(1, 2, 3, 4));
        EXPECT_EQ(gradient.colorTimes[1], 30000);
        EXPECT_EQ(gradient.numColorKeys, 3);
        ASSERT_NE(actual.offset, nullptr);
        // bottom is the fourth number of {1, 2, 3, 4}, and the top checked below is the third of
        // {5, 6, 7, 8}. A transfer that mixed up the order of the sides would fail on one of them.
        EXPECT_EQ(NativeOf<::RectOffset>(actual.offset).bottom, 4);
        ASSERT_NE(actual.offsets, nullptr);
        ASSERT_EQ(actual.offsets->Length(), 2u);
        EXPECT_EQ(NativeOf<::RectOffset>(actual.offsets->Data()[0]).top, 7);
        // A null element is stored as the default value and read as a new object.
        ASSERT_NE(actual.offsets->Data()[1], nullptr);
        EXPECT_EQ(NativeOf<::RectOffset>(actual.offsets->Data()[1]).left, 0);
    }
};

// ---- Layout ---------------------------------------------------------------------------------------

TEST_F(ScriptFieldTest, IntBoolStringStructAndFloatArrayHaveTheirNodesAndExactBytes)
{
    auto* script = NewInstance<FirstCase>();
    script->a = 7;
    script->b = true;
    script->s = Managed("hi!");
    script->inner.f = 1.5f;
    script->floats = NewArray<float>({2.5f, 3.5f});

    const TypeTree tree = DescribeFields(script);
    const TypeTreeIterator base = tree.Root();
    EXPECT_EQ(ChildNodes(base),
              (std::vector<std::string>{"a:int", "b:UInt8", "s:string", "inner:Inner", "floats:vector"}));
    // The alignment flag is masked out of this comparison. That the bool is padded to four bytes
    // shows in the expected bytes below.
    EXPECT_EQ(Child(base, "b").GetNode().m_MetaFlag & ~uint32_t(kFieldAlignAfterFlag), 0x900u);
    EXPECT_EQ(ChildNodes(Child(base, "inner")), (std::vector<std::string>{"f:float"}));
    const TypeTreeIterator array = Child(Child(base, "floats"), "Array");
    ASSERT_TRUE(array);
    EXPECT_EQ(ChildNodes(array), (std::vector<std::string>{"size:int", "data:float"}));

    // Little-endian data of 32 bytes: 4 for the int, 4 for the bool with padding, 4 + 3 + 1 for
    // the string, 4 for the struct and 4 + 8 for the array. The float 1.5 is 0x3FC00000, hence 0,
    // 0, 0xC0, 0x3F.
    const std::vector<uint8_t> expected = {7, 0, 0,    0,                                             // int
                                           1, 0, 0,    0,                                             // bool, aligned
                                           3, 0, 0,    0,    'h', 'i', '!',  0,                       // string, aligned
                                           0, 0, 0xC0, 0x3F,                                          // struct { 1.5f }
                                           2, 0, 0,    0,    0,   0,   0x20, 0x40, 0, 0, 0x60, 0x40}; // float[]
    EXPECT_EQ(WriteFields(script), expected);
}

TEST_F(ScriptFieldTest, TypeTreesMarkValueStructsArraysAndReferences)
{
    auto* script = NewInstance<EveryKind>();
    const TypeTree tree = DescribeFields(script);
    const TypeTreeIterator base = tree.Root();
    struct Case
    {
        const char* field;
        const char* type;
        uint32_t flags; // besides 0x800 and the alignment flag
        int32_t version;
    };
    // The type name alone doesn't identify a kind: color, made of floats, and color32, made of
    // bytes, are both ColorRGBA, and it takes the flags and the version, 1 against 2, to tell them
    // apart.
    const Case cases[] = {
        {"letter", "UInt16", 0x2000000, 1},
        {"v3", "Vector3f", 0x200000, 1},
        {"rotation", "Quaternionf", 0x200000, 1},
        {"color", "ColorRGBA", 0x200000, 1},
        {"rect", "Rectf", 0, 2},
        {"color32", "ColorRGBA", 0, 2},
        {"mask", "BitField", 0, 2},
        {"matrix", "Matrix4x4f", 0, 1},
        {"bounds", "AABB", 0, 1},
        {"target", "PPtr<$GameObject>", 0, 1},
        {"curve", "AnimationCurve", 0, 2},
        {"gradient", "GradientNEW", 0, 1},
        {"offset", "RectOffset", 0, 1},
        {"item", "Item", 0, 1},
        {"items", "Item", 0, 1},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.field);
        const TypeTreeIterator node = Child(base, entry.field);
        ASSERT_TRUE(node);
        EXPECT_STREQ(node.GetType(), entry.type);
        EXPECT_EQ(node.GetNode().m_MetaFlag & ~uint32_t(kFieldAlignAfterFlag | kFieldChildAlignsFlag),
                  0x800u | entry.flags);
        EXPECT_EQ(node.GetNode().m_Version, entry.version);
    }
    // Children carry their parents' flags too.
    EXPECT_EQ(Child(Child(base, "mask"), "m_Bits").GetNode().m_MetaFlag & 0x400001u, 0x400001u);
    // For a list of a plain class the list's own node has the class name Item as its type, while
    // its elements have the type Generic Mono.
    EXPECT_EQ(ChildNodes(Child(Child(base, "items"), "Array")),
              (std::vector<std::string>{"size:int", "data:Generic Mono"}));
    const TypeTreeIterator transformData = Child(Child(Child(base, "transforms"), "Array"), "data");
    EXPECT_STREQ(transformData.GetType(), "PPtr<$Transform>");
    // An int and an SInt64 make 12 bytes for a stored reference. The reference tests below count
    // on that size when they look at bytes or build them by hand.
    EXPECT_EQ(ChildNodes(transformData), (std::vector<std::string>{"m_FileID:int", "m_PathID:SInt64"}));
    // Byte and bool arrays align inside their node and after it; 2-byte ones only after.
    for (const char* field : {"bytes", "flags"})
    {
        const TypeTreeIterator vector = Child(base, field);
        EXPECT_NE(vector.GetNode().m_MetaFlag & kFieldAlignAfterFlag, 0u) << field;
        EXPECT_NE(Child(vector, "Array").GetNode().m_MetaFlag & kFieldAlignAfterFlag, 0u) << field;
    }
    // A class name longer than any fixed buffer is kept whole.
    const TypeTree longTree = DescribeFields(NewInstance<LongReferenceScript>());
    EXPECT_EQ(std::string(Child(longTree.Root(), "other").GetType()), "PPtr<$" + kLongClassName + ">");
}

// ---- Round trips -----------------------------------------------------------------------------------

TEST_F(ScriptFieldTest, EveryKindRoundTripsThroughEachReader)
{
    GameObject& target = MakeObject("Target");
    EveryKindStored* source = FilledSource(target);
    // One set of bytes and one tree serve all the readers below, so a difference between the
    // copies comes from the reader and not from the data.
    const std::vector<uint8_t> bytes = WriteFields(source);
    const TypeTree stored = DescribeFields(source);

    {
        SCOPED_TRACE("binary read");
        auto* copy = NewInstance<EveryKindStored>();
        EXPECT_TRUE(ReadFields<BinaryReadTransfer>(bytes, copy));
        ExpectSameFields(*source, *copy);
        EXPECT_EQ(copy->formerName, 777);
    }
    {
        SCOPED_TRACE("swapped read of big-endian data");
        std::vector<uint8_t> bigEndian = bytes;
        // Values are swapped one by one, each over its own width, so the tree must describe the
        // same class as the bytes. Turning the order of the whole buffer around would not give
        // readable data.
        ASSERT_TRUE(SwapObjectBytes(stored, bigEndian));
        EXPECT_NE(bigEndian, bytes);
        auto* copy = NewInstance<EveryKindStored>();
        EXPECT_TRUE(ReadFields<SwappedBinaryReadTransfer>(bigEndian, copy));
        ExpectSameFields(*source, *copy);
    }
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "converting read, big-endian" : "converting read");
        std::vector<uint8_t> data = bytes;
        if (swapped)
        {
            ASSERT_TRUE(SwapObjectBytes(stored, data));
        }
        // Here the stored class and the current one differ: the data was written from
        // EveryKindStored and is read into EveryKind, with the stored tree matching the fields. In
        // the second round the same data is big-endian.
        auto* current = NewInstance<EveryKind>();
        current->kept = 31;
        ConvertFields(data, stored, current, swapped ? uint32_t(kTransferSwapEndianness) : 0u);
        ExpectSameFields(*source, *current);
        EXPECT_EQ(current->renamed, 777); // read under its former name
        EXPECT_EQ(current->kept, 31);     // not stored: kept
    }
}

// A stored string is read in place when its bytes lie inside the reader's block
// and through a buffer when they cross into the next one; both give the text up
// to the first NUL, decoded as UTF-8, and leave the stream where the next field starts.
TEST_F(ScriptFieldTest, StoredStringsReadTheSameInsideAndAcrossBlocks)
{
    // The label's bytes start at 72; the reader's blocks are 64 bytes.
    constexpr size_t kTextStart = 72;
    // Starting at 72, these 90 bytes run to 162 and cross the block boundary at 128. The text
    // "label" ends at 77 and stays within the block from 64 to 128.
    const std::string acrossBlocks(90, 'x');
    struct Case
    {
        const char* name;
        std::string stored;
        size_t nulAt; // the byte made NUL after writing (npos: none)
        std::string expected;
    };
    // In "before_after" the NUL replaces the underscore, at byte 72 + 6 = 78. In the long text it
    // lands at 72 + 80 = 152, which is already in the next block, so the 80 characters to keep
    // come from two blocks.
    const Case cases[] = {
        {"ASCII inside the block", "label", std::string::npos, "label"},
        {"ASCII across blocks", acrossBlocks, std::string::npos, acrossBlocks},
        {"UTF-8 inside the block", "h\xC3\xA9llo w\xC3\xB6rld", std::string::npos, "h\xC3\xA9llo w\xC3\xB6rld"},
        {"UTF-8 across blocks", acrossBlocks + "\xE3\x81\x82", std::string::npos, acrossBlocks + "\xE3\x81\x82"},
        {"a NUL inside the block", "before_after", 6, "before"},
        {"a NUL across blocks", acrossBlocks, 80, std::string(80, 'x')},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        auto* source = NewInstance<WideScript>();
        source->label = Managed(entry.stored.c_str());
        source->values = NewArray<int32_t>({4, 5, 6});
        std::vector<uint8_t> bytes = WriteFields(source);
        // Only a text byte changes. The stored length in front of the text stays the same, so a
        // reader that stops decoding at the NUL still has to move past the full length to find the
        // next field.
        if (entry.nulAt != std::string::npos)
            bytes[kTextStart + entry.nulAt] = 0;
        for (const bool swapped : {false, true})
        {
            SCOPED_TRACE(swapped ? "swapped read" : "binary read");
            std::vector<uint8_t> data = bytes;
            if (swapped)
            {
                ASSERT_TRUE(SwapObjectBytes(DescribeFields(source), data));
            }
            // The target holds other text, or the stored text itself, or the text
            // the stored bytes would read as without their NUL.
            for (const std::string& held : {std::string("previous"), entry.expected, entry.stored})
            {
                auto* target = NewInstance<WideScript>();
                target->label = Managed(held.c_str());
                const bool read = swapped ? ReadFields<SwappedBinaryReadTransfer>(data, target)
                                          : ReadFields<BinaryReadTransfer>(data, target);
                EXPECT_TRUE(read);
                EXPECT_EQ(Utf8(target->label), entry.expected);
            }
            // Reads once more to look at the array behind the label. Its count is found in the
            // right place just when the whole text and its padding were passed over, so the value
            // 6 at the end confirms the stream position.
            auto* target = NewInstance<WideScript>();
            target->label = Managed("previous");
            const bool read = swapped ? ReadFields<SwappedBinaryReadTransfer>(data, target)
                                      : ReadFields<BinaryReadTransfer>(data, target);
            EXPECT_TRUE(read);
            EXPECT_EQ(Utf8(target->label), entry.expected);
            ASSERT_NE(target->values, nullptr);
            EXPECT_EQ(target->values->Length(), 3u);
            EXPECT_EQ(target->values->Data()[2], 6);
        }
    }
}

TEST_F(ScriptFieldTest, ArraysAreReusedOnlyWhenTheStoredCountMatches)
{
    auto* source = NewInstance<WideScript>();
    source->label = Managed("x");
    struct Case
    {
        const char* name;
        int32_t stored;  // -1: null
        int32_t present; // -1: null
        bool sameArray;
    };
    const Case cases[] = {
        {"equal count", 3, 3, true},
        {"other count", 2, 3, false},
        {"null field, empty data", 0, -1, false},
        {"null stored as empty", -1, 2, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        source->values = entry.stored < 0 ? nullptr : ri2var::NewArray<int32_t>(uintptr_t(entry.stored));
        // For a stored count of 0 or -1 the loop body doesn't run, so the null array isn't
        // touched.
        for (int32_t i = 0; i < entry.stored; ++i)
            source->values->Data()[i] = 10 + i;
        const std::vector<uint8_t> bytes = WriteFields(source);
        auto* target = NewInstance<WideScript>();
        Array<int32_t>* present = entry.present < 0 ? nullptr : ri2var::NewArray<int32_t>(uintptr_t(entry.present));
        target->values = present;
        ASSERT_TRUE(ReadFields<BinaryReadTransfer>(bytes, target));
        ASSERT_NE(target->values, nullptr);
        // Compares addresses. In the case with a null field present is null as well, and the
        // expected false then means that a new array was made, although the data held no elements.
        EXPECT_EQ(target->values == present, entry.sameArray);
        // A null array and an empty one are stored alike, so the stored -1 comes back as length 0.
        EXPECT_EQ(target->values->Length(), uintptr_t(std::max(entry.stored, 0)));
        if (entry.stored > 0)
        {
            EXPECT_EQ(target->values->Data()[entry.stored - 1], 10 + entry.stored - 1);
        }
        if (present != nullptr && !entry.sameArray)
        {
            EXPECT_EQ(present->Data()[0], 0); // the old array is left as it was
        }
    }
}

TEST_F(ScriptFieldTest, ListsStoreTheirSizeAndANullListAbsentFromDataBecomesAnEmptyList)
{
    GameObject& target = MakeObject("Target");
    EveryKindStored* source = FilledSource(target);
    const std::vector<uint8_t> bytes = WriteFields(source);
    // Size 2, capacity 4: two values stored.
    EXPECT_EQ(source->numbers->get_Capacity(), 4);

    // Reading the same count reuses the items array of a list of larger capacity.
    auto* copy = NewInstance<EveryKindStored>();
    // Holds as many values as the data, 2, but has room for 8. It is the count that decides on
    // reuse here, not the length of the inner array.
    copy->numbers = NewList<int32_t>({1, 2}, 8);
    auto* items = copy->numbers->_items;
    ASSERT_TRUE(ReadFields<BinaryReadTransfer>(bytes, copy));
    EXPECT_EQ(copy->numbers->_items, items);
    EXPECT_EQ(copy->numbers->get_Count(), 2);
    EXPECT_EQ(copy->numbers->get_Item(1), 22);

    // Converting from a layout without the lists gives each null list a new empty
    // one; a null array stays null.
    auto* first = NewInstance<FirstCase>();
    const TypeTree firstTree = DescribeFields(first);
    auto* current = NewInstance<EveryKind>();
    // The bytes and the tree both come from FirstCase, as they have to match each other. Just the
    // instance is of another class.
    ConvertFields(WriteFields(first), firstTree, current);
    ASSERT_NE(current->numbers, nullptr);
    EXPECT_EQ(current->numbers->get_Count(), 0);
    ASSERT_NE(current->items, nullptr);
    EXPECT_EQ(current->items->get_Count(), 0);
    EXPECT_EQ(current->bytes, nullptr);
    // Describing the fields leaves them as they are.
    auto* described = NewInstance<EveryKind>();
    DescribeFields(described);
    EXPECT_EQ(described->numbers, nullptr);
}

// ---- References -------------------------------------------------------------------------------------

TEST_F(ScriptFieldTest, ADestroyedTargetIsStoredAsNullUnderFileReferences)
{
    GameObject& target = MakeObject("Target");
    auto* script = NewInstance<ReferenceScript>();
    script->target = reinterpret_cast<RovedEngine::GameObject*>(WrapperOf(target));
    script->plain = 9;
    // Destroyed after the wrapper was put in the field, so the field still holds a managed object
    // while the native one is gone. Writing has to notice that, as a plain null check on the field
    // would not.
    DestroyNow(target);
    const std::vector<uint8_t> bytes = WriteFields(script, kTransferFileReferences);
    ASSERT_GE(bytes.size(), 12u);
    // target is the first field, and its reference takes 4 bytes for the file ID and 8 for the
    // path ID. Twelve zeros are the null reference.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), std::vector<uint8_t>(12, 0));
}

TEST_F(ScriptFieldTest, AReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    GameObject& target = MakeObject("Target");
    const int32_t id = target.GetInstanceID();
    std::vector<uint8_t> bytes;
    // The data is put together by hand. Read without kTransferFileReferences, a reference is the
    // instance ID in the four bytes of the file ID, followed by eight bytes of path ID that are
    // zero here.
    auto append = [&](const auto& value)
    {
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(value));
    };
    // The values follow the field order of ReferenceScript and have to fill the layout exactly, or
    // ReadFields answers false: 12 + 12 + (4 + 12) + 4 = 44 bytes.
    append(id), append(int64_t(0));                     // target: a GameObject
    append(id), append(int64_t(0));                     // transform: the same GameObject
    append(int32_t(1)), append(id), append(int64_t(0)); // targets
    append(int32_t(5));                                 // plain
    auto* script = NewInstance<ReferenceScript>();
    ASSERT_TRUE(ReadFields<BinaryReadTransfer>(bytes, script));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(script->target), WrapperOf(target));
    // The wrong class costs just this field. The read goes on and succeeds, with targets and plain
    // behind it in their places.
    EXPECT_EQ(script->transform, nullptr);
    ASSERT_NE(script->targets, nullptr);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(script->targets->Data()[0]), WrapperOf(target));
    EXPECT_EQ(script->plain, 5);
}

// A reference read before its behaviour is: the first behaviour of the file refers
// to the second, alone, in an array and from a nested class. By the time the
// file's objects awake every reference holds its behaviour, whichever came first.
TEST_F(ScriptFieldTest, ReferencesToBehavioursLaterInTheFileHoldThemOnceTheFileAwakes)
{
    EnsureLoadingTestSetup();
    ScopedPersistentManager manager;
    TemporaryFolder folder;
    const std::string path = folder / "partners";
    {
        FixtureFileBuilder file;
        MonoScript* script = CreateMonoScriptForClass(ri2var::ClassOf<PartnerScript>());
        ASSERT_NE(script, nullptr);
        file.AddExisting(1, *script);
        auto add = [&](int64_t localID)
        {
            auto* behaviour = file.Add<MonoBehaviour>(localID);
            // The script has to be set before GetInstance is asked for, because it decides the
            // class of the managed instance. The asserts on first and second below would catch a
            // missing one.
            behaviour->SetScript(PPtr<MonoScript>(script));
            return reinterpret_cast<PartnerScript*>(behaviour->GetInstance());
        };
        PartnerScript* first = add(2);
        PartnerScript* second = add(3);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        first->partner = second;
        // Holds a reference to the later behaviour, one to its own and a null, so each of these is
        // checked inside an array too.
        first->partners = NewArray<PartnerScript*>({second, first, nullptr});
        first->holder = ri2var::New<PartnerHolder>();
        first->holder->partner = second;
        // The two behaviours now refer to each other, so whichever is read first meets a reference
        // to one that hasn't been read yet.
        second->partner = first;
        ASSERT_TRUE(file.Write(path));
    }
    ASSERT_EQ(manager->LoadFileContents(path.c_str()), 0);
    // Goes from path and local ID to the instance ID, and from there to the loaded object. An
    // object that isn't in the map, or isn't a behaviour, gives null, which the asserts below turn
    // into a failure.
    auto instanceOf = [&](int64_t localID) -> PartnerScript*
    {
        auto* behaviour =
            dynamic_cast<MonoBehaviour*>(GetInstanceIDMap().Find(manager->GetInstanceIDForPath(path.c_str(), localID)));
        return behaviour != nullptr ? reinterpret_cast<PartnerScript*>(behaviour->GetInstance()) : nullptr;
    };
    PartnerScript* first = instanceOf(2);
    PartnerScript* second = instanceOf(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // first and second are now the loaded instances. The pointers of the same names above belonged
    // to the block that built the file and are out of scope.
    EXPECT_EQ(first->partner, second);
    ASSERT_NE(first->partners, nullptr);
    ASSERT_EQ(first->partners->Length(), 3u);
    EXPECT_EQ(first->partners->Data()[0], second);
    EXPECT_EQ(first->partners->Data()[1], first);
    EXPECT_EQ(first->partners->Data()[2], nullptr);
    ASSERT_NE(first->holder, nullptr);
    EXPECT_EQ(first->holder->partner, second);
    EXPECT_EQ(second->partner, first);
}

TEST_F(ScriptFieldTest, RemappingRewritesFieldsAndElementsOnlyWhenWritingBack)
{
    GameObject& from = MakeObject("From");
    GameObject& to = MakeObject("To");
    auto* fromWrapper = reinterpret_cast<RovedEngine::GameObject*>(WrapperOf(from));
    auto* toWrapper = reinterpret_cast<RovedEngine::GameObject*>(WrapperOf(to));
    for (const bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "visit only");
        auto* script = NewInstance<ReferenceScript>();
        script->target = fromWrapper;
        script->targets = NewArray<RovedEngine::GameObject*>({fromWrapper, toWrapper, nullptr});
        // Five IDs are expected in both rounds: one for target, one for the null transform and
        // three for the elements of targets, its null included. A visit without write back still
        // asks the functor for each, but its answers don't reach the fields.
        RecordingFunctor functor(from.GetInstanceID(), to.GetInstanceID());
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        TransferScriptFields(transfer, AsObject(script), ri2var::ClassOf<ReferenceScript>(), nullptr);
        RovedEngine::GameObject* expected = writeBack ? toWrapper : fromWrapper;
        EXPECT_EQ(script->target, expected);
        EXPECT_EQ(script->targets->Data()[0], expected);
        // The functor exchanges just the ID of From, so this element stays as it is in both
        // rounds.
        EXPECT_EQ(script->targets->Data()[1], toWrapper);
        // The transform field (null) and the array elements are seen, each with the field's flags.
        ASSERT_EQ(functor.seen.size(), 5u);
        for (const auto& [id, flags] : functor.seen)
            EXPECT_NE(flags & 0x800u, 0u);
    }
    // Only reference fields are in the remap program.
    SerializationCommandList program;
    BuildSerializationCommandList<PPtrRemapTransfer>(ri2var::ClassOf<ReferenceScript>(), program);
    // One command each for target, transform and the array targets. The int field plain has no
    // reference and gets none.
    EXPECT_EQ(program.Size(), 3u);
}

// ---- Callbacks ---------------------------------------------------------------------------------------

TEST_F(ScriptFieldTest, CallbacksRunOnceAroundBaseAndOwnFieldsAsEachKindCallsThem)
{
    auto* source = NewInstance<CallbackScript>();
    source->baseValue = 4;
    CallbackLog().clear();
    const std::vector<uint8_t> bytes = WriteFields(source);
    // The number in an entry is baseValue at the moment of the callback, so the log shows when the
    // callback ran as well as that it ran.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"before 4"}));
    const TypeTree tree = DescribeFields(source);

    struct Case
    {
        const char* name;
        std::function<void(CallbackScript*)> run;
        std::vector<std::string> expected;
    };
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    auto remap = [](bool writeBack)
    {
        // writeBack is captured by value, because the returned lambda is called after this one has
        // ended and its parameter is gone.
        return [writeBack](CallbackScript* script)
        {
            RecordingFunctor functor(0, 0);
            PPtrRemapTransfer transfer(0, writeBack);
            transfer.SetGenerateIDFunctor(&functor);
            TransferScriptFields(transfer, AsObject(script), ri2var::ClassOf<CallbackScript>(), nullptr);
        };
    };
    // A new instance has baseValue 0, as "before 0" shows, so "after 4" proves that the callback
    // came after the base field had been read. A remap that just visits gets the first callback
    // alone, one that writes back gets both, and describing runs none.
    const Case cases[] = {
        {"read", [&](CallbackScript* s) { ReadFields<BinaryReadTransfer>(bytes, s); }, {"after 4"}},
        {"swapped read", [&](CallbackScript* s) { ReadFields<SwappedBinaryReadTransfer>(swapped, s); }, {"after 4"}},
        {"converting read", [&](CallbackScript* s) { ConvertFields(bytes, tree, s); }, {"after 4"}},
        {"type tree", [&](CallbackScript* s) { DescribeFields(s); }, {}},
        {"remap, visit only", remap(false), {"before 0"}},
        {"remap, write back", remap(true), {"before 0", "after 0"}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        CallbackLog().clear();
        entry.run(NewInstance<CallbackScript>());
        EXPECT_EQ(CallbackLog(), entry.expected);
    }
}

// ---- Eligibility, depth and enums ------------------------------------------------------------------

TEST_F(ScriptFieldTest, OnlyEligibleFieldsAreStored)
{
    // The type tree serves as the probe: a field that the program leaves out has no node in it.
    EXPECT_EQ(ChildNodes(DescribeFields(NewInstance<Eligibility>()).Root()),
              (std::vector<std::string>{"open:int", "marked:int"}));
    EXPECT_EQ(ChildNodes(DescribeFields(NewInstance<PrivateByClass>()).Root()),
              (std::vector<std::string>{"hidden:int"}));
}

TEST_F(ScriptFieldTest, ACompositionCycleWarnsOncePerBuildAndCachedProgramsNeverAgain)
{
    LogCapture capture;
    SerializationCommandList program;
    BuildSerializationCommandList<BinaryWriteTransfer>(ri2var::ClassOf<CycleScript>(), program);
    // An ASSERT, because the next line takes the first entry.
    ASSERT_EQ(capture.Count(), 1u);
    const std::string warning = capture.Entries()[0].message;
    EXPECT_NE(warning.find("Serialization depth limit 7 exceeded at 'ScriptFieldTests::CycleB.next'"),
              std::string::npos)
        << warning;
    for (int line = 8; line >= 0; --line)
        EXPECT_NE(warning.find("\n" + std::to_string(line) + ": "), std::string::npos) << line;
    EXPECT_EQ(warning.find("\n9: "), std::string::npos);
    EXPECT_NE(warning.find("0: ScriptFieldTests::CycleScript.root\n"), std::string::npos);
    // The class holding itself refuses that field silently; its other field stays.
    auto* script = NewInstance<CycleScript>();
    capture.Clear();
    const TypeTree tree = DescribeFields(script);
    EXPECT_EQ(ChildNodes(Child(tree.Root(), "node")), (std::vector<std::string>{"value:int"}));
    EXPECT_EQ(capture.Count(), 1u); // the temporary build of the description

    // The cached set warns once for all its kinds, later transfers never; each
    // swapped read builds (and warns) anew.
    MonoScriptCache* cache = BuildScriptCache(ri2var::ClassOf<CycleScript>(), nullptr);
    // Cleared after the cache is made, so the count starts at the first request for a program. The
    // two requests below ask for different kinds and still give one warning between them.
    capture.Clear();
    EXPECT_NE(GetSerializationCommands(cache, ScriptTransferKindOf<BinaryReadTransfer>::kKey), nullptr);
    EXPECT_NE(GetSerializationCommands(cache, ScriptTransferKindOf<ConvertingReadTransfer>::kKey), nullptr);
    EXPECT_EQ(capture.Count(), 1u);
    // Running total of the warnings: 1 from the cached set, 2 after this write, still 2 after the
    // cached read, then 3 and 4 after the two swapped reads.
    const std::vector<uint8_t> bytes = WriteFields(script);
    ASSERT_TRUE(ReadFields<BinaryReadTransfer>(bytes, NewInstance<CycleScript>(), 0, cache));
    EXPECT_EQ(capture.Count(), 2u); // the write above had no cache
    // The bytes are in normal order and the results are ignored. These two calls are made just for
    // the warning that each build logs.
    ReadFields<SwappedBinaryReadTransfer>(bytes, NewInstance<CycleScript>(), 0, cache);
    ReadFields<SwappedBinaryReadTransfer>(bytes, NewInstance<CycleScript>(), 0, cache);
    EXPECT_EQ(capture.Count(), 4u);
    // The reference from BuildScriptCache belongs to the caller and is given back here.
    cache->Release();
}

TEST_F(ScriptFieldTest, AnInt16EnumLogsOncePerBuildAndIsLeftOut)
{
    LogCapture capture;
    SerializationCommandList program;
    BuildSerializationCommandList<BinaryWriteTransfer>(ri2var::ClassOf<NarrowEnumScript>(), program);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Contains(
        "Unsupported enum type 'ScriptFieldTests.Narrow' used for field 'narrow' in class 'NarrowEnumScript'"));
    auto* script = NewInstance<NarrowEnumScript>();
    script->after = 3;
    // The enum field takes no room in the data: these four bytes are the int after it, so reading
    // and writing have to leave it out alike.
    EXPECT_EQ(WriteFields(script), (std::vector<uint8_t>{3, 0, 0, 0}));
}

TEST_F(ScriptFieldTest, TwoThreadsBuildingTheSetEndWithOne)
{
    // Each round needs a new cache, since two threads can compete just for the first request.
    // After that the set exists and is handed out as it is.
    for (int round = 0; round < 8; ++round)
    {
        MonoScriptCache* cache = BuildScriptCache(ri2var::ClassOf<WideScript>(), nullptr);
        const SerializationCommandList* results[2] = {};
        std::thread first(
            [&] { results[0] = GetSerializationCommands(cache, ScriptTransferKindOf<BinaryReadTransfer>::kKey); });
        std::thread second(
            [&] { results[1] = GetSerializationCommands(cache, ScriptTransferKindOf<BinaryReadTransfer>::kKey); });
        // Each thread writes its own element of results, so they need no lock between them. Both
        // joins have to come before the results are read.
        first.join();
        second.join();
        ASSERT_NE(results[0], nullptr);
        EXPECT_EQ(results[0], results[1]);
        // The set that the cache published contains the program both threads were given, so
        // neither of them was left with a list of its own.
        EXPECT_EQ(&cache->serializationCommands.load()->programs[0], results[0]);
        cache->Release();
    }
}

// ---- Damaged data -------------------------------------------------------------------------------------

TEST_F(ScriptFieldTest, ACorruptStoredCountIsRejectedWithoutAllocatingFromIt)
{
    auto* source = NewInstance<WideScript>();
    source->label = Managed("ab");
    source->values = NewArray<int32_t>({1, 2});
    const std::vector<uint8_t> bytes = WriteFields(source);
    // 4 ints, 3 floats, two Vector3, a quaternion: the string's length is at 68,
    // the array's count at 76.
    ASSERT_EQ(bytes.size(), 88u);
    // The offsets add up as 16 + 12 + 24 + 16 = 68 for the string's length, then 4 for that length
    // and 4 for "ab" with its padding, which gives 76. The count takes 4 and the two ints 8, which
    // ends at 88. New fields before the array would move the offsets in the cases below.
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t count;
    };
    // As signed 32-bit numbers 0xFFFFFFFF is -1, 0x80000000 the lowest number and 0xFFFFFFF0 is
    // -16. 1000 and 0x7FFFFFFF are positive but too large: 1000 ints would need 4000 bytes where 8
    // are left.
    const Case cases[] = {
        {"negative array count", 76, 0xFFFFFFFFu},          {"array count above 2^31-1", 76, 0x80000000u},
        {"array count beyond the data", 76, 1000},          {"negative string length", 68, 0xFFFFFFF0u},
        {"string length beyond the data", 68, 0x7FFFFFFFu},
    };
    // What reporting the damage costs on the managed heap (the log's listeners).
    int64_t reportCost = 0;
    {
        // Measured with a log capture in place, as in the cases below, so that the same listeners
        // are at work and the two costs can be compared.
        LogCapture capture;
        const int64_t before = ri2var::ThreadManagedAllocationCount();
        MemoryCacheReader source(bytes.data(), bytes.size(), 64);
        CacheStreamReader cursor;
        cursor.Init(source, 0, bytes.size());
        cursor.ReportOutOfBounds();
        reportCost = ri2var::ThreadManagedAllocationCount() - before;
    }
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        std::vector<uint8_t> damaged = bytes;
        memcpy(damaged.data() + entry.offset, &entry.count, 4);
        auto* target = NewInstance<WideScript>();
        LogCapture capture;
        // Taken after the target instance was made, so that its own allocation isn't counted as
        // part of the read.
        const int64_t allocations = ri2var::ThreadManagedAllocationCount();
        EXPECT_FALSE(ReadFields<BinaryReadTransfer>(damaged, target));
        // At most the label, when it was read before the damage.
        EXPECT_LE(ri2var::ThreadManagedAllocationCount() - allocations, reportCost + 1);
        // The target started with a null array, so null here means that no array was made from the
        // damaged count or after the damaged string.
        EXPECT_EQ(target->values, nullptr);
        EXPECT_TRUE(capture.Contains("is corrupted!"));
    }
}

// A managed bool holding a byte other than 0 or 1 is undefined behaviour the
// moment a script tests it; damaged data must not put one there.
TEST_F(ScriptFieldTest, StoredBooleanBytesOtherThanZeroAndOneReadAsTrue)
{
    // Copies the byte out of the bool instead of comparing the bool with true. The compiler may
    // assume that a bool holds 0 or 1, so a comparison couldn't be relied on to show another byte.
    auto rawByte = [](const bool& value)
    {
        uint8_t raw = 0;
        memcpy(&raw, &value, 1);
        return raw;
    };
    {
        SCOPED_TRACE("a bool field");
        auto* source = NewInstance<FirstCase>();
        source->b = true;
        source->s = Managed("hi!");
        source->floats = NewArray<float>({2.5f});
        std::vector<uint8_t> bytes = WriteFields(source);
        ASSERT_EQ(bytes[4], 1); // the bool follows the int
        bytes[4] = 82;
        auto* copy = NewInstance<FirstCase>();
        EXPECT_TRUE(ReadFields<BinaryReadTransfer>(bytes, copy));
        EXPECT_EQ(rawByte(copy->b), 1);
    }

    GameObject& target = MakeObject("Target");
    EveryKindStored* source = FilledSource(target);
    std::vector<uint8_t> bytes = WriteFields(source);
    const TypeTree stored = DescribeFields(source);
    const std::vector<uint8_t> flags = {5, 0, 0, 0, 1, 0, 1, 1, 0}; // count, then {1, 0, 1, 1, 0}
    // The array is found by its stored pattern, so the test doesn't depend on its offset in the
    // data of FilledSource. It does depend on the five flags set there, and on the same nine bytes
    // not turning up earlier.
    const auto at = std::search(bytes.begin(), bytes.end(), flags.begin(), flags.end());
    ASSERT_NE(at, bytes.end());
    // The count and the zeros stay as they were. 82, 7 and 255 take the places of the three ones,
    // and each has to be read back as 1.
    const std::vector<uint8_t> damagedFlags = {5, 0, 0, 0, 82, 0, 7, 255, 0};
    std::copy(damagedFlags.begin(), damagedFlags.end(), at);
    // A failed ASSERT in here leaves just the lambda, which is enough to keep the loop from
    // reading a null array.
    auto expectNormalised = [&](const EveryKindBase& copy)
    {
        ASSERT_NE(copy.flags, nullptr);
        std::vector<uint8_t> raw;
        for (int32_t i = 0; i < int32_t(copy.flags->Length()); ++i)
            raw.push_back(rawByte(copy.flags->Data()[i]));
        EXPECT_EQ(raw, (std::vector<uint8_t>{1, 0, 1, 1, 0}));
    };
    {
        SCOPED_TRACE("a bool array, binary read");
        auto* copy = NewInstance<EveryKindStored>();
        EXPECT_TRUE(ReadFields<BinaryReadTransfer>(bytes, copy));
        expectNormalised(*copy);
    }
    {
        SCOPED_TRACE("a bool array, converting read");
        auto* copy = NewInstance<EveryKind>();
        ConvertFields(bytes, stored, copy);
        expectNormalised(*copy);
    }
}

TEST_F(ScriptFieldTest, AReadAllocatesOnlyWhatTheDataMakes)
{
    auto* source = NewInstance<WideScript>();
    source->label = Managed("a label longer than the inline text of engine strings");
    source->values = NewArray<int32_t>({1, 2, 3});
    source->position = {1, 2, 3};
    const std::vector<uint8_t> bytes = WriteFields(source);
    // The cache keeps the built program between reads. Without it each measured read would build
    // one again, and those allocations would be counted with the rest.
    MonoScriptCache* cache = BuildScriptCache(ri2var::ClassOf<WideScript>(), nullptr);
    auto* target = NewInstance<WideScript>();
    ASSERT_TRUE(ReadFields<BinaryReadTransfer>(bytes, target, 0, cache)); // builds the programs, makes the array

    // A held string of other text is replaced by a new one; one of the same text
    // (also one differing only past its end) is kept. The array of the same
    // length is reused; nothing else is made.
    struct Case
    {
        const char* held;
        int64_t managedBlocks;
    };
    // The held texts are the stored one, then one without its last character, one with a character
    // more, and one of equal length that differs in its first letter. Comparing just the length or
    // just the beginning would take one of them for the same text.
    const Case cases[] = {
        {"a label longer than the inline text of engine strings", 0},
        {"a label longer than the inline text of engine string", 1},
        {"a label longer than the inline text of engine strings!", 1},
        {"A label longer than the inline text of engine strings", 1},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.held);
        System::String* held = Managed(entry.held);
        target->label = held;
        MemoryCacheReader source2(bytes.data(), bytes.size(), 64);
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source2, 0, bytes.size());
        // Both counters are read after the reader is set up and right before the transfer, so
        // their difference is what the transfer itself allocates. Anything added between here and
        // the comparisons would be counted too.
        const int64_t managed = ri2var::ThreadManagedAllocationCount();
        const uint64_t native = MemoryManager::GetThreadAllocationCount();
        TransferScriptFields(transfer, AsObject(target), ri2var::ClassOf<WideScript>(), cache);
        EXPECT_EQ(ri2var::ThreadManagedAllocationCount() - managed, entry.managedBlocks);
        // The string's bytes pass through the thread's temporary allocator.
        EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - native, 0u);
        EXPECT_EQ(Utf8(target->label), "a label longer than the inline text of engine strings");
        // Compares addresses: with no new block the field must still hold the very same string
        // object, and with one it must hold another.
        EXPECT_EQ(target->label == held, entry.managedBlocks == 0);
    }
    // Released at the very end, since each measured read uses the programs it holds.
    cache->Release();
}

// ---- Styles -------------------------------------------------------------------------------------

namespace
{
// Answers which managed class counts as a GUI style. While it is installed that is TestGUIStyle,
// so the test scripts' fields of that class are stored as styles.
class TestIMGUI : public IIMGUI
{
public:
    ri2var::Class* GetGUIStyleClass() override { return ri2var::ClassOf<TestGUIStyle>(); }
};

::GUIStyle& StyleOf(TestGUIStyle* style)
{
    // m_Ptr is untyped, so the cast has to agree with what TestGUIStyle keeps there. The style
    // must be made with ri2var::New, as the tests do, and not be null.
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}
} // namespace

class ScriptStyleFieldTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        // Kept so that TearDown can put it back. m_IMGUI is a member of the fixture and is
        // destroyed with it, so the global pointer must not go on pointing there.
        m_PreviousIMGUI = GetIIMGUI();
        SetIIMGUI(&m_IMGUI);
    }
    void TearDown() override
    {
        // Put back before the base TearDown, in the reverse order of SetUp.
        SetIIMGUI(m_PreviousIMGUI);
        ScriptFieldTest::TearDown();
    }
    TestIMGUI m_IMGUI;
    IIMGUI* m_PreviousIMGUI = nullptr;
};

TEST_F(ScriptStyleFieldTest, StylesAreStoredWithTheirLayoutAndRefreshedAfterEveryRead)
{
    auto* script = NewInstance<StyleScript>();
    script->style = ri2var::New<TestGUIStyle>();
    StyleOf(script->style).name = "button";
    StyleOf(script->style).states[2].background = 1234;
    StyleOf(script->style).fontSize = 17;
    StyleOf(script->style).stretchHeight = true;
    script->styles = NewArray<TestGUIStyle*>({ri2var::New<TestGUIStyle>(), nullptr});

    const TypeTree tree = DescribeFields(script);
    const TypeTreeIterator style = Child(tree.Root(), "style");
    EXPECT_STREQ(style.GetType(), "GUIStyle");
    EXPECT_EQ(ChildNodes(Child(style, "m_Hover")),
              (std::vector<std::string>{"m_Background:PPtr<Texture2D>", "m_TextColor:ColorRGBA"}));
    EXPECT_STREQ(Child(style, "m_Font").GetType(), "PPtr<Font>");
    // Elements of a style array get the same GUIStyle type as a single style field, so both share
    // one layout.
    EXPECT_STREQ(Child(Child(Child(tree.Root(), "styles"), "Array"), "data").GetType(), "GUIStyle");

    const std::vector<uint8_t> bytes = WriteFields(script);
    auto* copy = NewInstance<StyleScript>();
    ASSERT_TRUE(ReadFields<BinaryReadTransfer>(bytes, copy));
    ASSERT_NE(copy->style, nullptr);
    EXPECT_EQ(StyleOf(copy->style).name, "button");
    EXPECT_EQ(StyleOf(copy->style).states[2].background, 1234);
    EXPECT_EQ(StyleOf(copy->style).fontSize, 17);
    EXPECT_TRUE(StyleOf(copy->style).stretchHeight);
    // Counts how often the managed style was told to refresh after its native data changed. A
    // single read gives 1, and each element of the array is checked for the same below.
    EXPECT_EQ(copy->style->afterDeserializeCount, 1);
    ASSERT_NE(copy->styles, nullptr);
    ASSERT_EQ(copy->styles->Length(), 2u);
    // The null element was stored as the default style: rich text, stretched width, opaque black text.
    const ::GUIStyle& fallback = StyleOf(copy->styles->Data()[1]);
    EXPECT_TRUE(fallback.richText);
    EXPECT_TRUE(fallback.stretchWidth);
    EXPECT_EQ(fallback.states[0].textColor.a, 1.0f);
    for (uintptr_t i = 0; i < 2; ++i)
        EXPECT_EQ(copy->styles->Data()[i]->afterDeserializeCount, 1);
}

TEST_F(ScriptStyleFieldTest, RemappingVisitsTheEightBackgroundsThenTheFontAndLeavesCurvesOut)
{
    auto* script = NewInstance<StyleScript>();
    // The styles array stays null and adds no IDs, so the nine that are seen all come from this
    // one style: eight backgrounds and the font.
    script->style = ri2var::New<TestGUIStyle>();
    for (int i = 0; i < ::GUIStyle::kStateCount; ++i)
        StyleOf(script->style).states[i].background = 100 + i;
    StyleOf(script->style).font = 200;
    // Exchanges just 103, the background of state 3, for 303. The other IDs come back unchanged.
    RecordingFunctor functor(103, 303);
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptFields(transfer, AsObject(script), ri2var::ClassOf<StyleScript>(), nullptr);
    std::vector<int32_t> seen;
    for (const auto& [id, flags] : functor.seen)
    {
        seen.push_back(id);
        EXPECT_NE(flags & 0x800u, 0u);
    }
    // The list has the old IDs, 103 among them, since the functor notes an ID before exchanging
    // it. The order is part of the check.
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 200}));
    EXPECT_EQ(StyleOf(script->style).states[3].background, 303);
    // Writing back changes the native style, so the managed one is refreshed here just as after a
    // read.
    EXPECT_EQ(script->style->afterDeserializeCount, 1);

    SerializationCommandList program;
    BuildSerializationCommandList<PPtrRemapTransfer>(ri2var::ClassOf<StyleScript>(), program);
    EXPECT_EQ(program.Size(), 2u); // the style and the style array; never the curve
}

// Script assets: their stored form in either byte order, old assembly
// identifiers, and binding the named class.

#include "Managed/Engine/Mono/TextAsset.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;

namespace
{
using MonoScriptTest = ScriptTest;

// Writes the most significant byte first: -3, cast to 0xFFFFFFFD, becomes FF FF FF FD, and a
// length of 5 becomes 00 00 00 05.
void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value)
{
    // shift has to be signed, because the loop ends when it drops from 0 to -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// Writes the length, the characters and then zeros up to a multiple of four. 'Mover' takes 4 + 5 =
// 9 bytes and 3 of padding. The padding is counted from the start of the whole vector, so the
// vector must hold the data from its first byte.
void AppendBigEndianString(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendBigEndian(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// The caller owns the script and has to end it with DeleteObject.
MonoScript& NewScript()
{
    auto* script =
        static_cast<MonoScript*>(Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    return *script;
}

// The stored layout of data older than version 2: the assembly as an identifier.
struct OldScriptLayout
{
    std::string name = "Old";
    std::string className = "Mover";
    std::string nameSpace = "Game";
    std::string identifier;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 1 marks the data as older than version 2, which is what makes the reader turn
        // the identifier into an assembly name.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(className, "m_ClassName");
        transfer.Transfer(nameSpace, "m_Namespace");
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
    }
};
// A text asset stored before it had a path.
struct TextWithoutPath
{
    std::string name = "n";
    std::string script = "s";
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(script, "m_Script");
    }
};
} // namespace

TEST_F(MonoScriptTest, TheOtherByteOrderSwapsTheExecutionOrderButNotTheHashBytes)
{
    std::vector<uint8_t> bytes;
    AppendBigEndianString(bytes, "Mover");
    AppendBigEndian(bytes, uint32_t(-3));
    // The sixteen hash bytes all differ, so swapping them in groups of four would show up as 3, 2,
    // 1, 0 at the start.
    for (uint8_t i = 0; i < 16; ++i)
        bytes.push_back(i);
    AppendBigEndianString(bytes, "Mover");
    AppendBigEndianString(bytes, "Game.Logic");
    AppendBigEndianString(bytes, "Assembly - Game.dll");
    // The editor flag is a single byte with no padding after it, so the data ends at 12 + 4 + 16 +
    // 12 + 16 + 24 + 1 = 85 bytes.
    bytes.push_back(1);

    MonoScript& script = NewScript();
    ASSERT_TRUE(ReadStructBytes<SwappedBinaryReadTransfer>(bytes, script));
    EXPECT_STREQ(script.GetName(), "Mover");
    EXPECT_EQ(script.GetExecutionOrder(), -3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(script.GetPropertiesHash().bytes[i], i);
    EXPECT_EQ(script.GetScriptFullClassName(), "Game.Logic.Mover");
    EXPECT_STREQ(script.GetAssemblyName().c_str(), "Assembly - Game.dll");
    EXPECT_TRUE(script.IsEditorScript());

    // Native order: the same fields, the last byte unaligned.
    const std::vector<uint8_t> native = WriteStructBytes(script);
    EXPECT_EQ(native.size(), bytes.size());
    MonoScript& copy = NewScript();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(native, copy));
    EXPECT_EQ(copy.GetPropertiesHash(), script.GetPropertiesHash());
    EXPECT_EQ(copy.GetExecutionOrder(), -3);
    DeleteObject(&script);
    DeleteObject(&copy);
}

TEST_F(MonoScriptTest, OldAssemblyIdentifiersBecomeAssemblyNames)
{
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    };
    // The two special identifiers map to fixed assembly names and also replace the stored
    // namespace 'Game'. The identifier 'Game' is instead wrapped as 'Assembly - Game.dll', and the
    // stored namespace stays.
    const Case cases[] = {
        {"Roved Engine Special", "RovedEngine.dll", "RovedEngine"},
        {"Roved Editor Special", "RovedEditor.dll", "RovedEditor"},
        {"Game", "Assembly - Game.dll", "Game"},
    };
    for (const Case& c : cases)
    {
        OldScriptLayout old;
        old.identifier = c.identifier;
        const std::vector<uint8_t> bytes = WriteStructBytes(old);
        MonoScript& script = NewScript();
        // The type tree describes the old layout, so fields are matched by name and not by
        // position.
        ConvertStructBytes(bytes, StructTypeTree(old, "MonoScript"), script, "MonoScript");
        EXPECT_STREQ(script.GetAssemblyName().c_str(), c.assembly) << c.identifier;
        EXPECT_STREQ(script.GetNameSpace().c_str(), c.nameSpace) << c.identifier;
        EXPECT_STREQ(script.GetScriptClassName().c_str(), "Mover");
        DeleteObject(&script);
    }
}

TEST_F(MonoScriptTest, AwakingBindsTheNamedClassUnlessTheModeSaysToKeepIt)
{
    MonoScript& script = NewScript();
    // Init records the names without looking the class up; the script type stays at
    // kScriptTypeNoClassInformation until an AwakeAfterLoad that binds.
    script.Init(EngineString(), "LifecycleScript", "BehaviourTests", "BehaviourTests.dll", false);
    EXPECT_EQ(script.GetScriptType(), kScriptTypeNoClassInformation);
    script.AwakeAfterLoad(MonoScript::kAwakeKeepsClass);
    EXPECT_EQ(script.GetScriptClass(), nullptr);
    script.AwakeAfterLoad(kAwakeDefault);
    EXPECT_EQ(script.GetScriptClass(), ri2var::ClassOf<LifecycleScript>());
    EXPECT_EQ(script.GetScriptType(), kScriptTypeMonoBehaviour);
    EXPECT_STREQ(script.GetDefinedName().c_str(), "LifecycleScript");
    EXPECT_EQ(m_Mono->FindScriptForClassName("LifecycleScript"), &script);

    MonoScript& missing = NewScript();
    // With an empty namespace the full name is the class name alone, without a leading dot. A
    // failed lookup turns the type into kScriptTypeMissing, which differs from never having
    // looked.
    missing.Init(EngineString(), "Gone", "", "BehaviourTests.dll", false);
    missing.AwakeAfterLoad(kAwakeDefault);
    EXPECT_EQ(missing.GetScriptType(), kScriptTypeMissing);
    EXPECT_EQ(missing.GetScriptFullClassName(), "Gone");
    DeleteObject(&script);
    DeleteObject(&missing);
}

TEST_F(MonoScriptTest, ATextAssetKeepsNulBytesAndAnAbsentPathOnOldData)
{
    auto* text =
        static_cast<TextAsset*>(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold just 'a'.
    text->SetScriptText(EngineString(std::string_view("a\0b", 3)));
    text->SetPathName("Assets/a.txt");
    const std::vector<uint8_t> bytes = WriteStructBytes(*text);
    auto* copy =
        static_cast<TextAsset*>(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, *copy));
    EXPECT_EQ(copy->GetScriptText().size(), 3u);
    EXPECT_EQ(std::string(copy->GetScriptText().c_str(), 3), std::string("a\0b", 3));
    EXPECT_TRUE(copy->GetDefinedName().empty());

    // Data without "m_PathName" keeps the current path.
    TextWithoutPath old;
    // The path can be kept because copy was filled by the first read; the text is replaced, as the
    // old layout does store m_Script.
    ConvertStructBytes(WriteStructBytes(old), StructTypeTree(old, "TextAsset"), *copy, "TextAsset");
    EXPECT_STREQ(copy->GetScriptText().c_str(), "s");
    EXPECT_STREQ(copy->GetPathName().c_str(), "Assets/a.txt");
    DeleteObject(text);
    DeleteObject(copy);
}

TEST_F(MonoScriptTest, AManagedTextAssetReadsTheTextUpToNulAndAFreshCopyOfTheBytes)
{
    SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
    auto* text = static_cast<TextAsset*>(CreateTestObject(ClassID::TextAsset, "notes"));
    text->SetScriptText(EngineString(std::string_view("ab\0c", 4)));
    auto* managed = reinterpret_cast<RovedEngine::TextAsset*>(ToManaged(GetOrCreateScriptingWrapper(text)));

    EXPECT_EQ(ri2var::StringToUTF8(managed->get_text()), "ab");
    EXPECT_EQ(ri2var::StringToUTF8(ri2var::CallVirtual<&System::Object::ToString>(
                  reinterpret_cast<System::Object*>(managed))),
              "ab");
    ri2var::Array<uint8_t>* bytes = managed->get_bytes();
    ASSERT_EQ(bytes->Length(), 4u);
    EXPECT_EQ(bytes->Data()[3], 'c');
    // Writing to the returned array must not reach the asset: the next get_bytes gives a new array
    // that still starts with 'a'.
    bytes->Data()[0] = 'z';
    EXPECT_NE(managed->get_bytes(), bytes);
    EXPECT_EQ(managed->get_bytes()->Data()[0], 'a');

    // The managed object outlives the native one, and asking it for its text then raises a managed
    // exception.
    DeleteObject(text);
    EXPECT_THROW(managed->get_text(), ri2var::Ri2VarExceptionWrapper);
}

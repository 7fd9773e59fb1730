// The text, view and UI-library components once stored their fields under
// underscore names ("_width"). Data written then must still load: a stored form
// whose type tree carries the former names reads back into the same values.

#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/UiLayout.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Zurad;

namespace
{
std::vector<uint8_t> WriteFields(ScriptingObjectPtr instance)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(0);
    transfer.GetCursor().Init(sink);
    TransferScriptFields(transfer, instance, ScriptingObjectGetClass(instance), nullptr);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

TypeTree DescribeFields(ScriptingObjectPtr instance)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0, instance, ScriptingClassGetInstanceSize(klass));
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, instance, klass, nullptr);
    transfer.EndField();
    return tree;
}

void ConvertFields(const std::vector<uint8_t>& bytes, const TypeTree& stored, ScriptingObjectPtr instance)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(stored.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), ConvertingReadTransfer::kFieldAbsent);
    TransferScriptFields(transfer, instance, ScriptingObjectGetClass(instance), nullptr);
    transfer.EndField();
}

// Gives every top-level field of the stored tree its former underscore name.
int RenameToFormerNames(TypeTree& tree)
{
    int renamed = 0;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
    {
        const std::string name = child.GetName();
        if (name.empty() || name[0] == '_' || name.rfind("m_", 0) == 0)
            continue; // the engine's own fields never had another name
        tree.SetNameString(child, ("_" + name).c_str());
        ++renamed;
    }
    return renamed;
}

class FormerFieldNameTest : public UiLibTest
{
};

struct StoredCase
{
    const char* name;
    // Sets non-default values on a new component and returns it.
    std::function<ScriptingObjectPtr()> make;
};

TEST_F(FormerFieldNameTest, DataStoredUnderTheFormerNamesLoadsTheSameValues)
{
    const StoredCase cases[] = {
        {"letter-box camera",
         []
         {
             auto* camera = RectObject("Camera")->AddComponent<LetterBoxCamera>();
             camera->set_Width(800);
             camera->set_Height(600);
             camera->set_PixelsToUnits(50);
             camera->set_IsFlexible(true);
             camera->set_FlexibleWidth(900);
             return reinterpret_cast<ScriptingObjectPtr>(camera);
         }},
        {"vertical align group",
         []
         {
             auto* group = RectObject("Group")->AddComponent<VerticalAlignGroup>();
             group->set_Space(12.5f);
             group->set_IsAutoResize(true);
             return reinterpret_cast<ScriptingObjectPtr>(group);
         }},
    };
    for (const StoredCase& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        ScriptingObjectPtr source = entry.make();
        const std::vector<uint8_t> bytes = WriteFields(source);
        TypeTree stored = DescribeFields(source);
        ASSERT_GT(RenameToFormerNames(stored), 1);

        ScriptingObjectPtr copy = ScriptingObjectNew(ScriptingObjectGetClass(source));
        ConvertFields(bytes, stored, copy);
        EXPECT_EQ(WriteFields(copy), bytes) << "a field was not read under its former name";
    }
}
} // namespace

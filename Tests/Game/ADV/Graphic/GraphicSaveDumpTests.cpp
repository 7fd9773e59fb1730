// The graphic save buffer read as text without the settings that tell each
// object's kind: kind states of different layouts side by side, and damage that
// no reading of the kinds explains.

#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvGraphicSaveDump.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <string>
#include <vector>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// A kind whose state carries a text and a number after its version, as the
// character kind's does.
void AddPosedKind()
{
    static const bool added = [] {
        using Field = AdvGraphicSaveDump::KindStateField;
        AdvGraphicSaveDump::AddKindStateLayout(
            {"Posed", {{Field::Type::kText, "pose"}, {Field::Type::kInt, "speed"}}});
        return true;
    }();
    (void)added;
}

struct SavedObject
{
    const char* name;
    const char* pose; // null: a kind whose state is the version alone
};

// The buffer AdvGraphicManager writes for these objects (no tweens, white).
ByteArray* Buffer(const std::vector<SavedObject>& objects, int32_t extraBytes = 0)
{
    return BinaryBufferUtil::ToBuffer([&](BinaryWriter* w) {
        w->Write(AdvGraphicManager::kSaveVersion);
        w->Write(false);
        w->Write(int32_t(objects.size()));
        for (const SavedObject& object : objects)
        {
            w->Write(Str(object.name));
            w->Write(Str("Left"));
            w->Write(Str("Character"));
            w->Write(Str(object.name));
            w->Write(true);
            w->Write(int32_t(0));
            for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
                w->Write(value);
            w->Write(int32_t(0)); // colour record version
            w->Write(int32_t(0)); // no colours
            for (int i = 0; i < 4; ++i)
                w->Write(1.0f);
            w->Write(int32_t(0)); // no tweens
            w->Write(int32_t(0)); // kind state version
            if (object.pose != nullptr)
            {
                w->Write(Str(object.pose));
                w->Write(int32_t(3));
            }
        }
        for (int32_t i = 0; i < extraBytes; ++i)
            w->Write(uint8_t(7));
    });
}

class GraphicSaveDumpTest : public AdvTest
{
protected:
    void SetUp() override { AddPosedKind(); }
};

TEST_F(GraphicSaveDumpTest, EachObjectIsReadAsTheKindUnderWhichTheWholeBufferReads)
{
    const std::string plain = "    kind state: 0\n";
    const std::string posed = "    kind state: 0 (Posed)\n      pose: \"wave\"\n      speed: 3\n";
    struct Case
    {
        std::vector<SavedObject> objects;
        std::vector<std::string> states;
    };
    const Case cases[] = {
        {{{"A", nullptr}, {"B", "wave"}, {"C", nullptr}}, {plain, posed, plain}},
        {{{"A", "wave"}, {"B", "wave"}}, {posed, posed}},
        // The last object too: its fields are not left over after the buffer.
        {{{"A", nullptr}, {"B", "wave"}}, {plain, posed}},
        {{{"A", nullptr}}, {plain}},
    };
    for (const Case& c : cases)
    {
        const std::string text = AdvGraphicSaveDump::Describe(Buffer(c.objects));
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find("error:"), std::string::npos);
        size_t at = 0;
        for (size_t i = 0; i < c.objects.size(); ++i)
        {
            at = text.find("  " + std::string(c.objects[i].name) + " in layer Left (current)", at);
            ASSERT_NE(at, std::string::npos) << i;
            const size_t state = text.find("    kind state:", at);
            ASSERT_NE(state, std::string::npos) << i;
            EXPECT_EQ(text.compare(state, c.states[i].size(), c.states[i]), 0) << i;
        }
    }
}

TEST_F(GraphicSaveDumpTest, DamageNoKindExplainsEndsWithTheReadingThatGotFurthest)
{
    // Bytes after the last object: no kind leaves them.
    std::string text = AdvGraphicSaveDump::Describe(Buffer({{"A", nullptr}, {"B", nullptr}}, 3));
    EXPECT_NE(text.find("  B in layer Left"), std::string::npos) << text;
    EXPECT_NE(text.find("error: 3 bytes after the last object\n"), std::string::npos) << text;

    // Cut inside the second object: the first is shown, then what failed.
    ByteArray* whole = Buffer({{"A", "wave"}, {"B", nullptr}});
    ByteArray* cut = ri2var::NewArray<uint8_t>(whole->Length() - 10);
    for (uintptr_t i = 0; i < cut->Length(); ++i)
        cut->Data()[i] = whole->Data()[i];
    text = AdvGraphicSaveDump::Describe(cut);
    EXPECT_NE(text.find("      pose: \"wave\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  B in layer Left"), std::string::npos) << text;
    EXPECT_NE(text.find("error: the buffer ends early\n"), std::string::npos) << text;
}
} // namespace

// Tween requests from their four scenario cells: argument pairs by key kind,
// the errors each malformed text gives, values through the engine's callback,
// and the save form.

#include "Game/ADV/Data/TweenerData.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Color.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;

namespace TweenTests
{
// Resolves "$n" to the number 5 and "$flag" to true; other texts stay texts.
struct ParamValues : System::Object
{
    System::Object* Resolve(String* text)
    {
        std::string name = Utf8(text);
        if (name == "$n")
            return ri2var::Box(5.0f);
        if (name == "$flag")
            return ri2var::Box(true);
        return text;
    }
    static void Describe(ri2var::ClassBuilder<ParamValues>& c)
    {
        using Self = ParamValues;
        c.Name("TweenTests", "ParamValues").RI2VAR_METHOD(Resolve);
    }
};

// The argument list as "key=value" texts ("key=-" for no value).
std::vector<std::string> Pairs(TweenerData* data)
{
    std::vector<std::string> pairs;
    ObjectList* list = data->get_HashObjects();
    for (int32_t i = 0; i + 1 < list->get_Count(); i += 2)
    {
        System::Object* value = list->get_Item(i + 1);
        std::string text = "-";
        if (value != nullptr && ri2var::ObjectGetClass(value) == ri2var::ClassOf<TweenLoopType>())
            text = Utf8(System::EnumToString(ri2var::Unbox<TweenLoopType>(value)));
        else if (value != nullptr)
            text = Utf8(ri2var::CallVirtual<&System::Object::ToString>(value));
        pairs.push_back(Utf8(ri2var::Cast<String>(list->get_Item(i))) + "=" + text);
    }
    return pairs;
}

size_t Lines(String* text)
{
    std::string s = Utf8(text);
    return s.empty() ? 0 : size_t(std::count(s.begin(), s.end(), '\n')) + 1;
}

TweenerData* Request(const char* type, const char* args, const char* ease = "", const char* loop = "")
{
    return ri2var::New<TweenerData>(Str(type), Str(args), Str(ease), Str(loop));
}

class TweenerDataTest : public AdvTests::AdvTest
{
protected:
    void TearDown() override
    {
        TweenerData::CallbackGetValue = nullptr;
        AdvTest::TearDown();
    }
};

TEST_F(TweenerDataTest, ArgumentTextsGiveKeyValuePairsByTheKeysKind)
{
    struct Case
    {
        const char* type;
        const char* args;
        std::vector<std::string> pairs;
    };
    const Case cases[] = {
        {"MoveTo", "x=1 y=2", {"x=1", "y=2"}},
        {"MoveTo", "x = 1  y=2", {"x=1", "y=2"}},
        {"MoveTo", "x 1 y 2", {"x=1", "y=2"}},
        {"MoveTo", "local true time 0.5", {"local=True", "time=0.5"}},
        // A key the type does not take keeps its place without a value.
        {"PunchScale", "speed 3 x 1", {"speed=-", "x=1"}},
        {"MoveTo", "unknown 3", {"unknown=-"}},
    };
    for (const Case& c : cases)
    {
        TweenerData* data = Request(c.type, c.args);
        EXPECT_EQ(Pairs(data), c.pairs) << c.args;
        EXPECT_EQ(Utf8(data->get_ErrorMessage()), "") << c.args;
        EXPECT_FALSE(data->get_IsDynamic());
    }
    TweenerData* colored = Request("ColorTo", "color red a 0.5");
    ObjectList* list = colored->get_HashObjects();
    ASSERT_EQ(list->get_Count(), 4);
    RovedEngine::Color red = ri2var::Unbox<RovedEngine::Color>(list->get_Item(1));
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
}

TEST_F(TweenerDataTest, MalformedTextsBecomeErrorLines)
{
    struct Case
    {
        const char* type;
        const char* args;
        const char* loop;
        size_t errorLines;
        std::vector<std::string> pairs;
    };
    const Case cases[] = {
        // The stop type takes no arguments, ease or loop.
        {"Stop", "x = = 3 nonsense", "Loop", 0, {}},
        // Three pieces: one error; ease and loop still apply.
        {"MoveTo", "x 1 y", "Loop 2", 1, {"ease=linear", "loop=Loop"}},
        // A float that does not parse: two lines, and the pairs after it are gone.
        {"MoveTo", "x 1 y one z 3", "", 2, {"x=1", "ease=linear"}},
        // So does a colour that does not parse: the request is still made.
        {"ColorTo", "time 1 color nocolor a 0.5", "", 2, {"time=1", "ease=linear"}},
        {"Wobble", "x 1", "", 2, {"ease=linear"}},
        {"MoveTo", "", "", 1, {"ease=linear"}},
        // One piece of loop text: the loop error and its reason.
        {"MoveTo", "x 1", "Loop", 2, {"x=1", "ease=linear"}},
    };
    for (const Case& c : cases)
    {
        TweenerData* data = Request(c.type, c.args, "linear", c.loop);
        EXPECT_EQ(Lines(data->get_ErrorMessage()), c.errorLines) << c.args << " | " << Utf8(data->get_ErrorMessage());
        EXPECT_EQ(Pairs(data), c.pairs) << c.args;
    }
    // The second line of a failed value says why.
    std::string colorError = Utf8(Request("ColorTo", "color nocolor")->get_ErrorMessage());
    EXPECT_TRUE(colorError.ends_with(
        "\n" + Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::ColorParseError, {Str("nocolor")}))))
        << colorError;
}

TEST_F(TweenerDataTest, ALoopTextGivesItsTypeAndCountWhateverTheSeparator)
{
    for (const char* loop : {"PingPong 3", "PingPong=3", " PingPong = 3 "})
    {
        TweenerData* data = Request("MoveTo", "x 1", "", loop);
        EXPECT_EQ(data->get_LoopType(), TweenLoopType::PingPong) << loop;
        EXPECT_EQ(data->get_LoopCount(), 3) << loop;
        EXPECT_FALSE(data->IsEndlessLoop());
    }
    EXPECT_TRUE(Request("MoveTo", "x 1", "", "Loop 0")->IsEndlessLoop());
    EXPECT_FALSE(Request("MoveTo", "x 1")->IsEndlessLoop());
}

TEST_F(TweenerDataTest, ValuesThroughTheCallbackMakeTheRequestParseAgain)
{
    auto* values = ri2var::New<ParamValues>();
    TweenerData::CallbackGetValue = ri2var::MakeDelegate<TweenValueCallback, &ParamValues::Resolve>(values);
    TweenerData* data = Request("MoveTo", "x $n local $flag");
    EXPECT_TRUE(data->get_IsDynamic());
    EXPECT_EQ(Pairs(data), (std::vector<std::string>{"x=5", "local=True"}));
    // A resolved value of the wrong kind fails like an unparsable one.
    TweenerData* wrong = Request("MoveTo", "x $flag");
    EXPECT_EQ(Lines(wrong->get_ErrorMessage()), 2u);
    data->ReParse();
    EXPECT_EQ(Pairs(data), (std::vector<std::string>{"x=5", "local=True"}));
    TweenerData::CallbackGetValue = nullptr;
    TweenerData* fixed = Request("MoveTo", "x 1");
    EXPECT_FALSE(fixed->get_IsDynamic());
}

TEST_F(TweenerDataTest, SaveDataHoldsTheFourTextsAndWarnsOfALimitedLoop)
{
    TweenerData* limited = Request("MoveTo", "x 1", "linear", "Loop 2");
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { limited->Write(writer); });
    EXPECT_EQ(ErrorsContaining(Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::TweenNotEndlessLoop, {}))), 1u);
    TweenerData* read = nullptr;
    BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { read = ri2var::New<TweenerData>(reader); });
    EXPECT_EQ(Pairs(read), Pairs(limited));
    EXPECT_EQ(read->get_LoopCount(), 2);

    m_Log.Clear();
    BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { Request("MoveTo", "x 1", "", "Loop 0")->Write(writer); });
    EXPECT_EQ(ErrorsContaining(""), 0u);
}
} // namespace TweenTests

// What the managed bit stream's Serialize overloads and the bundle cache query hand
// the engine: the internal call each picks, its tolerance and the integer forms of
// bools, players and versions. The engine side is replaced by recorders.

#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Networking/Network.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using RovedEngine::BitStream;
using RovedEngine::Hash128;
using RovedEngine::NetworkPlayer;
using RovedEngine::NetworkViewID;
using RovedEngine::Quaternion;
using RovedEngine::Vector3;

struct StreamCall
{
    std::string call;
    uint32_t maxDeltaBits = 0;
    bool operator==(const StreamCall&) const = default;
};
std::vector<StreamCall> gStreamCalls;
// The value a reading stream hands back for the integer calls.
int32_t gIntegerRead = 0;

uint32_t ToleranceBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

void Serializeb(BitStream*, int32_t* value)
{
    gStreamCalls.push_back({"b " + std::to_string(*value)});
    *value = gIntegerRead;
}
void Serializec(BitStream*, char16_t*)
{
    gStreamCalls.push_back({"c"});
}
void Serializes(BitStream*, int16_t*)
{
    gStreamCalls.push_back({"s"});
}
void Serializei(BitStream*, int32_t* value)
{
    gStreamCalls.push_back({"i " + std::to_string(*value)});
    *value = gIntegerRead;
}
void Serializef(BitStream*, float*, float maxDelta)
{
    gStreamCalls.push_back({"f", ToleranceBits(maxDelta)});
}
void Serializeq(BitStream*, Quaternion*, float maxDelta)
{
    gStreamCalls.push_back({"q", ToleranceBits(maxDelta)});
}
void Serializev(BitStream*, Vector3*, float maxDelta)
{
    gStreamCalls.push_back({"v", ToleranceBits(maxDelta)});
}
void Serializen(BitStream*, NetworkViewID*)
{
    gStreamCalls.push_back({"n"});
}
void SerializeString(BitStream*, System::String**)
{
    gStreamCalls.push_back({"string"});
}

Hash128 gAskedHash{};
bool IsVersionCached(System::String*, Hash128* hash)
{
    gAskedHash = *hash;
    return true;
}

class BitStreamAndCachingTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        namespace Calls = RovedEngine::BitStreamCalls;
        RegisterInternalCall(Calls::Serializeb, &Serializeb);
        RegisterInternalCall(Calls::Serializec, &Serializec);
        RegisterInternalCall(Calls::Serializes, &Serializes);
        RegisterInternalCall(Calls::Serializei, &Serializei);
        RegisterInternalCall(Calls::Serializef, &Serializef);
        RegisterInternalCall(Calls::INTERNAL_CALL_Serializeq, &Serializeq);
        RegisterInternalCall(Calls::INTERNAL_CALL_Serializev, &Serializev);
        RegisterInternalCall(Calls::INTERNAL_CALL_Serializen, &Serializen);
        RegisterInternalCall(Calls::Serialize, &SerializeString);
        RegisterInternalCall(RovedEngine::CachingCalls::INTERNAL_CALL_IsVersionCached, &IsVersionCached);
    }
    void SetUp() override { gStreamCalls.clear(); }
};
} // namespace

TEST_F(BitStreamAndCachingTest, EachOverloadReachesItsCallWithTheDefaultOrTheGivenTolerance)
{
    BitStream* stream = ri2var::New<BitStream>();
    const uint32_t defaultTolerance = 0x3727C5AC;
    float number = 1.0f;
    Vector3 vector{};
    Quaternion rotation{};
    char16_t character = u'a';
    int16_t shortValue = 0;
    NetworkViewID view{};
    System::String* text = nullptr;

    stream->Serialize(number);
    stream->Serialize(number, 0.5f);
    stream->Serialize(vector);
    stream->Serialize(vector, 0.25f);
    stream->Serialize(rotation);
    stream->Serialize(rotation, 2.0f);
    stream->Serialize(character);
    stream->Serialize(shortValue);
    stream->Serialize(view);
    stream->Serialize(text);
    EXPECT_EQ(gStreamCalls, (std::vector<StreamCall>{{"f", defaultTolerance},
                                                     {"f", ToleranceBits(0.5f)},
                                                     {"v", defaultTolerance},
                                                     {"v", ToleranceBits(0.25f)},
                                                     {"q", defaultTolerance},
                                                     {"q", ToleranceBits(2.0f)},
                                                     {"c"},
                                                     {"s"},
                                                     {"n"},
                                                     {"string"}}));
}

TEST_F(BitStreamAndCachingTest, BoolsAndPlayersTravelAsIntegers)
{
    BitStream* stream = ri2var::New<BitStream>();
    struct Case
    {
        bool written;
        int32_t read;
        const char* sent;
        bool result;
    };
    for (const Case& c : {Case{true, 2, "b 1", true}, Case{false, 0, "b 0", false}, Case{false, -7, "b 0", true}})
    {
        gStreamCalls.clear();
        gIntegerRead = c.read;
        bool value = c.written;
        stream->Serialize(value);
        EXPECT_EQ(gStreamCalls, (std::vector<StreamCall>{{c.sent}})) << c.sent;
        EXPECT_EQ(value, c.result) << c.sent;
    }

    gStreamCalls.clear();
    gIntegerRead = 9;
    NetworkPlayer player{4};
    stream->Serialize(player);
    EXPECT_EQ(gStreamCalls, (std::vector<StreamCall>{{"i 4"}}));
    EXPECT_EQ(player.index, 9);
}

TEST_F(BitStreamAndCachingTest, AVersionNumberIsAskedForAsTheLastWordOfTheHash)
{
    EXPECT_TRUE(RovedEngine::Caching::IsVersionCached(ri2var::StringNew("http://127.0.0.1/bundle"), 7));
    EXPECT_EQ(gAskedHash.word0, 0u);
    EXPECT_EQ(gAskedHash.word1, 0u);
    EXPECT_EQ(gAskedHash.word2, 0u);
    EXPECT_EQ(gAskedHash.word3, 7u);
}

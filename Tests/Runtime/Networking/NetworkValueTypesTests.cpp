// The managed network value types over the engine's internal calls, with no
// session running.

#include "External/RakNet/BitStream.h"
#include "Managed/Engine/Networking/Network.h"
#include "Runtime/Networking/NetworkBindings.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace Managed = RovedEngine;

namespace
{
// The runtime is started once for the suite, before its first test, so the tests share its managed
// state.
class NetworkValueTypesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }
};
} // namespace

TEST_F(NetworkValueTypesTest, PlayersAreIndicesAndAnswerNeutrallyWhenNotConnected)
{
    LogCapture log;
    Managed::NetworkPlayer made{};
    made.Ctor(ri2var::StringNew("1.2.3.4"), 5);
    // Without a session the constructor cannot find a player for the address: it logs one error
    // and leaves index 0, not the port 5 or the unassigned -1.
    EXPECT_EQ(made.index, 0);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);

    // An index set directly is kept as it is, though no such player is connected; the queries
    // answer "0" and 0 rather than raise.
    Managed::NetworkPlayer unconnected{5};
    EXPECT_EQ(ri2var::StringToUTF8(unconnected.get_guid()), "0");
    EXPECT_EQ(unconnected.get_port(), 0);
    EXPECT_EQ(ri2var::StringToUTF8(Managed::NetworkPlayer::get_unassigned().ToString()), "-1");
    EXPECT_TRUE(
        Managed::NetworkPlayer::op_Equality(Managed::NetworkPlayer::get_unassigned(), Managed::NetworkPlayer{-1}));
    // Equals looks at the boxed type before the value: an int 5 is not player 5.
    EXPECT_FALSE(unconnected.Equals(ri2var::Box(int32_t(5))));
    EXPECT_TRUE(unconnected.Equals(ri2var::Box(Managed::NetworkPlayer{5})));
}

TEST_F(NetworkValueTypesTest, ViewIDsCompareHashAndPrintLikeTheEngine)
{
    Managed::NetworkViewID a{1, 2, 3};
    Managed::NetworkViewID b{3, 2, 1};
    // Reordering the same three numbers gives the same hash, so equal hashes do not mean equal
    // IDs; equality compares the fields in place.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(Managed::NetworkViewID::op_Equality(a, b));
    EXPECT_TRUE(Managed::NetworkViewID::op_Equality(a, Managed::NetworkViewID{1, 2, 3}));
    // These two differ in their last value alone, and that decides which text form is printed.
    Managed::NetworkViewID scene{0, 7, 1};
    Managed::NetworkViewID allocated{0, 7, 0};
    EXPECT_EQ(ri2var::StringToUTF8(scene.ToString()), "SceneID: 7 Level Prefix: 0");
    EXPECT_EQ(ri2var::StringToUTF8(allocated.ToString()), "AllocatedID: 7");
    const Managed::NetworkViewID unassigned = Managed::NetworkViewID::get_unassigned();
    // The OR is zero only if all three fields are zero.
    EXPECT_EQ(unassigned.a | unassigned.b | unassigned.c, 0);

    LogCapture log;
    Managed::NetworkMessageInfo info{-1.0, Managed::NetworkPlayer{-1}, unassigned};
    // Looking up the unassigned ID gives null and one log entry, not an exception.
    EXPECT_EQ(info.get_networkView(), nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(NetworkValueTypesTest, TheBitStreamServesItsPackerAndRaisesWithoutOne)
{
    // A stream that a script creates itself has no packer behind it, so its first use raises.
    Managed::BitStream* made = ri2var::New<Managed::BitStream>();
    int32_t value = 1;
    EXPECT_EQ(RaisedManagedException([&] { made->Serializei(&value); }), "NullReferenceException: CHECK_PTR");

    RakNet::BitStream wire;
    // The false makes this packer a writer; the reader further down passes true over the same
    // bits.
    NetworkStatePacker writer(wire, false);
    auto* stream = static_cast<Managed::BitStream*>(NewScriptingBitStream(writer));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->get_isWriting());
    // 5 comes back as 1: the value is sent as a truth value, and the caller's variable is
    // normalised even when writing.
    int32_t flag = 5;
    stream->Serializeb(&flag);
    EXPECT_EQ(flag, 1);
    System::String* text = ri2var::StringNew("hi");
    stream->Serialize(text);
    Managed::Vector3 position{1, 2, 3};
    stream->Serializev(&position, 0.0f);
    // The managed object can outlive the packer, which is a local here. Detaching cuts the link,
    // so later use raises instead of reaching a dead packer.
    DetachScriptingBitStream(stream);
    EXPECT_EQ(RaisedManagedException([&] { stream->Serializeb(&flag); }), "NullReferenceException: CHECK_PTR");

    // Writing did not move the read position, so the reader starts at the first bit. It must ask
    // for flag, text and vector in the order they were written.
    NetworkStatePacker reader(wire, true);
    auto* received = static_cast<Managed::BitStream*>(NewScriptingBitStream(reader));
    EXPECT_TRUE(received->get_isReading());
    int32_t readFlag = 0;
    received->Serializeb(&readFlag);
    System::String* readText = nullptr;
    received->Serialize(readText);
    Managed::Vector3 readPosition{};
    received->Serializev(&readPosition, 0.0f);
    EXPECT_EQ(readFlag, 1);
    EXPECT_EQ(ri2var::StringToUTF8(readText), "hi");
    EXPECT_EQ(readPosition.z, 3.0f);
    DetachScriptingBitStream(received);
}

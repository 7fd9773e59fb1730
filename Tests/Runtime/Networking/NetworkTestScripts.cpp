/*
 * Provides scripts that write each call they receive as one line of text, which the network tests
 * compare with the line they expect. NetScript has methods for the different kinds of arguments,
 * for a throwing call, an unmarked method and a coroutine, and handlers for network events.
 * SecondScript only offers a second Pick. The Describe functions tell the scripting runtime which
 * fields and methods exist and which may be called over the network, and EnsureAssembly has to run
 * before the scripts can be found there.
 */
#include "Tests/Runtime/Networking/NetworkTestScripts.h"

#include "Managed/Engine/Mono/Attributes.h"
#include "Tests/Runtime/Mono/BehaviourTestScripts.h"

#include <cstdio>

using namespace ri2var;
using BehaviourTests::Script;

namespace NetworkTests
{
namespace
{
// A fixed three decimals keeps the lines comparable as text: 2.5 becomes "2.500".
std::string Seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}
} // namespace

void NetScript::Greet(System::String* text, RovedEngine::NetworkMessageInfo info)
{
    Script::Record(this, "Greet " + StringToUTF8(text) + " from " + std::to_string(info.m_Sender.index) + " view " +
                             std::to_string(info.m_ViewID.b) + " at " + Seconds(info.m_TimeStamp));
}

// One component stands for each compound value, enough to show an argument read from the wrong
// place. A null array prints as empty brackets.
void NetScript::TakeAll(bool flag, int32_t number, float real, System::String* text, RovedEngine::NetworkPlayer player,
                        RovedEngine::NetworkViewID id, RovedEngine::Vector3 position, RovedEngine::Quaternion rotation,
                        ri2var::Array<int32_t>* numbers, ri2var::Array<RovedEngine::Vector3>* points)
{
    std::string what = "TakeAll " + std::to_string(flag) + " " + std::to_string(number) + " " + Seconds(real) + " " +
                       StringToUTF8(text) + " " + std::to_string(player.index) + " " + std::to_string(id.b) + "/" +
                       std::to_string(id.c) + " " + Seconds(position.y) + " " + Seconds(rotation.w) + " [";
    for (int32_t i = 0; numbers != nullptr && i < int32_t(numbers->Length()); ++i)
        what += std::to_string((*numbers)[i]) + (i + 1 < int32_t(numbers->Length()) ? "," : "");
    what += "] [";
    for (int32_t i = 0; points != nullptr && i < int32_t(points->Length()); ++i)
        what += Seconds((*points)[i].z) + (i + 1 < int32_t(points->Length()) ? "," : "");
    Script::Record(this, what + "]");
}

void NetScript::TakeDouble(double value)
{
    Script::Record(this, "TakeDouble " + Seconds(value));
}

// The number sent in the stream arrives as the player, while the info comes from the call itself,
// so the line shows both sources apart.
void NetScript::Stamp(RovedEngine::NetworkPlayer player, RovedEngine::NetworkMessageInfo info)
{
    Script::Record(this, "Stamp " + std::to_string(player.index) + " from " + std::to_string(info.m_Sender.index) +
                             " view " + std::to_string(info.m_ViewID.b) + " at " + Seconds(info.m_TimeStamp));
}

void NetScript::Pick()
{
    // Thrown before the record is made, so a failed call leaves no line.
    if (m_Throws)
        Throw<System::InvalidOperationException>("first script failed");
    Script::Record(this, "Pick first");
}

// Described below without the RPC attribute, so a call over the network must be turned down.
void NetScript::NotMarked()
{
    Script::Record(this, "NotMarked");
}

ri2var::Coroutine NetScript::Later()
{
    Script::Record(this, "Later begin");
    // Everything after this waits until the coroutine is resumed, so the two lines show whether
    // the method really ran as one.
    co_yield nullptr;
    Script::Record(this, "Later end");
}

void NetScript::OnSerializeNetworkView(RovedEngine::BitStream* stream, RovedEngine::NetworkMessageInfo info)
{
    const bool reading = stream->get_isReading();
    // The same call sends m_Value or overwrites it, depending on the direction of the stream. The
    // line is recorded afterwards, so when reading it shows the value that arrived.
    stream->Serializei(&m_Value);
    Script::Record(this, std::string(reading ? "Read " : "Write ") + std::to_string(m_Value) + " at " +
                             Seconds(info.m_TimeStamp) + " from " + std::to_string(info.m_Sender.index));
}

void NetScript::OnConnectedToServer()
{
    Script::Record(this, "OnConnectedToServer");
}

void NetScript::OnServerInitialized(RovedEngine::NetworkPlayer player)
{
    Script::Record(this, "OnServerInitialized " + std::to_string(player.index));
}

void NetScript::OnPlayerConnected(RovedEngine::NetworkPlayer player)
{
    Script::Record(this, "OnPlayerConnected " + std::to_string(player.index));
}

void NetScript::OnNetworkInstantiate(RovedEngine::NetworkMessageInfo info)
{
    Script::Record(this, "OnNetworkInstantiate from " + std::to_string(info.m_Sender.index));
}

// An Attribute applies to the method named just before it, so the order of the chain matters:
// NotMarked and the event handlers have none after them. A new method has to be listed here for
// the runtime to find it by name.
void NetScript::Describe(ClassBuilder<NetScript>& c)
{
    using Self = NetScript;
    c.Name("NetworkTests", "NetScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Value)
        .RI2VAR_FIELD(m_Throws)
        .RI2VAR_METHOD(Greet)
        .Attribute<RovedEngine::RPC>()
        .RI2VAR_METHOD(TakeAll)
        .Attribute<RovedEngine::RPC>()
        .RI2VAR_METHOD(TakeDouble)
        .Attribute<RovedEngine::RPC>()
        .RI2VAR_METHOD(Stamp)
        .Attribute<RovedEngine::RPC>()
        .RI2VAR_METHOD(Pick)
        .Attribute<RovedEngine::RPC>()
        .RI2VAR_METHOD(NotMarked)
        .RI2VAR_METHOD(Later)
        .Attribute<RovedEngine::RPC>()
        .RI2VAR_METHOD(OnSerializeNetworkView)
        .RI2VAR_METHOD(OnConnectedToServer)
        .RI2VAR_METHOD(OnServerInitialized)
        .RI2VAR_METHOD(OnPlayerConnected)
        .RI2VAR_METHOD(OnNetworkInstantiate);
}

void SecondScript::Pick()
{
    Script::Record(this, "Pick second");
}

// The same method name as in NetScript, also marked as RPC, so that both scripts on one object can
// answer the same call.
void SecondScript::Describe(ClassBuilder<SecondScript>& c)
{
    using Self = SecondScript;
    c.Name("NetworkTests", "SecondScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(Pick).Attribute<RovedEngine::RPC>();
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<NetScript>().Add<SecondScript>();
}
const AssemblyDefinition kNetworkTestsAssembly{kAssemblyName, &DescribeAssembly};
} // namespace

void EnsureAssembly()
{
    // A local static is set up once, on the first call, so the assembly is registered a single
    // time however many tests ask for it. The comma expression only gives the registration a value
    // to store.
    static const bool registered = (RegisterAssembly(kNetworkTestsAssembly), true);
    (void)registered;
}
} // namespace NetworkTests

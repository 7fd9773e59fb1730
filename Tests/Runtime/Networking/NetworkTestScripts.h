#pragma once

// Managed scripts of the networking tests, in "NetworkTests.dll" (namespace
// "NetworkTests"). They record what reaches them (BehaviourTests::Script::Record)
// as texts a test compares.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Networking/Network.h"

namespace NetworkTests
{
inline constexpr const char kAssemblyName[] = "NetworkTests.dll";
void EnsureAssembly();

// Calls of every supported argument kind, network events and a serialised value.
struct NetScript : RovedEngine::MonoBehaviour
{
    int32_t m_Value;
    // When set, Pick throws.
    bool m_Throws;

    void Greet(System::String* text, RovedEngine::NetworkMessageInfo info);
    void TakeAll(bool flag, int32_t number, float real, System::String* text, RovedEngine::NetworkPlayer player,
                 RovedEngine::NetworkViewID id, RovedEngine::Vector3 position, RovedEngine::Quaternion rotation,
                 ri2var::Array<int32_t>* numbers, ri2var::Array<RovedEngine::Vector3>* points);
    void TakeDouble(double value);
    void Stamp(RovedEngine::NetworkPlayer player, RovedEngine::NetworkMessageInfo info);
    void Pick();
    void NotMarked();
    ri2var::Coroutine Later();
    void OnSerializeNetworkView(RovedEngine::BitStream* stream, RovedEngine::NetworkMessageInfo info);
    void OnConnectedToServer();
    void OnServerInitialized(RovedEngine::NetworkPlayer player);
    void OnPlayerConnected(RovedEngine::NetworkPlayer player);
    void OnNetworkInstantiate(RovedEngine::NetworkMessageInfo info);

    static void Describe(ri2var::ClassBuilder<NetScript>& c);
};

// A second script with a Pick of its own, after NetScript in component order.
struct SecondScript : RovedEngine::MonoBehaviour
{
    void Pick();
    static void Describe(ri2var::ClassBuilder<SecondScript>& c);
};
} // namespace NetworkTests

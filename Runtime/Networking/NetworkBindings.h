#pragma once

class NetworkStatePacker;

// Registers the internal calls of the network value types and the BitStream.
void RegisterNetworkingInternalCalls();

// A managed BitStream wrapping the packer for one serialisation pass; the caller
// detaches it (DetachScriptingBitStream) before the packer goes away, so a stream a
// script keeps raises instead of reaching a dead packer.
void* NewScriptingBitStream(NetworkStatePacker& packer);
void DetachScriptingBitStream(void* bitStream);

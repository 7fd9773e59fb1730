#pragma once

// Whether the player is a debug build. The build settings know, but they live in a
// module above this one, so that module installs the answer when its classes start.

using DebugBuildQuery = bool (*)();

// Null (the state before anything installs one) answers "not a debug build", so a
// player without build settings keeps its debug-only features off.
void SetDebugBuildQuery(DebugBuildQuery query);
bool IsDebugBuild();

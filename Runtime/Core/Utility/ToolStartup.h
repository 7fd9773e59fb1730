#pragma once

// What every tool, benchmark and fuzzing target does before it touches the engine,
// as the player and the test binaries do: the command line (the tool's name, or
// the process's own arguments), the main thread, the main thread's temporary
// allocator and the static initialisers. The arguments must outlive the process's
// use of the engine (a literal or main's argv).
void StartEngineForTool(const char* name);
void StartEngineForTool(int argc, const char* const* argv);

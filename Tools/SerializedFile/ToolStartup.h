#pragma once

// What the serialized-file commands, the fuzzing target and the benchmark start
// before they touch a file: the main thread, the labelled allocators, the static
// initialisers, the file layer (when asked) and the engine and fixture classes.
void StartSerializedFileTool(const char* name, bool withFileLayer);
// The reverse, before the process ends.
void StopSerializedFileTool(bool withFileLayer);

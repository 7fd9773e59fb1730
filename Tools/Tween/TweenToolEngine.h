#pragma once

// The engine brought up without graphics for the tween tools: the scripting
// runtime with the tween assembly, and the time, delayed-call and script managers
// on a clock that advances by one fixed frame time per frame. Errors and
// warnings logged go to stderr.

// Starts the engine and runs the clock's first frames (they measure no frame time).
void StartTweenEngine(const char* name, double frameSeconds);
// One player-loop frame without rendering, one frame time later.
void RunTweenFrame();

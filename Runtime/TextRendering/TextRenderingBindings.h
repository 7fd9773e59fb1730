#pragma once

// Registers the internal calls of RovedEngine.Font and RovedEngine.TextGenerator
// and routes font texture rebuilds to the managed notification.
void RegisterTextRenderingInternalCalls();

// Frees the native half of every managed text generator that has not released
// it yet (their finalizers never run when the engine quits with canvases still
// up); the managed halves are left without one. At the text module's shutdown.
void ReleaseAllTextGenerators();

#pragma once

// The internal calls of the engine's core floor: the object core, components and
// game objects, the math values, curves, gradients, rect offsets and the log.

void RegisterObjectCoreInternalCalls();
void RegisterComponentInternalCalls();
void RegisterMathInternalCalls();
void RegisterAnimationCurveInternalCalls();
void RegisterGradientInternalCalls();
void RegisterRectOffsetInternalCalls();
void RegisterDebugInternalCalls();

// The groups above join the scripting layer's lists from a static initialiser
// beside this function. A static library's object file joins a program only when
// something references one of its symbols, and nothing the core floor's modules
// hold references their bindings: what starts a program's scripts (the player's
// class list, the tests' start of the scripting layer) calls this, so that the
// file and its registration are linked.
void LinkCoreInternalCalls();

#pragma once

#include "Runtime/iPhone/ShellEntryPoints.h"

#include <memory>

class EAGLContext;

// How the OpenGL ES device reaches the shell's contexts: the main context made
// by the rendering-API selection, the main display's context, making contexts
// current and presenting.

// The selection's main context (null before the selection or without one).
void SetMainEAGLContext(std::shared_ptr<EAGLContext> context);
EAGLContext* GetMainEAGLContext();
std::shared_ptr<EAGLContext> GLESContextGetMainShared();

// Takes the main context, brings up the main display's rendering, makes its
// context current and builds the device's GL table on it. False without a main
// context.
bool GLESContextInit();
// The same with the device's GL functions found by another resolver (tests).
bool GLESContextInitWithResolver(void* (*resolver)(const char* name));
// GLESContextIsValid, GLESContextHandleInvalid, GLESContextMakeCurrent and
// GLESContextClearCurrent are the engine's entry points into the shell
// (Runtime/iPhone/ShellEntryPoints.h), defined here.
EAGLContext* GLESContextGetCurrent();
EAGLContext* GLESContextGetMain();
void GLESContextReleaseBlitter();
// Drops the device's GL table and the main context (tests, process end).
void GLESContextShutdown();

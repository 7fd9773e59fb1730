#pragma once

// The build's list of engine classes: every module's registration entries, in
// one place, before the class registry's registration pass.
void RegisterAllClasses();

// This module's classes.
void RegisterRuntimePlayerClasses();

// The canvas module's passes in the player loop's hook table (RegisterAllClasses
// installs them).
void InstallCanvasHooks();

// The physics module's hooks in the player loop (RegisterAllClasses installs them).
void InstallPhysicsHooks();

// The legacy animation update in the player loop (RegisterAllClasses installs it).
void InstallAnimationHooks();
// The director's clock and phase hooks in the player loop (RegisterAllClasses installs them).
void InstallDirectorHooks();

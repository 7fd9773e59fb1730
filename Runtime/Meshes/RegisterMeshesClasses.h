#pragma once

// Hands the mesh classes to the class registry.
void RegisterRuntimeMeshesClasses();

// The internal calls of RovedEngine.Mesh and RovedEngine.CombineInstance, and of
// RovedEngine.Sprite.
void RegisterMeshInternalCalls();
void RegisterSpriteInternalCalls();

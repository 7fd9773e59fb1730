#pragma once

// Hands the mesh classes to the class registry.
void RegisterRuntimeMeshesClasses();

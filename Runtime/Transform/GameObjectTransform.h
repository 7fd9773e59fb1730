#pragma once

// Installs the transform tree through which game objects activate their
// hierarchy (ITransformTree, Runtime/BaseClasses/GameObject.h).
void InstallTransformTree();

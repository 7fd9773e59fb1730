#pragma once

// Installs the physics module's creation and shutdown in the engine's module list.
void RegisterPhysicsModule();

#pragma once

// Registers the registration entries of the classes of this module (one
// RegisterClassCallback each). The engine's class registration list calls it
// together with the other modules' lists before RunClassRegistrations.
void RegisterRuntimeBaseClasses();

#pragma once

// Registers the registration entries of the classes of the misc module.
void RegisterRuntimeMiscClasses();

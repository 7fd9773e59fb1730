#pragma once

// Registers the registration entries of the classes of the loading module.
void RegisterRuntimeLoadingClasses();

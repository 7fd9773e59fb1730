#pragma once

#include <cstdint>
#include <string>

// The global managers read from "globalgamemanagers" into the manager context
// (Runtime/BaseClasses/ManagerContext.h) through the persistent manager.

// Loads the managers every start-up needs (slots 0, 1, 10, 6, 11, 19) from the
// file; an error text, empty on success.
std::string LoadGlobalManagersFirstPass(const char* path);
// Loads the managers of the slots in slotMask (those whose class is registered),
// then the preload data of assetsPath and that whole file; an error text, empty
// on success. Missing managers leave their slots null.
std::string LoadRemainingGlobalManagers(const char* path, const char* assetsPath, int32_t slotMask);

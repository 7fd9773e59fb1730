#pragma once

#include <cstddef>

// Keyboard records that a managed keyboard's finalizer released off the main
// thread wait here until the main thread frees them (once per frame).
void FreeOrphanedKeyboardRecords();
size_t CountOrphanedKeyboardRecords();

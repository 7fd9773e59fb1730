#pragma once

#include <string>

// The engine's in-process copy buffer: what the GUI's copy and paste exchange
// (UTF-8). Main thread only.
const std::string& GetCopyBuffer();
void SetCopyBuffer(const std::string& text);

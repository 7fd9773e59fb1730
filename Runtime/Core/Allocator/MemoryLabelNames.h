#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

// The label's name as printed in reports; "Custom" above the named labels.
const char* GetMemoryLabelName(int32_t label);

#pragma once

// The engine's kit system lives with the runtime manager that owns its atlases.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#pragma once

#include "External/GIKit/EnlightenUpdate.h"

// The engine's kit system: one GI system whose output sits at an offset inside a
// shared atlas texture. The atlas bookkeeping lives with the runtime manager; the
// system itself solves as the kit's.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
};

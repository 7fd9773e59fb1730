#pragma once

// RovedEngine.AudioClip: the managed handle of an engine audio clip, and the
// kinds of audio file a download can hold.

#include "Managed/Engine/Object.h"

namespace RovedEngine
{
enum class AudioType : int32_t
{
};
void Describe(ri2var::ClassBuilder<AudioType>& c);

struct AudioClip : Object
{
    static void Describe(ri2var::ClassBuilder<AudioClip>& c);
};
} // namespace RovedEngine

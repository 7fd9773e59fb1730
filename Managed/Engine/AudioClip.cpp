#include "Managed/Engine/AudioClip.h"

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<AudioType>& c)
{
    c.Name("RovedEngine", "AudioType");
}

void AudioClip::Describe(ClassBuilder<AudioClip>& c)
{
    c.Name("RovedEngine", "AudioClip").Sealed().Parent<Object>();
}
} // namespace RovedEngine

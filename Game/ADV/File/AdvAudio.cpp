/*
 * Lets callers use audio clips without knowing the class behind them. The interface methods are
 * not C++ virtuals: each one forwards through CallVirtual, which picks the implementation by the
 * object's managed type. For engine clips that is EngineAudioClip, which hands the calls on to the
 * clip it wraps, and EngineAudioClipFactory makes such wrappers.
 */
#include "Game/ADV/File/AdvAudio.h"

using namespace ri2var;

namespace Zurad
{
String* IAdvAudioClip::get_name()
{
    return CallVirtual<&IAdvAudioClip::get_name>(this);
}
int32_t IAdvAudioClip::get_samples()
{
    return CallVirtual<&IAdvAudioClip::get_samples>(this);
}
int32_t IAdvAudioClip::get_channels()
{
    return CallVirtual<&IAdvAudioClip::get_channels>(this);
}
int32_t IAdvAudioClip::get_frequency()
{
    return CallVirtual<&IAdvAudioClip::get_frequency>(this);
}
// The offset counts frames, while the buffer counts single floats: with 2 channels, a buffer of 8
// floats at offset 100 covers frames 100 to 103.
bool IAdvAudioClip::GetData(FloatArray* data, int32_t offsetFrames)
{
    return CallVirtual<&IAdvAudioClip::GetData>(this, data, offsetFrames);
}
bool IAdvAudioClip::SetData(FloatArray* data, int32_t offsetFrames)
{
    return CallVirtual<&IAdvAudioClip::SetData>(this, data, offsetFrames);
}
void IAdvAudioClip::Describe(ClassBuilder<IAdvAudioClip>& c)
{
    using Self = IAdvAudioClip;
    c.Name("Zurad", "IAdvAudioClip")
        .Interface()
        .RI2VAR_METHOD(get_name)
        .RI2VAR_METHOD(get_samples)
        .RI2VAR_METHOD(get_channels)
        .RI2VAR_METHOD(get_frequency)
        .RI2VAR_METHOD(GetData)
        .RI2VAR_METHOD(SetData);
}

IAdvAudioClip* IAdvAudioClipFactory::Create(String* name, int32_t frames, int32_t channels, int32_t frequency,
                                            bool stream)
{
    return CallVirtual<&IAdvAudioClipFactory::Create>(this, name, frames, channels, frequency, stream);
}
void IAdvAudioClipFactory::Describe(ClassBuilder<IAdvAudioClipFactory>& c)
{
    using Self = IAdvAudioClipFactory;
    c.Name("Zurad", "IAdvAudioClipFactory").Interface().RI2VAR_METHOD(Create);
}

// The methods registered here repeat the names and parameters of the interface, since calls
// through IAdvAudioClip have to find them.
void EngineAudioClip::Describe(ClassBuilder<EngineAudioClip>& c)
{
    using Self = EngineAudioClip;
    c.Name("Zurad", "EngineAudioClip")
        .Implements<IAdvAudioClip>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(_clip, kFieldPrivate)
        .RI2VAR_METHOD(get_Clip)
        .RI2VAR_METHOD(get_name)
        .RI2VAR_METHOD(get_samples)
        .RI2VAR_METHOD(get_channels)
        .RI2VAR_METHOD(get_frequency)
        .RI2VAR_METHOD(GetData)
        .RI2VAR_METHOD(SetData);
}

IAdvAudioClip* EngineAudioClipFactory::Create(String* name, int32_t frames, int32_t channels, int32_t frequency,
                                              bool stream)
{
    // The length is in frames per channel: 44100 frames with 2 channels at 44100 Hz last one
    // second and hold 88200 floats.
    RovedEngine::AudioClip* clip = RovedEngine::AudioClip::Create(name, frames, channels, frequency, stream);
    return New<EngineAudioClip>(clip);
}

void EngineAudioClipFactory::Describe(ClassBuilder<EngineAudioClipFactory>& c)
{
    using Self = EngineAudioClipFactory;
    c.Name("Zurad", "EngineAudioClipFactory").Implements<IAdvAudioClipFactory>().RI2VAR_METHOD(Create);
}
} // namespace Zurad

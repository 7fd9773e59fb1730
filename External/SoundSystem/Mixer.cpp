// The mixer: per block, each channel's gains (volume, 2D pan, 3D position,
// rolloff) and pitch (frequency, group pitch, Doppler), then its frames resampled
// linearly into its group's head, and the DSP graph pulled from the output.

#include "External/SoundSystem/KitObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SoundSystem::Kit
{
namespace
{
constexpr float kPi = 3.14159265358979f;
// DopplerFactor multiplies this by distanceFactor, so that it ends up in the same units as
// positions and velocities.
constexpr float kSpeedOfSound = 340.0f;
// 2 to the 32nd: positions advance in 32.32 fixed point, whole source frames above bit 32 and the
// fraction below.
constexpr double kFractionScale = 4294967296.0;
// Frames a sequential source (a stream, an encoded sample) takes at a time.
constexpr uint32_t kSourceChunk = 1024;

// ---- Vectors -------------------------------------------------------------------------------

Vector3 Subtract(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector3& a)
{
    return std::sqrt(Dot(a, a));
}

// ---- Gains ---------------------------------------------------------------------------------

// Equal-power pan of one input channel at p (-1 left .. 1 right) into the first two outputs.
void PanEqualPower(float p, float* left, float* right)
{
    // Maps p to an angle from 0 to a quarter turn, so the squares of both gains always sum to 1.
    // In the middle the angle is pi/4 and each side gets about 0.707.
    const float angle = (std::clamp(p, -1.0f, 1.0f) + 1.0f) * (kPi / 4.0f);
    *left = std::cos(angle);
    *right = std::sin(angle);
}

// 2D: a mono input is panned with equal power; a stereo input is balanced (its
// sides at full level in the middle); further inputs go to their own outputs.
void Gains2D(float pan, int32_t inputs, int32_t outputs, float gains[kMaxChannels][kMaxChannels])
{
    // One output has no sides to pan between, so the inputs are averaged and pan is ignored.
    if (outputs == 1)
    {
        for (int32_t c = 0; c < inputs; ++c)
            gains[c][0] = 1.0f / float(inputs);
        return;
    }
    if (inputs == 1)
    {
        PanEqualPower(pan, &gains[0][0], &gains[0][1]);
        return;
    }
    // Balance: the side panned towards stays at full level (exactly, in the middle too).
    float left = 0.0f;
    float right = 0.0f;
    PanEqualPower(pan, &left, &right);
    // The root of two undoes the 0.707 of the middle. At pan 0.5 the right side stays at 1 and the
    // left gets 0.383 * 1.414, about 0.54.
    gains[0][0] = pan <= 0.0f ? 1.0f : std::min(1.0f, left * 1.41421356f);
    gains[1][1] = pan >= 0.0f ? 1.0f : std::min(1.0f, right * 1.41421356f);
    // An input without an output of its own is folded to the left or right at half level: with 6
    // inputs and 2 outputs, input 4 goes left and input 5 goes right.
    for (int32_t c = 2; c < inputs; ++c)
        gains[c][c < outputs ? c : c % 2] = c < outputs ? 1.0f : 0.5f;
}

// 3D: each input channel sits at the source's direction from the listener, the
// channels spread over the spread angle, panned with equal power by the side they lie on.
void Gains3D(const Listener& listener, const Vector3& position, float spreadDegrees, int32_t inputs,
             int32_t outputs, float gains[kMaxChannels][kMaxChannels])
{
    const Vector3 offset = Subtract(position, listener.position);
    // A source on top of the listener has no direction and keeps azimuth 0, which is straight
    // ahead.
    float azimuth = 0.0f;
    if (Length(offset) > 1e-6f)
    {
        // With up along +y and forward along +z this gives +x, so the listener's axes are
        // left-handed.
        const Vector3 right = Cross(listener.up, listener.forward);
        // 0 is ahead, a quarter turn positive is to the right. The length of the offset cancels
        // out, so it needs no normalising.
        azimuth = std::atan2(Dot(offset, right), Dot(offset, listener.forward));
    }
    const float spread = spreadDegrees * (kPi / 180.0f);
    for (int32_t c = 0; c < inputs; ++c)
    {
        // Spaces the channels evenly around the source's direction: a stereo source with a spread
        // of 90 degrees puts them at -45 and +45. A single input takes the other branch, which
        // also avoids dividing by zero.
        const float place = inputs > 1 ? (float(c) / float(inputs - 1) - 0.5f) * spread : 0.0f;
        if (outputs == 1)
        {
            gains[c][0] = 1.0f / float(inputs);
            continue;
        }
        // The sine folds the circle onto left and right, so a source straight behind pans to the
        // middle like one ahead. Only the first two outputs are written; the others keep the zeros
        // the caller put there.
        PanEqualPower(std::sin(azimuth + place), &gains[c][0], &gains[c][1]);
    }
}

// Inverse distance rolloff: full level up to the minimum distance, then falling. With a minimum of
// 1 and a rolloff scale of 1, a distance of 4 gives 1 / (1 + 3) = 0.25.
float KitRolloff(const SystemImpl& system, const ChannelImpl& channel, float distance)
{
    // The floor keeps the division below defined for a minimum distance of zero.
    const float minimum = std::max(channel.minDistance, 1e-6f);
    // Past the maximum distance the level stops falling and holds.
    const float clamped = std::min(distance, channel.maxDistance);
    // Also taken when the maximum distance is not above the minimum, so such a channel is never
    // attenuated.
    if (clamped <= minimum)
        return 1.0f;
    return minimum / (minimum + system.rolloffScale * (clamped - minimum));
}

float DopplerFactor(const SystemImpl& system, const ChannelImpl& channel)
{
    const float scale = system.dopplerScale * channel.dopplerLevel;
    // A Doppler scale or channel level of zero turns the effect off.
    if (scale <= 0.0f)
        return 1.0f;
    const Vector3 offset = Subtract(channel.position3D, system.listener.position);
    const float distance = Length(offset);
    // Without a distance there is no direction to project the velocities onto.
    if (distance < 1e-6f)
        return 1.0f;
    const Vector3 toSource{offset.x / distance, offset.y / distance, offset.z / distance};
    const float speed = kSpeedOfSound * system.distanceFactor;
    // Listener moving towards the source raises the pitch, a source moving away lowers it.
    const float listenerSpeed = Dot(system.listener.velocity, toSource);
    // Positive when the source moves away, because toSource points from the listener to the
    // source.
    const float sourceSpeed = Dot(channel.velocity3D, toSource);
    // The divisor is held at 1% of the speed of sound or more, so a source approaching at that
    // speed or faster cannot make it zero or negative.
    const float factor = (speed + listenerSpeed) / std::max(speed + sourceSpeed, speed * 0.01f);
    // The scale stretches the shift around 1. A source approaching at a tenth of the speed of
    // sound has factor 1 / 0.9 = 1.111, which a scale of 0.5 reduces to about 1.056.
    return std::clamp(1.0f + (factor - 1.0f) * scale, 0.1f, 10.0f);
}

// ---- Reading sources -----------------------------------------------------------------------

const uint8_t* FrameBytes(const SoundImpl& sound, uint64_t frame)
{
    // The frame must lie below the sound's frame count. RenderSample ensures it by keeping what it
    // reads below stop.
    return sound.pcm + size_t(frame) * size_t(sound.FrameBytes());
}

void ReadSampleFrame(const SoundImpl& sound, uint64_t frame, float* out)
{
    ConvertToFloat(sound.format, FrameBytes(sound, frame), out, size_t(sound.channels));
}

// What a fetch came to. End is final for the source, while Starve means that a stream has nothing
// ready yet and the same fetch should be tried again in a later block.
enum class Fetch
{
    Frame,
    End,
    Starve,
};

// The next frame of a sequential source, with its source frame.
Fetch FetchFrame(ChannelImpl& channel, float* frame, uint64_t* source)
{
    const int32_t channels = channel.SourceChannels();
    // The decoded chunk is used up, so take the next one. Between refills a fetch is only a copy
    // out of the chunk.
    if (channel.decodedRead == channel.decodedFrames)
    {
        SoundImpl& sound = *channel.sound;
        uint32_t got = 0;
        uint64_t first = 0;
        if (sound.stream != nullptr)
        {
            StreamState& stream = *sound.stream;
            // Held for the pull and for the end check after it, so that both see the same state of
            // the stream.
            std::lock_guard<std::mutex> guard(stream.mutex);
            got = stream.Pull(channel.decoded.Data(), kSourceChunk, &first);
            if (got == 0)
            {
                // An empty buffer is the end only when the data has run out and no seek is
                // pending, since a pending seek will bring new frames.
                const bool over = !stream.seekPending && stream.endOfData && stream.written == stream.read;
                return over ? Fetch::End : Fetch::Starve;
            }
        }
        else
        {
            if (channel.decoder == nullptr)
                return Fetch::End;
            // Decode up to the loop end, then from the loop start again.
            const bool looping = channel.IsLooping() && sound.loopEnd > sound.loopStart;
            bool endedEarly = false; // the file ended before the loop end: loop from there
            // The second attempt exists for a file that ends before its loop end: the first finds
            // nothing, the second reads again from the loop start.
            for (int attempt = 0; attempt < 2 && got == 0; ++attempt)
            {
                // The loop end is itself played, so the jump back comes once decodePosition is
                // past it. The position changes only if the seek succeeded.
                if (looping && (endedEarly || channel.decodePosition > sound.loopEnd) &&
                    channel.decoder->SeekFrame(sound.loopStart) == kOK)
                    channel.decodePosition = sound.loopStart;
                uint32_t want = kSourceChunk;
                // Cuts the request short at the loop end, so that a chunk never runs across the
                // jump and its frames stay consecutive.
                if (looping && channel.decodePosition <= sound.loopEnd)
                    want = FramesUpToLoopEnd(want, channel.decodePosition, sound.loopEnd);
                Result ignored = kOK;
                // Taken before the read moves decodePosition on, as the source frame of the
                // chunk's first frame.
                first = channel.decodePosition;
                got = channel.decoder->ReadFloat(channel.decoded.Data(), want, &ignored);
                channel.decodePosition += got;
                // Retrying helps only if the read began somewhere other than the loop start.
                // Nothing at the loop start itself means there is nothing to loop.
                if (got == 0 && looping && channel.decodePosition != sound.loopStart)
                    endedEarly = true;
                else if (got == 0)
                    break;
            }
            if (got == 0)
                return Fetch::End;
        }
        channel.decodedFrames = got;
        channel.decodedRead = 0;
        channel.decodedSource = first;
    }
    std::memcpy(frame, channel.decoded.Data() + size_t(channel.decodedRead) * size_t(channels),
                sizeof(float) * size_t(channels));
    *source = channel.decodedSource + channel.decodedRead;
    ++channel.decodedRead;
    return Fetch::Frame;
}

// Applies the gain matrix to one frame and adds the result to out, so that channels sharing a
// group head sum up there.
void Accumulate(const ChannelImpl& channel, const float* frame, float* out, int32_t inputs, int32_t outputs)
{
    for (int32_t o = 0; o < outputs; ++o)
    {
        float sum = 0.0f;
        for (int32_t c = 0; c < inputs; ++c)
            sum += frame[c] * channel.gains[c][o];
        out[o] += sum;
    }
}

// ---- Renderers -----------------------------------------------------------------------------

// The kernels of the common case, a stereo sample into stereo at pitch 1: each
// side times its gain, added; as one run of samples when both gains are the
// same (a balance in the middle). Out of line and without aliasing, so that they
// vectorise.
template <typename Sample>
__attribute__((noinline)) void AddStereo(float* __restrict out, const Sample* __restrict samples, uint32_t n,
                                         float left, float right, float scale)
{
    // An exact comparison is enough: a centred balance gives exactly 1 on both sides, and
    // PrepareChannel multiplies both by the same volume.
    if (left == right)
    {
        // Folding the format's scale into the gain leaves one multiplication per sample in the
        // loop.
        const float gain = left * scale;
        for (uint32_t i = 0; i < 2 * n; ++i)
            out[i] += float(samples[i]) * gain;
        return;
    }
    const float l = left * scale;
    const float r = right * scale;
    for (uint32_t i = 0; i < n; ++i)
    {
        out[2 * i] += float(samples[2 * i]) * l;
        out[2 * i + 1] += float(samples[2 * i + 1]) * r;
    }
}

// n frames of a PCM sample at the channel's position, pitch 1: straight from the bytes.
void RenderSampleRun(const ChannelImpl& channel, float* out, int32_t outputs, uint32_t n)
{
    const SoundImpl& sound = *channel.sound;
    const int32_t inputs = sound.channels;
    // The kernels only handle left to left and right to right. As soon as one side feeds the
    // other, as 3D panning usually causes, the general path below is needed.
    const bool diagonal = inputs == 2 && outputs == 2 && channel.gains[0][1] == 0.0f && channel.gains[1][0] == 0.0f;
    if (diagonal && sound.format == kSoundFormatPCM16)
    {
        // The scale brings 16-bit samples into -1 .. 1: -32768 becomes -1.
        AddStereo(out, reinterpret_cast<const int16_t*>(FrameBytes(sound, channel.position)), n, channel.gains[0][0],
                  channel.gains[1][1], 1.0f / 32768.0f);
        return;
    }
    if (diagonal && sound.format == kSoundFormatPCMFloat)
    {
        AddStereo(out, reinterpret_cast<const float*>(FrameBytes(sound, channel.position)), n, channel.gains[0][0],
                  channel.gains[1][1], 1.0f);
        return;
    }
    float frame[kMaxChannels];
    for (uint32_t i = 0; i < n; ++i)
    {
        ReadSampleFrame(sound, channel.position + i, frame);
        Accumulate(channel, frame, out + size_t(i) * size_t(outputs), inputs, outputs);
    }
}

// Renders output frames start to end and returns the index where the sample ran out, or end if it
// goes on. When not audible it adds nothing but still advances, so the channel keeps its place in
// time.
uint32_t RenderSample(ChannelImpl& channel, float* accumulator, int32_t outputs, uint32_t start, uint32_t end,
                      bool audible, uint32_t* firstFrame)
{
    const SoundImpl& sound = *channel.sound;
    // Loop points that are empty, reversed or beyond the data turn looping off, and the sample
    // plays through once.
    const bool looping = channel.IsLooping() && sound.loopEnd > sound.loopStart && sound.loopEnd < sound.frames;
    // One past the last frame to play. The loop end is inclusive: a loop from 100 to 199 stops at
    // 200.
    const uint64_t stop = looping ? sound.loopEnd + 1 : sound.frames;
    const uint64_t step = uint64_t(double(channel.ratio) * kFractionScale);
    float a[kMaxChannels];
    float b[kMaxChannels];
    uint32_t i = start;
    if (channel.position < stop || looping)
        *firstFrame = start;
    while (i < end)
    {
        if (channel.position >= stop)
        {
            if (!looping)
                return i;
            // The remainder keeps the overshoot, and also covers steps longer than the whole loop.
            // With loop 100 to 199, position 203 becomes 100 + 3 % 100 = 103.
            channel.position = sound.loopStart + (channel.position - stop) % (stop - sound.loopStart);
        }
        // Only at exactly one source frame per output frame and with no fraction would
        // interpolation return the frames unchanged.
        if (step == uint64_t(kFractionScale) && channel.fraction == 0)
        {
            // Pitch 1 on a whole frame: a run straight from the bytes.
            const uint32_t n = uint32_t(std::min<uint64_t>(end - i, stop - channel.position));
            if (audible)
                RenderSampleRun(channel, accumulator + size_t(i) * size_t(outputs), outputs, n);
            channel.position += n;
            i += n;
            continue;
        }
        if (audible)
        {
            ReadSampleFrame(sound, channel.position, a);
            const uint64_t after = channel.position + 1;
            // The neighbour of the last frame is the loop start when looping, which makes the join
            // continuous, and silence otherwise, so that the sample fades out over its last frame.
            if (after < stop)
                ReadSampleFrame(sound, after, b);
            else if (looping)
                ReadSampleFrame(sound, sound.loopStart, b);
            else
                std::fill(b, b + sound.channels, 0.0f);
            const float t = float(double(channel.fraction) / kFractionScale);
            float frame[kMaxChannels];
            for (int32_t c = 0; c < sound.channels; ++c)
                frame[c] = a[c] + (b[c] - a[c]) * t;
            Accumulate(channel, frame, accumulator + size_t(i) * size_t(outputs), sound.channels, outputs);
        }
        // Added in 64 bits so that the carry survives: a fraction of 0.75 plus a ratio of 1.5 is
        // 2.25, which moves the position by 2 and leaves 0.25.
        const uint64_t advanced = uint64_t(channel.fraction) + step;
        channel.fraction = uint32_t(advanced);
        channel.position += advanced >> 32;
        ++i;
    }
    return end;
}

// Streams and encoded samples: frame by frame from the source, stepping over
// whole frames before each output frame so that a source that starves (a stream
// not decoded far enough) stalls the channel where it is.
uint32_t RenderSequential(ChannelImpl& channel, float* accumulator, int32_t outputs, uint32_t start, uint32_t end,
                          bool audible, uint32_t* firstFrame)
{
    const int32_t inputs = channel.SourceChannels();
    // Interpolation needs a current and a next frame. primedFrames lives in the channel, so
    // priming cut off by a starving stream resumes in the next block.
    while (channel.primedFrames < 2)
    {
        float frame[kMaxChannels] = {};
        uint64_t source = 0;
        const Fetch got = FetchFrame(channel, frame, &source);
        // Returning end keeps the channel playing, silent for this block.
        if (got == Fetch::Starve)
            return end;
        if (got == Fetch::End)
        {
            // The source ended before giving any frame, so the channel is over at start.
            if (channel.primedFrames == 0)
                return start;
            // A source of a single frame: the zeroed frame becomes its next, and it fades to
            // silence like the end of a longer one.
            channel.sourceDone = true;
            source = channel.currentSource + 1;
        }
        if (channel.primedFrames == 0)
        {
            std::memcpy(channel.current, frame, sizeof(frame));
            channel.currentSource = source;
        }
        else
        {
            std::memcpy(channel.next, frame, sizeof(frame));
            channel.nextSource = source;
        }
        ++channel.primedFrames;
    }
    const uint64_t step = uint64_t(double(channel.ratio) * kFractionScale);
    constexpr uint64_t kWhole = uint64_t(1) << 32;
    for (uint32_t i = start; i < end; ++i)
    {
        // Each whole frame in the phase shifts next into current and fetches a new next. At a
        // ratio of 2 this runs twice per output frame.
        while (channel.phase >= kWhole)
        {
            // The last real frame has already been faded to silence, so the channel ends at this
            // output frame.
            if (channel.sourceDone)
                return i;
            float frame[kMaxChannels] = {};
            uint64_t source = 0;
            const Fetch got = FetchFrame(channel, frame, &source);
            // This comes before current, next and phase are touched, so the next block repeats the
            // same step without losing a frame.
            if (got == Fetch::Starve)
                return end; // the rest of this block is silent; the position holds
            std::memcpy(channel.current, channel.next, sizeof(channel.next));
            channel.currentSource = channel.nextSource;
            if (got == Fetch::End)
            {
                std::memset(channel.next, 0, sizeof(channel.next));
                channel.nextSource = channel.currentSource + 1;
                channel.sourceDone = true;
            }
            else
            {
                std::memcpy(channel.next, frame, sizeof(frame));
                channel.nextSource = source;
            }
            channel.phase -= kWhole;
        }
        // RenderChannel presets firstFrame to end, meaning nothing yet, so only the first frame
        // produced is recorded.
        if (*firstFrame == end)
            *firstFrame = i;
        if (audible)
        {
            float frame[kMaxChannels];
            // The loop above has left no whole frames in the phase, so its low 32 bits are all of
            // it.
            const float t = float(double(uint32_t(channel.phase)) / kFractionScale);
            for (int32_t c = 0; c < inputs; ++c)
                frame[c] = channel.current[c] + (channel.next[c] - channel.current[c]) * t;
            Accumulate(channel, frame, accumulator + size_t(i) * size_t(outputs), inputs, outputs);
        }
        channel.phase += step;
    }
    return end;
}
} // namespace

// A channel without a sound plays a DSP, whose block has the system's output layout.
int32_t ChannelImpl::SourceChannels() const
{
    if (sound != nullptr)
        return sound->channels;
    return system->outputChannels;
}

// Drops all that was buffered from the old position. Zero decoded frames force FetchFrame to
// refill and zero primed frames make RenderSequential fetch both neighbours again. decodePosition
// is left to the caller.
void ResetChannelSource(ChannelImpl& channel)
{
    channel.position = 0;
    channel.fraction = 0;
    channel.phase = 0;
    channel.primedFrames = 0;
    channel.sourceDone = false;
    channel.currentSource = channel.nextSource = 0;
    channel.decodedFrames = channel.decodedRead = 0;
    std::memset(channel.current, 0, sizeof(channel.current));
    std::memset(channel.next, 0, sizeof(channel.next));
}

Result SetChannelPosition(ChannelImpl& channel, uint64_t frame)
{
    SoundImpl* sound = channel.sound;
    if (sound == nullptr)
        return kErrInvalidHandle;
    // Only a known length can be checked here; otherwise the position is passed on as it is.
    if (sound->framesKnown && frame >= sound->frames)
        return kErrInvalidPosition;
    if (sound->stream != nullptr)
    {
        StreamState& stream = *sound->stream;
        std::lock_guard<std::mutex> guard(stream.mutex);
        if (stream.seekPending)
            return kErrNotReady; // the last seek has not been served yet
        // The seek is only requested here. Until it is served, FetchFrame reports an empty stream
        // as starving and not as ended.
        stream.seekPending = true;
        stream.seekTarget = frame;
        ResetChannelSource(channel);
        return kOK;
    }
    if (channel.decoder != nullptr)
    {
        // The decoder moves first, so that a failed seek leaves the channel's buffers and position
        // as they were.
        const Result moved = channel.decoder->SeekFrame(frame);
        if (moved != kOK)
            return moved;
        ResetChannelSource(channel);
        channel.decodePosition = frame;
        return kOK;
    }
    // The reset zeroes the position, so it has to come before the new one is set.
    ResetChannelSource(channel);
    channel.position = frame;
    return kOK;
}

// Works out the gain matrix, audibility and ratio that the renderers read, so it has to run before
// RenderChannel for changes to volume, pan or position to be heard.
void PrepareChannel(SystemImpl& system, ChannelImpl& channel)
{
    const int32_t inputs = std::min(channel.SourceChannels(), kMaxChannels);
    const int32_t outputs = system.outputChannels;
    // Gains2D writes only the cells it uses, so the rest must start at zero.
    std::memset(channel.gains, 0, sizeof(channel.gains));
    Gains2D(channel.pan, inputs, outputs, channel.gains);

    float attenuation = 1.0f;
    float pitch = 1.0f;
    const bool is3D = channel.sound != nullptr && (channel.sound->mode & kMode3D) != 0;
    if (is3D && channel.panLevel > 0.0f)
    {
        const float level = std::min(channel.panLevel, 1.0f);
        float positional[kMaxChannels][kMaxChannels] = {};
        Gains3D(system.listener, channel.position3D, channel.spread, inputs, outputs, positional);
        for (int32_t c = 0; c < inputs; ++c)
        {
            // Blends 2D and 3D gains by the pan level: at 0.25 the result is three quarters 2D and
            // one quarter positional.
            for (int32_t o = 0; o < outputs; ++o)
                channel.gains[c][o] = channel.gains[c][o] * (1.0f - level) + positional[c][o] * level;
        }
        const float distance = Length(Subtract(channel.position3D, system.listener.position));
        const float rolloff = system.rolloffCallback != nullptr ? system.rolloffCallback(&channel, distance)
                                                                : KitRolloff(system, channel, distance);
        // The rolloff is blended the same way: level 0.5 with rolloff 0.2 gives 0.6. The Doppler
        // pitch below is not blended and applies in full at any level above zero.
        attenuation = (1.0f - level) + level * rolloff;
        pitch = DopplerFactor(system, channel);
    }
    const float volume = channel.mute ? 0.0f : channel.volume * attenuation;
    if (volume != 1.0f)
    {
        for (int32_t c = 0; c < inputs; ++c)
        {
            for (int32_t o = 0; o < outputs; ++o)
                channel.gains[c][o] *= volume;
        }
    }
    // Volume, mute and distance only; pan and the group's volume have no part in it.
    channel.audibility = volume;
    const float groupPitch = channel.group != nullptr ? channel.group->EffectivePitch() : 1.0f;
    // Source frames per output frame: 44100 Hz into 48000 Hz is 0.91875. It is kept from going
    // negative because the renderers convert it to an unsigned step.
    channel.ratio = std::max(0.0f, channel.frequency * groupPitch * pitch / float(system.sampleRate));
}

// Adds the channel's frames from start to end to the accumulator. The return value is where the
// channel ended, with end meaning that it plays on, and firstFrame is where it began to produce,
// or end if it did not.
uint32_t RenderChannel(ChannelImpl& channel, float* accumulator, int32_t outputChannels, uint32_t start,
                       uint32_t end, bool audible, uint32_t* firstFrame)
{
    *firstFrame = end;
    if (channel.dspSource != nullptr)
    {
        *firstFrame = start;
        // An inaudible DSP is not run at all, so unlike a sample it does not move on in the
        // meantime.
        if (!audible)
            return end;
        const float* produced = channel.dspSource->Process(channel.system->blockLength);
        if (produced == nullptr)
            return end;
        // The DSP gives a whole block, read at the same index as it is written, so a late start
        // skips its first frames.
        for (uint32_t i = start; i < end; ++i)
            Accumulate(channel, produced + size_t(i) * size_t(outputChannels),
                       accumulator + size_t(i) * size_t(outputChannels), outputChannels, outputChannels);
        return end;
    }
    if (channel.sound == nullptr)
        return start;
    if (channel.sound->IsPCM())
        return RenderSample(channel, accumulator, outputChannels, start, end, audible, firstFrame);
    return RenderSequential(channel, accumulator, outputChannels, start, end, audible, firstFrame);
}
} // namespace SoundSystem::Kit

// Tracker modules (IT, XM, S3M, MOD) through libopenmpt, rendered as stereo float.

#include "External/SoundSystem/Codec.h"
#include "External/SoundSystem/CodecLibraries.h"

#include <cmath>
#include <cstring>

namespace SoundSystem::Kit
{
namespace
{
// Maps the module's type tag to the kit's type; a null or other tag gives kSoundTypeUnknown, which
// Open refuses.
SoundType TypeOfModule(const OpenmptLibrary& openmpt, openmpt_module* module)
{
    const char* type = openmpt.openmpt_module_get_metadata(module, "type");
    SoundType result = kSoundTypeUnknown;
    if (type != nullptr)
    {
        if (std::strcmp(type, "mod") == 0)
            result = kSoundTypeMOD;
        else if (std::strcmp(type, "it") == 0)
            result = kSoundTypeIT;
        else if (std::strcmp(type, "xm") == 0)
            result = kSoundTypeXM;
        else if (std::strcmp(type, "s3m") == 0)
            result = kSoundTypeS3M;
        // The string belongs to the library's allocator and goes back through its own function,
        // after the last comparison.
        openmpt.openmpt_free_string(type);
    }
    return result;
}

class TrackerDecoder final : public Decoder
{
public:
    explicit TrackerDecoder(const OpenmptLibrary& openmpt) : m_Openmpt(openmpt) {}
    // Also cleans up after a failed Open, when the module may be null. The bytes are freed with
    // the same memory kind that ReadAll was given.
    ~TrackerDecoder() override
    {
        if (m_Module != nullptr)
            m_Openmpt.openmpt_module_destroy(m_Module);
        Free(m_Bytes, kMemoryStreamFile);
    }

    // Loads the whole file into memory, builds the module from it and fixes the output format.
    // Whatever was acquired before a failure stays in the members for the destructor.
    Result Open(KitFile& file, int32_t outputRate)
    {
        uint64_t size = 0;
        const Result read = file.ReadAll(&m_Bytes, &size, kMemoryStreamFile);
        if (read != kOK)
            return read;
        int error = 0;
        // The log and error callbacks are silent ones, so a file that is no module shows up only
        // as a null result.
        m_Module = m_Openmpt.openmpt_module_create_from_memory2(
            m_Bytes, size_t(size), m_Openmpt.openmpt_log_func_silent, nullptr, m_Openmpt.openmpt_error_func_ignore,
            nullptr, &error, nullptr, nullptr);
        if (m_Module == nullptr)
            return kErrFormat;
        // Once through; looping is the kit's business.
        m_Openmpt.openmpt_module_set_repeat_count(m_Module, 0);
        // The four module formats the kit plays; libopenmpt knows more.
        m_Format.type = TypeOfModule(m_Openmpt, m_Module);
        if (m_Format.type == kSoundTypeUnknown)
            return kErrFormat;
        m_Format.nativeFormat = kSoundFormatPCM16;
        m_Format.channels = 2;
        // A module is synthesised and has no sample rate of its own, so it is rendered directly at
        // the output rate, or at 48000 if none is given.
        m_Format.rate = outputRate > 0 ? outputRate : 48000;
        m_Format.compressed = true;
        const double seconds = m_Openmpt.openmpt_module_get_duration_seconds(m_Module);
        // An infinite, NaN, negative or day-long duration leaves the length unknown, and ReadFloat
        // then runs until the library stops. Otherwise 90.5 seconds at 48000 become 4344000
        // frames.
        if (std::isfinite(seconds) && seconds >= 0.0 && seconds < 24.0 * 3600.0)
        {
            m_Format.frames = uint64_t(std::llround(seconds * double(m_Format.rate)));
            m_Format.framesKnown = true;
        }
        return kOK;
    }

    uint32_t ReadFloat(float* out, uint32_t frames, Result*) override
    {
        if (m_Format.framesKnown)
        {
            // Keeps the total to the announced length: with 1000 frames, position 900 and 256
            // asked for, 100 remain. The comparison also covers a seek past the end, where the
            // unsigned subtraction would wrap.
            const uint64_t left = m_Format.frames > m_Position ? m_Format.frames - m_Position : 0;
            frames = uint32_t(left < frames ? left : frames);
        }
        uint32_t total = 0;
        while (total < frames)
        {
            // The library may render fewer frames than asked, so the loop goes on from where it
            // stopped; each frame takes two floats in out.
            const size_t got = m_Openmpt.openmpt_module_read_interleaved_float_stereo(
                m_Module, m_Format.rate, frames - total, out + size_t(total) * 2);
            if (got == 0)
                break;
            total += uint32_t(got);
        }
        m_Position += total;
        return total;
    }

    Result SeekFrame(uint64_t frame) override
    {
        // The library seeks in seconds: frame 72000 at 48000 is 1.5.
        m_Openmpt.openmpt_module_set_position_seconds(m_Module, double(frame) / double(m_Format.rate));
        // ReadFloat works out the frames left from this position, so it has to move with every
        // seek.
        m_Position = frame;
        return kOK;
    }

private:
    const OpenmptLibrary& m_Openmpt;
    uint8_t* m_Bytes = nullptr;
    openmpt_module* m_Module = nullptr;
    uint64_t m_Position = 0;
};
} // namespace

// Decides from the first bytes of a file whether it looks like a module. It may be the call that
// loads libopenmpt; if that fails the answer is false, as for any other file.
bool ProbeTrackerHeader(const uint8_t* bytes, uint32_t size, uint64_t fileSize)
{
    const OpenmptLibrary* openmpt = Openmpt();
    if (openmpt == nullptr)
        return false;
    // The probe takes 0 to mean that the size is not known.
    const uint64_t knownSize = fileSize == KitFile::kUnknownSize ? 0 : fileSize;
    const int probe = openmpt->openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_MODULES, bytes, size,
                                                         knownSize, openmpt->openmpt_log_func_silent, nullptr,
                                                         openmpt->openmpt_error_func_ignore, nullptr, nullptr, nullptr);
    // A reply that more data is needed counts as no, like a plain failure.
    return probe == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS;
}

Result OpenTrackerDecoder(KitFile& file, int32_t outputRate, Decoder** decoder)
{
    *decoder = nullptr;
    const OpenmptLibrary* openmpt = Openmpt();
    if (openmpt == nullptr)
        return kErrPlugin;
    auto* tracker = New<TrackerDecoder>(kMemoryNormal, *openmpt);
    if (tracker == nullptr)
        return kErrMemory;
    const Result result = tracker->Open(file, outputRate);
    if (result != kOK)
    {
        // The destructor releases the module and the file's bytes, however far Open got.
        Delete(tracker, kMemoryNormal);
        return result;
    }
    *decoder = tracker;
    return kOK;
}
} // namespace SoundSystem::Kit

#pragma once

// The codec libraries open when the first sound of their kind does, not at
// start-up: a run that plays no MP3 never maps libmpg123, one without tracker
// modules never maps libopenmpt, and libsndfile (whose own dependencies bring
// FLAC, Opus, Vorbis and LAME) waits for the first WAV or AIFF sound or
// recording. The kit compiles against their headers and calls them through
// the entry points here.

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <string>

// The entry points each codec calls. A name the library's header renames (the
// large-file names of libmpg123) is looked up as renamed.
#define ROVED_SNDFILE_ENTRIES(X)                                                                                       \
    X(sf_close)                                                                                                        \
    X(sf_error) X(sf_open) X(sf_open_virtual) X(sf_readf_float) X(sf_readf_int) X(sf_readf_short) X(sf_seek)           \
        X(sf_writef_float)
#define ROVED_VORBISFILE_ENTRIES(X)                                                                                    \
    X(ov_clear) X(ov_info) X(ov_open_callbacks) X(ov_pcm_seek) X(ov_pcm_total) X(ov_read_float) X(ov_seekable)
#define ROVED_MPG123_ENTRIES(X)                                                                                        \
    X(mpg123_close)                                                                                                    \
    X(mpg123_delete) X(mpg123_format) X(mpg123_format_none) X(mpg123_getformat) X(mpg123_init) X(mpg123_length)        \
        X(mpg123_new) X(mpg123_open_handle) X(mpg123_param) X(mpg123_rates) X(mpg123_read)                             \
            X(mpg123_replace_reader_handle) X(mpg123_scan) X(mpg123_seek)
#define ROVED_OPENMPT_ENTRIES(X)                                                                                       \
    X(openmpt_error_func_ignore)                                                                                       \
    X(openmpt_free_string) X(openmpt_log_func_silent) X(openmpt_module_create_from_memory2) X(openmpt_module_destroy)  \
        X(openmpt_module_get_duration_seconds) X(openmpt_module_get_metadata)                                          \
            X(openmpt_module_read_interleaved_float_stereo) X(openmpt_module_set_position_seconds)                     \
                X(openmpt_module_set_repeat_count) X(openmpt_probe_file_header)

namespace SoundSystem::Kit
{
#define ROVED_CODEC_ENTRY(name) decltype(&::name) name = nullptr;
// WAV and AIFF, and the recording output's files.
struct SndfileLibrary
{
    ROVED_SNDFILE_ENTRIES(ROVED_CODEC_ENTRY)
};
struct VorbisfileLibrary
{
    ROVED_VORBISFILE_ENTRIES(ROVED_CODEC_ENTRY)
};
struct Mpg123Library
{
    ROVED_MPG123_ENTRIES(ROVED_CODEC_ENTRY)
};
// IT, XM, S3M and MOD.
struct OpenmptLibrary
{
    ROVED_OPENMPT_ENTRIES(ROVED_CODEC_ENTRY)
};
#undef ROVED_CODEC_ENTRY

// Opens the named library and finds every entry point in it; false with a
// message naming the decoder, and the library that cannot be opened or the entry
// point missing from it (the library is closed again).
bool LoadCodecLibrary(const char* name, SndfileLibrary& into, std::string& error);
bool LoadCodecLibrary(const char* name, VorbisfileLibrary& into, std::string& error);
bool LoadCodecLibrary(const char* name, Mpg123Library& into, std::string& error);
bool LoadCodecLibrary(const char* name, OpenmptLibrary& into, std::string& error);

// The process's libraries, each loaded at its first call from the name of the
// version the build was compiled against, and kept; null when it cannot be
// loaded, after the message went to the standard error once. A sound that needs
// a missing library fails to open with kErrPlugin.
const SndfileLibrary* Sndfile();
const VorbisfileLibrary* Vorbisfile();
const Mpg123Library* Mpg123();
const OpenmptLibrary* Openmpt();

// The names those are loaded from ("libsndfile.so.1", ...).
struct CodecLibraryNames
{
    const char* sndfile;
    const char* vorbisfile;
    const char* mpg123;
    const char* openmpt;
};
CodecLibraryNames DefaultCodecLibraryNames();
} // namespace SoundSystem::Kit

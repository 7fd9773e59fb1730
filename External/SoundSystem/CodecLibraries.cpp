/*
 * Opens the four decoder libraries at run time and hands out tables of function pointers into
 * them. A call such as Mpg123() goes to Loaded, which keeps one holder per library type, and the
 * holder's callback runs Load. Load opens the library, looks up each name in the header's entry
 * list and copies the filled table out once all of them are found. Any failure leaves the caller's
 * table untouched and puts a message in the error string. LoadCodecLibrary takes the same path
 * with a name of the caller's choice and without the kept holder.
 */
#include "External/SoundSystem/CodecLibraries.h"

#include "External/Platform/SharedLibraries.h"

#include <cstdio>

// The names come from the libraries the build found (their sonames).
#define ROVED_CODEC_STRING_OF(x) #x
// Two steps, so that the argument is macro-expanded before it becomes a string: an entry the
// library's header renames is then looked up under its new name, while # applied directly would
// give the old one.
#define ROVED_CODEC_STRING(x) ROVED_CODEC_STRING_OF(x)

namespace SoundSystem::Kit
{
namespace
{
template <typename Library> struct CodecTraits;

template <> struct CodecTraits<SndfileLibrary>
{
    static constexpr const char* kMissing = "the WAV and AIFF decoder is not available";
};
template <> struct CodecTraits<VorbisfileLibrary>
{
    static constexpr const char* kMissing = "the Ogg Vorbis decoder is not available";
};
template <> struct CodecTraits<Mpg123Library>
{
    static constexpr const char* kMissing = "the MP3 decoder is not available";
};
template <> struct CodecTraits<OpenmptLibrary>
{
    static constexpr const char* kMissing = "the tracker module decoder is not available";
};

// Each entry expands to "&& opened.Find(...)", so the list chains onto the "true" in FindAll and
// stops at the first name not found, with error describing that one.
#define ROVED_CODEC_FIND(name) &&opened.Find(library, libraryName, ROVED_CODEC_STRING(name), loaded.name, error)
#define ROVED_CODEC_FIND_ALL(Library, entries)                                                                         \
    bool FindAll(LibrariesBeingOpened& opened, void* library, const char* libraryName, Library& loaded,                \
                 std::string& error)                                                                                   \
    {                                                                                                                  \
        return true entries(ROVED_CODEC_FIND);                                                                         \
    }
// The four expansions are overloads told apart by the table type, which is how the Load template
// reaches the right list.
ROVED_CODEC_FIND_ALL(SndfileLibrary, ROVED_SNDFILE_ENTRIES)
ROVED_CODEC_FIND_ALL(VorbisfileLibrary, ROVED_VORBISFILE_ENTRIES)
ROVED_CODEC_FIND_ALL(Mpg123Library, ROVED_MPG123_ENTRIES)
ROVED_CODEC_FIND_ALL(OpenmptLibrary, ROVED_OPENMPT_ENTRIES)
#undef ROVED_CODEC_FIND_ALL
#undef ROVED_CODEC_FIND

template <typename Library> bool Load(const char* libraryName, Library& into, std::string& error)
{
    LibrariesBeingOpened opened(CodecTraits<Library>::kMissing);
    void* library = opened.Open(libraryName, error);
    Library loaded;
    if (library == nullptr || !FindAll(opened, library, libraryName, loaded, error))
        return false;
    // Keep comes after every lookup has succeeded; on the early return above it is not called, and
    // the library is closed again.
    opened.Keep();
    into = loaded;
    return true;
}

// The library of a kind of sound, opened with the first such sound; a failure
// is said once, then.
template <typename Library> const Library* Loaded(const char* libraryName)
{
    // A static in a template exists once per Library type, so the four libraries load and fail
    // independently.
    static LibrariesLoadedOnce<Library> library;
    std::string error;
    return library.Get(
        [libraryName](Library& into, std::string& failure)
        {
            const bool loaded = Load(libraryName, into, failure);
            // Printing inside the callback ties the message to the load attempt, not to each call
            // of Loaded.
            if (!loaded)
                std::fprintf(stderr, "%s\n", failure.c_str());
            return loaded;
        },
        error);
}
} // namespace

CodecLibraryNames DefaultCodecLibraryNames()
{
    return CodecLibraryNames{ROVED_SNDFILE_SONAME, ROVED_VORBISFILE_SONAME, ROVED_MPG123_SONAME, ROVED_OPENMPT_SONAME};
}

bool LoadCodecLibrary(const char* name, SndfileLibrary& into, std::string& error)
{
    return Load(name, into, error);
}

bool LoadCodecLibrary(const char* name, VorbisfileLibrary& into, std::string& error)
{
    return Load(name, into, error);
}

bool LoadCodecLibrary(const char* name, Mpg123Library& into, std::string& error)
{
    return Load(name, into, error);
}

bool LoadCodecLibrary(const char* name, OpenmptLibrary& into, std::string& error)
{
    return Load(name, into, error);
}

const SndfileLibrary* Sndfile()
{
    return Loaded<SndfileLibrary>(DefaultCodecLibraryNames().sndfile);
}

const VorbisfileLibrary* Vorbisfile()
{
    return Loaded<VorbisfileLibrary>(DefaultCodecLibraryNames().vorbisfile);
}

const Mpg123Library* Mpg123()
{
    return Loaded<Mpg123Library>(DefaultCodecLibraryNames().mpg123);
}

const OpenmptLibrary* Openmpt()
{
    return Loaded<OpenmptLibrary>(DefaultCodecLibraryNames().openmpt);
}
} // namespace SoundSystem::Kit

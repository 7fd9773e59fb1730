/*
 * Fills a table of FFmpeg function pointers from shared libraries opened while the program runs.
 * The default names carry the major versions of the headers compiled against, the loader opens the
 * four libraries in turn and looks up their listed entry points, and the process-wide accessor
 * hands out one shared table. A caller's table is written after the last lookup has succeeded.
 */
#include "External/AVFoundation/FFmpegLibraries.h"

#include "External/Platform/SharedLibraries.h"

#define ROVED_FFMPEG_STRING(x) #x
// The major goes through a second macro so that it is expanded before # makes it text: with
// LIBAVUTIL_VERSION_MAJOR defined as 59 the name is "libavutil.so.59", not one ending in the
// macro's own name.
#define ROVED_FFMPEG_SONAME(library, major) "lib" library ".so." ROVED_FFMPEG_STRING(major)

FFmpegLibraryNames DefaultFFmpegLibraryNames()
{
    return FFmpegLibraryNames{ROVED_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                              ROVED_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                              ROVED_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
                              ROVED_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)};
}

bool LoadFFmpegLibraries(const FFmpegLibraryNames& names, FFmpegLibraries& into, std::string& error)
{
    LibrariesBeingOpened opened("the movie decoders are not available");
    FFmpegLibraries loaded;
    void* library = nullptr;
    bool found = true;
// After one failed lookup && skips the later ones, so error keeps describing the first missing
// entry point.
#define ROVED_FFMPEG_FIND(name) found = found && opened.Find(library, libraryName, #name, loaded.name, error);
#define ROVED_FFMPEG_LOAD(list, member)                                                                                \
    {                                                                                                                  \
        const char* libraryName = names.member;                                                                        \
        library = opened.Open(libraryName, error);                                                                     \
        if (library == nullptr)                                                                                        \
            return false;                                                                                              \
        list(ROVED_FFMPEG_FIND) if (!found) return false;                                                              \
    }
    ROVED_FFMPEG_LOAD(ROVED_FFMPEG_AVUTIL, avutil)
    ROVED_FFMPEG_LOAD(ROVED_FFMPEG_AVCODEC, avcodec)
    ROVED_FFMPEG_LOAD(ROVED_FFMPEG_AVFORMAT, avformat)
    ROVED_FFMPEG_LOAD(ROVED_FFMPEG_SWSCALE, swscale)
#undef ROVED_FFMPEG_LOAD
#undef ROVED_FFMPEG_FIND
    opened.Keep();
    // Reached once all four libraries are complete, so a failed load leaves the caller's table as
    // it was.
    into = loaded;
    return true;
}

const FFmpegLibraries* FFmpeg(std::string& error)
{
    static LibrariesLoadedOnce<FFmpegLibraries> libraries;
    return libraries.Get([](FFmpegLibraries& into, std::string& failure)
                         { return LoadFFmpegLibraries(DefaultFFmpegLibraryNames(), into, failure); },
                         error);
}

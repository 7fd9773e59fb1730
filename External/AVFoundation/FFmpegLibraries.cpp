#include "External/AVFoundation/FFmpegLibraries.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#define ROVED_FFMPEG_STRING(x) #x
#define ROVED_FFMPEG_SONAME(library, major) "lib" library ".so." ROVED_FFMPEG_STRING(major)

FFmpegLibraryNames DefaultFFmpegLibraryNames()
{
    return FFmpegLibraryNames{ROVED_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                              ROVED_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                              ROVED_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
                              ROVED_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)};
}

namespace
{
class OpenedLibraries
{
public:
    ~OpenedLibraries()
    {
        for (void* handle : m_Handles)
            dlclose(handle);
    }

    void* Open(const char* name, std::string& error)
    {
        void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            const char* why = dlerror();
            error = std::string("the movie decoders are not available: ") + name + " cannot be loaded (" +
                    (why != nullptr ? why : "no reason given") + ")";
            return nullptr;
        }
        m_Handles.push_back(handle);
        return handle;
    }

    // Kept open for the rest of the process.
    void Keep() { m_Handles.clear(); }

private:
    std::vector<void*> m_Handles;
};

template <typename Function>
bool Find(void* library, const char* libraryName, const char* name, Function& into, std::string& error)
{
    into = reinterpret_cast<Function>(dlsym(library, name));
    if (into == nullptr)
        error = std::string("the movie decoders are not available: ") + libraryName + " has no " + name;
    return into != nullptr;
}
} // namespace

bool LoadFFmpegLibraries(const FFmpegLibraryNames& names, FFmpegLibraries& into, std::string& error)
{
    OpenedLibraries opened;
    FFmpegLibraries loaded;
    void* library = nullptr;
    bool found = true;
#define ROVED_FFMPEG_FIND(name) found = found && Find(library, libraryName, #name, loaded.name, error);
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
    into = loaded;
    return true;
}

const FFmpegLibraries* FFmpeg(std::string& error)
{
    static FFmpegLibraries libraries;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = LoadFFmpegLibraries(DefaultFFmpegLibraryNames(), libraries, failure); });
    if (!loaded)
    {
        error = failure;
        return nullptr;
    }
    return &libraries;
}

/*
 * Maps a URL to an audio type code through its extension, answers two questions about such codes,
 * and holds the one host state shared by the whole process.
 */
#include "Runtime/Audio/AudioTypes.h"

#include <cctype>

std::string AudioExtensionOf(const std::string& url)
{
    const size_t slash = url.find_last_of('/');
    const std::string component = slash == std::string::npos ? url : url.substr(slash + 1);
    // The dot is sought only in the last component, so "a.b/Song.OGG" gives "ogg", while
    // "a.b/Song" gives an empty string and thus the unknown type.
    const size_t dot = component.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    std::string extension = component.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

int32_t AudioTypeFromExtension(const std::string& url)
{
    const std::string extension = AudioExtensionOf(url);
    if (extension == "ogg")
        return kAudioTypeOggVorbis;
    if (extension == "mp2" || extension == "mp3")
        return kAudioTypeMPEG;
    if (extension == "wav")
        return kAudioTypeWAV;
    if (extension == "it")
        return kAudioTypeIT;
    if (extension == "xm")
        return kAudioTypeXM;
    if (extension == "s3m")
        return kAudioTypeS3M;
    if (extension == "mod")
        return kAudioTypeMOD;
    return kAudioTypeUnknown;
}

bool IsTrackerAudioType(int32_t type)
{
    // The mask has bits 10, 12, 17 and 21 set (IT, MOD, S3M, XM); the range test comes first
    // because a negative or oversized shift is undefined.
    return type >= 0 && type <= 21 && ((0x221400u >> type) & 1u) != 0;
}

bool IsSupportedAudioType(int32_t type)
{
    return type != kAudioTypeUnknown && type != kAudioTypeOggVorbis &&
           (IsTrackerAudioType(type) || type == kAudioTypeMPEG || type == kAudioTypeWAV);
}

AudioHostState& GetAudioHostState()
{
    static AudioHostState state;
    return state;
}

/*
 * Sorts a path by its extension into one of three sound kinds, then answers two questions from
 * that: which audio type number goes with it, and which extension the file has on this platform.
 * Both answers share one classification, so they agree about a given path.
 */
#include "Game/ADV/File/ExtensionUtil.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/Application.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
enum class SoundExtension
{
    Other,
    Mpeg,
    Ogg,
};

SoundExtension ClassifySoundExtension(String* path)
{
    std::string extension = Utf8(FilePathUtil::GetExtension(path));
    // tolower is undefined for negative values, and a UTF-8 byte above 127 can be negative as a
    // plain char, hence the cast.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ExtensionUtil::kMpegExtension)
        return SoundExtension::Mpeg;
    if (extension == ExtensionUtil::kOggExtension)
        return SoundExtension::Ogg;
    return SoundExtension::Other;
}
} // namespace

int32_t ExtensionUtil::GetAudioType(String* path)
{
    switch (ClassifySoundExtension(path))
    {
    case SoundExtension::Mpeg:
        return kAudioTypeMpeg;
    case SoundExtension::Ogg:
        return kAudioTypeOgg;
    default:
        return kAudioTypeWav;
    }
}

// An Mpeg path changes only on an Ogg platform and an Ogg path only off one; with another
// extension, or none, the path comes back as it was.
String* ExtensionUtil::ChangeSoundExtension(String* path)
{
    switch (ClassifySoundExtension(path))
    {
    case SoundExtension::Mpeg:
        return IsOggPlatform() ? FilePathUtil::ChangeExtension(path, Str(kOggExtension)) : path;
    case SoundExtension::Ogg:
        return IsOggPlatform() ? path : FilePathUtil::ChangeExtension(path, Str(kMpegExtension));
    default:
        return path;
    }
}

bool ExtensionUtil::IsOggPlatform()
{
    return RovedEngine::Application::get_isWebPlayer() || ToolKit::IsDesktopPlatform();
}

void ExtensionUtil::Describe(ClassBuilder<ExtensionUtil>& c)
{
    using Self = ExtensionUtil;
    c.Name("Zurad", "ExtensionUtil")
        .RI2VAR_METHOD(GetAudioType)
        .RI2VAR_METHOD(ChangeSoundExtension)
        .RI2VAR_METHOD(IsOggPlatform);
}
} // namespace Zurad

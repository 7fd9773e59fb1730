/*
 * Sorts a sound path by its extension into MPEG, Ogg or other, and rests two answers on that one
 * result: the audio type number for the engine's loader, and the path rewritten to the encoding
 * the running platform plays. Nothing is kept between calls and no file is opened, so only the
 * spelling of the path counts.
 */
#include "Game/ADV/Asset/ExtensionUtil.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/Player/Application.h"

#include <cctype>
#include <string_view>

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

// Compares in place: every file name of the settings passes through here.
bool IsExtension(std::u16string_view extension, std::string_view expected)
{
    // Equal lengths, checked here, keep extension[i] in range in the loop.
    if (extension.size() != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        char16_t c = extension[i];
        // Units from 0x80 up are refused before tolower, which is undefined for values that do not
        // fit an unsigned char. Only the path's side is folded, so expected must be lower case.
        if (c >= 0x80 || std::tolower(int(c)) != static_cast<unsigned char>(expected[i]))
            return false;
    }
    return true;
}

SoundExtension ClassifySoundExtension(String* path)
{
    std::u16string_view extension = FilePathUtil::ExtensionView(path);
    if (IsExtension(extension, ExtensionUtil::MpegExtension))
        return SoundExtension::Mpeg;
    if (IsExtension(extension, ExtensionUtil::OggExtension))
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

// A path already in the platform's encoding, or of another type such as .wav, comes back as the
// same String.
String* ExtensionUtil::ChangeSoundExtension(String* path)
{
    switch (ClassifySoundExtension(path))
    {
    case SoundExtension::Mpeg:
        return IsOggPlatform() ? FilePathUtil::ChangeExtension(path, Str(OggExtension)) : path;
    case SoundExtension::Ogg:
        return IsOggPlatform() ? path : FilePathUtil::ChangeExtension(path, Str(MpegExtension));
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

#pragma once

// Sound files come as MPEG audio or Ogg Vorbis; the desktop and web players play
// Ogg, iOS plays MPEG. Paths are swapped to the encoding the platform plays, and
// an extension names the audio type to load.

#include "Game/ADV/AdvText.h"

namespace Zurad
{
struct ExtensionUtil : System::Object
{
    static constexpr const char* MpegExtension = ".mp3";
    static constexpr const char* OggExtension = ".ogg";
    static constexpr int32_t kAudioTypeMpeg = 13;
    static constexpr int32_t kAudioTypeOgg = 14;
    static constexpr int32_t kAudioTypeWav = 20;

    // 13 MPEG, 14 Ogg Vorbis, 20 WAV for anything else (case ignored).
    static int32_t GetAudioType(String* path);
    static String* ChangeSoundExtension(String* path);
    static bool IsOggPlatform();

    static void Describe(ri2var::ClassBuilder<ExtensionUtil>& c);
};
} // namespace Zurad

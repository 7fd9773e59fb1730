/*
 * Turns sound requests into report lines and keeps a few counters and the last values for callers
 * to query. File requests with a null file end before anything is counted or reported; the others
 * build their line from the same small helpers and send it on the "sound" channel. Stop requests
 * update their state first and report afterwards.
 */
#include "Game/ADV/Presentation/SoundManager.h"

#include "Game/ADV/Presentation/AdvPresentationSink.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
namespace SoundReport
{
// The file as the line names it: its name without folders, so that lines do not
// depend on where the data folder lies.
std::string FileText(AssetFile* file)
{
    // Both separators are searched, so "voice/a\b.ogg" gives "b.ogg"; a name without a separator
    // is used whole.
    std::string path = Utf8(file->get_FileName());
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Starts with a space so that pieces can be joined directly: "fade" and 0.2 give " fade 0.2".
std::string Seconds(const char* word, float seconds)
{
    return std::string(" ") + word + " " + AdvPresentation::FormatNumber(seconds);
}

void Report(const std::string& text)
{
    AdvPresentation::Report("sound", text);
}
} // namespace SoundReport
} // namespace

// A kept manager that was destroyed fails the engine's object test and is searched for again. The
// second test makes a failed search a plain null, which callers can check as a pointer.
SoundManager* SoundManager::GetInstance()
{
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<SoundManager>();
    return RovedEngine::Object::op_Implicit(s_Instance) ? s_Instance : nullptr;
}

// Only counted and remembered: this overload sends no report, so in-memory clips add no lines to
// the log.
void SoundManager::PlaySe(IAdvAudioClip* clip, String*, int32_t)
{
    ++_sePlayCount;
    _lastSe = clip;
}

void SoundManager::PlaySe(AssetFile* file, String* label)
{
    if (file == nullptr)
        return;
    // Shares its counter with the clip overload but leaves _lastSe alone, so the last clip may be
    // older than the last counted effect.
    ++_sePlayCount;
    SoundReport::Report("se " + std::string(AdvPresentation::FormatText(Utf8(label))) + " file " +
                        SoundReport::FileText(file));
}

void SoundManager::StopSe(String* label, float fadeTime)
{
    SoundReport::Report("stop se " + std::string(AdvPresentation::FormatText(Utf8(label))) +
                        SoundReport::Seconds("fade", fadeTime));
}

// The line has a fixed " loop" because music has no loop argument. A file "bgm/town.ogg" with
// times 0.5 and 0.2 reads "bgm town.ogg loop fadein 0.5 fadeout 0.2".
void SoundManager::PlayBgm(AssetFile* file, float fadeInTime, float fadeOutTime)
{
    if (file == nullptr)
        return;
    SoundReport::Report("bgm " + SoundReport::FileText(file) + " loop" + SoundReport::Seconds("fadein", fadeInTime) +
                        SoundReport::Seconds("fadeout", fadeOutTime));
}

void SoundManager::StopBgm(float fadeTime)
{
    ++_stopBgmCount;
    // Music and ambience share this field, so it holds the time of whichever stopped last.
    _lastStopFadeTime = fadeTime;
    SoundReport::Report("stop bgm" + SoundReport::Seconds("fade", fadeTime));
}

void SoundManager::PlayAmbience(AssetFile* file, bool isLoop, float fadeInTime, float fadeOutTime)
{
    if (file == nullptr)
        return;
    SoundReport::Report("ambience " + SoundReport::FileText(file) + (isLoop ? " loop" : " once") +
                        SoundReport::Seconds("fadein", fadeInTime) + SoundReport::Seconds("fadeout", fadeOutTime));
}

void SoundManager::StopAmbience(float fadeTime)
{
    ++_stopAmbienceCount;
    _lastStopFadeTime = fadeTime;
    SoundReport::Report("stop ambience" + SoundReport::Seconds("fade", fadeTime));
}

void SoundManager::PlayVoice(String* characterLabel, AssetFile* file)
{
    if (file == nullptr)
        return;
    SoundReport::Report("voice " + std::string(AdvPresentation::FormatText(Utf8(characterLabel))) + " file " +
                        SoundReport::FileText(file));
}

// The voice flag drops at once, without waiting for fadeTime to pass. The fade time goes into the
// report only; _lastStopFadeTime keeps the value from music or ambience.
void SoundManager::StopVoice(float fadeTime)
{
    ++_stopVoiceCount;
    _isPlayingVoice = false;
    SoundReport::Report("stop voice" + SoundReport::Seconds("fade", fadeTime));
}

ByteArray* SoundManager::ToSaveBuffer()
{
    // No playing state to keep yet: an empty versioned record.
    return BinaryBufferUtil::ToBuffer([](BinaryWriter* writer) { writer->Write(int32_t(0)); });
}

// Overloaded names are registered with their full signature, which picks the one meant; the stop
// methods without a parameter are not registered.
void SoundManager::Describe(ClassBuilder<SoundManager>& c)
{
    using Self = SoundManager;
    c.Name("Zurad", "SoundManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_defaultFadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_defaultVoiceFadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_isPlayingVoice, kFieldPrivate)
        .RI2VAR_FIELD(_isLoading, kFieldPrivate)
        .RI2VAR_FIELD(_stopBgmCount, kFieldPrivate)
        .RI2VAR_FIELD(_stopAmbienceCount, kFieldPrivate)
        .RI2VAR_FIELD(_stopVoiceCount, kFieldPrivate)
        .RI2VAR_FIELD(_lastStopFadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_sePlayCount, kFieldPrivate)
        .RI2VAR_FIELD(_lastSe, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetInstance)
        .RI2VAR_OVERLOAD(PlaySe, void(IAdvAudioClip*, String*, int32_t))
        .RI2VAR_OVERLOAD(PlaySe, void(AssetFile*, String*))
        .RI2VAR_METHOD(StopSe)
        .RI2VAR_METHOD(get_SePlayCount)
        .RI2VAR_METHOD(PlayBgm)
        .RI2VAR_OVERLOAD(StopBgm, void(float))
        .RI2VAR_METHOD(PlayAmbience)
        .RI2VAR_OVERLOAD(StopAmbience, void(float))
        .RI2VAR_METHOD(PlayVoice)
        .RI2VAR_OVERLOAD(StopVoice, void(float))
        .RI2VAR_METHOD(IsPlayingVoice)
        .RI2VAR_METHOD(IsLoading);
}
} // namespace Zurad

#pragma once

// Clips that play from downloads: a running WWW download turned into a clip that
// plays while its bytes arrive, and a finished web request's audio body.

#include "Runtime/Audio/IWWWStream.h"

#include <cstdint>

class AudioClip;
class DownloadHandlerAudioClip;
class WWW;

// The WWW as the stream a clip's kit file reads (holds a reference on it).
class WWWAudio final : public IWWWStream
{
public:
    explicit WWWAudio(WWW& download);
    ~WWWAudio() override;
    WWWAudio(const WWWAudio&) = delete;
    WWWAudio& operator=(const WWWAudio&) = delete;

    bool IsDone() override;
    void LockPartialData() override;
    void UnlockPartialData() override;
    // The bytes so far over the progress: the whole size, 0 while it cannot be told.
    uint64_t GetEstimatedSize() override;
    const uint8_t* GetPartialData() override;
    size_t GetPartialSize() override;

private:
    WWW& m_Download;
};

// A clip over the download, or null (logged) when the download may not be read
// or the clip cannot be made from it.
AudioClip* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int32_t audioType);
// A clip decompressed from a finished web request's audio body, or null.
AudioClip* CreateAudioClipFromDownloadHandler(DownloadHandlerAudioClip& handler);

#pragma once

#include "External/AVFoundation/CoreMedia.h"
#include "External/Foundation/NSError.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MediaSource;

// Media assets over FFmpeg: a file URL is read from disk; an http or https URL
// is downloaded whole through the platform's URL loading (at most
// kMaxDownloadedAssetBytes) and read from memory. Nothing else is a media URL.

extern const char* const AVMediaTypeVideo; // "vide"
extern const char* const AVMediaTypeAudio; // "soun"
extern const char* const AVFoundationErrorDomain;

enum AVKeyValueStatus : int32_t
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4,
};

constexpr size_t kMaxDownloadedAssetBytes = 256u << 20;

struct AVAssetTrack
{
    int32_t trackID = 0;
    std::string mediaType;
    // Pixels of the track's frames (video), 0 x 0 otherwise.
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    double nominalFrameRate = 0;
};

class AVURLAsset : public std::enable_shared_from_this<AVURLAsset>
{
public:
    // Null for a text that is no URL of a scheme the stand-in reads.
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);
    // Waits until the assets' asynchronous loads have all finished and let go of
    // what they held (before the engine that their completions reach is torn down).
    static void WaitForAsynchronousLoads();

    const std::string& URL() const { return m_URL; }
    // Loads "tracks", "playable" and "duration" (whichever are named: all load
    // together) on a loading thread, then calls the completion on that thread.
    void LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion);
    // Loads them on the calling thread (what the asynchronous form runs); once:
    // a second caller waits for the first one's load.
    void LoadValuesNow();
    AVKeyValueStatus StatusOfValueForKey(const std::string& key, NSErrorRef* error = nullptr) const;

    // Answers once loaded; empty, false or invalid before.
    std::vector<AVAssetTrack> TracksWithMediaType(const std::string& mediaType) const;
    bool IsPlayable() const;
    CMTime Duration() const;

    // A new reader of the loaded media (the stand-in's reader opens its own).
    std::unique_ptr<MediaSource> OpenMedia(std::string& error) const;

private:
    explicit AVURLAsset(std::string url) : m_URL(std::move(url)) {}
    void Load();

    std::string m_URL;
    std::once_flag m_LoadOnce;
    mutable std::mutex m_Mutex;
    AVKeyValueStatus m_Status = AVKeyValueStatusUnknown;
    NSErrorRef m_Error;
    std::vector<AVAssetTrack> m_Tracks;
    CMTime m_Duration = kCMTimeInvalid;
    bool m_Playable = false;
    std::shared_ptr<const std::string> m_Bytes; // a downloaded asset
};
using AVURLAssetRef = std::shared_ptr<AVURLAsset>;

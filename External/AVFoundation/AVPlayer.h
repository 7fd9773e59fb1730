#pragma once

#include "External/AVFoundation/AVAsset.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CADisplayLink;

// Playback of an asset on the display's clock. A player's time runs with the
// display link's media time (CACurrentMediaTime) while its rate is not 0, so a
// headless run that free-runs its frames plays a movie the same way every time.
// Main thread only, on a running main run loop.

// Posted with the item as object when the player's time reaches its end.
extern const char* const AVPlayerItemDidPlayToEndTimeNotification;
// Posted by the audio session when the audio route changes (nothing changes
// routes on this machine; tests post it).
extern const char* const AVAudioSessionRouteChangeNotification;

enum AVPlayerItemStatus : int32_t
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

// Observers of a value: each hears the value when it registers and at every change.
template <typename Value> class AVObservers
{
public:
    int Add(std::function<void(const Value&)> observer, const Value& current)
    {
        m_Observers.emplace_back(++m_Next, std::move(observer));
        m_Observers.back().second(current);
        return m_Next;
    }
    void Remove(int token)
    {
        std::erase_if(m_Observers, [token](const auto& entry) { return entry.first == token; });
    }
    void Notify(const Value& value)
    {
        // A copy: an observer may remove itself or others while it hears the change.
        const auto observers = m_Observers;
        for (const auto& [token, observer] : observers)
            observer(value);
    }

private:
    std::vector<std::pair<int, std::function<void(const Value&)>>> m_Observers;
    int m_Next = 0;
};

class AVPlayerItem : public std::enable_shared_from_this<AVPlayerItem>
{
public:
    // The item becomes ready (or fails, when the asset cannot play) on the next
    // turn of the main run loop.
    static std::shared_ptr<AVPlayerItem> PlayerItemWithAsset(AVURLAssetRef asset);

    const AVURLAssetRef& Asset() const { return m_Asset; }
    AVPlayerItemStatus Status() const { return m_Status; }
    const NSErrorRef& Error() const { return m_Error; }
    // Invalid until ready.
    CMTime Duration() const { return m_Duration; }
    int AddStatusObserver(std::function<void(const AVPlayerItemStatus&)> observer)
    {
        return m_StatusObservers.Add(std::move(observer), m_Status);
    }
    void RemoveStatusObserver(int token) { m_StatusObservers.Remove(token); }

    // Volumes by audio track identifier (the audio mix).
    void SetAudioMix(std::vector<std::pair<int32_t, float>> volumes) { m_AudioMix = std::move(volumes); }
    const std::vector<std::pair<int32_t, float>>& AudioMix() const { return m_AudioMix; }

private:
    explicit AVPlayerItem(AVURLAssetRef asset) : m_Asset(std::move(asset)) {}
    void Resolve();

    AVURLAssetRef m_Asset;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    NSErrorRef m_Error;
    CMTime m_Duration = kCMTimeInvalid;
    AVObservers<AVPlayerItemStatus> m_StatusObservers;
    std::vector<std::pair<int32_t, float>> m_AudioMix;
};
using AVPlayerItemRef = std::shared_ptr<AVPlayerItem>;

class AVPlayer : public std::enable_shared_from_this<AVPlayer>
{
public:
    static std::shared_ptr<AVPlayer> PlayerWithPlayerItem(AVPlayerItemRef item);
    ~AVPlayer();

    const AVPlayerItemRef& CurrentItem() const { return m_Item; }
    // Starts from the item's beginning, paused.
    void ReplaceCurrentItemWithPlayerItem(AVPlayerItemRef item);
    int AddCurrentItemObserver(std::function<void(const AVPlayerItemRef&)> observer)
    {
        return m_ItemObservers.Add(std::move(observer), m_Item);
    }
    void RemoveCurrentItemObserver(int token) { m_ItemObservers.Remove(token); }

    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    // The item's time now: from the last seek or start, advanced by the display
    // clock while playing, never beyond the item's duration.
    CMTime CurrentTime() const;
    void SeekToTime(const CMTime& time);
    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    bool AllowsExternalPlayback() const { return m_AllowsExternalPlayback; }

private:
    AVPlayer() = default;
    void CheckForEnd();

    AVPlayerItemRef m_Item;
    AVObservers<AVPlayerItemRef> m_ItemObservers;
    float m_Rate = 0.0f;
    // The item's time at m_ClockStart of the display clock.
    double m_Position = 0.0;
    double m_ClockStart = 0.0;
    bool m_EndReported = false;
    bool m_AllowsExternalPlayback = true;
    std::shared_ptr<CADisplayLink> m_EndWatch;
};
using AVPlayerRef = std::shared_ptr<AVPlayer>;

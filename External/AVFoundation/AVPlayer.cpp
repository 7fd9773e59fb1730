/*
 * Works out an item's playing time on demand from a stored position, the clock reading taken with
 * it and the rate. Rate changes, seeks and new items store a fresh position. While the rate is not
 * 0, a display link checks for the item's end, stops the player there and posts the notification.
 * An item loads its asset in a later main run loop block, so its status starts unknown and then
 * changes once.
 */
#include "External/AVFoundation/AVPlayer.h"

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/NSRunLoop.h"

#include <algorithm>
#include <cmath>

const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace
{
// Player times are kept in microseconds: the display clock's steps add up
// without drifting, and an end exactly on a frame is reached on that frame.
constexpr int32_t kPlayerTimescale = 1000000;
} // namespace

// ---- AVPlayerItem ----

std::shared_ptr<AVPlayerItem> AVPlayerItem::PlayerItemWithAsset(AVURLAssetRef asset)
{
    if (!asset)
        return nullptr;
    std::shared_ptr<AVPlayerItem> item(new AVPlayerItem(std::move(asset)));
    // The block holds the item weakly, so an item dropped before the block runs is freed and never
    // resolved.
    NSRunLoop::Main().PerformBlock(
        [weak = std::weak_ptr<AVPlayerItem>(item)]
        {
            if (auto alive = weak.lock())
                alive->Resolve();
        });
    return item;
}

void AVPlayerItem::Resolve()
{
    NSErrorRef error;
    m_Asset->LoadValuesNow();
    if (m_Asset->StatusOfValueForKey("playable", &error) != AVKeyValueStatusLoaded || !m_Asset->IsPlayable())
    {
        m_Error = error ? error : MakeNSError(AVFoundationErrorDomain, -11828, "Cannot Open",
                                              "This media format is not supported.");
        m_Status = AVPlayerItemStatusFailed;
    }
    else
    {
        m_Duration = m_Asset->Duration();
        m_Status = AVPlayerItemStatusReadyToPlay;
    }
    // Told last, so an observer that asks for the error or the duration finds it set.
    m_StatusObservers.Notify(m_Status);
}

// ---- AVPlayer ----

std::shared_ptr<AVPlayer> AVPlayer::PlayerWithPlayerItem(AVPlayerItemRef item)
{
    std::shared_ptr<AVPlayer> player(new AVPlayer());
    player->m_Item = std::move(item);
    return player;
}

AVPlayer::~AVPlayer()
{
    if (m_EndWatch)
        m_EndWatch->Invalidate();
}

void AVPlayer::ReplaceCurrentItemWithPlayerItem(AVPlayerItemRef item)
{
    // Stopping also stores the old item's time, so the position must be zeroed after it.
    SetRate(0.0f);
    m_Item = std::move(item);
    m_Position = 0.0;
    m_EndReported = false;
    m_ItemObservers.Notify(m_Item);
}

CMTime AVPlayer::CurrentTime() const
{
    if (!m_Item)
        return kCMTimeZero;
    double seconds = m_Position;
    if (m_Rate != 0.0f)
        seconds += (CACurrentMediaTime() - m_ClockStart) * double(m_Rate);
    const CMTime duration = m_Item->Duration();
    if (CMTimeIsValid(duration))
        seconds = std::min(seconds, CMTimeGetSeconds(duration));
    return CMTimeMakeWithSeconds(std::max(seconds, 0.0), kPlayerTimescale);
}

void AVPlayer::SetRate(float rate)
{
    // Time run at the old rate is stored before the rate changes: 2 s plus 3 s at rate 1 stores 5
    // s, and 1 s later at rate 2 the time is 7 s.
    m_Position = CMTimeGetSeconds(CurrentTime());
    m_ClockStart = CACurrentMediaTime();
    m_Rate = rate;
    if (rate == 0.0f)
    {
        if (m_EndWatch)
            m_EndWatch->Invalidate();
        m_EndWatch.reset();
        return;
    }
    if (!m_EndWatch)
    {
        m_EndWatch = CADisplayLink::DisplayLinkWithTarget(
            [weak = std::weak_ptr<AVPlayer>(shared_from_this())](CADisplayLink&)
            {
                if (auto player = weak.lock())
                    player->CheckForEnd();
            });
        m_EndWatch->AddToRunLoop(NSRunLoop::Main());
    }
}

void AVPlayer::SeekToTime(const CMTime& time)
{
    m_Position = CMTimeIsValid(time) ? std::max(CMTimeGetSeconds(time), 0.0) : 0.0;
    m_ClockStart = CACurrentMediaTime();
    m_EndReported = false;
}

void AVPlayer::CheckForEnd()
{
    if (!m_Item || m_EndReported || m_Item->Status() != AVPlayerItemStatusReadyToPlay)
        return;
    const CMTime duration = m_Item->Duration();
    // Both sides are rounded to microseconds. A duration of 1/3 s becomes 333333 on each side and
    // matches; against the exact 1/3 the clamped time would stay below the end forever.
    if (!CMTimeIsValid(duration) || CMTimeCompare(CurrentTime(), CMTimeMakeWithSeconds(CMTimeGetSeconds(duration),
                                                                                        kPlayerTimescale)) < 0)
        return;
    // Set before the post, since an observer may seek back and play, which clears it for the next
    // end.
    m_EndReported = true;
    // At its end a player stops, as the platform's does by default.
    SetRate(0.0f);
    // The copy keeps the item alive if an observer replaces it.
    const AVPlayerItemRef item = m_Item;
    NSNotificationCenter::DefaultCenter().PostNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item.get());
}

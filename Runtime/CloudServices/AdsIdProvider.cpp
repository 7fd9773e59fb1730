/*
 * Answers requests for the platform's advertising identifier on the calling thread: a request
 * queues its listener, fetches through the installed source, then calls and empties the whole
 * queue. A failed fetch is answered too, with cleared values.
 */
#include "Runtime/CloudServices/AdsIdProvider.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"

#include <atomic>

namespace
{
std::atomic<AdsIdPlatformSource> gPlatformSource{nullptr};

StaticObjectHolder<AdsIdProvider> gAdsIdProvider(kMemManager, "AdsIdProvider", "CloudServices",
                                                 StaticObjectCreation::InStaticInitialization);
} // namespace

void SetAdsIdPlatformSource(AdsIdPlatformSource source)
{
    gPlatformSource.store(source, std::memory_order_release);
}

AdsIdProvider* GetAdsIdProvider()
{
    return gAdsIdProvider.Get();
}

void AdsIdProvider::RequestAdsId(IAdsIdListener* listener)
{
    {
        MutexLock guard(lock);
        listeners.push_back(listener);
    }
    FetchFromPlatform();
    NotifyListeners();
}

bool AdsIdProvider::FetchFromPlatform()
{
    advertisingId.clear();
    trackingEnabled = false;
    // Loaded once, so the null test and the call use the same source even if another is installed
    // meanwhile.
    AdsIdPlatformSource source = gPlatformSource.load(std::memory_order_acquire);
    if (source == nullptr)
        return true;
    const bool fetched = source(advertisingId, trackingEnabled);
    if (!fetched)
    {
        // A failing source may already have written part of an answer.
        advertisingId.clear();
        trackingEnabled = false;
    }
    return fetched;
}

void AdsIdProvider::NotifyListeners()
{
    MutexLock guard(lock);
    for (IAdsIdListener* listener : listeners)
        listener->OnAdsIdReceived(advertisingId, trackingEnabled, errorText);
    listeners.clear();
}

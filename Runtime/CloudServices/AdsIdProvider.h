#pragma once

#include "Runtime/Core/Threads/Mutex.h"

#include <string>
#include <vector>

// Answers the one-shot questions for the platform's advertising identifier and
// its tracking flag: a listener is called once with the answer and forgotten.
class IAdsIdListener
{
public:
    virtual void OnAdsIdReceived(const std::string& identifier, bool trackingEnabled,
                                 const std::string& errorText) = 0;
    virtual ~IAdsIdListener() = default;
};

// What the platform layer hands over: the identifier text ("" when the platform
// has none) and the tracking flag; true once the answer is in.
using AdsIdPlatformSource = bool (*)(std::string& identifier, bool& trackingEnabled);
// The platform layer installs its source at start-up; null restores the answer of
// a device without the advertising framework ("" and tracking off).
void SetAdsIdPlatformSource(AdsIdPlatformSource source);

// The process's one provider (see GetAdsIdProvider). Requests come from the main
// thread; the listener list is guarded by the provider's mutex, and listeners are
// called with it held, so a listener must not ask again from its callback.
class AdsIdProvider
{
public:
    // Fetches afresh and answers every waiting listener, this one included,
    // before returning.
    void RequestAdsId(IAdsIdListener* listener);
    // Stores the platform's identifier and tracking flag; true when fetched.
    bool FetchFromPlatform();

    const std::string& GetAdvertisingId() const { return advertisingId; }
    bool IsTrackingEnabled() const { return trackingEnabled; }

private:
    void NotifyListeners();

    std::string advertisingId;
    bool trackingEnabled = false;
    std::string errorText; // the platform's fetch never sets one
    std::vector<IAdsIdListener*> listeners;
    Mutex lock;
};

AdsIdProvider* GetAdsIdProvider();

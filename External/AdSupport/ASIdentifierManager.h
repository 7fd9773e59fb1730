#pragma once

#include <string>

// The device's advertising identifier, shared by its apps, and whether the user
// lets apps use it for tracking. The framework is
// "/System/Library/Frameworks/AdSupport.framework", its class
// "ASIdentifierManager" by name. This device limits ad tracking unless the host
// says otherwise: tracking off and the all-zero identifier, the same each run.
class ASIdentifierManager
{
public:
    static ASIdentifierManager& SharedManager();

    // The identifier as UUID text ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX").
    std::string AdvertisingIdentifier() const;
    bool IsAdvertisingTrackingEnabled() const;

    // The host's (a test's) device: its identifier and the user's choice.
    void SetAdvertisingIdentifier(const std::string& identifier, bool trackingEnabled);

    static const char* const kLimitedIdentifier;

private:
    ASIdentifierManager() = default;
};

#include "External/AdSupport/ASIdentifierManager.h"

#include "External/Foundation/NSClassRegistry.h"

#include <mutex>

const char* const ASIdentifierManager::kLimitedIdentifier = "00000000-0000-0000-0000-000000000000";

namespace
{
std::mutex gMutex;
std::string gIdentifier = ASIdentifierManager::kLimitedIdentifier;
bool gTrackingEnabled = false;

// The framework's code is part of the running image, so its class joins the
// runtime's list as the image starts, as a loaded framework's does. There is
// one shared manager: nothing makes one by name.
struct ClassRegistration
{
    ClassRegistration()
    {
        NSRegisterClass(NSClassRecord{"ASIdentifierManager", NSClassFromString("NSObject"), {}, nullptr});
    }
} gClassRegistration;
} // namespace

ASIdentifierManager& ASIdentifierManager::SharedManager()
{
    static ASIdentifierManager manager;
    return manager;
}

std::string ASIdentifierManager::AdvertisingIdentifier() const
{
    std::lock_guard lock(gMutex);
    return gIdentifier;
}

bool ASIdentifierManager::IsAdvertisingTrackingEnabled() const
{
    std::lock_guard lock(gMutex);
    return gTrackingEnabled;
}

void ASIdentifierManager::SetAdvertisingIdentifier(const std::string& identifier, bool trackingEnabled)
{
    std::lock_guard lock(gMutex);
    gIdentifier = identifier;
    gTrackingEnabled = trackingEnabled;
}

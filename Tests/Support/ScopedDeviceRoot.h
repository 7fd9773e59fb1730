#pragma once

#include "External/Platform/PlatformFolders.h"
#include "Tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <initializer_list>
#include <string>

// A device root for the test's length holding the named system frameworks
// ("GameKit" for "/System/Library/Frameworks/GameKit.framework"); the device
// has no root again afterwards.
class ScopedDeviceRoot
{
public:
    explicit ScopedDeviceRoot(std::initializer_list<const char*> frameworks)
    {
        for (const char* framework : frameworks)
            std::filesystem::create_directories(m_Root / (std::string("System/Library/Frameworks/") + framework +
                                                          ".framework"));
        SetDeviceRootFolder(m_Root.Path());
    }
    ~ScopedDeviceRoot() { SetDeviceRootFolder(std::string()); }
    ScopedDeviceRoot(const ScopedDeviceRoot&) = delete;
    ScopedDeviceRoot& operator=(const ScopedDeviceRoot&) = delete;

    const std::string& Path() const { return m_Root.Path(); }

private:
    TemporaryFolder m_Root;
};

#pragma once

#include "External/Foundation/NSUserDefaults.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Tests/Support/TemporaryFolder.h"

#include <string>

// The standard user defaults in a temporary Library folder while it lives; the
// engine's preference store is the built-in one again afterwards.
class TemporaryUserDefaults
{
public:
    TemporaryUserDefaults() : m_PreviousLibrary(GetLibraryDirectory())
    {
        SetLibraryDirectory(m_Folder / "Library");
        NSUserDefaults::ResetStandardUserDefaults();
    }
    ~TemporaryUserDefaults()
    {
        SetPreferenceStore(nullptr);
        NSUserDefaults::ResetStandardUserDefaults();
        SetLibraryDirectory(m_PreviousLibrary);
    }
    TemporaryUserDefaults(const TemporaryUserDefaults&) = delete;
    TemporaryUserDefaults& operator=(const TemporaryUserDefaults&) = delete;

private:
    TemporaryFolder m_Folder;
    std::string m_PreviousLibrary;
};

#pragma once

#include "Runtime/Utilities/PlayerPreferences.h"

#include <cstdint>
#include <string>

// The player preferences: the engine's small persistent key-value store, kept in
// the platform's standard user defaults. Keys are stored with every "@" turned
// into "_". Strings are read and written; integers are only read. No operation
// reports failure: a missing key or a value of another kind gives the default.
class PlayerPrefs
{
public:
    // Always true.
    static bool SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    // Only integer and boolean numbers read as integers; a stored real, a text or
    // nothing gives the default.
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void DeleteAll();
    // Writes the store to disk now.
    static void Sync();

    static std::string ConvertKey(const std::string& key);
};

// The engine's preference routines over the player preferences.
class PlayerPrefsStore final : public PreferenceStore
{
public:
    bool GetString(const std::string& key, std::string& value) const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool GetInt(const std::string& key, int32_t& value) const override;
};

// Makes the engine's preference routines use the player preferences.
void InstallPlayerPrefsStore();

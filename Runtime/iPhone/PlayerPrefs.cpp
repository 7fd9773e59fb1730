/*
 * Maps string keys onto entries of the platform's standard user defaults and reads them back with
 * type checks. Both the static class and the store object go through the same two read helpers, so
 * they agree on what counts as present. Each keyed read or write passes its key through ConvertKey
 * first.
 */
#include "Runtime/iPhone/PlayerPrefs.h"

#include "External/Foundation/NSUserDefaults.h"

#include <algorithm>
#include <cstring>

namespace
{
// The number type codes of the integer and char kinds.
constexpr const char kIntegerTypeCodes[] = "cCiIsSlLqQ";

bool IsIntegerNumber(const PropertyValue& value)
{
    const char code = value.NumberTypeCode();
    // A code of 0 has to be ruled out first, because strchr would match it against the array's
    // terminating NUL.
    return code != 0 && std::strchr(kIntegerTypeCodes, code) != nullptr;
}

bool ReadString(const std::string& key, std::string& value)
{
    std::optional<std::string> stored =
        NSUserDefaults::StandardUserDefaults().StringForKey(PlayerPrefs::ConvertKey(key));
    // With nothing stored, the caller's value is left untouched.
    if (stored)
        value = std::move(*stored);
    return stored.has_value();
}

bool ReadInt(const std::string& key, int32_t& value)
{
    std::optional<PropertyValue> stored =
        NSUserDefaults::StandardUserDefaults().ObjectForKey(PlayerPrefs::ConvertKey(key));
    if (!stored || !IsIntegerNumber(*stored))
        return false;
    value = stored->IntValue();
    return true;
}
} // namespace

std::string PlayerPrefs::ConvertKey(const std::string& key)
{
    std::string converted = key;
    // Keys that differ only here share one entry: "a@b" and "a_b" both become "a_b".
    std::replace(converted.begin(), converted.end(), '@', '_');
    return converted;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    NSUserDefaults::StandardUserDefaults().SetString(ConvertKey(key), value);
    return true;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    // A stored empty string counts as found and is returned instead of the default.
    return ReadString(key, value) ? value : defaultValue;
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue)
{
    int32_t value = 0;
    return ReadInt(key, value) ? value : defaultValue;
}

void PlayerPrefs::DeleteAll()
{
    NSUserDefaults& defaults = NSUserDefaults::StandardUserDefaults();
    for (const auto& [key, value] : defaults.DictionaryRepresentation())
        defaults.RemoveObjectForKey(key);
}

void PlayerPrefs::Sync()
{
    NSUserDefaults::StandardUserDefaults().Synchronize();
}

bool PlayerPrefsStore::GetString(const std::string& key, std::string& value) const
{
    return ReadString(key, value);
}

void PlayerPrefsStore::SetString(const std::string& key, const std::string& value)
{
    PlayerPrefs::SetString(key, value);
}

bool PlayerPrefsStore::GetInt(const std::string& key, int32_t& value) const
{
    return ReadInt(key, value);
}

void InstallPlayerPrefsStore()
{
    // Static, because the store is handed over by pointer and has to outlive this call.
    static PlayerPrefsStore store;
    SetPreferenceStore(&store);
}

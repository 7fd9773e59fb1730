#pragma once

#include <cstdint>
#include <map>
#include <string>

// Where player preferences persist: the platform's user defaults. The platform
// layer installs its store at start-up; until then (and in tests) an in-memory
// store keeps the values for the life of the process.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;
    // The text stored under the key, or false when the key holds no text.
    virtual bool GetString(const std::string& key, std::string& value) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    // The integer stored under the key, or false when the key holds none (a
    // store without integers never has one).
    virtual bool GetInt(const std::string& /*key*/, int32_t& /*value*/) const { return false; }
};

class MemoryPreferenceStore : public PreferenceStore
{
public:
    bool GetString(const std::string& key, std::string& value) const override;
    void SetString(const std::string& key, const std::string& value) override;

private:
    std::map<std::string, std::string> m_Values;
};

// Installs the store the preference routines use; null restores the built-in
// in-memory store. The caller keeps ownership.
void SetPreferenceStore(PreferenceStore* store);
PreferenceStore& GetPreferenceStore();

// The text under the key, empty when absent.
std::string GetPrefString(const std::string& key);
void SetPrefString(const std::string& key, const std::string& value);
// The integer under the key, or the default when it holds none.
int32_t GetPrefInt(const std::string& key, int32_t defaultValue);
// Stored as "yes" or "no"; any other text, or none, gives the default.
bool GetPrefBool(const std::string& key, bool defaultValue);
void SetPrefBool(const std::string& key, bool value);

/*
 * Routes the preference functions through one replaceable store. Each call asks GetPreferenceStore
 * anew, so an installed store takes effect at once, but values written to the earlier store are
 * not carried over.
 */
#include "Runtime/Utilities/PlayerPreferences.h"

bool MemoryPreferenceStore::GetString(const std::string& key, std::string& value) const
{
    auto found = m_Values.find(key);
    if (found == m_Values.end())
        return false;
    value = found->second;
    return true;
}

void MemoryPreferenceStore::SetString(const std::string& key, const std::string& value)
{
    m_Values[key] = value;
}

namespace
{
PreferenceStore* gInstalledStore = nullptr;

PreferenceStore& BuiltInStore()
{
    static MemoryPreferenceStore store;
    return store;
}
} // namespace

void SetPreferenceStore(PreferenceStore* store)
{
    // Only the pointer is kept, so the store must stay alive until another one or null is
    // installed.
    gInstalledStore = store;
}

PreferenceStore& GetPreferenceStore()
{
    return gInstalledStore != nullptr ? *gInstalledStore : BuiltInStore();
}

std::string GetPrefString(const std::string& key)
{
    std::string value;
    // Cleared because a store may have written to the value before reporting failure.
    if (!GetPreferenceStore().GetString(key, value))
        value.clear();
    return value;
}

void SetPrefString(const std::string& key, const std::string& value)
{
    GetPreferenceStore().SetString(key, value);
}

int32_t GetPrefInt(const std::string& key, int32_t defaultValue)
{
    int32_t value = 0;
    // With the built-in store this is the default even if the key holds text such as "5", as that
    // store doesn't override GetInt.
    return GetPreferenceStore().GetInt(key, value) ? value : defaultValue;
}

bool GetPrefBool(const std::string& key, bool defaultValue)
{
    std::string value;
    if (!GetPreferenceStore().GetString(key, value))
        return defaultValue;
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPrefBool(const std::string& key, bool value)
{
    GetPreferenceStore().SetString(key, value ? "yes" : "no");
}

#pragma once

#include "External/Foundation/PropertyValue.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user defaults: a persistent dictionary of property values by key, kept in
// memory and written to its file by Synchronize (and by the application when it
// enters the background or terminates). The standard defaults live in
// "Preferences/UserDefaults.txt" of the Library folder (NSSearchPath.h), in the
// property-text format (PropertyText.h); without a Library folder they are kept
// in memory only and Synchronize fails.
//
// Lookups fall back to a registration domain that is never saved. The standard
// defaults register "AppleLanguages" there: the user's preferred languages from
// the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as codes like "pt-BR".
//
// The file is read on first use. A file that is not valid property text is
// reported, moved aside to "<file>.unreadable" (or ".unreadable.N") and replaced
// by an empty store, so nothing in it is lost. A file that exists but cannot be
// read is reported and never overwritten: Synchronize then fails.
//
// All operations may be called from any thread.
class NSUserDefaults
{
public:
    static NSUserDefaults& StandardUserDefaults();
    // Saves and drops the standard defaults; the next StandardUserDefaults()
    // opens the file at the current per-user location.
    static void ResetStandardUserDefaults();
    // Saves the standard defaults when they have been opened (the platform's
    // own saving, when the app goes to the background or terminates).
    static void SynchronizeStandardUserDefaultsIfOpen();

    explicit NSUserDefaults(std::string filePath);
    NSUserDefaults(const NSUserDefaults&) = delete;
    NSUserDefaults& operator=(const NSUserDefaults&) = delete;

    // The value for the key, from the store or else the registration domain.
    std::optional<PropertyValue> ObjectForKey(std::string_view key) const;
    // The text when the value is a string.
    std::optional<std::string> StringForKey(std::string_view key) const;
    // Numbers converted as PropertyValue converts them; 0 or false otherwise.
    int64_t IntegerForKey(std::string_view key) const;
    double DoubleForKey(std::string_view key) const;
    bool BoolForKey(std::string_view key) const;
    // The texts when the value is an array of strings only; empty otherwise.
    std::vector<std::string> StringArrayForKey(std::string_view key) const;

    void SetObject(std::string_view key, PropertyValue value);
    void SetString(std::string_view key, std::string value) { SetObject(key, PropertyValue(std::move(value))); }
    void SetInteger(std::string_view key, int64_t value) { SetObject(key, PropertyValue::Integer(value)); }
    void SetDouble(std::string_view key, double value) { SetObject(key, PropertyValue::Real(value)); }
    void SetBool(std::string_view key, bool value) { SetObject(key, PropertyValue::Boolean(value)); }
    void RemoveObjectForKey(std::string_view key);

    // Every value, the stored ones over the registered ones.
    PropertyDictionary DictionaryRepresentation() const;
    // Adds values to the registration domain (replacing registered values of the same keys).
    void RegisterDefaults(const PropertyDictionary& defaults);

    // Writes the store to its file when it changed since the last write; true
    // when the file holds the store afterwards. Failures are logged and leave
    // the old file as it was; the changes stay and are written by the next call.
    bool Synchronize();

    const std::string& FilePath() const { return m_FilePath; }

private:
    void LoadIfNeeded() const;

    const std::string m_FilePath;
    mutable std::mutex m_Mutex;
    mutable bool m_Loaded = false;
    mutable bool m_FileUnreadable = false;
    mutable PropertyDictionary m_Values;
    PropertyDictionary m_Registered;
    bool m_Dirty = false;
};

// The preferred languages of the environment, most preferred first, as
// language codes ("ja", "pt-BR"); the "C" and "POSIX" locales count as "en".
std::vector<std::string> PreferredLanguagesFromEnvironment();

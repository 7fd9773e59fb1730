/*
 * Looks a value up in the stored dictionary first and the registered one second, and moves the
 * stored one between memory and its file. Work on both dictionaries happens under m_Mutex, and
 * methods that touch the stored values call LoadIfNeeded first, so the file is read at the first
 * such call. Changes set m_Dirty, which Synchronize checks before writing and clears after
 * success. One shared instance sits behind gStandardMutex, which is taken before the instance's
 * own mutex.
 */
#include "External/Foundation/NSUserDefaults.h"

#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSSearchPath.h"
#include "External/Foundation/PropertyText.h"
#include "External/Platform/PlatformLog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace
{
// Guards creating, saving and destroying gStandard, not later use of the reference
// StandardUserDefaults returns; that reference is valid only until ResetStandardUserDefaults.
std::mutex gStandardMutex;
std::unique_ptr<NSUserDefaults> gStandard;

bool PathExists(const std::string& path)
{
    // lstat does not follow symbolic links, so a dangling link also counts as a taken name.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string LanguageCodeFromLocale(std::string locale)
{
    // The encoding and modifier go before the comparison below: "C.UTF-8" becomes "C" and then
    // "en", while "pt_BR.UTF-8" becomes "pt-BR".
    size_t cut = locale.find_first_of(".@");
    if (cut != std::string::npos)
        locale.resize(cut);
    if (locale == "C" || locale == "POSIX")
        return "en";
    for (char& c : locale)
        if (c == '_')
            c = '-';
    return locale;
}
} // namespace

std::vector<std::string> PreferredLanguagesFromEnvironment()
{
    std::vector<std::string> languages;
    auto add = [&languages](const std::string& locale)
    {
        std::string code = LanguageCodeFromLocale(locale);
        if (code.empty())
            return;
        for (const std::string& known : languages)
            if (known == code)
                return;
        languages.push_back(code);
    };

    if (const char* list = std::getenv("LANGUAGE"))
    {
        std::string entries = list;
        size_t start = 0;
        // With "pt_BR:en" (8 characters) start goes 0, 6, 9 and the loop ends. Doubled or trailing
        // colons give empty entries, which add drops.
        while (start <= entries.size())
        {
            size_t colon = entries.find(':', start);
            if (colon == std::string::npos)
                colon = entries.size();
            add(entries.substr(start, colon - start));
            start = colon + 1;
        }
    }
    // The first non-empty variable wins and the rest are ignored. Its language comes after those
    // of LANGUAGE, and add skips it if it is already listed.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && value[0])
        {
            add(value);
            break;
        }
    }
    return languages;
}

NSUserDefaults& NSUserDefaults::StandardUserDefaults()
{
    std::lock_guard<std::mutex> lock(gStandardMutex);
    if (!gStandard)
    {
        std::vector<std::string> library = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask);
        gStandard.reset(
            new NSUserDefaults(library.empty() ? std::string() : library.front() + "/Preferences/UserDefaults.txt"));
        std::vector<PropertyValue> languages;
        for (std::string& code : PreferredLanguagesFromEnvironment())
            languages.emplace_back(std::move(code));
        // Registering keeps the list out of the saved file and lets a stored "AppleLanguages" win.
        // It neither reads the file nor marks the store as changed.
        gStandard->RegisterDefaults({{"AppleLanguages", PropertyValue::Array(std::move(languages))}});
    }
    return *gStandard;
}

void NSUserDefaults::ResetStandardUserDefaults()
{
    std::lock_guard<std::mutex> lock(gStandardMutex);
    if (gStandard)
        gStandard->Synchronize();
    gStandard.reset();
}

void NSUserDefaults::SynchronizeStandardUserDefaultsIfOpen()
{
    std::lock_guard<std::mutex> lock(gStandardMutex);
    if (gStandard)
        gStandard->Synchronize();
}

NSUserDefaults::NSUserDefaults(std::string filePath) : m_FilePath(std::move(filePath)) {}

// The caller must hold m_Mutex. The method is const because lookups trigger the load, which is why
// the fields it fills are mutable.
void NSUserDefaults::LoadIfNeeded() const
{
    if (m_Loaded)
        return;
    // Set before the read, so a failed load is reported once and not tried again by every later
    // call.
    m_Loaded = true;
    if (m_FilePath.empty())
        return;
    // A kill during an earlier run's write leaves its temporary file behind.
    RemoveLeftoverTemporaryFiles(m_FilePath);

    std::string text, error;
    switch (ReadWholeFile(m_FilePath, text, error))
    {
    case FileReadResult::Missing:
        return;
    case FileReadResult::Failed:
        m_FileUnreadable = true;
        PlatformError("User defaults cannot be read and will not be saved: " + error);
        return;
    case FileReadResult::Read:
        break;
    }
    if (ParsePropertyText(text, m_Values, error))
        return;

    std::string aside = m_FilePath + ".unreadable";
    // On POSIX systems rename replaces an existing target, so a free name is searched for first:
    // ".unreadable", then ".unreadable.1", ".unreadable.2" and so on. Earlier damaged files are
    // kept that way.
    for (int suffix = 1; PathExists(aside); ++suffix)
        aside = m_FilePath + ".unreadable." + std::to_string(suffix);
    if (std::rename(m_FilePath.c_str(), aside.c_str()) != 0)
    {
        m_FileUnreadable = true;
        PlatformError("User defaults file \"" + m_FilePath + "\" is damaged (" + error +
                      ") and cannot be moved aside; it will not be overwritten.");
        return;
    }
    PlatformError("User defaults file \"" + m_FilePath + "\" is damaged (" + error + "); it was moved to \"" + aside +
                  "\" and the defaults start empty.");
}

std::optional<PropertyValue> NSUserDefaults::ObjectForKey(std::string_view key) const
{
    // The result is copied out under the lock, so it stays valid when another thread changes the
    // store.
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadIfNeeded();
    auto stored = m_Values.find(key);
    if (stored != m_Values.end())
        return stored->second;
    auto registered = m_Registered.find(key);
    if (registered != m_Registered.end())
        return registered->second;
    return std::nullopt;
}

std::optional<std::string> NSUserDefaults::StringForKey(std::string_view key) const
{
    // ObjectForKey takes the non-recursive m_Mutex itself, so the typed getters must not hold it
    // when they call it.
    std::optional<PropertyValue> value = ObjectForKey(key);
    if (!value || !value->IsString())
        return std::nullopt;
    return value->StringValue();
}

int64_t NSUserDefaults::IntegerForKey(std::string_view key) const
{
    std::optional<PropertyValue> value = ObjectForKey(key);
    return value ? value->IntegerValue() : 0;
}

double NSUserDefaults::DoubleForKey(std::string_view key) const
{
    std::optional<PropertyValue> value = ObjectForKey(key);
    return value ? value->DoubleValue() : 0.0;
}

bool NSUserDefaults::BoolForKey(std::string_view key) const
{
    std::optional<PropertyValue> value = ObjectForKey(key);
    return value && value->BoolValue();
}

std::vector<std::string> NSUserDefaults::StringArrayForKey(std::string_view key) const
{
    std::optional<PropertyValue> value = ObjectForKey(key);
    std::vector<std::string> texts;
    if (!value)
        return texts;
    for (const PropertyValue& item : value->ArrayValue())
    {
        // One item of another kind discards the texts gathered so far: an array of "ja" and the
        // integer 3 gives an empty result, not "ja" alone.
        if (!item.IsString())
            return {};
        texts.push_back(item.StringValue());
    }
    return texts;
}

void NSUserDefaults::SetObject(std::string_view key, PropertyValue value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Loading must come before the change, because parsing the file clears m_Values and would drop
    // a value set earlier.
    LoadIfNeeded();
    auto found = m_Values.find(key);
    if (found == m_Values.end())
        m_Values.emplace(std::string(key), std::move(value));
    else
        found->second = std::move(value);
    m_Dirty = true;
}

void NSUserDefaults::RemoveObjectForKey(std::string_view key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadIfNeeded();
    auto found = m_Values.find(key);
    // Removing a key that is not stored leaves m_Dirty alone, so it causes no write. A registered
    // value for the key remains and is what lookups then find.
    if (found == m_Values.end())
        return;
    m_Values.erase(found);
    m_Dirty = true;
}

PropertyDictionary NSUserDefaults::DictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadIfNeeded();
    PropertyDictionary all = m_Values;
    // emplace does not replace existing keys, so stored values keep precedence over registered
    // ones.
    for (const auto& [key, value] : m_Registered)
        all.emplace(key, value);
    return all;
}

void NSUserDefaults::RegisterDefaults(const PropertyDictionary& defaults)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& [key, value] : defaults)
        m_Registered[key] = value;
}

bool NSUserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadIfNeeded();
    // With nothing to write, the result still reports failure if the file could not be read at
    // load time.
    if (!m_Dirty)
        return !m_FileUnreadable;
    if (m_FilePath.empty())
    {
        PlatformError("User defaults not saved: the platform has no Library folder (no home folder).");
        return false;
    }
    if (m_FileUnreadable)
    {
        PlatformError("User defaults not saved: \"" + m_FilePath + "\" could not be read and is kept as it is.");
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(m_FilePath, WritePropertyText(m_Values), error))
    {
        PlatformError("User defaults not saved: " + error);
        return false;
    }
    // Cleared only after a successful write, so that a failed one is tried again by the next call.
    m_Dirty = false;
    return true;
}

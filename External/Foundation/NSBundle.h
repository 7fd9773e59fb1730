#pragma once

#include "External/Foundation/PropertyValue.h"

#include <memory>
#include <string>
#include <string_view>

// The info dictionary's key of the bundle's build number.
inline constexpr const char* kCFBundleVersionKey = "CFBundleVersion";

// The app's bundle: the folder that holds the executable's resources, the data
// folder "Data" among them: the platform's main bundle folder
// (External/Platform/PlatformFolders.h), by default the folder of the running
// executable; the host can point it elsewhere (its data-folder option, tests)
// before the app starts.
//
// The bundle's info dictionary is read from "Info.txt" in the bundle, a
// property-text file (see PropertyText.h) holding the keys the shell reads
// ("CFBundleIdentifier", "CFBundleShortVersionString",
// "UISupportedInterfaceOrientations", "UIStatusBarHidden", ...). A bundle without
// it has an empty dictionary; a file that cannot be read is reported as an error
// and also gives an empty dictionary.
struct NSClassRecord;

class NSBundle
{
public:
    static NSBundle& MainBundle();
    // Moves the main bundle (and the platform's bundle folder). Call on the
    // main thread while nothing else reads the main bundle (before the
    // application starts, or between tests). A bundle folder set through the
    // platform's folders is picked up as well.
    static void SetMainBundlePath(const std::string& path);
    // The bundle in the folder at path (a framework's, for one); null when no such
    // folder exists.
    static std::unique_ptr<NSBundle> BundleWithPath(const std::string& path);

    // A framework's code is linked into the running image here, so loading finds
    // it there: it succeeds while the bundle's folder exists. Unload lets it go.
    bool Load();
    void Unload() { m_Loaded = false; }
    bool IsLoaded() const { return m_Loaded; }
    // A class the bundle's code defines, by name: the bundle is loaded first when
    // it is not; null when it cannot be or the running image has no such class.
    const NSClassRecord* ClassNamed(std::string_view name);

    const std::string& BundlePath() const { return m_Path; }
    // "CFBundleIdentifier" of the info dictionary; empty when absent.
    std::string BundleIdentifier() const;
    const PropertyDictionary& InfoDictionary() const { return m_Info; }
    // The info dictionary's value for the key, or null.
    const PropertyValue* ObjectForInfoDictionaryKey(std::string_view key) const;
    // Path of the resource file "<name>.<type>" (just "<name>" when the type is
    // empty) in the bundle; empty when no such file exists.
    std::string PathForResource(std::string_view name, std::string_view type) const;

    static const char* const kInfoFileName;

private:
    explicit NSBundle(std::string path);

    std::string m_Path;
    PropertyDictionary m_Info;
    bool m_Loaded = false;
};

// The desktop shell's own key: the scripts whose lines are their debugging (a
// managed class, "Namespace.Class", or one of its methods, "Namespace.Class:Method"),
// which the terminal leaves to the log file.
inline constexpr const char kLogFileOnlyScriptsInfoKey[] = "RovedLogFileOnlyScripts";

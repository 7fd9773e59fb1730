/*
 * Represents a folder as a bundle: its info dictionary, its resource files and its classes. The
 * constructor reads the dictionary once, and later lookups use that copy. A single main bundle is
 * held in a static pointer and rebuilt when the platform's bundle path changes, while
 * BundleWithPath makes separate bundles that the caller owns. Resource and folder checks ask the
 * file system at each call.
 */
#include "External/Foundation/NSBundle.h"

#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/Foundation/PropertyText.h"
#include "External/Platform/PlatformFolders.h"
#include "External/Platform/PlatformLog.h"

#include <memory>
#include <sys/stat.h>

const char* const NSBundle::kInfoFileName = "Info.txt";

namespace
{
std::unique_ptr<NSBundle>& MainBundleStorage()
{
    static std::unique_ptr<NSBundle> bundle;
    return bundle;
}
} // namespace

// Construction does not fail over the info file: a missing one is passed over silently, an
// unreadable or invalid one is logged.
NSBundle::NSBundle(std::string path) : m_Path(std::move(path))
{

    std::string infoPath = m_Path + "/" + kInfoFileName;
    std::string text, error;
    switch (ReadWholeFile(infoPath, text, error))
    {
    case FileReadResult::Missing:
        break;
    case FileReadResult::Failed:
        PlatformError("The bundle's info file cannot be read: " + error);
        break;
    case FileReadResult::Read:
        if (!ParsePropertyText(text, m_Info, error))
            PlatformError("The bundle's info file \"" + infoPath + "\" is not valid property text (" + error +
                          "); it is ignored.");
        // An emptied file, or one cut down to a comment, would otherwise lose the
        // bundle id, orientations and status bar without a word.
        else if (m_Info.empty())
            PlatformWarning("The bundle's info file \"" + infoPath +
                            "\" holds no properties; the defaults are used for every one.");
        break;
    }
}

NSBundle& NSBundle::MainBundle()
{
    std::unique_ptr<NSBundle>& bundle = MainBundleStorage();
    std::string path = GetBundlePath();
    // Compared at each call to notice a path set through the platform's folders. Replacing the
    // bundle destroys the old one, so references and value pointers taken from it must not be kept
    // across a move.
    if (!bundle || bundle->m_Path != path)
        bundle.reset(new NSBundle(path));
    return *bundle;
}

void NSBundle::SetMainBundlePath(const std::string& path)
{
    ::SetBundlePath(path);
    // Replaced even when the path is unchanged, which reads the info file anew.
    MainBundleStorage().reset(new NSBundle(path));
}

std::unique_ptr<NSBundle> NSBundle::BundleWithPath(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    return std::unique_ptr<NSBundle>(new NSBundle(path));
}

bool NSBundle::Load()
{
    struct stat info;
    // Checked afresh at each call, so a bundle whose folder has gone becomes unloaded again.
    m_Loaded = stat(m_Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return m_Loaded;
}

const NSClassRecord* NSBundle::ClassNamed(std::string_view name)
{
    // After Unload the next lookup loads the bundle again. Only the name is passed on, so the
    // search is not narrowed to this bundle.
    if (!m_Loaded && !Load())
        return nullptr;
    return NSClassFromString(name);
}

std::string NSBundle::BundleIdentifier() const
{
    const PropertyValue* identifier = ObjectForInfoDictionaryKey("CFBundleIdentifier");
    return identifier ? identifier->StringValue() : std::string();
}

const PropertyValue* NSBundle::ObjectForInfoDictionaryKey(std::string_view key) const
{
    auto found = m_Info.find(key);
    // Points into m_Info, so it is valid no longer than the bundle itself.
    return found == m_Info.end() ? nullptr : &found->second;
}

// "icon" and "png" give "<bundle>/icon.png". The name is appended as it stands, so it may contain
// subfolders.
std::string NSBundle::PathForResource(std::string_view name, std::string_view type) const
{
    if (name.empty())
        return std::string();
    std::string path = m_Path;
    path += '/';
    path += name;
    if (!type.empty())
    {
        path += '.';
        path += type;
    }
    struct stat info;
    // A folder of that name counts as no resource; a link to a regular file does count, as stat
    // follows it.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return path;
}

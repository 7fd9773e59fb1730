#pragma once

// Path and URL helpers. Normalised means every backslash turned into '/'. Paths
// made from data are confined to their folder by ri2var::ConfinePath.

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/AdvText.h"

#include <initializer_list>
#include <string_view>

namespace Zurad
{
struct FilePathUtil : System::Object
{
    static constexpr const char* kSchemeSeparator = "://";
    static constexpr const char* kShortSchemeSeparator = ":/";
    static constexpr const char* kFileScheme = "file://";

    // The parts that are neither null nor empty, joined (a rooted part replaces
    // what came before), normalised.
    static String* Combine(std::initializer_list<String*> parts);
    static String* GetDirectoryPath(String* path);
    static String* GetParentDirectoryName(String* path);
    static String* GetFileName(String* path);
    static String* GetFileNameWithoutExtension(String* path);
    static String* GetFileNameWithoutDoubleExtension(String* path);
    static String* RemoveExtension(String* path);
    static String* GetExtension(String* path);
    // The extension as GetExtension finds it, in place (empty when none).
    static std::u16string_view ExtensionView(String* path);
    static std::u16string_view ExtensionView(std::u16string_view path);
    static String* ChangeExtension(String* path, String* extension);
    static bool CheckExtension(String* path, String* extension);
    static String* GetExtensionWithOutDouble(String* path, String* doubleExtension);
    // As GetExtensionWithOutDouble, in place.
    static std::u16string_view ExtensionViewWithOutDouble(String* path, std::u16string_view doubleExtension);
    static bool CheckExtensionWithOutDouble(String* path, String* extension, String* doubleExtension);
    static String* AddExtensionIfMissing(String* path, String* extension);
    static bool IsUri(String* text);
    // The address without the user name and password its authority may carry
    // ("http://user:pw@host/a" -> "http://host/a"); any other text as it is.
    static String* WithoutCredentials(String* text);
    static String* EncodeUrl(String* url);
    // The url with the current time as a query value ("?datetime=" and the file
    // time: 100-nanosecond intervals since 1601-01-01 UTC), to pass download caches.
    static String* AddTimeStamp(String* url);
    static String* NormalizeUrl(String* text);
    static String* ToFileUrl(String* path);
    // A path or address as logs and error texts show it: an address loses its user
    // information (a password) and its query (tokens); anything else stays whole.
    static String* ForLog(String* path);
    // A path the application joined from one of its folders, read under `root`:
    // an absolute path names a folder the application was set up with and stays
    // where it is (normalised); a relative one is kept inside `root`. Null (logged)
    // when the path leads outside. Names read from data are confined to their own
    // folder where they are read, with ri2var::ConfinePath.
    static String* PathUnder(String* root, String* path);
    // The file address of a path under the application's streaming-assets folder
    // (read as PathUnder reads it); null (logged) when it leads outside.
    static String* ToStreamingAssetsPath(String* path);
    static bool TryRemoveDirectory(String* path, String* root, String*& result);
    static String* RemoveDirectory(String* path, String* root);
    static bool IsUnderDirectory(String* path, String* root);

    static void Describe(ri2var::ClassBuilder<FilePathUtil>& c);
};
} // namespace Zurad

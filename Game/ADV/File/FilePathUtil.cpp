/*
 * Takes apart, joins and converts paths and addresses as plain text, without touching the file
 * system. Backslashes become forward slashes wherever two texts are joined or compared as
 * addresses. The extension checks share ExtensionView, which returns a view into the path's own
 * characters, and the String versions copy from it. Methods that can fail mostly hand back their
 * input, some after logging an error, so a returned text does not by itself prove success.
 */
#include "Game/ADV/File/FilePathUtil.h"

#include "External/ManagedRuntime/IO.h"
#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;
using System::IO::Path;

namespace Zurad
{
namespace
{
String* Normalize(String* path)
{
    return path == nullptr ? nullptr : path->Replace(u'\\', u'/');
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    // Folds only the letters A to Z, independent of the system's language; other letters must
    // match exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? char16_t(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

String* FilePathUtil::Combine(std::initializer_list<String*> parts)
{
    String* joined = StringEmpty();
    for (String* part : parts)
        if (!String::IsNullOrEmpty(part))
            joined = Path::Combine(joined, Normalize(part));
    // Path::Combine joins with a backslash on Windows, so the result is normalized again.
    return Normalize(joined);
}

String* FilePathUtil::GetDirectoryPath(String* path)
{
    std::u16string_view v = View(path);
    size_t cut = v.find_last_of(u"/\\");
    // Without a separator, a period decides: "a.txt" counts as a file and gives an empty folder,
    // while "voice" counts as a folder and is returned itself. With one, "a/b.txt" gives "a".
    if (cut == std::u16string_view::npos)
        return v.find(u'.') != std::u16string_view::npos ? StringEmpty() : OrEmpty(path);
    return Str(v.substr(0, cut));
}

String* FilePathUtil::GetParentDirectoryName(String* path)
{
    // The name of the innermost folder only: "a/b/c.txt" gives "b".
    return Path::GetFileName(Path::GetDirectoryName(Normalize(path)));
}

String* FilePathUtil::GetFileName(String* path)
{
    return Path::GetFileName(path);
}

String* FilePathUtil::GetFileNameWithoutExtension(String* path)
{
    return Path::GetFileNameWithoutExtension(path);
}

String* FilePathUtil::GetFileNameWithoutDoubleExtension(String* path)
{
    String* name = Path::GetFileNameWithoutExtension(path);
    // Strips at most two extensions: "a.ogg.bytes" becomes "a.ogg" and then "a".
    return View(name).find(u'.') != std::u16string_view::npos ? Path::GetFileNameWithoutExtension(name) : name;
}

String* FilePathUtil::RemoveExtension(String* path)
{
    std::u16string_view v = View(path);
    size_t dot = v.rfind(u'.');
    // A text whose only period comes first, such as ".txt", is kept whole instead of becoming
    // empty.
    if (dot == std::u16string_view::npos || dot == 0)
        return path;
    return Str(v.substr(0, dot));
}

std::u16string_view FilePathUtil::ExtensionView(String* path)
{
    return ExtensionView(View(path));
}

std::u16string_view FilePathUtil::ExtensionView(std::u16string_view v)
{
    // From the end back to the last period; a separator met first means the
    // period (if any) is in a folder name, no extension of the file.
    for (size_t i = v.size(); i-- > 0;)
    {
        if (v[i] == u'/' || v[i] == u'\\')
            return {};
        // The result includes the period: "a/b.ogg" gives ".ogg". A period at the very end, as in
        // "name.", counts as no extension.
        if (v[i] == u'.')
            return i + 1 == v.size() ? std::u16string_view() : v.substr(i);
    }
    return {};
}

String* FilePathUtil::GetExtension(String* path)
{
    std::u16string_view extension = ExtensionView(path);
    return extension.empty() ? StringEmpty() : Str(extension);
}

String* FilePathUtil::ChangeExtension(String* path, String* extension)
{
    return Path::ChangeExtension(path, extension);
}

bool FilePathUtil::CheckExtension(String* path, String* extension)
{
    // The extension to compare needs its leading period, since GetExtension returns one. An empty
    // extension matches a path that has none.
    return EqualsIgnoreCase(View(GetExtension(path)), View(extension));
}

String* FilePathUtil::GetExtensionWithOutDouble(String* path, String* doubleExtension)
{
    std::u16string_view extension = ExtensionViewWithOutDouble(path, View(doubleExtension));
    return extension.empty() ? StringEmpty() : Str(extension);
}

std::u16string_view FilePathUtil::ExtensionViewWithOutDouble(String* path, std::u16string_view doubleExtension)
{
    std::u16string_view v = View(path);
    std::u16string_view extension = ExtensionView(v);
    if (!EqualsIgnoreCase(extension, doubleExtension))
        return extension;
    // Drops the outer extension and looks again: "a.ogg.bytes" with ".bytes" leaves "a.ogg" and
    // gives ".ogg". A path that does not end in the double extension has already returned its
    // ordinary one.
    return ExtensionView(v.substr(0, v.size() - extension.size()));
}

bool FilePathUtil::CheckExtensionWithOutDouble(String* path, String* extension, String* doubleExtension)
{
    return EqualsIgnoreCase(View(GetExtensionWithOutDouble(path, doubleExtension)), View(extension));
}

String* FilePathUtil::AddExtensionIfMissing(String* path, String* extension)
{
    // Appends and never replaces: with ".ogg", "a.OGG" stays as it is and "a.png" becomes
    // "a.png.ogg".
    return CheckExtension(path, extension) ? path : Concat({path, extension});
}

String* FilePathUtil::WithoutCredentials(String* text)
{
    if (text == nullptr)
        return text;
    const std::u16string_view view = View(text);
    const size_t schemeEnd = view.find(u"://");
    if (schemeEnd == std::u16string_view::npos)
        return text;
    const size_t authority = schemeEnd + 3;
    // The search for '@' stops where the host part ends, so an '@' in the path or query is left
    // alone. When none of these marks follows, find_first_of gives npos and min picks the text's
    // length.
    const size_t authorityEnd = std::min(view.size(), view.find_first_of(u"/?#", authority));
    const size_t at = view.substr(authority, authorityEnd - authority).rfind(u'@');
    if (at == std::u16string_view::npos)
        return text;
    std::u16string bare(view.substr(0, authority));
    bare += view.substr(authority + at + 1);
    return Str(bare);
}

bool FilePathUtil::IsUri(String* text)
{
    // Only a text with a scheme (letters before a colon) is an address; sheets
    // name thousands of plain paths, which need no parse.
    if (text == nullptr || text->get_Length() < 2 || View(text).find(u':') == std::u16string_view::npos)
        return false;
    System::Uri* uri = nullptr;
    return System::Uri::TryCreate(text, System::UriKind::RelativeOrAbsolute, uri) && uri->get_IsAbsoluteUri();
}

String* FilePathUtil::EncodeUrl(String* url)
{
    System::Uri* uri = nullptr;
    // The address comes back in escaped form with forward slashes. A null or relative text is
    // logged and returned unchanged.
    if (url != nullptr && System::Uri::TryCreate(Normalize(url), System::UriKind::Absolute, uri))
        return uri->get_AbsoluteUri();
    RovedEngine::Debug::LogError(Concat({Str("Not an absolute URL: "), url}));
    return url;
}

String* FilePathUtil::AddTimeStamp(String* url)
{
    static String* s_Query = Str("?datetime="); // static storage: seen by the collector
    // The number counts 100-nanosecond steps, so a later call gives a different address. The url
    // is expected to have no query yet.
    return Concat({url, s_Query, ToText(System::DateTime::get_UtcNow().ToFileTimeUtc())});
}

String* FilePathUtil::NormalizeUrl(String* text)
{
    String* normalized = Normalize(text);
    // The short separator is expanded only when the full one is absent. A text with neither just
    // has its backslashes turned.
    if (normalized != nullptr && !normalized->Contains(Str(kSchemeSeparator)))
        normalized = normalized->Replace(Str(kShortSchemeSeparator), Str(kSchemeSeparator));
    return normalized;
}

String* FilePathUtil::ToFileUrl(String* path)
{
    if (OrEmpty(path)->Contains(Str(kSchemeSeparator)))
        return path;
    // A path such as "C:/data" gets a leading slash, so that the drive does not follow the file
    // scheme directly; "/data" already has one.
    String* rooted = View(path).starts_with(u"/") ? path : Concat({Str("/"), path});
    return Concat({Str(kFileScheme), rooted});
}

String* FilePathUtil::ForLog(String* path)
{
    System::Uri* uri = nullptr;
    if (!System::Uri::TryCreate(path, System::UriKind::Absolute, uri))
        return OrEmpty(path);
    // Names only the scheme, host, port and path, so user info, query and fragment stay out of the
    // log. A text that is no absolute address is returned as it is.
    return uri->GetComponents(System::UriComponents::SchemeAndServer | System::UriComponents::Path,
                              System::UriFormat::UriEscaped);
}

String* FilePathUtil::PathUnder(String* root, String* path)
{
    static String* s_FileSystemRoot = Str("/"); // static storage: seen by the collector
    // A path that begins with '/' is resolved against "/" in place of the given root.
    return ri2var::ConfinePath(View(path).starts_with(u'/') ? s_FileSystemRoot : root, path);
}

String* FilePathUtil::ToStreamingAssetsPath(String* path)
{
    String* confined = PathUnder(AdvPlatform::get_streamingAssetsPath(), path);
    // A null from PathUnder is passed on, so callers have to check for it before using the
    // address.
    return confined != nullptr ? ToFileUrl(confined) : nullptr;
}

bool FilePathUtil::TryRemoveDirectory(String* path, String* root, String*& result)
{
    // Set before the checks, so the caller gets the unchanged path when this returns false.
    result = path;
    std::u16string_view v = View(path);
    std::u16string_view r = View(root);
    if (path == nullptr || root == nullptr || !v.starts_with(r))
        return false;
    v.remove_prefix(r.size());
    // Drops one separator after the root, so "a/b/c" under "a/b" gives "c", and a path equal to
    // the root gives an empty text.
    if (!v.empty() && (v[0] == u'/' || v[0] == u'\\'))
        v.remove_prefix(1);
    result = Str(v);
    return true;
}

String* FilePathUtil::RemoveDirectory(String* path, String* root)
{
    // Both texts are normalized first because the prefix comparison is exact: a backslash in one
    // and a slash in the other would not match. Letter case still has to agree.
    String* normalizedPath = NormalizeUrl(path);
    String* result = nullptr;
    if (TryRemoveDirectory(normalizedPath, NormalizeUrl(root), result))
        return result;
    RovedEngine::Debug::LogError(Concat({Str("The path "), path, Str(" is not under "), root}));
    return normalizedPath;
}

bool FilePathUtil::IsUnderDirectory(String* path, String* root)
{
    return View(NormalizeUrl(path)).starts_with(View(NormalizeUrl(root)));
}

void FilePathUtil::Describe(ClassBuilder<FilePathUtil>& c)
{
    c.Name("Zurad", "FilePathUtil");
}
} // namespace Zurad

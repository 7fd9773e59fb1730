/*
 * Answers dependency questions from a manifest and decides whether a bundle fits the running
 * program. Queries turn a name into an index, follow indexes through the stored infos, and turn
 * the results back into names sorted by bytes. The checks return true on a pass, or fill the error
 * text and return false at the first mismatch. They compare against process-wide tables set
 * through RegisterRuntimeClassVersion and SetBundleTypeHashSource, so those calls must come before
 * the checks that depend on them. The closing functions derive archive mount paths and close
 * serialized files.
 */
#include "Runtime/AssetBundles/AssetBundleManifest.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstring>
#include <set>

ROVED_IMPLEMENT_OBJECT_CLASS(AssetBundleManifest, "AssetBundleManifest", false)

namespace
{
// Lowers ASCII letters and turns backslashes into slashes, so "UI\Icons" becomes "ui/icons". Only
// the name asked for goes through this; stored names are compared as they are.
std::string NormalizeBundleName(const std::string& name)
{
    std::string normalized = name;
    for (char& c : normalized)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return normalized;
}

// Byte order, shorter first on a common prefix.
void SortByBytes(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end());
}

// Created on first use because the shader registration below runs during static initialization,
// when a plain global in another file could not be relied on to exist yet. The map is never
// destroyed, so it also stays usable during static cleanup.
std::map<int32_t, int32_t>& RuntimeClassVersions()
{
    static std::map<int32_t, int32_t>* versions = new std::map<int32_t, int32_t>();
    return *versions;
}

BundleTypeHashSource& TypeHashSource()
{
    static BundleTypeHashSource source;
    return source;
}

// Shaders changed their layout in a way older bundles cannot be read with.
struct ShaderClassVersionRegistration
{
    // A bundle that uses shaders but records no version for them counts as version 0, which is
    // below the minimum of 1, so CheckClassVersions refuses it.
    ShaderClassVersionRegistration() { RegisterRuntimeClassVersion(ClassID::Shader, 1, 1); }
} gShaderClassVersionRegistration;
} // namespace

// Reading and writing share this one description, so the names and their order define the stored
// form.
template <class TransferFunction> void AssetBundleManifest::BundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(hash, "AssetBundleHash");
    transfer.Transfer(dependencies, "AssetBundleDependencies");
}

AssetBundleManifest::AssetBundleManifest(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlagsBits(AssetBundle::kHelperHideFlags);
}

AssetBundleManifest::~AssetBundleManifest() = default;

template <class TransferFunction> void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Names, "AssetBundleNames");
    transfer.Transfer(m_BundlesWithVariant, "AssetBundlesWithVariant");
    transfer.Transfer(m_Infos, "AssetBundleInfos");
}

ROVED_IMPLEMENT_TRANSFER(AssetBundleManifest)

// ---- Queries ----

int32_t AssetBundleManifest::FindAssetBundleIndex(const std::string& name) const
{
    // A linear scan: the names are keyed by index, not by text. The first match is returned, and
    // -1 means unknown, which callers must test before using the index.
    const std::string normalized = NormalizeBundleName(name);
    for (const auto& [index, stored] : m_Names)
    {
        // Up to the terminating zero, as the names are compared as C strings.
        if (std::strcmp(stored.c_str(), normalized.c_str()) == 0)
            return index;
    }
    return -1;
}

// Subscripting adds an empty entry for an index that has none, which is why this and InfoOfIndex
// are not const. A dependency index without a name therefore comes back as an empty string.
const std::string& AssetBundleManifest::NameOfIndex(int32_t index)
{
    return m_Names[index];
}

AssetBundleManifest::BundleInfo& AssetBundleManifest::InfoOfIndex(int32_t index)
{
    return m_Infos[index];
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const std::string& name)
{
    const int32_t index = FindAssetBundleIndex(name);
    // An unknown name warns and gives a default hash, while the dependency queries below return an
    // empty list silently.
    ROVED_CHECK_WARNING(index != -1, Hash128(),
                        "AssetBundle with name \"%s\" doesn't exist in the AssetBundleManifest.", name.c_str());
    return InfoOfIndex(index).hash;
}

// Lists one level only, and an index stored twice appears twice. GetAllDependencies gathers into a
// set, so there each index counts once.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& name)
{
    std::vector<std::string> result;
    const int32_t index = FindAssetBundleIndex(name);
    if (index == -1)
        return result;
    const std::vector<int32_t> dependencies = InfoOfIndex(index).dependencies;
    for (int32_t dependency : dependencies)
        result.push_back(NameOfIndex(dependency));
    SortByBytes(result);
    return result;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& name)
{
    std::vector<std::string> result;
    const int32_t start = FindAssetBundleIndex(name);
    if (start == -1)
        return result;
    // Example: 0 needs 1 and 2, 1 needs 2, and 2 needs 0. Visiting 0 adds 1 and 2, visiting 1 adds
    // nothing, and visiting 2 adds 0 again. The closure {0, 1, 2} loses the start, leaving 1 and
    // 2.
    std::set<int32_t> closure;
    // Depth first without recursion: a long chain must not exhaust the stack.
    std::vector<int32_t> pending{start};
    while (!pending.empty())
    {
        const int32_t index = pending.back();
        pending.pop_back();
        // Uses find so that the walk adds no entries. An index without info has nothing to follow,
        // but stays in the closure and is still named in the result.
        auto info = m_Infos.find(index);
        if (info == m_Infos.end())
            continue;
        const std::vector<int32_t>& dependencies = info->second.dependencies;
        // Pushed last to first, so the first listed dependency is visited first. The final sort
        // hides this order from callers.
        for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
        {
            // Marking an index when it is pushed, not when it is popped, keeps it from waiting
            // twice and makes cycles end.
            if (closure.insert(*it).second)
                pending.push_back(*it);
        }
    }
    // A cycle brings the start back in.
    closure.erase(start);
    for (int32_t index : closure)
        result.push_back(NameOfIndex(index));
    SortByBytes(result);
    return result;
}

// ---- Checks ----

void RegisterRuntimeClassVersion(int32_t classID, int32_t version, int32_t minimumVersion)
{
    // Packs the minimum into the upper 16 bits and the version into the lower 16: version 3 with
    // minimum 2 gives 0x00020003. Registering a class again replaces its entry.
    RuntimeClassVersions()[classID] = int32_t((uint32_t(minimumVersion) << 16) | (uint32_t(version) & 0xFFFFu));
}

// The values are still packed; a reader has to split the halves as CheckClassVersions does.
const std::map<int32_t, int32_t>& GetRuntimeClassVersions()
{
    return RuntimeClassVersions();
}

void SetBundleTypeHashSource(const BundleTypeHashSource& source)
{
    TypeHashSource() = source;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& name, std::string& error)
{
    // Zero alone marks a bundle as incompatible; any other value passes.
    if (bundle.GetRuntimeCompatibility() != 0)
        return true;
    error = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of "
                   "the Roved runtime. Rebuild the AssetBundle to fix this error.",
                   name.c_str());
    return false;
}

bool CheckClassVersions(const AssetBundle& bundle, const std::bitset<327>& classesUsed, const std::string& name,
                        std::string& error)
{
    for (const auto& [classID, packed] : RuntimeClassVersions())
    {
        // Only classes the bundle uses matter. The range test comes first because bitset::test
        // throws for a position outside the set, here anything from 327 up.
        if (classID < 0 || size_t(classID) >= classesUsed.size() || !classesUsed.test(size_t(classID)))
            continue;
        const auto& versions = bundle.GetClassVersionMap();
        auto stored = versions.find(classID);
        // A class the bundle has no record of counts as version 0, so it fails against any minimum
        // above zero.
        const int32_t bundleVersion = stored != versions.end() ? stored->second : 0;
        // Takes the upper half, so 0x00020003 gives 2. The version in the lower half plays no part
        // in this comparison.
        const int16_t minimum = int16_t(uint32_t(packed) >> 16);
        if (bundleVersion >= minimum)
            continue;
        // The name can be null for an ID without a known class, and a null must not reach %s.
        const char* className = Object::GetClassNameByClassID(classID);
        error = Format("The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible "
                       "version. Rebuild the AssetBundle to fix this error. Incompatible class: %s",
                       name.c_str(), className != nullptr ? className : "");
        return false;
    }
    return true;
}

bool CheckTypeHashes(const std::string& serializedFilePath, const std::string& name, std::string& error)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    SerializedFile* file = manager != nullptr ? manager->GetSerializedFileForPath(serializedFilePath.c_str()) : nullptr;
    // Hashes matter only when the file carries no type trees to describe its own layout. A file
    // that is not open has nothing to compare and passes too.
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const BundleTypeHashSource& source = TypeHashSource();
    for (const auto& [index, type] : file->GetTypes())
    {
        Hash128 expected;
        // Negative indexes mark script types, which are looked up by script ID; the others are
        // looked up by class ID.
        const bool isScript = index < 0;
        if (isScript)
        {
            Hash128 key;
            std::memcpy(key.bytes, type.scriptID, sizeof(key.bytes));
            if (source.findScriptHash != nullptr)
                source.findScriptHash(key, expected);
        }
        else if (source.findClassHash != nullptr)
        {
            source.findClassHash(type.classID, expected);
        }
        // Without a matching lookup function, expected keeps its default value and the stored hash
        // is compared with that.
        if (std::memcmp(expected.bytes, type.typeHash, sizeof(expected.bytes)) == 0)
            continue;
        error = isScript
                    ? Format("The AssetBundle '%s' could not be loaded because it references scripts that are not "
                             "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                             name.c_str())
                    : Format("The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                             "incompatible version. Rebuild the AssetBundle to fix this error.",
                             name.c_str());
        return false;
    }
    return true;
}

// ---- Archive naming ----

std::string GetArchiveMountName(const std::string& firstFileName)
{
    // rfind with position 0 can match only at the start, making this a prefix test: "CAB-12" gives
    // "CAB-12/".
    if (firstFileName.rfind("CustomAssetBundle", 0) == 0 || firstFileName.rfind("CAB", 0) == 0)
        return firstFileName + "/";
    // Scene archives mount under the short form of the file name instead of the full one.
    if (firstFileName.rfind("BuildPlayer", 0) == 0)
        return GetAssetShortName(firstFileName) + "/";
    // With any other name the mount path is the bare file system prefix.
    return std::string();
}

// AssetBundleManager::GetSceneArchivePath builds on this result, so changing the naming also moves
// where scenes are looked for.
std::string GetArchiveMountPath(const std::string& firstFileName)
{
    return std::string(AssetBundleFileSystem::kPrefix) + GetArchiveMountName(firstFileName);
}

void UnloadSerializedFiles(const std::vector<std::string>& paths)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    // Without a manager there are no streams to close, so the call does nothing.
    if (manager == nullptr)
        return;
    for (const std::string& path : paths)
        manager->CloseStream(path.c_str(), true);
}

#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AssetBundle;

// What a build writes into its manifest bundle: every bundle of the build by
// index with its name, its content hash and its direct dependencies.
class AssetBundleManifest : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(AssetBundleManifest, NamedObject, ClassID::AssetBundleManifest)
    ROVED_DECLARE_TRANSFER()
public:
    struct BundleInfo
    {
        Hash128 hash{};
        std::vector<int32_t> dependencies;

        static const char* GetTypeString() { return "AssetBundleInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    AssetBundleManifest(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundleManifest() override;

    // The index of the bundle (name lower-cased, '\' read as '/'); -1 when absent.
    int32_t FindAssetBundleIndex(const std::string& name) const;
    // The zero hash, with a warning, for a name the manifest does not hold.
    Hash128 GetAssetBundleHash(const std::string& name);
    // Sorted by name; empty for an unknown name.
    std::vector<std::string> GetDirectDependencies(const std::string& name);
    std::vector<std::string> GetAllDependencies(const std::string& name);

    std::map<int32_t, std::string>& GetNames() { return m_Names; }
    std::vector<int32_t>& GetBundlesWithVariant() { return m_BundlesWithVariant; }
    std::map<int32_t, BundleInfo>& GetInfos() { return m_Infos; }

private:
    const std::string& NameOfIndex(int32_t index);
    BundleInfo& InfoOfIndex(int32_t index);

    std::map<int32_t, std::string> m_Names;
    std::vector<int32_t> m_BundlesWithVariant;
    std::map<int32_t, BundleInfo> m_Infos;
};

// ---- Compatibility checks of a freshly loaded bundle ----
// Each takes the bundle's display name (the path or URL of the load); true when
// the bundle may be used, otherwise the error text is filled.

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& name, std::string& error);
bool CheckClassVersions(const AssetBundle& bundle, const std::bitset<327>& classesUsed, const std::string& name,
                        std::string& error);
bool CheckTypeHashes(const std::string& serializedFilePath, const std::string& name, std::string& error);

// The layout versions of the engine's classes that bundles must have been built
// with at least: (minimum bundle-side version << 16) | (version & 0xFFFF).
void RegisterRuntimeClassVersion(int32_t classID, int32_t version, int32_t minimumVersion);
const std::map<int32_t, int32_t>& GetRuntimeClassVersions();

// Where the build's type hashes come from (the build settings); without a source
// every stored hash is compared with the zero hash.
struct BundleTypeHashSource
{
    bool (*findClassHash)(int32_t classID, Hash128& hash) = nullptr;
    bool (*findScriptHash)(const Hash128& scriptKey, Hash128& hash) = nullptr;
};
void SetBundleTypeHashSource(const BundleTypeHashSource& source);

// ---- Archive naming ----
// "CAB..." and "CustomAssetBundle..." mount under their own name, "BuildPlayer..."
// under the file name without extension, anything else directly.
std::string GetArchiveMountName(const std::string& firstFileName);
std::string GetArchiveMountPath(const std::string& firstFileName);
// Unloads each path from the persistent manager, in order.
void UnloadSerializedFiles(const std::vector<std::string>& paths);

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Test tooling: writes asset-bundle archives from a small description. The first
// serialized file holds the AssetBundle object (local ID 1) and the assets after
// it, in the description's order; the archive writer packs it with the chosen
// block kind.
struct BundleAssetDescription
{
    enum Kind
    {
        kText,
        kTexture, // an RGBA32 2D texture of width x height
        kAudio,   // an audio clip of channels and frequency, holding no samples
    };
    std::string path;    // container path, e.g. "hero/x.txt"
    std::string content; // the text asset's bytes
    Kind kind = kText;
    int32_t width = 0, height = 0;       // textures
    int32_t channels = 0, frequency = 0; // audio clips
};

struct BundleManifestEntry
{
    std::string name;
    std::string hash; // 32 hexadecimal digits, or empty for the zero hash
    std::vector<std::string> dependencies;
};

struct BundleDescription
{
    std::string name;                // m_AssetBundleName
    std::string fileName;            // first serialized file; "CAB-<name>" when empty
    std::string compression = "lz4"; // stored, lz4, lzma or streamed
    bool scene = false;
    std::vector<std::string> scenes; // scene bundles: scene names
    std::vector<std::string> dependencies;
    std::map<int32_t, int32_t> classVersions;
    uint32_t runtimeCompatibility = 1;
    bool withBundleObject = true;
    bool withSerializedFile = true;
    bool typeTrees = true; // false: checked against the player's type hashes
    std::vector<BundleAssetDescription> assets;
    bool manifest = false; // a manifest bundle of the entries below
    std::vector<BundleManifestEntry> manifestEntries;
};

// Lines of "key value...": name, file, compression, scene <scene name>,
// dependency, classversion <class ID> <version>, compatibility <n>,
// nobundleobject, noserializedfile, notypetrees, text <path> <content to the line's end>,
// texture <path> <width> <height>, audio <path> <channels> <frequency>,
// manifest, bundle <name> <hash or -> <dependency,...>. '#' starts a comment.
bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error);

// Writes the archive; crc receives the CRC-32 of its uncompressed data.
bool BuildBundle(const BundleDescription& description, const std::string& outPath, uint32_t& crc, std::string& error);

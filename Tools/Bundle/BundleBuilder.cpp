/*
 * Turns a line-based text description into an asset-bundle archive in two steps that share only a
 * BundleDescription: parsing fills it, building reads it. Building first writes a serialized file
 * with the bundle object, assets and manifest to a temporary path, reads it back as bytes and
 * packs it into the archive as the first node. Scene bundles then get one more node per named
 * scene, placed behind it by a running offset. Failures come back as false with a message in the
 * caller's error string, and the CRC is only meaningful after success.
 */
#include "Tools/Bundle/BundleBuilder.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <cstdlib>
#include <sstream>

namespace
{
// Applies to the stored, lz4 and lzma kinds; the streamed kind is begun without a block size.
constexpr uint32_t kBundleBlockSize = 131072;
constexpr uint32_t kBundleCompressionLevel = 1;

// Empty items are dropped, so "a,,b" gives a and b, and an empty text gives no items. Spaces are
// not trimmed. The parser passes a single word, so a dependency list must be written without
// spaces: from "a, b" only a would arrive.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
    {
        if (!item.empty())
            items.push_back(item);
    }
    return items;
}

// An empty file counts as success and leaves bytes empty, without a read being tried.
bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    const uint64_t length = GetPathLength(path.c_str());
    bytes.assign(size_t(length), '\0');
    return length == 0 || ReadPathRange(path.c_str(), bytes.data(), 0, length);
}

// A text asset, a texture with a pattern of pixels, or an audio clip without samples.
NamedObject* AddAsset(FixtureFileBuilder& file, int64_t localID, const BundleAssetDescription& asset)
{
    switch (asset.kind)
    {
    case BundleAssetDescription::kTexture:
    {
        auto* texture = file.Add<Texture2D>(localID);
        // A texture that cannot be set up ends the whole build: the null travels through
        // WriteBundleFile, which returns false.
        if (!texture->InitTexture(asset.width, asset.height, kTexFormatRGBA32, 0, 1, 1))
            return nullptr;
        auto* data = const_cast<SharedTextureData*>(texture->GetTextureData());
        // The byte pattern depends only on the position, so repeated builds give the same pixels.
        // It wraps at 256: byte 36 is 252 and byte 37 is 3 (259 - 256). The sequence repeats every
        // 256 bytes, or 64 RGBA pixels.
        for (size_t i = 0; i < data->GetImageSize(); ++i)
            data->GetPixels()[i] = uint8_t(i * 7);
        return texture;
    }
    case BundleAssetDescription::kAudio:
    {
        auto* clip = file.Add<AudioClip>(localID);
        // Only the format is described here and no sample data is attached.
        SampleClip::Settings settings;
        settings.channels = asset.channels;
        settings.frequency = asset.frequency;
        settings.bitsPerSample = 16;
        settings.preloadAudioData = false;
        clip->SetSettings(settings);
        return clip;
    }
    default:
    {
        // Text is the default kind. The content is passed with its length, so its end does not
        // depend on a terminating zero.
        auto* text = file.Add<TextAsset>(localID);
        text->SetScriptText(EngineString(asset.content.data(), asset.content.size()));
        return text;
    }
    }
}

// The first serialized file: the bundle object and its assets, or the manifest.
bool WriteBundleFile(const BundleDescription& description, const std::string& path)
{
    // With type trees, as bundles are normally built: they load whatever the
    // player's type hashes; without them the player's hashes must match.
    FixtureFileBuilder file{description.typeTrees ? SerializedFileWriteSettings() : PlayerFileSettings()};
    // Local ID 1 belongs to the bundle object. Without one the ID stays unused, and assets still
    // start at 2, so their IDs are the same in both cases.
    AssetBundle* bundle = description.withBundleObject ? file.Add<AssetBundle>(1) : nullptr;
    int64_t localID = 2;
    std::vector<std::pair<std::string, Object*>> assets;
    for (const BundleAssetDescription& asset : description.assets)
    {
        NamedObject* object = AddAsset(file, localID++, asset);
        if (object == nullptr)
            return false;
        object->SetName(GetAssetShortName(asset.path).c_str());
        assets.emplace_back(asset.path, object);
    }
    if (description.manifest)
    {
        // Takes the next free ID after the assets: with two assets at 2 and 3, the manifest is 4.
        AssetBundleManifest* manifest = file.Add<AssetBundleManifest>(localID++);
        manifest->SetName("AssetBundleManifest");
        // Indices are given out in a pass of their own so that an entry can depend on one listed
        // later. A repeated name keeps its first index and leaves no gap: a, b, a, c become a = 0,
        // b = 1, c = 2.
        std::map<std::string, int32_t> indices;
        for (const BundleManifestEntry& entry : description.manifestEntries)
            indices.emplace(entry.name, int32_t(indices.size()));
        for (const BundleManifestEntry& entry : description.manifestEntries)
        {
            // For a repeated name, the later entry overwrites the hash, while its dependencies are
            // added to those already there.
            const int32_t index = indices[entry.name];
            manifest->GetNames()[index] = entry.name;
            AssetBundleManifest::BundleInfo& info = manifest->GetInfos()[index];
            info.hash = entry.hash.empty() ? Hash128() : StringToHash128(entry.hash);
            for (const std::string& dependency : entry.dependencies)
            {
                // Dependencies are stored as indices, so a name without an entry of its own has
                // nothing to refer to and is left out.
                auto found = indices.find(dependency);
                if (found != indices.end())
                    info.dependencies.push_back(found->second);
            }
        }
        assets.emplace_back("assetbundlemanifest", manifest);
    }
    if (bundle != nullptr)
    {
        bundle->SetName(description.name.c_str());
        bundle->SetAssetBundleName(description.name);
        bundle->SetStreamedSceneAssetBundle(description.scene);
        bundle->SetRuntimeCompatibility(description.runtimeCompatibility);
        bundle->GetDependencies() = description.dependencies;
        bundle->GetClassVersionMap() = description.classVersions;
        for (const auto& [assetPath, object] : assets)
        {
            // Each asset's run holds the asset itself.
            AssetInfo info;
            // The index is the table's size before the push below, so it points at the entry about
            // to be added: 0 for the first asset, 2 for the third. Pushing first would shift every
            // run by one.
            info.preloadIndex = int32_t(bundle->GetPreloadTable().size());
            info.preloadSize = 1;
            info.asset = PPtr<Object>(object);
            bundle->GetPreloadTable().push_back(info.asset);
            bundle->GetContainer().emplace(assetPath, info);
        }
        // Scenes get a container path but an empty AssetInfo, since their content is in separate
        // level files and not among this file's objects.
        for (const std::string& scene : description.scenes)
            bundle->GetContainer().emplace("assets/scenes/" + scene + ".roved", AssetInfo());
        // begin() may only be dereferenced when the container has an entry, which at least one
        // asset ensures.
        if (!assets.empty())
            bundle->GetMainAsset() = bundle->GetContainer().begin()->second;
    }
    return file.Write(path);
}

// An unknown name returns false and surfaces in BuildBundle as an archive that cannot begin. The
// parser accepts just these four names, so this matters for descriptions filled in by code.
bool BeginBlocks(ArchiveStorageWriter& writer, const std::string& compression)
{
    if (compression == "stored")
        return writer.BeginBlock(kCompressionNone, 0, kBundleBlockSize);
    if (compression == "lz4")
        return writer.BeginBlock(kCompressionLz4, kBundleCompressionLevel, kBundleBlockSize);
    if (compression == "lzma")
        return writer.BeginBlock(kCompressionLzma, kBundleCompressionLevel, kBundleBlockSize);
    if (compression == "streamed")
        return writer.BeginStreamedBlock(kCompressionLzma, kBundleCompressionLevel);
    return false;
}
} // namespace

// Works on top of what description already holds: list keys append, while a repeated single-value
// key takes the last value. On failure the lines read so far remain applied.
bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error)
{
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // A comment needs '#' as the very first character; further along it is part of the value.
        // A line of blanks is not skipped and ends in the "cannot read" error.
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream words(line);
        std::string key;
        words >> key;
        std::string value;
        // Skips the blanks after the key, then takes the rest of the line as it is. A name may
        // therefore contain spaces, but trailing blanks count too: "lz4 " is not accepted as a
        // compression.
        words >> std::ws;
        std::getline(words, value);
        // Counts from zero over the value, without the key: for "texture a.png 4 8", word(0) is
        // a.png and word(2) is 8.
        auto word = [&](size_t index)
        {
            std::stringstream split(value);
            std::string piece;
            for (size_t i = 0; i <= index; ++i)
                split >> piece;
            return piece;
        };
        if (key == "name")
            description.name = value;
        else if (key == "file")
            description.fileName = value;
        else if (key == "compression" &&
                 (value == "stored" || value == "lz4" || value == "lzma" || value == "streamed"))
            description.compression = value;
        else if (key == "scene")
        {
            // A bare "scene" only marks the bundle as a scene bundle; a level file is added just
            // for named scenes.
            description.scene = true;
            if (!value.empty())
                description.scenes.push_back(value);
        }
        else if (key == "dependency" && !value.empty())
            description.dependencies.push_back(value);
        else if (key == "classversion" && !word(1).empty())
            description.classVersions[std::stoi(word(0))] = std::stoi(word(1));
        else if (key == "compatibility" && !value.empty())
            description.runtimeCompatibility = uint32_t(std::stoul(value));
        else if (key == "nobundleobject")
            description.withBundleObject = false;
        else if (key == "noserializedfile")
            description.withSerializedFile = false;
        else if (key == "notypetrees")
            description.typeTrees = false;
        else if (key == "text" && !word(0).empty())
        {
            const std::string path = word(0);
            // The value begins with the path, so the search starts right behind it. In "hero/x.txt
            // hi there" the path has 10 characters, start is 12 and the content is "hi there".
            // Only spaces are skipped, so a tab would become part of the content. A path alone
            // gives an empty text.
            const size_t start = value.find_first_not_of(' ', path.size());
            description.assets.push_back({path, start == std::string::npos ? std::string() : value.substr(start)});
        }
        else if ((key == "texture" || key == "audio") && !word(2).empty())
        {
            BundleAssetDescription asset;
            asset.path = word(0);
            const bool texture = key == "texture";
            asset.kind = texture ? BundleAssetDescription::kTexture : BundleAssetDescription::kAudio;
            const int32_t first = std::atoi(word(1).c_str());
            const int32_t second = std::atoi(word(2).c_str());
            // atoi gives 0 for a word that is not a number, so "texture a 4 x" ends in the same
            // error as a size of 0.
            if (first <= 0 || second <= 0)
            {
                error = "line " + std::to_string(number) + ": sizes must be positive in \"" + line + "\"";
                return false;
            }
            (texture ? asset.width : asset.channels) = first;
            (texture ? asset.height : asset.frequency) = second;
            description.assets.push_back(asset);
        }
        else if (key == "manifest")
            description.manifest = true;
        else if (key == "bundle" && !word(0).empty())
        {
            // "-" keeps the hash's place so that the dependency list stays the third word; it is
            // stored as empty and later becomes the zero hash.
            const std::string hash = word(1);
            description.manifestEntries.push_back({word(0), hash == "-" ? std::string() : hash, SplitList(word(2))});
        }
        else
        {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    // Checked after the loop because the name line may stand anywhere in the description.
    if (description.name.empty())
    {
        error = "the description names no bundle (a line \"name <bundle name>\")";
        return false;
    }
    return true;
}

bool BuildBundle(const BundleDescription& description, const std::string& outPath, uint32_t& crc, std::string& error)
{
    // A scene bundle with first scene Town gets "BuildPlayer-Town.sharedAssets"; a bundle named
    // hero gets "CAB-hero", and so does a scene bundle that names no scene.
    std::string fileName = description.fileName;
    if (fileName.empty())
        fileName = description.scene && !description.scenes.empty()
                       ? "BuildPlayer-" + description.scenes.front() + ".sharedAssets"
                       : "CAB-" + description.name;
    // Lies next to the output and is reused for each level file below, which is why every use
    // deletes it once its bytes are in memory.
    const std::string temporary = outPath + ".file";
    std::string fileBytes;
    if (!WriteBundleFile(description, temporary) || !ReadFileBytes(temporary, fileBytes))
    {
        DeleteIfExists(temporary, false);
        error = "cannot write the bundle's serialized file " + temporary;
        return false;
    }
    DeleteIfExists(temporary, false);

    ArchiveStorageWriter writer;
    if (!writer.Open(outPath.c_str(), false) || !BeginBlocks(writer, description.compression))
    {
        error = "cannot begin the archive " + outPath;
        return false;
    }
    // Without the flag the file is still packed, but its node does not declare it a serialized
    // file.
    const uint32_t flags = description.withSerializedFile ? uint32_t(kArchiveNodeSerializedFile) : 0u;
    bool written = writer.AddData(fileBytes.data(), fileBytes.size()) &&
                   writer.AddNode(fileName.c_str(), flags, 0, fileBytes.size());
    // Node offsets count uncompressed bytes over all added data. With a first file of 5000 bytes
    // and levels of 300 and 400, the nodes start at 0, 5000 and 5300. Data and nodes must be added
    // in the same order for this to hold.
    uint64_t offset = fileBytes.size();
    // A scene bundle also carries each scene's level file (empty scenes here).
    for (const std::string& scene : description.scenes)
    {
        std::string level;
        FixtureFileBuilder levelFile{SerializedFileWriteSettings()};
        if (!levelFile.Write(temporary) || !ReadFileBytes(temporary, level))
            written = false;
        DeleteIfExists(temporary, false);
        // Once written is false, the remaining rounds add nothing more to the archive, and Finish
        // is not reached either.
        written = written && writer.AddData(level.data(), level.size()) &&
                  writer.AddNode(("BuildPlayer-" + scene).c_str(), kArchiveNodeSerializedFile, offset, level.size());
        offset += level.size();
    }
    if (!written || !writer.Finish(&crc))
    {
        error = "cannot write the archive " + outPath;
        return false;
    }
    return true;
}

#include "Tools/SampleData/SampleBundle.h"

#include "Runtime/Files/FileSystem.h"
#include "Tools/Bundle/BundleBuilder.h"

#include <filesystem>

// The sample's asset bundles in Data/Raw/bundles: the story texts, the character
// sheets that depend on them, and the manifest bundle "bundles" that lists both.
bool WriteSampleAssetBundles(const std::string& dataFolder, std::string& error)
{
    const std::string folder = dataFolder + "/Raw/bundles";
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
    {
        error = "cannot create " + folder + ": " + failure.message();
        return false;
    }

    BundleDescription story;
    story.name = "story";
    story.assets = {{"story/chapter1.txt", "The lanterns were lit before the rain came."},
                    {"story/chapter2.txt", "Nobody in the hall remembered the stranger's name."}};
    BundleDescription characters;
    characters.name = "characters";
    characters.compression = "lzma";
    characters.dependencies = {"story"};
    characters.assets = {{"characters/hero.txt", "name: Aki\nrole: narrator"}};
    BundleDescription manifest;
    manifest.name = "bundles";
    manifest.manifest = true;
    manifest.manifestEntries = {{"story", "", {}}, {"characters", "", {"story"}}};

    // The archive writer works through the engine's file layer.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    bool written = true;
    for (const BundleDescription* bundle : {&story, &characters, &manifest})
    {
        uint32_t crc = 0;
        written = written && BuildBundle(*bundle, folder + "/" + bundle->name, crc, error);
    }
    if (ownFileSystem)
        DestroyFileSystem();
    return written;
}

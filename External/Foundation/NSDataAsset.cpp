#include "External/Foundation/NSDataAsset.h"

#include "External/Platform/ConfinedPath.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Every part of the name is a plain file or folder name inside the assets folder:
// the name is its own normal form inside the folder ("a//b", "a/./b", "a/../b" and
// backslashes are other names, not these).
bool StaysInsideAssets(const std::string& name)
{
    const std::optional<std::string> normal = NormalizeInsideRoot(name);
    return !name.empty() && normal && *normal == name;
}
} // namespace

std::optional<NSDataAsset> NSDataAsset::InitWithName(std::string_view name, const std::string& bundlePath)
{
    std::string assetName(name);
    if (!StaysInsideAssets(assetName))
        return std::nullopt;
    const std::string path = bundlePath + "/Assets/" + assetName;
    std::error_code error;
    // A folder of the catalog is no asset (and reading one as a file throws).
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return NSDataAsset(std::move(assetName), std::move(data));
}

#pragma once

// The character tests: the framework fixture with the characters' assembly,
// asset files made in memory, and a description with its files.

#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DAdv/CharacterModel.h"
#include "Tests/Game/Marot2DFramework/FrameworkTestSupport.h"

#include <map>
#include <string>

namespace Marot2DTests
{
class CharacterTest : public FrameworkTest
{
public:
    static void SetUpTestSuite();

    // A loaded file of the path with the text or bytes.
    static Zurad::DirectAssetFile* File(const std::string& path, const std::string& text);
    static Zurad::DirectAssetFile* File(const std::string& path, ByteArray* bytes);
    // The description file with its sub-files (path -> content under its folder).
    static Zurad::DirectAssetFile* Description(const std::string& path, const std::string& json,
                                               const std::map<std::string, std::string>& files,
                                               ByteArray* modelBytes);
    // A model file of one part "Part" with parameters MouthOpen, EyeOpenL, EyeOpenR, P.
    static ByteArray* SmallModel();
};
} // namespace Marot2DTests

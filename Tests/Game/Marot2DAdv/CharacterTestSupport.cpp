/*
 * Builds loaded asset files in memory, so that a character can be made without a disk or a loader.
 * Description hangs the model and the other files on the sub-file list of the json's file, making
 * each of them with File.
 */
#include "Tests/Game/Marot2DAdv/CharacterTestSupport.h"

#include "Game/ADV/AdvAssembly.h"

namespace Marot2DTests
{
void CharacterTest::SetUpTestSuite()
{
    // The static of the same name hides the base's, so the base has to be called by hand.
    FrameworkTest::SetUpTestSuite();
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(Marot2D::kMarot2DAdvAssembly);
}

Zurad::DirectAssetFile* CharacterTest::File(const std::string& path, const std::string& text)
{
    Zurad::DirectAssetFile* file = File(path, Bytes(text));
    file->_text = S(text.c_str());
    return file;
}

Zurad::DirectAssetFile* CharacterTest::File(const std::string& path, ByteArray* bytes)
{
    auto* file = ri2var::New<Zurad::DirectAssetFile>();
    file->_fileName = S(path.c_str());
    file->_bytes = bytes;
    // Marked as loaded by hand, since no loader ever runs on it.
    file->_loaded = true;
    file->_subFileList = ri2var::New<Zurad::AssetFileList>();
    return file;
}

Zurad::DirectAssetFile* CharacterTest::Description(const std::string& path, const std::string& json,
                                                   const std::map<std::string, std::string>& files,
                                                   ByteArray* modelBytes)
{
    Zurad::DirectAssetFile* description = File(path, json);
    // "chara/student.model.json" gives "chara/". Without a slash rfind returns npos, npos + 1
    // wraps to 0, and the folder is empty.
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    for (const auto& [name, content] : files)
        description->_subFileList->Add(File(dir + name, content));
    // Null leaves the model out, for the test of a description without files.
    if (modelBytes != nullptr)
        description->_subFileList->Add(File(dir + "model.moc", modelBytes));
    return description;
}

ByteArray* CharacterTest::SmallModel()
{
    marot2d::ModelShape shape = OnePart({Square("Face", 0, 0, 100)});
    shape.params = {{"P", -1, 1, 0}, {"MouthOpen", 0, 1, 0}, {"EyeOpenL", 0, 1, 1}, {"EyeOpenR", 0, 1, 1}};
    return Bytes(marot2d::WriteModel(shape, {}));
}
} // namespace Marot2DTests

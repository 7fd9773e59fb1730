// A visual novel as a bundle of its own: the story's camera, which draws the room
// and its people and hears the story's sounds, then the novel's scene
// (SampleNovel.cpp), its resource texts, sounds and pictures. The sample's novel
// is one: written as an author's folder, read back as roved-novel reads one, and
// its input file of taps put beside the bundle. Nothing of the engine's sample is
// in it.

#include "Tools/SampleData/AuthorFolder.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSounds.h"

#include "Game/App/AppAssembly.h"
#include "Game/App/AppText.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <filesystem>

namespace
{
constexpr int64_t kCameraObjectID = 10;

// The story's camera: the novel's screen height at the graphic manager's pixels
// to a unit, so that a picture of the screen's size fills it. It carries the
// scene's audio listener.
GameObject& AddStoryCamera(FixtureFileBuilder& level)
{
    auto* gameObject = level.Add<GameObject>(kCameraObjectID);
    gameObject->SetName(kSampleNovelCameraName);
    auto* transform = level.Add<Transform>(kCameraObjectID + 1);
    gameObject->AttachComponentNoAwake(transform);
    auto* camera = level.Add<Camera>(kCameraObjectID + 2);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(float(NovelSceneSource().screenHeight) / (2.0f * kSampleNovelPixelsToUnits));
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f});
    camera->SetEnabled(!SampleCameraDisabled());
    gameObject->AttachComponentNoAwake(camera);
    gameObject->AttachComponentNoAwake(level.Add<AudioListener>(kCameraObjectID + 3));
    gameObject->Activate();
    // The transform joins its hierarchy when its game object activates.
    transform->SetLocalPosition(Vector3f{0.0f, 0.0f, -10.0f});
    return *gameObject;
}

void BuildNovelLevel(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    StartSampleWriterScripts();
    AddSampleNovelScene(level, scripts, AddStoryCamera(level));
}

// What the story's scripts log for their own debugging: the hook's countdown of
// its wait, and the story printer's chat log, flag and save records.
std::vector<std::string> NovelDebuggingScripts()
{
    return {std::string(App::kAppNamespace) + ".SendMessageByName:WaitForArgument",
            std::string(App::kAppNamespace) + ".StoryTranscript"};
}
} // namespace

bool WriteNovelBundle(const NovelSource& source, const std::string& bundleFolder, std::string& error)
{
    SetBundleResources(&source.texts, &source.sounds, &source.pictures);
    SetNovelSceneSource(&source);
    SetBundlePortrait(source.screenHeight > source.screenWidth);
    SetBundleLogFileOnlyScripts(NovelDebuggingScripts());
    const bool written =
        WriteScriptBundle(bundleFolder, App::kAppAssemblyName, SampleNovelScripts(), &BuildNovelLevel, error);
    SetBundleResources(nullptr, nullptr, nullptr);
    SetBundleLogFileOnlyScripts({});
    SetBundlePortrait(false);
    SetNovelSceneSource(nullptr);
    return written;
}

bool WriteSampleNovelBundle(const std::string& bundleFolder, std::string& error)
{
    // The folder is written beside the bundle and removed once it is read.
    const std::filesystem::path folder = std::filesystem::path(bundleFolder).concat(".novel-folder");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    NovelSource novel;
    std::vector<AuthorError> faults;
    bool written = WriteSampleNovelFolder(folder.string(), error);
    if (written && !ReadAuthorFolder(folder.string(), novel, faults))
    {
        error = "the sample novel's folder does not read:";
        for (const AuthorError& fault : faults)
            error += "\n  " + AuthorErrorText(fault);
        written = false;
    }
    written = written && WriteNovelBundle(novel, bundleFolder, error);
    if (written)
    {
        const std::string input = bundleFolder + "/" + kSampleNovelInputFile;
        std::filesystem::copy_file(folder / kAuthorInputFile, input,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        if (ignored)
            error = "cannot write " + input;
        written = !ignored;
    }
    std::filesystem::remove_all(folder, ignored);
    return written;
}

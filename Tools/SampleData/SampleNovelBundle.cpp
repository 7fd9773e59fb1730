// The sample's visual novel as a bundle of its own: the story's camera, which
// draws the room and its people and hears the story's sounds, then the novel's
// scene (SampleNovel.cpp), its resource texts, sounds and pictures, and the input
// file of its taps. Nothing of the engine's sample is in it.

#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSounds.h"

#include "Game/App/AppAssembly.h"
#include "Game/App/AppText.h"
#include "Managed/Engine/GameObject.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptTransferProgram.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace
{
constexpr int64_t kCameraObjectID = 10;

// The story's camera: the design's 750 pixels high at the graphic manager's
// pixels to a unit, so that a picture of the design's size fills the screen. It
// carries the scene's audio listener.
void AddStoryCamera(FixtureFileBuilder& level)
{
    auto* gameObject = level.Add<GameObject>(kCameraObjectID);
    gameObject->SetName(kSampleNovelCameraName);
    auto* transform = level.Add<Transform>(kCameraObjectID + 1);
    gameObject->AttachComponentNoAwake(transform);
    auto* camera = level.Add<Camera>(kCameraObjectID + 2);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(float(kSampleNovelDesignHeight) / (2.0f * kSampleNovelPixelsToUnits));
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f});
    camera->SetEnabled(!SampleCameraDisabled());
    gameObject->AttachComponentNoAwake(camera);
    gameObject->AttachComponentNoAwake(level.Add<AudioListener>(kCameraObjectID + 3));
    gameObject->Activate();
    // The transform joins its hierarchy when its game object activates.
    transform->SetLocalPosition(Vector3f{0.0f, 0.0f, -10.0f});
}

void BuildNovelLevel(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    StartSampleWriterScripts();
    AddStoryCamera(level);
    AddSampleNovelScene(level, scripts);
}

// What the story's scripts log for their own debugging: the hook's countdown of
// its wait, and the story printer's chat log, flag and save records.
std::vector<std::string> NovelDebuggingScripts()
{
    return {std::string(App::kAppNamespace) + ".SendMessageByName:WaitForArgument",
            std::string(App::kAppNamespace) + ".StoryTranscript"};
}
} // namespace

bool WriteSampleNovelBundle(const std::string& bundleFolder, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> texts;
    AddSampleNovelTexts(texts);
    std::vector<SampleSound> sounds;
    if (!AddSampleNovelSounds(sounds, error))
        return false;
    std::vector<std::pair<std::string, SamplePicture>> pictures;
    AddSampleNovelPictures(pictures);
    SetBundleResources(&texts, &sounds, &pictures);
    SetBundleLogFileOnlyScripts(NovelDebuggingScripts());
    const bool written =
        WriteScriptBundle(bundleFolder, App::kAppAssemblyName, SampleNovelScripts(), &BuildNovelLevel, error);
    SetBundleResources(nullptr, nullptr, nullptr);
    SetBundleLogFileOnlyScripts({});
    return written && WriteSampleNovelInput(bundleFolder, error);
}

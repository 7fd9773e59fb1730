#include "Game/ADV/File/EngineApiWrapper.h"

#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/Input.h"
#include "Managed/Engine/SceneManager.h"

using namespace ri2var;

namespace Zurad
{
IAdvAudioClip* EngineApiWrapper::CreateAudioClip(String* name, int32_t frames, int32_t channels, int32_t frequency, bool,
                                         bool stream)
{
    if (s_ClipFactory == nullptr)
        Throw<System::InvalidOperationException>("No audio clips can be made: no clip factory is installed.");
    return s_ClipFactory->Create(name, frames, channels, frequency, stream);
}
String* EngineApiWrapper::GetStreamingAssetsUrl(String* path)
{
    String* folderPath = Concat({AdvPlatform::get_streamingAssetsPath(), Str("/"), path});
    return AdvPlatform::get_platform() == 11 ? folderPath : Concat({Str(FilePathUtil::kFileScheme), folderPath});
}

void EngineApiWrapper::SetActivityIndicatorStyle()
{
    RovedEngine::Handheld::SetActivityIndicatorStyle(2);
}

void EngineApiWrapper::LoadScene(int32_t sceneIndex)
{
    RovedEngine::SceneManagement::SceneManager::LoadScene(sceneIndex, RovedEngine::SceneManagement::LoadSceneMode::Single);
}

void EngineApiWrapper::LoadScene(String* sceneName)
{
    RovedEngine::SceneManagement::SceneManager::LoadScene(sceneName, RovedEngine::SceneManagement::LoadSceneMode::Single);
}

void EngineApiWrapper::GetGlyphLayout(RovedEngine::CharacterInfo info, RovedEngine::Vector3& offset, float& advance,
                                      float& width, float verticalOffset, float size)
{
    int32_t minX = info.get_minX();
    int32_t maxX = info.get_maxX();
    offset.x = float(minX + (maxX - minX) / 2);
    offset.y = float(info.get_maxY()) + (float(info.get_pixelHeight()) + size) * -0.5f + verticalOffset + size / 5;
    offset.z = 0;
    advance = float(info.get_advance());
    width = float(maxX - minX);
}

void EngineApiWrapper::Describe(ClassBuilder<EngineApiWrapper>& c)
{
    c.Name("Zurad", "EngineApiWrapper");
}
} // namespace Zurad

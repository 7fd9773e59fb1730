/*
 * Gathers engine calls behind static helpers: audio clips, streaming asset addresses, scene
 * loading, font glyph geometry and event triggers. Most forward to the engine with fixed choices,
 * while the glyph functions compute layout, rotation and texture area from one character's
 * metrics. Rotation and area share a single test of how the glyph lies in the texture, so their
 * answers agree.
 */
#include "Game/ADV/File/EngineApiWrapper.h"

#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/SceneManager/SceneManager.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Zurad
{
// The unnamed flag is ignored. A clip factory must be installed before the first call, otherwise
// this throws.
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
    // Platform 11 gets the plain path; the others get the file scheme in front.
    return AdvPlatform::get_platform() == 11 ? folderPath : Concat({Str(FilePathUtil::kFileScheme), folderPath});
}

void EngineApiWrapper::SetActivityIndicatorStyle()
{
    RovedEngine::Handheld::SetActivityIndicatorStyle(RovedEngine::iOS::ActivityIndicatorKind::Gray);
}

void EngineApiWrapper::LoadScene(int32_t sceneIndex)
{
    // Single mode replaces the loaded scenes instead of adding to them.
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
    // The horizontal centre in whole pixels, as the division is on integers: minX 1 and maxX 8
    // give 1 + 3 = 4.
    offset.x = float(minX + (maxX - minX) / 2);
    // With maxY 20, pixel height 24, size 24 and no vertical offset this is 20 - 24 + 4.8 = 0.8.
    offset.y = float(info.get_maxY()) + (float(info.get_pixelHeight()) + size) * -0.5f + verticalOffset + size / 5;
    offset.z = 0;
    advance = float(info.get_advance());
    width = float(maxX - minX);
}

namespace
{
// The top edge of an upright glyph spans some width in the texture. When both top corners have
// nearly the same x, that edge runs vertically, so the glyph is stored turned. The tolerance
// absorbs float error and is far below one pixel, about 0.00024 on a 4096 wide texture.
bool IsStoredRotated(RovedEngine::CharacterInfo& info)
{
    return std::abs(info.get_uvTopLeft().x - info.get_uvTopRight().x) < 1e-5f;
}
} // namespace

RovedEngine::Vector3 EngineApiWrapper::GetGlyphRotation(RovedEngine::CharacterInfo info)
{
    return IsStoredRotated(info) ? RovedEngine::Vector3{0, 0, 90} : RovedEngine::Vector3{180, 0, 0};
}

RovedEngine::Rect EngineApiWrapper::GetGlyphPixelRect(RovedEngine::CharacterInfo info,
                                                      RovedEngine::Texture* fontTexture)
{
    // A rotated glyph's rectangle runs from its bottom-right to its top-left
    // corner in the texture; a plain one from bottom-left to top-right.
    const bool rotated = IsStoredRotated(info);
    const RovedEngine::Vector2 from = rotated ? info.get_uvBottomRight() : info.get_uvBottomLeft();
    const RovedEngine::Vector2 to = rotated ? info.get_uvTopLeft() : info.get_uvTopRight();
    const float width = float(fontTexture->get_width());
    const float height = float(fontTexture->get_height());
    // Either corner may have the larger coordinate, so sorting them keeps width and height from
    // going negative. On a 512 wide texture, 0.5 and 0.25 give x0 128, x1 256 and width 128.
    const float x0 = std::min(from.x, to.x) * width, x1 = std::max(from.x, to.x) * width;
    const float y0 = std::min(from.y, to.y) * height, y1 = std::max(from.y, to.y) * height;
    return RovedEngine::Rect{x0, y0, x1 - x0, y1 - y0};
}

float EngineApiWrapper::GetSecondVertexX(System::Collections::Generic::List<RovedEngine::UIVertex>* vertices)
{
    // The list must hold at least two vertices.
    return vertices->get_Item(1).position.x;
}

void EngineApiWrapper::AddEntryToEventTrigger(RovedEngine::UI::EventTrigger* trigger,
                                              RovedEngine::UI::EventTrigger::Entry* entry)
{
    // The list is made on first use, as a trigger may not have one yet.
    if (trigger->m_Triggers == nullptr)
        trigger->m_Triggers = New<System::Collections::Generic::List<RovedEngine::UI::EventTrigger::Entry*>>();
    trigger->m_Triggers->Add(entry);
}

void EngineApiWrapper::Describe(ClassBuilder<EngineApiWrapper>& c)
{
    c.Name("Zurad", "EngineApiWrapper");
}
} // namespace Zurad

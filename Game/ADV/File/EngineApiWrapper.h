#pragma once

// One place for engine calls whose form differs between engine versions or
// platforms.

#include "Game/ADV/File/AdvAudio.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/Vector3.h"

namespace Zurad
{
struct EngineApiWrapper : System::Object
{
    static inline IAdvAudioClipFactory* s_ClipFactory; // static storage: seen by the collector

    static void InstallClipFactory(IAdvAudioClipFactory* factory) { s_ClipFactory = factory; }
    // The 3D flag is ignored. Raises InvalidOperationException when no factory is installed.
    static IAdvAudioClip* CreateAudioClip(String* name, int32_t frames, int32_t channels, int32_t frequency,
                                          bool is3D, bool stream);
    // The streaming-assets address of a path: the plain folder path on Android
    // (platform 11), a file address elsewhere.
    static String* GetStreamingAssetsUrl(String* path);
    // The handheld activity indicator's style 2.
    static void SetActivityIndicatorStyle();
    // A single-scene load (not additive).
    static void LoadScene(int32_t sceneIndex);
    static void LoadScene(String* sceneName);
    // Where a glyph sits for vertical writing: centred on its ink horizontally,
    // lowered by half its height and the font size, moved by the vertical offset.
    static void GetGlyphLayout(RovedEngine::CharacterInfo info, RovedEngine::Vector3& offset, float& advance,
                               float& width, float verticalOffset, float size);
    static void Describe(ri2var::ClassBuilder<EngineApiWrapper>& c);
};
} // namespace Zurad

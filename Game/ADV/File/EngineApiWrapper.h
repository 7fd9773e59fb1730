#pragma once

// One place for engine calls whose form differs between engine versions or
// platforms.

#include "Game/ADV/File/AdvAudio.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/iPhone/Notifications.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/Textures/Texture.h"
#include "Managed/Engine/UI/UIRecords.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventTrigger.h"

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
    // (0, 0, 90) for a glyph the font texture keeps rotated (its top corners share
    // an x), else (180, 0, 0).
    static RovedEngine::Vector3 GetGlyphRotation(RovedEngine::CharacterInfo info);
    // The glyph's rectangle in the font texture's pixels.
    static RovedEngine::Rect GetGlyphPixelRect(RovedEngine::CharacterInfo info, RovedEngine::Texture* fontTexture);
    // The x position of the second vertex (the list must hold two).
    static float GetSecondVertexX(System::Collections::Generic::List<RovedEngine::UIVertex>* vertices);
    static RovedEngine::Vector2 GetColliderOffset(RovedEngine::Collider2D* collider) { return collider->get_offset(); }
    static void SetColliderOffset(RovedEngine::Collider2D* collider, float x, float y)
    {
        collider->set_offset(RovedEngine::Vector2{x, y});
    }
    static bool IsAudioClipLoaded(RovedEngine::AudioClip* clip) { return clip->get_loadState() == 2; }
    // Downloaded files are kept out of the device's backups: they can be fetched again.
    static void SetNoBackupFlag(String* path) { RovedEngine::iOS::Device::SetNoBackupFlag(path); }
    static RovedEngine::Vector3 GetRaycastWorldPosition(RovedEngine::UI::PointerEventData* eventData)
    {
        return eventData->pointerCurrentRaycast.worldPosition;
    }
    // Appends the entry, making the trigger's entry list when it has none.
    static void AddEntryToEventTrigger(RovedEngine::UI::EventTrigger* trigger,
                                       RovedEngine::UI::EventTrigger::Entry* entry);
    static void Describe(ri2var::ClassBuilder<EngineApiWrapper>& c);
};
} // namespace Zurad

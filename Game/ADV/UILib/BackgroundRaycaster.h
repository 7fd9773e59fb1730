#pragma once

// How pointer input reaches the UI and how buttons sound:
//   - the background raycaster reports a hit on every registered object for any
//     pointer inside the game area (the letter box's bars are dead space), so a
//     background object takes taps on empty screen;
//   - a receiver registers its object while it is enabled;
//   - IgnoreRaycaster keeps the graphic on its object from being hit;
//   - ButtonSe plays a button's click and highlight sounds.

#include "Game/ADV/UILib/LetterBox.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/Raycasters.h"

namespace Zurad
{
struct BackgroundRaycaster : RovedEngine::UI::BaseRaycaster
{
    RovedEngine::Camera* cachedCamera;
    LetterBoxCamera* letterBoxCamera;
    int32_t priority;
    GameObjectList* targets;

    void Ctor();
    void Raycast(RovedEngine::UI::PointerEventData* eventData,
                 System::Collections::Generic::List<RovedEngine::UI::RaycastResult>* results);
    RovedEngine::Camera* get_eventCamera();
    int32_t get_priority() { return priority; }
    void AddTarget(RovedEngine::GameObject* target);
    void RemoveTarget(RovedEngine::GameObject* target) { targets->Remove(target); }
    GameObjectList* get_Targets() { return targets; }
    void set_LetterBoxCamera(LetterBoxCamera* value) { letterBoxCamera = value; }
    static void Describe(ri2var::ClassBuilder<BackgroundRaycaster>& c);
};

struct BackgroundRaycastReciever : RovedEngine::MonoBehaviour
{
    BackgroundRaycaster* raycaster;

    BackgroundRaycaster* get_Raycaster();
    void set_Raycaster(BackgroundRaycaster* value) { raycaster = value; }
    void OnEnable() { get_Raycaster()->AddTarget(get_gameObject()); }
    void OnDisable();
    static void Describe(ri2var::ClassBuilder<BackgroundRaycastReciever>& c);
};

struct IgnoreRaycaster : RovedEngine::MonoBehaviour
{
    bool ignoreRaycast;

    void Ctor();
    // The raycast-filter answer: the point and camera do not matter.
    bool AcceptsRaycast(RovedEngine::Vector2, RovedEngine::Camera*) { return !ignoreRaycast; }
    bool IsRaycastLocationValid(RovedEngine::Vector2 screenPoint, RovedEngine::Camera* eventCamera)
    {
        return AcceptsRaycast(screenPoint, eventCamera);
    }
    void set_IgnoreRaycast(bool value) { ignoreRaycast = value; }
    static void Describe(ri2var::ClassBuilder<IgnoreRaycaster>& c);
};

struct ButtonSe : RovedEngine::MonoBehaviour
{
    RovedEngine::UI::Selectable* cachedSelectable;
    RovedEngine::AudioClip* clickedSe;
    RovedEngine::AudioClip* highlightedSe;
    int32_t clickedSePlayMode;
    int32_t highlightedSePlayMode;

    RovedEngine::UI::Selectable* get_Selectable();
    void OnPointerClick(RovedEngine::UI::PointerEventData*) { PlaySe(clickedSe, clickedSePlayMode); }
    void OnSubmit(RovedEngine::UI::BaseEventData*) { PlaySe(clickedSe, clickedSePlayMode); }
    void OnSelect(RovedEngine::UI::BaseEventData*) { PlaySe(highlightedSe, highlightedSePlayMode); }
    void OnPointerEnter(RovedEngine::UI::PointerEventData* eventData);
    void PlaySe(RovedEngine::AudioClip* clip, int32_t playMode);
    void set_Clips(RovedEngine::AudioClip* clicked, RovedEngine::AudioClip* highlighted)
    {
        clickedSe = clicked;
        highlightedSe = highlighted;
    }
    static void Describe(ri2var::ClassBuilder<ButtonSe>& c);
};
} // namespace Zurad

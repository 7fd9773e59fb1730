/*
 * Pointer helpers for the UI. The background raycaster reports its registered targets as hit
 * wherever the pointer is inside the view, without looking at their shape; a receiver finds that
 * raycaster in the scene and takes its own game object off the list when disabled. IgnoreRaycaster
 * carries a serialized switch for the engine's raycast filter. ButtonSe plays a button's sounds
 * through SoundManager, or through the engine's own audio if there is no manager.
 */
#include "Game/ADV/UILib/BackgroundRaycaster.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/UI/EventSystems/EventSystem.h"

#include <limits>

using namespace ri2var;
using RovedEngine::Vector2;
using RovedEngine::Vector3;
using RovedEngine::UI::RaycastResult;

namespace Zurad
{
// ---- BackgroundRaycaster ----

void BackgroundRaycaster::Ctor()
{
    // The base constructor runs first. priority is only a default, which a value saved in a scene
    // or prefab replaces; targets is not serialized, so it must be made here for Raycast and
    // AddTarget to use it unchecked.
    RovedEngine::UI::BaseRaycaster::Ctor();
    priority = std::numeric_limits<int32_t>::max();
    targets = New<GameObjectList>();
}

RovedEngine::Camera* BackgroundRaycaster::get_eventCamera()
{
    // Looked up on the component's own game object and kept. As long as the result is null, each
    // call looks again.
    if (cachedCamera == nullptr)
        cachedCamera = get_gameObject()->GetComponent<RovedEngine::Camera>().Get();
    return cachedCamera;
}

// Turns the pointer's pixel position into view coordinates from 0 to 1 and, if it lies inside,
// adds a hit for each target. Hits already in results are left in place.
void BackgroundRaycaster::Raycast(RovedEngine::UI::PointerEventData* eventData,
                                  System::Collections::Generic::List<RaycastResult>* results)
{
    const Vector2 pointer = eventData->position;
    Vector2 viewport;
    // With a letterbox camera the position is measured against that camera's area, so the bars
    // fall outside 0 to 1. If the camera covers x from 240 to 1680, a pointer at 120 gives (120 -
    // 240) / 1440, about -0.08, and hits nothing.
    if (ToolKit::Exists(letterBoxCamera))
    {
        const Vector3 point =
            letterBoxCamera->get_CachedCamera()->ScreenToViewportPoint(Vector3{pointer.x, pointer.y, 0});
        viewport = Vector2{point.x, point.y};
    }
    else
        viewport = Vector2{pointer.x / float(RovedEngine::Screen::get_width()),
                           pointer.y / float(RovedEngine::Screen::get_height())};
    // The edges count as inside: exactly 0 and exactly 1 still hit.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
        return;
    for (int32_t i = 0; i < targets->get_Count(); ++i)
    {
        RaycastResult hit{};
        hit.m_GameObject = targets->get_Item(i);
        // The event system reads a hit's module when it compares hits of different raycasters, so
        // it must be set.
        hit.module = this;
        // The largest distance puts these hits behind nearer ones wherever distance decides; index
        // then keeps the targets in the order they were added.
        hit.distance = std::numeric_limits<float>::max();
        hit.index = float(i);
        results->Add(hit);
    }
}

// A target added twice is kept once, so it gives one hit per raycast and a single removal is
// enough.
void BackgroundRaycaster::AddTarget(RovedEngine::GameObject* target)
{
    if (!targets->Contains(target))
        targets->Add(target);
}

// The FormerlySerializedAs names let data saved under the underscore names load into these fields;
// without them those values would be lost. The camera cache and the target list are marked as not
// serialized and exist only at run time.
void BackgroundRaycaster::Describe(ClassBuilder<BackgroundRaycaster>& c)
{
    using Self = BackgroundRaycaster;
    c.Name("Zurad", "BackgroundRaycaster")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/BackgroundRaycaster ")
        .Parent<RovedEngine::UI::BaseRaycaster>()
        .RI2VAR_FIELD(cachedCamera, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(letterBoxCamera, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_letterBoxCamera")
        .RI2VAR_FIELD(priority, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_priority")
        .RI2VAR_FIELD(targets, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(Raycast)
        .RI2VAR_OVERRIDE(get_eventCamera)
        .RI2VAR_OVERRIDE(get_priority)
        .RI2VAR_METHOD(AddTarget)
        .RI2VAR_METHOD(RemoveTarget);
}

// ---- BackgroundRaycastReciever ----

BackgroundRaycaster* BackgroundRaycastReciever::get_Raycaster()
{
    // A search through the scene's objects is slow, so its result is kept and the search is
    // repeated only while the field is null.
    if (raycaster == nullptr)
        raycaster = RovedEngine::Object::FindObjectOfType<BackgroundRaycaster>().Get();
    return raycaster;
}

void BackgroundRaycastReciever::OnDisable()
{
    // Reads the field and not get_Raycaster, so disabling does not start a scene search. If the
    // raycaster no longer exists, there is no list to leave.
    if (ToolKit::Exists(raycaster))
        raycaster->RemoveTarget(get_gameObject());
}

void BackgroundRaycastReciever::Describe(ClassBuilder<BackgroundRaycastReciever>& c)
{
    using Self = BackgroundRaycastReciever;
    c.Name("Zurad", "BackgroundRaycastReciever")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/BackgroundRaycastReciever")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(raycaster, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(set_Raycaster)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate);
}

// ---- IgnoreRaycaster ----

void IgnoreRaycaster::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Default for a newly added component; the field is serialized, so a saved value replaces it.
    ignoreRaycast = true;
}

// Implementing IRaycastLocationFilter is what makes the engine's graphic raycast ask
// IsRaycastLocationValid.
void IgnoreRaycaster::Describe(ClassBuilder<IgnoreRaycaster>& c)
{
    using Self = IgnoreRaycaster;
    c.Name("Zurad", "IgnoreRaycaster")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/IgnoreRaycaster")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<RovedEngine::IRaycastLocationFilter>()
        .RI2VAR_FIELD(ignoreRaycast, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_ignoreRaycast")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AcceptsRaycast)
        .RI2VAR_METHOD(IsRaycastLocationValid);
}

// ---- ButtonSe ----

RovedEngine::UI::Selectable* ButtonSe::get_Selectable()
{
    // The selectable is expected on the same game object as this component; PlaySe stays silent if
    // there is none.
    if (cachedSelectable == nullptr)
        cachedSelectable = get_gameObject()->GetComponent<RovedEngine::UI::Selectable>().Get();
    return cachedSelectable;
}

void ButtonSe::OnPointerEnter(RovedEngine::UI::PointerEventData*)
{
    RovedEngine::UI::EventSystem* events = RovedEngine::UI::EventSystem::get_current();
    // An object that is already selected makes no sound when the pointer enters. Without a current
    // event system nothing can be selected, and the sound plays.
    if (events != nullptr && events->get_currentSelectedGameObject() == get_gameObject().Get())
        return;
    PlaySe(highlightedSe, highlightedSePlayMode);
}

// Silent for a control that is missing or not interactable, and for an unset clip, so callers may
// pass their clip fields unchecked.
void ButtonSe::PlaySe(RovedEngine::AudioClip* clip, int32_t playMode)
{
    RovedEngine::UI::Selectable* selectable = get_Selectable();
    if (!ToolKit::Exists(selectable) || !selectable->IsInteractable())
        return;
    if (!ToolKit::Exists(clip))
        return;
    // The manager takes the clip wrapped as an IAdvAudioClip, with the clip's name and the play
    // mode. Without a manager the clip plays at the world origin at volume 1, and playMode has no
    // effect.
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->PlaySe(As<IAdvAudioClip>(New<EngineAudioClip>(clip)), clip->get_name(), playMode);
    else
        RovedEngine::AudioSource::PlayClipAtPosition(clip, Vector3{0.0f, 0.0f, 0.0f}, 1.0f);
}

// The event system finds handlers by interface, so each Implements line is needed for its pointer,
// submit or select method to be called.
void ButtonSe::Describe(ClassBuilder<ButtonSe>& c)
{
    using Self = ButtonSe;
    c.Name("Zurad", "ButtonSe")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/ButtonSe")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<RovedEngine::UI::IPointerClickHandler>()
        .Implements<RovedEngine::UI::ISubmitHandler>()
        .Implements<RovedEngine::UI::ISelectHandler>()
        .Implements<RovedEngine::UI::IPointerEnterHandler>()
        .RI2VAR_FIELD(cachedSelectable, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(clickedSe, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_clickedSe")
        .RI2VAR_FIELD(highlightedSe, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_highlightedSe")
        .RI2VAR_FIELD(clickedSePlayMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_clickedSePlayMode")
        .RI2VAR_FIELD(highlightedSePlayMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_highlightedSePlayMode")
        .RI2VAR_METHOD(OnPointerClick)
        .RI2VAR_METHOD(OnSubmit)
        .RI2VAR_METHOD(OnSelect)
        .RI2VAR_METHOD(OnPointerEnter)
        .RI2VAR_METHOD(PlaySe);
}
} // namespace Zurad

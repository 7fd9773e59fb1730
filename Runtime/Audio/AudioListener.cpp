/*
 * Feeds a game object's position, orientation and velocity to the kit's listener and hooks the
 * object's script filters into the manager's FX_IgnoreVol group. Enabling records the position,
 * joins the manager's list, attaches the filters and sends a first set of attributes. After that
 * the manager calls both Update and FixedUpdate, and the velocity mode decides which of them sends
 * new ones. Filters are attached again when a component is added and after a restart of the sound
 * system.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptAudioFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

using namespace SoundSystem;

ROVED_IMPLEMENT_OBJECT_CLASS(AudioListener, "AudioListener", false)

namespace
{
Vector3 KitVector(const Vector3f& v)
{
    return Vector3{v.x, v.y, v.z};
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    // A vector too short to normalize becomes zero, which avoids a division by almost nothing.
    return Magnitude(v) > 0.00001f ? Normalize(v) : Vector3f{0.0f, 0.0f, 0.0f};
}

template <class Function> void ForEachScriptFilter(GameObject& gameObject, Function function)
{
    dynamic_array<AudioCustomFilter*> filters(kMemTempAlloc);
    CollectScriptFilters(gameObject, filters);
    for (AudioCustomFilter* filter : filters)
        function(*filter);
}
} // namespace

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    m_WorldToLocal.SetIdentity();
}

AudioListener::~AudioListener() = default;

void AudioListener::AddToManagers()
{
    // Taken before UpdateAttributes below, so the first velocity is zero and not a jump from an
    // old position.
    if (GetGameObjectPtr() != nullptr && GetGameObject().GetTransform() != nullptr)
        m_LastPosition = GetGameObject().GetTransform()->GetPosition();
    AudioManager* manager = FindAudioManager();
    if (manager == nullptr)
        return;
    manager->AddListener(*this);
    AttachFilters();
    UpdateAttributes();
}

void AudioListener::RemoveFromManagers()
{
    if (AudioManager* manager = FindAudioManager())
        manager->RemoveListener(*this);
}

void AudioListener::Update()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // Zero means undecided: the mode is worked out on first use and then kept. Mode 2 updates
    // here, mode 1 in FixedUpdate, so the position is sampled by one of the two.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ComputeVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ComputeVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1)
        UpdateAttributes();
}

void AudioListener::UpdateAttributes()
{
    if (GetGameObjectPtr() == nullptr || GetGameObject().GetTransform() == nullptr)
        return;
    Transform& transform = *GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    m_WorldToLocal = transform.GetWorldToLocalMatrix();
    TimeManager* time = GetTimeManager();
    const float step = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Moving 0.5 units in a 0.02 second step gives 25 units per second. With a step of almost zero
    // the plain difference is used, as there is nothing sensible to divide by.
    m_Velocity = (position - m_LastPosition) * (step > 0.00001f ? 1.0f / step : 1.0f);
    const Vector3f up = NormalizedOrZero(transform.TransformDirection(Vector3f{0.0f, 1.0f, 0.0f}));
    const Vector3f forward = NormalizedOrZero(transform.TransformDirection(Vector3f{0.0f, 0.0f, 1.0f}));
    if (AudioManager* manager = FindAudioManager())
        manager->SetListenerAttributes(KitVector(position), KitVector(m_Velocity), KitVector(forward), KitVector(up));
    // Stored last, because the velocity above needs the previous position.
    m_LastPosition = position;
}

namespace
{
void HandleListenerComponentAdded(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->AttachFilters();
}
} // namespace

void AudioListener::InitializeClass()
{
    AddClassMessageHandler(ClassID::AudioListener, kOnDidAddComponent, &HandleListenerComponentAdded,
                           ClassID::Component);
}

void AudioListener::AttachFilters()
{
    AudioManager* manager = FindAudioManager();
    // The group is null while the sound system is stopped. RestartSoundSystem calls this method
    // again once the groups exist.
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr || GetGameObjectPtr() == nullptr)
        return;
    ForEachScriptFilter(GetGameObject(), [&](AudioCustomFilter& filter) {
        ROVED_CHECK_WARNING_OBJECT_VOID(
            filter.m_PlayingSource == nullptr, GetInstanceID(),
            "GameObject has both an AudioSource and an AudioListener attached. While built-in filters "
            "like lowpass are instantiated separately, the custom script DSP filter components may "
            "only be used by either the AudioSource or AudioListener at a time. In this case it was "
            "attached to the AudioListener first, so it remains connected to this.");
        DSP* dsp = filter.EnsureDSP();
        // Leaves the lambda only; the object's next filter is still tried.
        if (dsp == nullptr)
            return;
        filter.m_UsedByListener = this;
        // This method can run again on filters that are already attached, so the unit is taken out
        // of its chain before it is added.
        CheckKitCall(dsp->remove(), "dsp->remove()");
        CheckKitCall(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr),
                     "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    });
}

void AudioListener::ReleaseFilters()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // Called while the system stops, before its groups are released; AttachFilters asks for units
    // again later.
    ForEachScriptFilter(GetGameObject(), [](AudioCustomFilter& filter) { filter.ReleaseDSP(); });
}

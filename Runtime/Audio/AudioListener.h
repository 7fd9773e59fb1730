#pragma once

// AudioListener: the ear of the scene. The one enabled last is the active one: its
// attributes go to the kit's listener and its position serves every source's
// distance. Script filters on its game object process the whole mix.

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Math/Matrix4x4.h"

class AudioListener final : public AudioBehaviour
{
    ROVED_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, ClassID::AudioListener)
public:
    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    ~AudioListener() override;
    // A component added to the object may be a script filter: the listener takes it up.
    static void InitializeClass();

    void AddToManagers() override;
    void RemoveFromManagers() override;
    void Update() override;
    void FixedUpdate() override;

    void UpdateAttributes();
    void AttachFilters();
    void ReleaseFilters();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocal() const { return m_WorldToLocal; }

    ListNode<AudioListener> m_ListenerNode{this};

private:
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Matrix4x4f m_WorldToLocal;
    int32_t m_VelocityUpdateMode = 0;
};

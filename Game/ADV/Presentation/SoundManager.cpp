#include "Game/ADV/Presentation/SoundManager.h"

using namespace ri2var;

namespace Zurad
{
SoundManager* SoundManager::GetInstance()
{
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<SoundManager>();
    return RovedEngine::Object::op_Implicit(s_Instance) ? s_Instance : nullptr;
}

void SoundManager::PlaySe(IAdvAudioClip* clip, String*, int32_t)
{
    ++_sePlayCount;
    _lastSe = clip;
}

void SoundManager::Describe(ClassBuilder<SoundManager>& c)
{
    using Self = SoundManager;
    c.Name("Zurad", "SoundManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_sePlayCount, kFieldPrivate)
        .RI2VAR_FIELD(_lastSe, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_METHOD(GetInstance)
        .RI2VAR_METHOD(PlaySe)
        .RI2VAR_METHOD(get_SePlayCount);
}
} // namespace Zurad

#pragma once

// Script audio filters: a behaviour whose script defines OnAudioFilterRead gets a
// kit DSP unit whose reads (on the kit's mixer thread) hand each block to the
// script. ScriptAudioBuffers keeps the managed sample arrays those reads and the
// PCM readers of script-made clips reuse, so that steady blocks allocate nothing.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingThreadAttachScope.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class AudioListener;
class AudioSource;
class GameObject;
class MonoBehaviour;

// The elements of a managed float array.
float* ManagedFloats(ScriptingArrayPtr array);

// The scripting side's opaque name of a filter (MonoBehaviour keeps one).
class ScriptAudioFilter
{
public:
    virtual ~ScriptAudioFilter() = default;
};

class AudioCustomFilter final : public ScriptAudioFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& behaviour);
    ~AudioCustomFilter() override;

    // The unit, made when missing (nothing with audio disabled).
    SoundSystem::DSP* EnsureDSP();
    SoundSystem::DSP* GetDSP() const { return m_DSP; }
    // Releases the unit once no read of it runs; a source playing it stops first.
    void ReleaseDSP();
    MonoBehaviour& GetBehaviour() const { return m_Behaviour; }

    // Who the unit is attached to: a source plays it in place of a clip, a
    // listener puts it over the whole mix; never both.
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_UsedByListener = nullptr;
    bool m_SavedBypassState = false;

    static SoundSystem::Result ReadCallback(SoundSystem::DSPState* state, float* in, float* out, uint32_t length,
                                            int32_t inChannels, int32_t outChannels);

private:
    void Read(const float* in, float* out, uint32_t length, int32_t channels);

    ScriptingDomainPtr m_Domain = nullptr;
    SoundSystem::DSP* m_DSP = nullptr;
    MonoBehaviour& m_Behaviour;
    std::atomic<bool> m_InCallback{false};
    // A release waits for running reads; reads that begin once it started pass.
    std::atomic<int32_t> m_ActiveReads{0};
    std::atomic<bool> m_Releasing{false};
};

// The filter of a behaviour's script (null without one).
AudioCustomFilter* GetCustomFilter(MonoBehaviour& behaviour);
// The script filters among the object's behaviours, in component order.
void CollectScriptFilters(GameObject& gameObject, dynamic_array<AudioCustomFilter*>& filters);

class ScriptAudioBuffers
{
public:
    static constexpr uintptr_t kReaderLength = 4096;

    ScriptAudioBuffers();
    ~ScriptAudioBuffers();
    // Renewed after the output format changed (nothing with audio disabled).
    void Allocate();

    // Under filterMutex: the filter array when the length matches, else a new one.
    ScriptingArrayPtr FilterArray(uintptr_t length);
    // Under readerMutex: the reader array when the length matches, else a new one.
    ScriptingArrayPtr ReaderArray(uintptr_t length);

    std::mutex filterMutex; // guards the filter array (B)
    std::mutex readerMutex; // guards the reader array (A)

private:
    void Free();

    ScriptingArrayPtr m_Reader = nullptr;
    ScriptingGCHandle m_ReaderHandle{};
    ScriptingArrayPtr m_Filter = nullptr;
    ScriptingGCHandle m_FilterHandle{};
    uintptr_t m_FilterLength = 0;
};

// Installs the behaviours' filter hooks (the audio module's start and end).
void InstallScriptAudioFilterHooks();
void RemoveScriptAudioFilterHooks();

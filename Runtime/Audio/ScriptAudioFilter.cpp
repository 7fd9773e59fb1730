/*
 * Runs a script's audio callback as a unit in the kit's mix. The hooks at the end let a behaviour
 * create, bypass and release its filter without knowing the concrete type. On the mixer thread the
 * static read callback finds the filter through the unit's user data, copies the block into a
 * managed array, invokes the script and copies the result out. The main points of contact between
 * threads are the read counter with its releasing flag, which guard the unit's lifetime, and the
 * two buffer mutexes, which guard the shared arrays.
 */
#include "Runtime/Audio/ScriptAudioFilter.h"

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"

#include <algorithm>
#include <cstring>
#include <thread>

using namespace SoundSystem;

namespace
{
// A missing manager or kit system counts as disabled too, so a caller that gets false can use the
// system right away.
bool AudioIsDisabled()
{
    AudioManager* manager = FindAudioManager();
    return manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr;
}

// Null when the scripting side or its float class is not there; callers have to test for it.
ScriptingArrayPtr NewFloatArray(uintptr_t length)
{
    MonoManager* mono = GetMonoManager();
    if (mono == nullptr || mono->GetCommonClasses().floatSingle == nullptr)
        return nullptr;
    return ScriptingArrayNew(mono->GetCommonClasses().floatSingle, length);
}

} // namespace

float* ManagedFloats(ScriptingArrayPtr array)
{
    return static_cast<float*>(ScriptingArrayElementPtr(array, 0, sizeof(float)));
}

// ---- The filter ----------------------------------------------------------------------------------

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour) : m_Behaviour(behaviour)
{
    EnsureDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

DSP* AudioCustomFilter::EnsureDSP()
{
    if (AudioIsDisabled())
        return m_DSP;
    if (m_DSP == nullptr)
    {
        DSPDescription description{};
        // The description is zeroed and the copy stops one short of the field, so the name stays
        // terminated.
        std::strncpy(description.name, "ScriptFilter", sizeof(description.name) - 1);
        description.read = &AudioCustomFilter::ReadCallback;
        description.userData = this;
        // A new unit starts bypassed, so the script is not heard until the bypass hook or an owner
        // switches it on.
        if (CheckKitCall(GetAudioManager().GetFMODSystem()->createDSP(&description, &m_DSP),
                         "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)"))
            m_DSP->setBypass(true);
        else
            m_DSP = nullptr;
        // A release leaves the flag set; without this reset each read of a remade unit would skip
        // the script.
        m_Releasing = false;
    }
    // Renewed on each call, even when the unit exists, because reads attach the mixer thread to
    // this domain.
    m_Domain = ScriptingDomainGet();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source stops while the unit still exists, so that no channel is left playing a released
    // one.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    m_UsedByListener = nullptr;
    // The mixer may be inside a read of this unit: wait for it to leave before the
    // unit (and with it the read's state) goes.
    m_Releasing = true;
    while (m_ActiveReads.load() != 0)
        std::this_thread::yield();
    CheckKitCall(m_DSP->release(), "m_DSP->release()");
    m_DSP = nullptr;
}

Result AudioCustomFilter::ReadCallback(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                                       int32_t)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    if (filter == nullptr)
        return kOK;
    // Counting comes before the flag test, and the release sets the flag before it looks at the
    // count. Whichever side comes first, either this read sees the flag and passes, or the release
    // sees the count and waits.
    filter->m_ActiveReads.fetch_add(1);
    if (!filter->m_Releasing.load())
        filter->Read(in, out, length, inChannels);
    filter->m_ActiveReads.fetch_sub(1);
    return kOK;
}

void AudioCustomFilter::Read(const float* in, float* out, uint32_t length, int32_t channels)
{
    // A disabled behaviour leaves the kit's output as it is.
    if (!m_Behaviour.GetEnabled())
        return;
    AudioManager* manager = FindAudioManager();
    if (manager == nullptr)
        return;
    m_InCallback = true;
    // The mixer thread must be attached to the runtime before it touches managed objects.
    ScriptingThreadAttachScope attach(m_Domain);
    ScriptAudioBuffers& buffers = manager->GetScriptBufferCache();
    {
        // Held across the script call, since filters share one cached array: two filters of the
        // same size would otherwise overwrite each other's samples.
        std::lock_guard<std::mutex> guard(buffers.filterMutex);
        // Samples over all channels: a block of 1024 frames in stereo makes 2048 floats.
        const uintptr_t count = uintptr_t(length) * uintptr_t(channels);
        ScriptingArrayPtr array = buffers.FilterArray(count);
        ScriptingMethodPtr method = m_Behaviour.GetMethod(kMethodOnAudioFilterRead);
        ScriptingObjectPtr instance = m_Behaviour.GetInstance();
        if (array != nullptr && method != nullptr && instance != nullptr)
        {
            std::memcpy(ManagedFloats(array), in, count * sizeof(float));
            ScriptingInvocation invocation(instance, method);
            invocation.arguments.AddArray(array);
            invocation.arguments.AddInt(channels);
            invocation.contextInstanceID = m_Behaviour.GetInstanceID();
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            // After an exception the output is left untouched, so a half-processed array is never
            // copied out.
            if (exception == nullptr)
                std::memcpy(out, ManagedFloats(array), count * sizeof(float));
        }
    }
    m_InCallback = false;
}

AudioCustomFilter* GetCustomFilter(MonoBehaviour& behaviour)
{
    // The cast holds because the create hook below makes no other filter type.
    return static_cast<AudioCustomFilter*>(behaviour.GetAudioFilter());
}

void CollectScriptFilters(GameObject& gameObject, dynamic_array<AudioCustomFilter*>& filters)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Roved::Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.IsMonoBehaviour())
            continue;
        if (AudioCustomFilter* filter = GetCustomFilter(static_cast<MonoBehaviour&>(component)))
            filters.push_back(filter);
    }
}

// ---- Buffers -------------------------------------------------------------------------------------

ScriptAudioBuffers::ScriptAudioBuffers()
{
    Allocate();
}

ScriptAudioBuffers::~ScriptAudioBuffers()
{
    // Both mutexes are taken in the same order as in Allocate, filter then reader, so the two
    // cannot deadlock.
    std::lock_guard<std::mutex> filterGuard(filterMutex);
    std::lock_guard<std::mutex> readerGuard(readerMutex);
    Free();
}

// Callers hold both mutexes. A non-null array pointer means its handle is live, so clearing the
// pointers makes a second call harmless.
void ScriptAudioBuffers::Free()
{
    if (m_Reader != nullptr)
        ScriptingGCHandleFree(m_ReaderHandle);
    if (m_Filter != nullptr)
        ScriptingGCHandleFree(m_FilterHandle);
    m_Reader = nullptr;
    m_Filter = nullptr;
    m_FilterLength = 0;
}

void ScriptAudioBuffers::Allocate()
{
    if (AudioIsDisabled())
        return;
    std::lock_guard<std::mutex> filterGuard(filterMutex);
    std::lock_guard<std::mutex> readerGuard(readerMutex);
    Free();
    SoundSystem::System* system = GetAudioManager().GetFMODSystem();
    if (system == nullptr)
        return; // no output format to size them by
    uint32_t bufferLength = 0;
    system->getDSPBufferSize(&bufferLength, nullptr);
    int32_t outputChannels = 0;
    int32_t maxInputChannels = 0;
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    m_Reader = NewFloatArray(kReaderLength);
    // Sized for the wider side: 1024 frames with 2 output and 6 input channels give 6144 floats.
    m_FilterLength = uintptr_t(bufferLength) * uintptr_t(std::max(outputChannels, maxInputChannels));
    m_Filter = NewFloatArray(m_FilterLength);
    // The collector does not see the plain member pointers; the handles keep the arrays alive
    // between blocks.
    if (m_Reader != nullptr)
        m_ReaderHandle = ScriptingGCHandleNew(m_Reader);
    if (m_Filter != nullptr)
        m_FilterHandle = ScriptingGCHandleNew(m_Filter);
}

ScriptingArrayPtr ScriptAudioBuffers::FilterArray(uintptr_t length)
{
    // The match is exact because the script sees the array's own length; with 6144 cached, a
    // stereo block of 2048 gets a new array.
    if (m_Filter != nullptr && length == m_FilterLength)
        return m_Filter;
    return NewFloatArray(length);
}

ScriptingArrayPtr ScriptAudioBuffers::ReaderArray(uintptr_t length)
{
    if (m_Reader != nullptr && length == kReaderLength)
        return m_Reader;
    return NewFloatArray(length);
}

// ---- Behaviour hooks -----------------------------------------------------------------------------

namespace
{
ScriptAudioFilter* CreateFilter(MonoBehaviour& behaviour)
{
    return NewWithLabel<AudioCustomFilter>(kMemAudio, behaviour);
}

void SetFilterBypass(ScriptAudioFilter* filter, bool bypass)
{
    // Only an existing unit is switched; none is made here.
    if (DSP* dsp = static_cast<AudioCustomFilter*>(filter)->GetDSP())
        CheckKitCall(dsp->setBypass(bypass), "dsp->setBypass(bypass)");
}

void ReleaseFilter(ScriptAudioFilter* filter)
{
    // The destructor releases the unit, so this can block until a running read has left the
    // script.
    DeleteWithLabel(static_cast<AudioCustomFilter*>(filter), kMemAudio);
}

// Static, because the scripting side is handed its address rather than a temporary.
const ScriptAudioFilterHooks kHooks{&CreateFilter, &SetFilterBypass, &ReleaseFilter};
} // namespace

void InstallScriptAudioFilterHooks()
{
    SetScriptAudioFilterHooks(&kHooks);
}

void RemoveScriptAudioFilterHooks()
{
    SetScriptAudioFilterHooks(nullptr);
}

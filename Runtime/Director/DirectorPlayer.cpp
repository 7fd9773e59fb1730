/*
 * Ties one playable graph to a component: playing makes a runner, configures it, binds it to root
 * and player and starts it, and the runner then carries the clock and script data that the phase 2
 * job reads. Stopping, losing the root and deleting the component each release that runner and
 * forget the pointer.
 */
#include "Runtime/Director/DirectorPlayer.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(DirectorPlayer, "DirectorPlayer", true)

[[maybe_unused]] const bool gPlayableInternalCallsAdded = (AddModuleInternalCalls(&RegisterPlayableInternalCalls), true);

template <class TransferFunction> void DirectorPlayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(DirectorPlayer)

DirectorPlayer::DirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

DirectorPlayer::~DirectorPlayer() = default;

void DirectorPlayer::CleanupBeforeDelete()
{
    GetDirectorManager().RemovePlayer(this);
    if (m_Runner != nullptr)
        m_Runner->Release();
    m_Runner = nullptr;
    Super::CleanupBeforeDelete();
}

void DirectorPlayer::CollectUpdateJobs(std::vector<DirectorUpdateJob>& jobs)
{
    jobs.push_back(DirectorUpdateJob{&DirectorPlayer::ProcessGraphs, 2});
}

// Static because the list is not tied to one player; frame and script data come from each entry's
// own runner.
void DirectorPlayer::ProcessGraphs(std::vector<DirectorJobEntry>* entries)
{
    for (DirectorJobEntry& entry : *entries)
        ProcessGraph(entry.root, entry.runner->frame, entry.runner->playerData);
}

void DirectorPlayer::SetTime(double time)
{
    if (m_Runner != nullptr)
        m_Runner->frame.time = time;
}

double DirectorPlayer::GetTime() const
{
    return m_Runner != nullptr ? m_Runner->frame.time : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    // A second call starts afresh: the old runner goes first, and the new one has its time mode
    // and phase set before it is bound and started.
    Stop();
    m_Runner = new PlayableGraphRunner();
    m_Runner->SetTimeMode(GetTimeUpdateMode());
    ApplyUpdateMode();
    m_Runner->Bind(root, this, -1, playerData);
    m_Runner->Start();
}

void DirectorPlayer::Stop()
{
    if (m_Runner != nullptr)
        m_Runner->Release();
    // The manager frees a released runner, so the pointer is dropped here and not deleted.
    m_Runner = nullptr;
}

void DirectorPlayer::ForgetDestroyedRoot(Playable* /*root*/)
{
    Stop();
}

void DirectorPlayer::ApplyUpdateMode()
{
    if (m_Runner != nullptr)
        m_Runner->SetUpdatePhase(2);
}

void RegisterRuntimeDirectorClasses()
{
    RegisterClassCallback(DirectorPlayer::kClassID, &DirectorPlayer::RegisterClass, nullptr, nullptr, nullptr);
}

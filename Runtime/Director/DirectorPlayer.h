#pragma once

// The component that plays a graph of playables on a game object. It owns at
// most one graph runner; the director manager drives it. Abstract: the Animator
// is its concrete player.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Director/DirectorManager.h"

#include <vector>

class Playable;

class DirectorPlayer : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(DirectorPlayer, Behaviour, ClassID::DirectorPlayer)
    ROVED_DECLARE_TRANSFER()
public:
    DirectorPlayer(MemoryLabel label, ObjectCreationMode mode);
    ~DirectorPlayer() override;

    void CleanupBeforeDelete() override;
    void AddToManagers() override {}
    void RemoveFromManagers() override {}

    // The jobs the player's graphs need each frame: by default the processing of
    // the graph in phase 2.
    virtual void CollectUpdateJobs(std::vector<DirectorUpdateJob>& jobs);
    // A bound graph's topology changed.
    virtual void PrepareUpdate(const FrameData& /*frame*/, Playable* /*root*/, int32_t /*outputPort*/) {}
    virtual void Hook35() {}
    virtual int32_t GetTimeUpdateMode() const { return 1; }
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void Play(Playable* root, ScriptingObjectPtr playerData);
    virtual void Stop();
    virtual void ApplyUpdateMode();
    // The root of the graph it plays was destroyed and is freed once this returns:
    // the player lets go of it and stops.
    virtual void ForgetDestroyedRoot(Playable* root);

    PlayableGraphRunner* GetRunner() const { return m_Runner; }

    // The default job: processes every listed graph.
    static void ProcessGraphs(std::vector<DirectorJobEntry>* entries);

private:
    PlayableGraphRunner* m_Runner = nullptr;
};

void RegisterRuntimeDirectorClasses();

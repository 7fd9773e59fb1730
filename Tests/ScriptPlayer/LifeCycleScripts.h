#pragma once

// The scripts of the life-cycle fixture scene, in the assembly
// "LifeCycleScripts.dll" (namespace "LifeCycle"). Each logs what the engine calls
// as "[frame] object.Class.Method" through Debug.Log, so the player's output is
// the call log of the scene. The frame is the count of Clock updates so far,
// which the clock logs as "frame N" for the first frames.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace LifeCycle
{
constexpr const char kAssemblyName[] = "LifeCycleScripts.dll";
constexpr const char kNamespace[] = "LifeCycle";

// Counts the frames: it updates before every other script (execution order -100).
struct Clock : RovedEngine::MonoBehaviour
{
    static int32_t s_Frame;
    void Update();
    static void Describe(ri2var::ClassBuilder<Clock>& c);
};

// The plain life cycle: Awake, OnEnable, Main, Start, the first updates.
struct Life : RovedEngine::MonoBehaviour
{
    int32_t m_Updates;
    void Awake();
    void OnEnable();
    void Main();
    void Start();
    void Update();
    static void Describe(ri2var::ClassBuilder<Life>& c);
};

// Life with an Awake that throws: the behaviour ends up disabled and gets
// nothing more.
struct ThrowingAwake : Life
{
    void Awake();
    static void Describe(ri2var::ClassBuilder<ThrowingAwake>& c);
};

// The base of the scripts whose end is watched: it logs OnDisable and OnDestroy.
struct EndRecorder : RovedEngine::MonoBehaviour
{
    void OnDisable();
    void OnDestroy();
    static void Describe(ri2var::ClassBuilder<EndRecorder>& c);
};

// The first receiver sends "Ping" to its own game object from Start and destroys
// the object when the ping reaches it; the second receiver must not get it.
struct FirstReceiver : EndRecorder
{
    void Start();
    void Ping();
    static void Describe(ri2var::ClassBuilder<FirstReceiver>& c);
};
struct SecondReceiver : EndRecorder
{
    void Ping();
    static void Describe(ri2var::ClassBuilder<SecondReceiver>& c);
};

// Destroys its own game object (delay 0) from Start; Watchers on the child and
// the grandchild show which behaviours were disabled at once.
struct Destroyer : EndRecorder
{
    void Start();
    static void Describe(ri2var::ClassBuilder<Destroyer>& c);
};
struct Watcher : EndRecorder
{
    void Update();
    static void Describe(ri2var::ClassBuilder<Watcher>& c);
};

// A Start coroutine that yields null, a WaitForSeconds and a nested coroutine.
struct Waiter : RovedEngine::MonoBehaviour
{
    ri2var::Coroutine Start();
    ri2var::Coroutine Nested();
    static void Describe(ri2var::ClassBuilder<Waiter>& c);
};

// Plays the bundle's movie from its update in frame kMovieFrame and logs its
// updates and the pause messages around the movie, with whether the resume came
// at least the movie's length of display time after the pause.
struct MovieStarter : RovedEngine::MonoBehaviour
{
    float m_PausedAt;
    void Update();
    void OnApplicationPause(bool paused);
    static void Describe(ri2var::ClassBuilder<MovieStarter>& c);
};
// The movie (Data/Raw, the sample movie) and the frame whose update starts it.
constexpr const char kMovieName[] = "sample-movie.mkv";
constexpr int32_t kMovieFrame = 2;

// What the Waiter waits for in seconds: longer than one frame of the
// free-running script player (1/30 s on its display clock), shorter than two.
constexpr float kWaitSeconds = 0.04f;
// The frames whose updates are logged.
constexpr int32_t kLoggedFrames = 4;

extern const ri2var::AssemblyDefinition kLifeCycleAssembly;
} // namespace LifeCycle

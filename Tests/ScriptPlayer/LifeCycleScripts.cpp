/*
 * Logs which script callbacks run, in what order and in which frame. The scripts' callbacks call
 * Record, which builds one line and passes it through Log to Debug.Log. The shared state is
 * Clock::s_Frame: Clock::Update advances it, and Record, InLoggedFrames and MovieStarter read it.
 * The Describe functions give the managed runtime each class's name, parent and methods, and
 * DescribeAssembly gathers them into kLifeCycleAssembly.
 */
#include "Tests/ScriptPlayer/LifeCycleScripts.h"

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Tools/SampleData/SampleMovie.h"

#include <string>

using namespace ri2var;
using RovedEngine::WaitForSeconds;

namespace LifeCycle
{
namespace
{
void Log(const std::string& text)
{
    RovedEngine::Debug::Log(StringNew(text.c_str()));
}

// "[frame] object.Class.Method"; a destroyed behaviour has no object name left.
void Record(RovedEngine::MonoBehaviour* self, const char* method)
{
    // The class name comes from the managed object, so it is there even when the name lookup is
    // skipped, and inherited methods log the derived class. A Life waking on the object "Life"
    // before the first Clock update gives "[0] Life.Life.Awake".
    std::string line = std::string("[").append(std::to_string(Clock::s_Frame)).append("] ");
    line += RovedEngine::Object::op_Implicit(self) ? StringToUTF8(self->get_name()) : std::string("<destroyed>");
    line.append(".").append(ObjectGetClass(self)->name).append(".").append(method);
    Log(line);
}

bool InLoggedFrames()
{
    // Inclusive: with kLoggedFrames at 4, frame 4 is logged and frame 5 is not.
    return Clock::s_Frame <= kLoggedFrames;
}
} // namespace

// ---- Clock ----

int32_t Clock::s_Frame = 0;

void Clock::Update()
{
    // Counted before logging, so the first update logs "frame 1" and scripts updating later in
    // that frame record the same number.
    ++s_Frame;
    if (InLoggedFrames())
        Log(std::string("frame ").append(std::to_string(s_Frame)));
}

void Clock::Describe(ClassBuilder<Clock>& c)
{
    using Self = Clock;
    c.Name(kNamespace, "Clock").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- Life ----

void Life::Awake()
{
    Record(this, "Awake");
}

void Life::OnEnable()
{
    Record(this, "OnEnable");
}

void Life::Main()
{
    Record(this, "Main");
}

void Life::Start()
{
    Record(this, "Start");
}

void Life::Update()
{
    // Counted per instance: updates 1 and 2 are logged, the third and later ones only raise the
    // counter.
    if (++m_Updates <= 2)
        Record(this, "Update");
}

void Life::Describe(ClassBuilder<Life>& c)
{
    using Self = Life;
    c.Name(kNamespace, "Life")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Updates, kFieldPrivate)
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(Main, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- ThrowingAwake ----

void ThrowingAwake::Awake()
{
    // Logged before the throw, so the output shows that Awake was reached.
    Record(this, "Awake");
    Throw<System::InvalidOperationException>("Awake fails on purpose");
}

void ThrowingAwake::Describe(ClassBuilder<ThrowingAwake>& c)
{
    using Self = ThrowingAwake;
    // Only Awake is described here; the other callbacks come from the parent Life.
    c.Name(kNamespace, "ThrowingAwake").Parent<Life>().RI2VAR_METHOD(Awake, kMethodPrivate);
}

// ---- EndRecorder ----

void EndRecorder::OnDisable()
{
    Record(this, "OnDisable");
}

void EndRecorder::OnDestroy()
{
    Record(this, "OnDestroy");
}

void EndRecorder::Describe(ClassBuilder<EndRecorder>& c)
{
    using Self = EndRecorder;
    // The two end callbacks are described once here, and derived classes get them through Parent.
    c.Name(kNamespace, "EndRecorder")
        .Parent<RovedEngine::MonoBehaviour>()
        .Abstract()
        .RI2VAR_METHOD(OnDisable, kMethodFamily)
        .RI2VAR_METHOD(OnDestroy, kMethodFamily);
}

// ---- Receivers ----

void FirstReceiver::Start()
{
    Record(this, "Start");
    SendMessage(StringNew("Ping"));
    // Ping has destroyed the object by now, so this line shows "<destroyed>" in place of the name.
    // Only the native side is gone; the managed object behind this can still be logged.
    Record(this, "SendMessage returned");
}

void FirstReceiver::Ping()
{
    Record(this, "Ping");
    // Takes effect before it returns, so the OnDisable and OnDestroy lines fall between "Ping" and
    // "SendMessage returned".
    RovedEngine::Object::DestroyImmediate(get_gameObject());
}

void FirstReceiver::Describe(ClassBuilder<FirstReceiver>& c)
{
    using Self = FirstReceiver;
    c.Name(kNamespace, "FirstReceiver")
        .Parent<EndRecorder>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Ping, kMethodPrivate);
}

void SecondReceiver::Ping()
{
    Record(this, "Ping");
}

void SecondReceiver::Describe(ClassBuilder<SecondReceiver>& c)
{
    using Self = SecondReceiver;
    c.Name(kNamespace, "SecondReceiver").Parent<EndRecorder>().RI2VAR_METHOD(Ping, kMethodPrivate);
}

// ---- Destroyer and Watcher ----

void Destroyer::Start()
{
    Record(this, "Start");
    // Any line that appears between "Start" and "Destroy returned" was caused inside this call,
    // not at the later removal.
    RovedEngine::Object::Destroy(get_gameObject(), 0.0f);
    Record(this, "Destroy returned");
}

void Destroyer::Describe(ClassBuilder<Destroyer>& c)
{
    using Self = Destroyer;
    c.Name(kNamespace, "Destroyer").Parent<EndRecorder>().RI2VAR_METHOD(Start, kMethodPrivate);
}

void Watcher::Update()
{
    if (InLoggedFrames())
        Record(this, "Update");
}

void Watcher::Describe(ClassBuilder<Watcher>& c)
{
    using Self = Watcher;
    c.Name(kNamespace, "Watcher").Parent<EndRecorder>().RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- Waiter ----

ri2var::Coroutine Waiter::Start()
{
    // Each line after a co_yield carries the frame in which the coroutine resumed, which is how
    // the log shows the length of each wait.
    Record(this, "Start");
    co_yield nullptr;
    Record(this, "after null");
    co_yield New<WaitForSeconds>(kWaitSeconds);
    Record(this, "after WaitForSeconds");
    // Waiting on the started coroutine holds this one until Nested has finished, so "Nested ends"
    // comes before "after Nested".
    co_yield StartCoroutine(Nested());
    Record(this, "after Nested");
}

ri2var::Coroutine Waiter::Nested()
{
    Record(this, "Nested begins");
    co_yield nullptr;
    Record(this, "Nested ends");
}

void Waiter::Describe(ClassBuilder<Waiter>& c)
{
    using Self = Waiter;
    c.Name(kNamespace, "Waiter")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Nested, kMethodPrivate);
}

// ---- MovieStarter ----

void MovieStarter::Update()
{
    if (InLoggedFrames())
        Record(this, "Update");
    // Equality starts the movie once, because the frame count only grows. It relies on Clock
    // having updated earlier in the frame.
    if (Clock::s_Frame != kMovieFrame)
        return;
    RovedEngine::Color black;
    black.Ctor(0, 0, 0, 1);
    // Hidden controls, aspect fit.
    const bool started = RovedEngine::Handheld::PlayFullScreenMovie(StringNew(kMovieName), black,
                                                                    RovedEngine::FullScreenMovieControlMode::Hidden);
    // Where this line stands among the pause messages shows whether the call returned before or
    // after them.
    Record(this, started ? "PlayFullScreenMovie returned" : "PlayFullScreenMovie refused");
}

void MovieStarter::OnApplicationPause(bool paused)
{
    // Real time, since scaled game time does not advance through a pause.
    const float now = RovedEngine::Time::get_realtimeSinceStartup();
    if (paused)
    {
        m_PausedAt = now;
        Record(this, "OnApplicationPause True");
        return;
    }
    // Both counts become float before dividing; integer division would drop the fraction, turning
    // 5 / 2 into 2.
    const float movieSeconds = float(kSampleMovieFrames) / float(kSampleMovieFramesPerSecond);
    Record(this, now - m_PausedAt >= movieSeconds ? "OnApplicationPause False after the movie"
                                                  : "OnApplicationPause False before the movie ended");
}

void MovieStarter::Describe(ClassBuilder<MovieStarter>& c)
{
    using Self = MovieStarter;
    c.Name(kNamespace, "MovieStarter")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_PausedAt, kFieldPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnApplicationPause, kMethodPrivate);
}

// ---- Assembly ----

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    // A new script must be added here to belong to the assembly. Base classes stand before the
    // classes derived from them.
    assembly.Add<Clock>()
        .Add<Life>()
        .Add<ThrowingAwake>()
        .Add<EndRecorder>()
        .Add<FirstReceiver>()
        .Add<SecondReceiver>()
        .Add<Destroyer>()
        .Add<Watcher>()
        .Add<Waiter>()
        .Add<MovieStarter>();
}
} // namespace

// The extern declaration in the header gives this const external linkage, which
// RegisterMonoModules needs to reach it.
const AssemblyDefinition kLifeCycleAssembly{kAssemblyName, &DescribeAssembly};
} // namespace LifeCycle

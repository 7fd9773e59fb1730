#include "Tests/ScriptPlayer/LifeCycleScripts.h"

#include "Managed/Engine/Coroutine.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/GameObject.h"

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

// "[frame] object.Script.Method"; a destroyed behaviour has no object name left.
void Record(RovedEngine::MonoBehaviour* self, const char* script, const char* method)
{
    std::string line = std::string("[").append(std::to_string(Clock::s_Frame)).append("] ");
    line += RovedEngine::Object::op_Implicit(self) ? StringToUTF8(self->get_name()) : std::string("<destroyed>");
    line.append(".").append(script).append(".").append(method);
    Log(line);
}

bool InLoggedFrames()
{
    return Clock::s_Frame <= kLoggedFrames;
}
} // namespace

// ---- Clock ----

int32_t Clock::s_Frame = 0;

void Clock::Update()
{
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
    Record(this, "Life", "Awake");
}

void Life::OnEnable()
{
    Record(this, "Life", "OnEnable");
}

void Life::Main()
{
    Record(this, "Life", "Main");
}

void Life::Start()
{
    Record(this, "Life", "Start");
}

void Life::Update()
{
    if (++m_Updates <= 2)
        Record(this, "Life", "Update");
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
    Record(this, "ThrowingAwake", "Awake");
    Throw<System::InvalidOperationException>("Awake fails on purpose");
}

void ThrowingAwake::OnEnable()
{
    Record(this, "ThrowingAwake", "OnEnable");
}

void ThrowingAwake::Start()
{
    Record(this, "ThrowingAwake", "Start");
}

void ThrowingAwake::Update()
{
    Record(this, "ThrowingAwake", "Update");
}

void ThrowingAwake::Describe(ClassBuilder<ThrowingAwake>& c)
{
    using Self = ThrowingAwake;
    c.Name(kNamespace, "ThrowingAwake")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- Receivers ----

void FirstReceiver::Start()
{
    Record(this, "FirstReceiver", "Start");
    SendMessage(StringNew("Ping"));
    Record(this, "FirstReceiver", "SendMessage returned");
}

void FirstReceiver::Ping()
{
    Record(this, "FirstReceiver", "Ping");
    RovedEngine::Object::DestroyImmediate(get_gameObject());
}

void FirstReceiver::OnDestroy()
{
    Record(this, "FirstReceiver", "OnDestroy");
}

void FirstReceiver::Describe(ClassBuilder<FirstReceiver>& c)
{
    using Self = FirstReceiver;
    c.Name(kNamespace, "FirstReceiver")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Ping, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}

void SecondReceiver::Ping()
{
    Record(this, "SecondReceiver", "Ping");
}

void SecondReceiver::OnDestroy()
{
    Record(this, "SecondReceiver", "OnDestroy");
}

void SecondReceiver::Describe(ClassBuilder<SecondReceiver>& c)
{
    using Self = SecondReceiver;
    c.Name(kNamespace, "SecondReceiver")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Ping, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}

// ---- Destroyer and Watcher ----

void Destroyer::Start()
{
    Record(this, "Destroyer", "Start");
    RovedEngine::Object::Destroy(get_gameObject(), 0.0f);
    Record(this, "Destroyer", "Destroy returned");
}

void Destroyer::OnDisable()
{
    Record(this, "Destroyer", "OnDisable");
}

void Destroyer::OnDestroy()
{
    Record(this, "Destroyer", "OnDestroy");
}

void Destroyer::Describe(ClassBuilder<Destroyer>& c)
{
    using Self = Destroyer;
    c.Name(kNamespace, "Destroyer")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}

void Watcher::Update()
{
    if (InLoggedFrames())
        Record(this, "Watcher", "Update");
}

void Watcher::OnDisable()
{
    Record(this, "Watcher", "OnDisable");
}

void Watcher::OnDestroy()
{
    Record(this, "Watcher", "OnDestroy");
}

void Watcher::Describe(ClassBuilder<Watcher>& c)
{
    using Self = Watcher;
    c.Name(kNamespace, "Watcher")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}

// ---- Waiter ----

ri2var::Coroutine Waiter::Start()
{
    Record(this, "Waiter", "Start");
    co_yield nullptr;
    Record(this, "Waiter", "after null");
    co_yield New<WaitForSeconds>(kWaitSeconds);
    Record(this, "Waiter", "after WaitForSeconds");
    co_yield StartCoroutine(Nested());
    Record(this, "Waiter", "after Nested");
}

ri2var::Coroutine Waiter::Nested()
{
    Record(this, "Waiter", "Nested begins");
    co_yield nullptr;
    Record(this, "Waiter", "Nested ends");
}

void Waiter::Describe(ClassBuilder<Waiter>& c)
{
    using Self = Waiter;
    c.Name(kNamespace, "Waiter")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Nested, kMethodPrivate);
}

// ---- Assembly ----

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<Clock>();
    assembly.Add<Life>();
    assembly.Add<ThrowingAwake>();
    assembly.Add<FirstReceiver>();
    assembly.Add<SecondReceiver>();
    assembly.Add<Destroyer>();
    assembly.Add<Watcher>();
    assembly.Add<Waiter>();
}
} // namespace

const AssemblyDefinition kLifeCycleAssembly{kAssemblyName, &DescribeAssembly};
} // namespace LifeCycle

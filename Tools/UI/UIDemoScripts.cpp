/*
 * Runs the managed UI's scripts frame by frame on a simulated clock and turns what the controls
 * report into lines of text. StartUIDemoScripts must come first: it registers the assemblies and
 * creates the time, delayed-call and script managers that RunUIDemoScriptFrame drives. Logger
 * components then sit on game objects, reached either as pointer handlers or as listeners on a
 * control's event, and both kinds append to the one list behind UIDemoEventLog. A caller sets
 * touches, runs frames and reads that list. Typing goes through gPlatform, whose keyboard state
 * TypeOnUIDemoKeyboard changes and the platform interface reports.
 */
#include "Tools/UI/UIDemoScripts.h"

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Input/FrameTouches.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/PlatformServices/PlatformServices.h"

#include <cstdio>

namespace
{
// ---- The demo's assembly: a logging pointer handler ----

struct EventLogger : RovedEngine::UI::UIBehaviour
{
    void Note(const char* what)
    {
        UIDemoEventLog().push_back(std::string(what) + " " + ri2var::StringToUTF8(get_gameObject()->get_name()));
    }
    void OnPointerEnter(RovedEngine::UI::PointerEventData*) { Note("enter"); }
    void OnPointerDown(RovedEngine::UI::PointerEventData*) { Note("down"); }
    void OnPointerUp(RovedEngine::UI::PointerEventData*) { Note("up"); }
    void OnPointerClick(RovedEngine::UI::PointerEventData*) { Note("click"); }
    void OnPointerExit(RovedEngine::UI::PointerEventData*) { Note("exit"); }

    static void Describe(ri2var::ClassBuilder<EventLogger>& c)
    {
        using Self = EventLogger;
        using namespace RovedEngine::UI;
        // Each pointer interface here is paired with the method of the same name listed below it;
        // a handler added to the class needs both entries.
        c.Name("RovedUIDemo", "EventLogger")
            .Parent<UIBehaviour>()
            .Implements<IPointerEnterHandler>()
            .Implements<IPointerDownHandler>()
            .Implements<IPointerUpHandler>()
            .Implements<IPointerClickHandler>()
            .Implements<IPointerExitHandler>()
            .RI2VAR_METHOD(OnPointerEnter)
            .RI2VAR_METHOD(OnPointerDown)
            .RI2VAR_METHOD(OnPointerUp)
            .RI2VAR_METHOD(OnPointerClick)
            .RI2VAR_METHOD(OnPointerExit);
    }
};

// The listener of a control's events, noting each under its object's name.
struct ControlLogger : RovedEngine::UI::UIBehaviour
{
    void Note(const std::string& what, const std::string& after = "")
    {
        // The name is that of the logger's own object, not of the control it listens to, so the
        // two should share one object. The text in after brings its own leading space: "slider",
        // "Speed" and " 0.50" give "slider Speed 0.50".
        UIDemoEventLog().push_back(what + " " + ri2var::StringToUTF8(get_gameObject()->get_name()) + after);
    }
    static std::string Number(float value)
    {
        // Two decimals round the value, so 0.456 becomes "0.46". snprintf stays within the 32
        // bytes, so a huge value is cut to 31 characters.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(value));
        return text;
    }
    void OnClicked() { Note("clicked"); }
    void OnToggled(bool on) { Note("toggle", on ? " on" : " off"); }
    void OnSlider(float value) { Note("slider", " " + Number(value)); }
    void OnScrollbar(float value) { Note("scrollbar", " " + Number(value)); }
    void OnScrollView(RovedEngine::Vector2 position)
    {
        Note("scrollview", " " + Number(position.x) + "," + Number(position.y));
    }
    void OnDropdown(int32_t value) { Note("dropdown", " " + std::to_string(value)); }
    void OnEndEdit(System::String* text) { Note("end edit", " \"" + ri2var::StringToUTF8(text) + "\""); }

    static void Describe(ri2var::ClassBuilder<ControlLogger>& c)
    {
        using Self = ControlLogger;
        c.Name("RovedUIDemo", "ControlLogger")
            .Parent<RovedEngine::UI::UIBehaviour>()
            .RI2VAR_METHOD(OnClicked)
            .RI2VAR_METHOD(OnToggled)
            .RI2VAR_METHOD(OnSlider)
            .RI2VAR_METHOD(OnScrollbar)
            .RI2VAR_METHOD(OnScrollView)
            .RI2VAR_METHOD(OnDropdown)
            .RI2VAR_METHOD(OnEndEdit);
    }
};

void DescribeDemoAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<EventLogger>();
    assembly.Add<ControlLogger>();
}

// Used twice, in the definition that is registered and in the names handed to MonoManager, so the
// two stay the same.
constexpr const char kDemoAssemblyName[] = "RovedUIDemo.dll";
const ri2var::AssemblyDefinition kDemoAssembly{kDemoAssemblyName, &DescribeDemoAssembly};

// ---- The touches, the keyboard and the clock ----

// The shell's one touch keyboard, as its keyboard delegate keeps it.
class DemoPlatform : public IPlatformServices
{
public:
    std::string keyboardText;
    bool keyboardActive = false;
    bool keyboardDone = false;

    // Opening starts a new session: the given text replaces whatever was typed before, and done is
    // cleared so that the last session's result isn't taken for this one's.
    void ShowKeyboard(const TouchScreenKeyboardRecord& options) override
    {
        keyboardText = options.text;
        keyboardActive = true;
        keyboardDone = false;
    }
    std::string GetKeyboardText() override { return keyboardText; }
    void SetKeyboardText(const std::string& value) override { keyboardText = value; }
    bool IsKeyboardActive() override { return keyboardActive; }
    void SetKeyboardActive(bool value) override { keyboardActive = value; }
    bool IsKeyboardDone() override { return keyboardDone; }
};

DemoPlatform gPlatform;
// Simulated seconds. RunUIDemoScriptFrame is what moves it, so the scripts' time doesn't depend on
// how long the work really takes.
double gClock = 100.0;
// Null until StartUIDemoScripts has run, which makes it the started flag as well.
TimeManager* gTime = nullptr;
DelayedCallManager* gCalls = nullptr;

double DemoClock()
{
    return gClock;
}

template <class T> T* CreateManager(int32_t classID, int slot)
{
    auto* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(slot, manager);
    return manager;
}
} // namespace

void StartUIDemoScripts(const std::vector<const ri2var::AssemblyDefinition*>& extraAssemblies)
{
    // A second call returns at once, and its extra assemblies are not registered.
    if (gTime != nullptr)
        return;
    static const char* const kArguments[] = {"roved-ui-demo"};
    StartScriptingRuntime("Managed", "Managed", 1, kArguments);
    ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly);
    ri2var::RegisterAssembly(kDemoAssembly);
    for (const ri2var::AssemblyDefinition* assembly : extraAssemblies)
        ri2var::RegisterAssembly(*assembly);
    // Script components answer the engine's messages (the class initializers
    // usually set that up already: the table is only rebuilt when they did not).
    MessageDispatchTable& table = GetMessageDispatchTable();
    // The count is tested first so that the handlers are looked up only when the table reaches
    // MonoBehaviour's ID.
    if (table.GetClassCount() <= ClassID::MonoBehaviour ||
        table.GetClassHandlers(ClassID::MonoBehaviour).defaultHandler != &MonoBehaviour::HandleNotifyMessage)
    {
        InitializeMonoBehaviourClass();
        BuildMessageDispatchTable();
    }

    gTime = CreateManager<TimeManager>(ClassID::TimeManager, kTimeManagerSlot);
    // The clock goes in before the reset, so the time manager is reset with the demo's clock
    // already in place.
    gTime->SetMonotonicClock(&DemoClock);
    gTime->ResetTime(true);
    gCalls = CreateManager<DelayedCallManager>(ClassID::DelayedCallManager, kDelayedCallManagerSlot);
    auto* scripts = CreateManager<MonoManager>(ClassID::MonoManager, kMonoManagerSlot);
    // The names repeat the assemblies registered above, in the same order; one added above needs
    // its file name here too.
    std::vector<EngineString> names{EngineString(RovedEngine::UI::kUIAssemblyName), EngineString(kDemoAssemblyName)};
    for (const ri2var::AssemblyDefinition* assembly : extraAssemblies)
        names.emplace_back(assembly->fileName);
    scripts->SetAssemblyNames(std::move(names));
    scripts->AwakeAfterLoad(kAwakeFromCode);
    SetPlatformServices(&gPlatform);
}

bool UIDemoScriptsStarted()
{
    return gTime != nullptr;
}

MonoBehaviour* AddUIDemoScript(GameObject& gameObject, ri2var::Class* klass)
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The class is bound before the component is added, since adding it to an active object
    // awakens it at once.
    behaviour->SetScriptClass(klass);
    gameObject.AddComponentInternal(behaviour);
    return behaviour;
}

void* UIDemoScriptInstance(MonoBehaviour& behaviour)
{
    return behaviour.GetInstance();
}

void AddUIDemoEventLogger(GameObject& gameObject)
{
    AddUIDemoScript(gameObject, ri2var::ClassOf<EventLogger>());
}

void LogUIDemoClicks(GameObject& gameObject, RovedEngine::UI::Button& button)
{
    // Each call adds a further logger component with a listener of its own, so calling this twice
    // for a button notes its clicks twice.
    auto* logger = AddUIDemoComponent<ControlLogger>(gameObject);
    button.get_onClick()->AddListener(ri2var::MakeDelegate<RovedEngine::EventCallback, &ControlLogger::OnClicked>(logger));
}

void LogUIDemoToggles(GameObject& gameObject, RovedEngine::UI::Toggle& toggle)
{
    auto* logger = AddUIDemoComponent<ControlLogger>(gameObject);
    toggle.onValueChanged->AddListener(
        ri2var::MakeDelegate<RovedEngine::EventCallbackN<bool>, &ControlLogger::OnToggled>(logger));
}

namespace
{
// Callback and Method are named by the caller while Event is deduced from the argument, which is
// why it stands last. Method's parameter must match the event's: float for a slider, int32_t for a
// drop-down.
template <class Callback, auto Method, class Event>
void Listen(GameObject& gameObject, Event* event)
{
    auto* logger = AddUIDemoComponent<ControlLogger>(gameObject);
    event->AddListener(ri2var::MakeDelegate<Callback, Method>(logger));
}
} // namespace

void LogUIDemoSlider(GameObject& gameObject, RovedEngine::UI::Slider& slider)
{
    Listen<RovedEngine::EventCallbackN<float>, &ControlLogger::OnSlider>(
        gameObject, slider.get_onValueChanged());
}

void LogUIDemoScrollbar(GameObject& gameObject, RovedEngine::UI::Scrollbar& scrollbar)
{
    Listen<RovedEngine::EventCallbackN<float>, &ControlLogger::OnScrollbar>(
        gameObject, scrollbar.get_onValueChanged());
}

void LogUIDemoScrollView(GameObject& gameObject, RovedEngine::UI::ScrollRect& scrollView)
{
    Listen<RovedEngine::EventCallbackN<RovedEngine::Vector2>,
           &ControlLogger::OnScrollView>(gameObject, scrollView.get_onValueChanged());
}

void LogUIDemoDropdown(GameObject& gameObject, RovedEngine::UI::Dropdown& dropdown)
{
    Listen<RovedEngine::EventCallbackN<int32_t>, &ControlLogger::OnDropdown>(
        gameObject, dropdown.get_onValueChanged());
}

void LogUIDemoInputField(GameObject& gameObject, RovedEngine::UI::InputField& field)
{
    Listen<RovedEngine::EventCallbackN<System::String*>, &ControlLogger::OnEndEdit>(
        gameObject, field.get_onEndEdit());
}

bool TypeOnUIDemoKeyboard(const std::string& text)
{
    if (!gPlatform.keyboardActive)
        return false;
    // Nothing is notified here: the platform's getters just answer differently from now on, with
    // the new text, done and not active.
    gPlatform.keyboardText = text;
    gPlatform.keyboardDone = true;
    gPlatform.keyboardActive = false;
    return true;
}

std::vector<std::string>& UIDemoEventLog()
{
    // Built on first use and shared by reference. The loggers only append, so a caller wanting the
    // lines of one action has to clear the list or remember its size.
    static std::vector<std::string> log;
    return log;
}

void SetUIDemoTouches(const std::vector<RovedEngine::Touch>& touches)
{
    // The cast below hands the touches over as records without converting them, so the two types
    // must keep the same layout, not just the same size.
    static_assert(sizeof(RovedEngine::Touch) == sizeof(FrameTouchRecord));
    SetFrameTouches(reinterpret_cast<const FrameTouchRecord*>(touches.data()), int32_t(touches.size()));
}

RovedEngine::Touch UIDemoTouch(int32_t id, float x, float y, int32_t phase)
{
    RovedEngine::Touch touch{};
    touch.m_TouchId = id;
    touch.m_Position = RovedEngine::Vector2{x, y};
    touch.m_RawPosition = touch.m_Position;
    touch.m_Phase = phase;
    touch.m_TapCount = 1;
    return touch;
}

void RunUIDemoScriptFrame(double seconds)
{
    // The clock moves before the time manager updates, so this frame's scripts see the new time: a
    // first step of 0.02 takes it from 100 to 100.02.
    gClock += seconds;
    gTime->Update();
    gCalls->Update(DelayedCallMode::EarlyPass);
    // StepFixedTime decides whether another fixed step is due, so a frame may run none or several;
    // each runs its behaviours before its delayed calls.
    while (gTime->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        gCalls->Update(DelayedCallMode::FixedStepPass);
    }
    GetBehaviourManager().Update();
    gCalls->Update(DelayedCallMode::UpdatePass);
    GetLateBehaviourManager().Update();
    gCalls->Update(DelayedCallMode::UpdatePass);
    gCalls->Update(DelayedCallMode::EndOfFramePass);
}

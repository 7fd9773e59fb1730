/*
 * Measures the frame rate and memory use and shows them, beside a collected log, in an overlay
 * menu that steps through its pages. DebugPrint refreshes its figures in Update and turns them
 * into text only when asked; callers reach it through GetInstance and need no reference of their
 * own. DebugMenu pulls that text from coroutines: ChangeMode hides the panels, stops the page that
 * was running and starts the coroutine of the new one. The Describe functions register the fields
 * and methods with the managed runtime.
 */
#include "Game/ADV/UILib/DebugTools.h"

#include "External/ManagedRuntime/StringBuilder.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/UILib/Localize.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Managed/Engine/Graphics/SystemInfo.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Player/Application.h"

#include <cstdio>

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
namespace
{
constexpr float kBytesPerMegabyte = 1024.0f * 1024.0f;

// One decimal is kept, rounded: 59.96 becomes "60.0". The buffer is ample for frame rates and
// megabyte counts, and snprintf would cut a longer number short rather than write past the end.
String* NumberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(value));
    return Str(text);
}

// Goes through ToolKit::Exists so that one panel that is not there does not keep the others from
// being switched.
void SetActive(RovedEngine::GameObject* gameObject, bool active)
{
    if (ToolKit::Exists(gameObject))
        gameObject->SetActive(active);
}
} // namespace

// ---- DebugPrint ----

void DebugPrint::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    logs = New<System::Collections::Generic::List<String*>>();
}

// The static pointer can outlast the component it points to, for instance after a scene change, so
// it is tested with ToolKit::Exists and not just against null. While no instance exists, every
// call repeats the scene search, and that includes every logged line.
DebugPrint* DebugPrint::GetInstance()
{
    if (!ToolKit::Exists(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<DebugPrint>();
    return s_Instance;
}

void DebugPrint::Log(System::Object* message)
{
    if (DebugPrint* instance = GetInstance())
        instance->AddLog(As<String>(message));
}

// Keeps the exception's message alone, without type or stack trace. A null exception still adds an
// entry, so the log shows that something was reported.
void DebugPrint::LogException(System::Exception* exception)
{
    if (DebugPrint* instance = GetInstance())
        instance->AddLog(exception != nullptr ? exception->get_Message() : nullptr);
}

String* DebugPrint::GetLogText()
{
    DebugPrint* instance = GetInstance();
    if (instance == nullptr)
        return StringEmpty();
    auto* builder = New<System::Text::StringBuilder>();
    // Joins the lines in the order they were logged. The whole log is rebuilt on each call, so the
    // cost grows with the number of lines.
    for (String* line : *instance->logs)
        builder->Append(line)->Append(Str(kLineSeparator));
    return builder->ToString();
}

// Hands out the live list, not a copy: a caller that changes it changes the log. Without an
// instance the result is null, unlike GetLogText, which returns an empty string.
System::Collections::Generic::List<String*>* DebugPrint::GetLogList()
{
    DebugPrint* instance = GetInstance();
    return instance != nullptr ? instance->logs : nullptr;
}

// Ends in its own line break, so the frame rate that GetDebugInfoText puts behind it starts on a
// new line.
String* DebugPrint::get_HeaderText()
{
    return Str("Debug information\n");
}

// Without an instance the header stands alone, so the information page still has a text to show.
String* DebugPrint::GetDebugInfoText()
{
    DebugPrint* instance = GetInstance();
    if (instance == nullptr)
        return get_HeaderText();
    return Concat({get_HeaderText(), instance->GetFpsText(), instance->GetMemoryText()});
}

String* DebugPrint::GetFpsText()
{
    return Concat({Str("Frame rate: "), NumberText(frameRate), Str(kLineSeparator)});
}

// The two device sizes are whole megabytes already and are printed as integers; the other four
// were converted by UpdateMemory and get one decimal.
String* DebugPrint::GetMemoryText()
{
    return Concat({Str("System memory: "), ToText(systemMemory), Str(" MB, graphics memory: "),
                   ToText(graphicsMemory), Str(" MB\nManaged heap in use: "), NumberText(managedTotal),
                   Str(" MB, engine heap used: "), NumberText(usedHeap), Str(" MB\nManaged heap size: "),
                   NumberText(managedHeap), Str(" MB, managed heap used: "), NumberText(managedUsed), Str(" MB"),
                   Str(kLineSeparator)});
}

// The first component to arrive keeps the slot. A second one in the scene does not replace it,
// though its own Update goes on measuring.
void DebugPrint::Awake()
{
    if (!ToolKit::Exists(s_Instance))
        s_Instance = this;
}

void DebugPrint::Start()
{
    // The clock counts from the start of the application, so the window has to begin here. With
    // windowStart left at 0, a component starting after 20 seconds would report 1 frame / 20 s =
    // 0.05 as its first rate.
    windowStart = RovedEngine::Time::get_realtimeSinceStartup();
    RovedEngine::Debug::Log(Str("DebugPrint: measuring the frame rate and memory"));
}

void DebugPrint::Update()
{
    UpdateFrameRate();
    UpdateMemory();
}

// Averages over windows of at least one second and leaves frameRate unchanged in between, so it
// stays 0 until the first window closes. Real time is used, so a changed time scale does not
// distort the result.
void DebugPrint::UpdateFrameRate()
{
    ++frames;
    const float now = RovedEngine::Time::get_realtimeSinceStartup();
    const float elapsed = now - windowStart;
    if (elapsed < 1.0f)
        return;
    // Divides by the time that really passed, not by 1: 75 frames in 1.25 s give 60. The count and
    // the start are then reset together, since each window needs both to begin at the same moment.
    frameRate = float(frames) / elapsed;
    windowStart = now;
    frames = 0;
}

void DebugPrint::UpdateMemory()
{
    systemMemory = RovedEngine::SystemInfo::get_systemMemorySize();
    graphicsMemory = RovedEngine::SystemInfo::get_graphicsMemorySize();
    // Passing false reads the total without forcing a garbage collection first; with true, each
    // frame would pay for one.
    managedTotal = float(System::GC::GetTotalMemory(false)) / kBytesPerMegabyte;
    usedHeap = float(RovedEngine::Profiler::get_usedHeapSize()) / kBytesPerMegabyte;
    managedHeap = float(RovedEngine::Profiler::GetMonoHeapSize()) / kBytesPerMegabyte;
    managedUsed = float(RovedEngine::Profiler::GetMonoUsedSize()) / kBytesPerMegabyte;
}

// All fields are marked as not serialized because they hold measurements of the current run, which
// have no place in a saved scene. Awake, Start and Update are registered by name for the engine to
// call.
void DebugPrint::Describe(ClassBuilder<DebugPrint>& c)
{
    using Self = DebugPrint;
    c.Name("Zurad", "DebugPrint")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/DebugPrint")
        .RI2VAR_FIELD(logs, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(windowStart, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(frames, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(frameRate, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(systemMemory, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(graphicsMemory, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(usedHeap, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(managedTotal, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(managedHeap, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(managedUsed, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetInstance)
        .RI2VAR_METHOD(Log)
        .RI2VAR_METHOD(LogWarning)
        .RI2VAR_METHOD(LogError)
        .RI2VAR_METHOD(LogException)
        .RI2VAR_METHOD(AddLog)
        .RI2VAR_METHOD(GetLogText)
        .RI2VAR_METHOD(GetLogList)
        .RI2VAR_METHOD(GetDebugInfoText)
        .RI2VAR_METHOD(get_HeaderText)
        .RI2VAR_METHOD(GetFpsText)
        .RI2VAR_METHOD(GetMemoryText)
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- DebugMenu ----

void DebugMenu::Start()
{
    // Hides the whole menu outside debug builds. The panels are closed in either case, so pages
    // left open in the scene do not show at startup.
    if (!RovedEngine::Debug::get_isDebugBuild())
        SetActive(root, false);
    HidePanels();
}

// Each tap moves one page on. From Commands it asks for 3 + 1 = 4, which ChangeMode turns into 0,
// so the cycle is Off, Info, Log, Commands, Off.
void DebugMenu::OnTapChangeMode()
{
    if (RovedEngine::Debug::get_isDebugBuild())
        ChangeMode(this->mode + 1);
}

void DebugMenu::ChangeMode(int32_t mode)
{
    if (mode == this->mode)
        return;
    this->mode = mode < 4 ? mode : 0;
    // Both steps must come before the new page starts. Hiding later would close the panel that the
    // new coroutine has just opened, and without the stop CoInfo would keep refreshing its text
    // behind the other pages.
    HidePanels();
    StopAllCoroutines();
    switch (DebugMenuMode(this->mode))
    {
    case DebugMenuMode::Info:
        StartCoroutine(CoInfo());
        break;
    case DebugMenuMode::Log:
        StartCoroutine(CoLog());
        break;
    case DebugMenuMode::Commands:
        StartCoroutine(CoCommands());
        break;
    default:
        break;
    }
}

void DebugMenu::HidePanels()
{
    SetActive(titleArea, false);
    SetActive(infoPanel, false);
    SetActive(logPanel, false);
    SetActive(commandPanel, false);
}

// The name of the enum member is itself the localization key, so renaming a LanguageSystemText
// member also changes the key that is looked up.
void DebugMenu::ShowTitle(int32_t systemText)
{
    SetActive(titleArea, true);
    Ref<Localize>(title)->set_Key(System::EnumToString(LanguageSystemText(systemText)));
}

// Never finishes by itself: it rewrites the text once per frame until ChangeMode stops all
// coroutines.
Coroutine DebugMenu::CoInfo()
{
    ShowTitle(int32_t(LanguageSystemText::DebugInfoTitle));
    SetActive(infoPanel, true);
    while (true)
    {
        CallVirtual<&RovedEngine::UI::Text::set_text>(Ref<RovedEngine::UI::Text>(infoText).Get(),
                                                      DebugPrint::GetDebugInfoText());
        co_yield nullptr;
    }
}

// Reads the log once, when the page opens. Lines logged while it is showing appear only after the
// page is opened again.
Coroutine DebugMenu::CoLog()
{
    ShowTitle(int32_t(LanguageSystemText::DebugLogTitle));
    SetActive(logPanel, true);
    Ref<RovedEngine::UI::Text> text = logText;
    CallVirtual<&RovedEngine::UI::Text::set_text>(
        text.Get(), Concat({CallVirtual<&RovedEngine::UI::Text::get_text>(text.Get()), DebugPrint::GetLogText()}));
    co_return;
}

// The page has no text to refresh, so the coroutine ends as soon as the panel is visible.
Coroutine DebugMenu::CoCommands()
{
    ShowTitle(int32_t(LanguageSystemText::DebugCommandTitle));
    SetActive(commandPanel, true);
    co_return;
}

// The command text becomes the subject of the error sentence, so callers pass a phrase such as
// "clearing all data".
bool DebugMenu::IsAllowed(const char* command)
{
    if (RovedEngine::Debug::get_isDebugBuild())
        return true;
    RovedEngine::Debug::LogError(Concat({Str("DebugMenu: "), Str(command), Str(" is refused outside debug builds")}));
    return false;
}

void DebugMenu::OnTapClearAllData()
{
    if (!IsAllowed("clearing all data"))
        return;
    // The order matters: the message goes out while the preferences still exist, and quitting
    // comes last, after everything has been deleted.
    ToolKit::SendMessage(messageTarget, Str(kClearAllDataMessage), false);
    RovedEngine::PlayerPrefs::DeleteAll();
    RovedEngine::Application::Quit();
}

void DebugMenu::OnTapDeleteCache()
{
    if (!IsAllowed("deleting the download cache"))
        return;
    AssetFileManager::DeleteCacheFileAll();
}

void DebugMenu::OnTapChangeLanguage()
{
    LanguageManager* manager = LanguageManager::get_Instance();
    if (manager == nullptr)
        return;
    StringList* languages = manager->get_Languages();
    const int32_t count = languages->get_Count();
    // An empty list has to leave here, because the remainder below would divide by zero.
    if (count == 0)
        return;
    // Stays -1 when the current language is not in the list, and (-1 + 1) % count then selects the
    // first one. With three languages, index 2 leads to 3 % 3 = 0, back to the start.
    int32_t current = -1;
    for (int32_t i = 0; i < count && current < 0; ++i)
        if (TextEquals(languages->get_Item(i), manager->get_CurrentLanguage()))
            current = i;
    manager->set_CurrentLanguage(languages->get_Item((current + 1) % count));
}

// Panels and texts are assigned in the scene, so they are serialized; the FormerlySerializedAs
// names let scenes saved with the underscored names keep their references. The current mode is
// run-time state and is not saved.
void DebugMenu::Describe(ClassBuilder<DebugMenu>& c)
{
    using Self = DebugMenu;
    c.Name("Zurad", "DebugMenu")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/DebugMenu")
        .RI2VAR_FIELD(root, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_root")
        .RI2VAR_FIELD(titleArea, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_titleArea")
        .RI2VAR_FIELD(title, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_title")
        .RI2VAR_FIELD(infoPanel, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_infoPanel")
        .RI2VAR_FIELD(infoText, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_infoText")
        .RI2VAR_FIELD(logPanel, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_logPanel")
        .RI2VAR_FIELD(logText, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_logText")
        .RI2VAR_FIELD(commandPanel, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_commandPanel")
        .RI2VAR_FIELD(messageTarget, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_messageTarget")
        .RI2VAR_FIELD(mode, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(get_Mode)
        .RI2VAR_METHOD(OnTapChangeMode)
        .RI2VAR_METHOD(ChangeMode)
        .RI2VAR_METHOD(OnTapClearAllData)
        .RI2VAR_METHOD(OnTapDeleteCache)
        .RI2VAR_METHOD(OnTapChangeLanguage)
        .RI2VAR_METHOD(CoInfo, kMethodPrivate)
        .RI2VAR_METHOD(CoLog, kMethodPrivate)
        .RI2VAR_METHOD(CoCommands, kMethodPrivate);
}

// ---- DebugPauseEditor ----

void DebugPauseEditor::Describe(ClassBuilder<DebugPauseEditor>& c)
{
    using Self = DebugPauseEditor;
    // The range keeps the inspector from setting a time scale of exactly 0. The constructor is
    // registered so that a new component starts at 1.
    c.Name("Zurad", "DebugPauseEditor")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/System UI/DebugPauseEditor")
        .RI2VAR_FIELD(isEnable, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isEnable")
        .RI2VAR_FIELD(timeScale, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::InspectorRangeAttribute>(0.00001f, 10.0f)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_timeScale")
        .Constructor<&Self::Ctor>();
}
} // namespace Zurad

#pragma once

// Development helpers on the device: a log that code may add lines to, beside the
// frame rate and memory figures measured every frame, and an overlay menu that
// cycles through an information page, a log page and a command page (wipe the
// saved data, delete the download cache, switch the language). The menu and its
// data-wiping commands work only in debug builds.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct Localize;

// ---- DebugPrint ----

struct DebugPrint : RovedEngine::MonoBehaviour
{
    System::Collections::Generic::List<String*>* logs;
    float windowStart;
    int32_t frames;
    float frameRate;
    int32_t systemMemory;
    int32_t graphicsMemory;
    float usedHeap;
    float managedTotal;
    float managedHeap;
    float managedUsed;

    static inline DebugPrint* s_Instance; // static storage: seen by the collector

    static constexpr const char kLineSeparator[] = "\n";

    void Ctor();
    // The stored instance, else the first in the scene (stored); null without one.
    static DebugPrint* GetInstance();

    // Lines added to the instance's log (a message that is no string adds an
    // empty entry); without an instance nothing is kept.
    static void Log(System::Object* message);
    static void LogWarning(System::Object* message) { Log(message); }
    static void LogError(System::Object* message) { Log(message); }
    static void LogException(System::Exception* exception);
    void AddLog(String* message) { logs->Add(message); }

    // Every log line, each followed by the line separator.
    static String* GetLogText();
    static System::Collections::Generic::List<String*>* GetLogList();
    static String* GetDebugInfoText();
    static String* get_HeaderText();
    String* GetFpsText();
    String* GetMemoryText();

    float get_FrameRate() { return frameRate; }
    int32_t get_SystemMemory() { return systemMemory; }
    float get_ManagedTotal() { return managedTotal; }

    void Awake();
    void Start();
    void Update();

    static void Describe(ri2var::ClassBuilder<DebugPrint>& c);

private:
    void UpdateFrameRate();
    void UpdateMemory();
};

// ---- DebugMenu ----

enum class DebugMenuMode : int32_t
{
    Off = 0,
    Info = 1,
    Log = 2,
    Commands = 3,
};

struct DebugMenu : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* root;
    RovedEngine::GameObject* titleArea;
    Localize* title;
    RovedEngine::GameObject* infoPanel;
    RovedEngine::UI::Text* infoText;
    RovedEngine::GameObject* logPanel;
    RovedEngine::UI::Text* logText;
    RovedEngine::GameObject* commandPanel;
    RovedEngine::GameObject* messageTarget;
    int32_t mode;

    // Sent to the message target before the data is wiped, so that the game can
    // wipe its own.
    static constexpr const char kClearAllDataMessage[] = "OnDeleteAllSaveDataAndQuit";

    void Start();
    int32_t get_Mode() { return mode; }
    void OnTapChangeMode();
    // Modes past the last wrap to off; the same mode again changes nothing.
    void ChangeMode(int32_t mode);
    void OnTapClearAllData();
    void OnTapDeleteCache();
    void OnTapChangeLanguage();

    ri2var::Coroutine CoInfo();
    ri2var::Coroutine CoLog();
    ri2var::Coroutine CoCommands();

    static void Describe(ri2var::ClassBuilder<DebugMenu>& c);

private:
    void HidePanels();
    void ShowTitle(int32_t systemText);
    // Outside debug builds the data-wiping commands are refused (with an error).
    bool IsAllowed(const char* command);
};

// ---- DebugPauseEditor ----

// Settings the editor's pause helper keeps in a scene; nothing reads them at run time.
struct DebugPauseEditor : RovedEngine::MonoBehaviour
{
    bool isEnable;
    float timeScale;

    void Ctor()
    {
        RovedEngine::MonoBehaviour::Ctor();
        timeScale = 1.0f;
    }
    static void Describe(ri2var::ClassBuilder<DebugPauseEditor>& c);
};
} // namespace Zurad

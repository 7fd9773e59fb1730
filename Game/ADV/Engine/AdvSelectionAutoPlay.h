#pragma once

// Optional components that act in the player's place after a delay: automatic
// play takes choices and releases the commands that wait for input; the time
// limit takes a fixed choice when the player has not chosen in time.

#include "External/ManagedRuntime/Text.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <span>

namespace Zurad
{
struct AdvCommand;
struct AdvEngine;
struct AdvScenarioPageData;
struct AdvScenarioPlayer;
struct AdvSelectionManager;

enum class AdvSelectionAutomaticType : int32_t
{
    Random = 0,
    InOrder = 1,
};
std::span<const System::EnumMember> EnumMembers(AdvSelectionAutomaticType);
void Describe(ri2var::ClassBuilder<AdvSelectionAutomaticType>& c);

// Which waiting commands automatic play releases besides wait-for-tap and
// send-message commands.
enum class AdvSelectionAutomaticSkip : int32_t
{
    Text = 1,  // text lines whose voice still plays
    Movie = 2, // movies
};
std::span<const System::EnumMember> EnumMembers(AdvSelectionAutomaticSkip);
void Describe(ri2var::ClassBuilder<AdvSelectionAutomaticSkip>& c);

using AdvPageIndexTable = System::Collections::Generic::Dictionary<AdvScenarioPageData*, int32_t>;

struct AdvSelectionAutomatic : RovedEngine::MonoBehaviour
{
    AdvSelectionAutomaticType _selectionType;
    bool _disable;
    int32_t _skipFlags;
    AdvEngine* _engine;
    float _waitTime;
    float _time;
    bool _clearOnEndScenario;
    AdvPageIndexTable* pageIndices;

    // Sent with the command to the scenario's message target, which ends the
    // send-message command's wait.
    static constexpr const char* kSendMessageMethod = "OnAutomaticPlay";

    void Ctor();
    AdvEngine* get_Engine();
    bool get_Disable() { return _disable; }
    void set_Disable(bool value) { _disable = value; }
    AdvSelectionAutomaticType get_SelectionType() { return _selectionType; }
    void set_SelectionType(AdvSelectionAutomaticType type) { _selectionType = type; }
    int32_t get_SkipFlags() { return _skipFlags; }
    void set_SkipFlags(int32_t flags) { _skipFlags = flags; }
    float get_WaitTime() { return _waitTime; }
    void set_WaitTime(float seconds) { _waitTime = seconds; }
    bool get_ClearOnEndScenario() { return _clearOnEndScenario; }
    void set_ClearOnEndScenario(bool value) { _clearOnEndScenario = value; }
    AdvPageIndexTable* get_PageIndices() { return pageIndices; }

    // Listens to the selection manager and the scenario player.
    void Start();
    void OnBeginWaitingSelection(AdvSelectionManager* manager);
    void OnUpdateWaitingSelection(AdvSelectionManager* manager);
    void OnBeginCommand(AdvCommand* command);
    void OnUpdateWaitingCommand(AdvCommand* command);
    void OnEndScenario(AdvScenarioPlayer* player);

    // The choice to take on the current page: its first on the first visit, the
    // next on each later one, the last from then on.
    int32_t NextInOrderIndex(AdvSelectionManager* manager);
    bool IsReleasedCommand(AdvCommand* command);
    void ReleaseCommand(AdvCommand* command);
    // Counts this frame; true once the wait has lasted its time.
    bool CountTime();

    static void Describe(ri2var::ClassBuilder<AdvSelectionAutomatic>& c);
};

struct AdvSelectionTimeLimit : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    float _limitTime;
    int32_t _index;
    float _time;
    // The limit was reached in this wait; a bad index is reported once.
    bool _isTimeUp;

    void Ctor();
    AdvEngine* get_Engine();
    float get_LimitTime() { return _limitTime; }
    void set_LimitTime(float seconds) { _limitTime = seconds; }
    int32_t get_Index() { return _index; }
    void set_Index(int32_t index) { _index = index; }
    // Seconds waited in this wait (negative before its first update).
    float get_Time() { return _time; }

    void Start();
    void OnBeginWaitingSelection(AdvSelectionManager* manager);
    void OnUpdateWaitingSelection(AdvSelectionManager* manager);

    static void Describe(ri2var::ClassBuilder<AdvSelectionTimeLimit>& c);
};
} // namespace Zurad

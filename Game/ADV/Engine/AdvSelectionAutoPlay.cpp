/*
 * Two optional components answer in the player's place: one picks choices and releases waiting
 * commands after a delay, the other takes a fixed choice when a time limit runs out. In Start both
 * subscribe to the selection manager, and the automatic one also to the scenario player's command
 * events. Begin events restart a component's timer and update events advance it, so no time is
 * counted between waits. If Start finds no engine, nothing is subscribed and the component stays
 * idle.
 */
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Utilities/Random.h"

#include <array>

using namespace ri2var;

namespace Zurad
{
namespace AutoPlayDetail
{
constexpr std::array<System::EnumMember, 2> kTypes{{{u"Random", 0}, {u"InOrder", 1}}};
// The values are bits and can be combined: 3 skips both text and movies.
constexpr std::array<System::EnumMember, 2> kSkips{{{u"Text", 1}, {u"Movie", 2}}};

using SelectionCallback = RovedEngine::EventCallbackN<AdvSelectionManager*>;
using CommandCallback = RovedEngine::EventCallbackN<AdvCommand*>;
using PlayerCallback = RovedEngine::EventCallbackN<AdvScenarioPlayer*>;

// The factory index of a command class: commands are told apart by the keyword
// they were made for, so a project's own creator of a keyword stands in for it.
constexpr int IndexOfClass(std::string_view className)
{
    // Evaluated at compile time for the constants below, so telling commands apart at run time is
    // a plain integer comparison.
    for (const auto& command : AdvVocabulary::kCommands)
        if (command.className == className)
            return command.index;
    return -1;
}
constexpr int kWaitInputIndex = IndexOfClass("AdvCommandWaitInput");
constexpr int kSendMessageIndex = IndexOfClass("AdvCommandSendMessage");
constexpr int kMovieIndex = IndexOfClass("AdvCommandMovie");
constexpr int kCharacterIndex = IndexOfClass("AdvCommandCharacter");
constexpr int kTextIndex = IndexOfClass("AdvCommandText");
// A class name missing from the vocabulary gives -1 and stops the build here, instead of leaving a
// comparison that silently fails to match at run time.
static_assert(kWaitInputIndex >= 0 && kSendMessageIndex >= 0 && kMovieIndex >= 0 && kCharacterIndex >= 0 &&
              kTextIndex >= 0);

bool HasFlag(int32_t flags, AdvSelectionAutomaticSkip flag)
{
    return (flags & int32_t(flag)) != 0;
}

// The wait restarts at minus this frame's time: the wait's first update brings it to 0.
float WaitStartTime()
{
    // With a frame time of 0.02 the timer starts at -0.02 and the update in the same frame brings
    // it to 0, so the frame before the wait is not counted.
    return -RovedEngine::Time::get_deltaTime();
}

AdvEngine* FindEngine(AdvEngine*& cache)
{
    // The cache is the caller's own field, passed by reference, so the scene is searched only
    // until an engine is found.
    if (cache == nullptr)
        cache = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return cache;
}

// Both helpers follow the selection wait: its start and each of its frames.
template <class Listener> void ListenToSelectionWait(ri2var::Ref<AdvSelectionManager> selection, Listener* listener)
{
    // The listener type must have both handlers under these names, as they are bound at compile
    // time.
    selection->get_OnBeginWaitInput()->AddListener(
        MakeDelegate<SelectionCallback, &Listener::OnBeginWaitingSelection>(listener));
    selection->get_OnUpdateWaitInput()->AddListener(
        MakeDelegate<SelectionCallback, &Listener::OnUpdateWaitingSelection>(listener));
}
} // namespace AutoPlayDetail

std::span<const System::EnumMember> EnumMembers(AdvSelectionAutomaticType)
{
    return AutoPlayDetail::kTypes;
}

void Describe(ClassBuilder<AdvSelectionAutomaticType>& c)
{
    // The registered name differs from the C++ name. AdvSelectionAutomatic registers this type as
    // nested within itself.
    c.Name("Zurad", "SelectionType");
}

std::span<const System::EnumMember> EnumMembers(AdvSelectionAutomaticSkip)
{
    return AutoPlayDetail::kSkips;
}

void Describe(ClassBuilder<AdvSelectionAutomaticSkip>& c)
{
    c.Name("Zurad", "SkipFlags");
}

// ---- Automatic play ----

void AdvSelectionAutomatic::Ctor()
{
    MonoBehaviour::Ctor();
    // Seconds to wait, used for choices and commands alike.
    _waitTime = 1.0f;
    _clearOnEndScenario = true;
    pageIndices = New<AdvPageIndexTable>();
}

AdvEngine* AdvSelectionAutomatic::get_Engine()
{
    return AutoPlayDetail::FindEngine(_engine);
}

void AdvSelectionAutomatic::Start()
{
    using namespace AutoPlayDetail;
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return;
    ListenToSelectionWait(engine->get_SelectionManager(), this);
    auto player = engine->get_ScenarioPlayer();
    player->get_OnBeginCommand()->AddListener(
        MakeDelegate<CommandCallback, &AdvSelectionAutomatic::OnBeginCommand>(this));
    // Hooked to the event raised before Wait is asked, not to the waiting event. Input requested
    // by the handler can thus end the wait in the same frame.
    player->get_OnUpdatePreWaitingCommand()->AddListener(
        MakeDelegate<CommandCallback, &AdvSelectionAutomatic::OnUpdateWaitingCommand>(this));
    player->get_OnEndScenario()->AddListener(
        MakeDelegate<PlayerCallback, &AdvSelectionAutomatic::OnEndScenario>(this));
}

// Advances the timer as well as testing it, so it should run at most once per frame. Nothing
// resets the timer on success, so it stays true in later frames until a begin event restarts it.
bool AdvSelectionAutomatic::CountTime()
{
    _time += RovedEngine::Time::get_deltaTime();
    return _time >= _waitTime;
}

void AdvSelectionAutomatic::OnBeginWaitingSelection(AdvSelectionManager*)
{
    _time = AutoPlayDetail::WaitStartTime();
}

void AdvSelectionAutomatic::OnUpdateWaitingSelection(AdvSelectionManager* manager)
{
    // The order matters: while disabled, the time is not advanced, and it goes on from where it
    // stood once enabled again.
    if (_disable || !CountTime())
        return;
    // Range leaves out its upper bound, so three choices give an index from 0 to 2.
    int32_t index = _selectionType == AdvSelectionAutomaticType::InOrder
                        ? NextInOrderIndex(manager)
                        : RovedEngine::Random::Range(0, manager->get_TotalCount());
    manager->SelectByTotalIndex(index);
}

int32_t AdvSelectionAutomatic::NextInOrderIndex(AdvSelectionManager* manager)
{
    AdvScenarioPageData* page = get_Engine()->get_PageController()->get_CurrentPage();
    int32_t index = 0;
    if (page == nullptr)
        return index;
    // The last index taken is remembered for each page. With three choices, visits to the same
    // page take 0, 1, 2 and then 2 again, as the index does not wrap round.
    if (pageIndices->TryGetValue(page, index) && index + 1 < manager->get_TotalCount())
        ++index;
    pageIndices->set_Item(page, index);
    return index;
}

// The player raises this after the command's files have loaded, so loading time does not count
// towards the wait.
void AdvSelectionAutomatic::OnBeginCommand(AdvCommand*)
{
    _time = AutoPlayDetail::WaitStartTime();
}

void AdvSelectionAutomatic::OnUpdateWaitingCommand(AdvCommand* command)
{
    // Commands that are not released leave before CountTime. They would otherwise advance the
    // timer that the selection wait also uses, and a choice would be taken too early.
    if (_disable || !IsReleasedCommand(command) || !CountTime())
        return;
    ReleaseCommand(command);
}

bool AdvSelectionAutomatic::IsReleasedCommand(AdvCommand* command)
{
    using namespace AutoPlayDetail;
    if (command == nullptr)
        return false;
    int32_t index = command->get_CommandIndex();
    // These two are released whatever the skip flags say; movies and text need their flag. Any
    // other command waits until it ends by itself.
    if (index == kWaitInputIndex || index == kSendMessageIndex)
        return true;
    if (index == kMovieIndex)
        return HasFlag(_skipFlags, AdvSelectionAutomaticSkip::Movie);
    // Character commands share the text flag, and ReleaseCommand treats them the same way as text.
    if (index == kCharacterIndex || index == kTextIndex)
        return HasFlag(_skipFlags, AdvSelectionAutomaticSkip::Text);
    return false;
}

// Asks for the wait to end but does not end it itself; the command's next Wait decides. As the
// timer stays expired, the request is repeated each frame until then.
void AdvSelectionAutomatic::ReleaseCommand(AdvCommand* command)
{
    using namespace AutoPlayDetail;
    AdvEngine* engine = get_Engine();
    int32_t index = command->get_CommandIndex();
    if (index == kWaitInputIndex || index == kMovieIndex)
    {
        auto ui = engine->get_UiManager();
        if (RovedEngine::Object::op_Implicit(ui))
            ui->set_IsInputPressed(true);
    }
    else if (index == kSendMessageIndex)
    {
        // The message goes to the player's configured target and carries the command, so that the
        // receiver knows which one is waiting.
        ToolKit::SendMessageWithArgument(command, engine->get_ScenarioPlayer()->get_SendMessageTarget(),
                                         Str(kSendMessageMethod));
    }
    else
    {
        SoundManager* sound = SoundManager::GetInstance();
        // Input is requested only while a voice is playing. Without a voice or a sound manager
        // nothing is requested here.
        if (sound != nullptr && sound->IsPlayingVoice())
            engine->get_PageController()->SetInputRequested();
    }
}

void AdvSelectionAutomatic::OnEndScenario(AdvScenarioPlayer*)
{
    // Clearing makes the in-order choice begin at 0 again in the next scenario. With the option
    // off, each page keeps its place.
    if (_clearOnEndScenario)
        pageIndices->Clear();
}

void AdvSelectionAutomatic::Describe(ClassBuilder<AdvSelectionAutomatic>& c)
{
    using Self = AdvSelectionAutomatic;
    c.Name("Zurad", "AdvSelectionAutomatic")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Extra/SelectionAutomatic")
        .Parent<RovedEngine::MonoBehaviour>()
        .Nested<AdvSelectionAutomaticType>()
        .Nested<AdvSelectionAutomaticSkip>()
        .RI2VAR_FIELD(_selectionType, kFieldPrivate)
        .RI2VAR_FIELD(_disable, kFieldPrivate)
        .RI2VAR_FIELD(_skipFlags, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_waitTime, kFieldPrivate)
        .RI2VAR_FIELD(_time, kFieldPrivate)
        .RI2VAR_FIELD(_clearOnEndScenario, kFieldPrivate)
        .RI2VAR_FIELD(pageIndices, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Disable)
        .RI2VAR_METHOD(set_Disable)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginWaitingSelection)
        .RI2VAR_METHOD(OnUpdateWaitingSelection)
        .RI2VAR_METHOD(OnBeginCommand)
        .RI2VAR_METHOD(OnUpdateWaitingCommand)
        .RI2VAR_METHOD(OnEndScenario);
}

// ---- Selection time limit ----

void AdvSelectionTimeLimit::Ctor()
{
    MonoBehaviour::Ctor();
    _limitTime = 10.0f;
}

AdvEngine* AdvSelectionTimeLimit::get_Engine()
{
    return AutoPlayDetail::FindEngine(_engine);
}

void AdvSelectionTimeLimit::Start()
{
    using namespace AutoPlayDetail;
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return;
    ListenToSelectionWait(engine->get_SelectionManager(), this);
}

void AdvSelectionTimeLimit::OnBeginWaitingSelection(AdvSelectionManager*)
{
    // Both are reset for each selection wait, so an earlier timeout does not carry over to the
    // next choice.
    _time = AutoPlayDetail::WaitStartTime();
    _isTimeUp = false;
}

void AdvSelectionTimeLimit::OnUpdateWaitingSelection(AdvSelectionManager* manager)
{
    _time += RovedEngine::Time::get_deltaTime();
    // The limit itself counts as reached: with the default of 10 the choice is taken at 10.0
    // seconds, and only once per wait.
    if (_time < _limitTime || _isTimeUp)
        return;
    // Set before selecting. If the selection started a new wait at once, its begin event would
    // clear the flag, and setting it afterwards would disable that wait's limit.
    _isTimeUp = true;
    // A bad index is logged by the manager, which then takes nothing; the player
    // still chooses.
    manager->SelectByIndex(_index);
}

void AdvSelectionTimeLimit::Describe(ClassBuilder<AdvSelectionTimeLimit>& c)
{
    using Self = AdvSelectionTimeLimit;
    // Only the limit and the index carry SerializeField, as settings; the engine, the timer and
    // the flag are working state.
    c.Name("Zurad", "AdvSelectionTimeLimit")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Extra/SelectionTimeLimit")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_limitTime, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_index, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_time, kFieldPrivate)
        .RI2VAR_FIELD(_isTimeUp, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginWaitingSelection)
        .RI2VAR_METHOD(OnUpdateWaitingSelection);
}
} // namespace Zurad

#pragma once

// The sample novel's director, Sample.NovelDirector: the game's side of the
// story. The scenario hands over to it with its waits for the UI's signal: at the
// first it saves slot 1, at the second it loads slot 1 (once; later waits are
// only answered). When the scenario ends it says so and quits the application.
// It also makes the message windows part of the save slots, as a scene does.

#include "Managed/Engine/MonoBehaviour.h"

#include <string>

namespace Zurad
{
struct AdvCommand;
struct AdvEngine;
struct AdvScenarioPlayer;
} // namespace Zurad

namespace Sample
{
struct NovelDirector : RovedEngine::MonoBehaviour
{
    Zurad::AdvEngine* m_Engine;
    bool m_HasSaved;
    bool m_HasLoaded;
    // A wait for the UI's signal began and is answered at the next update.
    bool m_IsSignalPending;

    static constexpr int32_t kSlotNumber = 1;

    void Start();
    void Update();
    void OnBeginCommand(Zurad::AdvCommand* command);
    void OnEndScenario(Zurad::AdvScenarioPlayer* player);

    static void Describe(ri2var::ClassBuilder<NovelDirector>& c);

private:
    void SaveSlot();
    void LoadSlotOnce();
    // "slot 1 at *<label> <page>: courage <n>".
    std::string DescribeSlot();
};

constexpr const char kNovelDirectorClassName[] = "NovelDirector";
} // namespace Sample

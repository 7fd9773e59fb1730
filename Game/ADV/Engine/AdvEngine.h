#pragma once

// The engine component as the scenario parts see it: the running parameters and
// the data manager. Boot, start, load and save join it with the player.

#include "Game/ADV/Param/AdvParamManager.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvDataManager;

struct AdvEngine : RovedEngine::MonoBehaviour
{
    AdvParamManager* _param;
    AdvDataManager* _dataManager;

    void Ctor();
    AdvParamManager* get_Param() { return _param; }
    AdvDataManager* get_DataManager() { return _dataManager; }
    void set_DataManager(AdvDataManager* manager) { _dataManager = manager; }

    static void Describe(ri2var::ClassBuilder<AdvEngine>& c);
};
} // namespace Zurad

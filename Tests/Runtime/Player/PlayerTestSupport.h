#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <string>
#include <vector>

class DelayedCallManager;
class InputManager;
class TimeManager;

// What the player tests observe, in the order it happened.
std::vector<std::string>& PlayerEventLog();
inline void Log(const std::string& what)
{
    PlayerEventLog().push_back(what);
}

// A behaviour in all three update passes that logs "FixedUpdate", "Update" and
// "LateUpdate" (or only counts them when counting is set).
class PhaseBehaviour : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(PhaseBehaviour, Behaviour, 259)
public:
    PhaseBehaviour(MemoryLabel label, ObjectCreationMode mode);
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    bool countOnly = false;
    int updates = 0;
    int fixedUpdates = 0;
    int lateUpdates = 0;

private:
    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedNode{this};
    BehaviourListNode m_LateNode{this};
};

// A global manager standing in for the network managers: logs "NetworkUpdate"
// and "NetworkShutdown".
class NetworkStandIn : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(NetworkStandIn, GlobalGameManager, 260)
public:
    NetworkStandIn(MemoryLabel label, ObjectCreationMode mode);
    void NetworkUpdate() override;
    void NetworkShutdown() override;
};

// The scene-object classes plus the two above.
void EnsurePlayerTestClassesReady();

// The managers a frame reads (time, delayed calls, input), created in their
// context slots while the test runs and deleted after; the time manager reads
// the test's clock.
class PlayerTest : public SceneObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the test's clock.
    static void Advance(double seconds) { s_Now += seconds; }
    static double Clock() { return s_Now; }

    // A new manager of the class in the slot, reset to its defaults; the slot's
    // manager comes back and the new one is deleted when the test ends.
    template <typename T> T* CreateManager(int32_t classID, int slot)
    {
        auto* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->ResetToDefaults();
        m_SavedSlots.emplace_back(slot, GetManagerPtrBySlot(slot));
        SetManagerBySlot(slot, manager);
        m_Managers.push_back(manager);
        return manager;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    InputManager* m_Input = nullptr;

private:
    static inline double s_Now = 100.0;
    std::vector<std::pair<int, GameManager*>> m_SavedSlots;
    std::vector<Object*> m_Managers;
};

/*
 * Gives the player tests a shared event log, classes that write their callbacks into it, and a
 * fixture that swaps its own managers into the context slots. SetUp registers the classes before
 * it creates a manager, because managers are created by class ID. CreateManager remembers what the
 * slot held, and TearDown uses that record to put the context back. The log is one list for the
 * process, so the fixture empties it before and after a test.
 */
#include "Tests/Runtime/Player/PlayerTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/EngineClassList.h"

ROVED_IMPLEMENT_OBJECT_CLASS(PhaseBehaviour, "TestPhaseBehaviour", false)
ROVED_IMPLEMENT_OBJECT_CLASS(NetworkStandIn, "TestNetworkStandIn", false)

std::vector<std::string>& PlayerEventLog()
{
    static std::vector<std::string> log;
    return log;
}

PhaseBehaviour::PhaseBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void PhaseBehaviour::Update()
{
    ++updates;
    if (!countOnly)
        PlayerEventLog().push_back("Update");
}

void PhaseBehaviour::FixedUpdate()
{
    ++fixedUpdates;
    if (!countOnly)
        PlayerEventLog().push_back("FixedUpdate");
}

void PhaseBehaviour::LateUpdate()
{
    ++lateUpdates;
    if (!countOnly)
        PlayerEventLog().push_back("LateUpdate");
}

void PhaseBehaviour::AddToManagers()
{
    // Three separate nodes, since the behaviour sits in three lists at once; RemoveFromManagers
    // must unlink the same three.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, 0);
    GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
}

void PhaseBehaviour::RemoveFromManagers()
{
    m_UpdateNode.RemoveFromList();
    m_FixedNode.RemoveFromList();
    m_LateNode.RemoveFromList();
}

NetworkStandIn::NetworkStandIn(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void NetworkStandIn::NetworkUpdate()
{
    PlayerEventLog().push_back("NetworkUpdate");
}

void NetworkStandIn::NetworkShutdown()
{
    PlayerEventLog().push_back("NetworkShutdown");
}

void EnsurePlayerTestClassesReady()
{
    EnsureSceneObjectClassesReady();
    // SetUp runs this for every test, so a registered PhaseBehaviour stands for the whole set and
    // ends the call early.
    if (Object::GetRTTIByClassID(PhaseBehaviour::kClassID) != nullptr)
        return;
    RegisterClassCallback(PhaseBehaviour::kClassID, &PhaseBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(NetworkStandIn::kClassID, &NetworkStandIn::RegisterClass, nullptr, nullptr, nullptr);
    if (Object::GetRTTIByClassID(ClassID::BuildSettings) == nullptr)
    {
        RegisterRuntimeCameraClasses();
        RegisterRuntimePlayerClasses();
    }
    RunClassRegistrations();
}

void PlayerTest::SetUp()
{
    SceneObjectTest::SetUp();
    EnsurePlayerTestClassesReady();
    PlayerEventLog().clear();
    m_Time = CreateManager<TimeManager>(ClassID::TimeManager, kTimeManagerSlot);
    m_Time->SetMonotonicClock(&Clock);
    m_Time->ResetTime(true);
    m_Calls = CreateManager<DelayedCallManager>(ClassID::DelayedCallManager, kDelayedCallManagerSlot);
    m_Input = CreateManager<InputManager>(ClassID::InputManager, kInputManagerSlot);
}

void PlayerTest::TearDown()
{
    SceneObjectTest::TearDown();
    // Backwards, so that a slot filled twice ends with its first manager: saves (0, A), (0, B) set
    // B and then A. The slots are restored before the deletes, so none is left pointing at a
    // deleted manager.
    for (auto saved = m_SavedSlots.rbegin(); saved != m_SavedSlots.rend(); ++saved)
        SetManagerBySlot(saved->first, saved->second);
    for (auto manager = m_Managers.rbegin(); manager != m_Managers.rend(); ++manager)
        DeleteObject(*manager);
    m_SavedSlots.clear();
    m_Managers.clear();
    PlayerEventLog().clear();
}

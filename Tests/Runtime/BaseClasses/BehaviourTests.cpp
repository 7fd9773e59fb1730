#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using BehaviourTest = SceneObjectTest;

TestBehaviour& AddBehaviour(SceneObjectTest&, GameObject& gameObject, const char* label, int32_t order,
                            std::vector<std::string>& log)
{
    auto* behaviour = static_cast<TestBehaviour*>(
        Object::CreateByClassID(TestBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->label = label;
    behaviour->executionOrder = order;
    behaviour->updateLog = &log;
    gameObject.AddComponentInternal(behaviour);
    return *behaviour;
}
} // namespace

TEST_F(BehaviourTest, UpdatesRunByExecutionOrderAndSkipBehavioursDisabledBeforeTheirTurn)
{
    GameObject& gameObject = MakeObject("Scripts");
    std::vector<std::string> log;
    TestBehaviour& late = AddBehaviour(*this, gameObject, "100", 100, log);
    TestBehaviour& early = AddBehaviour(*this, gameObject, "-100", -100, log);
    TestBehaviour& middle = AddBehaviour(*this, gameObject, "0", 0, log);
    EXPECT_TRUE(late.IsAddedToManagers());

    GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"-100", "0", "100"}), log);

    // The first disables the last before its turn and enables a new one, which
    // waits for the next frame.
    TestBehaviour& added = AddBehaviour(*this, gameObject, "added", 0, log);
    added.SetEnabled(false);
    early.onUpdate = [&](TestBehaviour&)
    {
        late.SetEnabled(false);
        added.SetEnabled(true);
    };
    log.clear();
    GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"-100", "0"}), log);
    early.onUpdate = nullptr;
    log.clear();
    GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"-100", "0", "added"}), log);

    // Deactivating the game object takes every behaviour out.
    gameObject.SetActive(false);
    EXPECT_FALSE(middle.IsAddedToManagers());
    log.clear();
    GetBehaviourManager().Update();
    EXPECT_TRUE(log.empty());
    gameObject.SetActive(true);
    GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<std::string>{"-100", "0", "added"}), log);
}

namespace
{
// A time manager and a delayed-call manager in their context slots while alive.
class DelayedCallTest : public SceneObjectTest
{
protected:
    void SetUp() override
    {
        SceneObjectTest::SetUp();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Calls = static_cast<DelayedCallManager*>(
            Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_PreviousTime = GetManagerPtrBySlot(kTimeManagerSlot);
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        SetManagerBySlot(kDelayedCallManagerSlot, m_Calls);
        m_Target = &MakeObject("Target");
        s_Log.clear();
    }
    void TearDown() override
    {
        DeleteObject(m_Calls);
        DeleteObject(m_Time);
        SetManagerBySlot(kTimeManagerSlot, m_PreviousTime);
        SceneObjectTest::TearDown();
    }
    // Advances the frame clock by one frame of the monotonic clock below.
    void NextFrame()
    {
        s_Now += 0.1;
        m_Time->Update();
    }

    static bool Record(Object*, void* userData)
    {
        s_Log.push_back(static_cast<const char*>(userData));
        return true;
    }
    static void Cleanup(void* userData)
    {
        s_Log.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
    }
    static double Clock() { return s_Now; }

    static inline std::vector<std::string> s_Log;
    static inline double s_Now = 0;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    GameManager* m_PreviousTime = nullptr;
    GameObject* m_Target = nullptr;
};
} // namespace

TEST_F(DelayedCallTest, StartCallsAreDueAtOnceButNeverRunInThePassThatAddedThem)
{
    m_Time->SetMonotonicClock(&Clock);
    const int32_t id = m_Target->GetInstanceID();
    static DelayedCallManager* calls;
    calls = m_Calls;
    static int32_t targetID;
    targetID = id;
    // A call that queues another call while the pass runs.
    auto addAnother = [](Object*, void*) -> bool
    {
        calls->AddDelayedCall(&Record, targetID, const_cast<char*>("added in pass"), nullptr, 7, -10.0f, 0.0f);
        s_Log.push_back("adder");
        return false;
    };
    m_Calls->AddDelayedCall(addAnother, id, nullptr, nullptr, 7, -10.0f, 0.0f);
    m_Calls->AddDelayedCall(&Record, id, const_cast<char*>("update only"), nullptr, 2, -10.0f, 0.0f);

    m_Calls->Update(4);
    EXPECT_EQ((std::vector<std::string>{"adder"}), s_Log);
    m_Calls->Update(1);
    EXPECT_EQ((std::vector<std::string>{"adder", "added in pass"}), s_Log);
    m_Calls->Update(2);
    EXPECT_EQ((std::vector<std::string>{"adder", "added in pass", "update only"}), s_Log);
    EXPECT_EQ(0u, m_Calls->GetQueuedCallCount());
}

TEST_F(DelayedCallTest, RepeatingCallsRunOncePerPassAndPerFrame)
{
    m_Time->SetMonotonicClock(&Clock);
    NextFrame();
    NextFrame();
    const int32_t id = m_Target->GetInstanceID();
    // Long overdue: runs once per pass and catches up one interval at a time.
    m_Calls->AddDelayedCall(&Record, id, const_cast<char*>("repeat"), nullptr, 3, -1.0f, 0.25f);
    m_Calls->Update(2);
    m_Calls->Update(2);
    EXPECT_EQ(2u, s_Log.size());

    // Repeat rate -1 with "not before next frame": once a frame, never twice.
    m_Calls->RemoveDelayedCalls(id, &Record, nullptr, nullptr);
    s_Log.clear();
    m_Calls->AddDelayedCall(&Record, id, const_cast<char*>("frame"), nullptr, 10, 0.0f, -1.0f);
    m_Calls->Update(2);
    EXPECT_TRUE(s_Log.empty()); // not in the frame it was added in
    for (int frame = 0; frame < 3; ++frame)
    {
        NextFrame();
        m_Calls->Update(2);
        m_Calls->Update(2);
    }
    EXPECT_EQ(3u, s_Log.size());
    EXPECT_TRUE(m_Calls->HasDelayedCall(id, &Record, nullptr, nullptr));
}

namespace
{
// Waits a frame at a time, as a coroutine yielding each frame does.
struct FrameWaiter
{
    static inline DelayedCallManager* calls = nullptr;
    static inline int32_t targetID = 0;
    static inline std::vector<std::string> log;
    static bool WaitAgain(Object*, void* name)
    {
        log.push_back(static_cast<const char*>(name));
        calls->AddDelayedCall(&WaitAgain, targetID, name, nullptr, 2 | DelayedCallMode::NotBeforeNextFrame, 0.0f, 0.0f);
        return false;
    }
};
} // namespace

// A coroutine waiting a frame at a time adds a call that runs and goes the next
// frame: once the queue has served such calls, it serves them without the heap,
// and calls of equal due time still run in the order they were added.
TEST_F(DelayedCallTest, CallsAddedAndRunEveryFrameTakeNoHeapBlockOnceWarm)
{
    m_Time->SetMonotonicClock(&Clock);
    const int32_t id = m_Target->GetInstanceID();
    FrameWaiter::calls = m_Calls;
    FrameWaiter::targetID = id;
    const DelayedCallback waitAgain = &FrameWaiter::WaitAgain;
    m_Calls->AddDelayedCall(waitAgain, id, const_cast<char*>("first"), nullptr, 2, 0.0f, 0.0f);
    m_Calls->AddDelayedCall(waitAgain, id, const_cast<char*>("second"), nullptr, 2, 0.0f, 0.0f);
    FrameWaiter::log.reserve(64);
    auto frame = [&]
    {
        NextFrame();
        m_Calls->Update(2);
    };
    for (int i = 0; i < 3; ++i)
        frame();
    FrameWaiter::log.clear();
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount(), before);
    ASSERT_EQ(20u, FrameWaiter::log.size());
    for (size_t i = 0; i < FrameWaiter::log.size(); ++i)
        EXPECT_EQ(FrameWaiter::log[i], i % 2 == 0 ? "first" : "second") << i;
    EXPECT_EQ(2u, m_Calls->GetQueuedCallCount());
}

TEST_F(DelayedCallTest, RemovalCleanupAndShutdown)
{
    const int32_t id = m_Target->GetInstanceID();
    auto matchText = [](void* userData, void* matchData) -> bool
    { return std::string(static_cast<const char*>(userData)) == static_cast<const char*>(matchData); };
    m_Calls->AddDelayedCall(&Record, id, const_cast<char*>("a"), &Cleanup, 3, 5.0f, 0.0f);
    m_Calls->AddDelayedCall(&Record, id, const_cast<char*>("b"), &Cleanup, 3, 5.0f, 0.0f);
    m_Calls->RemoveDelayedCalls(id, &Record, matchText, const_cast<char*>("b"));
    EXPECT_EQ((std::vector<std::string>{"cleanup b"}), s_Log);
    EXPECT_FALSE(m_Calls->HasDelayedCall(id, &Record, matchText, const_cast<char*>("b")));
    EXPECT_TRUE(m_Calls->HasDelayedCall(id, &Record, matchText, const_cast<char*>("a")));

    // A call whose object is gone gets its cleanup instead of its work.
    GameObject& doomed = MakeObject("Doomed");
    m_Calls->AddDelayedCall(&Record, doomed.GetInstanceID(), const_cast<char*>("gone"), &Cleanup, 3, -1.0f, 0.0f);
    DestroyObject(doomed);
    s_Log.clear();
    m_Calls->Update(2);
    EXPECT_EQ((std::vector<std::string>{"cleanup gone"}), s_Log);

    // At shutdown, calls marked for it run; every cleanup runs.
    m_Calls->AddDelayedCall(&Record, id, const_cast<char*>("at shutdown"), &Cleanup, 67, 100.0f, 0.0f);
    s_Log.clear();
    DeleteObject(m_Calls);
    m_Calls = nullptr;
    EXPECT_EQ((std::vector<std::string>{"at shutdown", "cleanup a", "cleanup at shutdown"}), s_Log);
    EXPECT_EQ(nullptr, GetDelayedCallManager());
}

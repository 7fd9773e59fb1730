// A save interrupted at any instant leaves the previous save readable: a child
// process saves into one slot in a loop and is killed at random moments; after
// every kill the slot must read back whole, as one of the saves the child made.
// The regular run kills a few dozen times; Tools/run-stress.sh runs the long form.

#include "Game/ADV/Save/AdvSaveData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/Save/SaveFakes.h"
#include "Tests/Support/TestChild.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

using namespace Zurad;
using namespace AdvTests;

namespace
{
constexpr const char* kLoopFolderVariable = "ROVED_ADV_SAVE_LOOP_FOLDER";
constexpr const char* kLoopStartVariable = "ROVED_ADV_SAVE_LOOP_START";

// Saves large enough that a kill often lands inside a write.
AdvSaveManager* MakeLoopManager(const std::string& folder)
{
    Zurad::AdvPlatform::Install(ri2var::New<FakePlatform>(Str(folder)));
    auto* manager = ri2var::New<AdvSaveManager>();
    manager->Init();
    manager->set_CaptureTexturePng(ThumbnailPng(400000));
    return manager;
}

bool SaveGeneration(AdvSaveManager* manager, int32_t generation)
{
    auto* engine = ri2var::New<FakeSaveEngine>(Str("*loop"), generation);
    manager->UpdateAutoSave(engine);
    return manager->Save(manager->get_SaveDataList()->get_Item(0));
}

// How long one of the child's saves takes on this machine and build: the save
// folder changes twice a save (the temporary file appears, then replaces the slot).
std::chrono::microseconds MeasureSavePeriod(const std::string& saveFolder)
{
    using Clock = std::chrono::steady_clock;
    auto modified = [&]
    {
        std::error_code error;
        return std::filesystem::last_write_time(saveFolder, error);
    };
    const auto start = Clock::now();
    auto last = modified();
    int changes = 0;
    while (changes < 6 && Clock::now() - start < std::chrono::seconds(10))
    {
        const auto now = modified();
        if (now != last)
        {
            ++changes;
            last = now;
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    return changes == 0 ? elapsed : elapsed * 2 / changes;
}

// The kills of one run: the regular run kills until a few kills have hit a write;
// Tools/run-stress.sh asks for the long form (ROVED_SAVE_INTERRUPTION_KILLS=200).
struct KillPlan
{
    int minimumKills;
    int writesToHit;
};

KillPlan PlannedKills()
{
    if (const char* kills = std::getenv("ROVED_SAVE_INTERRUPTION_KILLS"))
        return {std::max(1, std::atoi(kills)), 11};
    return {20, 3};
}
} // namespace

// The child: saves in a loop until the test kills it, after telling it (with the
// folder "ready") that its first save is done.
ROVED_TEST_CHILD(SaveLoop)
{
    const char* folder = std::getenv(kLoopFolderVariable);
    const char* start = std::getenv(kLoopStartVariable);
    if (folder == nullptr || start == nullptr)
        return 2;
    StartAdvRuntime();
    AdvSaveManager* manager = MakeLoopManager(folder);
    int32_t generation = std::atoi(start);
    if (!SaveGeneration(manager, generation))
        return 1;
    std::filesystem::create_directories(std::string(folder) + "/ready");
    for (;;)
        if (!SaveGeneration(manager, ++generation))
            return 1;
}

namespace
{
class SaveInterruption : public AdvFileTest
{
};

TEST_F(SaveInterruption, KilledSavesLeaveAWholeSlot)
{
#if defined(__SANITIZE_THREAD__)
    // Under the thread sanitizer a child spends nearly all its time starting up and
    // checking memory, so kills almost never land in a write: the test would run for
    // minutes and show nothing about threads.
    GTEST_SKIP() << "kills hardly ever land in a write under the thread sanitizer";
#endif
    const std::string& folder = m_Folder.Path();
    std::mt19937 random(20261217);
    int32_t lastSeen = 0;
    int killsDuringWrites = 0;
    int64_t killWindow = 0;
    // At least the planned kills; more (up to ten times as many) where writes
    // take a small share of a save, as in the sanitizer builds or on a machine busy
    // with other tests, until enough kills have hit a write.
    const KillPlan plan = PlannedKills();
    for (int kill = 0;
         kill < 10 * plan.minimumKills && (kill < plan.minimumKills || killsDuringWrites < plan.writesToHit); ++kill)
    {
        SCOPED_TRACE(kill);
        std::filesystem::remove(folder + "/ready");
        pid_t child =
            StartTestChild("SaveLoop", {std::string(kLoopFolderVariable) + "=" + folder,
                                        std::string(kLoopStartVariable) + "=" + std::to_string(lastSeen + 1000)});
        ASSERT_GT(child, 0);
        // Wait for the child's first save, then kill it at a random moment.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(folder + "/ready") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Kills spread over a few saves, however long a save takes in this build.
        if (kill == 0)
            killWindow = std::max<int64_t>(15000, 2 * MeasureSavePeriod(folder + "/Zurad/Save").count());
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(random() % uint64_t(killWindow))));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        AdvSaveManager* reader = MakeLoopManager(folder);
        AdvSaveData* slot = reader->get_SaveDataList()->get_Item(0);
        ASSERT_TRUE(reader->ReadSaveData(slot)) << "the slot no longer reads";
        EXPECT_EQ(Utf8(slot->get_ScenarioLabel()), "*loop");
        EXPECT_GE(slot->get_PageNo(), lastSeen + 1000);
        EXPECT_EQ(slot->get_ThumbnailPng()->Length(), 400000u);
        lastSeen = slot->get_PageNo();
        // Temporary files of the killed write stay behind; they never replace the slot.
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/Zurad/Save"))
        {
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
            {
                ++killsDuringWrites;
                std::filesystem::remove(entry.path());
            }
        }
    }
    EXPECT_EQ(m_Log.Count(), 0u);
    // The kills must have hit writes in progress for the check to mean anything.
    EXPECT_GE(killsDuringWrites, plan.writesToHit);
    RecordProperty("killsDuringWrites", killsDuringWrites);
}
} // namespace

// A save interrupted at any instant leaves the previous save readable: a child
// process saves into one slot in a loop and is killed at random moments; after
// every kill the slot must read back whole, as one of the saves the child made.

#include "Game/ADV/Save/AdvSaveData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/SaveFakes.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace Zurad;
using namespace AdvTests;

namespace
{
constexpr const char* kLoopFolderVariable = "ROVED_ADV_SAVE_LOOP_FOLDER";

// Saves large enough that a kill often lands inside a write.
AdvSaveManager* MakeLoopManager(const std::string& folder)
{
    Zurad::AdvPlatform::Install(ri2var::New<FakePlatform>(Str(folder)));
    auto* manager = ri2var::New<AdvSaveManager>();
    manager->Init();
    manager->set_CaptureTexturePng(Bytes(std::vector<uint8_t>(400000, 0x5A)));
    return manager;
}

void SaveGeneration(AdvSaveManager* manager, int32_t generation)
{
    auto* engine = ri2var::New<FakeSaveEngine>(Str("*loop"), generation);
    manager->UpdateAutoSave(engine);
    ASSERT_TRUE(manager->Save(manager->get_SaveDataList()->get_Item(0)));
}

// The child: runs only when the parent starts this binary with the folder set.
TEST(SaveInterruptionChild, SavesInALoopUntilKilled)
{
    const char* folder = std::getenv(kLoopFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "run by SaveInterruption.KilledSavesLeaveAWholeSlot";
    StartAdvRuntime();
    AdvSaveManager* manager = MakeLoopManager(folder);
    int32_t generation = std::atoi(std::getenv("ROVED_ADV_SAVE_LOOP_START"));
    SaveGeneration(manager, generation);
    std::filesystem::create_directories(std::string(folder) + "/ready");
    for (;;)
        SaveGeneration(manager, ++generation);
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

pid_t StartChild(const std::string& folder, int32_t generation)
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SaveInterruptionChild.SavesInALoopUntilKilled";
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    environment.push_back(std::string(kLoopFolderVariable) + "=" + folder);
    environment.push_back("ROVED_ADV_SAVE_LOOP_START=" + std::to_string(generation));
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int result = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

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
    // At least 200 kills; more (up to 600) where writes take a small share of a
    // save, as in the sanitizer builds, until enough kills have hit a write.
    for (int kill = 0; kill < 600 && (kill < 200 || killsDuringWrites <= 10); ++kill)
    {
        SCOPED_TRACE(kill);
        std::filesystem::remove(folder + "/ready");
        pid_t child = StartChild(folder, lastSeen + 1000);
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
    EXPECT_GT(killsDuringWrites, 10);
    RecordProperty("killsDuringWrites", killsDuringWrites);
}
} // namespace

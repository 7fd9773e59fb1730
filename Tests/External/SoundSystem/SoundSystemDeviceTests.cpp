/*
 * Exercises real device output with SDL's disk driver, so that the mix can be read back from a
 * file. Environment variables choose the driver and the file, and have to be set before init opens
 * the device. Unlike the tests on the no-sound output, nothing here moves a clock: the test polls
 * until the sound has ended. The second test makes the device fail and then starts the same system
 * on the no-sound output.
 */
#include "External/SoundSystem/SoundSystem.h"
#include "Tests/External/SoundSystem/KitTestSupport.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace SoundSystem;

namespace
{
// SDL's disk driver stands in for a playback device: it writes what it is given
// into a file, as fast as it is given (no delay).
class SoundSystemDeviceOutput : public testing::Test
{
protected:
    // Runs once before the suite's first test. The variables belong to the process and stay set
    // afterwards.
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    // Device output is switched on for the length of one test, so other tests in the same process
    // run with it off.
    void SetUp() override { EnableDeviceOutput(true); }
    void TearDown() override { EnableDeviceOutput(false); }

    TemporaryFolder m_Folder;
};

std::vector<float> ReadRawFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function. A file that cannot be opened gives an empty vector.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops an incomplete float at the end: 10 bytes give 2 floats.
    std::vector<float> floats(bytes.size() / sizeof(float));
    std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
    return floats;
}
} // namespace

TEST_F(SoundSystemDeviceOutput, EachPlaybackDeviceIsADriverAndTheDeviceReceivesTheMix)
{
    const std::string raw = m_Folder / "device.raw";
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    System* system = nullptr;
    ASSERT_EQ(kOK, System_Create(&system));
    int32_t drivers = 0;
    system->getNumDrivers(&drivers);
    ASSERT_GE(drivers, 1);
    char name[256] = {};
    Guid guid{};
    EXPECT_EQ(kOK, system->getDriverInfo(0, name, sizeof(name), &guid));
    Guid again{};
    // A second query, without a name buffer, has to give the same identifier.
    system->getDriverInfo(0, nullptr, 0, &again);
    EXPECT_EQ(0, std::memcmp(&guid, &again, sizeof(Guid)));
    // Valid indexes run from 0 to drivers - 1, so the count itself is the first one refused.
    EXPECT_EQ(kErrInvalidParam, system->getDriverInfo(drivers, name, sizeof(name), &guid));

    ASSERT_EQ(kOK, system->init(32, 0, nullptr));
    OutputType output = kOutputAutoDetect;
    system->getOutput(&output);
    EXPECT_EQ(kOutputDevice, output);

    // 19200 values are 9600 stereo frames, 0.2 seconds at 48000 Hz. As a float, 0.5 is exact, so
    // it can be looked for with plain equality later.
    const SoundFiles::Bytes bytes = SoundFiles::Wav(std::vector<float>(19200, 0.5f), 2, 48000, 32, true);
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    exinfo.length = uint32_t(bytes.size());
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                       kModeOpenMemory | kModeCreateSample, &exinfo, &sound));
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, system->playSound(kChannelFree, sound, false, &channel));
    channel->set3DPanLevel(0.0f);
    int32_t events = 0;
    // Waits for the start and end events, giving up after 2000 rounds of at least a millisecond,
    // so a stalled device fails the test rather than hanging it.
    for (int i = 0; i < 2000 && events < 2; ++i)
    {
        system->update();
        system->getOutputEventCount(&events);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(2, events);
    // Released before the file is read, so that the device has finished writing it.
    system->release();

    const std::vector<float> written = ReadRawFloats(raw);
    // Silence around the sound is zero and is not counted. One lost or repeated frame would move
    // the count by 2.
    const size_t full = size_t(std::count(written.begin(), written.end(), 0.5f));
    EXPECT_EQ(19200u, full);
}

TEST_F(SoundSystemDeviceOutput, ADeviceThatCannotOpenRefusesInit)
{
    setenv("SDL_DISKAUDIOFILE", (m_Folder / "missing/folder/device.raw").c_str(), 1);
    System* system = nullptr;
    System_Create(&system);
    EXPECT_EQ(kErrOutputInit, system->init(32, 0, nullptr));
    // The no-sound output still opens.
    system->setOutput(kOutputNoSound);
    EXPECT_EQ(kOK, system->init(32, 0, nullptr));
    system->release();
}

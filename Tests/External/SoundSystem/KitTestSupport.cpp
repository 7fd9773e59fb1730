/*
 * Runs a sound system on time that the test moves by hand, so what it mixes does not depend on how
 * fast the test executes. The constructor registers a clock callback that returns m_Now, and
 * Advance changes that value and then updates. Results come back as logged output events and as a
 * recorded WAV file. Reading the recording closes the system, so the tests fetch the events first.
 */
#include "Tests/External/SoundSystem/KitTestSupport.h"

#include <cmath>

using namespace SoundSystem;

KitSystem::KitSystem(const Options& options)
{
    System_Create(&m_System);
    m_System->setOutput(kOutputNoSound);
    m_System->setDSPBufferSize(options.blockLength, 4);
    m_System->setSoftwareChannels(options.realChannels);
    // The callback gets this object's address, so the object has to stay where it is; the copy
    // operations are deleted for the same reason.
    m_System->setOutputClock(&KitSystem::ReadClock, this);
    if (options.record)
        m_System->setRecordingPath(Folder("mix.wav").c_str());
    // The settings above go in before init. A constructor cannot return the result, so it is kept
    // for InitResult.
    m_InitResult = m_System->init(options.maxChannels, 0, nullptr);
}

KitSystem::~KitSystem()
{
    // The release runs before the members are destroyed, so the temporary folder still exists
    // while the recording is open.
    if (m_System != nullptr)
        m_System->release();
}

double KitSystem::ReadClock(void* self)
{
    return static_cast<KitSystem*>(self)->m_Now;
}

void KitSystem::Advance(double seconds)
{
    // The clock moves first, so that the update sees the new time.
    m_Now += seconds;
    m_System->update();
}

void KitSystem::Run(double seconds)
{
    // Rounds to whole frames: 0.3 seconds gives 18 updates, and less than 1/120 of a second gives
    // none.
    const int frames = int(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i)
        Advance(1.0 / 60.0);
}

uint64_t KitSystem::Clock()
{
    uint32_t high = 0;
    uint32_t low = 0;
    m_System->getDSPClock(&high, &low);
    // Joins the two halves of the clock: high 1 and low 5 give 4294967301.
    return uint64_t(high) << 32 | low;
}

Sound* KitSystem::SoundFromBytes(const SoundFiles::Bytes& bytes, Mode mode, Result* result)
{
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    exinfo.length = uint32_t(bytes.size());
    Sound* sound = nullptr;
    const Result made = m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemory,
                                              &exinfo, &sound);
    if (result != nullptr)
        *result = made;
    return sound;
}

Channel* KitSystem::Play(Sound* sound, bool paused)
{
    Channel* channel = nullptr;
    // Starts paused whatever the caller asked for, so that no frame is mixed before the pan level
    // makes the channel 2D.
    if (m_System->playSound(kChannelFree, sound, true, &channel) != kOK)
        return nullptr;
    channel->set3DPanLevel(0.0f);
    if (!paused)
        channel->setPaused(false);
    return channel;
}

std::vector<float> KitSystem::CloseAndReadRecording()
{
    // A second call skips the close and reads the same file again.
    if (!m_Closed)
    {
        m_System->close();
        m_Closed = true;
    }
    return SoundFiles::ReadWav(Folder("mix.wav"));
}

std::vector<OutputEvent> KitSystem::Events()
{
    std::vector<OutputEvent> events;
    int32_t count = 0;
    m_System->getOutputEventCount(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        OutputEvent event{};
        m_System->getOutputEvent(i, &event);
        events.push_back(event);
    }
    return events;
}

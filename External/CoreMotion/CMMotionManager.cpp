/*
 * Keeps one process-wide record of the sensors and the latest acceleration, and lets a manager
 * poll it from a thread of its own. The setters write the record under its mutex; Deliver copies
 * the reading out under that same mutex and calls the handler. The manager's own mutex guards the
 * stop flag, which the thread's timed wait watches.
 */
#include "External/CoreMotion/CMMotionManager.h"

#include <chrono>

namespace
{
struct Hardware
{
    std::mutex mutex;
    bool accelerometer = false;
    bool gyro = false;
    std::optional<CMSensorReading> acceleration;
};

Hardware& TheHardware()
{
    static Hardware hardware;
    return hardware;
}
} // namespace

void CMMotionHardware::SetAccelerometerPresent(bool present)
{
    std::lock_guard<std::mutex> lock(TheHardware().mutex);
    TheHardware().accelerometer = present;
}

void CMMotionHardware::SetGyroPresent(bool present)
{
    std::lock_guard<std::mutex> lock(TheHardware().mutex);
    TheHardware().gyro = present;
}

void CMMotionHardware::ReportAccelerometer(const CMSensorReading& reading)
{
    std::lock_guard<std::mutex> lock(TheHardware().mutex);
    TheHardware().acceleration = reading;
}

void CMMotionHardware::Reset()
{
    std::lock_guard<std::mutex> lock(TheHardware().mutex);
    TheHardware().accelerometer = false;
    TheHardware().gyro = false;
    TheHardware().acceleration.reset();
}

CMMotionManager::~CMMotionManager()
{
    stopAccelerometerUpdates();
}

bool CMMotionManager::isAccelerometerAvailable() const
{
    std::lock_guard<std::mutex> lock(TheHardware().mutex);
    return TheHardware().accelerometer;
}

bool CMMotionManager::isGyroAvailable() const
{
    std::lock_guard<std::mutex> lock(TheHardware().mutex);
    return TheHardware().gyro;
}

void CMMotionManager::startAccelerometerUpdates(AccelerometerHandler handler)
{
    // A running thread has to be joined first: assigning to a joinable std::thread terminates the
    // process.
    stopAccelerometerUpdates();
    if (!isAccelerometerAvailable())
        return;
    m_Handler = std::move(handler);
    m_Stopping = false;
    m_Thread = std::thread([this] { Deliver(); });
}

void CMMotionManager::stopAccelerometerUpdates()
{
    // The join below means this must not be called from the handler, as a thread cannot join
    // itself.
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Stop.notify_all();
    m_Thread.join();
    m_Handler = nullptr;
}

// A reading is handed on once: the sensor's rate may be below the interval's.
void CMMotionManager::Deliver()
{
    // Read once per thread, so a changed interval takes effect at the next start; zero or less
    // becomes 0.01 s.
    const auto interval = std::chrono::duration<double>(m_Interval > 0.0 ? m_Interval : 0.01);
    std::optional<double> delivered;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // wait_for gives false on a timeout, which means poll again, and true once stopping.
    while (!m_Stop.wait_for(lock, interval, [this] { return m_Stopping; }))
    {
        std::optional<CMSensorReading> reading;
        {
            std::lock_guard<std::mutex> hardware(TheHardware().mutex);
            reading = TheHardware().acceleration;
        }
        if (!reading || (delivered && *delivered == reading->timestamp))
            continue;
        delivered = reading->timestamp;
        // Unlocked so that a stop can set its flag while the handler runs; the next wait tests the
        // flag before it sleeps.
        lock.unlock();
        m_Handler(*reading);
        lock.lock();
    }
}

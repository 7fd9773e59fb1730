#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// One reading of the accelerometer, in g (gravity included), with its time in
// seconds of the display clock.
struct CMSensorReading
{
    double x = 0.0, y = 0.0, z = 0.0;
    double timestamp = 0.0;
};

// The device's motion sensors. A backend whose window system reports them
// marks them present and passes on each accelerometer reading (the gyroscope's
// are not asked for: the shell never begins gyro updates); without one
// (headless, or a machine without sensors) none is present.
namespace CMMotionHardware
{
void SetAccelerometerPresent(bool present);
void SetGyroPresent(bool present);
// Any thread.
void ReportAccelerometer(const CMSensorReading& reading);
// Back to a device without sensors and without readings.
void Reset();
} // namespace CMMotionHardware

// The motion manager: what the device's sensors offer and the updates begun
// on them. Accelerometer updates come on a thread of the manager's own (the
// queue of the caller's choice on the device), one per new reading, at most one
// per update interval.
class CMMotionManager
{
public:
    CMMotionManager() = default;
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;

    void setAccelerometerUpdateInterval(double seconds) { m_Interval = seconds; }
    double accelerometerUpdateInterval() const { return m_Interval; }
    using AccelerometerHandler = std::function<void(const CMSensorReading&)>;
    // The handler runs on the manager's thread until the updates stop (or the
    // manager goes).
    void startAccelerometerUpdates(AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return m_Thread.joinable(); }

private:
    void Deliver();

    double m_Interval = 0.01;
    AccelerometerHandler m_Handler;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Stop;
    bool m_Stopping = false;
};

#pragma once

#include "External/UIKit/UIInputScript.h"
#include "External/UIKit/UIKitBackend.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

enum class HeadlessPacing
{
    // One display refresh per period of the monotonic clock, as a screen would.
    Clock,
    // A refresh on every turn of the run loop, with a display clock that
    // advances one period per refresh: as fast as the frames run, with the
    // times a screen would have given them (tests, batch runs).
    FreeRunning,
};

struct HeadlessConfiguration
{
    UIScreenConfiguration screen;
    HeadlessPacing pacing = HeadlessPacing::Clock;
    // --pacing was given: a window is paced by its display unless it asks for
    // free frames (--frames alone lets only a headless run free-run).
    bool pacingChosen = false;
    UIInputScript script;
};

// A backend without a window: frames are drawn nowhere, the screen is the
// configured one, and input comes from the script.
class HeadlessBackend final : public UIKitBackend
{
public:
    explicit HeadlessBackend(HeadlessConfiguration configuration);

    UIScreenConfiguration MainScreenConfiguration() const override { return m_Configuration.screen; }
    double MediaTime() const override;
    bool WaitForRefresh(double deadline, double& refreshTime) override;
    void Wake() override;
    void DeliverEvents(uint64_t frame, UIApplication& application) override;
    // Nothing can open a URL here: it is recorded and false is answered.
    bool OpenURL(const std::string& url) override;

    const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }

private:
    HeadlessConfiguration m_Configuration;
    double m_Period;
    std::atomic<double> m_SimulatedTime;
    double m_NextRefresh;
    size_t m_NextEvent = 0;
    std::vector<std::string> m_OpenedURLs;

    std::mutex m_WakeMutex;
    std::condition_variable m_WakeCondition;
    bool m_WakeRequested = false;
};

// Reads the headless options from a command line (other arguments are left
// alone); see kHeadlessArgumentsHelp. Returns false with `error` on a bad value.
bool ParseHeadlessArguments(int argc, const char* const* argv, HeadlessConfiguration& configuration,
                            std::string& error);
extern const char* const kHeadlessArgumentsHelp;

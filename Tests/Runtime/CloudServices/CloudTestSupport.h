#pragma once

#include "External/Foundation/NSURLConnection.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// A collector over TLS on 127.0.0.1 whose certificate the transfers trust, a
// file system, a temporary folder and a clock the test moves.
class CloudCollectorTest : public ::testing::Test
{
protected:
    CloudCollectorTest() : server(true) {}
    void SetUp() override
    {
        CreateFileSystem();
        SetCloudClock(&clock);
        NSURLLoadingSettings settings;
        settings.extraTrustedCAFile = server.GetCertificatePath();
        SetURLLoadingSettings(settings);
    }
    void TearDown() override
    {
        server.Stop();
        SetURLLoadingSettings(NSURLLoadingSettings());
        SetCloudClock(nullptr);
        DestroyFileSystem();
    }
    // Runs the frame step until the condition holds (false after a generous limit).
    static bool PumpUntil(const std::function<bool()>& condition, const std::function<void()>& frame)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!condition())
        {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TestHttpServer server;
    TemporaryFolder folder;
    ManualCloudClock clock{1700000000000ull};
};

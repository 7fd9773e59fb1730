// Downloads inside the player's frames: waits that resume on a later frame, and
// bundle streams the frame completes.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WWWBundleStream.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/TestHttpServer.h"

#include <chrono>
#include <thread>

namespace
{
struct WaitLog
{
    int calls = 0;
    int cleanups = 0;
    bool doneWhenCalled = false;
    WWW* download = nullptr;
};

bool RecordCall(Object*, void* userData)
{
    auto* log = static_cast<WaitLog*>(userData);
    ++log->calls;
    log->doneWhenCalled = log->download->IsDone();
    return false;
}

void RecordCleanup(void* userData)
{
    ++static_cast<WaitLog*>(userData)->cleanups;
}

class WWWFrameTest : public PlayerTest
{
protected:
    void TearDown() override
    {
        m_Server.Stop();
        PlayerTest::TearDown();
    }

    void RunFrame()
    {
        Advance(0.02);
        PlayerLoop(true);
    }

    TestHttpServer m_Server;
};

TEST_F(WWWFrameTest, AWaitResumesOnALaterFrameOnceTheDownloadIsDone)
{
    m_Server.Route("/late", [](HttpExchange& exchange)
                   {
                       exchange.Stall(0.1);
                       exchange.Respond(200, "finally");
                   });
    GameObject& owner = MakeObject("Owner");
    WWW* download = WWW::Create(m_Server.URL("/late").c_str(), nullptr, 0, WWWHeaderMap());
    WaitLog log;
    log.download = download;
    WWW::CallWhenDone(download, &RecordCall, &owner, &log, &RecordCleanup);
    download->Release(); // the wait holds the download alive on its own
    for (int frame = 0; frame < 500 && log.calls == 0; ++frame)
    {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(log.calls, 1);
    EXPECT_TRUE(log.doneWhenCalled);
    EXPECT_EQ(log.cleanups, 1);

    // Already done: still not in the calling frame, but in the next one.
    WWW* done = WWW::Create(m_Server.URL("/late").c_str(), nullptr, 0, WWWHeaderMap());
    while (!done->IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    WaitLog again;
    again.download = done;
    WWW::CallWhenDone(done, &RecordCall, &owner, &again, &RecordCleanup);
    EXPECT_EQ(again.calls, 0);
    RunFrame();
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(again.cleanups, 1);
    done->Release();
}

TEST_F(WWWFrameTest, AWaitWhoseOwnerGoesOnlyCleansUp)
{
    m_Server.Route("/never", [](HttpExchange& exchange) { exchange.Stall(5.0); });
    GameObject& owner = MakeObject("Short-lived");
    WWW* download = WWW::Create(m_Server.URL("/never").c_str(), nullptr, 0, WWWHeaderMap());
    WaitLog log;
    log.download = download;
    WWW::CallWhenDone(download, &RecordCall, &owner, &log, &RecordCleanup);
    DestroyObject(owner);
    RunFrame();
    RunFrame();
    EXPECT_EQ(log.calls, 0);
    EXPECT_EQ(log.cleanups, 1);
    download->Cancel();
    download->Release();
}
} // namespace

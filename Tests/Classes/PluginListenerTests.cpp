// Listeners of plug-ins: only the handlers a listener sets are subscribed, the
// render delegate array forwards to every delegate in order, and view-controller
// listeners can come and go.

#include "Classes/Shell/PluginListeners.h"
#include "Classes/Shell/Roved/DisplayManager.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The tests check their results straight after posting, so they depend on handlers having run by
// the time this returns.
void Post(const char* name)
{
    NSNotificationCenter::DefaultCenter().PostNotificationName(name, nullptr);
}

// Writes its calls into a log shared with other delegates, which makes the order between delegates
// visible. The log is held by reference and must outlive the delegate.
class RecordingRenderDelegate final : public RenderPluginDelegate
{
public:
    RecordingRenderDelegate(std::string name, std::vector<std::string>& log, bool hearsFrames)
        : m_Name(std::move(name)), m_Log(log), m_HearsFrames(hearsFrames)
    {
        // Set during construction, so the handler is already in place when the display is
        // initialised and the delegate gets subscribed.
        LifeCycle().willTerminate = [this](const NSNotification&) { m_Log.push_back(m_Name + " terminate"); };
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& params) override
    {
        // Changes the caller's struct, so the next delegate starts from the halved width. The
        // logged number therefore shows who ran first.
        params.renderWidth /= 2;
        m_Log.push_back(m_Name + " before " + std::to_string(params.renderWidth));
    }
    void OnFrameResolved() override
    {
        if (m_HearsFrames)
            m_Log.push_back(m_Name + " frame");
    }

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
    bool m_HearsFrames;
};
} // namespace

TEST(PluginListeners, ALifeCycleListenerHearsOnlyWhatItHandles)
{
    std::vector<std::string> heard;
    LifeCycleListener listener;
    // Storing the name rather than a count means a stray notification would show up by name in the
    // comparison.
    listener.willTerminate = [&](const NSNotification& note) { heard.push_back(note.name); };
    RegisterLifeCycleListener(listener);
    for (const char* name : {UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                             UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                             UIApplicationWillEnterForegroundNotification, UIApplicationWillTerminateNotification})
        Post(name);
    UnregisterLifeCycleListener(listener);
    // Posted a second time after unregistering: a subscription left behind would add a second
    // entry to the list.
    Post(UIApplicationWillTerminateNotification);
    EXPECT_EQ((std::vector<std::string>{UIApplicationWillTerminateNotification}), heard);
}

TEST(PluginListeners, ARenderDelegateArrayForwardsToEveryDelegateInOrder)
{
    std::vector<std::string> log;
    // Told not to log frames, so the expected log has a frame entry for the second delegate only.
    auto first = std::make_shared<RecordingRenderDelegate>("first", log, false);
    auto second = std::make_shared<RecordingRenderDelegate>("second", log, true);
    RenderPluginArrayDelegate array({first, second});
    ASSERT_EQ(second, array.DelegateArray().back());

    RovedDisplaySurfaceBase surface;
    array.MainDisplayInited(&surface);
    EXPECT_EQ(&surface, second->MainDisplaySurface());
    RenderingSurfaceParams params;
    params.renderWidth = 800;
    array.OnBeforeMainDisplaySurfaceRecreate(params);
    array.OnFrameResolved();
    // Registered once by the first display: the lifecycle reaches each once.
    array.MainDisplayInited(&surface);
    // Two initialisations came before this single post; subscribing on both would log each
    // terminate twice.
    Post(UIApplicationWillTerminateNotification);
    EXPECT_EQ((std::vector<std::string>{"first before 400", "second before 200", "second frame", "first terminate",
                                        "second terminate"}),
              log);
    // Both halvings reach the caller's struct: 800 to 400 to 200.
    EXPECT_EQ(200, params.renderWidth);
}

TEST(PluginListeners, AViewControllerListenerRegisteredAgainHearsEachNotificationOnce)
{
    int appeared = 0;
    RovedViewControllerListener listener;
    listener.viewWillAppear = [&](const NSNotification&) { ++appeared; };
    RegisterViewControllerListener(listener);
    UnregisterViewControllerListener(listener);
    // If unregistering had left the first subscription alive, the next post would count twice.
    RegisterViewControllerListener(listener);
    Post("kRovedViewWillAppear");
    Post("kRovedViewDidAppear");
    UnregisterViewControllerListener(listener);
    Post("kRovedViewWillAppear");
    // Of the three posts only the first counts: the second has no handler and the third follows
    // unregistering.
    EXPECT_EQ(1, appeared);
    // Never registered: nothing to do.
    RovedViewControllerListener stranger;
    UnregisterViewControllerListener(stranger);
}

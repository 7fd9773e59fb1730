/*
 * Registers handlers with a notification center of each test's own, posts to it and compares what
 * was heard. Delivery is synchronous: the handlers have run when the post returns, so the record
 * can be read at once. Observers and senders serve only as addresses that identify them, which is
 * why plain integers can stand in for both. The later tests change the registrations from inside a
 * handler while a post is under way.
 */
#include "External/Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An observer that records what it hears and unregisters itself when destroyed.
struct Listener
{
    Listener(NSNotificationCenter& center, std::vector<std::string>& heard, std::string label)
        : m_Center(center), m_Heard(heard), m_Label(std::move(label))
    {
    }
    // The registered handlers capture this, so they must be gone from the center before the
    // listener is. The center therefore has to outlive its listeners; the tests declare it first.
    ~Listener() { m_Center.RemoveObserver(this); }

    // Each call adds one more registration under the same observer address. Without an object the
    // handler hears the name from whichever sender posts it.
    void Observe(const char* name, const void* object = nullptr)
    {
        m_Center.AddObserver(
            this, [this](const NSNotification& n) { m_Heard.push_back(m_Label + ":" + n.name); }, name, object);
    }

    NSNotificationCenter& m_Center;
    std::vector<std::string>& m_Heard;
    std::string m_Label;
};
} // namespace

TEST(NSNotificationCenter, ObserversHearTheirNamesAndSendersInRegistrationOrder)
{
    NSNotificationCenter center;
    std::vector<std::string> heard;
    int senderA = 0, senderB = 0;
    // The listeners are declared in one order and registered in another, so the expected record
    // shows that registration decides who hears first.
    Listener any(center, heard, "any"), named(center, heard, "named"), fromA(center, heard, "fromA");
    named.Observe("kRovedViewDidAppear");
    any.Observe("");
    fromA.Observe("kRovedViewDidAppear", &senderA);

    // senderB reaches named and any but not fromA, which is bound to senderA. The second post
    // reaches all three, and the third only any, as the other two wait for a different name.
    center.PostNotificationName("kRovedViewDidAppear", &senderB);
    center.PostNotificationName("kRovedViewDidAppear", &senderA);
    center.PostNotificationName("other", &senderA);

    EXPECT_EQ(heard, (std::vector<std::string>{"named:kRovedViewDidAppear", "any:kRovedViewDidAppear",
                                               "named:kRovedViewDidAppear", "any:kRovedViewDidAppear",
                                               "fromA:kRovedViewDidAppear", "any:other"}));
}

TEST(NSNotificationCenter, UserInfoReachesTheHandler)
{
    NSNotificationCenter center;
    std::string url;
    int token = 0;
    center.AddObserver(
        &token, [&url](const NSNotification& n) { url = std::any_cast<std::string>(n.userInfo.at("url")); },
        "kRovedOnOpenURL");
    // The value is wrapped as a std::string because any_cast needs the exact type: a bare literal
    // would be stored as a const char* and the cast in the handler would throw.
    center.PostNotificationName("kRovedOnOpenURL", nullptr, {{"url", std::string("roved://open")}});
    EXPECT_EQ(url, "roved://open");
    center.RemoveObserver(&token);
}

TEST(NSNotificationCenter, RemovalByNameBySenderAndWhole)
{
    NSNotificationCenter center;
    std::vector<std::string> heard;
    int senderA = 0;
    Listener listener(center, heard, "l");
    listener.Observe("a");
    listener.Observe("b");
    listener.Observe("c", &senderA);
    listener.Observe("c");

    center.RemoveObserver(&listener, "a");
    // Two registrations for "c" exist and this removes only the one bound to senderA. With "a"
    // gone as well, two of the four remain, and a post of "c" from senderA is heard once, through
    // the one that takes any sender.
    center.RemoveObserver(&listener, "c", &senderA);
    EXPECT_EQ(center.ObserverCount(&listener), 2u);
    center.PostNotificationName("a", nullptr);
    center.PostNotificationName("b", nullptr);
    center.PostNotificationName("c", &senderA);
    EXPECT_EQ(heard, (std::vector<std::string>{"l:b", "l:c"}));

    // Re-registering after removal delivers once, not twice.
    center.RemoveObserver(&listener, "b");
    listener.Observe("b");
    heard.clear();
    center.PostNotificationName("b", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"l:b"}));

    center.RemoveObserver(&listener);
    EXPECT_EQ(center.ObserverCount(), 0u);
    // Removing what was never registered does nothing.
    center.RemoveObserver(&heard);
    center.RemoveObserver(&heard, "a");
}

// A handler that destroys another observer (which unregisters in its
// destructor) must not have that observer called afterwards in the same post.
TEST(NSNotificationCenter, ObserverDestroyedDuringDeliveryIsNotCalled)
{
    NSNotificationCenter center;
    std::vector<std::string> heard;
    auto victim = std::make_unique<Listener>(center, heard, "victim");
    int killer = 0;
    // This handler is registered before the victim's, so it runs first and destroys the victim
    // while its handler is still due in the same post.
    center.AddObserver(
        &killer, [&victim](const NSNotification&) { victim.reset(); }, "tick");
    victim->Observe("tick");

    center.PostNotificationName("tick", nullptr);
    EXPECT_TRUE(heard.empty());
    center.RemoveObserver(&killer);
}

TEST(NSNotificationCenter, HandlersMayPostAndAddObserversDuringDelivery)
{
    NSNotificationCenter center;
    std::vector<std::string> heard;
    Listener late(center, heard, "late");
    int relay = 0;
    center.AddObserver(
        &relay,
        [&](const NSNotification&)
        {
            // An observer added during a post does not hear that post, while the nested post of
            // "second" is delivered at once. The record therefore holds "late:second" alone.
            late.Observe("first");
            center.PostNotificationName("second", nullptr);
        },
        "first");
    late.Observe("second");

    center.PostNotificationName("first", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"late:second"}));
    heard.clear();
    // Were the relay still registered, the next post would add late for "first" again and post
    // "second" once more.
    center.RemoveObserver(&relay);
    center.PostNotificationName("first", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"late:first"}));
}

// The advertising-identifier provider: every request fetches afresh from the
// platform and answers its listener once, before returning.

#include "Runtime/CloudServices/AdsIdProvider.h"
#include "Runtime/CloudServices/ConnectClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct AdsIdAnswer
{
    std::string identifier;
    bool trackingEnabled;
    std::string errorText;
};

// Appends every answer instead of keeping the last one, so a test can check how often it was
// called as well as what it was told.
class RecordingAdsIdListener : public IAdsIdListener
{
public:
    void OnAdsIdReceived(const std::string& identifier, bool trackingEnabled, const std::string& errorText) override
    {
        answers.push_back({identifier, trackingEnabled, errorText});
    }
    std::vector<AdsIdAnswer> answers;
};

// A platform whose identifier changes with every fetch, so a fresh fetch shows.
int gAdsIdFetches = 0;
// The first fetch gives an identifier ending in 1 with tracking on, the second one ending in 2
// with tracking off, so both values show which fetch an answer came from.
bool CountingAdsIdPlatform(std::string& identifier, bool& trackingEnabled)
{
    ++gAdsIdFetches;
    identifier = "6D92078A-8246-4BA4-AE5B-76104861E7D" + std::to_string(gAdsIdFetches);
    trackingEnabled = gAdsIdFetches % 2 == 1;
    return true;
}

class AdsIdProviderTest : public testing::Test
{
protected:
    // The counter is global; without the reset the expected endings 1 and 2 would depend on which
    // tests ran before.
    void SetUp() override { gAdsIdFetches = 0; }
    // The platform source outlives the test as well, and the test without a framework relies on
    // none being set.
    void TearDown() override { SetAdsIdPlatformSource(nullptr); }
};

TEST_F(AdsIdProviderTest, WithoutTheAdvertisingFrameworkTheListenerHearsEmptyAndOffAtOnce)
{
    RecordingAdsIdListener listener;
    GetAdsIdProvider()->RequestAdsId(&listener);
    // This check is fatal because the lines below index the first answer, which must exist.
    ASSERT_EQ(listener.answers.size(), 1u) << "answered before the request returns";
    EXPECT_EQ(listener.answers[0].identifier, "");
    EXPECT_FALSE(listener.answers[0].trackingEnabled);
    EXPECT_EQ(listener.answers[0].errorText, "");
}

TEST_F(AdsIdProviderTest, EachRequestFetchesAgainAndCallsOnlyItsOwnListenerOnce)
{
    SetAdsIdPlatformSource(&CountingAdsIdPlatform);
    AdsIdProvider* provider = GetAdsIdProvider();
    ASSERT_EQ(provider, GetAdsIdProvider()) << "one provider for the process";
    RecordingAdsIdListener first;
    RecordingAdsIdListener second;
    // Both requests go to the same provider. If it kept the first listener, the second request
    // would give that listener two answers.
    provider->RequestAdsId(&first);
    provider->RequestAdsId(&second);

    EXPECT_EQ(gAdsIdFetches, 2);
    ASSERT_EQ(first.answers.size(), 1u) << "forgotten once answered";
    ASSERT_EQ(second.answers.size(), 1u);
    EXPECT_EQ(first.answers[0].identifier, "6D92078A-8246-4BA4-AE5B-76104861E7D1");
    EXPECT_TRUE(first.answers[0].trackingEnabled);
    EXPECT_EQ(second.answers[0].identifier, "6D92078A-8246-4BA4-AE5B-76104861E7D2");
    EXPECT_FALSE(second.answers[0].trackingEnabled);
    EXPECT_EQ(provider->GetAdvertisingId(), second.answers[0].identifier) << "the last answer is kept";

    // The provider still holds the identifier ending in 2 at this point, so the empty answer below
    // shows that a request does not fall back on the kept one.
    SetAdsIdPlatformSource(nullptr);
    RecordingAdsIdListener third;
    provider->RequestAdsId(&third);
    ASSERT_EQ(third.answers.size(), 1u);
    EXPECT_EQ(third.answers[0].identifier, "") << "no stale identifier once the platform has none";
    EXPECT_FALSE(third.answers[0].trackingEnabled);
}

TEST_F(AdsIdProviderTest, TheAnalyticsClientKeepsTheAnswerAsAnEventUnlessItIsAnError)
{
    // The client is itself a listener and is handed to the provider directly. No session has
    // started, so the answer can only wait in its queue.
    RovedEngine::Connect::RovedConnectClient client;
    GetAdsIdProvider()->RequestAdsId(&client);
    EXPECT_EQ(client.GetPendingCount(), 1u) << "not running yet: the deviceInfo event waits";
    // The error text decides here: the call would otherwise look like the valid answer of a
    // platform without an identifier.
    client.OnAdsIdReceived("", false, "no identifier manager");
    EXPECT_EQ(client.GetPendingCount(), 1u) << "an error queues nothing";
}
} // namespace

// Sound tweens on audio sources: volume and pitch toward and back, what happens
// without a source, and a clip played once on a source it adds, its length over
// the pitch setting the duration.

#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/AudioSource.h"
#include "Tests/Game/Tween/TweenTestSupport.h"

#include <gtest/gtest.h>

using namespace TweenTests;
using namespace Zurad::TweenKeys;
using ManagedObject = RovedEngine::GameObject;

namespace
{
class TweenSoundTest : public TweenTest
{
protected:
    static void SetUpTestSuite()
    {
        TweenTest::SetUpTestSuite();
        RegisterAudioInternalCalls();
    }
};

TEST_F(TweenSoundTest, WithoutASourceNothingRuns)
{
    ManagedObject* silent = Make("Silent");
    Tweener::SoundBack(silent, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(Tweener::Tally(), 0);
    Tweener::SoundToward(silent, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(Tweener::Tally(), 1);
    RunFrame(0.1);
    EXPECT_EQ(Tweener::Tally(), 0);
    EXPECT_EQ(m_Log.CountContaining("needs an AudioSource"), 2u);
}

TEST_F(TweenSoundTest, VolumeAndPitchGoTowardTheirTargetsAndBack)
{
    ManagedObject* target = Make("Speaker");
    auto* source = target->AddComponent<RovedEngine::AudioSource>();
    ASSERT_NE(source, nullptr);
    source->set_volume(1.0f);
    source->set_pitch(1.0f);
    Tweener::SoundToward(target, 0.0f, 2.0f, 0.5f);
    RunUntilDone(target, 0.1);
    EXPECT_EQ(source->get_volume(), 0.0f);
    EXPECT_EQ(source->get_pitch(), 2.0f);

    Tweener::SoundBack(target, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(source->get_volume(), 1.0f); // the start, at once
    RunUntilDone(target, 0.1);
    EXPECT_EQ(source->get_volume(), 0.0f);
}

TEST_F(TweenSoundTest, AClipShotLastsTheClipAtItsPitchOnASourceItAdds)
{
    ManagedObject* target = Make("Shot");
    auto* clip = RovedEngine::AudioClip::Create(S("two seconds"), 2 * 8000, 1, 8000, false);
    ASSERT_NE(clip, nullptr);
    Tweener::PlayClipShot(target, Tweener::Hash(kSoundClip, clip, kTone, 2.0f));
    RunFrame(0.1);
    Tweener* tween = target->GetComponent<Tweener>().Get();
    ASSERT_NE(tween, nullptr);
    // The clip's length at pitch 2 (without a running sound system the clip reports
    // no length, so the shot is over at once).
    EXPECT_FLOAT_EQ(tween->duration, clip->get_length() / 2.0f);
    auto* added = target->GetComponent<RovedEngine::AudioSource>().Get();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->get_clip(), clip);
    EXPECT_FALSE(static_cast<AudioSource*>(added->GetNativePtr())->GetSettings().playOnAwake);
}
} // namespace

// A sound effect's fade-out: the tween library's sound tween on the effect's own
// object lowers the volume to silence over the time and leaves the pitch.

#include "Game/ADV/Sound/SoundSystem.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;

namespace
{
class SoundEffectTest : public ScriptTest
{
protected:
    static void SetUpTestSuite()
    {
        ScriptTest::SetUpTestSuite();
        RegisterAudioInternalCalls();
    }
};

TEST_F(SoundEffectTest, AFadeOutSilencesTheEffectOverItsTimeWithASoundTween)
{
    auto* object = ri2var::New<RovedEngine::GameObject>(Str("chime"));
    auto* source = object->AddComponent<RovedEngine::AudioSource>();
    ASSERT_NE(source, nullptr);
    source->set_volume(0.8f);
    source->set_pitch(1.5f);
    auto* effect = object->AddComponent<SePlayer>();
    effect->FadeOut(0.5f);
    RunFrame(0.1);
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_GT(source->get_volume(), 0.0f);
    EXPECT_LT(source->get_volume(), 0.8f);
    // The tween starts on the frame after the call and ends at its time.
    for (int frame = 0; frame < 5; ++frame)
        RunFrame(0.1);
    EXPECT_FLOAT_EQ(source->get_volume(), 0.0f);
    EXPECT_FLOAT_EQ(source->get_pitch(), 1.5f);
    EXPECT_EQ(Tweener::Tally(), 0);
}
} // namespace

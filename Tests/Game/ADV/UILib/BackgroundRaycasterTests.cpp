// The background raycaster's dead bars and its target list, the raycast filter,
// and button sounds that a disabled button never plays.

#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/UILib/BackgroundRaycaster.h"
#include "Managed/UI/Controls/Button.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;
using RovedEngine::UI::PointerEventData;
using RovedEngine::UI::RaycastResult;

namespace
{
class BackgroundRaycasterTest : public UiLibTest
{
protected:
    static void SetUpTestSuite()
    {
        UiLibTest::SetUpTestSuite();
        RegisterAudioInternalCalls();
    }
    int HitsAt(BackgroundRaycaster* raycaster, float x, float y)
    {
        auto* data = ri2var::New<PointerEventData>(static_cast<RovedEngine::UI::EventSystem*>(nullptr));
        data->position = RovedEngine::Vector2{x, y};
        auto* results = ri2var::New<System::Collections::Generic::List<RaycastResult>>();
        raycaster->Raycast(data, results);
        return results->get_Count();
    }
};

TEST_F(BackgroundRaycasterTest, TapsInTheBarsReachNothingAndTheAreaEdgesCount)
{
    UseCanvasTestScreen(1136, 640);
    auto* cameraObject = ri2var::New<RovedEngine::GameObject>(Str("Camera"));
    cameraObject->AddComponent<RovedEngine::Camera>();
    auto* letterBox = cameraObject->AddComponent<LetterBoxCamera>();
    auto* raycaster = cameraObject->AddComponent<BackgroundRaycaster>();
    RovedEngine::GameObject* target = RectObject("Background");
    auto* receiver = target->AddComponent<BackgroundRaycastReciever>();
    RunFrame();
    receiver->set_enabled(false);
    receiver->set_enabled(true);
    EXPECT_EQ(raycaster->get_Targets()->get_Count(), 1) << "enabled twice, listed once";

    EXPECT_EQ(HitsAt(raycaster, 0, 320), 1) << "without a letter box the whole screen";
    EXPECT_EQ(HitsAt(raycaster, 1136, 640), 1);
    EXPECT_EQ(HitsAt(raycaster, -1, 320), 0);
    raycaster->set_LetterBoxCamera(letterBox);
    EXPECT_EQ(HitsAt(raycaster, 50, 320), 0) << "the pillar-box bar";
    EXPECT_EQ(HitsAt(raycaster, 568, 320), 1);
    EXPECT_EQ(HitsAt(raycaster, 1100, 320), 0);
    receiver->set_enabled(false);
    EXPECT_EQ(HitsAt(raycaster, 568, 320), 0);
}

TEST_F(BackgroundRaycasterTest, TheFilterRefusesWhileSetAndADisabledButtonPlaysNothing)
{
    auto* ignore = RectObject("Ignored")->AddComponent<IgnoreRaycaster>();
    EXPECT_FALSE(ignore->AcceptsRaycast({0, 0}, nullptr));
    EXPECT_FALSE(ignore->IsRaycastLocationValid({0, 0}, nullptr)) << "the filter interface gives the same answer";
    ignore->set_IgnoreRaycast(false);
    EXPECT_TRUE(ignore->AcceptsRaycast({0, 0}, nullptr));
    EXPECT_TRUE(ignore->IsRaycastLocationValid({0, 0}, nullptr));

    auto* sound = ri2var::New<RovedEngine::GameObject>(Str("Sound"))->AddComponent<SoundManager>();
    sound->set_System(ri2var::New<AdvTests::FakeSoundSystem>());
    RovedEngine::AudioClip* click = RovedEngine::AudioClip::Create(Str("click"), 441, 1, 44100, false);
    ASSERT_NE(click, nullptr);
    RovedEngine::GameObject* buttonObject = RectObject("Button", CodeCanvas()->get_gameObject());
    auto* button = buttonObject->AddComponent<RovedEngine::UI::Button>();
    auto* se = buttonObject->AddComponent<ButtonSe>();
    se->set_Clips(click, click);
    button->set_interactable(false);
    se->OnPointerClick(nullptr);
    se->OnSelect(nullptr);
    EXPECT_EQ(sound->get_SePlayCount(), 0);
    button->set_interactable(true);
    se->OnPointerClick(nullptr);
    EXPECT_EQ(sound->get_SePlayCount(), 1);
    EXPECT_EQ(Utf8(sound->get_LastSe()->get_name()), "click");
}

TEST_F(BackgroundRaycasterTest, WithoutASoundManagerAClickPlaysAsAOneShotAtTheOrigin)
{
    RovedEngine::AudioClip* click = RovedEngine::AudioClip::Create(Str("click"), 441, 1, 44100, false);
    ASSERT_NE(click, nullptr);
    RovedEngine::GameObject* buttonObject = RectObject("Button", CodeCanvas()->get_gameObject());
    buttonObject->AddComponent<RovedEngine::UI::Button>();
    auto* se = buttonObject->AddComponent<ButtonSe>();
    se->set_Clips(click, nullptr);
    se->OnSelect(nullptr); // no highlight sound: nothing plays
    EXPECT_EQ(RovedEngine::GameObject::Find(Str("One shot audio")), nullptr);
    se->OnPointerClick(nullptr);
    RovedEngine::GameObject* player = RovedEngine::GameObject::Find(Str("One shot audio"));
    ASSERT_NE(player, nullptr);
    RovedEngine::AudioSource* source = player->GetComponent<RovedEngine::AudioSource>().Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->get_clip(), click);
    EXPECT_FLOAT_EQ(source->get_volume(), 1.0f);
    const RovedEngine::Vector3 at = player->get_transform()->get_position();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
}
} // namespace

// The app's small components: an invisible touch area, behaviour switches, the
// title's automatic start, the project settings' holder, the scene-change button with and without its root's transition, pop-up panels,
// the layer order and the load-source marks.

#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Game/App/Panels/SmallPanels.h"
#include "Game/App/Utilities/ScreenUtilities.h"
#include "Managed/Engine/ScriptableObject.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Game/App/AppTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ScreenUtilityTest : public AppTest
{
protected:
    void Frames(int32_t count = 2)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            RenderCanvases();
            RunFrame();
        }
    }
};
} // namespace

TEST_F(ScreenUtilityTest, AnEmptyGraphicTakesTapsOverItsRectangleAndDrawsNothing)
{
    Add<RovedEngine::UI::GraphicRaycaster>(*m_Canvas);
    auto* events = Add<RovedEngine::UI::EventSystem>(MakeObject("EventSystem"));
    // The test canvas is 100 x 100 around the origin: the area spans (50, 50) to (250, 150).
    GameObject& area = MakeRectObject("TouchArea", *m_Canvas, 100, 100, 200, 100);
    Add<App::EmptyGraphic>(area);
    Frames();
    auto* data = ri2var::New<RovedEngine::UI::PointerEventData>(events);
    auto* hits = ri2var::New<RovedEngine::UI::List<RovedEngine::UI::RaycastResult>>();
    data->position = RovedEngine::Vector2{150, 100};
    events->RaycastAll(data, hits);
    ASSERT_EQ(hits->get_Count(), 1);
    EXPECT_EQ(hits->get_Item(0).m_GameObject, Managed(area));
    data->position = RovedEngine::Vector2{40, 100};
    hits->Clear();
    events->RaycastAll(data, hits);
    EXPECT_EQ(hits->get_Count(), 0) << "outside its rectangle";
    const auto* canvas = static_cast<UI::Canvas*>(m_Canvas->QueryComponentExactClassID(ClassID::Canvas));
    int32_t vertices = 0;
    for (int32_t i = 0; i < canvas->GetBatchData().drawCallCount; ++i)
        vertices += canvas->GetBatchData().drawCalls[i].vertexCount;
    EXPECT_EQ(vertices, 0);
}

TEST_F(ScreenUtilityTest, SwitchesPanelsAndMarksDoWhatTheirEventsSay)
{
    GameObject& targetObject = MakeObject("Target");
    auto* target = Add<App::PanelHider>(targetObject);
    auto* toggle = Add<App::BehaviourSwitch>(MakeObject("Switch"));
    toggle->DisableTarget();
    EXPECT_THROW(toggle->OnClose(), ri2var::Ri2VarExceptionWrapper) << "no target: only the checked ones are quiet";
    toggle->target = target;
    toggle->DisableTarget();
    EXPECT_FALSE(target->get_enabled());
    toggle->EnableTarget();
    EXPECT_TRUE(target->get_enabled());
    RovedEngine::Object::DestroyImmediate(target, false);
    toggle->DisableTarget();
    EXPECT_THROW(toggle->OnHide(), ri2var::Ri2VarExceptionWrapper) << "a destroyed target";

    GameObject& coveredA = MakeObject("CoveredA");
    GameObject& coveredB = MakeObject("CoveredB");
    GameObject& popupObject = MakeObject("Popup");
    auto* popup = Add<App::PopupPanel>(popupObject);
    popup->coveredObjectA = Managed(coveredA);
    popup->coveredObjectB = Managed(coveredB);
    Frames(1);
    EXPECT_FALSE(popupObject.IsActiveInHierarchy()) << "closed once it starts";
    popup->Open(true);
    EXPECT_TRUE(popupObject.IsActiveInHierarchy());
    EXPECT_FALSE(coveredA.IsActiveInHierarchy());
    EXPECT_FALSE(coveredB.IsActiveInHierarchy());
    popup->Open(false);
    EXPECT_TRUE(coveredA.IsActiveInHierarchy());

    // Inactive: the launcher only answers its load type here, it never boots.
    auto* launcherObject = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew("Launcher"));
    launcherObject->SetActive(false);
    auto* launcher = launcherObject->AddComponent<Zurad::AdvEngineLauncher>();
    for (int32_t type : {0, 1, 5})
    {
        launcher->set_ScenarioDataLoadType(type);
        GameObject& marks = MakeObject("Marks");
        auto* indicator = Add<App::LoadSourceIndicator>(marks);
        indicator->launcher = launcher;
        indicator->localSourceMark = Managed(MakeObject("Local"));
        indicator->serverSourceMark = Managed(MakeObject("Server"));
        indicator->Start();
        EXPECT_EQ(indicator->localSourceMark->get_activeSelf(), type == 0) << type;
        EXPECT_EQ(indicator->serverSourceMark->get_activeSelf(), type == 1) << type;
        DestroyNow(marks);
    }

    GameObject& back = MakeObject(App::ScreenLayerOrder::BackLayerName, m_Canvas->GetTransform());
    GameObject& middle = MakeObject(App::ScreenLayerOrder::MiddleLayerName, m_Canvas->GetTransform());
    GameObject& front = MakeObject("Front", m_Canvas->GetTransform());
    Add<App::ScreenLayerOrder>(front);
    MakeObject("Other", m_Canvas->GetTransform());
    Frames(1);
    Transform* layers = m_Canvas->GetTransform();
    EXPECT_EQ(&layers->GetChild(0), back.GetTransform());
    EXPECT_EQ(&layers->GetChild(1), middle.GetTransform());
    EXPECT_EQ(&layers->GetChild(2), front.GetTransform()) << "no stretched layer: the order all the same";
}

TEST_F(ScreenUtilityTest, ASceneLinkLeavesAtOnceOrAfterItsRootsTransitionAndNeverWithoutOne)
{
    GameObject& button = MakeChild("Link");
    auto* link = Add<App::SceneChangeButton>(button);
    link->type = 9;
    EXPECT_EQ(ri2var::StringToUTF8(link->get_SceneName()), "");
    link->type = 2;
    EXPECT_EQ(ri2var::StringToUTF8(link->get_SceneName()), "AppSchedule");

    m_Log.Clear();
    link->ChangeScene(true);
    Frames(4);
    EXPECT_FALSE(m_Log.Contains("AppSchedule")) << "no transition on the root: nothing happens";

    auto* transition = Add<App::ScreenTransition>(*m_Canvas);
    link->type = 9;
    link->ChangeScene(true);
    EXPECT_TRUE(transition->get_IsPlaying());
    Frames(1);
    EXPECT_FALSE(m_Log.Contains("couldn't be loaded")) << "the scene waits for the transition";
    Frames(4);
    EXPECT_FALSE(transition->get_IsPlaying());
    EXPECT_TRUE(m_Log.Contains("couldn't be loaded")) << "type 9: the empty name, reported missing";
}

namespace
{
// With no main-game screen set, each start of a new game the title is asked for
// leaves this error in the log.
constexpr const char kStartedGame[] = "UiTitle: no main game screen is set";
} // namespace

TEST_F(ScreenUtilityTest, TheAutoStartBeginsANewGameOnceOnTheFrameAfterTheDelayWhereverItSits)
{
    constexpr double kFrame = 1.0 / 30.0;
    // The clock's first two frames are fixed ones of its own: every counted one a full step.
    RunFrame(kFrame);
    RunFrame(kFrame);
    for (bool onTitle : {true, false})
    {
        SCOPED_TRACE(onTitle ? "on the title's object" : "on an object of its own");
        GameObject& titleObject = MakeObject("Title");
        Managed(titleObject)->AddComponent<RovedEngine::CanvasGroup>(); // the view fades it
        auto* title = Add<Zurad::UiTitle>(titleObject);
        GameObject& timerObject = onTitle ? titleObject : MakeObject("Timer");
        auto* timer = Add<App::AutoStartTimer>(timerObject);
        timer->titleScreen = title;
        timer->delay = 5.0f;
        m_Log.Clear();

        // 150 frames make exactly 5 s, not more; the 151st passes them and the
        // start waits for the frame after.
        for (int32_t frame = 1; frame <= 151; ++frame)
            RunFrame(kFrame);
        EXPECT_EQ(m_Log.CountContaining(kStartedGame), 0u);
        RunFrame(kFrame);
        EXPECT_EQ(m_Log.CountContaining(kStartedGame), 1u) << "the 152nd frame";
        for (int32_t frame = 0; frame < 30; ++frame)
            RunFrame(kFrame);
        EXPECT_EQ(m_Log.CountContaining(kStartedGame), 1u) << "one start, not one a frame";
        EXPECT_FALSE(titleObject.IsActiveInHierarchy()) << "the start closes the title";
        if (onTitle)
        {
            EXPECT_NEAR(timer->elapsed, 152 * kFrame, 1e-3) << "stopped with its object";
        }
        else
        {
            EXPECT_NEAR(timer->elapsed, 182 * kFrame, 1e-3) << "still counting on its own object";
            titleObject.Activate();
            timer->ResetTimer();
            EXPECT_EQ(timer->elapsed, 0.0f);
            for (int32_t frame = 0; frame < 152; ++frame)
                RunFrame(kFrame);
            EXPECT_EQ(m_Log.CountContaining(kStartedGame), 2u) << "a reset arms it again";
        }
        DestroyNow(titleObject);
        if (!onTitle)
            DestroyNow(timerObject);
    }

    auto* orphan = Add<App::AutoStartTimer>(MakeObject("Orphan"));
    orphan->delay = 5.0f;
    orphan->Update();
    orphan->elapsed = 5.5f;
    EXPECT_THROW(orphan->Update(), ri2var::Ri2VarExceptionWrapper) << "no title when the start is due";
}

TEST_F(ScreenUtilityTest, TheFrameworkTakesItsProjectSettingsFromTheScenesHolderWhenItHasNone)
{
    using Zurad::CustomProjectSetting;
    CustomProjectSetting::s_Instance = nullptr;
    auto* settings = RovedEngine::ScriptableObject::CreateInstance<CustomProjectSetting>();
    auto* language = RovedEngine::ScriptableObject::CreateInstance<Zurad::LanguageManager>();
    settings->set_LanguageManager(language);

    GameObject& holderObject = MakeObject("Settings");
    auto* holder = Add<App::ProjectSettingsHolder>(holderObject);
    EXPECT_EQ(CustomProjectSetting::GetInstance(), nullptr) << "a holder without settings";
    holder->set_Settings(settings);
    EXPECT_EQ(holder->get_Settings(), settings);
    EXPECT_EQ(CustomProjectSetting::GetInstance(), settings) << "looked for again: now it has some";
    EXPECT_EQ(Zurad::LanguageManager::get_Instance(), language) << "the language manager's defaults";

    DestroyNow(holderObject);
    EXPECT_EQ(CustomProjectSetting::GetInstance(), settings) << "kept once found";

    // The framework's own boot component comes first.
    CustomProjectSetting::s_Instance = nullptr;
    auto* bootSettings = RovedEngine::ScriptableObject::CreateInstance<CustomProjectSetting>();
    GameObject& bootObject = MakeObject("Boot");
    Managed(bootObject)->AddComponent<Zurad::BootCustomProjectSetting>()->set_CustomProjectSetting(bootSettings);
    Add<App::ProjectSettingsHolder>(MakeObject("Settings"))->set_Settings(settings);
    EXPECT_EQ(CustomProjectSetting::GetInstance(), bootSettings);

    for (RovedEngine::Object* asset : std::initializer_list<RovedEngine::Object*>{settings, language, bootSettings})
        RovedEngine::Object::DestroyImmediate(asset);
    CustomProjectSetting::s_Instance = nullptr;
}

// The graphic layers in the headless scene: where layers sit, which object a
// draw reuses, fades out or replaces, cross-fades of 2D sprite objects, the
// draw argument's cells, the effect manager's tween players and wait modes, and
// the save buffer of the screen.

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Effect/AdvEffectManager.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvTweenPlayer.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Game/ADV/PresentationSinkFake.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <cmath>

using namespace Zurad;
using namespace EngineHarness;

namespace
{
constexpr const char* kTextures = "Label\tType\tFileName\tFileType\n"
                                  "Room\tBg\troom\t\n"
                                  "Hall\tBg\thall\t\n"
                                  "Model\tBg\tmodel\t3D\n"
                                  "Rigged\tBg\trigged\t3D\n"
                                  "Star\tSprite\tstar\t\n"
                                  "Moon\tSprite\tmoon\t\n";
constexpr const char* kLayers = "LayerName\tType\tOrder\tCenterX\tCenterY\tZ\n"
                                "Front\tCharacter\t250\t320\t240\t\n"
                                "Back\tCharacter\t100\t\t\t0\n"
                                "Stage\tBg\t0\t\t\t\n"
                                "Sky\tSprite\t200\t\t\t\n";
constexpr const char* kScenario = "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tPageCtrl\tText\n"
                                  "*Main\n"
                                  "\t\t\t\t\t\t\t\tHello.\n";

// The native legacy animation behind a managed one.
Animation& NativeAnimation(RovedEngine::Animation* animation)
{
    return *static_cast<Animation*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(animation)));
}

// A picture choice's callback: counts the pointer clicks it is given.
struct ClickRecorder : System::Object
{
    int32_t _clicks;
    RovedEngine::UI::BaseEventData* _last;

    void OnClick(RovedEngine::UI::BaseEventData* eventData)
    {
        ++_clicks;
        _last = eventData;
    }
    AdvGraphicClickCallback* Callback()
    {
        return ri2var::MakeDelegate<AdvGraphicClickCallback, &ClickRecorder::OnClick>(this);
    }
    static void Describe(ri2var::ClassBuilder<ClickRecorder>& c)
    {
        using Self = ClickRecorder;
        c.Name("GraphicLayerTests", "ClickRecorder").RI2VAR_FIELD(_clicks).RI2VAR_FIELD(_last).RI2VAR_METHOD(OnClick);
    }
};

class GraphicLayerTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        UseDownloadDummies();
        // The 3D texture "model" is this prefab, whose child plays the legacy
        // animation states "Idle" and "Run"; "rigged" is the same with an
        // animator on its root.
        AddModelPrefab("model", false);
        AddModelPrefab("rigged", true);
        Boot({{"Texture", kTextures}, {"Layer", kLayers}, {"Main", kScenario}});
        m_Graphics = m_Engine->get_GraphicManager();
    }

    void TearDown() override
    {
        AdvEngineScene::TearDown();
        for (int32_t clip : m_Clips)
            if (Object* object = DereferenceInstanceID(clip))
                DeleteObject(object);
    }
    void AddModelPrefab(const char* name, bool withAnimator)
    {
        auto* model = ri2var::New<RovedEngine::GameObject>(Str(name));
        auto* rig = ri2var::New<RovedEngine::GameObject>(Str("Rig"));
        rig->get_transform()->SetParent(model->get_transform());
        std::vector<PPtr<AnimationClip>> clips;
        for (const char* state : {"Idle", "Run"})
        {
            auto* clip = static_cast<AnimationClip*>(
                Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
            clip->SetName(state);
            m_Clips.push_back(clip->GetInstanceID());
            clips.emplace_back(clip);
        }
        NativeAnimation(rig->AddComponent<RovedEngine::Animation>()).SetClips(clips);
        if (withAnimator)
            model->AddComponent<RovedEngine::Animator>();
        AssetFileManager::GetInstance()->get_StaticAssetManager()->get_Assets()->Add(ri2var::New<StaticAsset>(model));
    }
    GraphicInfoList* Texture(const char* label)
    {
        return m_Data->get_SettingDataManager()->get_TextureSetting()->LabelToGraphic(Str(label));
    }
    AdvGraphicDrawArg* Arg(const char* label, float fade = 0.0f)
    {
        return ri2var::New<AdvGraphicDrawArg>(nullptr, Texture(label), false, fade);
    }
    AdvGraphicLayer* Layer(const char* name) { return m_Graphics->FindLayer(Str(name)); }
    // Frames until nothing loads.
    void Settle(int frames = 3)
    {
        ASSERT_TRUE(RunUntil([this] { return !m_Graphics->get_IsLoading(); }));
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    std::vector<std::string> Names(AdvGraphicLayer* layer)
    {
        std::vector<std::string> names;
        for (AdvGraphicObject* object : *layer->ObjectList())
            names.push_back(Utf8(object->get_Name()));
        return names;
    }

    AdvGraphicManager* m_Graphics = nullptr;
    std::vector<int32_t> m_Clips;
    AdvTests::RecordingPresentationSink m_Sink;
};

// ---- Layers ----

TEST_F(GraphicLayerTest, LayersSitAtTheirCentreInUnitsAndAtTheirDepth)
{
    RovedEngine::Vector3 front = Layer("Front")->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(front.x, 3.2f);
    EXPECT_FLOAT_EQ(front.y, 2.4f);
    EXPECT_FLOAT_EQ(front.z, -2.5f); // order 250, depth unset
    EXPECT_FLOAT_EQ(Layer("Back")->get_transform()->get_localPosition().z, 0.0f); // explicit depth 0
    EXPECT_EQ(m_Graphics->GetAllObjects()->get_Count(), 0);
}

TEST_F(GraphicLayerTest, ADrawFadesTheCurrentObjectOutAndASameTypeDrawKeepsTheObject)
{
    AdvGraphicLayer* stage = Layer("Stage");
    AdvGraphicObject* a = stage->Draw(Str("A"), Arg("Room"));
    Settle();
    stage->Draw(Str("B"), Arg("Hall", 0.5f));
    EXPECT_EQ(Names(stage), std::vector<std::string>{"B"});
    // A lives on for B's fade time.
    EXPECT_TRUE(ToolKit::Exists(a));
    Settle(12);
    EXPECT_FALSE(ToolKit::Exists(a));

    AdvGraphicObject* b = stage->Draw(Str("B"), Arg("Room"));
    Settle();
    EXPECT_EQ(stage->FindObject(Str("B")), b);
    // Another file type replaces the object with one of its kind.
    AdvGraphicObject* model = stage->Draw(Str("B"), Arg("Model"));
    EXPECT_NE(model, b);
    EXPECT_NE(ri2var::As<AdvGraphicObject3DModel>(model), nullptr);
}

TEST_F(GraphicLayerTest, RegisteredComponentsAreListedAlsoWhenMissing)
{
    AdvGraphicObject* object = Layer("Stage")->Draw(Str("A"), Arg("Room"));
    Settle();
    m_Log.Clear();
    RovedEngine::GameObject* go = object->get_gameObject();
    EXPECT_EQ(object->RegisterComponent<RovedEngine::Transform>(go), go->get_transform());
    EXPECT_EQ(m_Log.Count(), 0u);
    EXPECT_EQ(object->RegisterComponent<RovedEngine::Animation>(go), nullptr);
    EXPECT_EQ(ErrorsContaining("component is missing on A"), 1u);
    ASSERT_EQ(object->get_Components()->get_Count(), 2);
    EXPECT_EQ(object->get_Components()->get_Item(1), nullptr);
}

TEST_F(GraphicLayerTest, CharactersMoveBetweenLayersAndSpritesShareALayer)
{
    AdvGraphicLayerManager* characters = m_Graphics->get_CharacterManager();
    characters->DrawToLayer(Str("Back"), Str("Student"), Arg("Star"));
    Settle();
    characters->DrawToLayer(Str("Front"), Str("Student"), Arg("Star"));
    EXPECT_TRUE(Names(Layer("Back")).empty());
    EXPECT_EQ(Names(Layer("Front")), std::vector<std::string>{"Student"});
    characters->DrawToLayer(Str("Nowhere"), Str("Student"), Arg("Moon"));
    EXPECT_EQ(Names(Layer("Front")), std::vector<std::string>{"Student"});

    AdvGraphicLayerManager* sprites = m_Graphics->get_SpriteManager();
    sprites->DrawToLayerOrDefault(nullptr, Str("One"), Arg("Star"));
    sprites->DrawToLayerOrDefault(nullptr, Str("Two"), Arg("Moon"));
    EXPECT_EQ(Names(Layer("Sky")), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(Layer("Sky")->get_CurrentObject(), nullptr);
}

// ---- 3D model objects ----

TEST_F(GraphicLayerTest, AModelCrossFadesItsLegacyAnimationToTheStateTheSecondCellNames)
{
    auto* object = ri2var::As<AdvGraphicObject3DModel>(Layer("Stage")->Draw(Str("Bg"), Arg("Model")));
    ASSERT_NE(object, nullptr);
    Settle();
    ASSERT_TRUE(ToolKit::Exists(object->get_TargetObject()));
    Animation& animation =
        NativeAnimation(object->get_TargetObject()->GetComponentInChildren<RovedEngine::Animation>().Get());
    AnimationState* run = animation.GetState("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->GetEnabled()); // no state named

    animation.GetState("Idle")->SetEnabled(true);
    animation.GetState("Idle")->SetWeight(1.0f);
    RovedEngine::GameObject* instance = object->get_TargetObject();
    auto* arg = Arg("Model", 0.3f);
    arg->set_Arg2(Str("Run"));
    Layer("Stage")->Draw(Str("Bg"), arg);
    // The same model keeps its instance and cross-fades it over the draw's fade
    // time: "Run" fades in, "Idle" of the same layer fades out.
    EXPECT_EQ(object->get_TargetObject(), instance);
    EXPECT_TRUE(run->GetEnabled());
    EXPECT_TRUE(run->IsFading());
    EXPECT_FLOAT_EQ(run->GetFadeSpeed(), 1.0f / 0.3f);
    EXPECT_TRUE(animation.GetState("Idle")->IsFading());
}

TEST_F(GraphicLayerTest, AModelWithAnAnimatorLeavesItsLegacyAnimationAlone)
{
    auto* object = ri2var::As<AdvGraphicObject3DModel>(Layer("Stage")->Draw(Str("Bg"), Arg("Rigged")));
    ASSERT_NE(object, nullptr);
    Settle();
    auto* arg = Arg("Rigged", 0.3f);
    arg->set_Arg2(Str("Run"));
    Layer("Stage")->Draw(Str("Bg"), arg);
    Animation& animation =
        NativeAnimation(object->get_TargetObject()->GetComponentInChildren<RovedEngine::Animation>().Get());
    EXPECT_FALSE(animation.GetState("Run")->GetEnabled());
}

TEST_F(GraphicLayerTest, AModelInstanceTakesItsLayersEngineLayerThroughout)
{
    Layer("Stage")->get_gameObject()->set_layer(9);
    auto* object = ri2var::As<AdvGraphicObject3DModel>(Layer("Stage")->Draw(Str("Bg"), Arg("Model")));
    ASSERT_NE(object, nullptr);
    Settle();
    RovedEngine::GameObject* instance = object->get_TargetObject();
    ASSERT_TRUE(ToolKit::Exists(instance));
    EXPECT_EQ(instance->get_layer(), 9);
    EXPECT_EQ(instance->get_transform()->GetChild(0)->get_gameObject()->get_layer(), 9) << "the prefab's child";
}

// ---- 2D sprite objects ----

TEST_F(GraphicLayerTest, QuickDrawsRemoveTheOldestAndKeepTheMiddleOneAboveTheNewest)
{
    auto* object = ri2var::As<AdvGraphicObject2DSprite>(Layer("Stage")->Draw(Str("Bg"), Arg("Room")));
    Settle();
    Sprite2D* first = object->get_Current();
    Layer("Stage")->Draw(Str("Bg"), Arg("Hall", 1.0f));
    Settle(0);
    Sprite2D* second = object->get_Current();
    EXPECT_EQ(object->get_Fading(), first);
    Layer("Stage")->Draw(Str("Bg"), Arg("Star", 1.0f));
    Settle(1);
    EXPECT_FALSE(ToolKit::Exists(first));
    EXPECT_EQ(object->get_Fading(), second);
    EXPECT_EQ(second->get_SortingOrder(), object->get_Current()->get_SortingOrder() + 1);

    // The same picture again restarts nothing.
    Sprite2D* current = object->get_Current();
    Layer("Stage")->Draw(Str("Bg"), Arg("Star", 1.0f));
    Settle(0);
    EXPECT_EQ(object->get_Current(), current);
    EXPECT_EQ(object->get_Fading(), second);
}

TEST_F(GraphicLayerTest, ADrawKeepingTheGraphicOnlyMovesTheObject)
{
    auto* object = ri2var::As<AdvGraphicObject2DSprite>(Layer("Stage")->Draw(Str("Bg"), Arg("Room")));
    Settle();
    Sprite2D* shown = object->get_Current();
    GraphicInfoList* room = object->get_LastGraphic();
    auto* keep = Arg("Hall");
    keep->set_KeepGraphic(true);
    keep->set_X(50.0f);
    object->Draw(keep);
    Settle(0);
    EXPECT_EQ(object->get_Current(), shown) << "the picture stays";
    EXPECT_EQ(object->get_LastGraphic(), room);
    EXPECT_FLOAT_EQ(object->get_transform()->get_localPosition().x, 0.5f);
}

TEST_F(GraphicLayerTest, TheFileTypeChoosesTheKind)
{
    const struct
    {
        const char* fileType;
        System::Type* kind;
    } cases[] = {
        {nullptr, RovedEngine::TypeOf<AdvGraphicObject2DSprite>()},
        {"", RovedEngine::TypeOf<AdvGraphicObject2DSprite>()},
        {AdvGraphicObject::k2DSpriteFileType, RovedEngine::TypeOf<AdvGraphicObject2DSprite>()},
        {"Video", RovedEngine::TypeOf<AdvGraphicObject2DSprite>()},
        {AdvGraphicObject::k3DModelFileType, RovedEngine::TypeOf<AdvGraphicObject3DModel>()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdvGraphicObject::GetKind(c.fileType != nullptr ? Str(c.fileType) : nullptr), c.kind)
            << (c.fileType != nullptr ? c.fileType : "none");
}

TEST_F(GraphicLayerTest, TwoObjectsShowingOnePictureShareTheSpriteItsFileMade)
{
    // Every missing file stands in with this texture.
    AssetFileManager::GetInstance()->get_DummySettings()->_texture = ri2var::New<AdvEngineTexture>(
        ri2var::New<RovedEngine::Texture2D>(8, 4, RovedEngine::TextureFormat::ARGB32, false));
    auto* first = ri2var::As<AdvGraphicObject2DSprite>(Layer("Stage")->Draw(Str("Bg"), Arg("Room")));
    auto* second = ri2var::As<AdvGraphicObject2DSprite>(Layer("Front")->Draw(Str("Copy"), Arg("Room")));
    Settle();
    ASSERT_NE(first->get_Current(), nullptr);
    ASSERT_NE(second->get_Current(), nullptr);
    RovedEngine::Sprite* sprite = first->get_Current()->get_Sprite();
    ASSERT_TRUE(ToolKit::Exists(sprite));
    EXPECT_FLOAT_EQ(sprite->get_rect().width, 8.0f);
    EXPECT_EQ(second->get_Current()->get_Sprite(), sprite);
}

TEST_F(GraphicLayerTest, APictureFileWithoutATextureShowsTheWhiteTextureAndLogsAnError)
{
    CreateBuiltinTextures();
    // The missing file's stand-in holds no texture, as a failed load leaves it.
    AssetFileManager::GetInstance()->get_DummySettings()->_texture = nullptr;
    auto* object = ri2var::As<AdvGraphicObject2DSprite>(Layer("Stage")->Draw(Str("Bg"), Arg("Room")));
    Settle();
    ASSERT_NE(object->get_Current(), nullptr);
    RovedEngine::Sprite* sprite = object->get_Current()->get_Sprite();
    ASSERT_TRUE(ToolKit::Exists(sprite));
    EXPECT_EQ(sprite->get_texture(), RovedEngine::Texture2D::get_whiteTexture());
    EXPECT_EQ(ErrorsContaining("no texture"), 1u);
}

TEST_F(GraphicLayerTest, SkippingShortensFadesByTheSkipSpeed)
{
    m_Config->_skipSpeed = 4.0f;
    m_Config->set_IsSkip(true);
    m_Config->set_IsSkipUnread(true);
    ASSERT_TRUE(m_Page->CheckSkip());
    AdvGraphicObject* object = Layer("Stage")->Draw(Str("Bg"), Arg("Room"));
    EXPECT_FLOAT_EQ(object->ScaleTimeForSkip(1.0f), 0.25f);
}

TEST_F(GraphicLayerTest, AnXAloneMovesTheObjectAcrossAndKeepsItsHeightAndDepth)
{
    AdvGraphicObject* object = Layer("Stage")->Draw(Str("Bg"), Arg("Room"));
    object->get_transform()->set_localPosition(RovedEngine::Vector3{0, 1.5f, 2});
    auto* arg = Arg("Room");
    arg->set_X(120.0f);
    object->ApplyDrawArguments(arg);
    RovedEngine::Vector3 position = object->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(position.x, 1.2f);
    EXPECT_FLOAT_EQ(position.y, 1.5f);
    EXPECT_FLOAT_EQ(position.z, 2.0f);
}

TEST_F(GraphicLayerTest, AFileThatFailsToLoadEndsTheLoadAndShowsNothing)
{
    AssetFileManager::GetInstance()->get_DummySettings()->_isUseDummy = false;
    auto* object = ri2var::As<AdvGraphicObject2DSprite>(
        Layer("Stage")->Draw(Str("Bg"), ri2var::New<AdvGraphicDrawArg>(nullptr, ri2var::New<GraphicInfoList>(Str("missing")), false, 0.0f)));
    ASSERT_TRUE(RunUntil([this] { return !m_Graphics->get_IsLoading(); }));
    EXPECT_EQ(object->get_Current(), nullptr);
    EXPECT_EQ(object->get_LastGraphic(), nullptr);
    EXPECT_GE(ErrorsContaining("missing"), 1u);
}

// ---- Draw arguments ----

TEST_F(GraphicLayerTest, TheDrawArgumentReadsPositionsAndAPlayTypeFromItsCells)
{
    struct Case
    {
        const char* arg4;
        const char* arg5;
        bool hasX, hasY;
        int32_t playType;
    };
    const Case cases[] = {
        {"120", "", true, false, 0},
        {"", "Loop", false, false, 1},
        {"x", "-40", false, true, 0},
    };
    for (const Case& c : cases)
    {
        std::string rows = std::string("Command\tArg1\tArg2\tArg3\tArg4\tArg5\n") + "Note\tA\t\t\t" + c.arg4 + "\t" +
                           c.arg5 + "\n";
        auto* grid = ri2var::New<StringGrid>(Str("fixture:Draw"), StringGridType::Tsv, Str(rows));
        auto* command = ri2var::New<NoteCommand>(grid->get_Rows()->get_Item(grid->get_DataTopIndex()));
        auto* arg = ri2var::New<AdvGraphicDrawArg>(command, nullptr, false, 0.2f);
        SCOPED_TRACE(std::string(c.arg4) + "|" + c.arg5);
        EXPECT_EQ(arg->get_X().has_value(), c.hasX);
        EXPECT_EQ(arg->get_Y().has_value(), c.hasY);
        EXPECT_EQ(arg->get_HasPosition(), c.hasX || c.hasY);
        EXPECT_EQ(arg->get_Arg5Value(), c.playType);
    }
}

// ---- Clicks ----

class GraphicClickTest : public GraphicLayerTest
{
protected:
    void SetUp() override
    {
        GraphicLayerTest::SetUp();
        // The 2D physics the colliders join, and a screen for the camera's rays.
        RegisterPhysics2DInternalCalls();
        CreatePhysics2DWorld(Vector2f(0.0f, -9.81f));
        CreatePhysics2DModule();
        UseCanvasTestScreen(1000, 500);
        // The star is an opaque square, so its traced outline is the whole square.
        constexpr int32_t kSide = 16;
        auto* texture = ri2var::New<RovedEngine::Texture2D>(kSide, kSide);
        auto* pixels = ri2var::NewArray<RovedEngine::Color>(kSide * kSide);
        for (RovedEngine::Color& pixel : *pixels)
            pixel = RovedEngine::Color{1, 1, 1, 1};
        texture->SetPixels(pixels);
        texture->Apply();
        texture->set_name(Str("star"));
        AssetFileManager::GetInstance()->get_StaticAssetManager()->get_Assets()->Add(ri2var::New<StaticAsset>(texture));
        m_Clicks = ri2var::New<ClickRecorder>();
        // A camera looking along +z at the story's origin: its centre ray meets
        // a picture at the origin, a corner's ray passes far beside it.
        m_Camera = ri2var::New<RovedEngine::GameObject>(Str("ClickCamera"));
        m_Camera->get_transform()->set_position(RovedEngine::Vector3{0, 0, -10});
        m_Camera->AddComponent<RovedEngine::Camera>();
        m_Raycaster = m_Camera->AddComponent<RovedEngine::UI::Physics2DRaycaster>();
    }
    void TearDown() override
    {
        GraphicLayerTest::TearDown();
        DestroyPhysics2DModule();
        DestroyPhysics2DWorld();
    }
    AdvGraphicObject* ShowStar()
    {
        AdvGraphicObject* object = Layer("Sky")->Draw(Str("Star"), Arg("Star"));
        Settle();
        return object;
    }
    // A tap as the input module makes it: the raycast at the screen point, then
    // a pointer click on the front-most object hit. False when nothing is hit.
    bool TapAt(float x, float y)
    {
        auto* data = ri2var::New<RovedEngine::UI::PointerEventData>(static_cast<RovedEngine::UI::EventSystem*>(nullptr));
        data->position = RovedEngine::Vector2{x, y};
        auto* hits = ri2var::New<System::Collections::Generic::List<RovedEngine::UI::RaycastResult>>();
        m_Raycaster->Raycast(data, hits);
        if (hits->get_Count() == 0)
            return false;
        data->pointerCurrentRaycast = hits->get_Item(0);
        RovedEngine::UI::ExecuteEvents::Execute(hits->get_Item(0).get_gameObject(), data,
                                                RovedEngine::UI::ExecuteEvents::get_pointerClickHandler());
        return true;
    }
    bool TapCentre()
    {
        return TapAt(float(RovedEngine::Screen::get_width()) / 2, float(RovedEngine::Screen::get_height()) / 2);
    }
    template <typename T> int CollidersOf(AdvGraphicObject* object)
    {
        int count = 0;
        for (RovedEngine::Component* component : *object->get_ClickColliders())
            count += ri2var::As<T>(component) != nullptr ? 1 : 0;
        return count;
    }

    ClickRecorder* m_Clicks = nullptr;
    RovedEngine::GameObject* m_Camera = nullptr;
    RovedEngine::UI::Physics2DRaycaster* m_Raycaster = nullptr;
};

TEST_F(GraphicClickTest, ATapOnAClickablePictureRunsTheCallbackThroughItsColliderAndTrigger)
{
    AdvGraphicObject* star = ShowStar();
    EXPECT_FALSE(TapCentre()) << "nothing to hit before clicks are on";

    m_Graphics->AddClickEvent(Str("Star"), true, nullptr, m_Clicks->Callback());
    RovedEngine::GameObject* sprite = ri2var::CallVirtual<&AdvGraphicObject::get_TargetObject>(star);
    ASSERT_EQ(star->get_ClickColliders()->get_Count(), 1);
    EXPECT_EQ(CollidersOf<RovedEngine::PolygonCollider2D>(star), 1) << "the flag traces the sprite";
    EXPECT_EQ(star->get_ClickColliders()->get_Item(0)->get_gameObject(), sprite);
    ASSERT_EQ(star->get_ClickTriggers()->get_Count(), 1);
    EXPECT_EQ(star->get_ClickTriggers()->get_Item(0)->get_gameObject(), sprite);
    Frame();

    ASSERT_TRUE(TapCentre());
    EXPECT_EQ(m_Clicks->_clicks, 1);
    EXPECT_NE(ri2var::As<RovedEngine::UI::PointerEventData>(m_Clicks->_last), nullptr) << "the pointer event is passed on";
    EXPECT_FALSE(TapAt(0, 0)) << "outside the picture";
    EXPECT_EQ(m_Clicks->_clicks, 1);

    // Turning clicks off removes what was added: the picture takes no more taps.
    m_Graphics->RemoveClickEvent(Str("Star"));
    EXPECT_EQ(star->get_ClickColliders()->get_Count(), 0);
    EXPECT_EQ(star->get_ClickTriggers()->get_Count(), 0);
    Frame();
    EXPECT_FALSE(TapCentre());
    EXPECT_EQ(m_Clicks->_clicks, 1);
}

TEST_F(GraphicClickTest, WithoutTheFlagABoxIsAddedAndAPictureWithItsOwnColliderKeepsIt)
{
    AdvGraphicObject* star = ShowStar();
    m_Graphics->AddClickEvent(Str("Star"), false, nullptr, m_Clicks->Callback());
    EXPECT_EQ(CollidersOf<RovedEngine::BoxCollider2D>(star), 1);
    Frame();
    ASSERT_TRUE(TapCentre());
    EXPECT_EQ(m_Clicks->_clicks, 1);
    m_Graphics->RemoveClickEvent(Str("Star"));
    Frame();

    // A collider already there is the click area: nothing is added, and turning
    // clicks off leaves it in place.
    RovedEngine::GameObject* sprite = ri2var::CallVirtual<&AdvGraphicObject::get_TargetObject>(star);
    sprite->AddComponent<RovedEngine::BoxCollider2D>();
    m_Graphics->AddClickEvent(Str("Star"), true, nullptr, m_Clicks->Callback());
    EXPECT_EQ(star->get_ClickColliders()->get_Count(), 0);
    EXPECT_EQ(star->get_ClickTriggers()->get_Count(), 1);
    Frame();
    ASSERT_TRUE(TapCentre());
    EXPECT_EQ(m_Clicks->_clicks, 2);
    m_Graphics->RemoveClickEvent(Str("Star"));
    Frame();
    EXPECT_TRUE(ToolKit::Exists(sprite->GetComponent<RovedEngine::BoxCollider2D>()));
}

TEST_F(GraphicClickTest, ClicksOnAnUnknownNameOrAnUnshownObjectChangeNothing)
{
    m_Log.Clear();
    m_Graphics->AddClickEvent(Str("Nobody"), true, nullptr, m_Clicks->Callback());
    EXPECT_EQ(ErrorsContaining("Nobody"), 1u);

    // An object that shows nothing yet has no target to click.
    AdvGraphicObject* empty = Layer("Sky")->CreateObject(Str("Empty"), Texture("Moon"), false);
    m_Graphics->AddClickEvent(Str("Empty"), true, nullptr, m_Clicks->Callback());
    EXPECT_FALSE(empty->get_IsClickEnabled());
    EXPECT_FALSE(m_Graphics->ClickObject(Str("Empty")));
}

// ---- Save buffer ----

TEST_F(GraphicLayerTest, AnEmptyScreenSavesNineBytes)
{
    EXPECT_EQ(AdvTests::ToVector(m_Graphics->ToSaveBuffer()), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GraphicLayerTest, OneBackgroundSavesOneEntryAndTheBufferRestoresIt)
{
    m_Graphics->get_BgManager()->DrawToDefault(m_Graphics->get_BgSpriteName(), Arg("Room"));
    Settle();
    // Objects still loading have shown nothing and are left out.
    Layer("Sky")->CreateObject(Str("Pending"), Texture("Star"), false);
    m_Graphics->set_IsEventMode(true);
    std::vector<uint8_t> bytes = AdvTests::ToVector(m_Graphics->ToSaveBuffer());
    // Header 9 bytes, entry header: "Background", "Stage", "Texture", "Room", current.
    size_t entryHeader = (1 + 10) + (1 + 5) + (1 + 7) + (1 + 4) + 1;
    ASSERT_EQ(bytes.size(), 9 + entryHeader + 136);
    EXPECT_EQ(bytes[5], 1); // one object

    m_Graphics->Clear();
    Frame();
    m_Graphics->set_IsEventMode(false);
    m_Graphics->ReadSaveBuffer(AdvTests::Bytes(bytes));
    EXPECT_TRUE(m_Graphics->get_IsEventMode());
    Settle();
    AdvGraphicObject* restored = Layer("Stage")->FindObject(Str("Background"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->get_LastGraphic(), Texture("Room"));
    EXPECT_EQ(Layer("Stage")->get_CurrentObject(), restored);
}

// Damaged data: a save buffer read by a graphic manager that was never given
// its engine. Its entries' settings cannot be looked up: the read raises
// NullReferenceException instead of calling through null.
TEST_F(GraphicLayerTest, ABufferReadWithoutAnEngineRaisesNullReferenceException)
{
    m_Graphics->get_BgManager()->DrawToDefault(m_Graphics->get_BgSpriteName(), Arg("Room"));
    Settle();
    ByteArray* saved = m_Graphics->ToSaveBuffer();
    auto* bare = ri2var::New<RovedEngine::GameObject>(Str("Bare"))->AddComponent<AdvGraphicManager>();
    EXPECT_THROW(bare->ReadSaveBuffer(saved), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(GraphicLayerTest, OldAndUnknownBuffersRestoreWhatTheyHold)
{
    // The earlier form's record: version 1 and the event byte only.
    m_Graphics->ReadSaveBuffer(AdvTests::Bytes(std::vector<uint8_t>{1, 0, 0, 0, 1}));
    EXPECT_TRUE(m_Graphics->get_IsEventMode());
    EXPECT_TRUE(m_Graphics->GetAllObjects()->get_Count() == 0);

    m_Log.Clear();
    m_Graphics->ReadSaveBuffer(AdvTests::Bytes(std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ErrorsContaining("3"), 1u);
    EXPECT_EQ(m_Graphics->GetAllObjects()->get_Count(), 0);
}
} // namespace

// ---- Effects and tween players ----

namespace
{
class EffectTest : public GraphicLayerTest
{
protected:
    static TweenerData* Tween(const char* type, const char* arguments, const char* loop = "")
    {
        return ri2var::New<TweenerData>(Str(type), Str(arguments), ri2var::StringEmpty(), Str(loop));
    }
    AdvEffectData* Effect(const char* target, TweenerData* tween, AdvEffectWaitType wait = AdvEffectWaitType::Wait,
                          AdvEffectTargetType kind = AdvEffectTargetType::Default)
    {
        return ri2var::New<AdvTweenEffectRequest>(kind, Str(target), wait, tween);
    }
    AdvEffectManager* Effects() { return m_Engine->get_EffectManager(); }
    AdvGraphicObject* Shown(const char* layer, const char* name, const char* label = "Room")
    {
        AdvGraphicObject* object = Layer(layer)->Draw(Str(name), Arg(label));
        Settle();
        return object;
    }
    AdvTweenPlayer* Player(RovedEngine::GameObject* target, TweenerData* tween, float skipSpeed = 0.0f)
    {
        auto* player = target->AddComponent<AdvTweenPlayer>();
        player->Init(tween, nullptr, 100.0f, skipSpeed);
        return player;
    }
    static float TimeOf(AdvTweenPlayer* player)
    {
        return ri2var::Unbox<float>(player->get_Arguments()->get_Item(Str("time")));
    }
};

TEST_F(EffectTest, AMoveToInPixelsEndsAtTheSceneUnitsAndCompletesTheEffect)
{
    AdvGraphicObject* object = Shown("Stage", "Bg");
    AdvEffectData* effect = Effect("Bg", Tween("MoveTo", "x=200 time=0.2"));
    Effects()->Play(effect);
    EXPECT_TRUE(Effects()->IsWaiting(effect));
    ASSERT_TRUE(RunUntil([&] { return !effect->get_IsPlaying(); }));
    EXPECT_NEAR(object->get_transform()->get_position().x, 2.0f, 1e-4f);
    EXPECT_EQ(Effects()->get_RunningCount(), 0);
    EXPECT_EQ(object->get_gameObject()->GetComponent<AdvTweenPlayer>().Get(), nullptr);
}

TEST_F(EffectTest, SkippingShortensTweenTimes)
{
    AdvGraphicObject* object = Shown("Stage", "Bg");
    EXPECT_FLOAT_EQ(TimeOf(Player(object->get_gameObject(), Tween("MoveTo", "x=1"), 20.0f)), 0.05f);
    EXPECT_FLOAT_EQ(TimeOf(Player(object->get_gameObject(), Tween("MoveTo", "x=1 time=2.0"), 20.0f)), 0.1f);
    // A restored tween has the skip speed 1: no time argument becomes a second.
    EXPECT_FLOAT_EQ(TimeOf(Player(object->get_gameObject(), Tween("MoveTo", "x=1"), 1.0f)), 1.0f);
}

TEST_F(EffectTest, WaitModesHoldTheCommandThePageOrBothAndEndlessTweensHoldNothing)
{
    Shown("Stage", "Bg");
    struct Case
    {
        AdvEffectWaitType wait;
        const char* loop;
        bool command, page;
    };
    const Case cases[] = {
        {AdvEffectWaitType::Wait, "", true, false},
        {AdvEffectWaitType::NoWait, "", false, true},
        {AdvEffectWaitType::PageWait, "", true, true},
        {AdvEffectWaitType::Wait, "Loop 0", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.wait));
        AdvEffectData* effect = Effect("Bg", Tween("MoveBy", "x=10 time=5", c.loop), c.wait);
        Effects()->Play(effect);
        AdvEffectData* probe = Effect("Bg", Tween("MoveBy", "x=0 time=5"));
        EXPECT_EQ(Effects()->IsWaiting(probe), c.command);
        EXPECT_EQ(Effects()->IsPageWaiting(), c.page);
        EXPECT_TRUE(effect->get_IsPlaying());
        Layer("Stage")->FindObject(Str("Bg"))->get_gameObject()->GetComponent<AdvTweenPlayer>()->Cancel();
        Frame();
        EXPECT_FALSE(effect->get_IsPlaying());
    }
}

TEST_F(EffectTest, TargetsByNameAreObjectsBeforeLayersForAnyOtherKind)
{
    AdvGraphicObject* named = Shown("Sky", "Stage", "Star");
    for (int32_t kind : {0, 7, -1})
        EXPECT_EQ(Effects()->FindTarget(Effect("Stage", nullptr, AdvEffectWaitType::Wait, AdvEffectTargetType(kind))),
                  named->get_gameObject())
            << kind;
    EXPECT_EQ(Effects()->FindTarget(Effect("Front", nullptr)), Layer("Front")->get_gameObject());

    m_Log.Clear();
    AdvEffectData* missing = Effect("Nobody", Tween("MoveTo", "x=1"));
    Effects()->Play(missing);
    EXPECT_FALSE(missing->get_IsPlaying());
    EXPECT_EQ(Effects()->get_RunningCount(), 0);
    EXPECT_EQ(ErrorsContaining("Nobody"), 1u);
}

TEST_F(EffectTest, TheCameraTargetIsTheLetterBoxCamerasParentAndStaysFoundWhenItGoes)
{
    auto camera = [this] { return Effect("", nullptr, AdvEffectWaitType::Wait, AdvEffectTargetType::Camera); };
    // A scene camera that is no letter-box camera is not moved.
    auto* plain = ri2var::New<RovedEngine::GameObject>(Str("PlainCamera"));
    plain->AddComponent<RovedEngine::Camera>();
    plain->get_transform()->SetParent(ri2var::New<RovedEngine::GameObject>(Str("PlainRig"))->get_transform());
    EXPECT_EQ(Effects()->FindTarget(camera()), nullptr);

    auto* rig = ri2var::New<RovedEngine::GameObject>(Str("Rig"));
    auto* letterBox = ri2var::New<RovedEngine::GameObject>(Str("LetterBox"));
    letterBox->AddComponent<RovedEngine::Camera>();
    letterBox->AddComponent<LetterBoxCamera>();
    letterBox->get_transform()->SetParent(rig->get_transform());
    EXPECT_EQ(Effects()->FindTarget(camera()), rig);

    RovedEngine::Object::DestroyImmediate(letterBox);
    EXPECT_EQ(Effects()->FindTarget(camera()), rig);
}

TEST_F(EffectTest, ALaterColourTweenEndsTheEarlierWhenItEnds)
{
    AdvGraphicObject* object = Shown("Stage", "Bg");
    AdvEffectData* first = Effect("Bg", Tween("ColorTo", "a=0 time=10"));
    AdvEffectData* second = Effect("Bg", Tween("ColorTo", "r=0.5 time=0.2"));
    Effects()->Play(first);
    Frame();
    Effects()->Play(second);
    ASSERT_TRUE(RunUntil([&] { return !second->get_IsPlaying(); }));
    Frame();
    EXPECT_FALSE(first->get_IsPlaying());
    EXPECT_NEAR(object->get_TintColors()->GetColor(0).r, 0.5f, 1e-4f);
}

TEST_F(EffectTest, AColourTargetTakesOnlyTheChannelsGiven)
{
    auto* arguments = ri2var::New<TweenArgTable>();
    arguments->set_Item(Str("a"), ri2var::Box(0.25f));
    RovedEngine::Color target = AdvTweenPlayer::GetTargetColor(arguments, RovedEngine::Color{0.1f, 0.2f, 0.3f, 1});
    EXPECT_FLOAT_EQ(target.r, 0.1f);
    EXPECT_FLOAT_EQ(target.g, 0.2f);
    EXPECT_FLOAT_EQ(target.b, 0.3f);
    EXPECT_FLOAT_EQ(target.a, 0.25f);
}

TEST_F(EffectTest, ALoopCountEndsThePlayerOnItsLastLoopAndOtherPlayersMessagesAreIgnored)
{
    AdvGraphicObject* object = Shown("Stage", "Bg");
    AdvTweenPlayer* player = Player(object->get_gameObject(), Tween("MoveBy", "x=1 time=10", "Loop 3"));
    AdvTweenPlayer* other = Player(object->get_gameObject(), Tween("MoveBy", "x=1 time=10"));
    player->Play();
    player->OnTweenComplete(other);
    player->OnTweenComplete(player);
    player->OnTweenComplete(player);
    EXPECT_TRUE(player->get_IsPlaying());
    player->OnTweenComplete(player);
    EXPECT_FALSE(player->get_IsPlaying());
}

TEST_F(EffectTest, ATypeOutsideTheTableLogsAndPlaysNothing)
{
    AdvGraphicObject* object = Shown("Stage", "Bg");
    TweenerData* tween = Tween("MoveBy", "x=1");
    tween->_type = TweenType(21);
    // Not re-read from its texts before playing (the engine's value hook made it dynamic).
    tween->_isDynamic = false;
    AdvTweenPlayer* player = Player(object->get_gameObject(), tween);
    m_Log.Clear();
    player->Play();
    EXPECT_FALSE(player->get_IsPlaying());
    EXPECT_EQ(ErrorsContaining("21"), 1u);
}

TEST_F(EffectTest, AnEndlessTweenIsSavedWithItsObjectAndResumesAfterLoading)
{
    AdvGraphicObject* object = Shown("Stage", "Bg");
    Effects()->Play(Effect("Bg", Tween("MoveBy", "x=10 time=1", "PingPong 0")));
    Effects()->Play(Effect("Bg", Tween("MoveBy", "y=10 time=0.1")));
    ByteArray* saved = m_Graphics->ToSaveBuffer();
    m_Graphics->Clear();
    Frame();
    EXPECT_FALSE(ToolKit::Exists(object));
    m_Graphics->ReadSaveBuffer(saved);
    Settle();
    AdvGraphicObject* restored = Layer("Stage")->FindObject(Str("Bg"));
    ASSERT_NE(restored, nullptr);
    auto* players = restored->get_gameObject()->GetComponents<AdvTweenPlayer>();
    ASSERT_EQ(players->Length(), 1u);
    EXPECT_TRUE(players->Data()[0]->IsEndlessLoop());
    EXPECT_TRUE(players->Data()[0]->get_IsPlaying());
}
} // namespace

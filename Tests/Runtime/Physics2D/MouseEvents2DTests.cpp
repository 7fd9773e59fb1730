// Mouse messages to scene objects found through the camera's 2D picking.
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Camera/SendMouseEvents.h"
#include "Managed/Engine/Input/Input.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace
{
struct FakeButton
{
    bool down = false;
    bool held = false;
    RovedEngine::Vector3 position;
};
// The fake input functions below are plain function pointers without a context, so button state
// and recorded messages are shared through globals that SetUp resets.
FakeButton gButton;
std::vector<std::string> gMessages;

bool ButtonDown(int32_t button)
{
    return button == 0 && gButton.down;
}
bool ButtonHeld(int32_t button)
{
    return button == 0 && gButton.held;
}
void MousePosition(RovedEngine::Vector3* position)
{
    *position = gButton.position;
}
// The 3D ray test by camera name: the object each camera reports, none when absent.
std::map<std::string, GameObject*> gRayHits;
// A camera missing from the map and one mapped to null both count as no hit.
RovedEngine::GameObject* FakeRaycast(RovedEngine::Camera* camera, RovedEngine::Ray*, float, int32_t,
                                     RovedEngine::QueryTriggerInteraction)
{
    const auto found = gRayHits.find(ri2var::StringToUTF8(camera->get_name()));
    if (found == gRayHits.end() || found->second == nullptr)
        return nullptr;
    return reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(found->second));
}

// Stands in for the engine's SendMessage, so the test sees each message and its target in order
// without any script receiving it.
void RecordMessage(RovedEngine::GameObject* target, System::String* name, System::Object*,
                   RovedEngine::SendMessageOptions)
{
    gMessages.push_back(ri2var::StringToUTF8(name) + " " + ri2var::StringToUTF8(target->get_name()));
}

// Runs the managed mouse code against real 2D colliders and cameras. The engine calls for input
// and messages go to the fakes above, so each Frame reads gButton and leaves its results in
// gMessages.
class MouseEvents2DTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before managed classes can be bound to the native ones, and
        // both happen before the base SetUp.
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(ClassID::Camera, ri2var::ClassOf<RovedEngine::Camera>());
        SetScriptingClassForClassID(ClassID::GameObject, ri2var::ClassOf<RovedEngine::GameObject>());
        RenderingTest::SetUp();
        // Whatever module and world exist are replaced, so each test starts with an empty world
        // without gravity.
        DestroyPhysics2DModule();
        DestroyPhysics2DWorld();
        CreatePhysics2DModule();
        CreatePhysics2DWorld(Vector2f{0.0f, 0.0f});
        namespace Input = RovedEngine::InputCalls;
        Input::GetMouseButtonDown.cell = &ButtonDown;
        Input::GetMouseButton.cell = &ButtonHeld;
        Input::INTERNAL_get_mousePosition.cell = &MousePosition;
        RovedEngine::GameObjectCalls::SendMessage.cell = &RecordMessage;
        gButton = FakeButton{};
        gMessages.clear();
    }
    void TearDown() override
    {
        namespace Input = RovedEngine::InputCalls;
        // The calls are global, so the fakes are taken out again before other tests run.
        Input::GetMouseButtonDown.cell = nullptr;
        Input::GetMouseButton.cell = nullptr;
        Input::INTERNAL_get_mousePosition.cell = nullptr;
        RovedEngine::GameObjectCalls::SendMessage.cell = nullptr;
        // The base class tears down while the 2D world still exists; the world and the module
        // follow.
        RenderingTest::TearDown();
        DestroyPhysics2DWorld();
        DestroyPhysics2DModule();
    }
    // A box in front of the camera under the middle of the screen.
    BoxCollider2D& MakeTarget(const char* name)
    {
        GameObject& object = MakeObject(name);
        T(object).SetPosition(Vector3f{0, 0, 5});
        auto& box = AddComponent<BoxCollider2D>(object);
        box.SetSize(Vector2f{2, 2});
        box.AwakeAfterLoad(0);
        return box;
    }
    // One frame with the button in the given state over the middle of the camera.
    void Frame(bool down, bool held)
    {
        gButton.down = down;
        gButton.held = held;
        RovedEngine::SendMouseEvents::DoSendMouseEvents(1);
    }
    // Puts the pointer in the middle of the camera's pixel rectangle, where MakeTarget's boxes
    // are.
    void Aim(Camera& camera)
    {
        const RovedEngine::Rect rect =
            reinterpret_cast<RovedEngine::Camera*>(GetOrCreateScriptingWrapper(&camera))->get_pixelRect();
        gButton.position = RovedEngine::Vector3{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0};
    }
};
} // namespace

TEST_F(MouseEvents2DTest, PressAndReleaseOverOneObjectSendsUpAsButtonAndMovingOverSendsExitEnterOver)
{
    Aim(MakeCamera("Camera"));
    BoxCollider2D& a = MakeTarget("A");
    BoxCollider2D& b = MakeTarget("B");
    // Both boxes are in the same place, so the one that is enabled decides what the pointer hits.
    b.SetEnabled(false);

    Frame(true, true);
    Frame(false, false);
    // The press frame sends down before enter and over; the release frame sends the button message
    // before up, then over again. No enter repeats, since A stayed under the pointer.
    EXPECT_EQ((std::vector<std::string>{"OnMouseDown A", "OnMouseEnter A", "OnMouseOver A",
                                        "OnMouseUpAsButton A", "OnMouseUp A", "OnMouseOver A"}),
              gMessages);

    gMessages.clear();
    Frame(true, true);
    // Swapping the boxes between frames acts like moving the pointer from A to B while the button
    // is held.
    a.SetEnabled(false);
    b.SetEnabled(true);
    Frame(false, false);
    EXPECT_EQ((std::vector<std::string>{"OnMouseDown A", "OnMouseOver A", "OnMouseUp A", "OnMouseExit A",
                                        "OnMouseEnter B", "OnMouseOver B"}),
              gMessages)
        << "released over another object: up only, then the pointer moves over";
}

TEST_F(MouseEvents2DTest, AFrameTheGuiUsedTestsNoHitButStillDragsAndReleases)
{
    Aim(MakeCamera("Camera"));
    MakeTarget("A");
    Frame(true, true);
    gMessages.clear();
    RovedEngine::SendMouseEvents::SetMouseMoved();
    Frame(false, true);
    // The drag goes to the object that was pressed, which is remembered apart from the hover hit;
    // with no hit this frame, A also gets its exit.
    EXPECT_EQ((std::vector<std::string>{"OnMouseDrag A", "OnMouseExit A"}), gMessages);
    gMessages.clear();
    RovedEngine::SendMouseEvents::SetMouseMoved();
    Frame(false, false);
    // Up goes to the pressed object, but OnMouseUpAsButton is missing because nothing is hit under
    // the pointer.
    EXPECT_EQ((std::vector<std::string>{"OnMouseUp A"}), gMessages) << "released while the GUI had the mouse";
    gMessages.clear();
    Frame(false, false);
    EXPECT_EQ((std::vector<std::string>{"OnMouseEnter A", "OnMouseOver A"}), gMessages) << "the flag lasts one call";
}

// The physics layers through the cameras in order: the last camera that hits
// wins; a later camera without a hit hides an earlier one's only when it clears
// to the sky or a colour; a camera drawing into a texture is not asked.
TEST_F(MouseEvents2DTest, LaterCamerasWinHideEarlierHitsWhenTheyClearOpaqueAndTextureCamerasAreSkipped)
{
    // Despite their names, Front is asked first and Back is the later camera whose hit wins.
    Camera& front = MakeCamera("Front", 0.0f);
    Camera& back = MakeCamera("Back", 1.0f);
    Aim(front);
    // Neither object has a collider, so they can be hit only through the fake ray test.
    GameObject& x = MakeObject("X");
    GameObject& y = MakeObject("Y");
    RovedEngine::CameraCalls::INTERNAL_CALL_RaycastTry.cell = &FakeRaycast;
    struct Step
    {
        GameObject* backHit;
        uint32_t backClearFlags;
        bool backIntoTexture;
        std::vector<std::string> messages;
    };
    // Each step starts from the hover state the one before it left. In the third step X is already
    // hidden, so no message is sent; in the last one Back draws into a texture, its hit on Y no
    // longer counts and Front's X comes through again.
    const Step steps[] = {
        {nullptr, 3, false, {"OnMouseEnter X", "OnMouseOver X"}},
        {nullptr, 2, false, {"OnMouseExit X"}},
        {nullptr, 1, false, {}},
        {&y, 2, false, {"OnMouseEnter Y", "OnMouseOver Y"}},
        {&y, 2, true, {"OnMouseExit Y", "OnMouseEnter X", "OnMouseOver X"}},
    };
    int32_t texture = 0;
    for (const Step& step : steps)
    {
        gRayHits = {{"Front", &x}, {"Back", step.backHit}};
        back.SetClearFlags(step.backClearFlags);
        // The texture is created once, when a step first needs it; 0 means that the camera has no
        // target texture.
        if (step.backIntoTexture && texture == 0)
            texture = MakeRenderTexture(16, 16).GetInstanceID();
        back.SetTargetTexture(step.backIntoTexture ? texture : 0);
        gMessages.clear();
        Frame(false, false);
        EXPECT_EQ(step.messages, gMessages) << step.backClearFlags << " " << step.backIntoTexture;
    }
    // TearDown doesn't reset this call, so the test removes its fake itself.
    RovedEngine::CameraCalls::INTERNAL_CALL_RaycastTry.cell = nullptr;
    gRayHits.clear();
}

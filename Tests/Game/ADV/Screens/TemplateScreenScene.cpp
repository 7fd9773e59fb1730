/*
 * Brings up a headless engine for the screen tests and replaces the engine's mouse-button call
 * with a stub that a test can arm. The constructor names the extra assemblies, SetUp registers
 * them before the base scene is set up and then installs the graphics device, job system and test
 * screen, and TearDown takes these away again. A right click travels through one file-level flag:
 * RightClickNextFrame sets it, the stub reports it for button 1, and Step clears it after running
 * a frame.
 */
#include "Tests/Game/ADV/Screens/TemplateScreenScene.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

namespace
{
bool gRightClick = false;
bool RightButtonDown(int32_t button)
{
    return button == 1 && gRightClick;
}
} // namespace

TemplateScreenScene::TemplateScreenScene()
{
    m_ExtraAssemblies.push_back(RovedEngine::UI::kUIAssemblyName);
    m_ExtraAssemblies.push_back(Zurad::kAdvAssemblyName);
}

void TemplateScreenScene::SetUp()
{
    EnsureEngineClassesRegistered();
    EnsureCanvasClassesReady();
    // A local static is initialised once, so the assemblies are registered by the first SetUp and
    // not again by later tests; the comma expression gives it a value.
    static const bool registered =
        (ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly), ri2var::RegisterAssembly(Zurad::kAdvAssembly), true);
    (void)registered;
    AdvEngineScene::SetUp();
    SetGfxDevice(&m_Device);
    CreateJobSystem(2);
    UseCanvasTestScreen();
    gRightClick = false;
    RovedEngine::InputCalls::GetMouseButtonDown.cell = &RightButtonDown;
}

void TemplateScreenScene::TearDown()
{
    RovedEngine::InputCalls::GetMouseButtonDown.cell = nullptr;
    // The scene's asset-file manager installed the engine's clip factory, which
    // outlives the scene.
    Zurad::EngineApiWrapper::InstallClipFactory(nullptr);
    AdvEngineScene::TearDown();
    DestroyJobSystem();
    SetGfxDevice(nullptr);
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

RovedEngine::GameObject* TemplateScreenScene::MakeObject(const char* name, RovedEngine::GameObject* parent)
{
    auto* object = ri2var::New<RovedEngine::GameObject>(Zurad::Str(name));
    object->AddComponent<RovedEngine::RectTransform>();
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform());
    return object;
}

void TemplateScreenScene::Wire(RovedEngine::PersistentEventBase* event, RovedEngine::Object* target, const char* method)
{
    auto* listener = ri2var::New<RovedEngine::SerializedListener>();
    listener->m_TargetObject = target;
    listener->m_Method = Zurad::Str(method);
    listener->m_ArgumentKind = RovedEngine::ListenerArgumentKind::UseEventArguments;
    event->m_SerializedListeners->m_Entries->Add(listener);
    // The entry went straight into the stored list, so the event has to be told that its listeners
    // changed.
    event->MarkListenersDirty();
}

void TemplateScreenScene::SetPlatform(int32_t platform)
{
    auto* fake = ri2var::New<AdvTests::FakePlatform>(Zurad::Str(m_Folder.Path()));
    fake->_platform = platform;
    Zurad::AdvPlatform::Install(fake);
}

void TemplateScreenScene::RightClickNextFrame()
{
    gRightClick = true;
}

void TemplateScreenScene::Step(double seconds)
{
    Frame(seconds);
    // Cleared after the frame, so that frame alone sees the click. A test that calls Frame
    // directly leaves the flag set.
    gRightClick = false;
}

/*
 * Sets up the scene in which managed UI components run against native canvases, and takes it down
 * again after each test. SetUp readies the engine classes before the base fixture starts, then
 * installs the recording device, the job system and the test screen. The object makers place
 * canvases and rects in that scene, and RenderCanvases pushes their state through to finished
 * geometry. TearDown runs the base tear-down first, while the device and the job system still
 * stand.
 */
#include "Tests/Managed/UI/UITestSupport.h"

#include "Managed/Engine/UI/Canvas.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

UITest::UITest()
{
    m_ExtraAssemblies.push_back(RovedEngine::UI::kUIAssemblyName);
}

void UITest::SetUp()
{
    EnsureEngineClassesRegistered();
    EnsureCanvasClassesReady();
    ScriptTest::SetUp();
    UITests::Journal().clear();
    // A function-local static is initialised once, so the two assemblies are registered by the
    // first test of the process and not again by later ones.
    static const bool registered = (ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly),
                                    ri2var::RegisterAssembly(UITests::kUITestAssembly), true);
    (void)registered;
    SetGfxDevice(&m_Device);
    CreateJobSystem(2);
    UseCanvasTestScreen();
}

void UITest::TearDown()
{
    m_CodeCanvas = nullptr;
    ScriptTest::TearDown();
    DestroyJobSystem();
    // The device is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture goes away.
    SetGfxDevice(nullptr);
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

GameObject& UITest::MakeCanvasObject(const char* name)
{
    GameObject& gameObject = MakeInactiveObject(name, nullptr, true);
    // Given its mode before it joins the registry, which places it by its mode.
    AddComponent<UI::Canvas>(gameObject).SetRenderMode(UI::Canvas::kScreenOverlay);
    gameObject.SetActive(true);
    return gameObject;
}

GameObject& UITest::MakeRectObject(const char* name, GameObject& parent, float x, float y, float width, float height,
                                   bool canvasRenderer)
{
    GameObject& gameObject = MakeObject(name, parent.GetTransform(), true);
    auto& rect = *static_cast<UI::RectTransform*>(gameObject.GetTransform());
    // With both anchors and the pivot at the lower-left corner, the size delta is the size itself:
    // (10, 20, 30, 40) covers x 10 to 40 and y 20 to 60.
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(0, 0));
    rect.SetPivot(Vector2f(0, 0));
    rect.SetAnchoredPosition(Vector2f(x, y));
    rect.SetSizeDelta(Vector2f(width, height));
    if (canvasRenderer)
        AddComponent<UI::CanvasRenderer>(gameObject);
    return gameObject;
}

void UITest::RenderCanvases()
{
    RovedEngine::Canvas::SendWillRenderCanvases();
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    for (UI::Canvas* root : UI::GetCanvasManagerPtr()->GetRoots())
        root->WaitForGeometry();
}

RovedEngine::RectTransform* UITest::CodeCanvas()
{
    if (m_CodeCanvas == nullptr)
    {
        m_CodeCanvas = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew("CodeCanvas"));
        auto* rect = m_CodeCanvas->AddComponent<RovedEngine::RectTransform>();
        m_CodeCanvas->AddComponent<RovedEngine::Canvas>();
        // Over the test screen, its lower-left corner at the screen's.
        rect->set_pivot(RovedEngine::Vector2{0, 0});
        rect->set_anchoredPosition(RovedEngine::Vector2{0, 0});
        rect->set_sizeDelta(RovedEngine::Vector2{1000, 500});
        // Run only on creation; later calls return the same rect without advancing a frame.
        RunFrame();
    }
    return m_CodeCanvas->GetComponent<RovedEngine::RectTransform>();
}

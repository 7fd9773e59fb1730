/*
 * Builds the base fixture that the app's script tests run in: the constructor names the assemblies
 * to load, SetUp registers them with the plug-ins and makes a canvas, and TearDown empties the
 * message queue, which outlives a test.
 */
#include "Tests/Game/App/AppTestSupport.h"

#include "Game/ADV/AdvAssembly.h"
#include "Game/App/AppAssembly.h"
#include "Game/Tween/TweenAssembly.h"
#include "Libraries/NativePicker/NativePicker.h"
#include "Libraries/WebViewOverlay/WebViewOverlay.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/iPhone/NativeMessageQueue.h"

AppTest::AppTest()
{
    m_ExtraAssemblies.push_back(Zurad::kAdvAssemblyName);
    m_ExtraAssemblies.push_back(Zurad::kTweenAssemblyName);
    m_ExtraAssemblies.push_back(App::kAppAssemblyName);
}

void AppTest::SetUp()
{
    // A local static is initialised once per process, so later tests skip the registration; the
    // comma chain ends in true to give it a value.
    static const bool registered =
        (ri2var::RegisterAssembly(Zurad::kAdvAssembly), ri2var::RegisterAssembly(Zurad::kTweenAssembly),
         ri2var::RegisterAssembly(App::kAppAssembly), RegisterNativePickerPlugin(), RegisterWebViewOverlayPlugin(), true);
    (void)registered;
    UITest::SetUp();
    ResetNativePicker();
    GetNativeMessageQueue().TakeQueued();
    m_Canvas = &MakeCanvasObject("Canvas");
}

void AppTest::TearDown()
{
    // The wait comes first, so that messages queued by finishing loads are dropped by the drain
    // below and not met by the next test.
    WaitForWebViewOverlayLoads(10.0);
    GetNativeMessageQueue().TakeQueued();
    UITest::TearDown();
}

void AppTest::DeliverMessages()
{
    DeliverQueuedMessages(GetNativeMessageQueue());
}

RovedEngine::UI::Text* AppTest::AddLabel(GameObject& gameObject, const char* text)
{
    auto* label = Add<RovedEngine::UI::Text>(gameObject);
    label->set_text(ri2var::StringNew(text));
    return label;
}

GameObject& AppTest::MakeChild(const char* name, GameObject* parent)
{
    return MakeRectObject(name, parent != nullptr ? *parent : *m_Canvas, 0, 0, 100, 20);
}

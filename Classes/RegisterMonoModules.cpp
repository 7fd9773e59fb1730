#include "Classes/Shell/PluginListeners.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/App/AppAssembly.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Game/Tween/TweenAssembly.h"
#include "Libraries/NativePicker/NativePicker.h"
#include "Libraries/WebViewOverlay/WebViewOverlay.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIVisualiser.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/WebRequest/RovedWebRequest.h"

// The app's managed assemblies compiled into the player, and the engine modules
// linked into it, registered before the runtime starts.
void RegisterMonoModules()
{
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(App::kAppAssembly);
    ri2var::RegisterAssembly(Marot2D::kMarot2DAssembly);
    ri2var::RegisterAssembly(Marot2D::kMarot2DFrameworkAssembly);
    ri2var::RegisterAssembly(Marot2D::kMarot2DAdvAssembly);
    ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly);
    ri2var::RegisterAssembly(Zurad::kTweenAssembly);
    RegisterWebRequestModule();
    RegisterAudioModule();
    RegisterAnimationModule();
    RegisterPhysicsModule();
    RegisterPhysics2DModule();
    // Text generators not asked for during a few frames are let go early in each
    // frame; the hook table lives above the module, so it is set here.
    RegisterTextRenderingModule();
    RegisterIMGUIModule();
    RegisterEnlightenRuntime();
    RegisterGIVisualiser();
    GetPlayerLoopHooks().textRenderingFrameUpdate = &ReleaseUnusedTextMeshGenerators;
}

// The native plug-ins linked into the player: their entry points and their input
// statements, registered before the host options (and the input script) are read.
void RegisterPlugins()
{
    RegisterNativePickerPlugin();
    RegisterWebViewOverlayPlugin();
    RegisterPluginWorkersStop(&StopWebViewOverlayLoads);
}

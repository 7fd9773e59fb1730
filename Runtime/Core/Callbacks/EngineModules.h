#pragma once

#include "Runtime/Core/Callbacks/FixedCallbackList.h"

#include <cstddef>
#include <cstdint>

// Optional engine modules meet the core through one global interface pointer each,
// null until the module is created; every caller tests for null and skips the
// module's work when it is absent. Each interface lists the operations the core
// calls; the subsystem that implements it adds its own behind it.
//
// The interfaces without operations belong to modules this system does not build
// yet: nothing provides them, so the core can only test them for presence (a
// behaviour with OnGUI warns when there is no IIMGUI). Each gains the operations
// its callers need when its module lands.
class Object;
class WWW;
class DownloadHandlerAudioClip;
class MonoBehaviour;
class ScriptAudioFilter;
namespace SoundSystem
{
class DSP;
}
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetScriptPause(bool /*paused*/) {}
    virtual void SetApplicationPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void ShutdownAudioObjects() = 0;
    virtual void UpdateAudioObjects() = 0;
    virtual void PauseAudioObjects() {}
    virtual void ResumeAudioObjects() {}
    virtual void StopAudioObjects() {}
    // A clip that plays from the download (while it arrives when streamed); null
    // when none can be made.
    virtual Object* CreateAudioClipFromWWW(WWW&, bool /*stream*/, bool /*compressed*/, int32_t /*audioType*/)
    {
        return nullptr;
    }
    // A clip of a finished web request's audio body; null when none can be made.
    virtual Object* CreateAudioClipFromDownloadHandler(DownloadHandlerAudioClip&) { return nullptr; }
    virtual bool IsSupportedAudioFile(const char* /*path*/) { return false; }
    // Script filters: the unit of a filter (made when missing by Init, not by Get).
    virtual SoundSystem::DSP* InitCustomFilterDSP(ScriptAudioFilter*) { return nullptr; }
    virtual ScriptAudioFilter* CreateAudioCustomFilter(MonoBehaviour&) { return nullptr; }
    virtual void DestroyAudioCustomFilter(ScriptAudioFilter*) {}
    virtual SoundSystem::DSP* GetCustomFilterDSP(ScriptAudioFilter*) { return nullptr; }
    virtual void SetCustomFilterBypass(SoundSystem::DSP*, bool /*bypass*/) {}
    virtual void AwakeAudioManager(int32_t /*awakeMode*/) {}
    // Output drivers; 0 without an audio manager.
    virtual int32_t SelectOutputDriver(const uint8_t* /*driverGUID*/) { return 0; }
    virtual int32_t SetOutputDriverGUID(const uint8_t* /*driverGUID*/) { return 0; }
    virtual int32_t GetNumOutputDrivers() { return 0; }
};

namespace Roved
{
class Component;
}
struct Vector3f;
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // The velocity of a rigid body component (world units per second).
    virtual Vector3f GetRigidbodyVelocity(Roved::Component& rigidbody) = 0;
};
class IRaycast
{
public:
    virtual ~IRaycast() = default;
};
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
};
class IAnimation
{
public:
    virtual ~IAnimation() = default;
};
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
};
struct Vector2f;
struct Rectf;
struct ColorRGBA8;
class TextMeshGenerator;
namespace TextRenderingPrivate
{
class Font;
}
namespace TextRendering
{
// The text-rendering module as the GUI styles and the core's clean-up see it.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The cached layout of the text with exactly these settings, made when missing.
    virtual TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, size_t length,
                                                    TextRenderingPrivate::Font* font, int32_t anchor,
                                                    int32_t alignment, bool richText, bool pixelCorrect,
                                                    const ColorRGBA8& color, int32_t size, int32_t style,
                                                    float wrapWidth, float tabSize, float lineSpacing,
                                                    float pixelScale) = 0;
    // Pixel position of the cursor before a character, inside the rect.
    virtual Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) = 0;
    // The character whose cursor position is nearest to the point.
    virtual int32_t GetCursorIndex(const TextMeshGenerator& generator, const Rectf& rect,
                                   const Vector2f& point) = 0;
    virtual void ReleaseAllGenerators() = 0;
    // How many characters fit within the width; -1 when one has no advance.
    virtual int32_t GetNumCharactersThatFitWithinWidth(TextRenderingPrivate::Font& font, const uint16_t* characters,
                                                       int32_t count, int32_t size, int32_t style, float width) = 0;
};
} // namespace TextRendering
namespace ri2var
{
struct Class;
}
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The managed "GUIStyle" class whose objects wrap a native GUIStyle (script
    // fields of that class store the style); null when there is none.
    virtual ri2var::Class* GetGUIStyleClass() { return nullptr; }
};
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
};
class ITerrainModule;
class IOcclusionCulling;
class IVRDevice;

IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);

// Interfaces nothing in this system provides: always null.
ITerrainModule* GetTerrainModuleInterface();
IOcclusionCulling* GetOcclusionCullingInterface();
IVRDevice* GetVRDeviceInterface();

// Creation and shutdown of every engine module, filled once by InitializeEngineModules.
struct EngineModuleCallbacks
{
    FixedCallbackList<> moduleCreate;
    FixedCallbackList<> moduleShutdown;
    bool modulesInitialized = false;
};

// Created on first call (label Manager), destroyed by the static cleanup.
EngineModuleCallbacks& GetEngineModuleCallbacks();

// The engine modules in the order they register: each adds its creation and
// shutdown functions to the block. Modules whose functions do nothing still register.
enum class EngineModule
{
    Animation,
    Audio,
    CloudWebServices,
    Physics,
    Physics2D,
    TextRendering,
    UI,
    Unused,
    IMGUI,
    WebRequest,
    Count
};
using EngineModuleRegistration = void (*)(EngineModuleCallbacks& block);

// The executable installs each linked module's registration before start-up;
// a module without one registers no-op creation and shutdown functions.
void SetEngineModuleRegistration(EngineModule module, EngineModuleRegistration registration);

// One-time: every module registers in order, then the static initialisers they
// added run. A second call does nothing.
void InitializeEngineModules(EngineModuleCallbacks& block);

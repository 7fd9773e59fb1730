/*
 * Sets up the engine state a model needs to be drawn in a test, and takes it down again. The
 * constructor opens the manager context before it creates or registers anything else, and the
 * destructor clears the class bindings and hooks while that context still exists. The graphics
 * capabilities are process-wide, so they are saved on entry and put back last. The clip and
 * material statics are reset on entry only.
 */
#include "Tests/Game/Marot2DCore/Marot2DEngineScope.h"

#include "Game/Marot2DCore/ClipManager.h"
#include "Managed/Engine/Shaders/Shader.h"
#include "Managed/Engine/Textures/RenderTexture.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tools/Marot2D/Marot2DShaders.h"

namespace Marot2DTests
{
Marot2DEngineScope::Marot2DEngineScope()
{
    using namespace Marot2D;
    m_Context = std::make_unique<ScopedManagerContext>();
    // A copy, because caps below refers to the shared object and is written through.
    m_Caps = GetGraphicsCapabilities();
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.supportsRenderTextures = true;
    caps.npotRenderTextureSupport = 2;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    InstallCameraRenderTargetHooks(); // the temporary pool
    const std::pair<int32_t, ri2var::Class*> classes[] = {
        {ClassID::Shader, ri2var::ClassOf<RovedEngine::Shader>()},
        {ClassID::Material, ri2var::ClassOf<RovedEngine::Material>()},
        {ClassID::Mesh, ri2var::ClassOf<RovedEngine::Mesh>()},
        {ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>()},
        {ClassID::RenderTexture, ri2var::ClassOf<RovedEngine::RenderTexture>()},
    };
    for (const auto& [classID, klass] : classes)
        SetScriptingClassForClassID(classID, klass);
    time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kTimeManagerSlot, time);
    InstallMarot2DShaders(m_Error);
    Marot2DMaterialManager::s_Instance = nullptr;
    ClipManager::s_Pool = nullptr;
    ClipManager::s_LastFrame = -1;
    ClipManager::s_TexturesInUse = 0;
    // Marot2DTest::SetUp turns this probe off, so the scope has to be constructed after SetUp has
    // run.
    ClipManager::s_CheckRenderTextureSupport = true;
}

Marot2DEngineScope::~Marot2DEngineScope()
{
    ClearScriptingClassesForClassIDs();
    RemoveCameraRenderTargetHooks();
    m_Context.reset();
    GetGraphicsCapabilities() = m_Caps;
}
} // namespace Marot2DTests

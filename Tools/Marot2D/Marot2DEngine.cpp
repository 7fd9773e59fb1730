/*
 * Brings the engine up for a command-line process and turns frame bodies into pixels and PNG
 * files. StartMarot2DEngine comes first, since the rest creates engine or managed objects; a
 * started Marot2DRenderDevice must follow before anything is drawn, because the drawing functions
 * take the current device from GetGfxDevice. A frame's body runs inside a managed FrameRenderer
 * method that the runtime invokes, and WriteMarot2DTarget can then read the same target back. The
 * renderer, the model being drawn and the log depth are process-wide, so one frame is drawn at a
 * time.
 */
#include "Tools/Marot2D/Marot2DEngine.h"

#include "External/OpenGLES/EAGLContext.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Game/Marot2DCore/Model.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Textures/RenderTargetUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// A depth rather than a flag, so QuietMarot2DLog objects may nest: lines are printed again only
// once the last of them is gone.
int gQuietLogDepth = 0;

void PrintLogRecord(void*, const std::string& message, const std::string&, LogType type, bool)
{
    if (gQuietLogDepth > 0)
        return;
    const bool error = type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException;
    // rfind at position 0 tests the prefix only. A line that begins with "Marot2D" passes whatever
    // its type; another passes only as an error, assert or exception that does not begin with
    // "Unable to find ".
    if (message.rfind("Marot2D", 0) == 0 || (error && message.rfind("Unable to find ", 0) != 0))
        std::fprintf(stderr, "%s\n", message.c_str());
}
} // namespace

QuietMarot2DLog::QuietMarot2DLog()
{
    ++gQuietLogDepth;
}

QuietMarot2DLog::~QuietMarot2DLog()
{
    --gQuietLogDepth;
}

void StartMarot2DEngine(const char* name, bool printLog,
                        std::initializer_list<const ri2var::AssemblyDefinition*> moreAssemblies)
{
    // Static, so the array outlives this call; the program's name is known only at run time and
    // fills the first place here.
    static const char* arguments[] = {nullptr, "-batchmode"};
    arguments[0] = name;
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(Marot2D::kMarot2DAssembly);
    // Gathers the file names alongside the registrations, in the same order, for the script
    // manager that is made at the end.
    std::vector<EngineString> assemblyNames{EngineString(Marot2D::kMarot2DAssemblyName)};
    for (const ri2var::AssemblyDefinition* assembly : moreAssemblies)
    {
        ri2var::RegisterAssembly(*assembly);
        assemblyNames.emplace_back(assembly->fileName);
    }
    CreatePathNamePersistentManager();
    // The scripting runtime is given a count of 1, so it sees the program's name but not
    // -batchmode. If it fails, the engine's own initialisation is not tried. Either failure ends
    // the process with status 1, which is why callers have no result to check.
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
    {
        std::fprintf(stderr, "%s: the engine did not start\n", name);
        std::exit(1);
    }
    // After the start-up, which reports what a process without a screen has not.
    if (printLog)
        GetGlobalCallbacks().logMessageReceived.Register(&PrintLogRecord, nullptr);
    auto* scripts = static_cast<MonoManager*>(
        Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kMonoManagerSlot, scripts);
    scripts->SetAssemblyNames(std::move(assemblyNames));
    scripts->AwakeAfterLoad(kAwakeFromCode);
}

// ---- Drawing ----

Marot2DRenderDevice::Marot2DRenderDevice() = default;

// Each step rests on the one before: the device is initialised on the current context, its
// capabilities become the engine's, and only then is it published as the real and the current
// device. An early false therefore leaves both device pointers as they were.
bool Marot2DRenderDevice::Start()
{
    m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (!m_Context || !EAGLContext::SetCurrentContext(m_Context.get()))
        return false;
    m_Device = std::make_unique<GfxDeviceGLES>();
    if (!m_Device->Init(kGfxLevelES3))
        return false;
    GetGraphicsCapabilities() = m_Device->Caps();
    SetRealGfxDevice(m_Device.get());
    SetGfxDevice(m_Device.get());
    m_Device->InvalidateState();
    SetManagerBySlot(kTimeManagerSlot, static_cast<TimeManager*>(Object::CreateByClassID(
                                           ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault)));
    return true;
}

// The device is withdrawn from the engine before it is destroyed, so nothing reaches a dead device
// through the globals. It is destroyed while its context is still current, because OpenGL objects
// can be deleted only then.
Marot2DRenderDevice::~Marot2DRenderDevice()
{
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    m_Device.reset();
    EAGLContext::SetCurrentContext(nullptr);
}

RenderTexture* MakeMarot2DTarget(int32_t width, int32_t height)
{
    auto* target = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    // The defaults go in before the size, so that they cannot overwrite it.
    target->ResetToDefaults();
    target->AwakeAfterLoad(kAwakeFromCode);
    target->SetWidth(width);
    target->SetHeight(height);
    return target;
}

// Opens and closes a device frame of its own, so the caller must have ended its frame first, as
// DrawAndWrite does. The target is made active because ReadPixels reads from the active one.
bool WriteMarot2DTarget(RenderTexture* target, const std::string& path)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    if (!RenderTexture::SetActive(target))
    {
        device.EndFrame();
        return false;
    }
    const int32_t width = target->GetDataWidth(), height = target->GetDataHeight();
    auto* readBack =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    readBack->ResetToDefaults();
    readBack->AwakeAfterLoad(kAwakeFromCode);
    // A failed allocation is remembered instead of returned at once, so the frame is still ended
    // and the target released; the last line then gives false without encoding or writing.
    const bool read = readBack->InitTexture(width, height, kTexFormatARGB32, 0, 1, 1);
    if (read)
        readBack->ReadPixels(0, 0, 0, width, height, 0, 0, false, false);
    device.EndFrame();
    RenderTexture::SetActive(nullptr);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    return read && readBack->EncodeToPNG(png) && texture_tools::WriteWholeFile(path, png.data(), png.size());
}

namespace
{
// Runs the frame's body as a behaviour's OnRenderObject does: the runtime
// dispatches the call, so immediate drawing finds itself inside the rendering
// callback.
struct FrameRenderer : System::Object
{
    // Plain native pointers, set before each invocation. The renderer outlives the frame, but they
    // are meaningful only during the call.
    void (*_body)(void* context);
    void* _context;

    void OnRenderObject() { _body(_context); }
    static void Describe(ri2var::ClassBuilder<FrameRenderer>& c)
    {
        using Self = FrameRenderer;
        c.Name("RovedTools", "Marot2DFrameRenderer").RI2VAR_METHOD(OnRenderObject);
    }
};
} // namespace

bool DrawMarot2DFrame(Marot2D::Marot2DRovedModel* model, RenderTexture* target)
{
    // The canvas as an identity model matrix leaves it: y downwards.
    static Marot2D::Marot2DRovedModel* drawn = nullptr; // static storage: seen by the collector
    // The body is a plain function pointer, so the lambda can capture nothing and the model
    // reaches it through this variable.
    drawn = model;
    return DrawMarot2DFrame([](void*) { drawn->Draw(); }, nullptr, target, 0.0f, model->get_CanvasWidth(),
                            model->get_CanvasHeight(), 0.0f);
}

// Neither begins nor ends a device frame and leaves the target active on success; DrawAndWrite
// does both around it.
bool DrawMarot2DFrame(void (*body)(void* context), void* context, RenderTexture* target, float left, float right,
                      float bottom, float top)
{
    if (!RenderTexture::SetActive(target))
        return false;
    GfxDevice& device = GetGfxDevice();
    const float background[4] = {0.92f, 0.94f, 0.97f, 1.0f};
    // Depth is cleared to 1, the far end, so the drawing shaders' LEqual test passes on a fresh
    // frame.
    device.Clear(kClearAll, background, 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    Matrix4x4f projection;
    projection.SetOrtho(left, right, bottom, top, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    static FrameRenderer* renderer = ri2var::New<FrameRenderer>(); // static storage: seen by the collector
    renderer->_body = body;
    renderer->_context = context;
    System::Object* exception = nullptr;
    // RuntimeInvoke hands a managed exception back through its last argument, so it is raised
    // again below for the caller to catch.
    ri2var::RuntimeInvoke(ri2var::MethodOf<&FrameRenderer::OnRenderObject>(), renderer, nullptr, &exception);
    if (exception != nullptr)
        ri2var::Raise(reinterpret_cast<System::Exception*>(exception));
    return true;
}

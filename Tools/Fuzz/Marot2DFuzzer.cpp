#include "Game/Marot2DCore/Json.h"
#include "Game/Marot2DCore/Motion.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Tools/Marot2D/Marot2DEngine.h"

#include <cstdio>

#include <cstddef>
#include <cstdint>

// libFuzzer targets over the Marot2D readers of outside data, one binary each
// (the reader chosen when the target is built):
//   MAROT2D_FUZZ_MODEL   a model file read, its context initialised, then two
//                        frames on the OpenGL ES device, updated and drawn: at
//                        the defaults and with every parameter at its maximum
//                        (deformation, clipping masks and meshes of whatever
//                        was read)
//   MAROT2D_FUZZ_MOTION  a motion file read and played into a model over frames
//   MAROT2D_FUZZ_JSON    JSON text (UTF-8) read, walked with the accessors and
//                        written back as text
// Every reader must fail cleanly: a managed exception, a refused model.

using namespace Marot2D;

namespace
{
int64_t gTime = 0;
int64_t FuzzClock()
{
    return gTime;
}

// Null when no device could be started: models are then only read.
RenderTexture* gTarget = nullptr;

// One frame: the frame count moves on (the mask textures are kept by it).
void UpdateAndDraw(Marot2DRovedModel* model)
{
    GetTimeManager()->Update();
    model->Update();
    DrawMarot2DFrame(model, gTarget);
}

[[maybe_unused]] void ReadModel(ByteArray* bytes)
{
    Marot2DRovedModel* model = Marot2DRovedModel::LoadModel(bytes);
    if (model->get_ModelRoot() == nullptr || gTarget == nullptr)
        return;
    UpdateAndDraw(model);
    Marot2DModelContext* context = model->get_ModelContext();
    for (int32_t index = 0; index < context->_paramCount; ++index)
        model->SetParameter(index, context->GetParamMax(index));
    UpdateAndDraw(model);
}

[[maybe_unused]] void PlayMotion(ByteArray* bytes)
{
    Marot2DMotionFile* motion = Marot2DMotionFile::Load(bytes);
    auto* model = ri2var::New<Marot2DModelBase>();
    auto* queue = ri2var::New<Marot2DMotionQueue>();
    queue->StartMotion(motion);
    for (gTime = 0; gTime <= 2000; gTime += 100)
        queue->UpdateParam(model);
}

void Walk(Marot2DJsonValue* value, int32_t depth)
{
    if (value == nullptr || depth > 300)
        return;
    value->ToInt(1);
    value->ToFloat(1.0f);
    if (List<Marot2DJsonValue*>* list = value->GetVector(nullptr))
        for (Marot2DJsonValue* element : *list)
            Walk(element, depth + 1);
    if (List<String*>* keys = value->KeySet())
        for (String* key : *keys)
            Walk(value->Get(key), depth + 1);
}

[[maybe_unused]] void ReadJson(const uint8_t* data, size_t size)
{
    String* text = ri2var::StringNewWithLength(reinterpret_cast<const char*>(data), size);
    Marot2DJsonValue* root = Marot2DJson::Parse(text);
    Walk(root, 0);
    if (root != nullptr)
        root->ToString();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartMarot2DEngine("Marot2DFuzzer", false);
#if defined(MAROT2D_FUZZ_MODEL)
    static Marot2DRenderDevice device;
    if (device.Start())
        gTarget = MakeMarot2DTarget(64, 64);
    else
        std::fprintf(stderr, "no OpenGL ES device: models are only read, not updated or drawn\n");
#endif
    Marot2DClock::SetTimeSource(ri2var::MakeDelegate<Marot2DTimeSource, &FuzzClock>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
#if defined(MAROT2D_FUZZ_MODEL)
        ReadModel(ri2var::NewArrayCopy(data, size));
#elif defined(MAROT2D_FUZZ_MOTION)
        PlayMotion(ri2var::NewArrayCopy(data, size));
#else
        ReadJson(data, size);
#endif
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A clean refusal.
    }
    return 0;
}

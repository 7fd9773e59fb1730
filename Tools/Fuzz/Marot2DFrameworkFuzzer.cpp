#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Encoding.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DAdv/ModelDescription.h"
#include "Game/Marot2DFramework/Expression.h"
#include "Game/Marot2DFramework/EyeBlinkPose.h"
#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Game/Marot2DFramework/FrameworkPhysics.h"
#include "Tools/Marot2D/Marot2DEngine.h"

#include <cstddef>
#include <cstdint>

// libFuzzer target over the character files of outside data: the first byte
// picks the reader, the rest is the file's UTF-8 text.
//   0 model description: the paths it names (refused ones included)
//   1 expression, applied to a model at three weights
//   2 expression set
//   3 pose, switched at once and cross-faded over frames on a model
//   4 physics, stepped over frames on a model
// Every reader must fail cleanly: a managed exception.

using namespace Marot2D;

namespace
{
int64_t gTime = 0;
int64_t FuzzClock()
{
    return gTime;
}

// A model whose parameters the files name only by chance; any other name is
// made on first use, as the model does.
Marot2DModelBase* SmallModel()
{
    auto* model = ri2var::New<Marot2DModelBase>();
    for (const char* id : {"A", "B", "MouthOpen", "HeadTurn"})
        model->get_ModelContext()->AddFloatParam(ParamID::GetInstance(Str(id)), 0.0f, -30.0f, 30.0f);
    return model;
}

void Read(uint8_t kind, String* text)
{
    switch (kind % 5)
    {
    case 0:
        Marot2DModelDescription::CollectSubFilePaths(ri2var::New<Marot2DSettings>(), Marot2DJson::Parse(text),
                                                     Str("chara"));
        break;
    case 1:
    {
        FacialExpression* expression = FacialExpression::FromJson(text);
        Marot2DModelBase* model = SmallModel();
        for (float weight : {0.0f, 0.5f, 1.0f})
            expression->Apply(model, weight);
        break;
    }
    case 2:
        FacialExpression::LoadAll(System::Text::Encoding::get_UTF8()->GetBytes(text));
        break;
    case 3:
    {
        InstantPartsPose* pose = InstantPartsPose::FromJson(text);
        Marot2DModelBase* model = SmallModel();
        pose->InitInstant(model);
        for (int frame = 0; frame < 4; ++frame, gTime += 33)
            pose->UpdateFaded(model);
        break;
    }
    default:
    {
        FrameworkPhysics* physics = FrameworkPhysics::FromJson(text);
        Marot2DModelBase* model = SmallModel();
        for (int frame = 0; frame < 4; ++frame, gTime += 33)
            physics->UpdateParam(model);
        break;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartMarot2DEngine("Marot2DFrameworkFuzzer", false);
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(kMarot2DFrameworkAssembly);
    ri2var::RegisterAssembly(kMarot2DAdvAssembly);
    Marot2DClock::SetTimeSource(ri2var::MakeDelegate<Marot2DTimeSource, &FuzzClock>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    try
    {
        gTime = 1000;
        Read(data[0], ri2var::StringNewWithLength(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A clean refusal.
    }
    return 0;
}

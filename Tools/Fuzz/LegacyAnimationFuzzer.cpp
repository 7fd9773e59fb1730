#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer target over what the legacy animation reads from outside: stored
// clips (either byte order; an input's first byte chooses), whose range, curves
// and events a state then plays through every wrap mode; and, for inputs whose
// first byte is odd, the network records of a peer applied to a component's
// states and played.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

template <class Reader> bool ReadClip(const uint8_t* data, size_t size, AnimationClip& clip)
{
    MemoryCacheReader source(data, size, 64);
    Reader transfer(0);
    transfer.GetCursor().Init(source, 0, size);
    clip.Transfer(transfer);
    transfer.GetCursor().End();
    return !transfer.GetCursor().HasFailed();
}

AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
}

void PlayClip(AnimationClip& clip)
{
    for (int32_t mode : {kWrapDefault, kWrapOnce, kWrapLoop, kWrapPingPong, kWrapClampForever})
    {
        AnimationState state;
        state.Setup("fuzzed", &clip, mode, false, 0.0);
        state.SetEnabled(true);
        state.SetWeight(1.0f);
        state.SetAutoFadeLength(0.25f);
        for (double t : {0.1, 0.7, 2.5, 9.0, -3.0})
            state.AdvanceTime(nullptr, t);
        for (auto& curve : clip.GetPositionCurves())
            (void)curve.curve.Evaluate(state.GetWrappedTime());
        for (auto& curve : clip.GetRotationCurves())
            (void)curve.curve.Evaluate(state.GetWrappedTime());
        for (auto& curve : clip.GetFloatCurves())
            (void)curve.curve.Evaluate(state.GetWrappedTime());
    }
}

void ApplyRecords(const uint8_t* data, size_t size)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    AnimationClip* clip = NewClip();
    clip->AddPositionCurve("", AnimationCurveVec3());
    auto* animation =
        static_cast<Animation*>(Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    animation->SetClips({PPtr<AnimationClip>(clip), PPtr<AnimationClip>(clip)});
    const int32_t count = int32_t(size / kAnimationNetworkRecordSize);
    provider->ReadStates(*animation, data, count);
    for (int32_t i = 0; i < animation->GetStateCount(); ++i)
        animation->GetStateAtIndex(i)->AdvanceTime(nullptr, 1.0);
    DeleteObject(animation);
    DeleteObject(clip);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("LegacyAnimationFuzzer", false);
    RegisterRuntimeAnimationClasses();
    RunClassRegistrations();
    InitializeAnimationClass();
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) != 0)
    {
        ApplyRecords(data + 1, size - 1);
        return 0;
    }
    AnimationClip* clip = NewClip();
    const bool read = (data[0] & 2) != 0 ? ReadClip<SwappedBinaryReadTransfer>(data + 1, size - 1, *clip)
                                         : ReadClip<BinaryReadTransfer>(data + 1, size - 1, *clip);
    if (read)
        PlayClip(*clip);
    DeleteObject(clip);
    return 0;
}

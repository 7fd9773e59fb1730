/*
 * Feeds arbitrary bytes to the legacy animation code by two routes. The low bit of the first byte
 * sends the rest to ApplyRecords as network records; otherwise the second bit picks the reader
 * ReadClip uses, and PlayClip runs the clip if the read succeeded. WriteSeeds lays its files out
 * the same way, so a change to that byte has to be made on both sides. Clips and components live
 * for one input only, while the class setup in LLVMFuzzerInitialize lasts for the run.
 */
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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// libFuzzer target over what the legacy animation reads from outside: stored
// clips (either byte order; an input's first byte chooses), whose range, curves
// and events a state then plays through every wrap mode; and, for inputs whose
// first byte is odd, the network records of a peer applied to a component's
// states and played. With ROVED_LEGACY_ANIM_SEEDS set to a folder it writes its
// seeds there and stops.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

// Reader decides the byte order. The result is false once the cursor has failed; the clip may then
// be half filled, and the caller deletes it without playing it.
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
        // A fresh state for each mode keeps one mode's time out of the next.
        AnimationState state;
        state.Setup("fuzzed", &clip, mode, false, 0.0);
        state.SetEnabled(true);
        state.SetWeight(1.0f);
        state.SetAutoFadeLength(0.25f);
        for (double t : {0.1, 0.7, 2.5, 9.0, -3.0})
            state.AdvanceTime(nullptr, t);
        // Curves are evaluated once per mode, at the wrapped time left after all five steps, and
        // the values are dropped.
        for (auto& curve : clip.GetPositionCurves())
            (void)curve.curve.Evaluate(state.GetWrappedTime());
        for (auto& curve : clip.GetRotationCurves())
            (void)curve.curve.Evaluate(state.GetWrappedTime());
        for (auto& curve : clip.GetFloatCurves())
            (void)curve.curve.Evaluate(state.GetWrappedTime());
    }
}

// The choice byte goes first because LLVMFuzzerTestOneInput takes it off the front. An existing
// file of that name is replaced.
void WriteSeed(const std::string& path, uint8_t choice, const uint8_t* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(char(choice));
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
}

// A looping clip with a position, a rotation and a float curve and two events, in
// native byte order; two network records of playing states.
void WriteSeeds(const std::string& folder)
{
    AnimationClip* clip = NewClip();
    clip->SetWrapMode(kWrapLoop);
    AnimationCurveVec3 position;
    position.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f{0.0f, 0.0f, 0.0f}));
    position.AddKey(KeyframeTpl<Vector3f>(1.5f, Vector3f{2.0f, 1.0f, 0.0f}));
    clip->AddPositionCurve("Body", position);
    AnimationCurveQuat rotation;
    rotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf{0.0f, 0.0f, 0.0f, 1.0f}));
    rotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf{0.0f, 0.7071f, 0.0f, 0.7071f}));
    clip->AddRotationCurve("Body/Head", rotation);
    AnimationCurve weight;
    weight.AddKey(Keyframe(0.0f, 1.0f));
    weight.AddKey(Keyframe(2.0f, 0.0f));
    clip->AddFloatCurve("", ClassID::Animation, "m_Weight", weight);
    AnimationEvent step;
    step.time = 0.5f;
    step.functionName = "Step";
    step.stringParameter = "left";
    clip->AddEvent(step);
    step.time = 1.25f;
    step.functionName = "Land";
    step.intParameter = 3;
    clip->AddEvent(step);

    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(0);
    transfer.GetCursor().Init(sink);
    clip->Transfer(transfer);
    // Complete has to precede any use of output, since the cursor may still hold bytes it has not
    // passed to the sink.
    transfer.GetCursor().Complete();
    WriteSeed(folder + "/clip", 0, output.data(), output.size());
    DeleteObject(clip);

    // Per state: the enabled byte, three unused, then weight and time as floats.
    uint8_t records[2 * kAnimationNetworkRecordSize] = {};
    const float values[2][2] = {{1.0f, 0.5f}, {0.5f, 2.0f}};
    for (size_t i = 0; i < 2; ++i)
    {
        records[i * kAnimationNetworkRecordSize] = 1;
        // Eight bytes go in at offset 4, so a record must hold at least 12. The second state gets
        // weight 0.5 at offset 4 of its record and time 2.0 at offset 8.
        std::memcpy(records + i * kAnimationNetworkRecordSize + 4, values[i], sizeof(values[i]));
    }
    WriteSeed(folder + "/records", 1, records, sizeof(records));
}

void ApplyRecords(const uint8_t* data, size_t size)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    AnimationClip* clip = NewClip();
    clip->AddPositionCurve("", AnimationCurveVec3());
    auto* animation =
        static_cast<Animation*>(Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    animation->SetClips({PPtr<AnimationClip>(clip), PPtr<AnimationClip>(clip)});
    // The division drops a trailing partial record, so ReadStates is not told of more bytes than
    // there are. Input shorter than one record gives a count of 0.
    const int32_t count = int32_t(size / kAnimationNetworkRecordSize);
    provider->ReadStates(*animation, data, count);
    for (int32_t i = 0; i < animation->GetStateCount(); ++i)
        animation->GetStateAtIndex(i)->AdvanceTime(nullptr, 1.0);
    // The component goes first because its clip list still refers to the clip.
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
    // Seeds can be written only after the classes are registered, because NewClip creates its
    // object by class ID.
    if (const char* seeds = std::getenv("ROVED_LEGACY_ANIM_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Bit 0 is tested before bit 1: 0 reads a clip in native order, 2 reads it swapped, and 1 and
    // 3 both apply records.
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

#include "Managed/Engine/Director/Playable.h"

#include "External/ManagedRuntime/Runtime.h"
#include "External/ManagedRuntime/RuntimeTypes.h"
#include "Managed/Engine/Core/Debug.h"

#include <functional>
#include <string>

using namespace ri2var;

namespace RovedEngine::Experimental::Director
{
void Describe(ClassBuilder<PlayState>& c)
{
    c.Name("RovedEngine.Experimental.Director", "PlayState");
}

// ---- Playable ----

Playable Playable::GetInputInternal(Playable* playable, int32_t index)
{
    Playable result{};
    PlayableCalls::INTERNAL_CALL_GetInputInternal(playable, index, &result);
    return result;
}

Playable Playable::GetOutputInternal(Playable* playable, int32_t index)
{
    Playable result{};
    PlayableCalls::INTERNAL_CALL_GetOutputInternal(playable, index, &result);
    return result;
}

bool Playable::SetInputWeight(int32_t index, float weight)
{
    CheckInputBounds(index);
    SetInputWeightFromIndexInternal(this, index, weight);
    return true;
}

Array<Playable>* Playable::GetInputs()
{
    const int32_t count = get_inputCount();
    Array<Playable>* inputs = NewArray<Playable>(uintptr_t(count));
    for (int32_t i = 0; i < count; ++i)
        (*inputs)[i] = GetInput(i);
    return inputs;
}

bool Playable::CheckInputBounds(int32_t index, bool acceptAny)
{
    if (index == -1 && acceptAny)
        return true;
    if (index < 0)
        Throw<System::IndexOutOfRangeException>("Index must be greater than 0");
    Array<Playable>* inputs = GetInputs();
    if (uintptr_t(index) < inputs->Length())
        return true;
    const std::string message = "This Playable only has " + std::to_string(inputs->Length()) +
                                " inputs, the index " + std::to_string(index) + " is out of range.";
    Throw<System::IndexOutOfRangeException>(message.c_str());
}

void Playable::Destroy()
{
    Playables::InternalDestroy(this);
}

bool Playable::Connect(Playable source, Playable target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    return Playables::ConnectInternal(&source, &target, sourceOutputPort, targetInputPort);
}

void Playable::Disconnect(Playable target, int32_t inputPort)
{
    target.CheckInputBounds(inputPort);
    Playables::DisconnectInternal(&target, inputPort);
}

int32_t Playable::GetHashCode() const
{
    return int32_t(std::hash<intptr_t>{}(m_Handle)) ^ m_Version;
}

bool Playable::EqualsObject(int32_t hash, System::Object* other)
{
    return other != nullptr && CallVirtual<&System::Object::GetHashCode>(other) == hash;
}

void Playable::Describe(ClassBuilder<Playable>& c)
{
    using Self = Playable;
    c.Name("RovedEngine.Experimental.Director", "Playable")
        .RI2VAR_FIELD(m_Handle, kFieldPrivate)
        .RI2VAR_FIELD(m_Version, kFieldPrivate)
        .RI2VAR_METHOD(IsValid)
        .RI2VAR_METHOD(get_state)
        .RI2VAR_METHOD(set_state)
        .RI2VAR_METHOD(get_time)
        .RI2VAR_METHOD(set_time)
        .RI2VAR_METHOD(get_duration)
        .RI2VAR_METHOD(set_duration)
        .RI2VAR_METHOD(get_inputCount)
        .RI2VAR_METHOD(get_outputCount)
        .RI2VAR_METHOD(GetInput)
        .RI2VAR_METHOD(GetOutput)
        .RI2VAR_METHOD(GetInputWeight)
        .RI2VAR_METHOD(SetInputWeight)
        .RI2VAR_METHOD(GetInputs)
        .RI2VAR_OVERLOAD(CheckInputBounds, bool(int32_t))
        .RI2VAR_OVERLOAD(CheckInputBounds, bool(int32_t, bool))
        .RI2VAR_METHOD(Destroy)
        .RI2VAR_METHOD(Connect)
        .RI2VAR_METHOD(Disconnect)
        .RI2VAR_OVERRIDE(GetHashCode)
        .Override<Overload<Self, bool(System::Object*) const>(&Self::Equals)>("Equals")
        .RI2VAR_METHOD(IsValidInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetPlayStateInternal, kMethodPrivate)
        .RI2VAR_METHOD(SetPlayStateInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetTimeInternal, kMethodPrivate)
        .RI2VAR_METHOD(SetTimeInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetDurationInternal, kMethodPrivate)
        .RI2VAR_METHOD(SetDurationInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetInputCountInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetOutputCountInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetInputInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetOutputInternal, kMethodPrivate)
        .RI2VAR_METHOD(SetInputWeightFromIndexInternal, kMethodPrivate)
        .RI2VAR_METHOD(GetInputWeightInternal, kMethodPrivate);
}

void Playables::Describe(ClassBuilder<Playables>& c)
{
    using Self = Playables;
    c.Name("RovedEngine.Experimental.Director", "Playables")
        .Sealed()
        .RI2VAR_METHOD(CastToInternal, kMethodPrivate)
        .RI2VAR_METHOD(InternalDestroy, kMethodPrivate)
        .RI2VAR_METHOD(ConnectInternal, kMethodPrivate)
        .RI2VAR_METHOD(DisconnectInternal, kMethodPrivate)
        .RI2VAR_METHOD(IsValid)
        .RI2VAR_METHOD(GetInputCount)
        .RI2VAR_METHOD(GetOutputCount)
        .RI2VAR_METHOD(GetPlayState)
        .RI2VAR_METHOD(SetPlayState)
        .RI2VAR_METHOD(GetTime)
        .RI2VAR_METHOD(SetTime)
        .RI2VAR_METHOD(GetDuration)
        .RI2VAR_METHOD(SetDuration)
        .RI2VAR_METHOD(GetInput)
        .RI2VAR_METHOD(GetOutput)
        .RI2VAR_METHOD(GetInputWeight)
        .RI2VAR_METHOD(SetInputWeight)
        .RI2VAR_METHOD(CheckInputBounds)
        .Method<Overload<Self, bool(Playable, System::Object*)>(&Self::Equals)>("Equals");
}

// ---- Inputs ----

int32_t AnimationPlayableInputs::AddInput(Playable target, Playable input)
{
    if (!Playables::ConnectInternal(&input, &target, -1, -1))
        Throw<System::InvalidOperationException>("AddInput Failed. Either the connected playable is incompatible or "
                                                 "this AnimationPlayable type doesn't support adding inputs");
    return target.get_inputCount() - 1;
}

bool AnimationPlayableInputs::SetInput(Playable target, Playable source, int32_t index)
{
    target.CheckInputBounds(index);
    if (target.GetInput(index).IsValid())
        Playable::Disconnect(target, index);
    return Playables::ConnectInternal(&source, &target, -1, index);
}

bool AnimationPlayableInputs::SetInputs(Playable target, Array<Playable>* sources)
{
    // A missing sequence changes nothing: the inputs stay as they were.
    if (sources == nullptr)
        Throw<System::NullReferenceException>();
    for (int32_t i = 0; i < target.get_inputCount(); ++i)
        Playable::Disconnect(target, i);
    bool connected = false;
    int32_t i = 0;
    for (Playable& source : *sources)
    {
        const int32_t port = i < target.get_inputCount() ? i : -1;
        connected |= Playables::ConnectInternal(&source, &target, -1, port);
        target.CheckInputBounds(i);
        target.SetInputWeight(i, 1.0f);
        ++i;
    }
    for (; i < target.get_inputCount(); ++i)
        target.SetInputWeight(i, 0.0f);
    return connected;
}

bool AnimationPlayableInputs::RemoveInput(Playable target, int32_t index)
{
    Playable::Disconnect(target, index);
    return true;
}

bool AnimationPlayableInputs::RemoveAllInputs(Playable target)
{
    const int32_t count = target.get_inputCount();
    for (int32_t i = 0; i < count; ++i)
        RemoveInput(target, i);
    return true;
}

void AnimationPlayableInputs::Describe(ClassBuilder<AnimationPlayableInputs>& c)
{
    using Self = AnimationPlayableInputs;
    c.Name("RovedEngine.Experimental.Director", "AnimationPlayableInputs")
        .Sealed()
        .RI2VAR_METHOD(AddInput)
        .RI2VAR_METHOD(SetInput)
        .RI2VAR_METHOD(SetInputs)
        .RI2VAR_METHOD(RemoveInput)
        .RI2VAR_METHOD(RemoveAllInputs);
}

// ---- Wrappers ----

// The wrapper's own members; the rest of its Describe follows.
#define ROVED_DESCRIBE_PLAYABLE_WRAPPER(name)                                                                       \
    c.Name("RovedEngine.Experimental.Director", name)                                                              \
        .RI2VAR_FIELD(m_Playable, kFieldPrivate)                                                                   \
        .RI2VAR_METHOD(get_playable)                                                                               \
        .RI2VAR_METHOD(IsValid)                                                                                    \
        .RI2VAR_METHOD(get_inputCount)                                                                             \
        .RI2VAR_METHOD(GetInput)                                                                                   \
        .RI2VAR_OVERRIDE(GetHashCode)                                                                              \
        .Override<Overload<Self, bool(System::Object*) const>(&Self::Equals)>("Equals")                          \
        .RI2VAR_METHOD(op_Implicit)

void AnimationPlayable::Describe(ClassBuilder<AnimationPlayable>& c)
{
    using Self = AnimationPlayable;
    ROVED_DESCRIBE_PLAYABLE_WRAPPER("AnimationPlayable")
        .RI2VAR_METHOD(AddInput)
        .RI2VAR_METHOD(SetInput)
        .RI2VAR_METHOD(SetInputs)
        .RI2VAR_METHOD(RemoveInput)
        .RI2VAR_METHOD(RemoveAllInputs);
}

void AnimatorControllerPlayable::Describe(ClassBuilder<AnimatorControllerPlayable>& c)
{
    using Self = AnimatorControllerPlayable;
    ROVED_DESCRIBE_PLAYABLE_WRAPPER("AnimatorControllerPlayable");
}

void AnimationClipPlayable::Describe(ClassBuilder<AnimationClipPlayable>& c)
{
    using Self = AnimationClipPlayable;
    ROVED_DESCRIBE_PLAYABLE_WRAPPER("AnimationClipPlayable");
}

void AnimationMixerPlayable::Describe(ClassBuilder<AnimationMixerPlayable>& c)
{
    using Self = AnimationMixerPlayable;
    ROVED_DESCRIBE_PLAYABLE_WRAPPER("AnimationMixerPlayable");
}

void AnimationLayerMixerPlayable::Describe(ClassBuilder<AnimationLayerMixerPlayable>& c)
{
    using Self = AnimationLayerMixerPlayable;
    ROVED_DESCRIBE_PLAYABLE_WRAPPER("AnimationLayerMixerPlayable");
}

void GenericMixerPlayable::Describe(ClassBuilder<GenericMixerPlayable>& c)
{
    using Self = GenericMixerPlayable;
    ROVED_DESCRIBE_PLAYABLE_WRAPPER("GenericMixerPlayable").RI2VAR_METHOD(Create).RI2VAR_METHOD(Destroy);
}

// ---- Script-driven nodes ----

void ScriptPlayable::Describe(ClassBuilder<ScriptPlayable>& c)
{
    using Self = ScriptPlayable;
    c.Name("RovedEngine.Experimental.Director", "ScriptPlayable")
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Handle, kFieldPrivate)
        .RI2VAR_METHOD(SetHandle, kMethodPrivate)
        .RI2VAR_METHOD(get_handle);
}

void CustomAnimationPlayable::Ctor()
{
    if (Playable::IsValidInternal(&m_Handle))
        return;
    const std::string type = ObjectGetClass(this)->name;
    const std::string message = type + " must be instantiated using the Playable.Create method. Use " + type +
                                ".Create<" + type + "> instead of new " + type + ".";
    Throw<System::InvalidOperationException>(message.c_str());
}

Playable CustomAnimationPlayable::ToPlayable(CustomAnimationPlayable* playable)
{
    if (playable == nullptr)
        Throw<System::NullReferenceException>();
    return playable->m_Handle;
}

AnimationPlayable CustomAnimationPlayable::ToAnimationPlayable(CustomAnimationPlayable* playable)
{
    return AnimationPlayable{ToPlayable(playable)};
}

void DirectorFrameData::Describe(ClassBuilder<DirectorFrameData>& c)
{
    using Self = DirectorFrameData;
    c.Name("RovedEngine.Experimental.Director", "DirectorFrameData")
        .RI2VAR_FIELD(frameID)
        .RI2VAR_FIELD(time)
        .RI2VAR_FIELD(previousTime)
        .RI2VAR_FIELD(timeScale);
}

void CustomAnimationPlayable::Describe(ClassBuilder<CustomAnimationPlayable>& c)
{
    using Self = CustomAnimationPlayable;
    c.Name("RovedEngine.Experimental.Director", "CustomAnimationPlayable")
        .Parent<ScriptPlayable>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(PrepareFrame)
        .RI2VAR_VIRTUAL(OnSetTime)
        .RI2VAR_VIRTUAL(OnSetPlayState)
        .RI2VAR_METHOD(Destroy)
        .RI2VAR_METHOD(get_inputCount)
        .RI2VAR_METHOD(get_outputCount)
        .RI2VAR_METHOD(GetInput)
        .RI2VAR_METHOD(GetOutput)
        .RI2VAR_METHOD(GetInputWeight)
        .RI2VAR_METHOD(SetInputWeight)
        .RI2VAR_METHOD(get_state)
        .RI2VAR_METHOD(set_state)
        .RI2VAR_METHOD(get_time)
        .RI2VAR_METHOD(set_time)
        .RI2VAR_METHOD(get_duration)
        .RI2VAR_METHOD(set_duration)
        .RI2VAR_METHOD(AddInput)
        .RI2VAR_METHOD(SetInput)
        .RI2VAR_METHOD(SetInputs)
        .RI2VAR_METHOD(RemoveInput)
        .RI2VAR_METHOD(RemoveAllInputs)
        .RI2VAR_METHOD(ToPlayable)
        .RI2VAR_METHOD(ToAnimationPlayable);
}
} // namespace RovedEngine::Experimental::Director

#include "Tools/Animation/ControllerRun.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Director/DirectorManager.h"

#include <algorithm>
#include <cstdio>

using namespace vuzezuz;

void RegisterControllerRunClasses()
{
    static const bool registered = [] {
        if (Object::GetRTTIByClassID(ClassID::Object) == nullptr)
            RegisterRuntimeBaseClasses();
        if (Object::GetRTTIByClassID(ClassID::AnimationClip) == nullptr)
            RegisterClassCallback(AnimationClip::kClassID, &AnimationClip::RegisterClass, nullptr, nullptr, nullptr);
        if (Object::GetRTTIByClassID(ClassID::DescribedAnimatorController) == nullptr)
        {
            RegisterClassCallback(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass,
                                  nullptr, nullptr, nullptr);
            RegisterClassCallback(DescribedAnimatorController::kClassID, &DescribedAnimatorController::RegisterClass,
                                  nullptr, nullptr, nullptr);
        }
        RunClassRegistrations();
        return true;
    }();
    (void)registered;
}

// ---- Clips ----

ClipObjects::ClipObjects(const std::vector<ClipText>& texts)
{
    for (const ClipText& text : texts)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(text.name.c_str());
        clip->SetLegacy(false);
        clip->SetWrapMode(text.settings.cyclic ? 2 : 0);
        clip->SetLoopPoseBlend(text.settings.loopPoseBlend);
        for (size_t c = 0; c < text.curves.size(); ++c)
        {
            const std::string& name = text.curveNames[c];
            const size_t slash = name.rfind('/');
            const std::string path = slash == std::string::npos ? std::string() : name.substr(0, slash);
            const std::string attribute = slash == std::string::npos ? name : name.substr(slash + 1);
            clip->AddFloatCurve(path.c_str(), 0, attribute.c_str(), text.curves[c]);
        }
        clips.push_back(clip);
    }
}

ClipObjects::~ClipObjects()
{
    for (AnimationClip* clip : clips)
        DeleteObject(clip);
}

// ---- Run ----

ControllerRun::ControllerRun(DescribedAnimatorController& controller) : m_Controller(controller)
{
    std::vector<AnimationClip*> clips;
    controller.GetClipReferences(clips);
    // One float value per curve name, in order of first appearance.
    for (AnimationClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        for (const FloatCurve& curve : clip->GetFloatCurves())
        {
            const std::string name = GetCurveBindingName(curve);
            if (std::find(m_ValueNames.begin(), m_ValueNames.end(), name) == m_ValueNames.end())
                m_ValueNames.push_back(name);
        }
    }
    const uint32_t count = uint32_t(m_ValueNames.size());
    m_Table = CreateParameterTable(kParameterFloat, count, m_Allocator);
    for (uint32_t i = 0; i < count; ++i)
        m_Table->entries[i].id = HashControllerName(m_ValueNames[i]);
    m_Defaults = CreateParameterValueArray(m_Table, m_Allocator);
    m_FloatCurves.resize(clips.size());
    m_Curves.resize(clips.size());
    for (size_t c = 0; c < clips.size(); ++c)
    {
        m_FloatCurves[c].assign(count, -1);
        if (clips[c] == nullptr || clips[c]->GetClipConstant() == nullptr)
            continue;
        const std::vector<FloatCurve>& curves = clips[c]->GetFloatCurves();
        const std::vector<int32_t>& indices = clips[c]->GetClipCurveIndices();
        for (size_t k = 0; k < curves.size() && k < indices.size(); ++k)
        {
            const auto value = std::find(m_ValueNames.begin(), m_ValueNames.end(), GetCurveBindingName(curves[k]));
            m_FloatCurves[c][size_t(value - m_ValueNames.begin())] = int16_t(indices[k]);
        }
        m_Curves[c].floatCurves = m_FloatCurves[c].data();
        m_Bindings.push_back(AnimationClipBinding{clips[c], 0, &m_Curves[c]});
    }
    m_Constant.valueTable = m_Table;
    m_Constant.defaultValues = m_Defaults;
    m_Constant.clips = m_Bindings.data();
    m_Constant.clipCount = uint32_t(m_Bindings.size());
    m_Output = CreatePoseOutputFor(m_Constant, m_Allocator);
    m_Playable = new AnimatorControllerPlayable();
    m_Playable->SetController(&controller);
    BindPlayableTree(*m_Playable, m_Constant);
}

ControllerRun::~ControllerRun()
{
    ReleasePlayableTree(*m_Playable);
    m_Playable->DestroyTree();
    DestroyPoseOutputSet(m_Output, m_Allocator);
    DestroyParameterValueArray(m_Defaults, m_Allocator);
    DestroyParameterTable(m_Table, m_Allocator);
}

void ControllerRun::Frame(int32_t frame, double step)
{
    FrameData data;
    data.frameID = frame;
    data.time = frame * step;
    data.previousTime = (frame - 1) * step;
    m_AvatarInput.deltaTime = float(step);
    m_Playable->PrepareFrame(data);
    // Clips the state machines bound this frame get their curves.
    BindPlayableTree(*m_Playable, m_Constant);
    m_Playable->PrepareEvaluation(nullptr);
    const AnimationFrameInput input{&m_AvatarInput, false, HumanPoseMaskFull(), nullptr};
    AnimationOutput output{m_Output, false};
    ClearPoseOutput(m_Constant, output);
    m_Playable->Evaluate(m_Constant, input, output);
    FinishPoseOutput(m_Constant, input, output);
    m_Playable->AdvanceFirstEval();
}

std::string ControllerRun::Describe(int32_t frame) const
{
    std::string line = "f" + std::to_string(frame);
    const DescribedController* built = m_Controller.GetBuilt();
    char number[64];
    for (int32_t layer = 0; built != nullptr && layer < m_Playable->GetLayerCount(); ++layer)
    {
        const StateMachineMemory* memory = m_Playable->GetLayerStateMachineMemory(layer);
        const std::vector<std::string>& states = built->stateNames[size_t(layer)];
        const auto stateName = [&](int32_t index) {
            return index >= 0 && size_t(index) < states.size() ? states[size_t(index)] : std::string("?");
        };
        std::snprintf(number, sizeof(number), " %.3f", memory->m_CurrentStatePreviousTime);
        line += " " + built->layerNames[size_t(layer)] + " " + stateName(memory->m_CurrentStateIndex) + number;
        if (memory->m_InTransition != 0)
        {
            std::snprintf(number, sizeof(number), " %.3f w %.3f", memory->m_NextStatePreviousTime,
                          std::min(memory->m_TransitionTime, 1.0f));
            line += " -> " + stateName(memory->m_NextStateIndex) + number;
        }
    }
    for (size_t i = 0; i < m_ValueNames.size(); ++i)
    {
        std::snprintf(number, sizeof(number), " %.3f", Value(i));
        line += " " + m_ValueNames[i] + number;
    }
    return line;
}

/*
 * Makes clip objects from parsed texts and plays a controller over its clips at a fixed step,
 * reporting each frame as a line of text. The classes have to be registered before ClipObjects
 * creates clips by class ID. A ControllerRun builds one binding set from the controller's clips,
 * and the defaults, the evaluation context and the output are all laid out after that set's value
 * table. Frame moves the state machines on and evaluates into m_Output, which Describe and Value
 * then read. The controller must outlive the run, which keeps a reference to it.
 */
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
    // The initialiser of a local static runs on the first call only. The lookups inside it leave
    // out classes the process has registered by other means.
    static const bool registered = [] {
        if (Object::GetRTTIByClassID(ClassID::Object) == nullptr)
            RegisterRuntimeBaseClasses();
        if (Object::GetRTTIByClassID(ClassID::AnimationClip) == nullptr)
            RegisterClassCallback(AnimationClip::kClassID, &AnimationClip::RegisterClass, nullptr, nullptr, nullptr);
        // This one lookup decides for both controller classes; the base class is registered ahead
        // of the derived one.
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
            // Only the last slash separates path from attribute: "Arm/Hand/m_LocalScale" becomes
            // "Arm/Hand" and "m_LocalScale". A name without a slash gets an empty path and is the
            // attribute as a whole.
            const size_t slash = name.rfind('/');
            const std::string path = slash == std::string::npos ? std::string() : name.substr(0, slash);
            const std::string attribute = slash == std::string::npos ? name : name.substr(slash + 1);
            clip->AddFloatCurve(path.c_str(), 0, attribute.c_str(), text.curves[c]);
        }
        clips.push_back(clip);
    }
}

// The set owns its clips through raw pointers; copying is disabled, so no second set can delete
// them again.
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
    // The order matters from here on: the defaults need the set's value table, and the output is
    // created from the context once its fields are filled in.
    m_Set = CreateClipBindingSet(clips, m_Allocator);
    m_Defaults = CreateParameterValueArray(m_Set->animationSet->valueTable, m_Allocator);
    m_Constant.valueTable = m_Set->animationSet->valueTable;
    // The context only borrows the defaults and the set's data; the destructor frees them through
    // m_Defaults and m_Set.
    m_Constant.defaultValues = m_Defaults;
    m_Constant.clips = m_Set->animationSet->clips;
    m_Constant.clipCount = m_Set->animationSet->clipCount;
    m_Constant.generation = NextEvaluationContextGeneration();
    m_Output = CreatePoseOutputFor(m_Constant, m_Allocator);
    m_Playable = new AnimatorControllerPlayable();
    m_Playable->SetController(&controller);
    BindPlayableTree(*m_Playable, m_Constant);
}

// Takes things down in reverse: the playable goes while the context it was bound to still points
// to live data, and the set goes last because the defaults and the output were laid out from it.
ControllerRun::~ControllerRun()
{
    ReleasePlayableTree(*m_Playable);
    m_Playable->DestroyTree();
    DestroyPoseOutputSet(m_Output, m_Allocator);
    DestroyParameterValueArray(m_Defaults, m_Allocator);
    DestroyClipBindingSet(m_Set, m_Allocator);
}

void ControllerRun::Frame(int32_t frame, double step)
{
    FrameData data;
    data.frameID = frame;
    // Both times are multiplied out from the frame number, so rounding does not pile up over a
    // long run. With a step of 0.02, frame 50 spans 0.98 to 1.
    data.time = frame * step;
    data.previousTime = (frame - 1) * step;
    m_AvatarInput.deltaTime = float(step);
    // The state machines must move before the tree is bound again below, because this call can
    // bring in clips that were not there at the last binding.
    m_Playable->PrepareFrame(data);
    // Clips the state machines bound this frame get their curves.
    BindPlayableTree(*m_Playable, m_Constant);
    m_Playable->PrepareEvaluation(nullptr);
    const AnimationFrameInput input{&m_AvatarInput, false, HumanPoseMaskFull(), nullptr};
    AnimationOutput output{m_Output, false};
    // The output is reused from frame to frame, so it is cleared before the graph writes to it and
    // finished only after that.
    ClearPoseOutput(m_Constant, output);
    m_Playable->Evaluate(m_Constant, input, output);
    FinishPoseOutput(m_Constant, input, output);
    m_Playable->AdvanceFirstEval();
}

// Reads the state left by the latest Frame call; the frame number given is only printed, not used
// to look anything up.
std::string ControllerRun::Describe(int32_t frame) const
{
    std::string line = "f" + std::to_string(frame);
    const DescribedController* built = m_Controller.GetBuilt();
    // One buffer serves every number, so its text must be appended to the line before the next
    // snprintf. Longer output is cut to 63 characters instead of overrunning it.
    char number[64];
    // If the controller has no built description, the layers are left out and the values are still
    // printed.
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
            // The weight is capped at 1, so a transition time of 1.04 prints as 1.000.
            std::snprintf(number, sizeof(number), " %.3f w %.3f", memory->m_NextStatePreviousTime,
                          std::min(memory->m_TransitionTime, 1.0f));
            line += " -> " + stateName(memory->m_NextStateIndex) + number;
        }
    }
    const ParameterValueArray& values = *m_Output->values;
    // The format shows three or all four components.
    const auto vector = [&](const char* format, const float4& v)
    {
        // All four components are passed every time; printf functions ignore arguments beyond the
        // format, so the formats with three numbers simply drop w.
        std::snprintf(number, sizeof(number), format, v.x, v.y, v.z, v.w);
        line += number;
    };
    for (const BoundTransformValues& transform : m_Set->transforms)
    {
        // An empty path gives no slash: " m_LocalPosition" as against " Quad/m_LocalPosition".
        const std::string prefix = " " + (transform.path.empty() ? std::string() : transform.path + "/");
        // A negative index means that the transform has no such value, so nothing is printed for
        // it. The same holds for rotation and scale.
        if (transform.values.position >= 0)
        {
            line += prefix + "m_LocalPosition";
            vector(" (%.3f %.3f %.3f)", values.m_PositionValues[uint32_t(transform.values.position)]);
        }
        if (transform.values.quaternion >= 0)
        {
            line += prefix + "m_LocalRotation";
            vector(" (%.3f %.3f %.3f %.3f)", values.m_QuaternionValues[uint32_t(transform.values.quaternion)]);
        }
        if (transform.values.scale >= 0)
        {
            line += prefix + "m_LocalScale";
            vector(" (%.3f %.3f %.3f)", values.m_ScaleValues[uint32_t(transform.values.scale)]);
        }
    }
    // The position in the set's curve list is also the index into the float values, which is what
    // Value relies on.
    for (size_t i = 0; i < m_Set->curves.size(); ++i)
    {
        std::snprintf(number, sizeof(number), " %.3f", Value(i));
        line += " " + GetCurveBindingName(m_Set->curves[i]) + number;
    }
    return line;
}

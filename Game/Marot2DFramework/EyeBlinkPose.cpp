/*
 * Drives two independent per-frame effects on a model, both timed by Marot2DClock: blinking eyes,
 * and poses in which one part of each group is shown while the others are hidden. The blink is a
 * small state machine that writes the same value to both eye parameters. A pose is built from JSON
 * or id arrays, then InitParam looks up the model's indices, and each step chooses the visible
 * part, sets the opacities of the group and copies them to linked parts. Entries whose part index
 * is negative are passed over, so the lookup must come before any step has an effect.
 */
#include "Game/Marot2DFramework/EyeBlinkPose.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DFramework/JsonAccess.h"

#include <algorithm>

using namespace ri2var;

namespace Marot2D
{
// ---- Eye blink ----

void EyeBlinkController::Ctor()
{
    _closeIfZero = true;
    _eyeParamLeft = Str(Vocabulary::kEyeParamLeft);
    _eyeParamRight = Str(Vocabulary::kEyeParamRight);
    _interval = 4000;
    _closingTime = 100;
    _closedTime = 50;
    _openingTime = 150;
}

void EyeBlinkController::SetEyeMotion(int32_t closing, int32_t closed, int32_t opening)
{
    // Apply reads these times on each call, so a change also affects a blink already under way.
    _closingTime = closing;
    _closedTime = closed;
    _openingTime = opening;
}

int64_t EyeBlinkController::NextBlinkTime(int64_t now)
{
    // Twice the interval is scaled by the random number, so a middle draw waits about one
    // interval: 0.5 with 4000 gives 0.5 * 7999 = 3999.5, cut to 3999 ms.
    return now + int64_t(Marot2DMath::NextRandom() * (2.0 * _interval - 1.0));
}

void EyeBlinkController::Apply(Marot2DModelBase* model)
{
    const int64_t now = Marot2DClock::GetTimeMSec();
    float value = 1.0f;
    switch (_state)
    {
    case kWaiting:
        // On the call that starts the blink the eyes are still written as open; closing shows from
        // the next call on.
        if (_nextBlinkTime < now)
        {
            _state = kClosing;
            _stateStartTime = now;
        }
        break;
    case kClosing:
    {
        // The closed share: 30 ms into a closing time of 100 is 0.3, so the eyes are 0.7 open. It
        // is capped at 1 below, or a late frame would give a negative value.
        float closed = float(now - _stateStartTime) / float(_closingTime);
        if (closed >= 1.0f)
        {
            _state = kClosed;
            // The next phase counts from now, not from the planned end. A call moves on by at most
            // one phase, so a long frame stretches the blink and does not skip the closed phase.
            _stateStartTime = now;
            closed = 1.0f;
        }
        value = 1.0f - closed;
        break;
    }
    case kClosed:
        if (float(now - _stateStartTime) / float(_closedTime) >= 1.0f)
        {
            _state = kOpening;
            _stateStartTime = now;
        }
        value = 0.0f;
        break;
    case kOpening:
        value = float(now - _stateStartTime) / float(_openingTime);
        if (value >= 1.0f)
        {
            _state = kWaiting;
            // The wait is drawn anew after each blink and counts from the end of the opening.
            _nextBlinkTime = NextBlinkTime(now);
            value = 1.0f;
        }
        break;
    // Any other state begins with a random wait, and the eyes stay open for this call.
    default:
        _state = kWaiting;
        _nextBlinkTime = NextBlinkTime(now);
        break;
    }
    // Without the flag the sign is flipped: open is then -1, and closed is still 0.
    const float v = _closeIfZero ? value : -value;
    model->SetParameter(_eyeParamLeft, v);
    model->SetParameter(_eyeParamRight, v);
}

void EyeBlinkController::Describe(ClassBuilder<EyeBlinkController>& c)
{
    using Self = EyeBlinkController;
    c.Name("Marot2D", "EyeBlinkController")
        .RI2VAR_FIELD(_nextBlinkTime, kFieldPrivate)
        .RI2VAR_FIELD(_stateStartTime, kFieldPrivate)
        .RI2VAR_FIELD(_state, kFieldPrivate)
        .RI2VAR_FIELD(_closeIfZero, kFieldPrivate)
        .RI2VAR_FIELD(_eyeParamLeft, kFieldPrivate)
        .RI2VAR_FIELD(_eyeParamRight, kFieldPrivate)
        .RI2VAR_FIELD(_interval, kFieldPrivate)
        .RI2VAR_FIELD(_closingTime, kFieldPrivate)
        .RI2VAR_FIELD(_closedTime, kFieldPrivate)
        .RI2VAR_FIELD(_openingTime, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(SetInterval)
        .RI2VAR_METHOD(SetEyeMotion)
        .RI2VAR_METHOD(SetCloseIfZero)
        .RI2VAR_METHOD(Apply);
}

// ---- Pose entries ----

void PosePartsEntry::Ctor(String* partsId)
{
    _partsId = partsId;
    // -1 marks an index that has not been looked up; a negative part index makes the pose steps
    // skip the entry.
    _paramIndex = -1;
    _partsIndex = -1;
}

void PosePartsEntry::InitIndex(Marot2DModelBase* model)
{
    // Each part is switched by a visibility parameter whose name is the prefix followed by the
    // part's id. Setting it to 1 makes the part count as switched on until something writes 0.
    _paramIndex = model->GetParameterIndex(String::Concat(Str(Vocabulary::kPoseVisibilityPrefix), _partsId));
    _partsIndex = model->GetPartsIndex(PartsID::GetInstance(_partsId));
    model->SetParameter(_paramIndex, 1.0f);
}

void PosePartsEntry::Describe(ClassBuilder<PosePartsEntry>& c)
{
    using Self = PosePartsEntry;
    c.Name("Marot2D", "PosePartsEntry")
        .RI2VAR_FIELD(_partsId)
        .RI2VAR_FIELD(_paramIndex)
        .RI2VAR_FIELD(_partsIndex)
        .RI2VAR_FIELD(_link)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(InitIndex);
}

// ---- Pose ----

void PartsPose::Ctor()
{
    _groups = New<List<PoseGroup*>>();
    _fadeTime = kDefaultFadeMsec;
}

void PartsPose::AddGroup(ri2var::Array<String*>* partsIds)
{
    // The order of the ids matters: the first entry is the one shown when none is switched on, and
    // the earliest wins when several are. Entries made here have no links.
    auto* group = NewArray<PosePartsEntry*>(uintptr_t(partsIds->get_Length()));
    for (int32_t i = 0; i < partsIds->get_Length(); ++i)
        group->Data()[i] = New<PosePartsEntry>(partsIds->Data()[i]);
    _groups->Add(group);
}

float PartsPose::StepSeconds(int64_t& lastTime)
{
    const int64_t now = Marot2DClock::GetTimeMSec();
    // A last time of 0 means no earlier step and gives 0 seconds. The time is passed by reference
    // so that Update and UpdateFaded can each keep their own.
    const float dt = lastTime != 0 ? float(now - lastTime) / 1000.0f : 0.0f;
    lastTime = now;
    return std::max(dt, 0.0f);
}

void PartsPose::Update(Marot2DModelBase* model)
{
    if (model == nullptr)
        return;
    // Indices belong to one model, so they are looked up when the model changes. Groups added from
    // ids later, with the same model, stay without effect until InitParam runs again.
    if (model != _lastModel)
        InitParam(model);
    _lastModel = model;
    const float dt = StepSeconds(_lastTime);
    for (PoseGroup* group : *_groups)
    {
        Normalize(model, group, dt);
        CopyToLinks(model, group);
    }
}

void PartsPose::InitParam(Marot2DModelBase* model)
{
    for (PoseGroup* group : *_groups)
    {
        for (PosePartsEntry* entry : *group)
        {
            entry->InitIndex(model);
            if (entry->_partsIndex < 0)
                continue;
            // InitIndex has just written 1, so parts normally start fully opaque. The first fade
            // step then finds its chosen part at 1 and hides the others at once, without a visible
            // fade.
            const float v = model->GetParameter(entry->_paramIndex) == 0.0f ? 0.0f : 1.0f;
            model->SetPartsOpacity(entry->_partsIndex, v);
            model->SetParameter(entry->_paramIndex, v);
        }
    }
}

void PartsPose::Normalize(Marot2DModelBase* model, PoseGroup* group, float dt)
{
    constexpr float kPhi = 0.5f;
    constexpr float kBackOpacityThreshold = 0.15f;
    int32_t visible = -1;
    float opacity = 1.0f;
    for (int32_t i = 0; i < group->get_Length(); ++i)
    {
        PosePartsEntry* entry = group->Data()[i];
        if (entry->_partsIndex < 0 || model->GetParameter(entry->_paramIndex) == 0.0f)
            continue;
        // The second switched-on entry only ends the search; the first one stays chosen.
        if (visible >= 0)
            break;
        visible = i;
        // The chosen part gains dt over the fade time: at 0.4, a step of 0.05 s with a 500 ms fade
        // gives 0.5.
        opacity = std::min(1.0f, model->GetPartsOpacity(entry->_partsIndex) + dt / (float(_fadeTime) / 1000.0f));
    }
    // With nothing switched on, entry 0 is shown in full and the ceiling below becomes 0 for the
    // rest. An empty group is fine, as the index is used only for comparing.
    if (visible < 0)
    {
        visible = 0;
        opacity = 1.0f;
    }
    // The highest opacity the other parts may keep. It falls along two straight lines from 1 at
    // opacity 0, through kPhi at kPhi, to 0 at opacity 1; 0.25 gives 0.75.
    float ceiling = opacity < kPhi ? opacity * (kPhi - 1.0f) / kPhi + 1.0f : (1.0f - opacity) * kPhi / (1.0f - kPhi);
    // The product is the share of the background seen through both layers. Where it would exceed
    // 0.15 the ceiling is raised: opacity 0.5 and ceiling 0.5 let 0.25 through, so the ceiling
    // becomes 1 - 0.15 / 0.5 = 0.7. At opacity 1 the product is 0, so there is no division by 0.
    if ((1.0f - opacity) * (1.0f - ceiling) > kBackOpacityThreshold)
        ceiling = 1.0f - kBackOpacityThreshold / (1.0f - opacity);
    for (int32_t i = 0; i < group->get_Length(); ++i)
    {
        PosePartsEntry* entry = group->Data()[i];
        if (entry->_partsIndex < 0)
            continue;
        // The hidden parts are only ever lowered; one already below the ceiling keeps its opacity.
        if (i == visible)
            model->SetPartsOpacity(entry->_partsIndex, opacity);
        else
            model->SetPartsOpacity(entry->_partsIndex,
                                   std::min(model->GetPartsOpacity(entry->_partsIndex), ceiling));
    }
}

void PartsPose::CopyToLinks(Marot2DModelBase* model, PoseGroup* group)
{
    for (PosePartsEntry* entry : *group)
    {
        if (entry->_link == nullptr || entry->_partsIndex < 0)
            continue;
        const float opacity = model->GetPartsOpacity(entry->_partsIndex);
        for (PosePartsEntry* linked : *entry->_link)
        {
            // InitParam visits only the entries of the groups, so linked ones are looked up here.
            // The part may still be unknown afterwards, hence the second test.
            if (linked->_partsIndex < 0)
                linked->InitIndex(model);
            if (linked->_partsIndex >= 0)
                model->SetPartsOpacity(linked->_partsIndex, opacity);
        }
    }
}

void PartsPose::Pick(Marot2DModelBase* model, PoseGroup* group)
{
    // Must choose as Normalize does, or switching between instant and faded updates would change
    // the visible part. Only the fade is left out: opacities are 1 or 0.
    int32_t visible = -1;
    for (int32_t i = 0; i < group->get_Length(); ++i)
    {
        PosePartsEntry* entry = group->Data()[i];
        if (entry->_partsIndex < 0 || model->GetParameter(entry->_paramIndex) == 0.0f)
            continue;
        if (visible >= 0)
            break;
        visible = i;
    }
    if (visible < 0)
        visible = 0;
    for (int32_t i = 0; i < group->get_Length(); ++i)
    {
        PosePartsEntry* entry = group->Data()[i];
        if (entry->_partsIndex >= 0)
            model->SetPartsOpacity(entry->_partsIndex, i == visible ? 1.0f : 0.0f);
    }
}

void PartsPose::ReadJson(String* text)
{
    Marot2DJsonValue* root = JsonParseRoot(text);
    Marot2DJsonValue* fade = JsonOptional(root, Vocabulary::kFadeInJsonKey);
    // An absent or non-number value keeps the fade time set by Ctor.
    if (fade != nullptr && fade->IsNumber())
        _fadeTime = fade->ToInt(kDefaultFadeMsec);
    for (Marot2DJsonValue* groupValue : *JsonList(JsonRequired(root, Vocabulary::kPartsVisibleJsonKey)))
    {
        List<Marot2DJsonValue*>* parts = JsonList(JsonRequired(groupValue, Vocabulary::kGroupJsonKey));
        auto* group = NewArray<PosePartsEntry*>(uintptr_t(parts->get_Count()));
        for (int32_t i = 0; i < parts->get_Count(); ++i)
        {
            Marot2DJsonValue* part = parts->get_Item(i);
            auto* entry = New<PosePartsEntry>(JsonText(JsonRequired(part, Vocabulary::kIdJsonKey)));
            // Links are optional ids of further parts that follow this part's opacity. They take
            // no part in choosing the visible entry.
            if (Marot2DJsonValue* link = JsonOptional(part, Vocabulary::kLinkJsonKey))
            {
                entry->_link = New<List<PosePartsEntry*>>();
                for (Marot2DJsonValue* linkedId : *JsonList(link))
                    entry->_link->Add(New<PosePartsEntry>(JsonText(linkedId)));
            }
            group->Data()[i] = entry;
        }
        _groups->Add(group);
    }
}

PartsPose* PartsPose::FromJson(String* text)
{
    auto* pose = New<PartsPose>();
    pose->ReadJson(text);
    return pose;
}

void PartsPose::Describe(ClassBuilder<PartsPose>& c)
{
    using Self = PartsPose;
    c.Name("Marot2D", "PartsPose")
        .RI2VAR_FIELD(_groups, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_lastTime, kFieldPrivate)
        .RI2VAR_FIELD(_lastModel, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERLOAD(AddGroup, void(PoseGroup*))
        .RI2VAR_OVERLOAD(AddGroup, void(ri2var::Array<String*>*))
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(InitParam)
        .RI2VAR_METHOD(FromJson);
}

// ---- Instant pose ----

void InstantPartsPose::InitInstant(Marot2DModelBase* model)
{
    if (model == nullptr)
        return;
    // UpdateInstant and UpdateFaded do not look up indices themselves, so this has to run first
    // for the model.
    InitParam(model);
    PickAll(model);
}

void InstantPartsPose::PickAll(Marot2DModelBase* model)
{
    for (PoseGroup* group : *_groups)
    {
        Pick(model, group);
        CopyToLinks(model, group);
    }
}

void InstantPartsPose::UpdateInstant(Marot2DModelBase* model)
{
    if (model == nullptr)
        return;
    // The time is noted although nothing fades here. A following UpdateFaded then counts only from
    // this call; a long gap would finish its fade in one step.
    _instantLastTime = Marot2DClock::GetTimeMSec();
    PickAll(model);
}

void InstantPartsPose::UpdateFaded(Marot2DModelBase* model)
{
    if (model == nullptr)
        return;
    // Uses its own time, so calls to Update do not shorten this step.
    const float dt = StepSeconds(_instantLastTime);
    for (PoseGroup* group : *_groups)
    {
        Normalize(model, group, dt);
        CopyToLinks(model, group);
    }
}

InstantPartsPose* InstantPartsPose::FromJson(String* text)
{
    auto* pose = New<InstantPartsPose>();
    pose->ReadJson(text);
    return pose;
}

void InstantPartsPose::Describe(ClassBuilder<InstantPartsPose>& c)
{
    using Self = InstantPartsPose;
    c.Name("Marot2D", "InstantPartsPose")
        .Parent<PartsPose>()
        .RI2VAR_FIELD(_instantLastTime, kFieldPrivate)
        .RI2VAR_METHOD(InitInstant)
        .RI2VAR_METHOD(UpdateInstant)
        .RI2VAR_METHOD(UpdateFaded)
        .RI2VAR_METHOD(FromJson);
}
} // namespace Marot2D

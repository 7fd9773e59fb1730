/*
 * Moves a character's mouth and idle body by writing model parameters once per frame. The mouth
 * side has three drivers that blend in a target and clear the closed flag, and a relaxing step
 * that pulls the mouth towards 0 until it can set the flag again. The idle side first turns the
 * settings' mode into an on or off request, then runs a four-state fade whose weight scales sine
 * waves of the scene time. Both keep state between frames, so an instance belongs to one model.
 */
#include "Game/Marot2DAdv/LipSyncSway.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/BaseClasses/Time.h"

#include <algorithm>
#include <cmath>

using namespace ri2var;

namespace Marot2D
{
void LipSyncVowelGroup::Ctor(char16_t vowel, String* members)
{
    _vowel = vowel;
    _members = members;
}

void LipSyncVowelGroup::Describe(ClassBuilder<LipSyncVowelGroup>& c)
{
    using Self = LipSyncVowelGroup;
    c.Name("Marot2D", "LipSyncVowelGroup")
        .RI2VAR_FIELD(_vowel)
        .RI2VAR_FIELD(_members)
        .Constructor<&Self::Ctor>();
}

// ---- Lip-sync ----

void Marot2DLipSync::Ctor()
{
    // Starting closed keeps Relax idle until a driver has moved the mouth.
    _closed = true;
    _mouthParam = Str(Vocabulary::kMouthParam);
    _vowelGroups = NewArray<LipSyncVowelGroup*>(Vocabulary::kVowels.size());
    for (size_t i = 0; i < Vocabulary::kVowels.size(); ++i)
        _vowelGroups->Data()[i] = New<LipSyncVowelGroup>(Vocabulary::kVowels[i], Str(Vocabulary::kVowelMembers[i]));
}

void Marot2DLipSync::Relax(Marot2DModelBase* model)
{
    // Once closed, the mouth is no longer written here, which leaves the parameter to the motions.
    if (_closed)
        return;
    // As a linear blend at weight 0.8 this keeps a fifth of the value per call: 1.0 becomes 0.2,
    // then 0.04, and drops below kClosedBelow on the eighth call if nothing else writes it.
    model->BlendParameter(_mouthParam, 0.0f, kBlendWeight);
    if (model->GetParameter(_mouthParam) < kClosedBelow)
        _closed = true;
}

void Marot2DLipSync::ApplyVoiceLevel(Marot2DModelBase* model, bool smoothing, float level)
{
    model->BlendParameter(_mouthParam, Smooth(smoothing, level), kBlendWeight);
    _closed = false;
}

void Marot2DLipSync::ApplyOscillation(Marot2DModelBase* model, float frequency, float sceneTime)
{
    // Ping-pong of time x frequency over length 1: rises 0 -> 1, falls back to 0.
    const float t = sceneTime * frequency;
    // The cycle stays in 0 to 2, and the sine turns each ramp into a full opening and closing. At
    // frequency 2 the mouth is widest at 0.25 s (t = 0.5, p = 0.5) and shut at 0.5 s (t = 1, p =
    // 1).
    const float cycle = t - 2.0f * std::floor(t / 2.0f);
    const float p = 1.0f - std::fabs(cycle - 1.0f);
    model->BlendParameter(_mouthParam, std::sin(Marot2DMath::kPiF * p), kBlendWeight);
    _closed = false;
}

void Marot2DLipSync::ApplyVowel(Marot2DModelBase* model, char16_t character, LipSyncCharacterTable* table)
{
    const char16_t vowel = FindVowel(character);
    LipSyncVowelShape* shape = nullptr;
    LipSyncVowelShape* fallback = nullptr;
    // One pass finds both the shape for the vowel and the kVowelA shape that stands in when the
    // table lacks it. The first match wins for each.
    for (LipSyncVowelShape* candidate : *table->_shapes)
    {
        if (shape == nullptr && candidate->_vowel == vowel)
            shape = candidate;
        if (fallback == nullptr && candidate->_vowel == kVowelA)
            fallback = candidate;
    }
    if (shape == nullptr)
        shape = fallback;
    // A table with neither shape has nothing to say about this mouth.
    if (shape == nullptr)
        return;
    for (LipSyncParamValue* value : *shape->_values)
        model->BlendParameter(value->_paramId, value->_value, kBlendWeight);
    _closed = false;
}

char16_t Marot2DLipSync::FindVowel(char16_t character)
{
    // Groups are searched in order, so a character listed in two of them takes the earlier one.
    // Characters in no group, such as punctuation left out of the lists, count as kVowelA.
    for (LipSyncVowelGroup* group : *_vowelGroups)
    {
        const char16_t* chars = group->_members->Chars();
        if (std::find(chars, chars + group->_members->get_Length(), character) != chars + group->_members->get_Length())
            return group->_vowel;
    }
    return kVowelA;
}

float Marot2DLipSync::Smooth(bool enabled, float level)
{
    if (!enabled)
    {
        // The level is recorded even without smoothing, so switching smoothing on later continues
        // from the latest level.
        _previousLevel = level;
        return level;
    }
    const float previous = _previousLevel;
    const float d = previous - level;
    float result;
    // Small changes are damped most, and large rises are followed faster than large falls. From
    // 0.5 to 0.6 gives 0.51, from 0.9 to 0.1 gives 0.66, and from 0.1 to 0.9 gives 0.74.
    if (std::fabs(d) < 0.2f)
        result = 0.9f * previous + 0.1f * level;
    else if (d > 0.2f)
        result = 0.7f * previous + 0.3f * level;
    else
        result = 0.2f * previous + 0.8f * level;
    _previousLevel = result;
    return result;
}

void Marot2DLipSync::Describe(ClassBuilder<Marot2DLipSync>& c)
{
    using Self = Marot2DLipSync;
    c.Name("Marot2D", "Marot2DLipSync")
        .RI2VAR_FIELD(_closed, kFieldPrivate)
        .RI2VAR_FIELD(_vowelGroups, kFieldPrivate)
        .RI2VAR_FIELD(_previousLevel, kFieldPrivate)
        .RI2VAR_FIELD(_mouthParam, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(IsClosed)
        .RI2VAR_METHOD(Relax)
        .RI2VAR_METHOD(ApplyVoiceLevel)
        .RI2VAR_METHOD(ApplyOscillation)
        .RI2VAR_METHOD(ApplyVowel)
        .RI2VAR_METHOD(FindVowel)
        .RI2VAR_METHOD(Smooth);
}

// ---- Idle sway ----

void Marot2DIdleSway::Ctor()
{
    // The extra last slot holds the breath. Apply addresses the slots by fixed index, 0 to 3 for
    // the sways and 4 for the breath, so kSwayParams has to keep four names in that order.
    _paramIds = NewArray<String*>(Vocabulary::kSwayParams.size() + 1);
    for (size_t i = 0; i < Vocabulary::kSwayParams.size(); ++i)
        _paramIds->Data()[i] = Str(Vocabulary::kSwayParams[i]);
    _paramIds->Data()[Vocabulary::kSwayParams.size()] = Str(Vocabulary::kBreathParam);
}

void Marot2DIdleSway::SetEnabled(bool flag)
{
    // Requests that match the current direction do nothing, so this can be called every frame
    // without restarting a fade. A reversal starts from the present weight: switched off at 0.4,
    // the sway fades from 0.4 to 0 without a jump.
    if (flag && (_state == kOff || _state == kFadingOut))
    {
        _elapsed = 0.0f;
        _to = 1.0f;
        _from = _weight;
        _state = kFadingIn;
    }
    else if (!flag && (_state == kFadingIn || _state == kOn))
    {
        _elapsed = 0.0f;
        _from = _weight;
        _to = 0.0f;
        _state = kFadingOut;
    }
}

void Marot2DIdleSway::Update(Marot2DModelBase* model, Marot2DSettings* settings, bool finished, bool inDefaultGroup)
{
    Step(model, settings, finished, inDefaultGroup, RovedEngine::Time::get_timeSinceLevelLoad(),
         RovedEngine::Time::get_deltaTime());
}

void Marot2DIdleSway::Step(Marot2DModelBase* model, Marot2DSettings* settings, bool finished, bool inDefaultGroup,
                           float sceneTime, float deltaTime)
{
    // Mode 0 is on, 1 is off, 2 is on once the motions have finished, and 3 also during default
    // group motions. Another mode makes no request, so the last state runs on.
    switch (settings->idleSwayMode)
    {
    case 0:
        SetEnabled(true);
        break;
    case 1:
        SetEnabled(false);
        break;
    case 2:
        SetEnabled(finished);
        break;
    case 3:
        SetEnabled(finished || inDefaultGroup);
        break;
    default:
        break;
    }
    // While off, nothing is written and the parameters stay with the motions.
    switch (_state)
    {
    case kFadingIn:
        Fade(settings->idleSwayFadeIn, deltaTime, true);
        Apply(model, sceneTime);
        break;
    case kOn:
        Apply(model, sceneTime);
        break;
    case kFadingOut:
        Fade(settings->idleSwayFadeOut, deltaTime, false);
        Apply(model, sceneTime);
        break;
    default:
        break;
    }
}

void Marot2DIdleSway::Fade(float time, float deltaTime, bool fadingIn)
{
    // The elapsed time is tested before this frame's delta is added, so a fade starts exactly at
    // _from: over 1 s with 0.25 s frames, fading in from 0 gives 0, 0.25, 0.5, 0.75, 1. A fade
    // time of 0 ends here at once and never reaches the division.
    if (time <= _elapsed)
    {
        if (fadingIn)
        {
            _weight = 1.0f;
            _state = kOn;
        }
        else
        {
            // Off on the frame after the weight reached 0, which is written once.
            if (_weight == 0.0f)
                _state = kOff;
            _weight = 0.0f;
        }
    }
    else
        _weight = _from + (_to - _from) * std::clamp(_elapsed / time, 0.0f, 1.0f);
    _elapsed += deltaTime;
}

void Marot2DIdleSway::Apply(Marot2DModelBase* model, float sceneTime)
{
    // Each divisor is the period of its wave in seconds. The periods differ, so the waves drift
    // against each other. The breath is shifted to run from 0 to 1 instead of around 0.
    const float a = sceneTime * float(Marot2DMath::kTwoPi);
    _sway0 = std::sin(a / 6.5345f) * 15.0f * _weight;
    _sway1 = std::sin(a / 3.5345f) * 8.0f * _weight;
    _sway2 = std::sin(a / 5.5345f) * 10.0f * _weight;
    _sway3 = std::sin(a / 15.5345f) * 4.0f * _weight;
    _breath = _weight * (std::sin(a / 3.2345f) * 0.5f + 0.5f);
    String** ids = _paramIds->Data();
    // The sways are added on top of what the motion set, while the breath, blended at full weight,
    // replaces its parameter.
    model->AddParameter(ids[0], _sway0, 0.5f);
    model->AddParameter(ids[1], _sway1, 0.5f);
    model->AddParameter(ids[2], _sway2, 0.5f);
    model->AddParameter(ids[3], _sway3, 0.5f);
    model->BlendParameter(ids[4], _breath, 1.0f);
}

void Marot2DIdleSway::Describe(ClassBuilder<Marot2DIdleSway>& c)
{
    using Self = Marot2DIdleSway;
    c.Name("Marot2D", "Marot2DIdleSway")
        .RI2VAR_FIELD(_sway0, kFieldPrivate)
        .RI2VAR_FIELD(_sway1, kFieldPrivate)
        .RI2VAR_FIELD(_sway2, kFieldPrivate)
        .RI2VAR_FIELD(_sway3, kFieldPrivate)
        .RI2VAR_FIELD(_breath, kFieldPrivate)
        .RI2VAR_FIELD(_elapsed, kFieldPrivate)
        .RI2VAR_FIELD(_weight, kFieldPrivate)
        .RI2VAR_FIELD(_from, kFieldPrivate)
        .RI2VAR_FIELD(_to, kFieldPrivate)
        .RI2VAR_FIELD(_state, kFieldPrivate)
        .RI2VAR_FIELD(_paramIds, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(Step)
        .RI2VAR_METHOD(SetEnabled)
        .RI2VAR_METHOD(GetState)
        .RI2VAR_METHOD(GetWeight);
}
} // namespace Marot2D

#pragma once

// Eye blink and pose. EyeBlinkController closes and opens both eyes at random
// intervals. PartsPose keeps groups of mutually exclusive parts consistent: one
// part per group is visible, chosen by its visibility parameter, and a change of
// choice cross-fades the parts; linked parts copy their leader's opacity.
// InstantPartsPose can also switch its groups at once. Times are Marot2D
// milliseconds.

#include "Game/Marot2DCore/Model.h"

namespace Marot2D
{
struct EyeBlinkController : System::Object
{
    static constexpr int32_t kFirst = 0;
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kClosing = 2;
    static constexpr int32_t kClosed = 3;
    static constexpr int32_t kOpening = 4;

    int64_t _nextBlinkTime;
    int64_t _stateStartTime;
    int32_t _state;
    bool _closeIfZero;
    String* _eyeParamLeft;
    String* _eyeParamRight;
    int32_t _interval;
    int32_t _closingTime;
    int32_t _closedTime;
    int32_t _openingTime;

    void Ctor();
    void SetInterval(int32_t milliseconds) { _interval = milliseconds; }
    void SetEyeMotion(int32_t closing, int32_t closed, int32_t opening);
    void SetCloseIfZero(bool flag) { _closeIfZero = flag; }
    int32_t GetState() { return _state; }
    void Apply(Marot2DModelBase* model);

    static void Describe(ri2var::ClassBuilder<EyeBlinkController>& c);

private:
    int64_t NextBlinkTime(int64_t now);
};

struct PosePartsEntry : System::Object
{
    String* _partsId;
    int32_t _paramIndex;
    int32_t _partsIndex;
    List<PosePartsEntry*>* _link;

    void Ctor(String* partsId);
    void InitIndex(Marot2DModelBase* model);

    static void Describe(ri2var::ClassBuilder<PosePartsEntry>& c);
};

using PoseGroup = ri2var::Array<PosePartsEntry*>;

struct PartsPose : System::Object
{
    static constexpr int32_t kDefaultFadeMsec = 500;

    List<PoseGroup*>* _groups;
    int32_t _fadeTime;
    int64_t _lastTime;
    Marot2DModelBase* _lastModel;

    void Ctor();
    void AddGroup(PoseGroup* entries) { _groups->Add(entries); }
    void AddGroup(ri2var::Array<String*>* partsIds);
    List<PoseGroup*>* GetGroups() { return _groups; }
    int32_t GetFadeTime() { return _fadeTime; }
    void Update(Marot2DModelBase* model);
    void InitParam(Marot2DModelBase* model);

    static PartsPose* FromJson(String* text);
    static void Describe(ri2var::ClassBuilder<PartsPose>& c);

protected:
    void Normalize(Marot2DModelBase* model, PoseGroup* group, float dt);
    void CopyToLinks(Marot2DModelBase* model, PoseGroup* group);
    void Pick(Marot2DModelBase* model, PoseGroup* group);
    // Seconds since the last time (0 on the first call); the time becomes now.
    static float StepSeconds(int64_t& lastTime);
    void ReadJson(String* text);
};

struct InstantPartsPose : PartsPose
{
    int64_t _instantLastTime;

    void InitInstant(Marot2DModelBase* model);
    void UpdateInstant(Marot2DModelBase* model);
    void UpdateFaded(Marot2DModelBase* model);

    static InstantPartsPose* FromJson(String* text);
    static void Describe(ri2var::ClassBuilder<InstantPartsPose>& c);

private:
    // Every group switched at once, links following.
    void PickAll(Marot2DModelBase* model);
};
} // namespace Marot2D

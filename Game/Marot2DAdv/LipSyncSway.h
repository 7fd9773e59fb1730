#pragma once

// The mouth and the idle life of a Marot2D character. Marot2DLipSync drives the
// mouth from the voice level (smoothed), from an oscillation while the text is
// typed, or from per-character vowel shapes; every driver blends with weight 0.8
// so the mouth follows over a few frames, and relaxing closes it. Marot2DIdleSway
// adds four slow sine waves and a breath, faded in and out as it is switched.

#include "Game/Marot2DAdv/Marot2DSettings.h"
#include "Game/Marot2DCore/Model.h"

namespace Marot2D
{
struct LipSyncVowelGroup : System::Object
{
    char16_t _vowel;
    String* _members;

    void Ctor(char16_t vowel, String* members);
    static void Describe(ri2var::ClassBuilder<LipSyncVowelGroup>& c);
};

struct Marot2DLipSync : System::Object
{
    static constexpr float kBlendWeight = 0.8f;
    static constexpr float kClosedBelow = 1e-5f;
    static constexpr char16_t kVowelA = u'\u3042';

    bool _closed;
    ri2var::Array<LipSyncVowelGroup*>* _vowelGroups;
    float _previousLevel;
    String* _mouthParam;

    void Ctor();
    bool IsClosed() { return _closed; }
    // The mouth parameter's value in the model.
    float GetMouth(Marot2DModelBase* model) { return model->GetParameter(_mouthParam); }
    void Relax(Marot2DModelBase* model);
    void ApplyVoiceLevel(Marot2DModelBase* model, bool smoothing, float level);
    // The mouth at the scene time (seconds) for the frequency.
    void ApplyOscillation(Marot2DModelBase* model, float frequency, float sceneTime);
    void ApplyVowel(Marot2DModelBase* model, char16_t character, LipSyncCharacterTable* table);
    char16_t FindVowel(char16_t character);
    float Smooth(bool enabled, float level);

    static void Describe(ri2var::ClassBuilder<Marot2DLipSync>& c);
};

struct Marot2DIdleSway : System::Object
{
    static constexpr int32_t kOff = 0;
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kOn = 2;
    static constexpr int32_t kFadingOut = 3;

    float _sway0, _sway1, _sway2, _sway3;
    float _breath;
    float _elapsed;
    float _weight;
    float _from;
    float _to;
    int32_t _state;
    ri2var::Array<String*>* _paramIds; // the four sway parameters, then the breath

    void Ctor();
    // One frame with the engine's scene time and delta time.
    void Update(Marot2DModelBase* model, Marot2DSettings* settings, bool finished, bool inDefaultGroup);
    // One frame at the given scene time and delta time (seconds).
    void Step(Marot2DModelBase* model, Marot2DSettings* settings, bool finished, bool inDefaultGroup, float sceneTime,
              float deltaTime);
    void SetEnabled(bool flag);
    int32_t GetState() { return _state; }
    float GetWeight() { return _weight; }

    static void Describe(ri2var::ClassBuilder<Marot2DIdleSway>& c);

private:
    void Fade(float time, float deltaTime, bool fadingIn);
    void Apply(Marot2DModelBase* model, float sceneTime);
};
} // namespace Marot2D

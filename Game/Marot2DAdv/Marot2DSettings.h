#pragma once

// The tuning record every Marot2D character of the story shares, held by the
// scene's Marot2DForZurad: motion sounds, when eyes blink, the idle sway, when
// and how the mouth follows the voice or the text, the per-character vowel
// shapes and the parameter table that feeds model parameters.

#include "Game/Marot2DCore/Marot2DCommon.h"

namespace Marot2D
{
struct LipSyncParamValue : System::Object
{
    String* _paramId;
    float _value;

    void Ctor(String* paramId, float value);
    static void Describe(ri2var::ClassBuilder<LipSyncParamValue>& c);
};

struct LipSyncVowelShape : System::Object
{
    char16_t _vowel;
    List<LipSyncParamValue*>* _values;

    void Ctor(char16_t vowel);
    static void Describe(ri2var::ClassBuilder<LipSyncVowelShape>& c);
};

struct LipSyncCharacterTable : System::Object
{
    String* _characterLabel;
    List<LipSyncVowelShape*>* _shapes;

    void Ctor(String* characterLabel);
    static void Describe(ri2var::ClassBuilder<LipSyncCharacterTable>& c);
};

struct Marot2DSettings : System::Object
{
    int32_t motionSoundMode;
    int32_t eyeBlinkMode;
    int32_t idleSwayMode;
    float idleSwayFadeIn;
    float idleSwayFadeOut;
    int32_t lipSyncMode;
    float lipSyncFrequency;
    int32_t voiceCondition;
    float levelScale;
    bool levelSmoothing;
    ri2var::Array<LipSyncCharacterTable*>* characterTables;
    String* parameterTableName;

    void Ctor();
    // The table of the character label, or null.
    LipSyncCharacterTable* FindCharacterTable(String* label);

    static void Describe(ri2var::ClassBuilder<Marot2DSettings>& c);
};
} // namespace Marot2D

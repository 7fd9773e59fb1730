/*
 * Builds the settings object the characters share and the tables nested in it. A character table
 * belongs to one label and holds vowel shapes; a vowel shape holds the model parameter ids and
 * values for one vowel. FindCharacterTable leads from a label to its table, and callers walk down
 * the lists from there. The constructors put usable defaults and empty containers in place, so a
 * new object can be filled or searched at once.
 */
#include "Game/Marot2D/Adv/Marot2DSettings.h"

using namespace ri2var;

namespace Marot2D
{
namespace
{
// The ADV parameter table whose row for a character feeds its model.
constexpr const char* kDefaultParameterTable = "Marot2DParams";
} // namespace

void LipSyncParamValue::Ctor(String* paramId, float value)
{
    _paramId = paramId;
    _value = value;
}

void LipSyncParamValue::Describe(ClassBuilder<LipSyncParamValue>& c)
{
    using Self = LipSyncParamValue;
    c.Name("Marot2D", "LipSyncParamValue").RI2VAR_FIELD(_paramId).RI2VAR_FIELD(_value).Constructor<&Self::Ctor>();
}

void LipSyncVowelShape::Ctor(char16_t vowel)
{
    _vowel = vowel;
    _values = New<List<LipSyncParamValue*>>();
}

void LipSyncVowelShape::Describe(ClassBuilder<LipSyncVowelShape>& c)
{
    using Self = LipSyncVowelShape;
    c.Name("Marot2D", "LipSyncVowelShape").RI2VAR_FIELD(_vowel).RI2VAR_FIELD(_values).Constructor<&Self::Ctor>();
}

void LipSyncCharacterTable::Ctor(String* characterLabel)
{
    _characterLabel = characterLabel;
    _shapes = New<List<LipSyncVowelShape*>>();
}

void LipSyncCharacterTable::Describe(ClassBuilder<LipSyncCharacterTable>& c)
{
    using Self = LipSyncCharacterTable;
    c.Name("Marot2D", "LipSyncCharacterTable")
        .RI2VAR_FIELD(_characterLabel)
        .RI2VAR_FIELD(_shapes)
        .Constructor<&Self::Ctor>();
}

void Marot2DSettings::Ctor()
{
    _idleSwayFadeIn = 0.2f;
    _idleSwayFadeOut = 0.2f;
    _lipSyncFrequency = 4.0f;
    _levelScale = 5.0f;
    _levelSmoothing = true;
    // An empty array, not null, because FindCharacterTable loops over it without a null check.
    _characterTables = NewArray<LipSyncCharacterTable*>(0);
    _parameterTableName = Str(kDefaultParameterTable);
}

LipSyncCharacterTable* Marot2DSettings::FindCharacterTable(String* label)
{
    // Labels are compared by text and the first match wins, so a second table with the same label
    // is not reached. Empty slots in the array are skipped.
    for (LipSyncCharacterTable* table : *_characterTables)
    {
        if (table != nullptr && String::op_Equality(table->_characterLabel, label))
            return table;
    }
    // Null means that no table was set up for this character, which callers have to test for.
    return nullptr;
}

void Marot2DSettings::Describe(ClassBuilder<Marot2DSettings>& c)
{
    using Self = Marot2DSettings;
    c.Name("Marot2D", "Marot2DSettings")
        .RI2VAR_FIELD(_motionSoundMode)
        .RI2VAR_FIELD(_eyeBlinkMode)
        .RI2VAR_FIELD(_idleSwayMode)
        .RI2VAR_FIELD(_idleSwayFadeIn)
        .RI2VAR_FIELD(_idleSwayFadeOut)
        .RI2VAR_FIELD(_lipSyncMode)
        .RI2VAR_FIELD(_lipSyncFrequency)
        .RI2VAR_FIELD(_voiceCondition)
        .RI2VAR_FIELD(_levelScale)
        .RI2VAR_FIELD(_levelSmoothing)
        .RI2VAR_FIELD(_characterTables)
        .RI2VAR_FIELD(_parameterTableName)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(FindCharacterTable);
}
} // namespace Marot2D

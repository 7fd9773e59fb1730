/*
 * Builds the managed records that hold Marot2D tuning and gives their fields, constructors and
 * lookup to the ri2var runtime by name. Lip-sync data nests three deep: a character table lists
 * vowel shapes, and a vowel shape lists pairs of parameter id and value. The constructors leave
 * these lists empty, so FindCharacterTable returns null until something has filled
 * characterTables.
 */
#include "Game/Marot2DAdv/Marot2DSettings.h"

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
    // The mode fields and voiceCondition are not assigned here and keep the value the object was
    // allocated with.
    idleSwayFadeIn = 0.2f;
    idleSwayFadeOut = 0.2f;
    lipSyncFrequency = 4.0f;
    levelScale = 5.0f;
    levelSmoothing = true;
    // Empty rather than null, because FindCharacterTable dereferences the array without a check.
    characterTables = NewArray<LipSyncCharacterTable*>(0);
    parameterTableName = Str(kDefaultParameterTable);
}

LipSyncCharacterTable* Marot2DSettings::FindCharacterTable(String* label)
{
    // Scans in array order and stops at the first match, so of two tables with the same label the
    // later one is never returned.
    for (LipSyncCharacterTable* table : *characterTables)
    {
        // Null slots are skipped before the label is read through them. The comparison is by text,
        // so equal labels held in different String objects match.
        if (table != nullptr && String::op_Equality(table->_characterLabel, label))
            return table;
    }
    return nullptr;
}

void Marot2DSettings::Describe(ClassBuilder<Marot2DSettings>& c)
{
    using Self = Marot2DSettings;
    c.Name("Marot2D", "Marot2DSettings")
        .RI2VAR_FIELD(motionSoundMode)
        .RI2VAR_FIELD(eyeBlinkMode)
        .RI2VAR_FIELD(idleSwayMode)
        .RI2VAR_FIELD(idleSwayFadeIn)
        .RI2VAR_FIELD(idleSwayFadeOut)
        .RI2VAR_FIELD(lipSyncMode)
        .RI2VAR_FIELD(lipSyncFrequency)
        .RI2VAR_FIELD(voiceCondition)
        .RI2VAR_FIELD(levelScale)
        .RI2VAR_FIELD(levelSmoothing)
        .RI2VAR_FIELD(characterTables)
        .RI2VAR_FIELD(parameterTableName)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(FindCharacterTable);
}
} // namespace Marot2D

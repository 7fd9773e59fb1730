/*
 * Turns a command row into the argument of a draw, and finds the graphic list that a saved name
 * stands for. The argument parses its cells once, in Ctor; the setters change the parsed values
 * later without touching the row. The resolver goes from the engine through its data manager to
 * the character and texture settings, and makes a new list from the text itself when that text is
 * a path.
 */
#include "Game/ADV/Graphic/AdvGraphicInfo.h"

#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Setting/AdvTextureSetting.h"

using namespace ri2var;

namespace Zurad
{
// The numbers must stay equal to those of the enum, because the play type travels on as a plain
// int32 in _arg5Value.
constexpr System::EnumMember kMotionPlayTypeMembers[] = {
    {u"Default", 0}, {u"Loop", 1}, {u"Random", 2}, {u"NoReplay", 3}, {u"RandomSameGroup", 4}};

std::span<const System::EnumMember> EnumMembers(MotionPlayType)
{
    return kMotionPlayTypeMembers;
}

void Describe(ClassBuilder<MotionPlayType>& c)
{
    c.Name("Zurad", "MotionPlayType");
}

// ---- AdvGraphicDrawArg ----

namespace
{
// A missing row and a missing cell both end as the empty string, so Ctor puts no null in the four
// cell fields.
String* CellOrEmpty(StringGridRow* row, AdvColumnName column)
{
    String* cell = row == nullptr ? nullptr : AdvParser::ParseCellOptional<String*>(row, column, nullptr);
    return cell != nullptr ? cell : StringEmpty();
}

// The result tells an absent number from a real zero: an empty cell gives false with 0, the cell
// "0" gives true with 0.
bool TryParseFloat(String* text, float& value)
{
    value = 0.0f;
    return !String::IsNullOrEmpty(text) && StringGridRow::TryParse<float>(text, value);
}
} // namespace

void AdvGraphicDrawArg::Ctor(AdvCommand* command, GraphicInfoList* graphic, bool keepGraphic, float fadeTime)
{
    _fadeTime = fadeTime;
    _keepGraphic = keepGraphic;
    _row = command != nullptr ? command->get_RowData() : nullptr;
    _graphic = graphic;
    _arg2 = CellOrEmpty(_row, AdvColumnName::Arg2);
    _arg3 = CellOrEmpty(_row, AdvColumnName::Arg3);
    _arg4 = CellOrEmpty(_row, AdvColumnName::Arg4);
    _arg5 = CellOrEmpty(_row, AdvColumnName::Arg5);
    // The two axes are independent. With "120" in Arg4 and nothing in Arg5, X is 120, Y is absent
    // and HasPosition is true.
    _hasX = TryParseFloat(_arg4, _x);
    _hasY = TryParseFloat(_arg5, _y);
    // By name only: a number in the cell is a position, not a play type.
    MotionPlayType playType{};
    // Needs _hasY from the line above. The cell "2" gives Y = 2 and the value 0, not Random;
    // "Loop" gives no Y and the value 1; an unknown word gives 0, the same as Default.
    _arg5Value = !_hasY && ToolKit::TryParseEnum(_arg5, playType) ? int32_t(playType) : 0;
}

// An empty optional clears the flag and the number together. The text in Arg4 stays as it was, so
// the two can differ after this call.
void AdvGraphicDrawArg::set_X(std::optional<float> value)
{
    _hasX = value.has_value();
    _x = value.value_or(0.0f);
}

void AdvGraphicDrawArg::set_Y(std::optional<float> value)
{
    _hasY = value.has_value();
    _y = value.value_or(0.0f);
}

void AdvGraphicDrawArg::Describe(ClassBuilder<AdvGraphicDrawArg>& c)
{
    using Self = AdvGraphicDrawArg;
    c.Name("Zurad", "AdvGraphicDrawArg")
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_keepGraphic, kFieldPrivate)
        .RI2VAR_FIELD(_row, kFieldPrivate)
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_arg2, kFieldPrivate)
        .RI2VAR_FIELD(_arg3, kFieldPrivate)
        .RI2VAR_FIELD(_arg4, kFieldPrivate)
        .RI2VAR_FIELD(_arg5, kFieldPrivate)
        .RI2VAR_FIELD(_hasX, kFieldPrivate)
        .RI2VAR_FIELD(_x, kFieldPrivate)
        .RI2VAR_FIELD(_hasY, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
        .RI2VAR_FIELD(_arg5Value, kFieldPrivate)
        .RI2VAR_METHOD(get_FadeTime)
        .RI2VAR_METHOD(set_FadeTime)
        .RI2VAR_METHOD(get_KeepGraphic)
        .RI2VAR_METHOD(set_KeepGraphic)
        .RI2VAR_METHOD(get_Row)
        .RI2VAR_METHOD(get_Graphic)
        .RI2VAR_METHOD(set_Graphic)
        .RI2VAR_METHOD(get_Arg2)
        .RI2VAR_METHOD(get_Arg3)
        .RI2VAR_METHOD(get_Arg4)
        .RI2VAR_METHOD(get_Arg5)
        .RI2VAR_METHOD(get_Arg5Value)
        .RI2VAR_METHOD(get_HasPosition);
}

// ---- AdvGraphicResolver ----

namespace
{
// A graphic manager read from a save without its engine has no settings: the
// lookup raises NullReferenceException.
ri2var::Ref<AdvSettingDataManager> SettingsOf(ri2var::Ref<AdvEngine> engine)
{
    return engine->get_DataManager()->get_SettingDataManager();
}

// A row without a graphic list counts as no match, so the search moves on to the next row.
bool HasPictureOf(GraphicInfoList* graphic, String* fileName)
{
    if (graphic == nullptr)
        return false;
    for (GraphicInfo* info : *graphic->get_InfoList())
        if (TextEquals(info->get_FileName(), fileName))
            return true;
    return false;
}
} // namespace

// The path type is tested first and returns before SettingsOf is reached, so a saved path resolves
// even without an engine. The other types need the settings.
GraphicInfoList* AdvGraphicResolver::ResolveSavedGraphic(AdvEngine* engine, String* settingType, String* key)
{
    std::string type = Utf8(settingType);
    if (type == kFilePathType)
        return New<GraphicInfoList>(key);
    if (type == kCharacterType)
        return SettingsOf(engine)->get_CharacterSetting()->KeyToGraphicInfo(key);
    return SettingsOf(engine)->get_TextureSetting()->LabelToGraphic(key);
}

// Walks both tables row by row and picture by picture, so the cost grows with the settings. A file
// listed in both tables gives the character's list. The fallback makes a new list on each call.
GraphicInfoList* AdvGraphicResolver::ResolveFileName(AdvEngine* engine, String* fileName)
{
    for (AdvSettingDictionaryItem* item : *SettingsOf(engine)->get_CharacterSetting()->get_List())
    {
        // The cast is unchecked and relies on the character table holding only rows of its own
        // type; the texture loop below does the same.
        GraphicInfoList* graphic = static_cast<AdvCharacterSettingData*>(item)->get_Graphic();
        if (HasPictureOf(graphic, fileName))
            return graphic;
    }
    for (AdvSettingDictionaryItem* item : *SettingsOf(engine)->get_TextureSetting()->get_List())
    {
        GraphicInfoList* graphic = static_cast<AdvTextureSettingData*>(item)->get_Graphic();
        if (HasPictureOf(graphic, fileName))
            return graphic;
    }
    return New<GraphicInfoList>(fileName);
}

void AdvGraphicResolver::Describe(ClassBuilder<AdvGraphicResolver>& c)
{
    c.Name("Zurad", "AdvGraphicResolver");
}
} // namespace Zurad

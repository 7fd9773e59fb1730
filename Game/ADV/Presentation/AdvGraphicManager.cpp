/*
 * Keeps the record of which graphics are shown on which layer and reports each draw, fade and
 * clear as a "gfx" line to the presentation sink. The manager holds one group each for
 * backgrounds, characters and sprites and hands them the layer table through RemakeLayers. Within
 * a group the drawing methods differ only in how they choose the layer, and all of them end in
 * Draw, which updates the record and then reports. Fades take an object off the record at once;
 * the fade time goes only into the report. The manager also saves the event mode flag and keeps
 * the click callbacks by object name.
 */
#include "Game/ADV/Presentation/AdvGraphicManager.h"

#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Game/ADV/Save/Language.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Setting/GraphicInfo.h"
#include "Managed/Engine/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
namespace GraphicReport
{
// Written as the first field of the save buffer. ReadSaveBuffer accepts this number, ignores 0 and
// logs an error for others, so a change of layout needs a new number and a branch there for the
// old one.
constexpr int32_t kSaveVersion = 1;

std::string TextOf(String* text)
{
    return std::string(AdvPresentation::FormatText(Utf8(text)));
}

// The graphic as the line names it: its key (a label, or "character,pattern").
std::string GraphicText(AdvGraphicOperationArg* arg)
{
    GraphicInfoList* graphic = arg != nullptr ? arg->get_Graphic() : nullptr;
    return TextOf(graphic != nullptr ? graphic->get_Key() : nullptr);
}

float FadeOf(AdvGraphicOperationArg* arg)
{
    return arg != nullptr ? arg->get_FadeTime() : 0.0f;
}

String* OptionalCell(StringGridRow* row, AdvColumnName column)
{
    // A null row gives null cells, which lets an operation be built without a command.
    return row == nullptr ? nullptr : AdvParser::ParseCellOptional<String*>(row, column, nullptr);
}

// The cell as a number when it holds one; other texts are the graphic's own
// arguments, not a position, and are not reported.
bool OptionalFloatCell(String* cell, float& value)
{
    // Set first because a null cell skips TryParse; the caller's coordinate is then 0 with a false
    // result, not a leftover value.
    value = 0.0f;
    return cell != nullptr && StringGridRow::TryParse<float>(cell, value);
}
} // namespace GraphicReport
} // namespace

// ---- AdvGraphicOperationArg ----

void AdvGraphicOperationArg::Ctor(AdvCommand* command, GraphicInfoList* graphic, int32_t flag, float fadeTime)
{
    // The command may be null. The row is then null too, all four cells are null, and both
    // position flags end up false.
    _rowData = command != nullptr ? command->get_RowData() : nullptr;
    _graphic = graphic;
    _flag = flag;
    _fadeTime = fadeTime;
    _arg2 = GraphicReport::OptionalCell(_rowData, AdvColumnName::Arg2);
    _arg3 = GraphicReport::OptionalCell(_rowData, AdvColumnName::Arg3);
    _arg4 = GraphicReport::OptionalCell(_rowData, AdvColumnName::Arg4);
    _arg5 = GraphicReport::OptionalCell(_rowData, AdvColumnName::Arg5);
    // The position comes from the cells read just above, Arg4 for x and Arg5 for y, so these lines
    // must stay after them. Each axis stands alone: "120" in Arg4 with an empty Arg5 can give an x
    // without a y, which is why _hasX and _hasY must be checked before the numbers are used.
    _hasX = GraphicReport::OptionalFloatCell(_arg4, _x);
    _hasY = GraphicReport::OptionalFloatCell(_arg5, _y);
}

void AdvGraphicOperationArg::Describe(ClassBuilder<AdvGraphicOperationArg>& c)
{
    using Self = AdvGraphicOperationArg;
    c.Name("Zurad", "AdvGraphicOperationArg")
        .RI2VAR_FIELD(_rowData, kFieldPrivate)
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_flag, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_FIELD(_arg2, kFieldPrivate)
        .RI2VAR_FIELD(_arg3, kFieldPrivate)
        .RI2VAR_FIELD(_arg4, kFieldPrivate)
        .RI2VAR_FIELD(_arg5, kFieldPrivate)
        .RI2VAR_FIELD(_hasX, kFieldPrivate)
        .RI2VAR_FIELD(_x, kFieldPrivate)
        .RI2VAR_FIELD(_hasY, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
        .RI2VAR_METHOD(get_Graphic)
        .RI2VAR_METHOD(get_FadeTime);
}

// ---- AdvGraphicObject ----

void AdvGraphicObject::Ctor(String* name, String* layerName)
{
    _name = name;
    _layerName = layerName;
    // Each object owns its own effect color. It lasts as long as the object stays on record, so a
    // redraw under the same name keeps it, while a fade-out followed by a draw starts with a new
    // one.
    _effectColor = New<EffectColor>();
}

void AdvGraphicObject::Describe(ClassBuilder<AdvGraphicObject>& c)
{
    using Self = AdvGraphicObject;
    c.Name("Zurad", "AdvGraphicObject")
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_layerName, kFieldPrivate)
        .RI2VAR_FIELD(_effectColor, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_LayerName)
        .RI2VAR_METHOD(get_EffectColor);
}

// ---- AdvGraphicGroup ----

void AdvGraphicGroup::Ctor(AdvLayerType type)
{
    _type = type;
    _objects = New<AdvGraphicObjectList>();
}

// The word opens the group's report lines and also forms the fallback layer name in
// get_DefaultLayerName, so changing it changes both. Kinds other than background and character
// count as sprites.
const char* AdvGraphicGroup::GroupWord()
{
    switch (_type)
    {
    case AdvLayerType::Bg:
        return "bg";
    case AdvLayerType::Character:
        return "character";
    default:
        return "sprite";
    }
}

// A linear search by name. Draw adds an object only when this finds none, so a name stands at most
// once in a group and the first match is the only one. The same name may still be in use in
// another group.
int32_t AdvGraphicGroup::IndexOf(String* objectName)
{
    for (int32_t i = 0; i < _objects->get_Count(); ++i)
        if (TextEquals(_objects->get_Item(i)->get_Name(), objectName))
            return i;
    return -1;
}

AdvGraphicObjectList* AdvGraphicGroup::GetAllObjects()
{
    // A new list, so a caller can walk it while fading objects out of the group. The objects in it
    // are the group's own, not copies.
    auto* objects = New<AdvGraphicObjectList>(_objects->get_Count());
    for (AdvGraphicObject* object : *_objects)
        objects->Add(object);
    return objects;
}

AdvGraphicObject* AdvGraphicGroup::FindObject(String* objectName)
{
    int32_t index = IndexOf(objectName);
    return index < 0 ? nullptr : _objects->get_Item(index);
}

String* AdvGraphicGroup::FindLayerOf(String* objectName)
{
    // DrawCharacter reads a null result as "not shown yet".
    AdvGraphicObject* object = FindObject(objectName);
    return object != nullptr ? object->get_LayerName() : nullptr;
}

String* AdvGraphicGroup::get_DefaultLayerName()
{
    // Looked up on each call, so a layer table handed over later applies from the next draw on.
    // Both a missing table and a table without a default layer for this kind lead to the built
    // name below.
    AdvLayerSettingData* layer = _layerSetting != nullptr ? _layerSetting->FindDefaultLayer(_type) : nullptr;
    if (layer != nullptr)
        return layer->get_Name();
    // Without a layer table the kind's default layer keeps the name the table would give it.
    return Str(std::string(GroupWord()) + AdvLayerSettingData::kDefaultNameSuffix);
}

void AdvGraphicGroup::FadeOut(String* objectName, float fadeTime)
{
    int32_t index = IndexOf(objectName);
    // Sent even when no such object is on record; only the removal depends on the index.
    AdvPresentation::Report("gfx", std::string(GroupWord()) + " off " + GraphicReport::TextOf(objectName) + " fade " +
                                       AdvPresentation::FormatNumber(fadeTime));
    if (index >= 0)
        _objects->RemoveAt(index);
}

void AdvGraphicGroup::FadeOutAll(float fadeTime)
{
    // One line stands for the whole group; the objects are not reported one by one.
    AdvPresentation::Report("gfx",
                            std::string(GroupWord()) + " off all fade " + AdvPresentation::FormatNumber(fadeTime));
    _objects->Clear();
}

void AdvGraphicGroup::Draw(String* layerName, String* objectName, AdvGraphicOperationArg* arg)
{
    // Drawing under a known name moves the existing object to the given layer instead of adding a
    // second one, which keeps names unique and its effect color intact. The graphic itself is not
    // stored, only reported.
    AdvGraphicObject* object = FindObject(objectName);
    if (object != nullptr)
        object->_layerName = layerName;
    else
        _objects->Add(New<AdvGraphicObject>(objectName, layerName));
    AdvPresentation::Report("gfx", std::string(GroupWord()) + " " + GraphicReport::TextOf(objectName) + " graphic " +
                                       GraphicReport::GraphicText(arg) + " layer " + GraphicReport::TextOf(layerName) +
                                       " fade " + AdvPresentation::FormatNumber(GraphicReport::FadeOf(arg)));
}

void AdvGraphicGroup::DrawToDefault(String* objectName, AdvGraphicOperationArg* arg)
{
    // The object goes to the default layer even if it is now shown on another one.
    Draw(get_DefaultLayerName(), objectName, arg);
}

void AdvGraphicGroup::DrawSprite(String* layerName, String* objectName, AdvGraphicOperationArg* arg)
{
    // An empty layer name means the default layer, also for a sprite already shown elsewhere;
    // unlike DrawCharacter, this does not look at the current layer.
    Draw(String::IsNullOrEmpty(layerName) ? get_DefaultLayerName() : layerName, objectName, arg);
}

void AdvGraphicGroup::DrawCharacter(String* layerName, String* label, AdvGraphicOperationArg* arg)
{
    // Read before anything is faded, since FadeOut removes the record it comes from. For a
    // character shown on layer A, an empty layer name redraws it on A, and A again redraws it in
    // place. Layer B first fades it out, so that Draw finds nothing and adds a new object on B,
    // giving an "off" line and then a draw line with the same fade time. A character not yet shown
    // goes to the named layer, or to the default one when no name is given.
    String* shownOn = FindLayerOf(label);
    if (String::IsNullOrEmpty(layerName))
        layerName = shownOn != nullptr ? shownOn : get_DefaultLayerName();
    else if (shownOn != nullptr && !TextEquals(shownOn, layerName))
        FadeOut(label, GraphicReport::FadeOf(arg));
    Draw(layerName, label, arg);
}

void AdvGraphicGroup::Clear()
{
    // Sends no report of its own; the manager's Clear sends one line for all its groups.
    _objects->Clear();
}

void AdvGraphicGroup::Describe(ClassBuilder<AdvGraphicGroup>& c)
{
    using Self = AdvGraphicGroup;
    c.Name("Zurad", "AdvGraphicGroup")
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_layerSetting, kFieldPrivate)
        .RI2VAR_FIELD(_objects, kFieldPrivate)
        .RI2VAR_METHOD(GetAllObjects)
        .RI2VAR_METHOD(FindObject)
        .RI2VAR_METHOD(IsShowing)
        .RI2VAR_VIRTUAL(FadeOut)
        .RI2VAR_VIRTUAL(FadeOutAll)
        .RI2VAR_METHOD(DrawToDefault)
        .RI2VAR_METHOD(DrawSprite)
        .RI2VAR_METHOD(DrawCharacter)
        .RI2VAR_METHOD(Clear);
}

// ---- AdvGraphicManager ----

void AdvGraphicManager::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // The groups live as long as the manager and are used without null checks. They start without
    // a layer table and use built default names until RemakeLayers is called.
    _bgManager = New<AdvGraphicGroup>(AdvLayerType::Bg);
    _characterManager = New<AdvGraphicGroup>(AdvLayerType::Character);
    _spriteManager = New<AdvGraphicGroup>(AdvLayerType::Sprite);
}

void AdvGraphicManager::RemakeLayers(AdvLayerSetting* setting)
{
    // Each group keeps its own pointer to the table, so a new one must reach all three. Objects
    // already on record keep their layer names until they are drawn again.
    _layerSetting = setting;
    for (AdvGraphicGroup* group : {_bgManager, _characterManager, _spriteManager})
        group->set_LayerSetting(setting);
}

void AdvGraphicManager::Clear()
{
    // Counts every clear, so code that remembers an earlier count can tell that the graphics were
    // cleared in between.
    ++_clearCount;
    _isEventMode = false;
    for (AdvGraphicGroup* group : {_bgManager, _characterManager, _spriteManager})
        group->Clear();
    AdvPresentation::Report("gfx", "clear");
}

String* AdvGraphicManager::get_BackgroundObjectName()
{
    return Str(kBackgroundObjectName);
}

ByteArray* AdvGraphicManager::ToSaveBuffer()
{
    return BinaryBufferUtil::ToBuffer(
        [this](BinaryWriter* writer)
        {
            // The version must come first, as ReadSaveBuffer decides by it whether to read on. The
            // shown objects are not part of the record, only the event mode.
            writer->Write(GraphicReport::kSaveVersion);
            writer->Write(_isEventMode);
        });
}

void AdvGraphicManager::ReadSaveBuffer(ByteArray* buffer)
{
    // A slot written without graphics (an old one) hands an empty buffer: nothing to restore.
    if (buffer == nullptr || buffer->get_Length() == 0)
        return;
    BinaryBufferUtil::ReadBuffer(buffer,
                                 [this](BinaryReader* reader)
                                 {
                                     int32_t version = reader->ReadInt32();
                                     // Records of the first version kept nothing.
                                     if (version == 0)
                                         return;
                                     if (version != GraphicReport::kSaveVersion)
                                     {
                                         // An unknown version is logged and the rest of the buffer
                                         // is left unread, so the event mode keeps its present
                                         // value.
                                         RovedEngine::Debug::LogError(LanguageErrorMessages::Format(
                                             LanguageErrorMessage::UnknownVersion, {ToText(version)}));
                                         return;
                                     }
                                     _isEventMode = reader->ReadBoolean();
                                 });
}

void AdvGraphicManager::AddClickEvent(String* name, bool, StringGridRow*, RovedEngine::EventCallback* callback)
{
    // The table is made on the first registration, which is why the other click methods check it
    // for null.
    if (_clickEvents == nullptr)
        _clickEvents = New<AdvClickEventTable>();
    // Registering a name again replaces its callback, so one object has at most one.
    _clickEvents->set_Item(name, callback);
}

void AdvGraphicManager::RemoveClickEvent(String* name)
{
    if (_clickEvents != nullptr)
        _clickEvents->Remove(name);
}

bool AdvGraphicManager::IsClickable(String* name)
{
    // The name is tested before the lookup because a dictionary does not accept a null key.
    return _clickEvents != nullptr && name != nullptr && _clickEvents->ContainsKey(name);
}

bool AdvGraphicManager::ClickObject(String* name)
{
    RovedEngine::EventCallback* callback = nullptr;
    // Gives false when nothing is registered under the name, so the caller can tell that the click
    // was not used.
    if (_clickEvents == nullptr || name == nullptr || !_clickEvents->TryGetValue(name, callback))
        return false;
    // The callback is already in a local variable, so it may add or remove click events itself,
    // its own included. The entry stays after the click and answers further ones until
    // RemoveClickEvent takes it out.
    callback->Invoke();
    return true;
}

void AdvGraphicManager::Describe(ClassBuilder<AdvGraphicManager>& c)
{
    using Self = AdvGraphicManager;
    c.Name("Zurad", "AdvGraphicManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_layerSetting, kFieldPrivate)
        .RI2VAR_FIELD(_isLoading, kFieldPrivate)
        .RI2VAR_FIELD(_clearCount, kFieldPrivate)
        .RI2VAR_FIELD(_isEventMode, kFieldPrivate)
        .RI2VAR_FIELD(_bgManager, kFieldPrivate)
        .RI2VAR_FIELD(_characterManager, kFieldPrivate)
        .RI2VAR_FIELD(_spriteManager, kFieldPrivate)
        .RI2VAR_FIELD(_clickEvents, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(RemakeLayers)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(get_IsLoading)
        .RI2VAR_METHOD(get_BgManager)
        .RI2VAR_METHOD(get_CharacterManager)
        .RI2VAR_METHOD(get_SpriteManager)
        .RI2VAR_METHOD(get_IsEventMode)
        .RI2VAR_METHOD(set_IsEventMode)
        .RI2VAR_METHOD(AddClickEvent)
        .RI2VAR_METHOD(RemoveClickEvent)
        .RI2VAR_METHOD(ClickObject);
}
} // namespace Zurad

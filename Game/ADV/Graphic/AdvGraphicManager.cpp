/*
 * Shows scenario graphics in layers, and saves and restores them. The manager keeps three groups,
 * for backgrounds, characters and sprites; a group keeps the layers of its type, and a layer keeps
 * its objects in a table by name, with at most one of them current. A draw enters at a group,
 * which picks the layer and reports to the trace; the layer finds or creates the object and hands
 * it the argument. Init has to run before drawing, since it builds the groups. A save buffer
 * refers to layers and graphics by name, so restoring needs the layers and settings in place.
 */
#include "Game/ADV/Graphic/AdvGraphicManager.h"

#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Graphic/AdvTweenPlayer.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/BaseClasses/LayerMask.h"
#include "Managed/UI/EventSystems/EventSystem.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
namespace GraphicReport
{
std::string TextOf(String* text)
{
    return std::string(AdvPresentation::FormatText(Utf8(text)));
}

// The graphic as the trace names it: its key (a label, or "character,pattern").
std::string GraphicText(AdvGraphicDrawArg* arg)
{
    GraphicInfoList* graphic = arg != nullptr ? arg->get_Graphic() : nullptr;
    return TextOf(graphic != nullptr ? graphic->get_Key() : nullptr);
}

// What the draw shows in the layer: the argument's graphic, or, when the draw
// keeps another graphic that the object already shows (a character row without
// a pattern), that one.
std::string DrawnText(AdvGraphicLayer* layer, String* name, AdvGraphicDrawArg* arg)
{
    // Has to run before the draw itself, because it looks at the graphic the object shows now. A
    // draw that keeps the graphic but finds no object of that name is described by its own
    // argument.
    AdvGraphicObject* object = arg != nullptr && arg->get_KeepGraphic() ? layer->FindObject(name) : nullptr;
    GraphicInfoList* shown = object != nullptr ? object->get_LastGraphic() : nullptr;
    if (shown != nullptr && shown != arg->get_Graphic())
        return "graphic " + TextOf(shown->get_Key()) + " kept";
    return "graphic " + GraphicText(arg);
}

float FadeOf(AdvGraphicDrawArg* arg)
{
    return arg != nullptr ? arg->get_FadeTime() : 0.0f;
}

// A null list gives a null type, which lets the type comparison and the choice of object kind run
// without a check of their own.
String* DataTypeOf(GraphicInfoList* graphic)
{
    return graphic != nullptr ? graphic->get_DataType() : nullptr;
}
} // namespace GraphicReport
} // namespace

// ---- AdvGraphicLayer ----

void AdvGraphicLayer::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _objects = New<AdvGraphicObjectTable>();
}

// Places the layer under the manager. The centre is given in pixels: with 100 pixels to a unit, a
// CenterX of 250 becomes a local x of 2.5. The depth comes from the setting row, scaled by the
// manager's sort order factor.
void AdvGraphicLayer::Init(AdvGraphicManager* manager, AdvLayerSettingData* setting)
{
    _manager = manager;
    _setting = setting;
    float units = manager->get_PixelsToUnits();
    get_transform()->set_localPosition(RovedEngine::Vector3{setting->get_CenterX() / units,
                                                            setting->get_CenterY() / units,
                                                            setting->GetZ(manager->get_SortOrderToZUnits())});
    // An empty mask keeps the engine layer that the group copied from the manager before calling
    // Init.
    if (!String::IsNullOrEmpty(setting->get_LayerMask()))
        get_gameObject()->set_layer(RovedEngine::LayerMask::NameToLayer(setting->get_LayerMask()));
}

// Makes the named object the layer's current one. A current object with another name is faded out
// first, over the fade time of the new draw; one with the same name stays and receives the
// argument.
AdvGraphicObject* AdvGraphicLayer::Draw(String* name, AdvGraphicDrawArg* arg)
{
    if (_currentObject != nullptr && !TextEquals(_currentObject->get_Name(), name))
        FadeOut(_currentObject->get_Name(), arg->get_FadeTime());
    AdvGraphicObject* object = GetObjectCreateIfMissing(name, arg);
    // Set only after the lookup: replacing an object of the same name goes through FadeOut, which
    // resets _currentObject to null.
    _currentObject = object;
    CallVirtual<&AdvGraphicObject::Draw>(object, arg);
    return object;
}

AdvGraphicObject* AdvGraphicLayer::GetObjectCreateIfMissing(String* name, AdvGraphicDrawArg* arg)
{
    if (AdvGraphicObject* existing = FindObject(name))
    {
        // An object still loading its first graphic has shown none: it counts as
        // the same file type, so a quick second draw neither fails nor replaces it.
        GraphicInfoList* last = existing->get_LastGraphic();
        if (last == nullptr ||
            TextEquals(GraphicReport::DataTypeOf(last), GraphicReport::DataTypeOf(arg->get_Graphic())))
            return existing;
        // The shown object is of another file type, so its component cannot take the new graphic.
        // FadeOut frees the name in the table, and the new object is entered under it while the
        // old one goes on fading.
        FadeOut(name, arg->get_FadeTime());
    }
    return CreateObject(name, arg->get_Graphic(), false);
}

// Creates the child, its component and its table entry. Drawing passes false for makeCurrent and
// leaves that choice to the caller; restoring a save passes the saved flag.
AdvGraphicObject* AdvGraphicLayer::CreateObject(String* name, GraphicInfoList* graphic, bool makeCurrent)
{
    // The data type of the graphic decides the component class, so an object stays of one kind for
    // its whole life.
    System::Type* kind = AdvGraphicObject::GetKind(GraphicReport::DataTypeOf(graphic));
    RovedEngine::GameObject* child = ToolKit::AddChildGameObject(get_transform(), name);
    // The child takes over the engine layer of this layer, including one set from the layer mask.
    child->set_layer(get_gameObject()->get_layer());
    auto* object = As<AdvGraphicObject>(child->AddComponent(kind));
    // The object learns its layer here, before it can be found by name or be asked to draw.
    CallVirtual<&AdvGraphicObject::Init>(object, this);
    _objects->set_Item(name, object);
    if (makeCurrent)
        _currentObject = object;
    return object;
}

// Starts the fade and forgets the object at once. From then on FindObject, the loading check and
// the save buffer no longer see it, even if it is still visible. An unknown name does nothing.
void AdvGraphicLayer::FadeOut(String* name, float time)
{
    AdvGraphicObject* object = FindObject(name);
    if (object == nullptr)
        return;
    CallVirtual<&AdvGraphicObject::FadeOut>(object, time);
    _objects->Remove(name);
    if (object == _currentObject)
        _currentObject = nullptr;
}

void AdvGraphicLayer::FadeOutAll(float time)
{
    // ObjectList is a separate copy, so the loop holds even if an object's FadeOut changes the
    // table.
    for (AdvGraphicObject* object : *ObjectList())
        CallVirtual<&AdvGraphicObject::FadeOut>(object, time);
    _objects->Clear();
    _currentObject = nullptr;
}

// Uses each object's own Clear instead of a timed fade, then empties the table. The layer itself
// stays and can be drawn into again.
void AdvGraphicLayer::Clear()
{
    for (AdvGraphicObject* object : *ObjectList())
        CallVirtual<&AdvGraphicObject::Clear>(object);
    _objects->Clear();
    _currentObject = nullptr;
}

// A null name is answered before the table is asked, so callers may pass a name that was never
// set.
AdvGraphicObject* AdvGraphicLayer::FindObject(String* name)
{
    AdvGraphicObject* object = nullptr;
    return name != nullptr && _objects->TryGetValue(name, object) ? object : nullptr;
}

void AdvGraphicLayer::AddObjectsTo(AdvGraphicObjectList* list)
{
    _objects->ForEach([list](String*, AdvGraphicObject* object) { list->Add(object); });
}

// Returns a new list on each call, with room reserved for the present number of objects. Changing
// it does not change the layer.
AdvGraphicObjectList* AdvGraphicLayer::ObjectList()
{
    auto* list = New<AdvGraphicObjectList>(_objects->get_Count());
    AddObjectsTo(list);
    return list;
}

// An unknown name leaves the current object as it is, and the object that was current before is
// not faded out.
void AdvGraphicLayer::ChangeCurrentObject(String* name)
{
    if (AdvGraphicObject* object = FindObject(name))
        _currentObject = object;
}

bool AdvGraphicLayer::IsCurrentObject(String* name)
{
    return _currentObject != nullptr && TextEquals(_currentObject->get_Name(), name);
}

bool AdvGraphicLayer::get_IsLoading()
{
    for (AdvGraphicObject* object : *ObjectList())
        if (object->get_IsLoading())
            return true;
    return false;
}

// Reads one layer of an old buffer. The parts that are no longer used must still be consumed,
// because the fields follow each other without lengths and a skipped one would shift all that come
// after.
void AdvGraphicLayer::ReadOldFormat(BinaryReader* reader)
{
    // The old layer transform and colour are not applied.
    for (int32_t i = 0; i < 9 + 4; ++i)
        reader->ReadSingle();
    // The old layer tweens are read and dropped: they do not resume.
    int32_t tweens = reader->ReadInt32();
    for (int32_t i = 0; i < tweens; ++i)
    {
        // How long a tween record is depends on its content, so a real player reads it. The player
        // is destroyed immediately, before the next one is added, so none starts on the layer.
        auto* player = get_gameObject()->AddComponent<AdvTweenPlayer>();
        player->Read(reader, _manager->get_PixelsToUnits());
        RovedEngine::Object::DestroyImmediate(player);
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        String* name = reader->ReadString();
        RovedEngine::GameObject* child = ToolKit::AddChildGameObject(get_transform(), name);
        // Old records carry no graphic type, so every object is made as a 2D sprite. It is
        // initialised with its layer before it reads its data.
        auto* sprite = child->AddComponent<AdvGraphicObject2DSprite>();
        CallVirtual<&AdvGraphicObject::Init>(sprite, this);
        _objects->set_Item(name, sprite);
        sprite->ReadOldFormat(reader);
    }
    String* current = reader->ReadString();
    // The name of the current object comes last in the record, when all objects are in the table.
    // A name that matches none of them leaves the layer without a current object.
    _currentObject = FindObject(current);
}

void AdvGraphicLayer::Describe(ClassBuilder<AdvGraphicLayer>& c)
{
    using Self = AdvGraphicLayer;
    c.Name("Zurad", "AdvGraphicLayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/GraphicLayer")
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_FIELD(_setting, kFieldPrivate)
        .RI2VAR_FIELD(_currentObject, kFieldPrivate)
        .RI2VAR_FIELD(_objects, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Draw)
        .RI2VAR_METHOD(GetObjectCreateIfMissing)
        .RI2VAR_METHOD(CreateObject)
        .RI2VAR_METHOD(FadeOut)
        .RI2VAR_METHOD(FadeOutAll)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(FindObject)
        .RI2VAR_METHOD(get_CurrentObject)
        .RI2VAR_METHOD(get_IsLoading);
}

// ---- AdvGraphicLayerManager ----

void AdvGraphicLayerManager::Ctor(AdvLayerType type, AdvLayerSetting* layerSetting, AdvGraphicManager* manager)
{
    // Builds a layer for each setting row of this group's type. Without settings the group stays
    // empty but usable: lookups return null and drawing logs an error.
    _type = type;
    _manager = manager;
    _layers = New<AdvGraphicLayerList>();
    if (layerSetting == nullptr)
        return;
    for (AdvSettingDictionaryItem* item : *layerSetting->get_List())
    {
        auto* row = static_cast<AdvLayerSettingData*>(item);
        if (row->get_Type() != type)
            continue;
        auto* layer = ToolKit::AddChildGameObjectComponent<AdvGraphicLayer>(manager->get_transform(), row->get_Name());
        // Copied before Init, because Init may replace it with the layer named in the row's mask.
        layer->get_gameObject()->set_layer(manager->get_gameObject()->get_layer());
        layer->Init(manager, row);
        _layers->Add(layer);
        // The group draws here when no layer is named. If several rows are marked as default, the
        // last one stands.
        if (row->get_IsDefault())
            _defaultLayer = layer;
    }
}

// The word names the group in trace lines and errors; a type that is neither background nor
// character counts as a sprite.
const char* AdvGraphicLayerManager::GroupWord()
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

void AdvGraphicLayerManager::Report(const std::string& text)
{
    AdvPresentation::Report("gfx", std::string(GroupWord()) + " " + text);
}

void AdvGraphicLayerManager::Clear()
{
    for (AdvGraphicLayer* layer : *_layers)
        layer->Clear();
}

// Reports the request even if no layer holds the name, then fades the object in the first layer
// that does. A second layer with the same name is left alone.
void AdvGraphicLayerManager::FadeOut(String* name, float time)
{
    Report("off " + GraphicReport::TextOf(name) + " fade " + AdvPresentation::FormatNumber(time));
    for (AdvGraphicLayer* layer : *_layers)
        if (layer->Contains(name))
        {
            layer->FadeOut(name, time);
            return;
        }
}

void AdvGraphicLayerManager::FadeOutAll(float time)
{
    Report("off all fade " + AdvPresentation::FormatNumber(time));
    for (AdvGraphicLayer* layer : *_layers)
        layer->FadeOutAll(time);
}

bool AdvGraphicLayerManager::IsCurrentObject(String* name)
{
    for (AdvGraphicLayer* layer : *_layers)
        if (layer->IsCurrentObject(name))
            return true;
    return false;
}

// Removes the objects, the layers' game objects and the default layer. The group can no longer
// draw after this, so Remake replaces it with a new one.
void AdvGraphicLayerManager::DestroyAll()
{
    for (AdvGraphicLayer* layer : *_layers)
    {
        layer->Clear();
        ToolKit::DestroyGameObject(layer);
    }
    _layers->Clear();
    _defaultLayer = nullptr;
}

// Callers stop on false, so a group without a usable layer logs an error and skips the draw
// instead of calling through a null layer.
bool AdvGraphicLayerManager::CheckTarget(AdvGraphicLayer* target, String* name)
{
    if (target != nullptr)
        return true;
    RovedEngine::Debug::LogError(Str("No layer to draw " + Utf8(name) + " into: the " + GroupWord() +
                                     " layers have no default layer"));
    return false;
}

void AdvGraphicLayerManager::DrawToDefault(String* name, AdvGraphicDrawArg* arg)
{
    if (!CheckTarget(_defaultLayer, name))
        return;
    // Reported before the draw, since DrawnText compares with the graphic shown so far.
    Report(GraphicReport::TextOf(name) + " " + GraphicReport::DrawnText(_defaultLayer, name, arg) + " layer " +
           GraphicReport::TextOf(_defaultLayer->get_Name()) + " fade " +
           AdvPresentation::FormatNumber(GraphicReport::FadeOf(arg)));
    _defaultLayer->Draw(name, arg);
}

// Draws into the named layer and moves the object there if it is current in another. If "A" is
// current in layer L1, naming L2 fades it out of L1 and draws it in L2, while an unknown layer
// name keeps it in L1. An object that is current nowhere falls back to the default layer.
void AdvGraphicLayerManager::DrawToLayer(String* layerName, String* name, AdvGraphicDrawArg* arg)
{
    AdvGraphicLayer* previous = nullptr;
    for (AdvGraphicLayer* layer : *_layers)
        if (layer->IsCurrentObject(name))
        {
            previous = layer;
            break;
        }
    AdvGraphicLayer* target = FindLayer(layerName);
    if (target == nullptr)
        target = previous != nullptr ? previous : _defaultLayer;
    if (!CheckTarget(target, name))
        return;
    if (previous != nullptr && previous != target)
    {
        Report("off " + GraphicReport::TextOf(name) + " fade " +
               AdvPresentation::FormatNumber(GraphicReport::FadeOf(arg)));
        // Without this fade the same name would stay current in two layers at once.
        previous->FadeOut(name, arg->get_FadeTime());
    }
    Report(GraphicReport::TextOf(name) + " " + GraphicReport::DrawnText(target, name, arg) + " layer " +
           GraphicReport::TextOf(target->get_Name()) + " fade " +
           AdvPresentation::FormatNumber(GraphicReport::FadeOf(arg)));
    target->Draw(name, arg);
}

// Draws without making the object current or fading out the current one, so several objects can
// stand side by side in one layer. An object of the same name but another file type is still
// replaced.
void AdvGraphicLayerManager::DrawToLayerOrDefault(String* layerName, String* name, AdvGraphicDrawArg* arg)
{
    AdvGraphicLayer* target = FindLayerOrDefault(layerName);
    if (!CheckTarget(target, name))
        return;
    Report(GraphicReport::TextOf(name) + " " + GraphicReport::DrawnText(target, name, arg) + " layer " +
           GraphicReport::TextOf(target->get_Name()) + " fade " +
           AdvPresentation::FormatNumber(GraphicReport::FadeOf(arg)));
    AdvGraphicObject* object = target->GetObjectCreateIfMissing(name, arg);
    CallVirtual<&AdvGraphicObject::Draw>(object, arg);
}

AdvGraphicLayer* AdvGraphicLayerManager::FindLayer(String* layerName)
{
    for (AdvGraphicLayer* layer : *_layers)
        if (TextEquals(layer->get_Name(), layerName))
            return layer;
    return nullptr;
}

AdvGraphicLayer* AdvGraphicLayerManager::FindLayerOrDefault(String* layerName)
{
    AdvGraphicLayer* layer = FindLayer(layerName);
    return layer != nullptr ? layer : _defaultLayer;
}

// Finds any object by name, not just the current one. If two layers hold the same name, the one in
// the earlier layer is returned.
AdvGraphicObject* AdvGraphicLayerManager::FindObject(String* name)
{
    for (AdvGraphicLayer* layer : *_layers)
        if (AdvGraphicObject* object = layer->FindObject(name))
            return object;
    return nullptr;
}

AdvGraphicObjectList* AdvGraphicLayerManager::GetAllObjects()
{
    auto* list = New<AdvGraphicObjectList>();
    AddAllObjectsTo(list);
    return list;
}

// Appends to the caller's list, so the manager can gather all groups into one list without
// building one for each group.
void AdvGraphicLayerManager::AddAllObjectsTo(AdvGraphicObjectList* list)
{
    for (AdvGraphicLayer* layer : *_layers)
        layer->AddObjectsTo(list);
}

bool AdvGraphicLayerManager::get_IsLoading()
{
    for (AdvGraphicLayer* layer : *_layers)
        if (layer->get_IsLoading())
            return true;
    return false;
}

void AdvGraphicLayerManager::Describe(ClassBuilder<AdvGraphicLayerManager>& c)
{
    using Self = AdvGraphicLayerManager;
    // Clear is called through CallVirtual by the manager, so an override registered for it takes
    // effect there.
    c.Name("Zurad", "AdvGraphicLayerManager")
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_layers, kFieldPrivate)
        .RI2VAR_FIELD(_defaultLayer, kFieldPrivate)
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_VIRTUAL(Clear)
        .RI2VAR_VIRTUAL(FadeOut)
        .RI2VAR_VIRTUAL(FadeOutAll)
        .RI2VAR_VIRTUAL(IsCurrentObject)
        .RI2VAR_METHOD(DestroyAll)
        .RI2VAR_METHOD(DrawToDefault)
        .RI2VAR_METHOD(DrawToLayer)
        .RI2VAR_METHOD(DrawToLayerOrDefault)
        .RI2VAR_METHOD(FindLayer)
        .RI2VAR_METHOD(FindObject)
        .RI2VAR_METHOD(GetAllObjects)
        .RI2VAR_METHOD(get_IsLoading);
}

// ---- AdvGraphicManager ----

void AdvGraphicManager::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // These are starting values of public fields. Layer positions are computed from them when a
    // layer is initialised, so a later change does not move a layer until the groups are rebuilt.
    _pixelsToUnits = 100.0f;
    _sortOrderToZUnits = 100.0f;
    _bgSpriteName = Str(kBgSpriteName);
    _managers = New<AdvGraphicLayerManagerList>();
}

// The order of the types must follow their enum numbers, because GroupAt uses the number as an
// index. Clearing the list drops only the groups; their layers have to be destroyed before, as
// Remake does.
void AdvGraphicManager::BuildGroups(AdvLayerSetting* layerSetting)
{
    _managers->Clear();
    for (AdvLayerType type : {AdvLayerType::Bg, AdvLayerType::Character, AdvLayerType::Sprite})
        _managers->Add(New<AdvGraphicLayerManager>(type, layerSetting, this));
}

void AdvGraphicManager::Init(AdvEngine* engine, AdvLayerSetting* layerSetting)
{
    _engine = engine;
    BuildGroups(layerSetting);
}

// Everything shown is removed along with the layers. References to old groups, layers or objects
// must not be used after this call.
void AdvGraphicManager::Remake(AdvLayerSetting* layerSetting)
{
    for (AdvGraphicLayerManager* group : *_managers)
        group->DestroyAll();
    BuildGroups(layerSetting);
}

AdvGraphicLayerManager* AdvGraphicManager::GroupAt(AdvLayerType type)
{
    // Before Init there are no groups: an empty one answers, so lookups find nothing.
    if (int32_t(type) >= _managers->get_Count())
        return New<AdvGraphicLayerManager>(type, nullptr, this);
    return _managers->get_Item(int32_t(type));
}

// Empties the layers but keeps them and their groups, so drawing can go on at once. The event mode
// is not changed.
void AdvGraphicManager::Clear()
{
    for (AdvGraphicLayerManager* group : *_managers)
        CallVirtual<&AdvGraphicLayerManager::Clear>(group);
    AdvPresentation::Report("gfx", "clear");
}

// Groups are searched in the order background, character, sprite. A layer name used in two groups
// leads to the first, which matters when a save is read.
AdvGraphicLayer* AdvGraphicManager::FindLayer(String* layerName)
{
    for (AdvGraphicLayerManager* group : *_managers)
        if (AdvGraphicLayer* layer = group->FindLayer(layerName))
            return layer;
    return nullptr;
}

AdvGraphicObject* AdvGraphicManager::FindObject(String* name)
{
    for (AdvGraphicLayerManager* group : *_managers)
        if (AdvGraphicObject* object = group->FindObject(name))
            return object;
    return nullptr;
}

AdvGraphicObjectList* AdvGraphicManager::GetAllObjects()
{
    auto* list = New<AdvGraphicObjectList>();
    for (AdvGraphicLayerManager* group : *_managers)
        group->AddAllObjectsTo(list);
    return list;
}

bool AdvGraphicManager::get_IsLoading()
{
    for (AdvGraphicLayerManager* group : *_managers)
        if (group->get_IsLoading())
            return true;
    return false;
}

// ---- Clicks ----

void AdvGraphicManager::AddClickEvent(String* name, bool isPolygon, StringGridRow* row,
                                      AdvGraphicClickCallback* callback)
{
    AdvGraphicObject* object = FindObject(name);
    if (object == nullptr)
    {
        RovedEngine::Debug::LogError(Str("Click event: no graphic object named " + Utf8(name)));
        return;
    }
    // The row and the callback go to the object itself, so the click belongs to that object and
    // not to its name: one created later under the same name needs its own call.
    CallVirtual<&AdvGraphicObject::EnableClick>(object, isPolygon, row, callback);
}

// An unknown name is ignored here, as the object may have been faded out before its click is
// removed.
void AdvGraphicManager::RemoveClickEvent(String* name)
{
    if (AdvGraphicObject* object = FindObject(name))
        CallVirtual<&AdvGraphicObject::DisableClick>(object);
}

// Passes the object a new pointer event made from the current event system, as if it had been
// clicked. Returns false if there is no such object, and otherwise what its Click returns.
bool AdvGraphicManager::ClickObject(String* name)
{
    AdvGraphicObject* object = FindObject(name);
    return object != nullptr &&
           object->Click(New<RovedEngine::UI::PointerEventData>(RovedEngine::UI::EventSystem::get_current()));
}

// ---- Save buffer ----

ByteArray* AdvGraphicManager::ToSaveBuffer()
{
    return BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { WriteBuffer(writer); });
}

// Writes the version, the event mode, the count and then one record for each object. ReadEntry
// takes the fields back in this same order, so a change here needs the same change there and a new
// version number.
void AdvGraphicManager::WriteBuffer(BinaryWriter* writer)
{
    writer->Write(kSaveVersion);
    writer->Write(_isEventMode);
    // An object that has shown nothing yet has no graphic to name: it is left out,
    // and the count says so.
    auto* objects = New<AdvGraphicObjectList>();
    for (AdvGraphicObject* object : *GetAllObjects())
        if (object->get_LastGraphic() != nullptr)
            objects->Add(object);
    writer->Write(objects->get_Count());
    for (AdvGraphicObject* object : *objects)
    {
        writer->Write(object->get_Name());
        writer->Write(object->get_Layer()->get_Name());
        // The setting kind and the key are what ResolveSavedGraphic needs to find the graphic
        // again; the graphic's own data is not stored.
        writer->Write(object->get_LastGraphic()->get_SettingKind());
        writer->Write(object->get_LastGraphic()->get_Key());
        writer->Write(object->get_IsCurrent());
        // The rest of the record is laid out by the object's own class, so it can be read back
        // only by an object of the same kind.
        CallVirtual<&AdvGraphicObject::Write>(object, writer);
    }
}

void AdvGraphicManager::ReadSaveBuffer(ByteArray* buffer)
{
    // A slot written without graphics hands an empty buffer: nothing to restore.
    if (buffer == nullptr || buffer->get_Length() == 0)
        return;
    BinaryBufferUtil::ReadBuffer(buffer, [this](BinaryReader* reader) { ReadBuffer(reader); });
}

// The version decides the path before anything else is read. A lower one goes to the old reader,
// and a higher one logs an error and changes nothing, since its layout is unknown.
void AdvGraphicManager::ReadBuffer(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version < kSaveVersion)
    {
        ReadOldBuffer(version, reader);
        return;
    }
    if (version > kSaveVersion)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    _isEventMode = reader->ReadBoolean();
    int32_t count = reader->ReadInt32();
    // Entries are added to what the layers already hold; nothing is cleared here.
    for (int32_t i = 0; i < count; ++i)
        ReadEntry(reader);
}

void AdvGraphicManager::ReadEntry(BinaryReader* reader)
{
    String* name = reader->ReadString();
    String* layerName = reader->ReadString();
    String* settingType = reader->ReadString();
    String* key = reader->ReadString();
    bool isCurrent = reader->ReadBoolean();
    // Resolved before the object exists, because the graphic's data type picks the class that can
    // read the rest of the entry.
    GraphicInfoList* graphic = AdvGraphicResolver::ResolveSavedGraphic(_engine, settingType, key);
    AdvGraphicLayer* layer = FindLayer(layerName);
    if (layer != nullptr)
    {
        AdvGraphicObject* object = layer->CreateObject(name, graphic, isCurrent);
        CallVirtual<&AdvGraphicObject::Read>(object, graphic, reader);
        return;
    }
    // The layer is gone from the settings: the record is read into an object of
    // its kind outside every layer (its layout depends on the kind) and dropped.
    RovedEngine::Debug::LogWarning(
        Str("Save data: layer " + Utf8(layerName) + " of " + Utf8(name) + " no longer exists; dropped"));
    // The entry has no length to skip by, so it has to be read in full or the next entry would
    // start at the wrong place.
    RovedEngine::GameObject* holder = ToolKit::AddChildGameObject(get_transform(), name);
    auto* object = As<AdvGraphicObject>(holder->AddComponent(AdvGraphicObject::GetKind(graphic->get_DataType())));
    // The scratch layer is in no group, so lookups do not find it. It carries the manager and a
    // blank setting row, so that an object that asks its layer for them while reading gets an
    // answer.
    auto* scratch = ToolKit::AddChildGameObjectComponent<AdvGraphicLayer>(get_transform(), layerName);
    scratch->_manager = this;
    scratch->_setting = New<AdvLayerSettingData>();
    object->_layer = scratch;
    object->Read(graphic, reader);
    RovedEngine::Object::Destroy(holder);
    RovedEngine::Object::Destroy(scratch->get_gameObject());
}

void AdvGraphicManager::ReadOldBuffer(int32_t version, BinaryReader* reader)
{
    // The first layouts were written by an earlier form of this manager that kept
    // only the event byte: such a buffer ends where its layer count would be.
    if (version == 1)
        _isEventMode = reader->ReadBoolean();
    // Ending here is normal for the first layouts; reading a layer count past the end would fail.
    if (reader->get_BaseStream()->get_Position() >= reader->get_BaseStream()->get_Length())
        return;
    int32_t layers = reader->ReadInt32();
    for (int32_t i = 0; i < layers; ++i)
    {
        String* layerName = reader->ReadString();
        AdvGraphicLayer* layer = FindLayer(layerName);
        if (layer == nullptr)
        {
            RovedEngine::Debug::LogWarning(Str("Save data: layer " + Utf8(layerName) + " no longer exists"));
            // A layer record has no length, so the start of the next one is unknown. Reading
            // stops, and the layers restored before this one stay.
            return;
        }
        layer->ReadOldFormat(reader);
    }
}

void AdvGraphicManager::Describe(ClassBuilder<AdvGraphicManager>& c)
{
    // Besides describing the class, this fills the AdvManagerCalls hooks with lambdas that forward
    // to the manager. Code that goes through those hooks depends on Describe having run.
    AdvManagerCalls::InitGraphics = [](AdvGraphicManager* graphics, AdvEngine* engine, AdvLayerSetting* layerSetting)
    { graphics->Init(engine, layerSetting); };
    AdvManagerCalls::RemakeGraphics = [](AdvGraphicManager* graphics, AdvLayerSetting* layerSetting)
    { graphics->Remake(layerSetting); };
    AdvManagerCalls::ClearGraphics = [](AdvGraphicManager* graphics) { graphics->Clear(); };
    AdvManagerCalls::IsGraphicLoading = [](AdvGraphicManager* graphics) { return graphics->get_IsLoading(); };
    AdvManagerCalls::GraphicSaveBuffer = [](AdvGraphicManager* graphics) { return graphics->ToSaveBuffer(); };
    AdvManagerCalls::ReadGraphicSaveBuffer = [](AdvGraphicManager* graphics, ByteArray* buffer)
    { graphics->ReadSaveBuffer(buffer); };
    AdvManagerCalls::AddGraphicClickEvent = [](AdvGraphicManager* graphics, String* name, bool isPolygon,
                                               StringGridRow* row, AdvGraphicClickCallback* callback)
    { graphics->AddClickEvent(name, isPolygon, row, callback); };
    AdvManagerCalls::RemoveGraphicClickEvent = [](AdvGraphicManager* graphics, String* name)
    { graphics->RemoveClickEvent(name); };
    using Self = AdvGraphicManager;
    c.Name("Zurad", "AdvGraphicManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/GraphicManager")
        .RI2VAR_FIELD(_pixelsToUnits, kFieldPublic)
        .RI2VAR_FIELD(_sortOrderToZUnits, kFieldPublic)
        .RI2VAR_FIELD(_bgSpriteName, kFieldPublic)
        .RI2VAR_FIELD(_isEventMode, kFieldPrivate)
        .RI2VAR_FIELD(_managers, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Remake)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(get_IsLoading)
        .RI2VAR_METHOD(get_BgManager)
        .RI2VAR_METHOD(get_CharacterManager)
        .RI2VAR_METHOD(get_SpriteManager)
        .RI2VAR_METHOD(get_IsEventMode)
        .RI2VAR_METHOD(set_IsEventMode)
        .RI2VAR_METHOD(FindLayer)
        .RI2VAR_METHOD(FindObject)
        .RI2VAR_METHOD(GetAllObjects)
        .RI2VAR_METHOD(AddClickEvent)
        .RI2VAR_METHOD(RemoveClickEvent)
        .RI2VAR_METHOD(ClickObject)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer);
}
} // namespace Zurad

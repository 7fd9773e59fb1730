#pragma once

// The pictures the story shows: three layer groups (backgrounds, characters,
// sprites), one per layer type, each a set of named layers made from the layer
// settings as child objects of the manager; each layer holds graphic objects by
// name. The manager turns "show this graphic under this name in this layer with
// this fade" into the life of one graphic object: which layer it goes to, which
// object a layer counts as current, and when an older object fades out. Each
// request is also reported to the presentation sink as one trace line.

#include "Game/ADV/Engine/AdvEngineManagers.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Graphic/AdvGraphicObject.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"

namespace Zurad
{
struct AdvEngine;
struct AdvGraphicManager;

using AdvGraphicObjectList = System::Collections::Generic::List<AdvGraphicObject*>;
using AdvGraphicObjectTable = System::Collections::Generic::Dictionary<String*, AdvGraphicObject*>;

// One layer: its place from its settings row, its objects by name and the one
// drawn last through Draw.
struct AdvGraphicLayer : RovedEngine::MonoBehaviour
{
    AdvGraphicManager* _manager;
    AdvLayerSettingData* _setting;
    AdvGraphicObject* _currentObject;
    AdvGraphicObjectTable* _objects;

    void Ctor();
    void Init(AdvGraphicManager* manager, AdvLayerSettingData* setting);
    AdvGraphicManager* get_Manager() { return _manager; }
    AdvLayerSettingData* get_Setting() { return _setting; }
    String* get_Name() { return _setting->get_Name(); }
    AdvGraphicObject* get_CurrentObject() { return _currentObject; }
    AdvGraphicObjectTable* get_Objects() { return _objects; }

    // Fades the current object out when another name is drawn, then draws the name.
    AdvGraphicObject* Draw(String* name, AdvGraphicDrawArg* arg);
    // The object of the name; one of another file type is faded out and replaced.
    AdvGraphicObject* GetObjectCreateIfMissing(String* name, AdvGraphicDrawArg* arg);
    AdvGraphicObject* CreateObject(String* name, GraphicInfoList* graphic, bool makeCurrent);
    void FadeOut(String* name, float time);
    void FadeOutAll(float time);
    void Clear();
    bool Contains(String* name) { return name != nullptr && _objects->ContainsKey(name); }
    AdvGraphicObject* FindObject(String* name);
    void AddObjectsTo(AdvGraphicObjectList* list);
    // The objects in the table's order, in a new list.
    AdvGraphicObjectList* ObjectList();
    void ChangeCurrentObject(String* name);
    bool IsCurrentObject(String* name);
    bool get_IsLoading();
    // A layer of the oldest save layouts: its objects as 2D sprites.
    void ReadOldFormat(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvGraphicLayer>& c);
};

using AdvGraphicLayerList = System::Collections::Generic::List<AdvGraphicLayer*>;

// The layers of one type, in settings order, and the default one.
struct AdvGraphicLayerManager : System::Object
{
    AdvLayerType _type;
    AdvGraphicLayerList* _layers;
    AdvGraphicLayer* _defaultLayer;
    AdvGraphicManager* _manager;

    void Ctor(AdvLayerType type, AdvLayerSetting* layerSetting, AdvGraphicManager* manager);
    AdvLayerType get_Type() { return _type; }
    AdvGraphicLayerList* get_Layers() { return _layers; }
    AdvGraphicLayer* get_DefaultLayer() { return _defaultLayer; }

    // ---- Overridable (through CallVirtual) ----
    void Clear();
    void FadeOut(String* name, float time);
    void FadeOutAll(float time);
    bool IsCurrentObject(String* name);

    void DestroyAll();
    void DrawToDefault(String* name, AdvGraphicDrawArg* arg);
    // Into the named layer, else where the name shows as current, else the
    // default layer; a name moving to another layer fades out of the old one.
    void DrawToLayer(String* layerName, String* name, AdvGraphicDrawArg* arg);
    // Into the named layer (else the default one) without changing what the layer
    // counts as current or fading anything else out.
    void DrawToLayerOrDefault(String* layerName, String* name, AdvGraphicDrawArg* arg);
    AdvGraphicLayer* FindLayer(String* layerName);
    AdvGraphicLayer* FindLayerOrDefault(String* layerName);
    AdvGraphicObject* FindObject(String* name);
    AdvGraphicObjectList* GetAllObjects();
    void AddAllObjectsTo(AdvGraphicObjectList* list);
    bool get_IsLoading();

    static void Describe(ri2var::ClassBuilder<AdvGraphicLayerManager>& c);

private:
    const char* GroupWord();
    void Report(const std::string& text);
    // A draw into a missing layer with no default layer to stand in: logged, skipped.
    bool CheckTarget(AdvGraphicLayer* target, String* name);
};

using AdvGraphicLayerManagerList = System::Collections::Generic::List<AdvGraphicLayerManager*>;

struct AdvGraphicManager : RovedEngine::MonoBehaviour
{
    float _pixelsToUnits;
    float _sortOrderToZUnits;
    String* _bgSpriteName;
    bool _isEventMode;
    AdvGraphicLayerManagerList* _managers;
    ri2var::Ref<AdvEngine> _engine; // null in a manager that was never initialised

    static constexpr const char* kBgSpriteName = "Background";
    static constexpr int32_t kSaveVersion = 2;

    void Ctor();
    void Init(AdvEngine* engine, AdvLayerSetting* layerSetting);
    void Remake(AdvLayerSetting* layerSetting);
    // Takes every object off at once.
    void Clear();

    float get_PixelsToUnits() { return _pixelsToUnits; }
    void set_PixelsToUnits(float value) { _pixelsToUnits = value; }
    float get_SortOrderToZUnits() { return _sortOrderToZUnits; }
    String* get_BgSpriteName() { return _bgSpriteName; }
    bool get_IsEventMode() { return _isEventMode; }
    void set_IsEventMode(bool value) { _isEventMode = value; }
    ri2var::Ref<AdvEngine> get_Engine() { return _engine; }
    AdvGraphicLayerManagerList* get_Managers() { return _managers; }
    AdvGraphicLayerManager* get_BgManager() { return GroupAt(AdvLayerType::Bg); }
    AdvGraphicLayerManager* get_CharacterManager() { return GroupAt(AdvLayerType::Character); }
    AdvGraphicLayerManager* get_SpriteManager() { return GroupAt(AdvLayerType::Sprite); }
    AdvGraphicLayer* FindLayer(String* layerName);
    AdvGraphicObject* FindObject(String* name);
    AdvGraphicObjectList* GetAllObjects();
    bool get_IsLoading();

    // Picture choices: a pointer click on the named object runs the callback.
    void AddClickEvent(String* name, bool isPolygon, StringGridRow* row, AdvGraphicClickCallback* callback);
    void RemoveClickEvent(String* name);
    // A click handed to the named object's click triggers without a pointer (a
    // tool's tap by name): false when it takes no clicks.
    bool ClickObject(String* name);

    ByteArray* ToSaveBuffer();
    void ReadSaveBuffer(ByteArray* buffer);

    static void Describe(ri2var::ClassBuilder<AdvGraphicManager>& c);

private:
    AdvGraphicLayerManager* GroupAt(AdvLayerType type);
    void BuildGroups(AdvLayerSetting* layerSetting);
    void WriteBuffer(BinaryWriter* writer);
    void ReadBuffer(BinaryReader* reader);
    void ReadOldBuffer(int32_t version, BinaryReader* reader);
    void ReadEntry(BinaryReader* reader);
};
} // namespace Zurad

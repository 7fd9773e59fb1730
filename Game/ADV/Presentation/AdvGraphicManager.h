#pragma once

// The graphic layers as the scenario commands drive them: three layer groups
// (backgrounds, characters, sprites) that draw and fade out named objects, and
// the event mode in which an event picture stands in for the background and the
// characters stay off. Drawing itself stands behind the presentation sink: each
// request is reported there (Game/ADV/Presentation/AdvPresentationSink.h), while
// the groups keep which object shows on which layer.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"

namespace Zurad
{
struct AdvCommand;
struct AdvEngine;
struct GraphicInfoList;
struct StringGridRow;

// What a command asks a layer group to draw: the graphic, a flag, the fade time,
// and the row's argument cells 2 to 5 (4 and 5 also as an optional x and y).
struct AdvGraphicOperationArg : System::Object
{
    StringGridRow* _rowData;
    GraphicInfoList* _graphic;
    int32_t _flag;
    float _fadeTime;
    String* _arg2;
    String* _arg3;
    String* _arg4;
    String* _arg5;
    bool _hasX;
    float _x;
    bool _hasY;
    float _y;

    void Ctor(AdvCommand* command, GraphicInfoList* graphic, int32_t flag, float fadeTime);
    StringGridRow* get_RowData() { return _rowData; }
    GraphicInfoList* get_Graphic() { return _graphic; }
    int32_t get_Flag() { return _flag; }
    float get_FadeTime() { return _fadeTime; }
    String* get_Arg2() { return _arg2; }
    String* get_Arg3() { return _arg3; }
    String* get_Arg4() { return _arg4; }
    String* get_Arg5() { return _arg5; }
    bool get_HasX() { return _hasX; }
    float get_X() { return _x; }
    bool get_HasY() { return _hasY; }
    float get_Y() { return _y; }

    static void Describe(ri2var::ClassBuilder<AdvGraphicOperationArg>& c);
};

// One displayed object: its name, the layer it shows on, and its effect colour
// (the colour multiplier of its slots). Drawing the object again keeps it, and
// its colour, while it stays on its layer.
struct AdvGraphicObject : System::Object
{
    String* _name;
    String* _layerName;
    EffectColor* _effectColor;

    void Ctor(String* name, String* layerName);
    String* get_Name() { return _name; }
    String* get_LayerName() { return _layerName; }
    EffectColor* get_EffectColor() { return _effectColor; }

    static void Describe(ri2var::ClassBuilder<AdvGraphicObject>& c);
};

using AdvGraphicObjectList = System::Collections::Generic::List<AdvGraphicObject*>;

// The layers of one kind and the objects they show, in the order first drawn.
struct AdvGraphicGroup : System::Object
{
    AdvLayerType _type;
    AdvLayerSetting* _layerSetting;
    AdvGraphicObjectList* _objects;

    void Ctor(AdvLayerType type);
    AdvLayerType get_Type() { return _type; }
    void set_LayerSetting(AdvLayerSetting* setting) { _layerSetting = setting; }
    // The objects shown, first drawn first, in a new list: later drawing leaves it as it is.
    AdvGraphicObjectList* GetAllObjects();
    // The object of that name shown on one of the layers, or null.
    AdvGraphicObject* FindObject(String* objectName);
    bool IsShowing(String* objectName) { return IndexOf(objectName) >= 0; }
    // The layer showing the object, or null.
    String* FindLayerOf(String* objectName);
    String* get_DefaultLayerName();

    void FadeOut(String* objectName, float fadeTime);
    void FadeOutAll(float fadeTime);
    // As the background object (or another single object) on the default layer.
    void DrawToDefault(String* objectName, AdvGraphicOperationArg* arg);
    // A sprite on the named layer (the default one for an empty name).
    void DrawSprite(String* layerName, String* objectName, AdvGraphicOperationArg* arg);
    // On the named layer, else where the character shows already, else on the
    // default layer; a character moving to another layer leaves its old one first.
    void DrawCharacter(String* layerName, String* label, AdvGraphicOperationArg* arg);
    // Forgets every object without a fade.
    void Clear();

    static void Describe(ri2var::ClassBuilder<AdvGraphicGroup>& c);

private:
    int32_t IndexOf(String* objectName);
    void Draw(String* layerName, String* objectName, AdvGraphicOperationArg* arg);
    const char* GroupWord();
};

using AdvClickEventTable = System::Collections::Generic::Dictionary<String*, RovedEngine::EventCallback*>;

struct AdvGraphicManager : RovedEngine::MonoBehaviour
{
    AdvLayerSetting* _layerSetting;
    bool _isLoading;
    int32_t _clearCount;
    bool _isEventMode;
    AdvGraphicGroup* _bgManager;
    AdvGraphicGroup* _characterManager;
    AdvGraphicGroup* _spriteManager;
    AdvClickEventTable* _clickEvents;

    // The name the background (and an event picture) is drawn as.
    static constexpr const char* kBackgroundObjectName = "Background";

    void Ctor();
    void BootInit(AdvEngine*, AdvLayerSetting* setting) { RemakeLayers(setting); }
    void RemakeLayers(AdvLayerSetting* setting);
    // Takes every object off at once.
    void Clear();
    bool get_IsLoading() { return _isLoading; }
    void set_IsLoading(bool value) { _isLoading = value; }
    AdvLayerSetting* get_LayerSetting() { return _layerSetting; }
    int32_t get_ClearCount() { return _clearCount; }
    AdvGraphicGroup* get_BgManager() { return _bgManager; }
    AdvGraphicGroup* get_CharacterManager() { return _characterManager; }
    AdvGraphicGroup* get_SpriteManager() { return _spriteManager; }
    bool get_IsEventMode() { return _isEventMode; }
    void set_IsEventMode(bool value) { _isEventMode = value; }
    static String* get_BackgroundObjectName();
    // Clickable objects: a click on the named object runs its callback (the
    // polygon flag asks for a hit test on the object's shape). Until objects are
    // drawn every name counts as displayed.
    void AddClickEvent(String* name, bool isPolygon, StringGridRow* row, RovedEngine::EventCallback* callback);
    void RemoveClickEvent(String* name);
    bool IsClickable(String* name);
    // A click on the named object: false when it takes no clicks.
    bool ClickObject(String* name);
    // The event-mode flag in a versioned record.
    ByteArray* ToSaveBuffer();
    void ReadSaveBuffer(ByteArray* buffer);

    static void Describe(ri2var::ClassBuilder<AdvGraphicManager>& c);
};
} // namespace Zurad

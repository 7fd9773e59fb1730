#pragma once

// One named thing on screen inside a graphic layer (a background, a character,
// a sprite), on its own child object under the layer's. The base loads the files
// of the graphic it is asked to show, hands the display to its kind, fades and
// removes itself, applies positions and colours, takes clicks, and writes and
// reads its state for save slots. Kinds: a 2D sprite that cross-fades between
// pictures, and a 3D model that cross-fades between animation states; other
// modules add kinds through the kind callback.

#include "Game/ADV/Engine/AdvEngineManagers.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Graphic/AdvGraphicInfo.h"
#include "Game/ADV/Lib/Sprite2D.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace Zurad
{
struct AdvEngine;
struct AdvGraphicLayer;
struct AdvGraphicObject;

// (file type, in/out kind): a module names the component kind for its file type.
struct AdvGraphicKindCallback : System::MulticastDelegate
{
    void Invoke(String* dataType, System::Type*& kind)
    {
        ri2var::InvokeDelegate<void, String*, System::Type*&>(this, dataType, kind);
    }
    static void Describe(ri2var::ClassBuilder<AdvGraphicKindCallback>& c);
};

// A click handler as the selection manager gives it; it receives the pointer event.
using ComponentList = System::Collections::Generic::List<RovedEngine::Component*>;

// What one pointer-click trigger entry of a clickable object calls: the object's
// click handling with the data and callback the click was enabled with.
struct AdvGraphicClickHandler : System::Object
{
    AdvGraphicObject* _object;
    System::Object* _data;
    AdvGraphicClickCallback* _callback;

    void Ctor(AdvGraphicObject* object, System::Object* data, AdvGraphicClickCallback* callback);
    void OnPointerClick(RovedEngine::UI::BaseEventData* eventData);
    static void Describe(ri2var::ClassBuilder<AdvGraphicClickHandler>& c);
};

struct AdvGraphicObject : RovedEngine::MonoBehaviour
{
    // None until a layer makes the object its own (Init): a use that needs the
    // layer then raises a null reference instead of reading through null.
    ri2var::Ref<AdvGraphicLayer> _layer;
    EffectColor* _tintColors;
    ComponentList* _clickColliders;
    ComponentList* _clickTriggers;
    // The engine components a kind works through, in the order it asked for them.
    ComponentList* _components;
    GraphicInfoList* _lastGraphic;
    bool _isLoading;

    static inline AdvGraphicKindCallback* s_CustomKindCallback = nullptr; // static storage: seen by the collector
    // The file types of the kind table: 3D models, and 2D sprites (also every
    // other file type and none).
    static constexpr const char* k3DModelFileType = "3D";
    static constexpr const char* k2DSpriteFileType = "2D";
    // The error of a collider the engine refuses to add, before the game object's name.
    static constexpr const char* kClickColliderError = "Cannot add a click collider to ";

    void Ctor();

    AdvGraphicLayer* get_Layer() { return _layer; }
    EffectColor* get_TintColors() { return _tintColors; }
    // The colours under the name the speaking-character tint uses.
    EffectColor* get_EffectColor() { return _tintColors; }
    GraphicInfoList* get_LastGraphic() { return _lastGraphic; }
    bool get_IsLoading() { return _isLoading; }
    ComponentList* get_ClickColliders() { return _clickColliders; }
    ComponentList* get_ClickTriggers() { return _clickTriggers; }
    ComponentList* get_Components() { return _components; }
    // The layer's engine; none for an object outside a layer (nothing is skipped then).
    AdvEngine* get_Engine();
    float get_PixelsToUnits();
    bool get_IsCurrent();
    // The object's name: its game object's.
    String* get_Name() { return get_gameObject()->get_name(); }

    // ---- Overridable (through CallVirtual) ----
    void Init(AdvGraphicLayer* layer);
    RovedEngine::GameObject* get_TargetObject() { return nullptr; }
    void OnInit() {}
    void ShowGraphic(GraphicInfoList*, float) {}
    void ApplyDrawArguments(AdvGraphicDrawArg* arg);
    void ApplyKindArguments(AdvGraphicDrawArg*) {}
    void OnClear() {}
    void OnFadeOut(float) {}
    void OnColorsChanged(EffectColor* colors);
    void Draw(AdvGraphicDrawArg* arg);
    void Clear();
    void FadeOut(float time);
    float ScaleTimeForSkip(float time);
    void EnableClick(bool flag, System::Object* data, AdvGraphicClickCallback* callback);
    void HandleClick(System::Object* eventData, System::Object* data, AdvGraphicClickCallback* callback);
    void DisableClick();
    // The colliders that make the target clickable: the 2D and 3D colliders already
    // in its hierarchy, else the ones AddClickColliders adds.
    ComponentList* FindClickTargets(RovedEngine::GameObject* target, bool flag);
    // With the flag, a sprite-traced polygon on every live renderer (when there is
    // one); otherwise a box on every renderer. Returns ClickColliders.
    ComponentList* AddClickColliders(RovedEngine::GameObject* target, bool flag);
    void Write(BinaryWriter* writer);
    void Read(GraphicInfoList* graphic, BinaryReader* reader);
    void WriteKindState(BinaryWriter* writer) { writer->Write(int32_t(0)); }
    void ReadKindState(GraphicInfoList* graphic, BinaryReader* reader);
    void RestoreGraphic(GraphicInfoList* graphic);

    // A pointer click handed straight to the click triggers (a tool's tap by name):
    // false while clicks are off.
    bool Click(RovedEngine::UI::BaseEventData* eventData);
    bool get_IsClickEnabled() { return _clickTriggers->get_Count() > 0; }
    void DrawLoaded(AdvGraphicDrawArg* arg);

    // The game object's component of type T, kept in the component list (also
    // when missing: the error names the object, and the null entry shows which
    // of a kind's components the object lacked).
    template <typename T> T* RegisterComponent(RovedEngine::GameObject* gameObject)
    {
        T* component = gameObject->GetComponent<T>();
        if (!RovedEngine::Object::op_Implicit(component))
            LogMissingComponent(gameObject);
        _components->Add(component);
        return component;
    }

    static System::Type* GetKind(String* dataType);
    static AdvGraphicKindCallback* get_CustomKindCallback() { return s_CustomKindCallback; }
    static void set_CustomKindCallback(AdvGraphicKindCallback* callback) { s_CustomKindCallback = callback; }

    static void Describe(ri2var::ClassBuilder<AdvGraphicObject>& c);

protected:
    void NotifyColorsChanged();
    static void LogMissingComponent(RovedEngine::GameObject* gameObject);
    // The colour callback's target: the kind's colour handler.
    void DispatchColorsChanged(EffectColor* colors);
    ri2var::Coroutine LoadGraphic(GraphicInfoList* graphic, AdvGraphicDrawArg* arg);
    // Loads the graphic's files, then shows it as a restored one (no fade).
    ri2var::Coroutine LoadAndRestore(GraphicInfoList* graphic);
    // The kind state's version: false (logged, the object no longer loading) when negative.
    bool ReadKindVersion(BinaryReader* reader);
    // Asks for every file of the graphic, each kept in use by a reference on the object.
    bool StartLoad(GraphicInfoList* graphic);
    int32_t CountEndlessTweens();
    // Adds a collider of the kind to the game object; one the engine refuses is logged.
    template <typename Collider> void AddClickCollider(RovedEngine::GameObject* gameObject);
};

// The 2D sprite kind: the shown sprite, and the one before it while it fades out
// above the new one.
struct AdvGraphicObject2DSprite : AdvGraphicObject
{
    Sprite2D* _current;
    Sprite2D* _fading;

    RovedEngine::GameObject* get_TargetObject();
    void ShowGraphic(GraphicInfoList* graphic, float fadeTime);
    void OnFadeOut(float time);
    void OnColorsChanged(EffectColor* colors);
    Sprite2D* get_Current() { return _current; }
    Sprite2D* get_Fading() { return _fading; }
    // The file name behind the shown sprite; empty without one.
    String* get_CurrentFileName();
    // An object of the oldest save layout: transform, colour, tweens and the file shown.
    void ReadOldFormat(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvGraphicObject2DSprite>& c);

private:
    Sprite2D* CreateSprite(GraphicInfoList* graphic);
    static void RemoveAtOnce(Sprite2D* sprite);
};

// The 3D model kind: a model instance under a root turned half round, shown at
// once, whose second argument cell names an animation state to cross-fade to.
struct AdvGraphicObject3DModel : AdvGraphicObject
{
    RovedEngine::GameObject* _root;
    RovedEngine::GameObject* _model;

    static constexpr const char* kRootName = "ModelRoot";

    void OnInit();
    RovedEngine::GameObject* get_TargetObject() { return _model; }
    void ShowGraphic(GraphicInfoList* graphic, float fadeTime);
    void ApplyKindArguments(AdvGraphicDrawArg* arg);
    void OnFadeOut(float time);

    static void Describe(ri2var::ClassBuilder<AdvGraphicObject3DModel>& c);
};
} // namespace Zurad

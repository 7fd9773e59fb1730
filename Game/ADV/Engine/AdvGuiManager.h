#pragma once

// The scene's own UI objects that scenario commands may show, hide, move and
// resize (a status panel, say), known by name. The manager remembers which of them
// a command changed and writes their state into save data, so that a loaded game
// shows them as they were; a reset returns them to their state at start-up.

#include "Game/ADV/File/BinaryUtil.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/Canvas.h"

namespace Zurad
{
// One managed UI object and its start-up state.
struct AdvGuiBase : System::Object
{
    RovedEngine::RectTransform* _rectTransform;
    RovedEngine::Canvas* _canvas;
    RovedEngine::RectTransform* _canvasRectTransform;
    ByteArray* _defaultData;
    RovedEngine::GameObject* _target;
    bool _hasChanged;

    static constexpr int32_t kVersion = 0;

    // Captures the object's whole state as its start-up state.
    void Ctor(RovedEngine::GameObject* target);

    String* get_Name() { return _target->get_name(); }
    RovedEngine::GameObject* get_Target() { return _target; }
    void set_Target(RovedEngine::GameObject* target) { _target = target; }
    bool get_HasChanged() { return _hasChanged; }
    void set_HasChanged(bool changed) { _hasChanged = changed; }
    // The object's transform as a rect transform; null when it is not one.
    RovedEngine::RectTransform* get_RectTransform();
    // The canvas the object lies in (the nearest one, itself or above), looked
    // up once.
    RovedEngine::Canvas* get_Canvas();
    // That canvas's rect transform; null outside a canvas.
    RovedEngine::RectTransform* get_CanvasRectTransform();

    void SetActive(bool isActive);
    // Moves in the canvas's space (the world's outside a canvas); a coordinate
    // not given (and z) stays.
    void SetPosition(System::Nullable<float> x, System::Nullable<float> y);
    // Sizes with the current anchors; a size not given stays.
    void SetSize(System::Nullable<float> width, System::Nullable<float> height);
    // Back to the start-up state when changed.
    void Reset();

    ByteArray* ToBuffer();
    void ReadBuffer(ByteArray* bytes);
    void Write(BinaryWriter* writer);

    // ---- Virtual operations ----
    void WriteChangedData(BinaryWriter* writer);
    // A negative version raises; any other is read as version 0.
    void Read(BinaryReader* reader);
    void ReadChangedData(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvGuiBase>& c);

private:
    void ReadDefault();
};

using AdvGuiObjectTable = System::Collections::Generic::Dictionary<String*, AdvGuiBase*>;
using GameObjectList = System::Collections::Generic::List<RovedEngine::GameObject*>;

struct AdvGuiManager : RovedEngine::MonoBehaviour
{
    GameObjectList* _objects;
    AdvGuiObjectTable* _guiObjects;
    bool _isInit;

    static constexpr int32_t kVersion = 0;

    void Ctor();
    // One record per listed object, the first of a name only; runs once, before
    // any command or load reaches the records.
    void Init();
    void Start() { Init(); }

    GameObjectList* get_Objects() { return _objects; }
    AdvGuiObjectTable* get_GuiObjects();
    bool TryGetGuiObject(String* name, AdvGuiBase*& record);
    void ResetAll();

    // ---- Save data ----
    String* get_SaveKey() { return Str("AdvGuiManager"); }
    void OnClear() { ResetAll(); }
    void OnWrite(BinaryWriter* writer) { Write(writer); }
    void OnRead(BinaryReader* reader) { Read(reader); }
    void Write(BinaryWriter* writer);
    // Another version is logged and nothing is read; names the scene lacks and
    // records that cannot be read are logged and skipped.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvGuiManager>& c);

private:
    void ReadRecordOf(AdvGuiBase* record, ByteArray* bytes);
};
} // namespace Zurad

#pragma once

// The story's choices: the selection commands add them while a page runs, the
// manager shows them, waits for the player (or the automatic-play and time-limit
// components), takes one and turns it into the scenario player's reserved jump.
// Pending choices travel in save slots.
//
// For views: listen to OnBeginShow (choices to show), OnBeginWaitInput (the
// story waits) and OnClear (choices gone); list get_Selections (text choices,
// index = position) and get_SpriteSelections (clickable objects); take a choice
// with Select, SelectByIndex or SelectByTotalIndex. A clickable object is
// taken by a click on it through the graphic manager.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Param/Expression.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace Zurad
{
struct AdvEngine;
struct AdvSelectionManager;
struct StringGridRow;

// One choice: a text (or a clickable object) with the label it jumps to and the
// expression it runs on the parameters when taken.
struct AdvSelection : System::Object
{
    String* _text;
    String* _label;
    ExpressionParser* _exp;
    String* _spriteName;
    bool _clickFlag;
    StringGridRow* _rowData;
    String* _historyKey;
    String* _prefabName;
    System::Nullable<float> _x;
    System::Nullable<float> _y;

    static constexpr int32_t kVersion = 2;

    // A text choice.
    void Ctor(String* label, String* text, ExpressionParser* exp, String* prefabName, System::Nullable<float> x,
              System::Nullable<float> y, StringGridRow* row);
    // A clickable object; the flag goes unchanged to the graphic manager's click registration.
    void Ctor(String* label, String* spriteName, bool clickFlag, ExpressionParser* exp, StringGridRow* row);
    // A choice read back from a save record.
    void Ctor(BinaryReader* reader, AdvEngine* engine);

    String* get_Text() { return _text; }
    String* get_Label() { return _label; }
    ExpressionParser* get_Exp() { return _exp; }
    String* get_SpriteName() { return _spriteName; }
    bool get_ClickFlag() { return _clickFlag; }
    StringGridRow* get_RowData() { return _rowData; }
    String* get_HistoryKey() { return _historyKey; }
    void set_HistoryKey(String* key) { _historyKey = key; }
    String* get_PrefabName() { return _prefabName; }
    void set_PrefabName(String* name) { _prefabName = name; }
    System::Nullable<float> get_X() { return _x; }
    void set_X(System::Nullable<float> x) { _x = x; }
    System::Nullable<float> get_Y() { return _y; }
    void set_Y(System::Nullable<float> y) { _y = y; }

    void Write(BinaryWriter* writer);
    // An unknown version is logged and leaves the fields as they were.
    void Read(BinaryReader* reader, AdvEngine* engine);

    static void Describe(ri2var::ClassBuilder<AdvSelection>& c);
};

using AdvSelectionList = System::Collections::Generic::List<AdvSelection*>;

// Events whose argument is the selection manager.
struct AdvSelectionManagerEvent : RovedEngine::PersistentEvent1<AdvSelectionManager*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvSelectionManager*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvSelectionManagerEvent>& c);
};

// What a click on a clickable choice's object runs: takes that choice.
struct AdvSelectionClickHandler : System::Object
{
    AdvSelection* _selection;
    AdvSelectionManager* _manager;

    void Ctor(AdvSelection* selection, AdvSelectionManager* manager)
    {
        _selection = selection;
        _manager = manager;
    }
    void OnClick(RovedEngine::UI::BaseEventData* eventData);
    static void Describe(ri2var::ClassBuilder<AdvSelectionClickHandler>& c);
};

struct AdvSelectionManager : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    AdvSelectionList* _selections;
    AdvSelectionList* _spriteSelections;
    AdvSelectionManagerEvent* _onClear;
    AdvSelectionManagerEvent* _onBeginShow;
    AdvSelectionManagerEvent* _onBeginWaitInput;
    AdvSelectionManagerEvent* _onUpdateWaitInput;
    AdvSelectionManagerEvent* _onSelected;
    AdvSelection* _selected;
    bool _isShowing;
    bool _isWaitInput;

    static constexpr int32_t kVersion = 1;

    void Ctor();
    // The engine on the same object, looked up on first use.
    AdvEngine* get_Engine();

    // ---- Collecting and showing ----
    void AddSelection(String* label, String* text, ExpressionParser* exp, String* prefabName,
                      System::Nullable<float> x, System::Nullable<float> y, StringGridRow* row);
    // Also makes the named object clickable.
    void AddSelectionClick(String* label, String* spriteName, bool clickFlag, ExpressionParser* exp,
                           StringGridRow* row);
    void Show();
    // With at least one choice, starts waiting for the player's choice.
    bool TryStartWaitInputIfShowing();
    void Update();

    // ---- Taking a choice ----
    void Select(AdvSelection* selection);
    // An index of no existing choice is logged and takes nothing.
    void SelectByIndex(int32_t index);
    // Text choices first, then clickable ones.
    void SelectByTotalIndex(int32_t index);
    void Clear();
    void ClearSub();

    // ---- Save slots ----
    ByteArray* ToSaveBuffer();
    void ReadSaveBuffer(ByteArray* bytes);
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);

    // ---- State ----
    AdvSelectionList* get_Selections() { return _selections; }
    AdvSelectionList* get_SpriteSelections() { return _spriteSelections; }
    AdvSelection* get_Selected() { return _selected; }
    int32_t get_TotalCount() { return _selections->get_Count() + _spriteSelections->get_Count(); }
    bool get_IsSelected() { return _selected != nullptr; }
    bool get_IsShowing() { return _isShowing; }
    void set_IsShowing(bool value) { _isShowing = value; }
    bool get_IsWaitInput() { return _isWaitInput; }
    void set_IsWaitInput(bool value) { _isWaitInput = value; }
    AdvSelectionManagerEvent* get_OnClear() { return _onClear; }
    AdvSelectionManagerEvent* get_OnBeginShow() { return _onBeginShow; }
    AdvSelectionManagerEvent* get_OnBeginWaitInput() { return _onBeginWaitInput; }
    AdvSelectionManagerEvent* get_OnUpdateWaitInput() { return _onUpdateWaitInput; }
    AdvSelectionManagerEvent* get_OnSelected() { return _onSelected; }

    // The graphic manager runs the choice when its object is clicked.
    void RegisterClick(AdvSelection* selection);

    static void Describe(ri2var::ClassBuilder<AdvSelectionManager>& c);
};
} // namespace Zurad

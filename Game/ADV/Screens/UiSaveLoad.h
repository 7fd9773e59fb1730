#pragma once

// The save and load screen: the save slots on a paged grid, the automatic slot
// first when automatic saving is on. In save mode a tap writes the running game
// into the slot and refreshes that item; in load mode a tap on a slot holding a
// game closes the screen and continues the game on the main game screen. The
// screen reopens on the page it was closed on.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/UILib/UiView.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Textures/Texture.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct AdvEngine;
struct AdvSaveData;
struct GridPages;
struct UiMainGame;
struct UiSaveLoadItem;
using UiSaveLoadItemCallback = System::Action<UiSaveLoadItem*>;
using AdvSaveDataList = System::Collections::Generic::List<AdvSaveData*>;

struct UiSaveLoad : UiView
{
    GridPages* _gridPage;
    AdvSaveDataList* _saveDataList;
    AdvEngine* _engine;
    UiMainGame* _mainGame;
    RovedEngine::GameObject* _saveRoot;
    RovedEngine::GameObject* _loadRoot;
    bool _isSave;
    bool _isInit;
    int32_t _lastPage;

    void Ctor();
    AdvEngine* get_Engine();

    void OpenSave(UiView* previous);
    void OpenLoad(UiView* previous);
    void OnOpen();
    void OnClose();
    void Update();
    void CreateItem(RovedEngine::GameObject* item, int32_t index);
    void OnTapItem(UiSaveLoadItem* item);
    ri2var::Coroutine CoWaitOpen();

    bool get_IsSave() { return _isSave; }
    bool get_IsReady() { return _isInit; }
    int32_t get_LastPage() { return _lastPage; }
    AdvSaveDataList* get_SaveDataList() { return _saveDataList; }
    GridPages* get_GridPages() { return _gridPage; }
    void set_Parts(GridPages* grid, UiMainGame* mainGame, RovedEngine::GameObject* saveRoot,
                   RovedEngine::GameObject* loadRoot)
    {
        _gridPage = grid;
        _mainGame = mainGame;
        _saveRoot = saveRoot;
        _loadRoot = loadRoot;
    }

    static void Describe(ri2var::ClassBuilder<UiSaveLoad>& c);

private:
    void SetMode(bool isSave);
    // The slots the grid lists: the automatic one first when automatic saving is
    // on, then the numbered ones; the quick slot is never listed.
    void CollectSlots();
};

// One slot on the grid; its game object carries the button it is tapped with.
struct UiSaveLoadItem : RovedEngine::MonoBehaviour
{
    static constexpr const char kNumberFormat[] = "No.{0}";
    static constexpr const char kAutoSaveLabel[] = "Auto";
    static constexpr const char kDefaultNoDataText[] = "No Data";

    RovedEngine::UI::Text* _text;
    RovedEngine::UI::Text* _no;
    RovedEngine::UI::Text* _date;
    RovedEngine::UI::RawImage* _icon;
    RovedEngine::Texture* _autoSaveIcon;
    String* _textEmpty;
    RovedEngine::UI::Button* _button;
    AdvSaveData* _data;
    int32_t _index;
    UiSaveLoadItemCallback* _onTap;

    void Ctor();
    void Init(AdvSaveData* data, UiSaveLoadItemCallback* onTap, int32_t index, bool isSave);
    void Refresh(bool isSave);
    void OnClick();
    void OnDestroy();
    AdvSaveData* get_Data() { return _data; }
    int32_t get_Index() { return _index; }
    RovedEngine::UI::Button* get_Button() { return _button; }
    void set_Parts(RovedEngine::UI::Text* title, RovedEngine::UI::Text* number, RovedEngine::UI::Text* date,
                   RovedEngine::UI::RawImage* thumbnail)
    {
        _text = title;
        _no = number;
        _date = date;
        _icon = thumbnail;
    }
    void set_AutoSaveIcon(RovedEngine::Texture* value) { _autoSaveIcon = value; }

    static void Describe(ri2var::ClassBuilder<UiSaveLoadItem>& c);
};

} // namespace Zurad

#pragma once

// The sound room: a list of the music the sound table titles for it; a tap plays
// the track as music, and leaving after something was played fades every sound
// out, so that the title's music comes back from silence.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Setting/AdvSoundSetting.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/UiView.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct AdvEngine;
struct UiGallery;
struct UiSoundRoomItem;

using UiSoundRoomItemCallback = System::Action<UiSoundRoomItem*>;

struct UiSoundRoomItem : RovedEngine::MonoBehaviour
{
    RovedEngine::UI::Text* _title;
    AdvSoundSettingData* _data;
    UiSoundRoomItemCallback* _onTap;

    AdvSoundSettingData* get_Data() { return _data; }
    void set_Title(RovedEngine::UI::Text* title) { _title = title; }

    // Every track is playable.
    void Init(AdvSoundSettingData* data, UiSoundRoomItemCallback* onTap);
    void OnClick();
    static void Describe(ri2var::ClassBuilder<UiSoundRoomItem>& c);
};

struct UiSoundRoom : UiView
{
    static constexpr float kLeaveFadeTime = 0.2f;

    UiGallery* _gallery;
    ListView* _listView;
    AdvSoundSettingDataList* _itemDataList;
    AdvEngine* _engine;
    bool _isInit;
    bool _isChangedBgm;

    void Ctor() { UiView::Ctor(); }

    AdvEngine* get_Engine();
    UiGallery* get_Gallery();
    void set_ListView(ListView* list) { _listView = list; }
    AdvSoundSettingDataList* get_ItemDataList() { return _itemDataList; }

    void OnOpen();
    void OnClose();
    void Update();
    ri2var::Coroutine CoWaitOpen();
    void CreateItem(RovedEngine::GameObject* item, int32_t index);
    void OnTapItem(UiSoundRoomItem* item);
    // A new tap while a track plays starts the next one.
    ri2var::Coroutine CoPlaySound(String* path);

    static void Describe(ri2var::ClassBuilder<UiSoundRoom>& c);
};
} // namespace Zurad

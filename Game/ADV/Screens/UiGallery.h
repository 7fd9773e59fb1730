#pragma once

// The gallery: a container screen whose tabs open one of its sub-views at a time
// (the CG gallery with its full-screen viewer, the scene gallery, the sound room).
// What is open comes from the system save data's gallery record, what exists from
// the setting tables. Back from any tab leaves the whole gallery.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Setting/AdvSoundSetting.h"
#include "Game/ADV/Setting/AdvTextureSetting.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/UiView.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct AdvEngine;
struct AdvSystemSaveData;
struct UiCgGalleryViewer;
struct UiCgGalleryItem;
struct UiSceneGalleryItem;
struct UiMainGame;

using UiViewArray = ri2var::Array<UiView*>;

struct UiGallery : UiView
{
    static constexpr const char kBadViewIndexMessage[] = "UiGallery: no gallery tab has the index ";

    UiViewArray* _views;

    void Ctor();
    UiViewArray* get_Views() { return _views; }
    void set_Views(UiViewArray* views) { _views = views; }

    // The tab buttons' call: the tab's sub-view opens and every other one closes.
    void OpenView(int32_t index);
    // Leaving the gallery closes the open tab first, so that its own leaving steps
    // run (the sound room fades out what it played).
    void Close();
    // The CG viewer hides the whole gallery while it shows a picture.
    void Sleep() { get_gameObject()->SetActive(false); }
    void WakeUp() { get_gameObject()->SetActive(true); }

    static void Describe(ri2var::ClassBuilder<UiGallery>& c);
};

// Looked up in the scene on first use by the gallery's sub-views.
UiGallery* FindGallery(UiGallery*& cache);

// ---- CG gallery ----

using UiCgGalleryItemCallback = System::Action<UiCgGalleryItem*>;

struct UiCgGalleryItem : RovedEngine::MonoBehaviour
{
    // The count of seen pictures and of all pictures of the entry.
    static constexpr const char kCountFormat[] = "{0}/{1}";

    LoadRawImage* _texture;
    RovedEngine::UI::Text* _count;
    AdvCgGalleryData* _data;
    UiCgGalleryItemCallback* _onTap;

    AdvCgGalleryData* get_Data() { return _data; }
    void set_Texture(LoadRawImage* texture) { _texture = texture; }
    void set_Count(RovedEngine::UI::Text* count) { _count = count; }

    void Init(AdvCgGalleryData* data, UiCgGalleryItemCallback* onTap);
    void OnClick();
    static void Describe(ri2var::ClassBuilder<UiCgGalleryItem>& c);
};

struct UiCgGallery : UiView
{
    UiGallery* _gallery;
    UiCgGalleryViewer* _viewer;
    CategoryGridPage* _categoryGridPage;
    AdvCgGalleryDataList* _itemDataList;
    AdvEngine* _engine;
    bool _isInit;

    void Ctor() { UiView::Ctor(); }

    AdvEngine* get_Engine();
    UiGallery* get_Gallery() { return FindGallery(_gallery); }
    void set_Viewer(UiCgGalleryViewer* viewer) { _viewer = viewer; }
    void set_CategoryGridPage(CategoryGridPage* page) { _categoryGridPage = page; }
    AdvCgGalleryDataList* get_ItemDataList() { return _itemDataList; }

    void OnOpen();
    void OnClose();
    void Update();
    ri2var::Coroutine CoWaitOpen();
    void OnChangeCategory(CategoryGridPage* page);
    void CreateItem(RovedEngine::GameObject* item, int32_t index);
    void OnTapItem(UiCgGalleryItem* item);

    static void Describe(ri2var::ClassBuilder<UiCgGallery>& c);
};

struct UiCgGalleryViewer : UiView
{
    UiGallery* _gallery;
    LoadRawImage* _texture;
    AdvEngine* _engine;
    RovedEngine::UI::ScrollRect* _scrollRect;
    RovedEngine::Vector3 _startContentPosition;
    bool _isEnableClick;
    bool _isLoadEnd;
    AdvCgGalleryData* _data;
    int32_t _currentIndex;

    void Ctor() { UiView::Ctor(); }

    AdvEngine* get_Engine();
    UiGallery* get_Gallery() { return FindGallery(_gallery); }
    void set_Texture(LoadRawImage* texture) { _texture = texture; }
    LoadRawImage* get_Texture() { return _texture; }
    // Taken from the viewer's object, or added clamped; without content it moves
    // the picture.
    RovedEngine::UI::ScrollRect* get_ScrollRect();
    int32_t get_CurrentIndex() { return _currentIndex; }

    void Awake();
    void Open(AdvCgGalleryData* data);
    void LoadCurrent();
    void OnLoadEnd();
    void OnPointerDown(RovedEngine::UI::PointerEventData* eventData);
    void OnBeginDrag(RovedEngine::UI::PointerEventData* eventData);
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    // The next seen picture of the entry; after the last, back to the gallery.
    void OnTap();
    void OnClose();
    void Update();

    static void Describe(ri2var::ClassBuilder<UiCgGalleryViewer>& c);
};

// ---- Scene gallery ----

using UiSceneGalleryItemCallback = System::Action<UiSceneGalleryItem*>;

struct UiSceneGalleryItem : RovedEngine::MonoBehaviour
{
    LoadRawImage* _texture;
    RovedEngine::UI::Text* _title;
    AdvSceneGallerySettingData* _data;
    UiSceneGalleryItemCallback* _onTap;

    AdvSceneGallerySettingData* get_Data() { return _data; }
    void set_Texture(LoadRawImage* texture) { _texture = texture; }
    void set_Title(RovedEngine::UI::Text* title) { _title = title; }

    // Open once the player has finished the scene.
    void Init(AdvSceneGallerySettingData* data, UiSceneGalleryItemCallback* onTap, AdvSystemSaveData* systemSave);
    void OnClick();
    static void Describe(ri2var::ClassBuilder<UiSceneGalleryItem>& c);
};

struct UiSceneGallery : UiView
{
    CategoryGridPage* _categoryGridPage;
    UiGallery* _gallery;
    UiMainGame* _mainGame;
    AdvEngine* _engine;
    bool _isInit;
    AdvSceneGallerySettingDataList* _itemDataList;

    void Ctor() { UiView::Ctor(); }

    AdvEngine* get_Engine();
    UiGallery* get_Gallery() { return FindGallery(_gallery); }
    void set_CategoryGridPage(CategoryGridPage* page) { _categoryGridPage = page; }
    void set_MainGame(UiMainGame* mainGame) { _mainGame = mainGame; }

    void OnOpen();
    void OnClose();
    void Update();
    ri2var::Coroutine CoWaitOpen();
    void OnChangeCategory(CategoryGridPage* page);
    void CreateItem(RovedEngine::GameObject* item, int32_t index);
    void OnTapItem(UiSceneGalleryItem* item);

    static void Describe(ri2var::ClassBuilder<UiSceneGallery>& c);
};
} // namespace Zurad

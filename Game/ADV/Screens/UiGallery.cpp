/*
 * Runs the gallery's tabs, its picture and scene lists and the full-screen picture viewer. Opening
 * a list starts a coroutine that waits for the engine to boot, then gives the category grid its
 * names; the grid calls back with the chosen category, the list is rebuilt for it, and item
 * objects are filled by index from that list. A tapped picture entry goes to the viewer, which
 * puts the gallery to sleep until it closes; a tapped scene closes the gallery and goes to the
 * main game. Engine and gallery references are looked up lazily and kept in the asking object's
 * own field.
 */
#include "Game/ADV/Screens/UiGallery.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/RectTransform.h"

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
namespace
{
// Takes the caller's field by reference, so the search result stays there and later calls skip the
// scene search. A reference that no longer passes Exists is looked up again.
AdvEngine* FindEngine(AdvEngine*& cache)
{
    if (!ToolKit::Exists(cache))
        cache = RovedEngine::Object::FindObjectOfType<AdvEngine>().Get();
    return cache;
}

// Reads through the data manager without checks, so callers that may run early first wait until
// the engine has finished booting, as both CoWaitOpen coroutines do.
AdvSettingDataManager* Settings(AdvEngine* engine)
{
    return engine->get_DataManager()->get_SettingDataManager();
}

// Copies the references in list order, because the category grid takes an array while the settings
// hand out lists. An empty list gives an array of length zero, not null.
template <typename T> Array<String*>* ToArray(System::Collections::Generic::List<T>* list)
{
    auto* array = NewArray<String*>(uintptr_t(list->get_Count()));
    for (int32_t i = 0; i < list->get_Count(); ++i)
        array->Data()[i] = list->get_Item(i);
    return array;
}

// Back is called on the gallery and not on the tab, so a right click in a tab leaves the whole
// screen. Without a gallery the click has no effect.
void BackFromGallery(UiGallery* gallery)
{
    if (ToolKit::Exists(gallery))
        CallVirtual<&UiView::Back>(gallery);
}

// The button on the item's own object calls the item back.
template <typename Item> void WireButton(Item* item)
{
    auto button = item->get_gameObject()->template GetComponent<RovedEngine::UI::Button>();
    // An item laid out without a Button stays unwired instead of failing.
    if (button.Get() != nullptr)
        button->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, &Item::OnClick>(item));
}

// Locks or unlocks the item through the same Button that WireButton listens to; an item without
// one is left alone.
void SetInteractable(RovedEngine::Component* item, bool interactable)
{
    auto button = item->get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    if (button.Get() != nullptr)
        button->set_interactable(interactable);
}

void ShowThumbnail(LoadRawImage* texture, String* path)
{
    if (!ToolKit::Exists(texture))
        return;
    // HideThumbnail may have switched this object off earlier, so it is made active again before
    // the picture is loaded.
    texture->get_gameObject()->SetActive(true);
    texture->LoadTextureFile(path);
}

void HideThumbnail(LoadRawImage* texture)
{
    if (ToolKit::Exists(texture))
        texture->get_gameObject()->SetActive(false);
}
} // namespace

// The cached field matters beyond speed: the viewer fetches the gallery before Sleep, and WakeUp
// later goes through that same stored reference to the now inactive object.
UiGallery* FindGallery(UiGallery*& cache)
{
    if (!ToolKit::Exists(cache))
        cache = RovedEngine::Object::FindObjectOfType<UiGallery>().Get();
    return cache;
}

// ---- UiGallery ----

void UiGallery::Ctor()
{
    UiView::Ctor();
    // OpenView and Close read the array without a null check, so it starts out empty. Until tabs
    // are set, an index such as 0 is then reported as out of range.
    _views = NewArray<UiView*>(0);
}

void UiGallery::OpenView(int32_t index)
{
    // A negative index is as wrong as one past the end: both used to reach the
    // array unchecked on one side.
    if (index < 0 || index >= _views->get_Length())
    {
        RovedEngine::Debug::LogError(Concat({Str(kBadViewIndexMessage), ToText(index)}));
        return;
    }
    // The other tabs are told to close before the chosen one is told to open. With three tabs and
    // index 1, tabs 0 and 2 get false first, then tab 1 gets true. Empty slots are skipped.
    for (int32_t i = 0; i < _views->get_Length(); ++i)
    {
        if (i != index && ToolKit::Exists(_views->Data()[i]))
            CallVirtual<&UiView::ToggleOpen>(_views->Data()[i], false);
    }
    if (ToolKit::Exists(_views->Data()[index]))
        CallVirtual<&UiView::ToggleOpen>(_views->Data()[index], true);
}

void UiGallery::Close()
{
    // While the gallery's own object is inactive, the tabs are not walked; the base Close below
    // runs in either case.
    if (get_gameObject()->get_activeSelf())
    {
        for (UiView* view : *_views)
        {
            // Tabs that are already inactive are passed over, so their leaving steps do not run a
            // second time.
            if (ToolKit::Exists(view) && view->get_gameObject()->get_activeSelf())
                CallVirtual<&UiView::Close>(view);
        }
    }
    UiView::Close();
}

// Describes the type to the managed runtime. Attribute belongs to the field named just before it,
// so the order of these lines counts. Close is entered as an override because UiSceneGallery calls
// it through UiView.
void UiGallery::Describe(ClassBuilder<UiGallery>& c)
{
    using Self = UiGallery;
    c.Name("Zurad", "UiGallery")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/Gallery")
        .RI2VAR_FIELD(_views, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Views)
        .RI2VAR_METHOD(set_Views)
        .RI2VAR_METHOD(OpenView)
        .RI2VAR_OVERRIDE(Close)
        .RI2VAR_METHOD(Sleep)
        .RI2VAR_METHOD(WakeUp);
}

// ---- UiCgGalleryItem ----

void UiCgGalleryItem::Init(AdvCgGalleryData* data, UiCgGalleryItemCallback* onTap)
{
    _data = data;
    _onTap = onTap;
    WireButton(this);
    // The number of seen pictures decides the whole look. With 0 the button is locked, the
    // thumbnail hidden and the count emptied; from 1 on the entry can be tapped.
    const int32_t open = data->get_NumOpen();
    SetInteractable(this, open > 0);
    if (open <= 0)
    {
        HideThumbnail(_texture);
        if (ToolKit::Exists(_count))
            _count->set_text(StringEmpty());
        return;
    }
    ShowThumbnail(_texture, data->get_ThumbnailPath());
    if (ToolKit::Exists(_count))
    {
        // The order follows the format's placeholders: 3 seen pictures out of 5 read "3/5".
        String* arguments[] = {ToText(open), ToText(data->get_NumTotal())};
        _count->set_text(FormatMessageText(Str(kCountFormat), arguments));
    }
}

void UiCgGalleryItem::OnClick()
{
    // An item without a callback ignores the tap.
    if (_onTap != nullptr)
        _onTap->Invoke(this);
}

// The entry and the callback are marked as not serialized, since Init supplies them at run time;
// the thumbnail and the count text are set in the scene.
void UiCgGalleryItem::Describe(ClassBuilder<UiCgGalleryItem>& c)
{
    using Self = UiCgGalleryItem;
    c.Name("Zurad", "UiCgGalleryItem")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/CgGalleryItem")
        .RI2VAR_FIELD(_texture, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_count, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onTap, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Data)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnClick);
}

// ---- UiCgGallery ----

AdvEngine* UiCgGallery::get_Engine()
{
    return FindEngine(_engine);
}

void UiCgGallery::OnOpen()
{
    // The setting tables may not be ready while the engine boots, so the filling is left to a
    // coroutine.
    StartCoroutine(CoWaitOpen());
}

void UiCgGallery::OnClose()
{
    // The items are dropped on leaving; the next opening builds the grid again through CoWaitOpen.
    _categoryGridPage->Clear();
}

void UiCgGallery::Update()
{
    // Right clicks are ignored until CoWaitOpen has filled the category grid.
    if (_isInit && UiInputHelper::IsRightClick())
        BackFromGallery(get_Gallery());
}

Coroutine UiCgGallery::CoWaitOpen()
{
    // Still true from an earlier opening, so it is reset before the wait; otherwise Update would
    // take right clicks during it.
    _isInit = false;
    // Each yield hands control back, and the boot state is asked again on the next resume. The
    // settings are read only after this loop.
    while (get_Engine()->get_IsBooting())
        co_yield nullptr;
    StringList* categories = Settings(get_Engine())->get_TextureSetting()->CreateCgGalleryCategoryList();
    _categoryGridPage->Init(ToArray(categories), MakeDelegate<CategoryCallback, &UiCgGallery::OnChangeCategory>(this));
    _isInit = true;
}

void UiCgGallery::OnChangeCategory(CategoryGridPage* page)
{
    AdvSystemSaveData* systemSave = get_Engine()->get_SystemSaveData();
    // The list must be stored before the page is opened below, because CreateItem looks up its
    // index in it. Without a system save the list is built with null gallery data.
    _itemDataList = Settings(get_Engine())
                        ->get_TextureSetting()
                        ->CreateCgGalleryList(systemSave != nullptr ? systemSave->get_GalleryData() : nullptr,
                                              page->get_CurrentCategory());
    page->OpenCurrentCategory(_itemDataList->get_Count(), MakeDelegate<ItemCallback, &UiCgGallery::CreateItem>(this));
}

void UiCgGallery::CreateItem(RovedEngine::GameObject* item, int32_t index)
{
    // An item object without the expected component is left as it is.
    auto component = item->GetComponent<UiCgGalleryItem>();
    if (component.Get() == nullptr)
        return;
    component->Init(_itemDataList->get_Item(index),
                    MakeDelegate<UiCgGalleryItemCallback, &UiCgGallery::OnTapItem>(this));
}

void UiCgGallery::OnTapItem(UiCgGalleryItem* item)
{
    // Only the entry is passed on; the viewer itself hides the gallery and starts at the first
    // seen picture.
    _viewer->Open(item->get_Data());
}

void UiCgGallery::Describe(ClassBuilder<UiCgGallery>& c)
{
    using Self = UiCgGallery;
    c.Name("Zurad", "UiCgGallery")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/CgGallery")
        .RI2VAR_FIELD(_gallery, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_viewer, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_categoryGridPage, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_itemDataList, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isInit, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(get_Gallery)
        .RI2VAR_METHOD(OnOpen, kMethodPrivate)
        .RI2VAR_METHOD(OnClose, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(CoWaitOpen, kMethodPrivate)
        .RI2VAR_METHOD(OnChangeCategory)
        .RI2VAR_METHOD(CreateItem)
        .RI2VAR_METHOD(OnTapItem);
}

// ---- UiCgGalleryViewer ----

AdvEngine* UiCgGalleryViewer::get_Engine()
{
    return FindEngine(_engine);
}

RovedEngine::UI::ScrollRect* UiCgGalleryViewer::get_ScrollRect()
{
    // Once found, the scroll rect is returned right away, so the content is settled only on the
    // first lookup.
    if (ToolKit::Exists(_scrollRect))
        return _scrollRect;
    _scrollRect = get_gameObject()->GetComponent<RovedEngine::UI::ScrollRect>().Get();
    if (_scrollRect == nullptr)
    {
        _scrollRect = get_gameObject()->AddComponent<RovedEngine::UI::ScrollRect>();
        _scrollRect->set_movementType(RovedEngine::UI::ScrollRect::MovementType::Clamped);
    }
    // Content assigned in the scene is kept; the picture's own transform is just the fallback.
    if (!ToolKit::Exists(_scrollRect->get_content()) && ToolKit::Exists(_texture))
        _scrollRect->set_content(As<RovedEngine::RectTransform>(_texture->get_transform()));
    return _scrollRect;
}

void UiCgGalleryViewer::Awake()
{
    // Subscribed here and not in Open, so that opening the viewer repeatedly does not add further
    // listeners.
    if (ToolKit::Exists(_texture))
        _texture->get_OnLoaded()->AddListener(
            MakeDelegate<RovedEngine::EventCallback, &UiCgGalleryViewer::OnLoadEnd>(this));
}

void UiCgGalleryViewer::Open(AdvCgGalleryData* data)
{
    // This lookup also fills the cached gallery reference that OnClose needs for WakeUp.
    if (UiGallery* gallery = get_Gallery())
        gallery->Sleep();
    CallVirtual<&UiView::Open>(this);
    _data = data;
    _currentIndex = 0;
    // The resting position has to be recorded before LoadCurrent, which moves the content to it
    // for every picture.
    RovedEngine::RectTransform* content = get_ScrollRect()->get_content();
    if (ToolKit::Exists(content))
        _startContentPosition = content->get_localPosition();
    LoadCurrent();
}

void UiCgGalleryViewer::LoadCurrent()
{
    // Taps and scrolling are off from here until OnLoadEnd, so a picture cannot be skipped or
    // dragged while it loads.
    _isEnableClick = false;
    _isLoadEnd = false;
    RovedEngine::UI::ScrollRect* scroll = get_ScrollRect();
    scroll->set_enabled(false);
    if (ToolKit::Exists(scroll->get_content()))
        scroll->get_content()->set_localPosition(_startContentPosition);
    // The index counts seen pictures, not all pictures of the entry. Without a row no load is
    // started here and taps stay off, but a right click still leaves through Update.
    AdvTextureSettingData* row = _data->GetDataOpened(_currentIndex);
    if (row == nullptr)
        return;
    GraphicInfoList* graphic = Settings(get_Engine())->get_TextureSetting()->LabelToGraphic(row->get_Key());
    _texture->LoadGraphic(graphic->get_Main());
}

void UiCgGalleryViewer::OnLoadEnd()
{
    // A tap has to begin with a new press after the load, so the flag stays false here and
    // OnPointerDown raises it.
    _isEnableClick = false;
    _isLoadEnd = true;
    get_ScrollRect()->set_enabled(true);
}

void UiCgGalleryViewer::OnPointerDown(RovedEngine::UI::PointerEventData*)
{
    // A press arms the tap, a drag disarms it and the click carries it out. Presses during loading
    // do not arm it.
    if (_isLoadEnd)
        _isEnableClick = true;
}

void UiCgGalleryViewer::OnBeginDrag(RovedEngine::UI::PointerEventData*)
{
    // A drag moves the picture, and a click reported at its end must not turn to the next one.
    _isEnableClick = false;
}

void UiCgGalleryViewer::OnPointerClick(RovedEngine::UI::PointerEventData*)
{
    OnTap();
}

void UiCgGalleryViewer::OnTap()
{
    if (!_isEnableClick)
        return;
    // With 3 seen pictures, taps at index 0 and 1 load 1 and 2; the tap at 2 makes the index 3,
    // which is past the end and goes back.
    ++_currentIndex;
    if (_currentIndex < _data->get_NumOpen())
        LoadCurrent();
    else
        CallVirtual<&UiView::Back>(this);
}

void UiCgGalleryViewer::OnClose()
{
    // Puts a scrolled picture back to rest. Open records the position anew each time, so without
    // this the scrolled place would become the next starting point.
    RovedEngine::RectTransform* content = get_ScrollRect()->get_content();
    if (ToolKit::Exists(content))
        content->set_localPosition(_startContentPosition);
    _texture->ClearFile();
    // Undoes the Sleep from Open; without it the gallery would stay hidden after the viewer
    // closes.
    if (UiGallery* gallery = get_Gallery())
        gallery->WakeUp();
}

void UiCgGalleryViewer::Update()
{
    if (UiInputHelper::IsRightClick())
        CallVirtual<&UiView::Back>(this);
}

// The three pointer interfaces are declared along with their handlers. Open is picked by its
// signature because UiView has an Open of its own.
void UiCgGalleryViewer::Describe(ClassBuilder<UiCgGalleryViewer>& c)
{
    using Self = UiCgGalleryViewer;
    c.Name("Zurad", "UiCgGalleryViewer")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/CgGalleryViewer")
        .Implements<RovedEngine::UI::IPointerDownHandler>()
        .Implements<RovedEngine::UI::IBeginDragHandler>()
        .Implements<RovedEngine::UI::IPointerClickHandler>()
        .RI2VAR_FIELD(_gallery, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_texture, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_scrollRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_startContentPosition, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isEnableClick, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isLoadEnd, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_currentIndex, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(get_Gallery)
        .RI2VAR_METHOD(get_ScrollRect)
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_OVERLOAD(Open, void(AdvCgGalleryData*))
        .RI2VAR_METHOD(LoadCurrent)
        .RI2VAR_METHOD(OnLoadEnd)
        .RI2VAR_METHOD(OnPointerDown)
        .RI2VAR_METHOD(OnBeginDrag)
        .RI2VAR_METHOD(OnPointerClick)
        .RI2VAR_METHOD(OnTap)
        .RI2VAR_METHOD(OnClose, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- UiSceneGalleryItem ----

void UiSceneGalleryItem::Init(AdvSceneGallerySettingData* data, UiSceneGalleryItemCallback* onTap,
                              AdvSystemSaveData* systemSave)
{
    _data = data;
    _onTap = onTap;
    WireButton(this);
    // Without a system save the scene counts as locked, and the null test comes first so that the
    // gallery record is not read.
    const bool open =
        systemSave != nullptr && systemSave->get_GalleryData()->CheckSceneLabel(data->get_ScenarioLabel());
    SetInteractable(this, open);
    if (open)
        ShowThumbnail(_texture, data->get_ThumbnailPath());
    else
        HideThumbnail(_texture);
    // A locked scene does not give away its title. The text is handled apart from the thumbnail,
    // so an item may have just one of them.
    if (ToolKit::Exists(_title))
        _title->set_text(open ? data->get_Title() : StringEmpty());
}

void UiSceneGalleryItem::OnClick()
{
    if (_onTap != nullptr)
        _onTap->Invoke(this);
}

void UiSceneGalleryItem::Describe(ClassBuilder<UiSceneGalleryItem>& c)
{
    using Self = UiSceneGalleryItem;
    c.Name("Zurad", "UiSceneGalleryItem")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SceneGalleryItem")
        .RI2VAR_FIELD(_texture, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onTap, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Data)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnClick);
}

// ---- UiSceneGallery ----

AdvEngine* UiSceneGallery::get_Engine()
{
    return FindEngine(_engine);
}

void UiSceneGallery::OnOpen()
{
    // Items left from before are removed at once, so they are not on show while the coroutine
    // waits for the engine.
    _categoryGridPage->Clear();
    CallVirtual<&UiView::PlayViewBgm>(this);
    StartCoroutine(CoWaitOpen());
}

void UiSceneGallery::OnClose()
{
    _categoryGridPage->Clear();
}

void UiSceneGallery::Update()
{
    if (_isInit && UiInputHelper::IsRightClick())
        BackFromGallery(get_Gallery());
}

Coroutine UiSceneGallery::CoWaitOpen()
{
    // As in the CG gallery, a true value left by an earlier opening must not let right clicks
    // through during the wait.
    _isInit = false;
    while (get_Engine()->get_IsBooting())
        co_yield nullptr;
    StringList* categories = Settings(get_Engine())->get_SceneGallerySetting()->CreateCategoryList();
    _categoryGridPage->Init(ToArray(categories),
                            MakeDelegate<CategoryCallback, &UiSceneGallery::OnChangeCategory>(this));
    _isInit = true;
}

void UiSceneGallery::OnChangeCategory(CategoryGridPage* page)
{
    // No save data goes in here, unlike in the CG gallery: the list comes from the category alone,
    // and each item finds out in Init whether its scene is open.
    _itemDataList = Settings(get_Engine())->get_SceneGallerySetting()->CreateGalleryList(page->get_CurrentCategory());
    page->OpenCurrentCategory(_itemDataList->get_Count(),
                              MakeDelegate<ItemCallback, &UiSceneGallery::CreateItem>(this));
}

void UiSceneGallery::CreateItem(RovedEngine::GameObject* item, int32_t index)
{
    auto component = item->GetComponent<UiSceneGalleryItem>();
    if (component.Get() == nullptr)
        return;
    // The save data is asked for with each item and may be null, which Init shows as a locked
    // scene.
    component->Init(_itemDataList->get_Item(index),
                    MakeDelegate<UiSceneGalleryItemCallback, &UiSceneGallery::OnTapItem>(this),
                    get_Engine()->get_SystemSaveData());
}

void UiSceneGallery::OnTapItem(UiSceneGalleryItem* item)
{
    // The virtual call reaches UiGallery's own Close, which closes this tab before the gallery, so
    // both are done before the main game is told to replay.
    if (UiGallery* gallery = get_Gallery())
        CallVirtual<&UiView::Close>(gallery);
    // The main game replays the scene and opens the gallery again at its end.
    if (ToolKit::Exists(_mainGame))
        _mainGame->OpenSceneGallery(item->get_Data()->get_ScenarioLabel());
    else
        RovedEngine::Debug::LogErrorWithContext(Str("UiSceneGallery: no main game screen is set"), this);
}

// The grid, gallery, main game and engine references can be set in the scene; the list and the
// ready flag exist only at run time.
void UiSceneGallery::Describe(ClassBuilder<UiSceneGallery>& c)
{
    using Self = UiSceneGallery;
    c.Name("Zurad", "UiSceneGallery")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SceneGallery")
        .RI2VAR_FIELD(_categoryGridPage, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_gallery, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_mainGame, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isInit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_itemDataList, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(get_Gallery)
        .RI2VAR_METHOD(OnOpen, kMethodPrivate)
        .RI2VAR_METHOD(OnClose, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(CoWaitOpen, kMethodPrivate)
        .RI2VAR_METHOD(OnChangeCategory)
        .RI2VAR_METHOD(CreateItem)
        .RI2VAR_METHOD(OnTapItem);
}
} // namespace Zurad

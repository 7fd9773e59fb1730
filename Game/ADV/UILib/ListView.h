#pragma once

// Scrolling lists and paged grids of the template screens:
//   - ListView fills a scroll view's content with items made from a prefab, lays
//     them out with the content's align group, switches scrolling off and
//     centres the content when everything fits, and shows "more" arrows;
//   - GridPages shows a long list page by page in a grid, with one page button
//     per page in an indexed toggle group;
//   - CategoryGridPage adds category tabs above a GridPages;
//   - ToggledGroupIndexed keeps exactly one of its toggles on and reports its index.

#include "Game/ADV/AdvText.h"
#include "Game/ADV/UILib/UiLayout.h"
#include "Managed/Engine/PersistentEvent.h"
#include "Managed/Engine/Sprite.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/Layout/LayoutGroups.h"

namespace Zurad
{
using ToggleList = System::Collections::Generic::List<RovedEngine::UI::Toggle*>;

struct ToggledGroupIndexed;

struct ToggledGroupIndexedEvent : RovedEngine::PersistentEvent1<int32_t>
{
    void Ctor() { RovedEngine::PersistentEvent1<int32_t>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<ToggledGroupIndexedEvent>& c);
};

struct ToggledGroupIndexed : RovedEngine::MonoBehaviour
{
    ToggleList* _toggles;
    int32_t _firstIndex;
    bool _isSilentFirstIndex;
    bool _disableSelected;
    bool _isLoop;
    RovedEngine::UI::Button* _button1; // previous
    RovedEngine::UI::Button* _button2; // next
    RovedEngine::UI::Button* _button3; // first
    RovedEngine::UI::Button* _button4; // last
    int32_t _currentIndex;
    ToggledGroupIndexedEvent* _onValueChanged;
    bool _isChanging;

    void Ctor();
    void Start();

    void SetIndex(int32_t index);
    void Add(RovedEngine::UI::Toggle* toggle);
    void ClearToggles() { _toggles->Clear(); }
    void SetActiveButtons(bool active);
    void Prev();
    void Next();
    void First();
    void Last();
    // A toggle's value changed: its index becomes the selection.
    void OnToggleChanged(RovedEngine::UI::Toggle* toggle);

    int32_t get_Count() { return _toggles->get_Count(); }
    ToggleList* get_Toggles() { return _toggles; }
    int32_t get_CurrentIndex() { return _currentIndex; }
    ToggledGroupIndexedEvent* get_OnValueChanged() { return _onValueChanged; }
    void set_IsLoop(bool value) { _isLoop = value; }
    void set_FirstIndex(int32_t value) { _firstIndex = value; }
    void set_IsSilentFirstIndex(bool value) { _isSilentFirstIndex = value; }

    static void Describe(ri2var::ClassBuilder<ToggledGroupIndexed>& c);

    // One toggle's subscription: the group and the toggle it stands for.
    struct ToggleLink : System::Object
    {
        ToggledGroupIndexed* owner;
        RovedEngine::UI::Toggle* toggle;
        void Invoke(bool) { owner->OnToggleChanged(toggle); }
        static void Describe(ri2var::ClassBuilder<ToggleLink>& c);
    };

private:
    void Subscribe(RovedEngine::UI::Toggle* toggle);
};

struct ListView : RovedEngine::MonoBehaviour
{
    static constexpr const char kNoAlignGroupMessage[] = "ListView: the list's content has no AlignGroup.";

    int32_t _scrollType; // 0 horizontal, 1 vertical
    RovedEngine::GameObject* _itemPrefab;
    RovedEngine::RectTransform* _content;
    bool _disableScrollWhenFits;
    bool _centerContent;
    AlignGroup* _layoutGroup;
    RovedEngine::UI::ScrollRect* _scrollRect;
    RovedEngine::RectTransform* _viewRect;
    RovedEngine::GameObject* _startArrow;
    RovedEngine::GameObject* _endArrow;
    GameObjectList* _items;

    void Ctor();

    RovedEngine::GameObject* get_ItemPrefab() { return _itemPrefab; }
    void set_ItemPrefab(RovedEngine::GameObject* value) { _itemPrefab = value; }
    RovedEngine::GameObject* get_StartArrow() { return _startArrow; }
    void set_StartArrow(RovedEngine::GameObject* value) { _startArrow = value; }
    RovedEngine::GameObject* get_EndArrow() { return _endArrow; }
    void set_EndArrow(RovedEngine::GameObject* value) { _endArrow = value; }
    void set_ScrollType(int32_t value) { _scrollType = value; }
    void set_CenterContent(bool value) { _centerContent = value; }
    GameObjectList* get_Items() { return _items; }
    ri2var::Ref<RovedEngine::UI::ScrollRect> get_ScrollRect();
    RovedEngine::RectTransform* get_Content();
    RovedEngine::RectTransform* get_ViewRect();
    AlignGroup* get_LayoutGroup();

    void CreateItems(int32_t count, ItemCallback* callback);
    void ClearItems();
    void AddItems(GameObjectList* objects);
    void Reposition();
    bool IsContentInside();
    void Update();

    static void Describe(ri2var::ClassBuilder<ListView>& c);
};

struct GridPages : RovedEngine::MonoBehaviour
{
    RovedEngine::UI::GridLayoutGroup* _grid;
    RovedEngine::GameObject* _itemPrefab;
    ToggledGroupIndexed* _pageToggles;
    AlignGroup* _pageButtonGroup;
    RovedEngine::GameObject* _pageButtonPrefab;
    RovedEngine::RectTransform* _rectTransform;
    int32_t _maxItemPerPage;
    int32_t _itemCount;
    int32_t _currentPage;
    GameObjectList* _items;
    ItemCallback* _onCreateItem;
    bool _isSubscribed;
    bool _isCreating;

    void Ctor();

    void Init(int32_t count, ItemCallback* callback);
    void CreateItems(int32_t page);
    void ClearItems();
    void Next();
    void Prev();
    int32_t get_MaxItemPerPage();
    int32_t get_MaxPage();
    int32_t get_NextPageIndex();
    int32_t get_PrevPageIndex();
    int32_t get_CurrentPage() { return _currentPage; }
    GameObjectList* get_Items() { return _items; }
    RovedEngine::RectTransform* get_RectTransform();
    static int32_t CountCells(float cell, float size, float spacing);

    void set_Grid(RovedEngine::UI::GridLayoutGroup* value) { _grid = value; }
    void set_ItemPrefab(RovedEngine::GameObject* value) { _itemPrefab = value; }
    void set_PageToggles(ToggledGroupIndexed* value) { _pageToggles = value; }
    void set_PageButtonGroup(AlignGroup* value) { _pageButtonGroup = value; }
    void set_PageButtonPrefab(RovedEngine::GameObject* value) { _pageButtonPrefab = value; }

    static void Describe(ri2var::ClassBuilder<GridPages>& c);
};

struct CategoryGridPage;
using CategoryCallback = System::Action<CategoryGridPage*>;

struct CategoryGridPage : RovedEngine::MonoBehaviour
{
    GridPages* _gridPages;
    ToggledGroupIndexed* _categoryToggles;
    AlignGroup* _categoryButtonGroup;
    RovedEngine::GameObject* _categoryButtonPrefab;
    System::Collections::Generic::List<RovedEngine::Sprite*>* _categoryIcons;
    ri2var::Array<String*>* _categories;
    CategoryCallback* _onChangeCategory;
    bool _isSubscribed;

    void Ctor();

    void Init(ri2var::Array<String*>* categories, CategoryCallback* callback);
    void CreateCategoryButton(RovedEngine::GameObject* button, int32_t index);
    void OpenCurrentCategory(int32_t count, ItemCallback* callback);
    String* get_CurrentCategory();
    void Clear();
    void OnCategoryChanged(int32_t index);

    void set_GridPages(GridPages* value) { _gridPages = value; }
    void set_CategoryToggles(ToggledGroupIndexed* value) { _categoryToggles = value; }
    void set_CategoryButtonGroup(AlignGroup* value) { _categoryButtonGroup = value; }
    void set_CategoryButtonPrefab(RovedEngine::GameObject* value) { _categoryButtonPrefab = value; }

    static void Describe(ri2var::ClassBuilder<CategoryGridPage>& c);
};
} // namespace Zurad

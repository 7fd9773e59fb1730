/*
 * Declares list, paging and category components that share one selection type and the same item
 * callback type. A ToggledGroupIndexed holds the selected index, and both GridPages (for its
 * pages) and CategoryGridPage (for its tabs) keep a pointer to one. CategoryGridPage sits on top:
 * it holds a GridPages and hands itself to its change callback, which can then read the category
 * and open it with an item count. ListView stands apart and works on a scroll rect and an align
 * group. The inline setters just store their value, so changing one does not by itself rebuild,
 * reselect or lay out anything.
 */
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
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Sprites/Sprite.h"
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
    // The Ctor methods are plain functions and not C++ constructors, so the base one has to be
    // called by hand; without this line the event's base part would stay unconstructed.
    void Ctor() { RovedEngine::PersistentEvent1<int32_t>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<ToggledGroupIndexedEvent>& c);
};

struct ToggledGroupIndexed : RovedEngine::MonoBehaviour
{
    ToggleList* toggles;
    int32_t firstIndex;
    bool isSilentFirstIndex;
    bool disableSelected;
    bool isLoop;
    RovedEngine::UI::Button* button1; // previous
    RovedEngine::UI::Button* button2; // next
    RovedEngine::UI::Button* button3; // first
    RovedEngine::UI::Button* button4; // last
    int32_t currentIndex;
    ToggledGroupIndexedEvent* onValueChanged;
    bool isChanging;

    void Ctor();
    void Start();

    void SetIndex(int32_t index);
    void Add(RovedEngine::UI::Toggle* toggle);
    // Empties the list and does nothing else: the toggle objects are not destroyed and
    // currentIndex keeps its value. After a clear with index 3 selected, get_Count returns 0 while
    // get_CurrentIndex still returns 3, so code that refills the group should select an index
    // again.
    void ClearToggles() { toggles->Clear(); }
    void SetActiveButtons(bool active);
    void Prev();
    void Next();
    void First();
    void Last();
    // A toggle's value changed: its index becomes the selection.
    void OnToggleChanged(RovedEngine::UI::Toggle* toggle);

    int32_t get_Count() { return toggles->get_Count(); }
    // Hands out the group's own list, not a copy. A toggle put straight into it bypasses Add.
    ToggleList* get_Toggles() { return toggles; }
    int32_t get_CurrentIndex() { return currentIndex; }
    ToggledGroupIndexedEvent* get_OnValueChanged() { return onValueChanged; }
    void set_IsLoop(bool value) { isLoop = value; }
    // Stores the start index without moving the selection; currentIndex changes separately.
    void set_FirstIndex(int32_t value) { firstIndex = value; }
    void set_IsSilentFirstIndex(bool value) { isSilentFirstIndex = value; }

    static void Describe(ri2var::ClassBuilder<ToggledGroupIndexed>& c);

    // One toggle's subscription: the group and the toggle it stands for.
    struct ToggleLink : System::Object
    {
        // Both pointers are needed because the toggle's event passes along a bool and nothing
        // about its sender.
        ToggledGroupIndexed* owner;
        RovedEngine::UI::Toggle* toggle;
        // The bool is dropped, so a toggle going off arrives here just as one going on does.
        // OnToggleChanged has to read the toggle's own state to tell the two apart.
        void Invoke(bool) { owner->OnToggleChanged(toggle); }
        static void Describe(ri2var::ClassBuilder<ToggleLink>& c);
    };

private:
    void Subscribe(RovedEngine::UI::Toggle* toggle);
};

struct ListView : RovedEngine::MonoBehaviour
{
    static constexpr const char kNoAlignGroupMessage[] = "ListView: the list's content has no AlignGroup.";

    int32_t scrollType; // 0 horizontal, 1 vertical
    RovedEngine::GameObject* itemPrefab;
    RovedEngine::RectTransform* content;
    bool disableScrollWhenFits;
    bool centerContent;
    AlignGroup* layoutGroup;
    RovedEngine::UI::ScrollRect* scrollRect;
    RovedEngine::RectTransform* viewRect;
    RovedEngine::GameObject* startArrow;
    RovedEngine::GameObject* endArrow;
    GameObjectList* items;

    void Ctor();

    RovedEngine::GameObject* get_ItemPrefab() { return itemPrefab; }
    void set_ItemPrefab(RovedEngine::GameObject* value) { itemPrefab = value; }
    RovedEngine::GameObject* get_StartArrow() { return startArrow; }
    void set_StartArrow(RovedEngine::GameObject* value) { startArrow = value; }
    RovedEngine::GameObject* get_EndArrow() { return endArrow; }
    void set_EndArrow(RovedEngine::GameObject* value) { endArrow = value; }
    // Takes 0 or 1 as listed at the field, with no range check here. Items already laid out stay
    // where they are until the list is laid out again.
    void set_ScrollType(int32_t value) { scrollType = value; }
    void set_CenterContent(bool value) { centerContent = value; }
    // Returns the live list, so a caller that adds or removes entries changes the list view's own
    // record of its items.
    GameObjectList* get_Items() { return items; }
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
    RovedEngine::UI::GridLayoutGroup* grid;
    RovedEngine::GameObject* itemPrefab;
    ToggledGroupIndexed* pageToggles;
    AlignGroup* pageButtonGroup;
    RovedEngine::GameObject* pageButtonPrefab;
    RovedEngine::RectTransform* rectTransform;
    int32_t maxItemPerPage;
    int32_t itemCount;
    int32_t currentPage;
    GameObjectList* items;
    // Kept in a field because a page's items are made anew on each page change, long after Init
    // has returned.
    ItemCallback* onCreateItem;
    bool isSubscribed;
    bool isCreating;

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
    int32_t get_CurrentPage() { return currentPage; }
    GameObjectList* get_Items() { return items; }
    RovedEngine::RectTransform* get_RectTransform();
    // Static, so it has no page to read from: cell, size and spacing all come in as arguments, and
    // the same function can serve the width and the height of a grid.
    static int32_t CountCells(float cell, float size, float spacing);

    // The grid, prefabs, page toggles and button group are separate references that must agree
    // with one another; these setters store them without creating an item or a button.
    void set_Grid(RovedEngine::UI::GridLayoutGroup* value) { grid = value; }
    void set_ItemPrefab(RovedEngine::GameObject* value) { itemPrefab = value; }
    void set_PageToggles(ToggledGroupIndexed* value) { pageToggles = value; }
    void set_PageButtonGroup(AlignGroup* value) { pageButtonGroup = value; }
    void set_PageButtonPrefab(RovedEngine::GameObject* value) { pageButtonPrefab = value; }

    static void Describe(ri2var::ClassBuilder<GridPages>& c);
};

// Declared ahead of its definition because CategoryCallback names the type, and the struct in turn
// holds a CategoryCallback.
struct CategoryGridPage;
using CategoryCallback = System::Action<CategoryGridPage*>;

struct CategoryGridPage : RovedEngine::MonoBehaviour
{
    GridPages* gridPages;
    ToggledGroupIndexed* categoryToggles;
    AlignGroup* categoryButtonGroup;
    RovedEngine::GameObject* categoryButtonPrefab;
    System::Collections::Generic::List<RovedEngine::Sprite*>* categoryIcons;
    ri2var::Array<String*>* categories;
    // Receives the page itself and not an index. The receiver can ask get_CurrentCategory which
    // tab is open and then call OpenCurrentCategory with the item count and item callback for it.
    CategoryCallback* onChangeCategory;
    bool isSubscribed;

    void Ctor();

    void Init(ri2var::Array<String*>* categories, CategoryCallback* callback);
    void CreateCategoryButton(RovedEngine::GameObject* button, int32_t index);
    void OpenCurrentCategory(int32_t count, ItemCallback* callback);
    String* get_CurrentCategory();
    void Clear();
    void OnCategoryChanged(int32_t index);

    void set_GridPages(GridPages* value) { gridPages = value; }
    void set_CategoryToggles(ToggledGroupIndexed* value) { categoryToggles = value; }
    void set_CategoryButtonGroup(AlignGroup* value) { categoryButtonGroup = value; }
    void set_CategoryButtonPrefab(RovedEngine::GameObject* value) { categoryButtonPrefab = value; }

    static void Describe(ri2var::ClassBuilder<CategoryGridPage>& c);
};
} // namespace Zurad

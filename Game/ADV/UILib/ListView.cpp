#include "Game/ADV/UILib/ListView.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"

#include <algorithm>

using namespace ri2var;
using RovedEngine::GameObject;
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using RovedEngine::UI::Toggle;

namespace Zurad
{
// ---- ToggledGroupIndexed ----

void ToggledGroupIndexedEvent::Describe(ClassBuilder<ToggledGroupIndexedEvent>& c)
{
    c.Name("Zurad", "ToggledGroupIndexedEvent").Parent<RovedEngine::PersistentEvent1<int32_t>>().Serializable();
}

void ToggledGroupIndexed::ToggleLink::Describe(ClassBuilder<ToggleLink>& c)
{
    using Self = ToggleLink;
    c.Name("Zurad", "ToggledGroupIndexed/ToggleLink").RI2VAR_FIELD(owner).RI2VAR_FIELD(toggle).RI2VAR_METHOD(Invoke);
}

void ToggledGroupIndexed::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _toggles = New<ToggleList>();
    _isSilentFirstIndex = true;
    _disableSelected = true;
    _isLoop = true;
    _currentIndex = -1;
    _onValueChanged = New<ToggledGroupIndexedEvent>();
}

void ToggledGroupIndexed::Subscribe(Toggle* toggle)
{
    auto* link = New<ToggleLink>();
    link->owner = this;
    link->toggle = toggle;
    toggle->onValueChanged->AddListener(MakeDelegate<RovedEngine::EventCallbackN<bool>, &ToggleLink::Invoke>(link));
}

void ToggledGroupIndexed::Start()
{
    for (Toggle* toggle : *_toggles)
        Subscribe(toggle);
    if (_isSilentFirstIndex)
        _currentIndex = _firstIndex;
    SetIndex(_firstIndex);
    auto wire = [&](RovedEngine::UI::Button* button, auto move) {
        if (ToolKit::Exists(button))
            button->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, decltype(move)::value>(this));
    };
    wire(_button1, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::Prev>{});
    wire(_button2, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::Next>{});
    wire(_button3, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::First>{});
    wire(_button4, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::Last>{});
}

void ToggledGroupIndexed::SetIndex(int32_t index)
{
    const int32_t count = _toggles->get_Count();
    if (index >= count)
        return;
    // The toggles' own notifications would select the toggle being switched off
    // again: they are not listened to while the group sets them.
    const bool wasChanging = _isChanging;
    _isChanging = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Toggle* toggle = _toggles->get_Item(i);
        toggle->set_isOn(i == index);
        if (_disableSelected)
            toggle->set_interactable(i != index);
    }
    _isChanging = wasChanging;
    if (index != _currentIndex)
    {
        _currentIndex = index;
        _onValueChanged->Invoke(index);
    }
}

void ToggledGroupIndexed::OnToggleChanged(Toggle* toggle)
{
    if (_isChanging)
        return;
    _isChanging = true;
    SetIndex(_toggles->IndexOf(toggle));
    _isChanging = false;
}

void ToggledGroupIndexed::Add(Toggle* toggle)
{
    _toggles->Add(toggle);
    Subscribe(toggle);
}

void ToggledGroupIndexed::SetActiveButtons(bool active)
{
    for (RovedEngine::UI::Button* button : {_button1, _button2, _button3, _button4})
        if (ToolKit::Exists(button))
            button->get_gameObject()->SetActive(active);
}

void ToggledGroupIndexed::Prev()
{
    const int32_t count = _toggles->get_Count();
    if (count == 0)
        return;
    SetIndex(_currentIndex <= 0 ? (_isLoop ? count - 1 : 0) : _currentIndex - 1);
}

void ToggledGroupIndexed::Next()
{
    const int32_t count = _toggles->get_Count();
    if (count == 0)
        return;
    int32_t index = _currentIndex + 1;
    if (index >= count)
        index = _isLoop ? 0 : count - 1;
    SetIndex(index);
}

void ToggledGroupIndexed::First()
{
    if (_toggles->get_Count() > 0)
        SetIndex(0);
}

void ToggledGroupIndexed::Last()
{
    if (_toggles->get_Count() > 0)
        SetIndex(_toggles->get_Count() - 1);
}

void ToggledGroupIndexed::Describe(ClassBuilder<ToggledGroupIndexed>& c)
{
    using Self = ToggledGroupIndexed;
    c.Name("Zurad", "ToggledGroupIndexed")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/ToggledGroupIndexd")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_toggles, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_firstIndex, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isSilentFirstIndex, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_disableSelected, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isLoop, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button4, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_currentIndex, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onValueChanged, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isChanging, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(SetIndex)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(ClearToggles)
        .RI2VAR_METHOD(SetActiveButtons)
        .RI2VAR_METHOD(Prev)
        .RI2VAR_METHOD(Next)
        .RI2VAR_METHOD(First)
        .RI2VAR_METHOD(Last)
        .RI2VAR_METHOD(OnToggleChanged)
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Toggles)
        .RI2VAR_METHOD(get_CurrentIndex)
        .RI2VAR_METHOD(get_OnValueChanged);
}

// ---- ListView ----

void ListView::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _disableScrollWhenFits = true;
    _items = New<GameObjectList>();
}

ri2var::Ref<RovedEngine::UI::ScrollRect> ListView::get_ScrollRect()
{
    if (_scrollRect == nullptr)
        _scrollRect = get_gameObject()->GetComponent<RovedEngine::UI::ScrollRect>();
    return _scrollRect;
}

RectTransform* ListView::get_Content()
{
    if (_content == nullptr)
        _content = get_ScrollRect()->get_content();
    return _content;
}

RectTransform* ListView::get_ViewRect()
{
    if (_viewRect == nullptr)
        _viewRect = get_gameObject()->GetComponent<RectTransform>();
    return _viewRect;
}

AlignGroup* ListView::get_LayoutGroup()
{
    if (!ToolKit::Exists(_layoutGroup))
    {
        _layoutGroup = get_Content()->get_gameObject()->GetComponent<AlignGroup>();
        if (!ToolKit::Exists(_layoutGroup))
            RovedEngine::Debug::LogError(Str(kNoAlignGroupMessage));
    }
    return _layoutGroup;
}

void ListView::CreateItems(int32_t count, ItemCallback* callback)
{
    ClearItems();
    for (int32_t i = 0; i < count; ++i)
    {
        GameObject* item = ToolKit::AddChildPrefab(get_Content(), _itemPrefab);
        _items->Add(item);
        if (callback != nullptr)
            callback->Invoke(item, i);
    }
    Reposition();
}

void ListView::ClearItems()
{
    _items->Clear();
    ToolKit::DestroyChildren(get_Content());
    get_ScrollRect()->set_velocity(Vector2{0, 0});
}

void ListView::AddItems(GameObjectList* objects)
{
    for (GameObject* item : *objects)
        ToolKit::AddChild(get_Content(), item);
}

void ListView::Reposition()
{
    RovedEngine::UI::ScrollRect* scroll = get_ScrollRect();
    RectTransform* content = get_Content();
    content->set_anchoredPosition(Vector2{0, 0});
    scroll->set_velocity(Vector2{0, 0});
    CallVirtual<&AlignGroup::Reposition>(get_LayoutGroup());
    const bool inside = IsContentInside() && _disableScrollWhenFits;
    if (_scrollType == 0)
    {
        scroll->set_horizontal(!inside);
        scroll->set_vertical(false);
        if (_centerContent)
        {
            if (inside)
                content->set_anchoredPosition(
                    Vector2{(get_ViewRect()->get_sizeDelta().x - content->get_sizeDelta().x) * 0.5f, 0});
            else
                scroll->set_horizontalNormalizedPosition(0.5f);
        }
    }
    else if (_scrollType == 1)
    {
        scroll->set_horizontal(false);
        scroll->set_vertical(!inside);
        if (_centerContent)
        {
            if (inside)
                content->set_anchoredPosition(
                    Vector2{0, (get_ViewRect()->get_sizeDelta().y - content->get_sizeDelta().y) * -0.5f});
            else
                scroll->set_verticalNormalizedPosition(0.5f);
        }
    }
    scroll->set_enabled(!inside);
}

bool ListView::IsContentInside()
{
    if (_scrollType == 0)
        return get_Content()->get_rect().width <= get_ViewRect()->get_rect().width;
    if (_scrollType == 1)
        return get_Content()->get_rect().height <= get_ViewRect()->get_rect().height;
    return false;
}

void ListView::Update()
{
    auto show = [](GameObject* arrow, bool active) {
        if (ToolKit::Exists(arrow) && arrow->get_activeSelf() != active)
            arrow->SetActive(active);
    };
    if (IsContentInside())
    {
        show(_startArrow, false);
        show(_endArrow, false);
        return;
    }
    if (_scrollType == 1)
    {
        const float v = get_ScrollRect()->get_verticalNormalizedPosition();
        show(_startArrow, v < 1.0f);
        show(_endArrow, v > 0.0f);
    }
    else if (_scrollType == 0)
    {
        const float h = get_ScrollRect()->get_horizontalNormalizedPosition();
        show(_startArrow, h > 0.0f);
        show(_endArrow, h < 1.0f);
    }
}

void ListView::Describe(ClassBuilder<ListView>& c)
{
    using Self = ListView;
    c.Name("Zurad", "ListView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/ListView")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_scrollType, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_itemPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_content, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_disableScrollWhenFits, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_centerContent, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_layoutGroup, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_scrollRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_viewRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_startArrow, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_endArrow, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_items, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ItemPrefab)
        .RI2VAR_METHOD(set_ItemPrefab)
        .RI2VAR_METHOD(get_StartArrow)
        .RI2VAR_METHOD(set_StartArrow)
        .RI2VAR_METHOD(get_EndArrow)
        .RI2VAR_METHOD(set_EndArrow)
        .RI2VAR_METHOD(get_Items)
        .RI2VAR_METHOD(CreateItems)
        .RI2VAR_METHOD(ClearItems)
        .RI2VAR_METHOD(AddItems)
        .RI2VAR_METHOD(Reposition)
        .RI2VAR_METHOD(IsContentInside)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- GridPages ----

void GridPages::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _maxItemPerPage = -1;
    _items = New<GameObjectList>();
}

RectTransform* GridPages::get_RectTransform()
{
    if (!ToolKit::Exists(_rectTransform))
        _rectTransform = get_gameObject()->GetComponent<RectTransform>();
    return _rectTransform;
}

int32_t GridPages::CountCells(float cell, float size, float spacing)
{
    int32_t count = 0;
    while (float(count + 1) * cell + float(count) * spacing <= size)
        ++count;
    return count;
}

int32_t GridPages::get_MaxItemPerPage()
{
    if (_maxItemPerPage >= 0)
        return _maxItemPerPage;
    const RovedEngine::Rect area = get_RectTransform()->get_rect();
    const Vector2 cell = _grid->get_cellSize();
    const Vector2 spacing = _grid->get_spacing();
    int32_t columns = cell.x > 0 ? CountCells(cell.x, area.width, spacing.x) : 0;
    int32_t rows = cell.y > 0 ? CountCells(cell.y, area.height, spacing.y) : 0;
    using Constraint = RovedEngine::UI::GridLayoutGroup::Constraint;
    if (_grid->get_constraint() == Constraint::FixedColumnCount)
        columns = std::min(columns, _grid->get_constraintCount());
    else if (_grid->get_constraint() == Constraint::FixedRowCount)
        rows = std::min(rows, _grid->get_constraintCount());
    _maxItemPerPage = columns * rows;
    return _maxItemPerPage;
}

int32_t GridPages::get_MaxPage()
{
    const int32_t perPage = get_MaxItemPerPage();
    return perPage == 0 ? 0 : (_itemCount - 1) / perPage;
}

int32_t GridPages::get_NextPageIndex()
{
    return std::min(_currentPage + 1, get_MaxPage());
}

int32_t GridPages::get_PrevPageIndex()
{
    return std::max(_currentPage - 1, 0);
}

void GridPages::Next()
{
    if (get_NextPageIndex() != _currentPage)
        CreateItems(get_NextPageIndex());
}

void GridPages::Prev()
{
    if (get_PrevPageIndex() != _currentPage)
        CreateItems(get_PrevPageIndex());
}

void GridPages::Init(int32_t count, ItemCallback* callback)
{
    _itemCount = count;
    _onCreateItem = callback;
    if (!ToolKit::Exists(_pageToggles))
        return;
    _pageToggles->ClearToggles();
    _pageButtonGroup->DestroyAllChildren();
    bool show = false;
    if (get_MaxPage() >= 1)
    {
        GameObjectList* buttons = _pageButtonGroup->AddChildrenFromPrefab(get_MaxPage() + 1, _pageButtonPrefab, nullptr);
        for (GameObject* button : *buttons)
            _pageToggles->Add(button->GetComponent<Toggle>());
        // Once: every further subscription would build each page once more per Init.
        if (!_isSubscribed)
        {
            _pageToggles->get_OnValueChanged()->AddListener(
                MakeDelegate<RovedEngine::EventCallbackN<int32_t>, &GridPages::CreateItems>(this));
            _isSubscribed = true;
        }
        _pageToggles->SetIndex(0);
        show = true;
    }
    _pageToggles->SetActiveButtons(show);
}

void GridPages::CreateItems(int32_t page)
{
    // Selecting the page's button calls back here for the same page: that page is
    // built once, by the outer call.
    if (_isCreating)
        return;
    _isCreating = true;
    _currentPage = page;
    if (ToolKit::Exists(_pageToggles))
        _pageToggles->SetIndex(page);
    _isCreating = false;
    ClearItems();
    const int32_t perPage = get_MaxItemPerPage();
    for (int32_t i = 0; i < perPage && page * perPage + i < _itemCount; ++i)
    {
        GameObject* item = ToolKit::AddChildPrefab(_grid->get_transform(), _itemPrefab);
        _items->Add(item);
        if (_onCreateItem != nullptr)
            _onCreateItem->Invoke(item, page * perPage + i);
    }
}

void GridPages::ClearItems()
{
    // The items of the page shown only: a rebuilt page starts an empty list.
    _items->Clear();
    ToolKit::DestroyChildren(_grid->get_transform());
}

void GridPages::Describe(ClassBuilder<GridPages>& c)
{
    using Self = GridPages;
    c.Name("Zurad", "GridPages")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/GridPages")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_grid, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_itemPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_pageToggles, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_pageButtonGroup, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_pageButtonPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_maxItemPerPage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_itemCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_currentPage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_items, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onCreateItem, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isSubscribed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isCreating, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(CreateItems)
        .RI2VAR_METHOD(ClearItems)
        .RI2VAR_METHOD(Next)
        .RI2VAR_METHOD(Prev)
        .RI2VAR_METHOD(get_MaxItemPerPage)
        .RI2VAR_METHOD(get_MaxPage)
        .RI2VAR_METHOD(get_NextPageIndex)
        .RI2VAR_METHOD(get_PrevPageIndex)
        .RI2VAR_METHOD(get_CurrentPage)
        .RI2VAR_METHOD(get_Items)
        .RI2VAR_METHOD(CountCells);
}

// ---- CategoryGridPage ----

void CategoryGridPage::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _categoryIcons = New<System::Collections::Generic::List<RovedEngine::Sprite*>>();
}

void CategoryGridPage::Init(Array<String*>* categories, CategoryCallback* callback)
{
    _categories = categories;
    _onChangeCategory = callback;
    _categoryToggles->ClearToggles();
    _categoryButtonGroup->DestroyAllChildren();
    const int32_t count = categories != nullptr ? categories->get_Length() : 0;
    if (count > 1)
    {
        GameObjectList* buttons = _categoryButtonGroup->AddChildrenFromPrefab(
            count, _categoryButtonPrefab, MakeDelegate<ItemCallback, &CategoryGridPage::CreateCategoryButton>(this));
        for (GameObject* button : *buttons)
            _categoryToggles->Add(button->GetComponent<Toggle>());
        _categoryToggles->SetIndex(0);
    }
    // Once: the handler calls whichever callback the latest Init gave.
    if (!_isSubscribed)
    {
        _categoryToggles->get_OnValueChanged()->AddListener(
            MakeDelegate<RovedEngine::EventCallbackN<int32_t>, &CategoryGridPage::OnCategoryChanged>(this));
        _isSubscribed = true;
    }
    if (callback != nullptr)
        callback->Invoke(this);
}

void CategoryGridPage::OnCategoryChanged(int32_t)
{
    if (_onChangeCategory != nullptr)
        _onChangeCategory->Invoke(this);
}

void CategoryGridPage::CreateCategoryButton(GameObject* button, int32_t index)
{
    auto text = button->GetComponentInChildren<RovedEngine::UI::Text>();
    if (text.Get() != nullptr && _categories != nullptr && index >= 0 && index < _categories->get_Length())
        text->set_text(_categories->Data()[index]);
    auto image = button->GetComponentInChildren<RovedEngine::UI::Image>();
    if (image.Get() != nullptr && index >= 0 && index < _categoryIcons->get_Count())
        image->set_sprite(_categoryIcons->get_Item(index));
}

String* CategoryGridPage::get_CurrentCategory()
{
    // A negative index (no category chosen yet) reads as no category.
    const int32_t index = _categoryToggles->get_CurrentIndex();
    if (_categories == nullptr || index < 0 || index >= _categories->get_Length())
        return StringEmpty();
    return _categories->Data()[index];
}

void CategoryGridPage::OpenCurrentCategory(int32_t count, ItemCallback* callback)
{
    _gridPages->Init(count, callback);
    _gridPages->CreateItems(0);
}

void CategoryGridPage::Clear()
{
    _categoryToggles->ClearToggles();
    _categoryButtonGroup->DestroyAllChildren();
    _gridPages->ClearItems();
}

void CategoryGridPage::Describe(ClassBuilder<CategoryGridPage>& c)
{
    using Self = CategoryGridPage;
    c.Name("Zurad", "CategoryGridPage")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/CategoryGirdPage")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_gridPages, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_categoryToggles, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_categoryButtonGroup, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_categoryButtonPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_categoryIcons, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_categories, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onChangeCategory, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isSubscribed, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(CreateCategoryButton)
        .RI2VAR_METHOD(OpenCurrentCategory)
        .RI2VAR_METHOD(get_CurrentCategory)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(OnCategoryChanged);
}
} // namespace Zurad

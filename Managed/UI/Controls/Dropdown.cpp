/*
 * Shows the chosen option as a caption and, on a click or submit, opens a list of rows copied from
 * a hidden template. Show checks the template once through PrepareTemplate, copies it, adds one
 * row per option and lays a transparent blocker under the list that closes it on a click
 * elsewhere. A toggled row goes to OnItemToggled, which turns its place among its siblings into an
 * index, calls set_value and then Hide. Hide fades the list out and a coroutine destroys it
 * afterwards. A non-null m_ListInstance means the list is open or still fading, and Show does
 * nothing during that time.
 */
#include "Managed/UI/Controls/Dropdown.h"

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"

namespace RovedEngine::UI
{
using namespace ri2var;

namespace
{
constexpr char kListName[] = "Dropdown List";
constexpr char kBlockerName[] = "Blocker";
// Rows are named by position and text, for example "Item 0: Option A".
constexpr char kItemPrefix[] = "Item ";
constexpr char kItemSeparator[] = ": ";

// The context object ties the log entry to the dropdown or template it is about.
void LogTemplateError(const char* message, Object* context)
{
    Debug::LogErrorWithContext(StringNew(message), context);
}
} // namespace

// ---- Nested types ----

void Dropdown::OptionData::Describe(ClassBuilder<OptionData>& c)
{
    using Self = OptionData;
    // The fields are private but marked SerializeField, so options entered at design time are
    // saved with the dropdown. Each attribute follows the field it belongs to, and the two have to
    // be moved together.
    c.Name("RovedEngine.UI", "Dropdown/OptionData")
        .Serializable()
        .RI2VAR_FIELD(m_Text, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Image, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(Sprite*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, Sprite*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(set_text)
        .RI2VAR_METHOD(get_image)
        .RI2VAR_METHOD(set_image);
}

// Wraps the option list in a serializable class of its own. The dropdown holds this wrapper, and
// set_options swaps only the list inside it.
void Dropdown::OptionDataList::Describe(ClassBuilder<OptionDataList>& c)
{
    using Self = OptionDataList;
    c.Name("RovedEngine.UI", "Dropdown/OptionDataList")
        .Serializable()
        .RI2VAR_FIELD(m_Options, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_options)
        .RI2VAR_METHOD(set_options);
}

// Carries one int, the index that set_value has just stored.
void Dropdown::DropdownEvent::Describe(ClassBuilder<DropdownEvent>& c)
{
    c.Name("RovedEngine.UI", "Dropdown/DropdownEvent").Parent<PersistentEvent1<int32_t>>().Serializable();
}

// Hovering selects the row, so the pointer and the keyboard move one and the same highlight.
// Without a current event system nothing happens.
void Dropdown::DropdownItem::OnPointerEnter(PointerEventData*)
{
    if (EventSystem* eventSystem = EventSystem::get_current(); eventSystem != nullptr)
        eventSystem->SetSelectedGameObject(get_gameObject());
}

// While the list is open the selection is on a row, so a cancel arrives here and not at the
// dropdown. The search upwards finds the owner because the list is parented beside the template,
// below the dropdown. If no dropdown is found, the event is ignored.
void Dropdown::DropdownItem::OnCancel(BaseEventData*)
{
    if (auto dropdown = GetComponentInParent<Dropdown>(); dropdown.Get() != nullptr)
        dropdown->Hide();
}

// The four references are serialized so that Instantiate carries them over and points them at the
// copy's own parts. AddItem depends on this when it fills a new row through m_Text, m_Image and
// m_Toggle.
void Dropdown::DropdownItem::Describe(ClassBuilder<DropdownItem>& c)
{
    using Self = DropdownItem;
    c.Name("RovedEngine.UI", "Dropdown/DropdownItem")
        .Parent<MonoBehaviour>()
        .Implements<IPointerEnterHandler>()
        .Implements<ICancelHandler>()
        .RI2VAR_FIELD(m_Text, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Image, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_RectTransform, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Toggle, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(set_text)
        .RI2VAR_METHOD(get_image)
        .RI2VAR_METHOD(set_image)
        .RI2VAR_METHOD(get_rectTransform)
        .RI2VAR_METHOD(set_rectTransform)
        .RI2VAR_METHOD(get_toggle)
        .RI2VAR_METHOD(set_toggle)
        .RI2VAR_VIRTUAL(OnPointerEnter)
        .RI2VAR_VIRTUAL(OnCancel);
}

// Exposes the small object that remembers which dropdown and which toggle a row's event belongs
// to.
void Dropdown::ItemToggled::Describe(ClassBuilder<ItemToggled>& c)
{
    using Self = ItemToggled;
    c.Name("RovedEngine.UI", "Dropdown/ItemToggled").RI2VAR_FIELD(owner).RI2VAR_FIELD(toggle).RI2VAR_METHOD(Invoke);
}

// ---- Properties ----

void Dropdown::Ctor()
{
    // The fields are filled before the base constructor runs, which is the order C# uses for field
    // initialisers.
    m_Options = New<OptionDataList>();
    m_OnValueChanged = New<DropdownEvent>();
    m_Items = New<List<DropdownItem*>>();
    // One empty option is shared by all dropdowns and made by the first of them. RefreshCaption
    // only reads it, and it must stay unchanged, since an edit would show in each dropdown without
    // options.
    if (s_EmptyOption == nullptr)
        s_EmptyOption = New<OptionData>();
    Selectable::Ctor();
}

// Like the other setters in this group, stores the reference and redraws the caption at once, so a
// newly assigned label or image does not wait for the next change of value.
void Dropdown::set_template(RectTransform* value)
{
    m_Template = value;
    RefreshCaption();
}
void Dropdown::set_captionText(Text* value)
{
    m_CaptionText = value;
    RefreshCaption();
}
void Dropdown::set_captionImage(Image* value)
{
    m_CaptionImage = value;
    RefreshCaption();
}
void Dropdown::set_itemText(Text* value)
{
    m_ItemText = value;
    RefreshCaption();
}
void Dropdown::set_itemImage(Image* value)
{
    m_ItemImage = value;
    RefreshCaption();
}
// Keeps the caller's list itself, not a copy. Options added to that list later do not reach the
// caption until something calls RefreshCaption.
void Dropdown::set_options(List<OptionData*>* value)
{
    m_Options->m_Options = value;
    RefreshCaption();
}

// Stores the index, updates the caption and then raises the event, so listeners already see the
// new state. Nothing happens without options or when the value is the current one.
void Dropdown::set_value(int32_t value)
{
    const int32_t count = get_options()->get_Count();
    if (value == m_Value || count == 0)
        return;
    // The clamp comes after the comparison. With three options and m_Value 0, a value of 7 is
    // stored and reported as 2.
    m_Value = Mathf::ClampInt(value, 0, count - 1);
    RefreshCaption();
    m_OnValueChanged->Invoke(m_Value);
}

// Appends to the existing options and refreshes the caption once at the end. The value stays as it
// was, and no event is raised.
void Dropdown::AddOptions(List<OptionData*>* options)
{
    for (int32_t i = 0; i < options->get_Count(); ++i)
        get_options()->Add(options->get_Item(i));
    RefreshCaption();
}

// Wraps each string in an option without an image.
void Dropdown::AddOptions(List<System::String*>* options)
{
    for (int32_t i = 0; i < options->get_Count(); ++i)
        get_options()->Add(New<OptionData>(options->get_Item(i)));
    RefreshCaption();
}

// Wraps each sprite in an option without text, which RefreshCaption shows as an empty caption.
void Dropdown::AddOptions(List<Sprite*>* options)
{
    for (int32_t i = 0; i < options->get_Count(); ++i)
        get_options()->Add(New<OptionData>(options->get_Item(i)));
    RefreshCaption();
}

// Empties the list but leaves m_Value alone, so the caption falls back to the shared empty option
// and no event is raised.
void Dropdown::ClearOptions()
{
    get_options()->Clear();
    RefreshCaption();
}

// Copies the current option's text and sprite to the caption parts that are assigned. It neither
// changes m_Value nor raises the event.
void Dropdown::RefreshCaption()
{
    List<OptionData*>* options = get_options();
    OptionData* data = s_EmptyOption;
    // The index is clamped for display only. If m_Value is 2 and two options are left, the caption
    // shows option 1 while m_Value stays 2.
    if (options->get_Count() > 0)
        data = options->get_Item(Mathf::ClampInt(m_Value, 0, options->get_Count() - 1));
    // An option without text becomes an empty string, so the previous caption does not remain
    // visible.
    if (Alive(m_CaptionText))
        m_CaptionText->set_text(data != nullptr && data->m_Text != nullptr ? data->m_Text : StringNew(""));
    if (Alive(m_CaptionImage))
    {
        m_CaptionImage->set_sprite(data != nullptr ? data->m_Image : nullptr);
        // An image without a sprite would draw as a plain coloured box, so it is disabled instead.
        m_CaptionImage->set_enabled(m_CaptionImage->get_sprite() != nullptr);
    }
}

// Keeps a component the template's designer has already set up and adds one only where none is
// alive.
template <typename T> T* Dropdown::GetOrAddComponent(GameObject* gameObject)
{
    T* component = gameObject->GetComponent<T>();
    return Alive(component) ? component : gameObject->AddComponent<T>();
}

// ---- Opening ----

void Dropdown::PrepareTemplate()
{
    // Assumed invalid until the checks are through, so an early return makes Show stop and the
    // next Show check again.
    m_TemplateValid = false;
    if (!Alive(m_Template))
    {
        LogTemplateError("The dropdown template is not assigned. The template needs to be assigned and must have a "
                         "child GameObject with a Toggle component serving as the item.",
                         this);
        return;
    }
    GameObject* templateObject = m_Template->get_gameObject();
    // The template is normally inactive. It is switched on for the search and the checks, and both
    // ways out below switch it off again.
    templateObject->SetActive(true);
    Toggle* itemToggle = m_Template->GetComponentInChildren<Toggle>();
    m_TemplateValid = true;
    const char* problem = nullptr;
    RectTransform* itemRect = itemToggle != nullptr ? itemToggle->GetComponent<RectTransform>().Get() : nullptr;
    // The order of the tests matters, as the later ones use itemToggle, itemRect and its parent
    // without checking them again. A toggle on the template itself is refused because the item has
    // to be a child that can be repeated inside the list.
    if (itemToggle == nullptr || itemRect == m_Template)
        problem = "The dropdown template is not valid. The template must have a child GameObject with a Toggle "
                  "component serving as the item.";
    else if (itemRect == nullptr || itemRect->get_parent() == nullptr ||
             itemRect->get_parent()->GetComponent<RectTransform>().Get() == nullptr)
        problem = "The dropdown template is not valid. The child GameObject with a Toggle component (the item) must "
                  "have a RectTransform on its parent.";
    else if (Alive(m_ItemText) && !m_ItemText->get_rectTransform()->IsChildOf(itemRect))
        problem = "The dropdown template is not valid. The Item Text must be on the item GameObject or children of "
                  "it.";
    else if (Alive(m_ItemImage) && !m_ItemImage->get_rectTransform()->IsChildOf(itemRect))
        problem = "The dropdown template is not valid. The Item Image must be on the item GameObject or children of "
                  "it.";
    // The messages are collected first so that one place logs the problem, clears the flag and
    // hides the template.
    if (problem != nullptr)
    {
        LogTemplateError(problem, m_Template);
        m_TemplateValid = false;
        templateObject->SetActive(false);
        return;
    }
    // The item gets its DropdownItem here, and every copy of the template inherits it. Since
    // m_TemplateValid then stays true, later openings skip this method and do not add a second
    // one.
    DropdownItem* item = itemToggle->get_gameObject()->AddComponent<DropdownItem>();
    item->m_Text = m_ItemText;
    item->m_Image = m_ItemImage;
    item->m_Toggle = itemToggle;
    item->m_RectTransform = itemRect;
    Canvas* canvas = GetOrAddComponent<Canvas>(templateObject);
    // Sorting of its own lifts the list above the canvas it sits in and out of the clipping order
    // of its surroundings.
    canvas->set_overrideSorting(true);
    canvas->set_sortingOrder(kListSortingOrder);
    // A canvas of its own needs its own raycaster for its rows to receive pointer events. The
    // canvas group next to it is what FadeList and SetListAlpha work on.
    GetOrAddComponent<GraphicRaycaster>(templateObject);
    GetOrAddComponent<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    m_TemplateValid = true;
}

// Opens the list: checks, copy of the template, one row per option, sizing, placing, fade in and
// blocker, in that order. It returns without effect when the control is inactive or not
// interactable, when a list already exists, when the template fails its checks or when there is no
// canvas above.
void Dropdown::Show()
{
    if (!IsActive() || !Virtual().IsInteractable() || m_ListInstance != nullptr)
        return;
    if (!m_TemplateValid)
    {
        PrepareTemplate();
        if (!m_TemplateValid)
            return;
    }
    auto* canvases = ListPool<Canvas*>::Get();
    get_gameObject()->GetComponentsInParentIntoList<Canvas>(false, canvases);
    if (canvases->get_Count() == 0)
    {
        // The pooled list is given back on both paths, and in the normal case the canvas is read
        // out before the release.
        ListPool<Canvas*>::Release(canvases);
        return;
    }
    Canvas* rootCanvas = canvases->get_Item(0);
    ListPool<Canvas*>::Release(canvases);

    // The template is active while it is copied and measured, and is switched off again at the
    // end.
    m_Template->get_gameObject()->SetActive(true);
    // Goes through the registered virtual method, so a derived class can supply its own list
    // object. The same holds for the other create and destroy calls made with CallVirtual.
    m_ListInstance = CallVirtual<&Dropdown::CreateListInstance>(this, m_Template->get_gameObject().Get());
    m_ListInstance->set_name(StringNew(kListName));
    m_ListInstance->SetActive(true);
    auto* listRect = m_ListInstance->GetComponent<RectTransform>().Get();
    // The list becomes a sibling of the template and keeps the template's anchors and offsets, so
    // it opens exactly where the template was laid out.
    listRect->SetParent(m_Template->get_parent(), false);

    // This is the item inside the copied list, not the one in the template. Rows are cloned from
    // it and placed in its parent.
    DropdownItem* itemTemplate = m_ListInstance->GetComponentInChildren<DropdownItem>();
    GameObject* content = itemTemplate->get_rectTransform()->get_parent()->get_gameObject();
    auto* contentRect = content->GetComponent<RectTransform>().Get();
    itemTemplate->get_rectTransform()->get_gameObject()->SetActive(true);

    Rect contentArea = contentRect->get_rect();
    Rect itemArea = itemTemplate->get_rectTransform()->get_rect();
    const Vector3 itemPosition = itemTemplate->get_rectTransform()->get_localPosition();
    // These are the margins between the item and the content around it, measured from the
    // template. In the tree made by DefaultControls, the content runs from -28 to 0 and the item,
    // 20 high, has its centre at -14. The lower margin is -10 + 28 - 14 = 4 and the upper one 10 -
    // 0 - 14 = -4, negative because it points inwards.
    Vector2 offsetMin{itemArea.x - contentArea.x + itemPosition.x, itemArea.y - contentArea.y + itemPosition.y};
    Vector2 offsetMax{itemArea.get_xMax() - contentArea.get_xMax() + itemPosition.x,
                      itemArea.get_yMax() - contentArea.get_yMax() + itemPosition.y};
    Vector2 itemSize = itemArea.get_size();

    m_Items->Clear();
    Toggle* previous = nullptr;
    List<OptionData*>* options = get_options();
    for (int32_t i = 0; i < options->get_Count(); ++i)
    {
        DropdownItem* item = AddItem(options->get_Item(i), itemTemplate, m_Items);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->m_Toggle;
        // Set before the listener is attached. Otherwise marking the current row would count as a
        // choice and close the list while it is being built.
        toggle->set_isOn(i == m_Value);
        // The toggle event passes only a bool, so each row gets a listener object of its own that
        // knows the dropdown and the toggle.
        auto* listener = New<ItemToggled>();
        listener->owner = this;
        listener->toggle = toggle;
        toggle->onValueChanged->AddListener(MakeDelegate<EventCallbackN<bool>, &ItemToggled::Invoke>(listener));
        // The current row receives the selection, so keyboard or gamepad movement starts from it.
        if (toggle->get_isOn())
            toggle->Select();
        // Links neighbouring rows both ways: down and right lead to the next row, up and left to
        // the previous one. Navigation is edited as a local copy, so it has to be set back on the
        // toggle to take effect.
        if (previous != nullptr)
        {
            Navigation before = previous->get_navigation();
            before.m_Mode = Navigation::Mode::Explicit;
            before.m_SelectOnDown = toggle;
            before.m_SelectOnRight = toggle;
            previous->set_navigation(before);
            Navigation now = toggle->get_navigation();
            now.m_Mode = Navigation::Mode::Explicit;
            now.m_SelectOnUp = previous;
            now.m_SelectOnLeft = previous;
            toggle->set_navigation(now);
        }
        previous = toggle;
    }

    const int32_t itemCount = m_Items->get_Count();
    // Height is the row heights plus both margins. Three rows of 20 with margins 4 and -4 give 4 +
    // 60 + 4 = 68.
    contentRect->set_sizeDelta(
        Vector2{contentRect->get_sizeDelta().x, offsetMin.y + itemSize.y * float(itemCount) - offsetMax.y});
    // A list taller than its content is shortened to it: 150 against 68 gives 82 too much, which
    // leaves 68. With ten rows the content is 208, the difference is negative, and the list stays
    // at 150 and scrolls.
    const float extra = listRect->get_rect().height - contentRect->get_rect().height;
    if (extra > 0)
        listRect->set_sizeDelta(Vector2{listRect->get_sizeDelta().x, listRect->get_sizeDelta().y - extra});
    // Comes after the shortening, because a short list may fit where the template's full height
    // would not.
    KeepListInsideCanvas(listRect, rootCanvas);
    for (int32_t i = 0; i < itemCount; ++i)
    {
        RectTransform* rect = m_Items->get_Item(i)->m_RectTransform;
        // Anchoring the rows to the content's bottom edge lets their position be counted upwards
        // from there.
        rect->set_anchorMin(Vector2{rect->get_anchorMin().x, 0});
        rect->set_anchorMax(Vector2{rect->get_anchorMax().x, 0});
        // The first option gets the highest place. With three rows, margin 4 and a centred pivot,
        // row 0 lies at 4 + 40 + 10 = 54 and row 2 at 4 + 0 + 10 = 14.
        rect->set_anchoredPosition(
            Vector2{rect->get_anchoredPosition().x,
                    offsetMin.y + itemSize.y * float(itemCount - 1 - i) + itemSize.y * rect->get_pivot().y});
        rect->set_sizeDelta(Vector2{rect->get_sizeDelta().x, itemSize.y});
    }
    FadeList(kFadeSeconds, 0, 1);
    m_Template->get_gameObject()->SetActive(false);
    // The item that served as pattern is hidden but stays the first child of the content.
    // OnItemToggled counts on that when it subtracts one from the child's position.
    itemTemplate->get_gameObject()->SetActive(false);
    // Made last because CreateBlocker reads the sorting layer and order from the list's canvas.
    m_Blocker = CallVirtual<&Dropdown::CreateBlocker>(this, rootCanvas);
}

// Each axis is tested with the corners as they stood before any flip.
void Dropdown::KeepListInsideCanvas(RectTransform* listRect, Canvas* rootCanvas)
{
    auto* corners = NewArray<Vector3>(4);
    listRect->FillWorldCorners(corners);
    auto* canvasRect = rootCanvas->GetComponent<RectTransform>().Get();
    Rect area = canvasRect->get_rect();
    bool outside[2] = {false, false};
    for (int32_t axis = 0; axis < 2; ++axis)
        for (int32_t i = 0; i < 4; ++i)
        {
            // World corners are converted to the canvas's local space, where they can be compared
            // with its rect whatever the canvas's scale or rotation.
            const Vector3 corner = canvasRect->InverseTransformPoint(corners->Data()[i]);
            const float value = axis == 0 ? corner.x : corner.y;
            const float min = axis == 0 ? area.get_xMin() : area.get_yMin();
            const float max = axis == 0 ? area.get_xMax() : area.get_yMax();
            // One corner beyond an edge is enough. If the canvas spans -300 to 300 and the list
            // reaches down to -350, the vertical axis is marked, and a list hanging below the
            // control is mirrored to stand above it.
            if (value < min || value > max)
                outside[axis] = true;
        }
    for (int32_t axis = 0; axis < 2; ++axis)
        if (outside[axis])
            RectTransformUtility::MirrorLayoutOnAxis(listRect, axis, false, false);
}

// Makes one row from the pattern item and fills it from the option. A derived CreateItem may
// return null, in which case nothing is added and Show goes on to the next option.
Dropdown::DropdownItem* Dropdown::AddItem(OptionData* option, DropdownItem* itemTemplate, List<DropdownItem*>* items)
{
    DropdownItem* item = CallVirtual<&Dropdown::CreateItem>(this, itemTemplate);
    if (item == nullptr)
        return nullptr;
    // SetParent appends, so rows stand behind the pattern item in the order of their options, the
    // order OnItemToggled relies on.
    item->m_RectTransform->SetParent(itemTemplate->m_RectTransform->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    // The count is read before the row is added, so the numbering starts at 0.
    std::string name = kItemPrefix + std::to_string(items->get_Count());
    if (option->m_Text != nullptr)
        name += kItemSeparator + StringToUTF8(option->m_Text);
    item->get_gameObject()->set_name(StringNew(name.c_str()));
    // The copy takes over the pattern's state, which may be on. Show then switches on only the row
    // of the current value.
    if (item->m_Toggle != nullptr)
        item->m_Toggle->set_isOn(false);
    if (item->m_Text != nullptr)
        item->m_Text->set_text(option->m_Text);
    if (item->m_Image != nullptr)
    {
        item->m_Image->set_sprite(option->m_Image);
        item->m_Image->set_enabled(option->m_Image != nullptr);
    }
    items->Add(item);
    return item;
}

// Covers the whole canvas with an invisible button whose click calls Hide, so a click outside the
// list closes it and does not reach the controls underneath. It needs m_ListInstance to be set.
GameObject* Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    GameObject* blocker = New<GameObject>(StringNew(kBlockerName));
    auto* rect = blocker->AddComponent<RectTransform>();
    rect->SetParent(rootCanvas->GetComponent<RectTransform>(), false);
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_sizeDelta(Vector2{0, 0});
    Canvas* canvas = blocker->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    Canvas* listCanvas = m_ListInstance->GetComponent<Canvas>();
    canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    // One below the list and on the same sorting layer: rows stay clickable, while what sorts
    // lower is covered.
    canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);
    blocker->AddComponent<GraphicRaycaster>();
    blocker->AddComponent<CanvasRenderer>();
    // Fully transparent, yet still needed, since the raycaster finds graphics and without one the
    // button would get no clicks.
    blocker->AddComponent<Image>()->set_color(Color{0, 0, 0, 0});
    blocker->AddComponent<Button>()->get_onClick()->AddListener(MakeDelegate<EventCallback, &Dropdown::Hide>(this));
    return blocker;
}

// Counterpart of CreateBlocker. A class that overrides one of a create and destroy pair, for
// instance to reuse objects, will usually need both.
void Dropdown::DestroyBlocker(GameObject* blocker)
{
    Object::Destroy(blocker);
}

GameObject* Dropdown::CreateListInstance(GameObject* templateObject)
{
    return Object::Instantiate(templateObject);
}

void Dropdown::DestroyListInstance(GameObject* listInstance)
{
    Object::Destroy(listInstance);
}

// Instantiating the component copies its whole game object and returns the matching component of
// the copy.
Dropdown::DropdownItem* Dropdown::CreateItem(DropdownItem* itemTemplate)
{
    return Object::Instantiate(itemTemplate);
}

// ---- Closing ----

void Dropdown::Hide()
{
    // Also reached by a cancel with no list open. The list and blocker parts are then skipped, and
    // only the selection returns to the dropdown.
    if (m_ListInstance != nullptr)
    {
        FadeList(kFadeSeconds, 0);
        // A coroutine needs an active object, and a value listener called just before by
        // OnItemToggled may have disabled this one.
        if (IsActive())
            StartCoroutine(DestroyListAfterDelay(kFadeSeconds));
    }
    // The blocker goes at once, not after the fade, so the rest of the interface reacts again
    // immediately.
    if (m_Blocker != nullptr)
        CallVirtual<&Dropdown::DestroyBlocker>(this, m_Blocker);
    m_Blocker = nullptr;
    // Hands the selection back from the row, which is about to be destroyed.
    Select();
}

ri2var::Coroutine Dropdown::DestroyListAfterDelay(float delay)
{
    // Waits in real time because the fade ignores the time scale too. In a paused game both still
    // finish together.
    co_yield New<WaitForRealSeconds>(delay);
    // Rows are handed to DestroyItem before the list goes, so an override can take them back
    // first.
    for (int32_t i = 0; i < m_Items->get_Count(); ++i)
        if (DropdownItem* item = m_Items->get_Item(i); item != nullptr)
            CallVirtual<&Dropdown::DestroyItem>(this, item);
    m_Items->Clear();
    if (m_ListInstance != nullptr)
        CallVirtual<&Dropdown::DestroyListInstance>(this, m_ListInstance);
    // Only from here on can Show open a new list.
    m_ListInstance = nullptr;
}

// Turns a toggled row into a choice: finds its index among its siblings, sets the value and closes
// the list.
void Dropdown::OnItemToggled(Toggle* toggle)
{
    // Clicking the row that is already chosen switches it off. It is switched on again, so the
    // current choice stays marked and the list still closes.
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    Transform* own = toggle->GetComponent<RectTransform>();
    Transform* parent = own->get_parent();
    int32_t index = -1;
    for (int32_t i = 0; parent != nullptr && i < parent->get_childCount(); ++i)
        if (parent->GetChild(i) == own)
        {
            // Child 0 is the hidden pattern item, so the second option, child 2, gives index 1.
            // The pattern itself would give -1, which the check below drops, as it does when no
            // parent was found.
            index = i - 1;
            break;
        }
    if (index < 0)
        return;
    set_value(index);
    Hide();
}

// Starts from the present alpha, so closing halfway through the opening fade continues from there
// without a jump. The list has to exist, which Hide checks beforehand.
void Dropdown::FadeList(float duration, float target)
{
    auto* group = m_ListInstance->GetComponent<CanvasGroup>().Get();
    FadeList(duration, group->get_alpha(), target);
}

void Dropdown::FadeList(float duration, float start, float target)
{
    if (target == start)
        return;
    FloatTween tween{};
    tween.set_duration(duration);
    tween.set_startValue(start);
    tween.set_targetValue(target);
    // Keeps the fade running when the game's time scale is 0, as in a pause menu.
    tween.set_ignoreTimeScale(true);
    tween.AddOnChangedCallback(MakeDelegate<EventCallbackN<float>, &Dropdown::SetListAlpha>(this));
    m_AlphaTweenRunner->StartTween(tween);
}

// Called for each step of the tween. The list may already be destroyed by then, hence the check.
void Dropdown::SetListAlpha(float alpha)
{
    if (m_ListInstance != nullptr)
        m_ListInstance->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

// ---- Handlers and lifecycle ----

void Dropdown::Awake()
{
    Selectable::Awake();
    // The runner is created here and not in Ctor, so FadeList can be used only once Awake has run.
    m_AlphaTweenRunner = New<TweenRunner<FloatTween>>();
    m_AlphaTweenRunner->Init(this);
    if (Alive(m_CaptionImage))
        m_CaptionImage->set_enabled(m_CaptionImage->get_sprite() != nullptr);
    // A template left visible in the scene is hidden at the start. It is needed only as a pattern.
    if (Alive(m_Template))
        m_Template->get_gameObject()->SetActive(false);
}

// A click on the control only opens the list. Closing goes through a row, the blocker or a cancel.
void Dropdown::OnPointerClick(PointerEventData*)
{
    Show();
}

void Dropdown::OnSubmit(BaseEventData*)
{
    Show();
}

void Dropdown::OnCancel(BaseEventData*)
{
    Hide();
}

void Dropdown::Describe(ClassBuilder<Dropdown>& c)
{
    using Self = Dropdown;
    // Settings made by a designer carry SerializeField. The fields that describe an open list are
    // marked as not serialized, since they hold objects that exist only at run time. The create
    // and destroy hooks are registered as virtual with family access, which is what lets derived
    // classes replace them through CallVirtual.
    c.Name("RovedEngine.UI", "Dropdown")
        .ClassAttribute<ComponentMenuAttribute>("UI/Dropdown", 35)
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<Selectable>()
        .Implements<IPointerClickHandler>()
        .Implements<ISubmitHandler>()
        .Implements<ICancelHandler>()
        .RI2VAR_FIELD(m_Template, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CaptionText, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CaptionImage, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ItemText, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ItemImage, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Value, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Options, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_OnValueChanged, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ListInstance, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Blocker, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Items, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_AlphaTweenRunner, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_TemplateValid, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_EmptyOption, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_template)
        .RI2VAR_METHOD(set_template)
        .RI2VAR_METHOD(get_captionText)
        .RI2VAR_METHOD(set_captionText)
        .RI2VAR_METHOD(get_captionImage)
        .RI2VAR_METHOD(set_captionImage)
        .RI2VAR_METHOD(get_itemText)
        .RI2VAR_METHOD(set_itemText)
        .RI2VAR_METHOD(get_itemImage)
        .RI2VAR_METHOD(set_itemImage)
        .RI2VAR_METHOD(get_options)
        .RI2VAR_METHOD(set_options)
        .RI2VAR_METHOD(get_onValueChanged)
        .RI2VAR_METHOD(set_onValueChanged)
        .RI2VAR_METHOD(get_value)
        .RI2VAR_METHOD(set_value)
        .RI2VAR_OVERLOAD(AddOptions, void(List<OptionData*>*))
        .RI2VAR_OVERLOAD(AddOptions, void(List<System::String*>*))
        .RI2VAR_OVERLOAD(AddOptions, void(List<Sprite*>*))
        .RI2VAR_METHOD(ClearOptions)
        .RI2VAR_METHOD(RefreshCaption)
        .RI2VAR_METHOD(Show)
        .RI2VAR_METHOD(Hide)
        .RI2VAR_OVERRIDE(Awake, kMethodFamily)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_VIRTUAL(OnCancel)
        .RI2VAR_VIRTUAL(CreateBlocker, kMethodFamily)
        .RI2VAR_VIRTUAL(DestroyBlocker, kMethodFamily)
        .RI2VAR_VIRTUAL(CreateListInstance, kMethodFamily)
        .RI2VAR_VIRTUAL(DestroyListInstance, kMethodFamily)
        .RI2VAR_VIRTUAL(CreateItem, kMethodFamily)
        .RI2VAR_VIRTUAL(DestroyItem, kMethodFamily)
        .RI2VAR_METHOD(DestroyListAfterDelay, kMethodPrivate)
        .RI2VAR_METHOD(OnItemToggled, kMethodPrivate)
        .RI2VAR_METHOD(SetListAlpha, kMethodPrivate);
}
} // namespace RovedEngine::UI

#pragma once

// A choice among options (text and optional sprite) shown as a caption. Clicking
// or submitting opens a list: a copy of an inactive template filled with one
// toggle per option, kept inside the canvas, drawn above everything with a click
// blocker behind it. Choosing an item sets the value and closes the list with a fade.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Core/Tweens.h"

namespace RovedEngine::UI
{
struct Text;
struct Toggle;

struct Dropdown : Selectable
{
    struct OptionData : System::Object
    {
        System::String* m_Text;
        Sprite* m_Image;

        void Ctor() {}
        void Ctor(System::String* text) { m_Text = text; }
        void Ctor(Sprite* image) { m_Image = image; }
        void Ctor(System::String* text, Sprite* image)
        {
            m_Text = text;
            m_Image = image;
        }
        System::String* get_text() { return m_Text; }
        void set_text(System::String* value) { m_Text = value; }
        Sprite* get_image() { return m_Image; }
        void set_image(Sprite* value) { m_Image = value; }
        static void Describe(ri2var::ClassBuilder<OptionData>& c);
    };
    struct OptionDataList : System::Object
    {
        List<OptionData*>* m_Options;

        void Ctor() { m_Options = ri2var::New<List<OptionData*>>(); }
        List<OptionData*>* get_options() { return m_Options; }
        void set_options(List<OptionData*>* value) { m_Options = value; }
        static void Describe(ri2var::ClassBuilder<OptionDataList>& c);
    };
    struct DropdownEvent : PersistentEvent1<int32_t>
    {
        void Ctor() { PersistentEvent1<int32_t>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<DropdownEvent>& c);
    };
    struct DropdownItem : MonoBehaviour
    {
        Text* m_Text;
        Image* m_Image;
        RectTransform* m_RectTransform;
        Toggle* m_Toggle;

        Text* get_text() { return m_Text; }
        void set_text(Text* value) { m_Text = value; }
        Image* get_image() { return m_Image; }
        void set_image(Image* value) { m_Image = value; }
        RectTransform* get_rectTransform() { return m_RectTransform; }
        void set_rectTransform(RectTransform* value) { m_RectTransform = value; }
        Toggle* get_toggle() { return m_Toggle; }
        void set_toggle(Toggle* value) { m_Toggle = value; }
        void OnPointerEnter(PointerEventData* eventData);
        void OnCancel(BaseEventData* eventData);
        static void Describe(ri2var::ClassBuilder<DropdownItem>& c);
    };
    // A toggle's value change, with the toggle it came from.
    struct ItemToggled : System::Object
    {
        Dropdown* owner;
        Toggle* toggle;
        void Invoke(bool) { owner->OnItemToggled(toggle); }
        static void Describe(ri2var::ClassBuilder<ItemToggled>& c);
    };

    static constexpr float kFadeSeconds = 0.15f;
    static constexpr int32_t kListSortingOrder = 30000;

    RectTransform* m_Template;
    Text* m_CaptionText;
    Image* m_CaptionImage;
    Text* m_ItemText;
    Image* m_ItemImage;
    int32_t m_Value;
    OptionDataList* m_Options;
    DropdownEvent* m_OnValueChanged;
    GameObject* m_ListInstance;
    GameObject* m_Blocker;
    List<DropdownItem*>* m_Items;
    TweenRunner<FloatTween>* m_AlphaTweenRunner;
    bool m_TemplateValid;

    static inline OptionData* s_EmptyOption; // static storage: seen by the collector

    void Ctor();
    RectTransform* get_template() { return m_Template; }
    void set_template(RectTransform* value);
    Text* get_captionText() { return m_CaptionText; }
    void set_captionText(Text* value);
    Image* get_captionImage() { return m_CaptionImage; }
    void set_captionImage(Image* value);
    Text* get_itemText() { return m_ItemText; }
    void set_itemText(Text* value);
    Image* get_itemImage() { return m_ItemImage; }
    void set_itemImage(Image* value);
    List<OptionData*>* get_options() { return m_Options->m_Options; }
    void set_options(List<OptionData*>* value);
    DropdownEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(DropdownEvent* value) { m_OnValueChanged = value; }
    int32_t get_value() { return m_Value; }
    void set_value(int32_t value);
    void AddOptions(List<OptionData*>* options);
    void AddOptions(List<System::String*>* options);
    void AddOptions(List<Sprite*>* options);
    void ClearOptions();
    void RefreshCaption();
    void Show();
    void Hide();

    void Awake();
    void OnPointerClick(PointerEventData* eventData);
    void OnSubmit(BaseEventData* eventData);
    void OnCancel(BaseEventData* eventData);

    // ---- Factories a subclass may replace ----
    GameObject* CreateBlocker(Canvas* rootCanvas);
    void DestroyBlocker(GameObject* blocker);
    GameObject* CreateListInstance(GameObject* templateObject);
    void DestroyListInstance(GameObject* listInstance);
    DropdownItem* CreateItem(DropdownItem* itemTemplate);
    void DestroyItem(DropdownItem*) {}

    static void Describe(ri2var::ClassBuilder<Dropdown>& c);

private:
    void PrepareTemplate();
    DropdownItem* AddItem(OptionData* option, DropdownItem* itemTemplate, List<DropdownItem*>* items);
    template <typename T> static T* GetOrAddComponent(GameObject* gameObject);
    void FadeList(float duration, float target);
    void FadeList(float duration, float start, float target);
    void SetListAlpha(float alpha);
    ri2var::Coroutine DestroyListAfterDelay(float delay);
    void OnItemToggled(Toggle* toggle);
    void KeepListInsideCanvas(RectTransform* listRect, Canvas* rootCanvas);
};
} // namespace RovedEngine::UI

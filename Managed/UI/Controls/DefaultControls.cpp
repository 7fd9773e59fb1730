/*
 * Builds UI object trees from a few shared helpers that create an object with a RectTransform,
 * attach it under a parent on the same layer, and set its anchors, size and graphics. The
 * composite factories create their child objects first, then add graphics and the control
 * component, and hand the control the parts it drives, such as a handle, a label or a viewport.
 * CreateDropdown and CreateScrollView take their scroll bars from CreateScrollbar and re-anchor
 * them. No state is kept between calls, and sprites come in through Resources. An object needs its
 * RectTransform before it is parented, because the helpers reach the hierarchy through it.
 */
#include "Managed/UI/Controls/DefaultControls.h"

#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Masking.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"

namespace RovedEngine::UI
{
using namespace ri2var;

namespace
{
// Root sizes, width then height. The margins used further down fit these numbers: in a control 30
// high, insets of 6 at the bottom and 7 at the top leave 17 for the line of text.
constexpr Vector2 kThickElementSize{160, 30};
constexpr Vector2 kThinElementSize{160, 20};
constexpr Vector2 kImageElementSize{100, 100};
constexpr Vector2 kScrollViewSize{200, 200};
// A graphic's colour multiplies its sprite, so opaque white shows the sprite in its own colours.
constexpr Color kSelectableColor{1, 1, 1, 1};
// White at about 39% opacity, which lets whatever lies behind a panel or scroll view show through.
constexpr Color kPanelColor{1, 1, 1, 0.392f};
// Channels run from 0 to 1, so a byte value is divided by 255: 50 becomes about 0.196, a dark
// grey.
constexpr Color kTextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1};
constexpr Color kItemBackgroundColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1};

// ---- Hierarchy ----

GameObject* CreateRootObject(const char* name, Vector2 size)
{
    GameObject* root = New<GameObject>(StringNew(name));
    // The RectTransform goes on at once because RectOf, and with it the layout and parenting
    // helpers, relies on finding one.
    root->AddComponent<RectTransform>()->set_sizeDelta(size);
    return root;
}

// The helpers use the result without a null check, so this is meant for objects that were given a
// RectTransform when they were built.
RectTransform* RectOf(GameObject* gameObject)
{
    return gameObject->GetComponent<RectTransform>();
}

// Sets the layer on the object, then depth first on everything below it. Children are reached
// through RectOf, so each object in the tree needs a RectTransform.
void SetLayerRecursively(GameObject* gameObject, int32_t layer)
{
    gameObject->set_layer(layer);
    Transform* transform = RectOf(gameObject);
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->get_gameObject(), layer);
}

// Attaches a finished or still empty subtree to a parent. With a null parent the child stays
// unparented and keeps its own layer.
void SetParentAndLayer(GameObject* child, GameObject* parent)
{
    if (parent == nullptr)
        return;
    // False keeps the child's local layout values instead of its place in the world, so a size or
    // anchor set before parenting still holds afterwards.
    RectOf(child)->SetParent(RectOf(parent), false);
    // The whole subtree is updated, not just the child: a scroll bar arrives here with its sliding
    // area and handle already attached, and they must end up on the parent's layer too.
    SetLayerRecursively(child, parent->get_layer());
}

// The RectTransform is added before SetParentAndLayer, which reads it from both objects. Children
// are appended in call order, and later siblings draw over earlier ones, so the order of calls in
// a factory is also the drawing order.
GameObject* CreateChildObject(const char* name, GameObject* parent)
{
    GameObject* child = New<GameObject>(StringNew(name));
    child->AddComponent<RectTransform>();
    SetParentAndLayer(child, parent);
    return child;
}

// With the anchors on the parent's corners, sizeDelta is the difference from the parent's size, so
// zero means exactly as large as the parent. The anchored position is left alone.
void Stretch(RectTransform* rect)
{
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_sizeDelta(Vector2{0, 0});
}

// Equal min and max on an axis pin the rect to a point, and sizeDelta is then its real size there.
// Different values stretch it with the parent, and sizeDelta is added to the stretched length.
void Anchor(RectTransform* rect, Vector2 min, Vector2 max)
{
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
}

// Offsets run from the anchors to the lower left and upper right corners, so on a stretched rect a
// positive minimum and a negative maximum shrink it. They replace both size and position, so a
// Stretch belongs before this call, not after it.
void Inset(RectTransform* rect, Vector2 offsetMin, Vector2 offsetMax)
{
    rect->set_minCornerOffset(offsetMin);
    rect->set_maxCornerOffset(offsetMax);
}

// ---- Components ----

// A graphic brings the canvas renderer it draws through (its declared requirement).
template <typename T> T* AddGraphic(GameObject* gameObject)
{
    return gameObject->AddComponent<T>();
}

// Sliced keeps a sprite's borders at a fixed width while the middle stretches, which lets one
// sprite serve boxes of different sizes. Simple scales the whole picture.
Image* AddImage(GameObject* gameObject, Sprite* sprite, Image::Type type, Color color)
{
    Image* image = AddGraphic<Image>(gameObject);
    image->set_sprite(sprite);
    image->set_type(type);
    image->set_color(color);
    return image;
}

// The factory's text colour and the built-in font.
void ApplyDefaultTextStyle(Text* label)
{
    label->set_color(kTextColor);
    label->AssignBuiltinFont();
}

// The text goes in first and the shared colour and font after it. Callers that want another
// alignment or colour set it on the returned label.
Text* AddText(GameObject* gameObject, const char* text)
{
    Text* label = AddGraphic<Text>(gameObject);
    label->set_text(StringNew(text));
    ApplyDefaultTextStyle(label);
    return label;
}

// The factory's names and captions.
constexpr char kButtonName[] = "Button";
constexpr char kTextName[] = "Text";
constexpr char kToggleName[] = "Toggle";
constexpr char kPlaceholderText[] = "Enter text...";
constexpr char kDefaultText[] = "New Text";
constexpr char kViewportName[] = "Viewport";
constexpr char kContentName[] = "Content";
// Each row holds 8 characters and the terminating zero, so a caption longer than "Option A" needs
// a larger second dimension to compile.
constexpr char kOptions[3][9] = {"Option A", "Option B", "Option C"};
} // namespace

void DefaultControls::Resources::Describe(ClassBuilder<Resources>& c)
{
    using Self = Resources;
    // The slash in the registered name marks Resources as nested in DefaultControls.
    c.Name("RovedEngine.UI", "DefaultControls/Resources")
        .RI2VAR_FIELD(standardSprite)
        .RI2VAR_FIELD(backgroundSprite)
        .RI2VAR_FIELD(inputFieldSprite)
        .RI2VAR_FIELD(knobSprite)
        .RI2VAR_FIELD(checkmarkSprite)
        .RI2VAR_FIELD(dropdownArrowSprite)
        .RI2VAR_FIELD(maskSprite);
}

// The size passed to the root is replaced by Stretch, so the panel takes on the size of whatever
// parent it is given later.
GameObject* DefaultControls::CreatePanel(Resources resources)
{
    GameObject* panel = CreateRootObject("Panel", kThickElementSize);
    RectTransform* rect = RectOf(panel);
    Stretch(rect);
    // Stretch does not touch the position, so it is zeroed here to leave no shift against the
    // parent.
    rect->set_anchoredPosition(Vector2{0, 0});
    AddImage(panel, resources.backgroundSprite, Image::Type::Sliced, kPanelColor);
    return panel;
}

// The root carries both the background image and the Button, and the label is a child stretched
// over it. Since the image is the target graphic, the button's state colours tint the background
// and not the caption.
GameObject* DefaultControls::CreateButton(Resources resources)
{
    GameObject* root = CreateRootObject(kButtonName, kThickElementSize);
    GameObject* label = New<GameObject>(StringNew(kTextName));
    label->AddComponent<RectTransform>();
    SetParentAndLayer(label, root);
    Image* image = AddImage(root, resources.standardSprite, Image::Type::Sliced, kSelectableColor);
    root->AddComponent<Button>()->set_targetGraphic(image);
    Text* text = AddText(label, kButtonName);
    text->set_alignment(TextAnchor::MiddleCenter);
    Stretch(RectOf(label));
    return root;
}

// The unnamed argument is not read. It gives this factory the same signature as the others, so a
// caller can treat them alike.
GameObject* DefaultControls::CreateText(Resources)
{
    GameObject* root = CreateRootObject(kTextName, kThickElementSize);
    AddText(root, kDefaultText);
    return root;
}

// Adds the graphic with its default settings and no sprite, which is left for the caller to
// assign.
GameObject* DefaultControls::CreateImage(Resources)
{
    GameObject* root = CreateRootObject("Image", kImageElementSize);
    // AddImage is not used here because it would also set a sprite, type and colour.
    AddGraphic<Image>(root);
    return root;
}

// Same shape as CreateImage, with a RawImage that shows a texture instead of a sprite.
GameObject* DefaultControls::CreateRawImage(Resources)
{
    GameObject* root = CreateRootObject("RawImage", kImageElementSize);
    AddGraphic<RawImage>(root);
    return root;
}

// Fill and handle each sit in an area of their own, because the slider moves them by changing
// their anchors inside their parent. The areas set the limits of that movement.
GameObject* DefaultControls::CreateSlider(Resources resources)
{
    GameObject* root = CreateRootObject("Slider", kThinElementSize);
    GameObject* background = CreateChildObject("Background", root);
    GameObject* fillArea = CreateChildObject("Fill Area", root);
    GameObject* fill = CreateChildObject("Fill", fillArea);
    GameObject* handleArea = CreateChildObject("Handle Slide Area", root);
    GameObject* handle = CreateChildObject("Handle", handleArea);

    AddImage(background, resources.backgroundSprite, Image::Type::Sliced, kSelectableColor);
    RectTransform* backgroundRect = RectOf(background);
    // The track takes the middle half of the height: on a root 20 high it runs from 5 to 15.
    Anchor(backgroundRect, Vector2{0, 0.25f}, Vector2{1, 0.75f});
    backgroundRect->set_sizeDelta(Vector2{0, 0});

    RectTransform* fillAreaRect = RectOf(fillArea);
    Anchor(fillAreaRect, Vector2{0, 0.25f}, Vector2{1, 0.75f});
    // On a root 160 wide, the area is 160 - 20 = 140 wide and shifted 5 to the left, so it runs
    // from 5 to 145. The fill below is 10 wider than its anchors, 5 on each side with a centred
    // pivot. At half value it therefore ends at 5 + 70 + 5 = 80, which is also the centre of the
    // handle.
    fillAreaRect->set_anchoredPosition(Vector2{-5, 0});
    fillAreaRect->set_sizeDelta(Vector2{-20, 0});

    AddImage(fill, resources.standardSprite, Image::Type::Sliced, kSelectableColor);
    RectOf(fill)->set_sizeDelta(Vector2{10, 0});

    RectTransform* handleAreaRect = RectOf(handleArea);
    // The area is narrower than the root by one handle width. The handle's centre travels from 10
    // to 150 on a root 160 wide, so its edges stop at 0 and 160.
    handleAreaRect->set_sizeDelta(Vector2{-20, 0});
    Anchor(handleAreaRect, Vector2{0, 0}, Vector2{1, 1});

    Image* handleImage = AddImage(handle, resources.knobSprite, Image::Type::Simple, kSelectableColor);
    RectOf(handle)->set_sizeDelta(Vector2{20, 0});

    Slider* slider = root->AddComponent<Slider>();
    slider->set_fillRect(RectOf(fill));
    slider->set_handleRect(RectOf(handle));
    // The knob is the target graphic, so hover and press colours show on the handle and not on the
    // track.
    slider->set_targetGraphic(handleImage);
    slider->SetDirection(Slider::Direction::LeftToRight, true);
    return root;
}

// Makes a horizontal bar. CreateDropdown and CreateScrollView rename the result, parent it and
// turn or re-anchor it, so a change of size or structure here shows up in both.
GameObject* DefaultControls::CreateScrollbar(Resources resources)
{
    GameObject* root = CreateRootObject("Scrollbar", kThinElementSize);
    GameObject* slidingArea = CreateChildObject("Sliding Area", root);
    GameObject* handle = CreateChildObject("Handle", slidingArea);

    AddImage(root, resources.backgroundSprite, Image::Type::Sliced, kSelectableColor);
    Image* handleImage = AddImage(handle, resources.standardSprite, Image::Type::Sliced, kSelectableColor);

    RectTransform* slidingRect = RectOf(slidingArea);
    // The sliding area is 20 smaller than the bar on both axes and the handle 20 larger than its
    // anchors. On a bar 160 wide, a handle of size 0.2 is 140 * 0.2 + 20 = 48 long, and one of
    // size 0 is still 20 long and can be grabbed.
    slidingRect->set_sizeDelta(Vector2{-20, -20});
    Anchor(slidingRect, Vector2{0, 0}, Vector2{1, 1});
    RectOf(handle)->set_sizeDelta(Vector2{20, 20});

    Scrollbar* scrollbar = root->AddComponent<Scrollbar>();
    scrollbar->set_handleRect(RectOf(handle));
    scrollbar->set_targetGraphic(handleImage);
    return root;
}

// Builds a ticked box with a caption to its right. The box is the target graphic that takes the
// state colours, and the checkmark is the graphic the toggle shows while it is on.
GameObject* DefaultControls::CreateToggle(Resources resources)
{
    GameObject* root = CreateRootObject(kToggleName, kThinElementSize);
    GameObject* background = CreateChildObject("Background", root);
    GameObject* checkmark = CreateChildObject("Checkmark", background);
    GameObject* label = CreateChildObject("Label", root);

    Toggle* toggle = root->AddComponent<Toggle>();
    toggle->set_isOn(true);
    Image* backgroundImage = AddImage(background, resources.standardSprite, Image::Type::Sliced, kSelectableColor);
    Image* checkImage = AddGraphic<Image>(checkmark);
    checkImage->set_sprite(resources.checkmarkSprite);
    AddText(label, kToggleName);
    toggle->graphic = checkImage;
    toggle->set_targetGraphic(backgroundImage);

    RectTransform* backgroundRect = RectOf(background);
    Anchor(backgroundRect, Vector2{0, 1}, Vector2{0, 1});
    // Pinned to the upper left corner with its centre 10 in and 10 down, the 20 by 20 box fills
    // the root's full height and ends at x = 20.
    backgroundRect->set_anchoredPosition(Vector2{10, -10});
    backgroundRect->set_sizeDelta(Vector2{20, 20});
    RectTransform* checkRect = RectOf(checkmark);
    Anchor(checkRect, Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
    checkRect->set_anchoredPosition(Vector2{0, 0});
    checkRect->set_sizeDelta(Vector2{20, 20});
    RectTransform* labelRect = RectOf(label);
    Anchor(labelRect, Vector2{0, 0}, Vector2{1, 1});
    // The label starts at 23, which leaves a gap of 3 after the box. On the 160 by 20 root it is
    // 132 wide and 17 high.
    Inset(labelRect, Vector2{23, 1}, Vector2{-5, -2});
    return root;
}

// Placeholder and typed text are two labels with the same rect. The field gets references to both,
// as it shows the placeholder while there is no text.
GameObject* DefaultControls::CreateInputField(Resources resources)
{
    GameObject* root = CreateRootObject("InputField", kThickElementSize);
    GameObject* placeholder = CreateChildObject("Placeholder", root);
    GameObject* textObject = CreateChildObject(kTextName, root);

    AddImage(root, resources.inputFieldSprite, Image::Type::Sliced, kSelectableColor);
    InputField* field = root->AddComponent<InputField>();

    Text* text = AddText(textObject, "");
    // Typed markup such as a bold tag stays visible as plain characters.
    text->set_richText(false);
    Text* hint = AddGraphic<Text>(placeholder);
    hint->set_text(StringNew(kPlaceholderText));
    hint->set_fontStyle(FontStyle::Italic);
    // The hint uses the text's own colour at half its alpha, here 1 * 0.5 = 0.5, so the text label
    // has to be styled before this point.
    Color faded = text->get_color();
    faded.a *= 0.5f;
    hint->set_color(faded);

    for (GameObject* child : {textObject, placeholder})
    {
        RectTransform* rect = RectOf(child);
        Stretch(rect);
        Inset(rect, Vector2{10, 6}, Vector2{-10, -7});
    }
    field->set_textComponent(text);
    field->set_placeholder(hint);
    return root;
}

// Builds the closed control together with the hidden list template that Dropdown copies on
// opening. The tree follows the rules Dropdown::PrepareTemplate checks: the item with the Toggle
// is a descendant of the template, its parent has a RectTransform, and the item text lies below
// the item.
GameObject* DefaultControls::CreateDropdown(Resources resources)
{
    GameObject* root = CreateRootObject("Dropdown", kThickElementSize);
    GameObject* label = CreateChildObject("Label", root);
    GameObject* arrow = CreateChildObject("Arrow", root);
    GameObject* templateObject = CreateChildObject("Template", root);
    GameObject* viewport = CreateChildObject(kViewportName, templateObject);
    GameObject* content = CreateChildObject(kContentName, viewport);
    GameObject* item = CreateChildObject("Item", content);
    GameObject* itemBackground = CreateChildObject("Item Background", item);
    GameObject* itemCheckmark = CreateChildObject("Item Checkmark", item);
    GameObject* itemLabel = CreateChildObject("Item Label", item);

    GameObject* scrollbarObject = CreateScrollbar(resources);
    scrollbarObject->set_name(StringNew("Scrollbar"));
    SetParentAndLayer(scrollbarObject, templateObject);
    Scrollbar* scrollbar = scrollbarObject->GetComponent<Scrollbar>();
    // The direction comes first: with true as second argument the bar's layout turns along with
    // it, and the width read back a few lines below is that of the turned bar.
    scrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    RectTransform* scrollbarRect = RectOf(scrollbarObject);
    Anchor(scrollbarRect, Vector2{1, 0}, Vector2{1, 1});
    scrollbarRect->set_pivot(Vector2{1, 1});
    scrollbarRect->set_sizeDelta(Vector2{scrollbarRect->get_sizeDelta().x, 0});

    Text* itemText = AddText(itemLabel, "");
    itemText->set_alignment(TextAnchor::MiddleLeft);
    Image* itemBackgroundImage = AddGraphic<Image>(itemBackground);
    itemBackgroundImage->set_color(kItemBackgroundColor);
    Image* itemCheckImage = AddGraphic<Image>(itemCheckmark);
    itemCheckImage->set_sprite(resources.checkmarkSprite);
    Toggle* itemToggle = item->AddComponent<Toggle>();
    itemToggle->set_targetGraphic(itemBackgroundImage);
    itemToggle->graphic = itemCheckImage;
    itemToggle->set_isOn(true);

    AddImage(templateObject, resources.standardSprite, Image::Type::Sliced, kSelectableColor);
    ScrollRect* scrollRect = templateObject->AddComponent<ScrollRect>();
    scrollRect->set_content(RectOf(content));
    scrollRect->set_viewport(RectOf(viewport));
    scrollRect->set_horizontal(false);
    scrollRect->set_movementType(ScrollRect::MovementType::Clamped);
    scrollRect->set_verticalScrollbar(scrollbar);
    // When all rows fit, the bar disappears and the viewport takes over its space. The negative
    // spacing lets the viewport reach 3 units under the bar.
    scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_verticalScrollbarSpacing(-3);

    // The mask clips the rows to the viewport by the shape of the image added next, while the
    // image itself is not drawn.
    viewport->AddComponent<Mask>()->set_drawMaskGraphic(false);
    AddImage(viewport, resources.maskSprite, Image::Type::Sliced, kSelectableColor);

    Text* labelText = AddText(label, "");
    labelText->set_alignment(TextAnchor::MiddleLeft);
    AddGraphic<Image>(arrow)->set_sprite(resources.dropdownArrowSprite);
    Image* rootImage = AddImage(root, resources.standardSprite, Image::Type::Sliced, kSelectableColor);

    Dropdown* dropdown = root->AddComponent<Dropdown>();
    dropdown->set_targetGraphic(rootImage);
    dropdown->set_template(RectOf(templateObject));
    dropdown->set_captionText(labelText);
    dropdown->set_itemText(itemText);
    itemText->set_text(StringNew(kOptions[0]));
    // Adding to the list directly does not update the caption, so RefreshCaption runs once after
    // the loop.
    for (const char* option : kOptions)
        dropdown->get_options()->Add(New<Dropdown::OptionData>(StringNew(option)));
    dropdown->RefreshCaption();

    RectTransform* labelRect = RectOf(label);
    Anchor(labelRect, Vector2{0, 0}, Vector2{1, 1});
    // The right inset of 25 matches the arrow, which is 20 wide with its centre 15 from the right
    // edge and so starts 25 from it.
    Inset(labelRect, Vector2{10, 6}, Vector2{-25, -7});
    RectTransform* arrowRect = RectOf(arrow);
    Anchor(arrowRect, Vector2{1, 0.5f}, Vector2{1, 0.5f});
    arrowRect->set_sizeDelta(Vector2{20, 20});
    arrowRect->set_anchoredPosition(Vector2{-15, 0});
    RectTransform* templateRect = RectOf(templateObject);
    Anchor(templateRect, Vector2{0, 0}, Vector2{1, 0});
    // The pivot on the top edge and anchors on the root's bottom edge make the list hang below the
    // control, overlapping it by 2. Its 150 is the greatest height, as Dropdown::Show shortens the
    // list when the rows need less.
    templateRect->set_pivot(Vector2{0.5f, 1});
    templateRect->set_anchoredPosition(Vector2{0, 2});
    templateRect->set_sizeDelta(Vector2{0, 150});
    RectTransform* viewportRect = RectOf(viewport);
    Anchor(viewportRect, Vector2{0, 0}, Vector2{1, 1});
    viewportRect->set_sizeDelta(Vector2{-18, 0});
    viewportRect->set_pivot(Vector2{0, 1});
    RectTransform* contentRect = RectOf(content);
    Anchor(contentRect, Vector2{0, 1}, Vector2{1, 1});
    contentRect->set_pivot(Vector2{0.5f, 1});
    contentRect->set_anchoredPosition(Vector2{0, 0});
    // Content 28 high around an item 20 high leaves 4 above and 4 below. Dropdown::Show measures
    // these margins and keeps them for any number of rows.
    contentRect->set_sizeDelta(Vector2{0, 28});
    RectTransform* itemRect = RectOf(item);
    Anchor(itemRect, Vector2{0, 0.5f}, Vector2{1, 0.5f});
    itemRect->set_sizeDelta(Vector2{0, 20});
    Stretch(RectOf(itemBackground));
    RectTransform* checkRect = RectOf(itemCheckmark);
    Anchor(checkRect, Vector2{0, 0.5f}, Vector2{0, 0.5f});
    checkRect->set_sizeDelta(Vector2{20, 20});
    checkRect->set_anchoredPosition(Vector2{10, 0});
    RectTransform* itemLabelRect = RectOf(itemLabel);
    Anchor(itemLabelRect, Vector2{0, 0}, Vector2{1, 1});
    Inset(itemLabelRect, Vector2{20, 1}, Vector2{-10, -2});

    // Dropdown::Awake can hide only a template that is already assigned, and this one was assigned
    // after the component was added, so it is switched off here.
    templateObject->SetActive(false);
    return root;
}

// Builds a view of 200 by 200 that scrolls both ways, with content clipped by the viewport's mask
// and one bar along the bottom and one along the right side.
GameObject* DefaultControls::CreateScrollView(Resources resources)
{
    GameObject* root = CreateRootObject("Scroll View", kScrollViewSize);
    GameObject* viewport = CreateChildObject(kViewportName, root);
    GameObject* content = CreateChildObject(kContentName, viewport);

    GameObject* horizontal = CreateScrollbar(resources);
    horizontal->set_name(StringNew("Scrollbar Horizontal"));
    SetParentAndLayer(horizontal, root);
    RectTransform* horizontalRect = RectOf(horizontal);
    Anchor(horizontalRect, Vector2{0, 0}, Vector2{1, 0});
    horizontalRect->set_pivot(Vector2{0, 0});
    // The bar spans the bottom edge, so its own width becomes 0 on top of the stretched length,
    // and the 20 of height from CreateScrollbar is kept.
    horizontalRect->set_sizeDelta(Vector2{0, horizontalRect->get_sizeDelta().y});

    GameObject* vertical = CreateScrollbar(resources);
    vertical->set_name(StringNew("Scrollbar Vertical"));
    SetParentAndLayer(vertical, root);
    // Turned before its rect is read, for the same reason as in CreateDropdown.
    vertical->GetComponent<Scrollbar>()->SetDirection(Scrollbar::Direction::BottomToTop, true);
    RectTransform* verticalRect = RectOf(vertical);
    Anchor(verticalRect, Vector2{1, 0}, Vector2{1, 1});
    verticalRect->set_pivot(Vector2{1, 1});
    verticalRect->set_sizeDelta(Vector2{verticalRect->get_sizeDelta().x, 0});

    RectTransform* viewportRect = RectOf(viewport);
    Anchor(viewportRect, Vector2{0, 0}, Vector2{1, 1});
    viewportRect->set_sizeDelta(Vector2{0, 0});
    viewportRect->set_pivot(Vector2{0, 1});
    RectTransform* contentRect = RectOf(content);
    Anchor(contentRect, Vector2{0, 1}, Vector2{1, 1});
    // The content is as wide as the viewport and 300 high, so with the full 200 visible there are
    // 100 units to scroll. The pivot in the upper left corner makes it start at the top and grow
    // downwards.
    contentRect->set_sizeDelta(Vector2{0, 300});
    contentRect->set_pivot(Vector2{0, 1});

    ScrollRect* scrollRect = root->AddComponent<ScrollRect>();
    scrollRect->set_content(contentRect);
    scrollRect->set_viewport(viewportRect);
    scrollRect->set_horizontalScrollbar(horizontal->GetComponent<Scrollbar>());
    scrollRect->set_verticalScrollbar(vertical->GetComponent<Scrollbar>());
    scrollRect->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_horizontalScrollbarSpacing(-3);
    scrollRect->set_verticalScrollbarSpacing(-3);

    AddImage(root, resources.backgroundSprite, Image::Type::Sliced, kPanelColor);
    viewport->AddComponent<Mask>()->set_drawMaskGraphic(false);
    AddImage(viewport, resources.maskSprite, Image::Type::Sliced, kSelectableColor);
    return root;
}

void DefaultControls::Describe(ClassBuilder<DefaultControls>& c)
{
    using Self = DefaultControls;
    // Each factory is registered under its C++ name, so a new one needs a line here as well as its
    // declaration.
    c.Name("RovedEngine.UI", "DefaultControls")
        .RI2VAR_METHOD(CreatePanel)
        .RI2VAR_METHOD(CreateButton)
        .RI2VAR_METHOD(CreateText)
        .RI2VAR_METHOD(CreateImage)
        .RI2VAR_METHOD(CreateRawImage)
        .RI2VAR_METHOD(CreateSlider)
        .RI2VAR_METHOD(CreateScrollbar)
        .RI2VAR_METHOD(CreateToggle)
        .RI2VAR_METHOD(CreateInputField)
        .RI2VAR_METHOD(CreateDropdown)
        .RI2VAR_METHOD(CreateScrollView);
}
} // namespace RovedEngine::UI

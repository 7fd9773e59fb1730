/*
 * Holds a control's settings and live state, with short accessors inline and larger bodies only
 * declared. Navigation, ColorBlock and SpriteState are value structs: a getter hands out a copy,
 * and an edit counts only once it goes back through the setter. AnimationTriggers is an object
 * held by pointer, so an edit shows at once to its holders. Selectable combines them: event
 * handlers and flags feed a SelectionState, m_Transition picks the look, and m_Navigation guides
 * the search for a neighbour. The members are not C++ virtuals, so calls that must reach a derived
 * control's version go through Dispatch.
 */
#pragma once

// The base of every interactive control: whether it may be used (its own flag and
// the canvas groups above it), the Normal / Highlighted / Pressed / Disabled state
// machine driven by pointer and selection events, how a state is shown (colour
// tint, sprite swap or animator triggers), and navigation between controls.

#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventHandlers.h"

namespace RovedEngine::UI
{
// Navigation stores pointers to Selectable before that type is defined, and pointers to an
// incomplete type are enough for that.
struct Selectable;
struct Image;

struct Navigation
{
    // The first values work as bits: Horizontal is 1, Vertical is 2 and Automatic is 3, which is 1
    // | 2. Explicit is 4 and shares no bit with them, so a test such as mode & 1 holds for
    // Horizontal and Automatic but not for Explicit. Keep the numbers when adding a mode, because
    // FindInMode takes one of these bits.
    enum class Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };

    Mode m_Mode;
    // One target for each direction, with null where no control has been named.
    Selectable* m_SelectOnUp;
    Selectable* m_SelectOnDown;
    Selectable* m_SelectOnLeft;
    Selectable* m_SelectOnRight;

    Mode get_mode() { return m_Mode; }
    void set_mode(Mode value) { m_Mode = value; }
    Selectable* get_selectOnUp() { return m_SelectOnUp; }
    void set_selectOnUp(Selectable* value) { m_SelectOnUp = value; }
    Selectable* get_selectOnDown() { return m_SelectOnDown; }
    void set_selectOnDown(Selectable* value) { m_SelectOnDown = value; }
    Selectable* get_selectOnLeft() { return m_SelectOnLeft; }
    void set_selectOnLeft(Selectable* value) { m_SelectOnLeft = value; }
    Selectable* get_selectOnRight() { return m_SelectOnRight; }
    void set_selectOnRight(Selectable* value) { m_SelectOnRight = value; }
    // The initialiser fills the fields by position, so m_Mode has to stay the first member. A
    // zeroed Navigation would have mode None (0), which is why the default is spelled out.
    static Navigation get_defaultNavigation() { return Navigation{Mode::Automatic, nullptr, nullptr, nullptr, nullptr}; }
    bool Equals(Navigation other);

    static void Describe(ri2var::ClassBuilder<Navigation>& c);
};
// An enum cannot have member functions, so its Describe is a free function, while the structs
// carry theirs as static members.
void Describe(ri2var::ClassBuilder<Navigation::Mode>& c);

struct ColorBlock
{
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier;
    float m_FadeDuration;

    Color get_normalColor() { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_disabledColor() { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    float get_colorMultiplier() { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }
    static ColorBlock get_defaultColorBlock();
    bool Equals(ColorBlock other);

    static void Describe(ri2var::ClassBuilder<ColorBlock>& c);
};

// There is no entry for the Normal state; the three sprites belong to Highlighted, Pressed and
// Disabled.
struct SpriteState
{
    Sprite* m_HighlightedSprite;
    Sprite* m_PressedSprite;
    Sprite* m_DisabledSprite;

    Sprite* get_highlightedSprite() { return m_HighlightedSprite; }
    void set_highlightedSprite(Sprite* value) { m_HighlightedSprite = value; }
    Sprite* get_pressedSprite() { return m_PressedSprite; }
    void set_pressedSprite(Sprite* value) { m_PressedSprite = value; }
    Sprite* get_disabledSprite() { return m_DisabledSprite; }
    void set_disabledSprite(Sprite* value) { m_DisabledSprite = value; }
    bool Equals(SpriteState other);

    static void Describe(ri2var::ClassBuilder<SpriteState>& c);
};

// Controls given the same instance share its trigger names, unlike the structs above, which are
// copied into each control.
struct AnimationTriggers : System::Object
{
    System::String* m_NormalTrigger;
    System::String* m_HighlightedTrigger;
    System::String* m_PressedTrigger;
    System::String* m_DisabledTrigger;

    void Ctor();
    System::String* get_normalTrigger() { return m_NormalTrigger; }
    void set_normalTrigger(System::String* value) { m_NormalTrigger = value; }
    System::String* get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(System::String* value) { m_HighlightedTrigger = value; }
    System::String* get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(System::String* value) { m_PressedTrigger = value; }
    System::String* get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(System::String* value) { m_DisabledTrigger = value; }

    static void Describe(ri2var::ClassBuilder<AnimationTriggers>& c);
};

struct Selectable : UIBehaviour
{
    // Normal is 0, so zeroed storage already reads as the resting state.
    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };
    enum class TransitionMode : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };

    Navigation m_Navigation;
    TransitionMode m_Transition;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    AnimationTriggers* m_AnimationTriggers;
    // Only half of the answer. With this true and m_GroupsAllowInteraction false, IsInteractable()
    // still returns false, so code that asks whether the control can be used needs
    // IsInteractable(), not get_interactable().
    bool m_Interactable;
    Graphic* m_TargetGraphic;
    // The stored verdict of the canvas groups. IsInteractable() reads it without walking the
    // parents, so it is only as fresh as its last update.
    bool m_GroupsAllowInteraction;
    SelectionState m_CurrentState;
    List<CanvasGroup*>* m_CanvasGroupCache;
    // Three separate facts rather than one state: the pointer can be inside and held down while
    // the control is also selected, so one flag must not be derived from another.
    bool isPointerInside;
    bool isPointerDown;
    bool hasSelection;

    static inline List<Selectable*>* s_List; // static storage: seen by the collector

    void Ctor();
    static List<Selectable*>* get_allSelectables();

    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation value);
    TransitionMode get_transition() { return m_Transition; }
    void set_transition(TransitionMode value);
    ColorBlock get_colors() { return m_Colors; }
    void set_colors(ColorBlock value);
    SpriteState get_spriteState() { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    AnimationTriggers* get_animationTriggers() { return m_AnimationTriggers; }
    void set_animationTriggers(AnimationTriggers* value);
    Graphic* get_targetGraphic() { return m_TargetGraphic; }
    void set_targetGraphic(Graphic* value);
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool value);
    Image* get_image();
    // Image is only forward declared here, so the compiler knows no inheritance to convert by. The
    // cast keeps the address unchanged and therefore relies on the Graphic part lying at the very
    // start of an Image.
    void set_image(Image* value) { m_TargetGraphic = reinterpret_cast<Graphic*>(value); }
    Animator* get_animator();
    SelectionState get_currentSelectionState() { return m_CurrentState; }

    // ---- Virtual members ----
    bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }
    void ClearStateInstantly();
    void TransitionToState(SelectionState state, bool instant);
    // Slider replaces these four and falls back to them by qualified name. A null result means
    // there is no control to move to on that side.
    Selectable* FindSelectableOnLeft();
    Selectable* FindSelectableOnRight();
    Selectable* FindSelectableOnUp();
    Selectable* FindSelectableOnDown();
    void OnMove(AxisEventData* eventData);
    void OnPointerDown(PointerEventData* eventData);
    void OnPointerUp(PointerEventData* eventData);
    void OnPointerEnter(PointerEventData* eventData);
    void OnPointerExit(PointerEventData* eventData);
    void OnSelect(BaseEventData* eventData);
    void OnDeselect(BaseEventData* eventData);
    void Select();

    // ---- Lifecycle ----
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnCanvasGroupChanged();
    // An animation writes fields directly and runs no setter, so the current state is applied
    // again here to bring the look in line.
    void OnDidApplyAnimationProperties() { OnPropertyChanged(); }

    bool IsPressed();
    // The older form: the event data is not needed.
    bool IsPressed(BaseEventData*) { return IsPressed(); }
    bool IsHighlighted(BaseEventData* eventData);
    Selectable* FindSelectableInDirection(Vector3 dir);
    static Vector3 PointOnRectEdge(RectTransform* rect, Vector2 dir);
    void UpdateState(BaseEventData* eventData);
    void ReevaluateState(BaseEventData* eventData);

    static void Describe(ri2var::ClassBuilder<Selectable>& c);

protected:
    // A plain call such as IsInteractable() binds to the static type. Calling through this holder
    // instead, as Slider does with Virtual().IsInteractable(), is how the most derived version is
    // asked for.
    struct Dispatch
    {
        Selectable* self;
        bool IsInteractable();
        void TransitionToState(SelectionState state, bool instant);
        void ClearStateInstantly();
        Selectable* FindSelectableOnLeft();
        Selectable* FindSelectableOnRight();
        Selectable* FindSelectableOnUp();
        Selectable* FindSelectableOnDown();
    };
    // The holder is one borrowed pointer, so making it for a single call is cheap, but it must not
    // outlive the control.
    Dispatch Virtual() { return Dispatch{this}; }
    // Passing false asks for the ordinary, not the instant, change of look.
    void OnPropertyChanged() { ApplyCurrentState(false); }
    void ApplyCurrentState(bool instant);

private:
    void TweenTargetColor(Color color, bool instant);
    void SwapSprite(Sprite* sprite);
    void FireAnimationTrigger(System::String* trigger);
    void NavigateTo(AxisEventData* eventData, Selectable* target);
    // One search serves both axes: the caller passes the target named for that side, the axis bit
    // (1 or 2) and the direction to look in.
    Selectable* FindInMode(Selectable* explicitTarget, int32_t modeBit, Vector3 direction);
};
void Describe(ri2var::ClassBuilder<Selectable::SelectionState>& c);
void Describe(ri2var::ClassBuilder<Selectable::TransitionMode>& c);
} // namespace RovedEngine::UI

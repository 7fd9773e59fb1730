// The classes of the UI assembly that the engine or data find by name.

#include "Managed/UI/UIAssembly.h"

#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/MeshEffects.h"
#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/EventTrigger.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/RectClipping.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutFitters.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace RovedEngine::UI
{
namespace
{
// Enters the types one by one in the builder it is given, with interfaces, enums and nested types
// on lines of their own. It is reached through the pointer stored in kUIAssembly, so it does
// nothing until that pointer is called. A type that has to be found by name needs its header
// included above, because Add is instantiated with the type, and a line in this list.
void DescribeUIAssembly(ri2var::AssemblyBuilder& assembly)
{
    // Enums are entered in the same way as classes. This one is also the parameter type of
    // LayoutRebuilder::Rebuild, which is itself a described method.
    assembly.Add<CanvasUpdatePhase>();
    // LayoutRebuilder names this interface in its own description, and its rebuilders are handed
    // to the registry through it.
    assembly.Add<ICanvasRebuildTarget>();
    assembly.Add<CanvasUpdateRegistry>();
    assembly.Add<SetPropertyUtility>();
    assembly.Add<UIBehaviour>();
    assembly.Add<VertexHelper>();
    assembly.Add<IValueTween>();
    assembly.Add<ColorTween>();
    // A nested type is written with its outer class and takes a separate line, since each Add
    // names a single type. Throughout the list a nested type comes after its outer class.
    assembly.Add<ColorTween::ColorTweenMode>();
    assembly.Add<FloatTween>();
    assembly.Add<IMeshModifier>();
    assembly.Add<IMaterialModifier>();
    assembly.Add<Graphic>();
    assembly.Add<GraphicRegistry>();
    assembly.Add<BaseMeshEffect>();
    assembly.Add<BaseVertexEffect>();
    assembly.Add<IVertexModifier>();
    assembly.Add<Shadow>();
    assembly.Add<Outline>();
    assembly.Add<PositionAsUV1>();
    assembly.Add<IStencilTarget>();
    assembly.Add<Misc>();
    assembly.Add<StencilMaterial>();
    assembly.Add<StencilMaterial::Entry>();
    assembly.Add<MaskUtilities>();
    assembly.Add<Mask>();
    assembly.Add<MaskableGraphic>();
    // An event class nested in a component is a type in its own right, so a new event on a control
    // means one more line here beside the control's own.
    assembly.Add<MaskableGraphic::CullChangedEvent>();
    assembly.Add<IClipTarget>();
    assembly.Add<IClipper>();
    assembly.Add<ClipperRegistry>();
    assembly.Add<Clipping>();
    assembly.Add<RectangularVertexClipper>();
    assembly.Add<RectMask2D>();
    assembly.Add<RawImage>();
    assembly.Add<Image>();
    assembly.Add<Image::Type>();
    assembly.Add<Image::FillMethod>();
    assembly.Add<FontData>();
    assembly.Add<FontUpdateTracker>();
    assembly.Add<Text>();
    assembly.Add<MoveDirection>();
    assembly.Add<RaycastResult>();
    assembly.Add<AbstractEventData>();
    assembly.Add<BaseEventData>();
    assembly.Add<AxisEventData>();
    assembly.Add<PointerEventData>();
    assembly.Add<PointerEventData::InputButton>();
    assembly.Add<PointerEventData::FramePressState>();
    assembly.Add<IEventSystemHandler>();
    assembly.Add<IPointerEnterHandler>();
    assembly.Add<IPointerExitHandler>();
    assembly.Add<IPointerDownHandler>();
    assembly.Add<IPointerUpHandler>();
    assembly.Add<IPointerClickHandler>();
    assembly.Add<IInitializePotentialDragHandler>();
    assembly.Add<IBeginDragHandler>();
    assembly.Add<IDragHandler>();
    assembly.Add<IEndDragHandler>();
    assembly.Add<IDropHandler>();
    assembly.Add<IScrollHandler>();
    assembly.Add<IUpdateSelectedHandler>();
    assembly.Add<ISelectHandler>();
    assembly.Add<IDeselectHandler>();
    assembly.Add<IMoveHandler>();
    assembly.Add<ISubmitHandler>();
    assembly.Add<ICancelHandler>();
    assembly.Add<ExecuteEvents>();
    assembly.Add<EventSystem>();
    assembly.Add<BaseRaycaster>();
    assembly.Add<RaycasterManager>();
    assembly.Add<GraphicRaycaster>();
    assembly.Add<GraphicRaycaster::BlockingObjects>();
    assembly.Add<PhysicsRaycaster>();
    assembly.Add<Physics2DRaycaster>();
    assembly.Add<BaseInputModule>();
    assembly.Add<PointerInputModule>();
    assembly.Add<PointerInputModule::MouseButtonEventData>();
    assembly.Add<PointerInputModule::ButtonState>();
    assembly.Add<PointerInputModule::MouseState>();
    assembly.Add<StandaloneInputModule>();
    // This line and the next six belong to the Describe functions in LayoutRebuilder.cpp.
    // ILayoutController comes before ILayoutGroup and ILayoutSelfController, whose descriptions
    // name it as the interface they implement.
    assembly.Add<ILayoutElement>();
    assembly.Add<ILayoutController>();
    assembly.Add<ILayoutGroup>();
    assembly.Add<ILayoutSelfController>();
    assembly.Add<ILayoutIgnorer>();
    // The description behind this entry also covers private members and the static pool field, so
    // renaming one of those in the class means changing LayoutRebuilder::Describe as well.
    assembly.Add<LayoutRebuilder>();
    // Described as sealed; its size queries are all static, so no instance is needed to call them.
    assembly.Add<LayoutUtility>();
    assembly.Add<CanvasScaler>();
    assembly.Add<LayoutGroup>();
    assembly.Add<HorizontalOrVerticalLayoutGroup>();
    assembly.Add<HorizontalLayoutGroup>();
    assembly.Add<VerticalLayoutGroup>();
    assembly.Add<GridLayoutGroup>();
    assembly.Add<GridLayoutGroup::Corner>();
    assembly.Add<GridLayoutGroup::Axis>();
    assembly.Add<GridLayoutGroup::Constraint>();
    assembly.Add<LayoutElement>();
    assembly.Add<ContentSizeFitter>();
    assembly.Add<ContentSizeFitter::FitMode>();
    assembly.Add<AspectRatioFitter>();
    assembly.Add<AspectRatioFitter::AspectMode>();
    assembly.Add<Navigation>();
    assembly.Add<Navigation::Mode>();
    assembly.Add<ColorBlock>();
    assembly.Add<SpriteState>();
    assembly.Add<AnimationTriggers>();
    assembly.Add<Selectable>();
    assembly.Add<Selectable::SelectionState>();
    assembly.Add<Selectable::TransitionMode>();
    assembly.Add<Button>();
    assembly.Add<Button::ClickEvent>();
    assembly.Add<Toggle>();
    assembly.Add<Toggle::ToggleTransition>();
    assembly.Add<Toggle::ToggleEvent>();
    assembly.Add<ToggleGroup>();
    // Stands well away from the other input modules, which are entered further up. Related types
    // are not always neighbours here, so search the whole list before adding an entry.
    assembly.Add<TouchInputModule>();
    assembly.Add<EventTriggerType>();
    assembly.Add<EventTrigger>();
    assembly.Add<EventTrigger::Entry>();
    assembly.Add<EventTrigger::TriggerEvent>();
    assembly.Add<Slider>();
    assembly.Add<Slider::Direction>();
    assembly.Add<Slider::Axis>();
    assembly.Add<Slider::SliderEvent>();
    assembly.Add<Scrollbar>();
    assembly.Add<Scrollbar::Direction>();
    assembly.Add<Scrollbar::ScrollEvent>();
    assembly.Add<InputField>();
    assembly.Add<InputField::ContentType>();
    assembly.Add<InputField::InputType>();
    assembly.Add<InputField::CharacterValidation>();
    assembly.Add<InputField::LineType>();
    assembly.Add<InputField::EditState>();
    assembly.Add<InputField::SubmitEvent>();
    assembly.Add<InputField::OnChangeEvent>();
    assembly.Add<InputField::OnValidateInput>();
    assembly.Add<ScrollRect>();
    assembly.Add<ScrollRect::MovementType>();
    assembly.Add<ScrollRect::ScrollbarVisibility>();
    assembly.Add<ScrollRect::PositionChangedEvent>();
    assembly.Add<Dropdown>();
    assembly.Add<Dropdown::OptionData>();
    assembly.Add<Dropdown::OptionDataList>();
    assembly.Add<Dropdown::DropdownEvent>();
    assembly.Add<Dropdown::DropdownItem>();
    assembly.Add<Dropdown::ItemToggled>();
    assembly.Add<DefaultControls>();
    assembly.Add<DefaultControls::Resources>();
    // These last three are nested in CanvasScaler, which is entered much earlier beside the layout
    // types. They are the only nested types in the list that do not follow their outer class
    // directly.
    assembly.Add<CanvasScaler::ScaleMode>();
    assembly.Add<CanvasScaler::ScreenMatchMode>();
    assembly.Add<CanvasScaler::Unit>();
}
} // namespace

// A const object at namespace scope has internal linkage by default. The extern declaration in
// UIAssembly.h is what lets other source files link to this one, so that include has to stay. The
// object holds the address of DescribeUIAssembly and does not call it, so creating it describes no
// types. The function itself sits in the unnamed namespace and cannot be named from other files;
// this pointer is the way to it.
const ri2var::AssemblyDefinition kUIAssembly{kUIAssemblyName, &DescribeUIAssembly};
} // namespace RovedEngine::UI

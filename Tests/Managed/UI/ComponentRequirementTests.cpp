// What the UI components bring with them when the engine adds them to a game object
// (a rect transform, a canvas renderer) and which of them stand alone on it.

#include "Managed/UI/Controls/Dropdown.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutFitters.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RUI = RovedEngine::UI;

namespace
{
using ComponentRequirementTest = UITest;

// One row of the table: the class to add to a fresh object, and the complete component list
// expected afterwards, in order. The name labels both the object and the trace of a failure.
struct Requirement
{
    const char* name;
    ScriptingClassPtr klass;
    std::vector<std::string> components;
};

// The object's components in order, scripts by their class name.
std::vector<std::string> ComponentNames(const GameObject& gameObject)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Roved::Component& component = gameObject.GetComponentAtIndex(i);
        // Scripts share one native class, so the native name could not tell an Image from a
        // Toggle; the script class gives the name instead.
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        names.push_back(behaviour != nullptr ? ScriptingClassGetName(behaviour->GetScriptClass())
                                             : Object::GetClassNameOfObject(&component));
    }
    return names;
}

// Through the engine's own addition, as a script's AddComponent reaches it.
MonoBehaviour* AddThroughEngine(GameObject& gameObject, ScriptingClassPtr klass, std::string& error)
{
    // Cleared on each call, so that the text of an earlier refusal cannot be taken for this one.
    error.clear();
    // The cast follows from the class ID asked for. A refused addition gives null, which the cast
    // keeps, and the reason is then in error.
    return static_cast<MonoBehaviour*>(::AddComponent(gameObject, ClassID::MonoBehaviour, klass, &error));
}
} // namespace

TEST_F(ComponentRequirementTest, AddingAComponentToAPlainObjectBringsWhatItDrawsAndLaysOutWith)
{
    using namespace ri2var;
    // What a component needs comes before the component itself in each list. The three graphics
    // bring a canvas renderer as well as the rect transform; the controls, layout groups and
    // fitters bring the rect transform alone.
    const Requirement cases[] = {
        {"Image", ClassOf<RUI::Image>(), {"RectTransform", "CanvasRenderer", "Image"}},
        {"RawImage", ClassOf<RUI::RawImage>(), {"RectTransform", "CanvasRenderer", "RawImage"}},
        {"Text", ClassOf<RUI::Text>(), {"RectTransform", "CanvasRenderer", "Text"}},
        {"Toggle", ClassOf<RUI::Toggle>(), {"RectTransform", "Toggle"}},
        {"Slider", ClassOf<RUI::Slider>(), {"RectTransform", "Slider"}},
        {"Scrollbar", ClassOf<RUI::Scrollbar>(), {"RectTransform", "Scrollbar"}},
        {"Dropdown", ClassOf<RUI::Dropdown>(), {"RectTransform", "Dropdown"}},
        {"ScrollRect", ClassOf<RUI::ScrollRect>(), {"RectTransform", "ScrollRect"}},
        {"HorizontalLayoutGroup", ClassOf<RUI::HorizontalLayoutGroup>(), {"RectTransform", "HorizontalLayoutGroup"}},
        {"VerticalLayoutGroup", ClassOf<RUI::VerticalLayoutGroup>(), {"RectTransform", "VerticalLayoutGroup"}},
        {"GridLayoutGroup", ClassOf<RUI::GridLayoutGroup>(), {"RectTransform", "GridLayoutGroup"}},
        {"LayoutElement", ClassOf<RUI::LayoutElement>(), {"RectTransform", "LayoutElement"}},
        {"ContentSizeFitter", ClassOf<RUI::ContentSizeFitter>(), {"RectTransform", "ContentSizeFitter"}},
        {"AspectRatioFitter", ClassOf<RUI::AspectRatioFitter>(), {"RectTransform", "AspectRatioFitter"}},
        // These need a canvas, which itself brings the rect transform.
        {"CanvasScaler", ClassOf<RUI::CanvasScaler>(), {"RectTransform", "Canvas", "CanvasScaler"}},
        {"GraphicRaycaster", ClassOf<RUI::GraphicRaycaster>(), {"RectTransform", "Canvas", "GraphicRaycaster"}},
    };
    GameObject& canvas = MakeCanvasObject("Canvas");
    for (const Requirement& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = MakeObject(c.name, canvas.GetTransform());
        // The object must start with a plain Transform. No expected list contains "Transform", so
        // the rect transform has to replace it and not join it.
        ASSERT_EQ(std::vector<std::string>{"Transform"}, ComponentNames(gameObject));
        std::string error;
        MonoBehaviour* added = AddThroughEngine(gameObject, c.klass, error);
        ASSERT_NE(nullptr, added) << error;
        // The whole list is compared, so a surplus component or a wrong order fails as well as a
        // missing one.
        EXPECT_EQ(c.components, ComponentNames(gameObject));
        // Exchanging the transform must not detach the object from its parent.
        EXPECT_EQ(canvas.GetTransform(), gameObject.GetTransform()->GetParent());
        EXPECT_EQ(c.klass, added->GetScriptClass());
    }
}

// Two kinds of limit are covered: one shared by all classes derived from a common base, here
// Graphic, and one that concerns a single class, here ToggleGroup.
TEST_F(ComponentRequirementTest, AnObjectHoldsOneGraphicAndOneToggleGroup)
{
    using namespace ri2var;
    GameObject& canvas = MakeCanvasObject("Canvas");
    GameObject& picture = MakeObject("Picture", canvas.GetTransform());
    std::string error;
    ASSERT_NE(nullptr, AddThroughEngine(picture, ClassOf<RUI::Image>(), error)) << error;
    // Counted after the first Image has brought its requirements along. The later comparison shows
    // that a refused addition leaves nothing behind.
    const size_t pictureComponents = picture.GetComponentCount();

    // A second graphic of any kind is refused, naming the graphic already there.
    EXPECT_EQ(nullptr, AddThroughEngine(picture, ClassOf<RUI::Text>(), error));
    // The text names the class being added, the object and the class found there. The second line
    // names 'Graphic', since neither Text nor Image alone would explain why the two exclude each
    // other.
    EXPECT_EQ("Can't add 'Text' to Picture because a 'Image' is already added to the game object!\nA GameObject "
              "can only contain one 'Graphic' component.",
              error);
    // Adding the same class again gives the same two-line text, with 'Image' in both places.
    EXPECT_EQ(nullptr, AddThroughEngine(picture, ClassOf<RUI::Image>(), error));
    EXPECT_EQ("Can't add 'Image' to Picture because a 'Image' is already added to the game object!\nA GameObject "
              "can only contain one 'Graphic' component.",
              error);
    // Both refusals are covered by this one count.
    EXPECT_EQ(pictureComponents, picture.GetComponentCount());
    // What is not a graphic still joins it.
    EXPECT_NE(nullptr, AddThroughEngine(picture, ClassOf<RUI::Toggle>(), error)) << error;

    GameObject& group = MakeObject("Group", canvas.GetTransform(), true);
    ASSERT_NE(nullptr, AddThroughEngine(group, ClassOf<RUI::ToggleGroup>(), error)) << error;
    EXPECT_EQ(nullptr, AddThroughEngine(group, ClassOf<RUI::ToggleGroup>(), error));
    // Unlike the refusal of a second Image, this text has no second line naming a base class.
    EXPECT_EQ("Can't add 'ToggleGroup' to Group because a 'ToggleGroup' is already added to the game object!", error);
    // Toggles and other controls are not limited.
    EXPECT_NE(nullptr, AddThroughEngine(group, ClassOf<RUI::Toggle>(), error)) << error;
    // The same class for the second time on one object, which must succeed.
    EXPECT_NE(nullptr, AddThroughEngine(group, ClassOf<RUI::Toggle>(), error)) << error;
}

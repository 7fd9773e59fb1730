// The UI members kept only for older code carry their obsolete markings: the
// message a compiler shows and whether a use is refused or only warned about.

#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/MeshEffects.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/EventTrigger.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/Masking.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace RovedEngine::UI;

// Compares the obsolete markings in the scripting runtime's class data with a table of expected
// ones. MarkingsOf turns a list of attributes into message and error pairs; MethodMarkings and
// FieldMarkings first find the member and then pass its attributes on. The single test fills a
// table through these helpers and compares it row by row. Classes are handed to MarkingsOf
// directly through their own attribute list.
struct Marking
{
    std::string message;
    // True when a use is refused as an error, false when it only draws a warning.
    bool isError;
    // Comparing member by member lets whole vectors be compared, so a surplus, missing or
    // reordered marking fails as well as a wrong text.
    bool operator==(const Marking&) const = default;
};

// The obsolete markings among the attributes, in order.
std::vector<Marking> MarkingsOf(const std::vector<ri2var::CustomAttribute>& attributes)
{
    std::vector<Marking> markings;
    for (const ri2var::CustomAttribute& attribute : attributes)
    {
        // The class has to match exactly. Other attributes on the same member are passed over and
        // do not show up in the result.
        if (attribute.klass != ri2var::ClassOf<System::ObsoleteAttribute>())
            continue;
        // The message and the error flag are read from a real attribute object, so the test sees
        // what a script asking for the attribute would see.
        auto* obsolete = ri2var::Cast<System::ObsoleteAttribute>(ri2var::CreateAttributeInstance(attribute));
        markings.push_back({ri2var::StringToUTF8(obsolete->get_Message()), obsolete->get_IsError()});
    }
    return markings;
}

// The markings of the class's method of that name whose first parameter (if any) is
// of the given class (null: no parameters), and that has that many parameters when
// a count is given.
std::vector<Marking> MethodMarkings(ri2var::Class* klass, const char* name, ri2var::Class* firstParameter,
                                    int parameterCount = -1)
{
    // The search covers the methods listed for this class itself and does not walk up to a base
    // class, so a row has to name the class that declares the member.
    for (const ri2var::Method* method : klass->methods)
    {
        // The default count of -1 switches the count check off. StencilMaterial.Add needs it: its
        // two forms both start with a Material, and only the counts 2 and 5 tell the older one
        // from the current one.
        if (method->name != name || (parameterCount >= 0 && int(method->parameters.size()) != parameterCount))
            continue;
        // A null class means a method without parameters, not one with arbitrary parameters. This
        // separates IsPressed(), which carries no marking, from IsPressed(BaseEventData), which
        // does.
        const bool matches = firstParameter == nullptr
                                 ? method->parameters.empty()
                                 : !method->parameters.empty() && method->parameters[0]->klass == firstParameter;
        // The first match ends the search, so a row whose name and first parameter fit several
        // overloads must also give a count.
        if (matches)
            return MarkingsOf(method->attributes);
    }
    // Without this failure a misspelt name would return an empty list, and a row that expects no
    // marking would pass without having looked at a method. The failure is not fatal, so the
    // remaining rows are still built and compared.
    ADD_FAILURE() << "no method " << name;
    return {};
}

std::vector<Marking> FieldMarkings(ri2var::Class* klass, const char* name)
{
    // Field names are unique within a class, so the name alone is enough here.
    for (const ri2var::Field* field : klass->fields)
        if (field->name == name)
            return MarkingsOf(field->attributes);
    // As with methods, a missing field is reported on its own and does not pass for an unmarked
    // one.
    ADD_FAILURE() << "no field " << name;
    return {};
}

TEST(UIObsoleteMembers, OlderFormsAreMarkedWithTheirOwnMessages)
{
    // The runtime has to be up before the first class lookup below, since the class data is what
    // the test reads.
    StartScriptingRuntimeForTests();
    // These classes serve several rows, or keep a row short; the others are looked up in place.
    ri2var::Class* mesh = ri2var::ClassOf<RovedEngine::Mesh>();
    ri2var::Class* vertexHelper = ri2var::ClassOf<VertexHelper>();
    ri2var::Class* inputField = ri2var::ClassOf<InputField>();
    // The two literals join into one message, so the space at the end of the first is part of the
    // expected text.
    const std::string kScreenToLocal = "This function is no longer used. Please use "
                                       "RectTransformUtility.ScreenPointToLocalPointInRectangle() instead.";
    // The helpers run while this table is being initialised, so failures about missing members
    // appear before the first row is compared.
    const struct
    {
        // Names the row in a failure message. It is needed because Marking has no print operator
        // of its own that would make the values readable.
        const char* what;
        // For a property the markings are taken from an accessor method, such as get_priority or
        // set_allowActivationOnStandalone, and not from the property itself.
        std::vector<Marking> actual;
        // An empty list states that the member is not obsolete. The rows for the current overloads
        // use it, which guards against a marking placed on the wrong one. Message texts are
        // compared exactly, including odd spacing such as the two blanks in the ModifyVertices
        // row.
        std::vector<Marking> expected;
    } cases[] = {
        {"Graphic.OnFillVertexList",
         MethodMarkings(ri2var::ClassOf<Graphic>(), "OnFillVertexList", ri2var::ClassOf<List<RovedEngine::UIVertex>>()),
         {{"Use OnPopulateMesh instead.", true}}},
        {"Graphic.OnPopulateMesh(Mesh)",
         MethodMarkings(ri2var::ClassOf<Graphic>(), "OnPopulateMesh", mesh),
         {{"Use OnPopulateMesh(VertexHelper vh) instead.", false}}},
        {"Graphic.OnPopulateMesh(VertexHelper)",
         MethodMarkings(ri2var::ClassOf<Graphic>(), "OnPopulateMesh", vertexHelper),
         {}},
        {"IMeshModifier.ModifyMesh(Mesh)",
         MethodMarkings(ri2var::ClassOf<IMeshModifier>(), "ModifyMesh", mesh),
         {{"use IMeshModifier.ModifyMesh (VertexHelper verts) instead", false}}},
        {"BaseVertexEffect",
         MarkingsOf(ri2var::ClassOf<BaseVertexEffect>()->attributes),
         {{"Use BaseMeshEffect instead", true}}},
        {"IVertexModifier",
         MarkingsOf(ri2var::ClassOf<IVertexModifier>()->attributes),
         {{"Use IMeshModifier instead", true}}},
        {"IVertexModifier.ModifyVertices",
         MethodMarkings(ri2var::ClassOf<IVertexModifier>(), "ModifyVertices",
                        ri2var::ClassOf<List<RovedEngine::UIVertex>>()),
         {{"use IMeshModifier.ModifyMesh (VertexHelper verts)  instead", true}}},
        {"InputField.onValueChange",
         MethodMarkings(inputField, "get_onValueChange", nullptr),
         {{"onValueChange has been renamed to onValueChanged", false}}},
        {"InputField.ScreenToLocal",
         MethodMarkings(inputField, "ScreenToLocal", ri2var::ClassOf<RovedEngine::Vector2>()),
         {{kScreenToLocal, false}}},
        {"EventSystem.lastSelectedGameObject",
         MethodMarkings(ri2var::ClassOf<EventSystem>(), "get_lastSelectedGameObject", nullptr),
         {{"lastSelectedGameObject is no longer supported", false}}},
        {"PointerEventData.worldPosition",
         FieldMarkings(ri2var::ClassOf<PointerEventData>(), "worldPosition"),
         {{"Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition", false}}},
        {"PointerEventData.worldNormal",
         FieldMarkings(ri2var::ClassOf<PointerEventData>(), "worldNormal"),
         {{"Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal", false}}},
        {"StandaloneInputModule.allowActivationOnMobileDevice",
         MethodMarkings(ri2var::ClassOf<StandaloneInputModule>(), "get_allowActivationOnMobileDevice", nullptr),
         {{"allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (RovedUpgradable) -> "
           "forceModuleActive",
           false}}},
        {"StandaloneInputModule.inputMode",
         MethodMarkings(ri2var::ClassOf<StandaloneInputModule>(), "get_inputMode", nullptr),
         {{"Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false}}},
        {"TouchInputModule",
         MarkingsOf(ri2var::ClassOf<TouchInputModule>()->attributes),
         {{"TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.", false}}},
        {"TouchInputModule.allowActivationOnStandalone",
         MethodMarkings(ri2var::ClassOf<TouchInputModule>(), "set_allowActivationOnStandalone",
                        ri2var::ClassOf<bool>()),
         {{"allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (RovedUpgradable) -> "
           "forceModuleActive",
           false}}},
        {"BaseRaycaster.priority",
         MethodMarkings(ri2var::ClassOf<BaseRaycaster>(), "get_priority", nullptr),
         {{"Please use sortOrderPriority and renderOrderPriority", false}}},
        {"EventTrigger.delegates",
         MethodMarkings(ri2var::ClassOf<EventTrigger>(), "get_delegates", nullptr),
         {{"Please use triggers instead (RovedUpgradable) -> triggers", false}}},
        {"Selectable.IsPressed(BaseEventData)",
         MethodMarkings(ri2var::ClassOf<Selectable>(), "IsPressed", ri2var::ClassOf<BaseEventData>()),
         {{"Is Pressed no longer requires eventData", false}}},
        {"Mask.OnSiblingGraphicEnabledDisabled",
         MethodMarkings(ri2var::ClassOf<Mask>(), "OnSiblingGraphicEnabledDisabled", nullptr),
         {{"Not used anymore.", false}}},
        {"MaskableGraphic.ParentMaskStateChanged",
         MethodMarkings(ri2var::ClassOf<MaskableGraphic>(), "ParentMaskStateChanged", nullptr),
         {{"Not used anymore", false}}},
        {"StencilMaterial.Add(Material, int)",
         MethodMarkings(ri2var::ClassOf<StencilMaterial>(), "Add", ri2var::ClassOf<RovedEngine::Material>(), 2),
         {{"Use Material.Add instead.", false}}},
        {"StencilMaterial.Add(Material, int, int, int, int)",
         MethodMarkings(ri2var::ClassOf<StencilMaterial>(), "Add", ri2var::ClassOf<RovedEngine::Material>(), 5),
         {}},
        {"Selectable.IsPressed()", MethodMarkings(ri2var::ClassOf<Selectable>(), "IsPressed", nullptr), {}},
    };
    // The check is not fatal, so one run reports each row that differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}
} // namespace

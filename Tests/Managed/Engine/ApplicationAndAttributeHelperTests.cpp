// RovedEngine.Application's log entry and the AttributeHelperEngine questions the
// engine asks about a script class when it adds the script to a game object.

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Diagnostics.h"
#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ri2var::ClassBuilder;
using ri2var::TypeArgument;
using RovedEngine::Application;
using RovedEngine::AttributeHelperEngine;
using RovedEngine::DefaultArgumentTextAttribute;
using RovedEngine::MonoBehaviour;

namespace
{
using RovedEngine::RequiredComponentAttribute;
using RovedEngine::RequiresComponentsAttribute;
using RovedEngine::RunsInEditModeAttribute;
using RovedEngine::SingleInstanceComponentAttribute;
using RovedEngine::Transform;

// ---- Script classes under test ----

// Stand-ins for the component classes a script names.
struct NeedA : MonoBehaviour
{
    static void Describe(ClassBuilder<NeedA>& c) { c.Name("AttributeTests", "NeedA").Parent<MonoBehaviour>(); }
};
struct NeedB : MonoBehaviour
{
    static void Describe(ClassBuilder<NeedB>& c) { c.Name("AttributeTests", "NeedB").Parent<MonoBehaviour>(); }
};

// Carries no attribute, so it serves both as the script with nothing to find and as an unmarked
// step between a script and MonoBehaviour.
struct PlainScript : MonoBehaviour
{
    static void Describe(ClassBuilder<PlainScript>& c)
    {
        c.Name("AttributeTests", "PlainScript").Parent<MonoBehaviour>();
    }
};

// One attribute naming one type and two nulls, directly on MonoBehaviour.
struct NeedsOne : MonoBehaviour
{
    static void Describe(ClassBuilder<NeedsOne>& c)
    {
        // The empty slots are part of the test: for a script directly on MonoBehaviour with this
        // one attribute, the answer keeps them and is NeedA, null, null.
        c.Name("AttributeTests", "NeedsOne")
            .Parent<MonoBehaviour>()
            .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<NeedA>(), nullptr, nullptr)
            .ClassAttribute<SingleInstanceComponentAttribute>();
    }
};

// The same attribute one class deeper.
struct DeeperNeedsOne : PlainScript
{
    static void Describe(ClassBuilder<DeeperNeedsOne>& c)
    {
        c.Name("AttributeTests", "DeeperNeedsOne")
            .Parent<PlainScript>()
            .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<NeedA>(), nullptr, nullptr);
    }
};

// Its own attribute, then the base's: most derived first, nulls left out.
struct NeedsMore : NeedsOne
{
    static void Describe(ClassBuilder<NeedsMore>& c)
    {
        // The null sits between two types, so leaving it out has to close the gap. The
        // single-instance mark repeats the base's, which lets a test tell the nearest marked class
        // from the base-most one.
        c.Name("AttributeTests", "NeedsMore")
            .Parent<NeedsOne>()
            .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<NeedB>(), nullptr, TypeArgument<Transform>())
            .ClassAttribute<SingleInstanceComponentAttribute>()
            .ClassAttribute<RunsInEditModeAttribute>();
    }
};

// The one-type form, alone and beside the three-slot form.
struct NeedsOneType : MonoBehaviour
{
    static void Describe(ClassBuilder<NeedsOneType>& c)
    {
        c.Name("AttributeTests", "NeedsOneType")
            .Parent<MonoBehaviour>()
            .ClassAttribute<RequiredComponentAttribute>(TypeArgument<NeedB>());
    }
};

struct NeedsBothForms : MonoBehaviour
{
    static void Describe(ClassBuilder<NeedsBothForms>& c)
    {
        // A second attribute ends the special case: although the class is directly on
        // MonoBehaviour, the empty slots disappear and the answer is NeedA, NeedB.
        c.Name("AttributeTests", "NeedsBothForms")
            .Parent<MonoBehaviour>()
            .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<NeedA>(), nullptr, nullptr)
            .ClassAttribute<RequiredComponentAttribute>(TypeArgument<NeedB>());
    }
};

struct BelowEditModeScript : NeedsMore
{
    static void Describe(ClassBuilder<BelowEditModeScript>& c)
    {
        // Has no attribute of its own, so whatever is found for it comes from a base: the
        // edit-mode mark one step up, the base-most single-instance mark two steps up.
        c.Name("AttributeTests", "BelowEditModeScript").Parent<NeedsMore>();
    }
};

// Gives the reflection object of a script class. The tests compare these by pointer, so they rely
// on a class having one such object however often it is asked for.
template <typename T> System::Type* TypeOfClass()
{
    return static_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<T>()));
}

// Turns an answer into names that can be compared. A missing array and an empty slot give
// different texts, because the engine's answer distinguishes the two and a plain list of names
// would hide it.
std::vector<std::string> TypeNames(ri2var::Array<System::Type*>* types)
{
    std::vector<std::string> names;
    if (types == nullptr)
        return {"(no array)"};
    for (int32_t i = 0; i < types->get_Length(); ++i)
    {
        System::Type* type = types->Data()[i];
        names.push_back(type != nullptr ? ri2var::StringToUTF8(type->get_Name()) : "null");
    }
    return names;
}

// ---- Log handlers ----

std::string gHandled;

// The handlers append to one shared text, so a single comparison shows which of them ran, in what
// order and how often. Only First writes the log type, as a number.
struct LogListener : System::Object
{
    static void First(System::String* text, System::String*, RovedEngine::LogType type)
    {
        gHandled += "first:" + ri2var::StringToUTF8(text) + ":" + std::to_string(int32_t(type)) + " ";
    }
    static void Second(System::String* text, System::String*, RovedEngine::LogType)
    {
        gHandled += "second:" + ri2var::StringToUTF8(text) + " ";
    }
    static void Describe(ClassBuilder<LogListener>& c)
    {
        using Self = LogListener;
        c.Name("AttributeTests", "LogListener").RI2VAR_METHOD(First).RI2VAR_METHOD(Second);
    }
};

class ApplicationAndAttributeHelperTest : public testing::Test
{
protected:
    // The tests create strings and look up classes, so the scripting runtime has to be running
    // first; it is started once for all of them.
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }
    void SetUp() override { gHandled.clear(); }
    void TearDown() override
    {
        // The handler slots are static and outlive a test. Left filled, they would make the next
        // test's log calls run this test's handlers.
        Application::s_MainThreadLogHandler = nullptr;
        Application::s_AnyThreadLogHandler = nullptr;
    }
};
} // namespace

TEST_F(ApplicationAndAttributeHelperTest, RequiredComponentsKeepTheSlotsOnlyDirectlyOnMonoBehaviour)
{
    // One attribute directly on MonoBehaviour: its three slots come back as they are, nulls
    // included.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass<NeedsOne>())),
              (std::vector<std::string>{"NeedA", "null", "null"}));
    // The same attribute with PlainScript in between: the types are collected into a list and the
    // nulls are dropped.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass<DeeperNeedsOne>())),
              (std::vector<std::string>{"NeedA"}));
    // The class's own attribute gives NeedB and Transform, and then its base NeedsOne adds NeedA.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass<NeedsMore>())),
              (std::vector<std::string>{"NeedB", "Transform", "NeedA"}));
    // Without any requirement the answer is null and not an empty array.
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(TypeOfClass<PlainScript>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(nullptr), nullptr);
    // The one-type form has no spare slots, so no nulls follow it.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass<NeedsOneType>())),
              (std::vector<std::string>{"NeedB"}));
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass<NeedsBothForms>())),
              (std::vector<std::string>{"NeedA", "NeedB"}));
}

TEST_F(ApplicationAndAttributeHelperTest, SingleInstanceAnswersTheBaseMostMarkedClass)
{
    // Going up, NeedsMore is marked first and NeedsOne after it; the search has to go on past the
    // first hit and answer the last.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass<BelowEditModeScript>()),
              TypeOfClass<NeedsOne>());
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass<DeeperNeedsOne>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(nullptr), nullptr);
}

TEST_F(ApplicationAndAttributeHelperTest, EditModeIsFoundOnAnyClassBelowMonoBehaviour)
{
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOfClass<BelowEditModeScript>()));
    // The mark on NeedsMore applies to classes derived from it, not to its base.
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOfClass<NeedsOne>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
}

TEST_F(ApplicationAndAttributeHelperTest, LogCallbackRunsTheMainThreadSlotOnlyOnTheMainThread)
{
    auto* text = ri2var::StringNew("hello");
    // The last argument tells whether the call comes from the main thread. Empty slots are skipped
    // without an error.
    Application::CallLogCallback(text, nullptr, RovedEngine::LogType::Warning, true); // both slots empty
    EXPECT_EQ(gHandled, "");

    // Combining keeps the order, so one call of the result runs First and then Second.
    System::Delegate* combined =
        System::Delegate::Combine(ri2var::MakeDelegate<Application::LogHandler, &LogListener::First>(),
                                  ri2var::MakeDelegate<Application::LogHandler, &LogListener::Second>());
    Application::s_MainThreadLogHandler = ri2var::MakeDelegate<Application::LogHandler, &LogListener::Second>();
    // Combine returns the general delegate type. Both parts are LogHandler delegates, so the
    // result can be stored as one.
    Application::s_AnyThreadLogHandler = reinterpret_cast<Application::LogHandler*>(combined);

    // Off the main thread only the any-thread slot runs, and its two handlers see Warning as 2.
    Application::CallLogCallback(text, nullptr, RovedEngine::LogType::Warning, false);
    EXPECT_EQ(gHandled, "first:hello:2 second:hello ");
    gHandled.clear();
    // On the main thread both slots run, the main-thread one first, so Second appears twice. Error
    // is 0.
    Application::CallLogCallback(text, nullptr, RovedEngine::LogType::Error, true);
    EXPECT_EQ(gHandled, "second:hello first:hello:0 second:hello ");
}

TEST_F(ApplicationAndAttributeHelperTest, DefaultArgumentTextsCompareByText)
{
    // Each call makes a new attribute, so two that are equal are equal by their text and not by
    // being one object. A null stays null and is not turned into the text "null".
    auto make = [](const char* text)
    {
        auto* attribute =
            ri2var::New<DefaultArgumentTextAttribute>(text != nullptr ? ri2var::StringNew(text) : nullptr);
        return attribute;
    };
    EXPECT_TRUE(make("null")->Equals(make("null")));
    EXPECT_FALSE(make("null")->Equals(make("0")));
    EXPECT_TRUE(make(nullptr)->Equals(make(nullptr)));
    EXPECT_FALSE(make(nullptr)->Equals(make("0")));
    // A string with the same text is not an attribute, so it is not equal.
    EXPECT_FALSE(make("0")->Equals(ri2var::StringNew("0")));
    // Equal attributes must have equal hash codes, or they would be lost in hashed collections.
    EXPECT_EQ(make("true")->GetHashCode(), make("true")->GetHashCode());
}

// The declared defaults of the engine's parameters, as reflection reads them from
// the parameters themselves; a parameter without one has no such attribute.
TEST_F(ApplicationAndAttributeHelperTest, ParametersCarryTheSourceTextOfTheirDefaults)
{
    struct Case
    {
        const char* type;
        const char* method;
        // Picks the overload where a method has several.
        int32_t parameterCount;
        int32_t position;
        const char* text; // null: none
    };
    // The texts are the defaults as spelled in the source, not their values, so the two UTF8
    // entries differ in how they are qualified. The last one is two quote characters, not an empty
    // text.
    const Case cases[] = {
        {"RovedEngine.WWW", "DecodeUrl", 2, 1, "System.Text.Encoding.UTF8"},
        {"RovedEngine.WWW", "DecodeUrl", 2, 0, nullptr},
        {"RovedEngine.WebCodec", "UrlEncode", 2, 1, "Encoding.UTF8"},
        {"RovedEngine.Transform", "Rotate", 2, 1, "Space.Self"},
        {"RovedEngine.Transform", "LookAt", 2, 1, "Vector3.up"},
        {"RovedEngine.Component", "SendMessage", 3, 2, "SendMessageOptions.RequireReceiver"},
        {"RovedEngine.GameObject", "SendMessage", 3, 2, "SendMessageOptions.RequireReceiver"},
        {"RovedEngine.Animation", "CrossFade", 3, 2, "PlayMode.StopSameLayer"},
        {"RovedEngine.Font", "GetCharacterInfo", 4, 3, "FontStyle.Normal"},
        {"RovedEngine.TouchScreenKeyboard", "Open", 7, 1, "TouchScreenKeyboardType.Default"},
        {"RovedEngine.TouchScreenKeyboard", "Open", 7, 6, "\"\""},
    };
    auto* attributeType =
        reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<DefaultArgumentTextAttribute>()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + "::" + c.method);
        ri2var::Class* klass = ri2var::ClassFromQualifiedName(c.type);
        ASSERT_NE(klass, nullptr);
        // Overloads share a name, so the parameter count has to match as well. The loop does not
        // stop at a match: if two overloads had the same count, the later one would be used.
        const ri2var::Method* method = nullptr;
        for (const ri2var::Method* candidate : klass->methods)
            if (candidate->name == c.method && int32_t(candidate->parameters.size()) == c.parameterCount)
                method = candidate;
        ASSERT_NE(method, nullptr);
        System::Reflection::ParameterInfo* parameter =
            System::Reflection::MethodInfo::ForMethod(method)->GetParameters()->Data()[c.position];
        EXPECT_EQ(parameter->get_Position(), c.position);
        auto* found = parameter->GetCustomAttributes(attributeType, false);
        if (c.text == nullptr)
        {
            // A parameter without a default gives an empty array, not null. There is no first
            // element to read, so the case ends here.
            EXPECT_EQ(found->Length(), 0u);
            continue;
        }
        ASSERT_EQ(found->Length(), 1u);
        EXPECT_EQ(ri2var::StringToUTF8(static_cast<DefaultArgumentTextAttribute*>(found->Data()[0])->get_Text()),
                  c.text);
    }
}

namespace
{
// What the replaced platform call returns. It is a global because the call is swapped for a plain
// function, which cannot capture a local.
int32_t gPlatform = 8;
int32_t Platform()
{
    return gPlatform;
}
} // namespace

TEST_F(ApplicationAndAttributeHelperTest, TheOnScreenKeyboardIsSupportedOnlyOnTheHandheldPlatforms)
{
    // Each pair is a platform number and whether the keyboard is supported there.
    const std::pair<int32_t, bool> cases[] = {{8, true},   {11, true},  {21, true},  {23, true},  {26, true},
                                              {30, true},  {18, false}, {19, false}, {20, false}, {1, false},
                                              {2, false},  {13, false}};
    // The call's cell is shared by the whole process, so the old function is kept and put back at
    // the end. The loop uses EXPECT and not ASSERT: a failed ASSERT would leave the test before
    // the cell is restored.
    auto* previous = RovedEngine::ApplicationCalls::get_platform.cell.load();
    RovedEngine::ApplicationCalls::get_platform.cell = &Platform;
    for (const auto& [platform, supported] : cases)
    {
        // Changed between questions within one run, so support has to be worked out anew each time
        // and not remembered from the first answer.
        gPlatform = platform;
        EXPECT_EQ(RovedEngine::TouchScreenKeyboard::get_isSupported(), supported) << platform;
    }
    RovedEngine::ApplicationCalls::get_platform.cell = previous;
}

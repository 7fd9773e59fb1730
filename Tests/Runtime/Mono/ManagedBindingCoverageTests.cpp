// What the player's managed assemblies expect of the engine: every internal call
// their code makes is registered, and their descriptions name each member once.
// A missing implementation fails here instead of in a player's run.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Game/App/AppAssembly.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/GI/Enlighten/GIBindings.h"
#include "Runtime/iPhone/GameCenter.h"
#include "Runtime/iPhone/Notifications.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Networking/NetworkBindings.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// The images of the assemblies the player registers: the engine's, the app's and
// the character runtime's.
std::vector<const ri2var::Image*> PlayerImages()
{
    // The runtime has to be up before calls and assemblies are registered with it.
    StartScriptingRuntimeForTests();
    // Modules the player links add their calls as it starts.
    RegisterAudioInternalCalls();
    RegisterGameCenterInternalCalls();
    RegisterNotificationInternalCalls();
    RegisterNetworkingInternalCalls();
    RegisterGIInternalCalls();
    // Both assemblies must be registered before the loop below asks for their images by file name.
    ri2var::RegisterAssembly(App::kAppAssembly);
    ri2var::RegisterAssembly(Marot2D::kMarot2DAssembly);
    std::vector<const ri2var::Image*> images;
    for (const char* fileName : {"RovedEngine.dll", App::kAppAssemblyName, Marot2D::kMarot2DAssemblyName})
    {
        const ri2var::Image* image = ScriptingGetImageByFileName(fileName);
        EXPECT_NE(image, nullptr) << fileName;
        // A missing image is reported as a failure but kept out of the list, so callers can use
        // the entries without a null check.
        if (image != nullptr)
            images.push_back(image);
    }
    return images;
}

// The class part of "Namespace.Class::Member(...)" found in one of the images.
bool DeclaredByOneOf(const std::vector<const ri2var::Image*>& images, const std::string& signature)
{
    // For a signature such as "RovedEngine.Object::get_name", this leaves "RovedEngine.Object",
    // which the lines below split into "RovedEngine" and "Object".
    const std::string className = signature.substr(0, signature.find("::"));
    // The last dot is the one that counts, since a namespace may contain dots itself. A name
    // without a dot belongs to the empty namespace.
    const size_t dot = className.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : className.substr(0, dot);
    const std::string name = dot == std::string::npos ? className : className.substr(dot + 1);
    for (const ri2var::Image* image : images)
    {
        if (ri2var::ClassFromName(image, nameSpace.c_str(), name.c_str()) != nullptr)
            return true;
    }
    return false;
}

// Adds a class and then, depth first, the classes nested in it, so that nested types are checked
// as well as the image's top-level ones.
void CollectClasses(ri2var::Class* klass, std::vector<ri2var::Class*>& classes)
{
    classes.push_back(klass);
    for (ri2var::Class* nested : klass->nestedTypes)
        CollectClasses(nested, classes);
}
} // namespace

TEST(ManagedBindingCoverage, EveryInternalCallOfThePlayersAssembliesIsRegistered)
{
    const std::vector<const ri2var::Image*> images = PlayerImages();
    // Remembers which signatures were really compared, so that an empty or wholly skipped list
    // cannot pass unnoticed.
    std::set<std::string> checked;
    for (const char* signature : ri2var::InternalCallsInUse())
    {
        if (!DeclaredByOneOf(images, signature))
            continue; // a test's own call
        checked.insert(signature);
        // An expectation that lets the loop go on, so one run names all the calls without an
        // implementation.
        EXPECT_NE(ri2var::LookupInternalCall(signature), nullptr) << "no engine implementation of " << signature;
    }
    // A known call of the engine serves as a probe: if it was not among those checked, the loop
    // above proved nothing.
    EXPECT_TRUE(checked.count(RovedEngine::ObjectCalls::get_name.Text()))
        << "the engine assembly's calls were not listed";
}

TEST(ManagedBindingCoverage, NoClassOfThePlayersAssembliesDescribesAMemberTwice)
{
    for (const ri2var::Image* image : PlayerImages())
    {
        std::vector<ri2var::Class*> classes;
        for (ri2var::Class* klass : image->classes)
            CollectClasses(klass, classes);
        for (ri2var::Class* klass : classes)
        {
            const std::string className = ri2var::ClassGetFullName(klass);
            // Keyed by name together with parameter types, so overloads are accepted and just an
            // exact repeat fails. The set is new for each class, so equal names in different
            // classes do not clash.
            std::set<std::pair<std::string, std::vector<ri2var::Type*>>> methods;
            for (const ri2var::Method* method : klass->methods)
            {
                // Generic definitions are left out of both the name check and the duplicate check.
                if (method->isGenericDefinition)
                    continue;
                EXPECT_FALSE(method->name.empty()) << className;
                // The second part of insert's result is false when the pair was already present,
                // which marks the repeat.
                EXPECT_TRUE(methods.insert({method->name, method->parameters}).second)
                    << className << "::" << method->name << " is described twice with the same parameters";
            }
            // Fields cannot be overloaded, so the name alone has to be unique within the class.
            std::set<std::string> fields;
            for (const ri2var::Field* field : klass->fields)
                EXPECT_TRUE(fields.insert(field->name).second) << className << "." << field->name << " twice";
        }
    }
}

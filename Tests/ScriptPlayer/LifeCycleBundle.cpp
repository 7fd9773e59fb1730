/*
 * Writes two test bundles, one that exercises script life cycle and one that starts a movie. Both
 * share one script list and differ in the level-building function handed to WriteScriptBundle,
 * which gets the level and its scripts. That function fills the level through SceneBuilder: game
 * objects first, scripts attached to them, and activation last.
 */
#include "Tests/ScriptPlayer/LifeCycleBundle.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/ScriptPlayer/LifeCycleScripts.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SampleMovie.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <vector>

namespace
{
// The scripts in the order of the bundle's script list.
enum ScriptIndex
{
    // These values index the script vector given to the level builders, so their order must match
    // LifeCycleScripts: kLife is 1 and picks "Life". Insert a script at the same place in both.
    kClock,
    kLife,
    kThrowingAwake,
    kFirstReceiver,
    kSecondReceiver,
    kDestroyer,
    kWatcher,
    kWaiter,
    kMovieStarter,
};

std::vector<BundleScript> LifeCycleScripts()
{
    using namespace LifeCycle;
    return {{kNamespace, "Clock", -100},   {kNamespace, "Life"},           {kNamespace, "ThrowingAwake"},
            {kNamespace, "FirstReceiver"}, {kNamespace, "SecondReceiver"}, {kNamespace, "Destroyer"},
            {kNamespace, "Watcher"},       {kNamespace, "Waiter"},         {kNamespace, "MovieStarter"}};
}

// Adds objects to the level with consecutive local IDs.
class SceneBuilder
{
public:
    // Keeps references to both arguments, so they must outlive the builder.
    SceneBuilder(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
        : m_Level(level), m_Scripts(scripts)
    {
    }

    GameObject* AddGameObject(const char* name, GameObject* parent = nullptr)
    {
        // A game object takes two IDs, itself and then its Transform, and a script takes the next
        // one. "Clock" therefore uses 1 and 2 with its script at 3, and "Life" starts at 4.
        // Inserting an object shifts all later IDs.
        auto* gameObject = m_Level.Add<GameObject>(m_NextID++);
        gameObject->SetName(name);
        auto* transform = m_Level.Add<Transform>(m_NextID++);
        gameObject->AttachComponentNoAwake(transform);
        if (parent != nullptr)
        {
            // The link is written on both sides by hand, the child's parent and the parent's child
            // list; leaving one out would make the hierarchy inconsistent.
            Transform* parentTransform = parent->GetTransform();
            transform->SetParentInternal(parentTransform);
            parentTransform->GetChildrenInternal().push_back(transform);
        }
        m_GameObjects.push_back(gameObject);
        return gameObject;
    }

    void AddScript(GameObject* gameObject, ScriptIndex script, bool enabled = true)
    {
        auto* behaviour = m_Level.Add<MonoBehaviour>(m_NextID++);
        behaviour->SetScript(PPtr<MonoScript>(m_Scripts[size_t(script)]));
        behaviour->SetEnabled(enabled);
        gameObject->AttachComponentNoAwake(behaviour);
    }

    void ActivateAll()
    {
        // Runs once the whole scene is built, so components and parent links are in place before
        // the first activation. Parents come before their children, as they were added first.
        for (GameObject* gameObject : m_GameObjects)
            gameObject->Activate();
    }

private:
    FixtureFileBuilder& m_Level;
    const std::vector<MonoScript*>& m_Scripts;
    std::vector<GameObject*> m_GameObjects;
    int64_t m_NextID = 1;
};

void BuildLifeCycleLevel(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    SceneBuilder scene(level, scripts);
    scene.AddScript(scene.AddGameObject("Clock"), kClock);
    scene.AddScript(scene.AddGameObject("Life"), kLife);
    // The same script as on "Life", but switched off, so both states can be compared.
    scene.AddScript(scene.AddGameObject("Disabled"), kLife, false);
    scene.AddScript(scene.AddGameObject("Thrower"), kThrowingAwake);
    // Two different scripts on one object, in this order.
    GameObject* receivers = scene.AddGameObject("Receivers");
    scene.AddScript(receivers, kFirstReceiver);
    scene.AddScript(receivers, kSecondReceiver);
    // A chain of three, Root, Child and Grandchild, with the destroyer at the top and a watcher on
    // each level below.
    GameObject* root = scene.AddGameObject("Root");
    scene.AddScript(root, kDestroyer);
    GameObject* child = scene.AddGameObject("Child", root);
    scene.AddScript(child, kWatcher);
    scene.AddScript(scene.AddGameObject("Grandchild", child), kWatcher);
    scene.AddScript(scene.AddGameObject("Waiter"), kWaiter);
    scene.ActivateAll();
}

void BuildMovieLevel(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    SceneBuilder scene(level, scripts);
    scene.AddScript(scene.AddGameObject("Clock"), kClock);
    scene.AddScript(scene.AddGameObject("Movie"), kMovieStarter);
    scene.ActivateAll();
}
} // namespace

bool WriteLifeCycleBundle(const std::string& bundleFolder, std::string& error)
{
    return WriteScriptBundle(bundleFolder, LifeCycle::kAssemblyName, LifeCycleScripts(), &BuildLifeCycleLevel, error);
}

bool WriteMovieBundle(const std::string& bundleFolder, std::string& error)
{
    // The movie is written only if the bundle succeeded, so a failed bundle leaves its own error
    // in place.
    return WriteScriptBundle(bundleFolder, LifeCycle::kAssemblyName, LifeCycleScripts(), &BuildMovieLevel, error) &&
           WriteSampleMovie(bundleFolder + "/Data", error);
}

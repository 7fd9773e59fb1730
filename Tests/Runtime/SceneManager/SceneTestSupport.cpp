#include "Tests/Runtime/SceneManager/SceneTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <algorithm>

namespace
{
void RemoveEveryScene(RuntimeSceneManager& scenes)
{
    scenes.UnloadAllScenes();
    while (scenes.GetSceneCount() != 0)
        scenes.RemoveScene(scenes.GetSceneAt(0));
    scenes.ClearDontDestroyOnLoad();
}
} // namespace

void SceneTest::SetUp()
{
    SceneObjectTest::SetUp();
    RuntimeSceneManager& scenes = Scenes();
    RemoveEveryScene(scenes);
    SetSceneRootRegistry(&scenes);
    scenes.SetBuildList(this);
    scenes.SetBundleRegistry(this);
    scenes.SetLoader(this);
    m_ReplacedUtility = GetGameObjectUtility();
    SetGameObjectUtility(this);
}

void SceneTest::TearDown()
{
    SceneObjectTest::TearDown();
    RuntimeSceneManager& scenes = Scenes();
    RemoveEveryScene(scenes);
    scenes.SetBuildList(nullptr);
    scenes.SetBundleRegistry(nullptr);
    scenes.SetLoader(nullptr);
    SetGameObjectUtility(m_ReplacedUtility);
    for (PreloadManagerOperation* operation : m_Operations)
        operation->Release();
}

RuntimeScene* SceneTest::LoadedScene(const char* path, int32_t buildIndex)
{
    SceneLoadPaths paths;
    paths.path = path;
    paths.buildIndex = buildIndex;
    RuntimeScene* scene = nullptr;
    Scenes().BeginSceneLoad(paths, kSceneLoadAdditive, false, &scene)->Release();
    Scenes().PushIntegratingScene(scene);
    Scenes().PopIntegratingScene();
    return scene;
}

Roved::Component* SceneTest::AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr,
                                          std::string* error)
{
    addedComponents.emplace_back(gameObject.GetName(), classID);
    if (!refuseToAddWith.empty())
    {
        if (error != nullptr)
            *error = refuseToAddWith;
        return nullptr;
    }
    auto* component =
        static_cast<Roved::Component*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    component->ResetToDefaults();
    gameObject.AddComponentInternal(component);
    component->AwakeAfterLoad(kAwakeFromCode);
    return component;
}

GameObject* SceneTest::CreateGameObject(const char* name, const char* const*)
{
    createdNames.push_back(name);
    GameObject& gameObject = MakeObject(name);
    return &gameObject;
}

void SceneTest::DestroyObjectWithChecks(Object* object, bool)
{
    if (object == nullptr)
        return;
    if (!object->IsDerivedFrom(ClassID::GameObject))
    {
        DeleteObject(object);
        return;
    }
    auto* gameObject = static_cast<GameObject*>(object);
    if (std::find(refuseToDestroy.begin(), refuseToDestroy.end(), gameObject) != refuseToDestroy.end())
        return;
    destroyed.push_back(gameObject->GetName());
    DestroyObject(*gameObject);
}

int32_t SceneTest::GetSceneIndex(const char* name)
{
    for (size_t i = 0; i < buildScenes.size(); ++i)
    {
        const std::string& path = buildScenes[i];
        if (path == name || path.find(std::string("/") + name + ".") != std::string::npos)
            return int32_t(i);
    }
    return -1;
}

std::string SceneTest::GetSceneArchivePath(const char* name)
{
    auto found = bundleScenes.find(name);
    return found != bundleScenes.end() ? found->second : std::string();
}

PreloadManagerOperation* SceneTest::QueueSceneLoad(RuntimeScene& scene, const char* levelPath, int32_t loadMode,
                                                   bool mustCompleteNow)
{
    queuedLoads.push_back(QueuedLoad{&scene, levelPath, loadMode, mustCompleteNow});
    auto* operation = new FakeSceneLoadOperation();
    // The queue's reference, dropped when the test ends.
    operation->AddRef();
    m_Operations.push_back(operation);
    return operation;
}

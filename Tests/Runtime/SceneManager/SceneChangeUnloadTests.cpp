// The previous scene's objects destroyed by a single-mode scene load.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/SceneChangeUnload.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
int gPreviousSceneUnloadedCalls = 0;
void CountPreviousSceneUnloaded()
{
    ++gPreviousSceneUnloadedCalls;
}

GameObject* Make(const char* name, GameObject* parent = nullptr)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* gameObject = CreateGameObject(name, components);
    if (parent != nullptr)
        gameObject->GetTransform()->SetParent(parent->GetTransform());
    return gameObject;
}
} // namespace

TEST(SceneChangeUnload, MarkedAndPersistentGameObjectsSurviveAndTheTimeIsPrinted)
{
    EnsureLoadingTestSetup();
    {
        // Nothing to destroy: the line is printed all the same.
        ConsoleCapture console;
        DestroyPreviousSceneObjects();
        EXPECT_TRUE(console.Text().starts_with("UnloadTime: ")) << console.Text();
        EXPECT_TRUE(console.Text().ends_with(" ms\n")) << console.Text();
    }

    GameObject* kept = Make("Kept");
    GameObject* child = Make("Child", kept);
    GameObject* plainRoot = Make("Plain");
    GameObject* plainChild = Make("PlainChild", plainRoot);
    GameObject* asset = Make("Asset");
    kept->SetHideFlags(4); // the survive mark; its child is not marked
    asset->SetPersistentFlag(true);
    const int32_t ids[] = {child->GetInstanceID(), plainRoot->GetInstanceID(), plainChild->GetInstanceID()};

    GetGlobalCallbacks().previousSceneUnloaded.Register(&CountPreviousSceneUnloaded);
    gPreviousSceneUnloadedCalls = 0;
    ConsoleCapture console;
    DestroyPreviousSceneObjects();
    GetGlobalCallbacks().previousSceneUnloaded.Unregister(&CountPreviousSceneUnloaded);

    for (int32_t id : ids)
        EXPECT_EQ(nullptr, GetInstanceIDMap().Find(id));
    EXPECT_EQ(kept, GetInstanceIDMap().Find(kept->GetInstanceID()));
    EXPECT_EQ(0u, kept->GetTransform()->GetChildrenCount()) << "the unmarked child went in the second pass";
    EXPECT_EQ(asset, GetInstanceIDMap().Find(asset->GetInstanceID()));
    EXPECT_EQ(1, gPreviousSceneUnloadedCalls);
    EXPECT_NE(std::string::npos, console.Text().find("UnloadTime: "));

    asset->SetPersistentFlag(false);
    DestroyObjectWithChecks(asset, true);
    DestroyObjectWithChecks(kept, true);
}

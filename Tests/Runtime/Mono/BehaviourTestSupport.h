#pragma once

// A scene for script tests: game objects with behaviours bound to the managed test
// scripts, the time, delayed-call and script managers in their slots, a fake
// clock, one player-loop frame at a time, and a game-object utility that adds
// components without the component rules and destroys with the engine's own
// checked destruction.

#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Runtime/Mono/BehaviourTestScripts.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <string>
#include <vector>

class ScriptTest : public SceneObjectTest, public IGameObjectUtility
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A behaviour bound to the managed class, added to the game object.
    MonoBehaviour& AddScript(GameObject& gameObject, ScriptingClassPtr klass);
    template <typename T> MonoBehaviour& AddScript(GameObject& gameObject)
    {
        return AddScript(gameObject, ri2var::ClassOf<T>());
    }

    // One frame of the player loop: time, early delayed calls, fixed steps (each
    // followed by its delayed calls), Update, delayed calls, LateUpdate, delayed
    // calls, end of frame. The clock advances by the given seconds first.
    void RunFrame(double seconds = 0.1);

    // What the scripts recorded, as texts, for one behaviour or all.
    std::vector<std::string> CallsOf(const MonoBehaviour& behaviour) const;
    std::vector<std::string> AllCalls() const;
    static void On(const std::string& what, std::function<void(RovedEngine::Object*)> action);
    void ClearCalls() { BehaviourTests::Script::Calls().clear(); }

    // The engine's immediate destruction, as a script's DestroyImmediate reaches it
    // (a game object with its hierarchy).
    void DestroyNow(Object& object);
    // The native behaviour of a managed script instance.
    static MonoBehaviour& Native(RovedEngine::Object* script);

    ScriptingObjectPtr BoxInt(int32_t value);
    ScriptingObjectPtr BoxFloat(float value);
    ScriptingObjectPtr BoxDouble(double value);

    using SceneObjectTest::AddComponent;
    // ---- IGameObjectUtility ----
    Roved::Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                   std::string* error) override;
    GameObject* CreateGameObject(const char* name, const char* const* componentNames) override;
    void DestroyObjectWithChecks(Object* object, bool force) override;

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    MonoManager* m_Mono = nullptr;
    // Further script assemblies the script manager lists (set before SetUp).
    std::vector<const char*> m_ExtraAssemblies;
    // The engine's utility, put back when the test ends.
    IGameObjectUtility* m_PreviousUtility = nullptr;

public:
    // The time manager's clock, in seconds.
    static double s_Clock;
};

#pragma once

// A scene for the tween library's tests: script frames at a fixed frame time, the
// tween assembly registered, a stand-in rigid body component, managed game
// objects made by name, and a probe script that records the tween callbacks it
// receives.

#include "Game/Tween/Tweener.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <string>
#include <vector>

namespace TweenTests
{
using RovedEngine::Vector3;
using Zurad::ArgTable;
using Zurad::Tweener;

// Records the messages a tween sends it: "name" or "name value".
struct TweenProbe : RovedEngine::MonoBehaviour
{
    static std::vector<std::string>& Heard();
    void Began() { Heard().push_back("Began"); }
    void Ended() { Heard().push_back("Ended"); }
    void Stepped(System::Object* value);

    static void Describe(ri2var::ClassBuilder<TweenProbe>& c);
};

class TweenTest : public ScriptTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A managed game object at the origin (a child of the parent when given).
    RovedEngine::GameObject* Make(const char* name, RovedEngine::GameObject* parent = nullptr);
    // Adds the stand-in rigid body.
    Roved::Component& AddBody(RovedEngine::GameObject* target);
    // Frames of the given length until the object carries no running tween, at most
    // the count; the number run.
    int RunUntilDone(RovedEngine::GameObject* target, double frameSeconds = 0.02, int maximum = 1000);
    static System::String* S(const char* text) { return ri2var::StringNew(text); }
    static Vector3 Position(RovedEngine::GameObject* target) { return target->get_transform()->get_position(); }

    LogCapture m_Log;
};

// Vectors equal within the tolerance, per component.
::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f);
} // namespace TweenTests

/*
 * Checks that the 3D physics gives repeatable results, once inside the test process and once
 * through the command line tool. The in-process test builds the same drop scene twice and compares
 * every pose bit by bit. The tool test runs the program as a child process and looks for expected
 * lines in its output and for its exit codes.
 */
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/ToolRun.h"

#include <cstring>
#include <vector>

namespace
{
// Puts a newline before the prefix so that it matches only at the start of a line; the very first
// line has none before it and gets its own test. Gives an empty string when no line starts that
// way.
std::string LineStarting(const std::string& output, const std::string& prefix)
{
    const size_t at = output.find("\n" + prefix);
    if (at == std::string::npos)
        return output.rfind(prefix, 0) == 0 ? output.substr(0, output.find('\n')) : "";
    return output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}
} // namespace

TEST_F(PhysicsTest, TheDropSceneRepeatsBitForBitInOneProcess)
{
    // Each run returns seven floats per box, 140 for the 20 boxes.
    auto run = [this]
    {
        MakeBox("Floor", Vector3f{0, -0.5f, 0}, Vector3f{10, 1, 10});
        std::vector<GameObject*> boxes;
        for (int i = 0; i < 20; ++i)
        {
            // Two rows of ten, 0.5 apart, so the 0.2 wide boxes start clear of each other: box 13
            // starts at x = (3 - 4.5) * 0.5 = -0.75, z = 0.5.
            boxes.push_back(&MakeBox("Box", Vector3f{(float(i % 10) - 4.5f) * 0.5f, 3.0f, float(i / 10) * 0.5f},
                                     Vector3f{0.2f, 0.2f, 0.2f}));
            AddBody(*boxes.back());
        }
        Step(150);
        std::vector<float> poses;
        for (GameObject* box : boxes)
        {
            const Vector3f p = T(*box).GetPosition();
            const Quaternionf q = T(*box).GetRotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return poses;
    };
    const std::vector<float> first = run();
    // The qualified call skips PhysicsTest's own TearDown.
    SceneObjectTest::TearDown();
    m_Objects.clear();
    RecreateSceneIfEmpty();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares bits, not values: even 0 against -0 would fail.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

TEST(PhysicsToolTest, DropPrintsHeightsMessagesTheRayAndOneHashPerScene)
{
    std::string first, second, noKit;
    ASSERT_EQ(0, RunToolCommand(ROVED_PHYSICS_TOOL, "drop --boxes 3 --steps 80", first)) << first;
    ASSERT_EQ(0, RunToolCommand(ROVED_PHYSICS_TOOL, "drop --boxes 3 --steps 80", second));
    const std::string hash = LineStarting(first, "trajectory hash ");
    EXPECT_FALSE(hash.empty()) << first;
    EXPECT_EQ(hash, LineStarting(second, "trajectory hash ")) << "another process, the same poses";
    EXPECT_NE(std::string::npos, first.find("step 80: box 0 at y = ")) << first;
    EXPECT_NE(std::string::npos, first.find("OnCollisionEnter: Box 0 and Floor")) << first;
    EXPECT_NE(std::string::npos, first.find("OnCollisionEnter: Floor and Box 0")) << first;
    EXPECT_NE(std::string::npos, first.find("ray hit Floor at distance ")) << first;

    // Without the kit the tool still exits with 0, but the box stays at its starting height and
    // the ray finds nothing.
    ASSERT_EQ(0, RunToolCommand(ROVED_PHYSICS_TOOL, "drop --no-kit --steps 3", noKit)) << noKit;
    EXPECT_NE(std::string::npos, noKit.find("Couldn't load physics")) << noKit;
    EXPECT_NE(std::string::npos, noKit.find("step 3: box 0 at y = 3.0000")) << noKit;
    EXPECT_NE(std::string::npos, noKit.find("ray missed")) << noKit;

    std::string help, wrong;
    EXPECT_EQ(0, RunToolCommand(ROVED_PHYSICS_TOOL, "--help", help));
    EXPECT_NE(std::string::npos, help.find("usage: roved-physics drop"));
    EXPECT_EQ(2, RunToolCommand(ROVED_PHYSICS_TOOL, "drop --boxes -4", wrong));
}

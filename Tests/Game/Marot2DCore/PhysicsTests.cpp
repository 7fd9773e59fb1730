// Pendulum physics: the rest state, the first update, sources moving the anchor,
// targets written from the angle or the angular speed, and a pendulum that
// cannot go NaN.

#include "Game/Marot2DCore/Physics.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"

#include <cmath>

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
class PhysicsTest : public Marot2DTest
{
protected:
    void SetUp() override
    {
        Marot2DTest::SetUp();
        m_Model = ri2var::New<Marot2DModelBase>();
        for (const char* id : {"Src", "Angle", "Speed"})
            m_Model->get_ModelContext()->AddFloatParam(ParamID::GetInstance(S(id)), 0.0f, -1000.0f, 1000.0f);
        m_Pendulum = ri2var::New<Marot2DPendulumPhysics>();
    }
    float Param(const char* id) { return m_Model->GetParameter(S(id)); }

    Marot2DModelBase* m_Model = nullptr;
    Marot2DPendulumPhysics* m_Pendulum = nullptr;
};
} // namespace

TEST_F(PhysicsTest, ANewPendulumHangsAtRestAndItsFirstUpdateTouchesNoParameter)
{
    EXPECT_EQ(m_Pendulum->GetAnchor()->_x, 0.0f);
    EXPECT_EQ(m_Pendulum->GetAnchor()->_y, 0.0f);
    EXPECT_EQ(m_Pendulum->GetBob()->_x, 0.0f);
    EXPECT_FLOAT_EQ(m_Pendulum->GetBob()->_y, 0.3f);
    EXPECT_FLOAT_EQ(m_Pendulum->GetBob()->_mass, 0.1f);
    EXPECT_EQ(m_Pendulum->GetAngle(), 0.0f);
    m_Model->SetParameter(S("Angle"), 7.0f);
    m_Pendulum->AddTarget(Marot2DPendulumPhysics::kTargetAngle, S("Angle"), 1.0f, 1.0f);
    m_Pendulum->Update(m_Model, 100);
    EXPECT_EQ(Param("Angle"), 7.0f);
    // At rest straight below a still anchor it stays at 0.
    for (int64_t t = 133; t < 1000; t += 33)
        m_Pendulum->Update(m_Model, t);
    EXPECT_NEAR(Param("Angle"), 0.0f, 1e-4f);

    // A first update at time 0 leaves the start unset, so the next one is again the first.
    auto* pendulum = ri2var::New<Marot2DPendulumPhysics>();
    pendulum->AddTarget(Marot2DPendulumPhysics::kTargetAngle, S("Late"), 1.0f, 1.0f);
    m_Model->SetParameter(S("Late"), 7.0f);
    pendulum->Update(m_Model, 0);
    pendulum->Update(m_Model, 100);
    EXPECT_EQ(Param("Late"), 7.0f);
    pendulum->Update(m_Model, 133);
    EXPECT_NEAR(Param("Late"), 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, SourcesMoveTheirQuantityByTheirWeight)
{
    struct Case
    {
        int32_t kind;
        float weight;
        float anchorX;
        float anchorY;
    };
    // Kind 5 is unknown and acts as the anchor's x.
    const Case cases[] = {{0, 1.0f, 0.4f, 0.0f}, {0, 0.5f, 0.2f, 0.0f}, {1, 0.5f, 0.0f, 0.2f}, {5, 0.5f, 0.2f, 0.0f}};
    for (const Case& c : cases)
    {
        auto* pendulum = ri2var::New<Marot2DPendulumPhysics>();
        m_Model->SetParameter(S("Src"), 0.4f);
        pendulum->AddSource(c.kind, S("Src"), 1.0f, c.weight);
        pendulum->Update(m_Model, 100);
        pendulum->Update(m_Model, 133);
        EXPECT_FLOAT_EQ(pendulum->GetAnchor()->_x, c.anchorX) << c.kind << " " << c.weight;
        EXPECT_FLOAT_EQ(pendulum->GetAnchor()->_y, c.anchorY) << c.kind << " " << c.weight;
    }
}

TEST_F(PhysicsTest, TargetsWriteTheAngleOrItsSpeedAndEqualTimesOnlyBlendAgain)
{
    m_Model->SetParameter(S("Src"), 0.2f);
    m_Pendulum->AddSource(Marot2DPendulumPhysics::kSourceX, S("Src"), 1.0f, 1.0f);
    m_Pendulum->AddTarget(Marot2DPendulumPhysics::kTargetAngle, S("Angle"), 2.0f, 1.0f);
    m_Pendulum->AddTarget(Marot2DPendulumPhysics::kTargetAngularSpeed, S("Speed"), 0.5f, 1.0f);
    m_Pendulum->Update(m_Model, 1000);
    m_Pendulum->Update(m_Model, 1050);
    const float angle = m_Pendulum->GetAngle();
    ASSERT_NE(angle, 0.0f) << "the anchor moved away from the bob";
    EXPECT_FLOAT_EQ(Param("Angle"), 2.0f * angle);
    EXPECT_FLOAT_EQ(m_Pendulum->GetAngularSpeed(), angle / 0.05f) << "degrees per second from rest";
    EXPECT_FLOAT_EQ(Param("Speed"), 0.5f * m_Pendulum->GetAngularSpeed());

    // The same time again: no step, the targets are blended from the unchanged angle.
    const float bobX = m_Pendulum->GetBob()->_x;
    m_Model->SetParameter(S("Angle"), 0.0f);
    m_Pendulum->Update(m_Model, 1050);
    EXPECT_EQ(m_Pendulum->GetBob()->_x, bobX);
    EXPECT_FLOAT_EQ(Param("Angle"), 2.0f * angle);
}

TEST_F(PhysicsTest, ABobOnItsAnchorOrAnEndlessStepLeavesAFiniteState)
{
    // The bob sits on the anchor: the length is 0 and the rod has no direction.
    m_Pendulum->Setup(0.0f, 0.5f, 0.1f);
    m_Pendulum->AddTarget(Marot2DPendulumPhysics::kTargetAngle, S("Angle"), 1.0f, 1.0f);
    for (int64_t t = 100; t < 500; t += 33)
        m_Pendulum->Update(m_Model, t);
    EXPECT_TRUE(std::isfinite(m_Pendulum->GetBob()->_x) && std::isfinite(m_Pendulum->GetBob()->_y));
    EXPECT_TRUE(std::isfinite(Param("Angle")));

    // A source of infinities resets the pendulum to rest instead of poisoning it.
    auto* pendulum = ri2var::New<Marot2DPendulumPhysics>();
    m_Model->get_ModelContext()->AddFloatParam(ParamID::GetInstance(S("Huge")), 3e38f, -3.4e38f, 3.4e38f);
    pendulum->AddSource(Marot2DPendulumPhysics::kSourceX, S("Huge"), 1000.0f, 1.0f);
    pendulum->Update(m_Model, 100);
    pendulum->Update(m_Model, 101);
    EXPECT_TRUE(std::isfinite(pendulum->GetAngle()));
    EXPECT_EQ(pendulum->GetAnchor()->_x, 0.0f);
    EXPECT_FLOAT_EQ(pendulum->GetBob()->_y, 0.3f);
}

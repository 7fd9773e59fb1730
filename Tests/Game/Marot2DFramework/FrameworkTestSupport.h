#pragma once

// The framework's tests: the core's fixture with the framework assembly, and a
// model with named parameters and parts made in code.

#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tests/Game/Marot2DFramework/FakePlatformLoader.h"

#include <initializer_list>

namespace Marot2DTests
{
class FrameworkTest : public Marot2DTest
{
protected:
    static void SetUpTestSuite()
    {
        Marot2DTest::SetUpTestSuite();
        ri2var::RegisterAssembly(Marot2D::kMarot2DFrameworkAssembly);
        ri2var::RegisterAssembly(kFrameworkTestAssembly);
    }

    // A model with parameters of range -100..100 (default 0) and empty parts.
    static Marot2D::Marot2DModelBase* ModelWith(std::initializer_list<const char*> params,
                                                std::initializer_list<const char*> parts = {});
    float Param(Marot2D::Marot2DModelBase* model, const char* id) { return model->GetParameter(S(id)); }
};
} // namespace Marot2DTests

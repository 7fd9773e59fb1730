#pragma once

// A UI scene with the framework's assembly: for the UI library's components and
// the ADV views, made from code on a canvas.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/AdvText.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

class UiLibTest : public UITest
{
protected:
    UiLibTest() { m_ExtraAssemblies.push_back(Zurad::kAdvAssemblyName); }
    void SetUp() override
    {
        static const bool registered = (ri2var::RegisterAssembly(Zurad::kAdvAssembly), true);
        (void)registered;
        UITest::SetUp();
    }
    // A managed object with a rect transform under the parent (none: the scene root).
    static RovedEngine::GameObject* RectObject(const char* name, RovedEngine::GameObject* parent = nullptr);
    // A child rect of the given size, pivot (0.5, 0.5), anchored at the parent's centre.
    static RovedEngine::RectTransform* SizedRect(const char* name, RovedEngine::GameObject* parent, float width,
                                                 float height);

    LogCapture m_Log;
};

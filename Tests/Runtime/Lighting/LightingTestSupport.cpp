/*
 * Readies the process for lighting tests and undoes the changes afterwards. Setting up swaps in a
 * recording graphics device and creates the light and reflection probe managers when there are
 * none; tearing down deletes the test's own objects, then the scene, and only then restores the
 * saved device. The colour space override works apart from the fixture, through a variable at file
 * level that its source callback reads.
 */
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Lighting/ReflectionProbes.h"

namespace
{
int32_t gTestColorSpace = kGammaColorSpace;
}

ScopedColorSpace::ScopedColorSpace(int32_t colorSpace)
{
    gTestColorSpace = colorSpace;
    ActiveColorSpaceSources sources;
    sources.playerSettingsColorSpace = [](int32_t& space) {
        space = gTestColorSpace;
        return true;
    };
    sources.hasSRGB = [] { return true; };
    SetActiveColorSpaceSources(sources);
    GetActiveColorSpace();
}

ScopedColorSpace::~ScopedColorSpace()
{
    // Installs default sources, not those of an enclosing scope, so overrides must follow one
    // another rather than nest.
    SetActiveColorSpaceSources(ActiveColorSpaceSources());
    GetActiveColorSpace();
}

void LightingTest::SetUp()
{
    SceneObjectTest::SetUp();
    EnsureSerializeTestSetup();
    m_SavedDevice = FindGfxDevice();
    SetGfxDevice(&m_Device);
    // The static runs both initialisers once per process, however many tests call SetUp.
    static const bool initialised = (Light::InitializeClass(), RenderSettings::InitializeClass(), true);
    (void)initialised;
    if (GetLightManager() == nullptr)
        LightManager::Create();
    if (GetReflectionProbes() == nullptr)
        ReflectionProbes::InitializeClass();
}

void LightingTest::TearDown()
{
    // Before the game objects: an owned component still names its game object,
    // which its deletion leaves.
    for (Object* object : m_Owned)
        DeleteObject(object);
    SceneObjectTest::TearDown();
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    SetGfxDevice(m_SavedDevice);
}

Light& LightingTest::MakeLight(const char* name, int32_t type)
{
    GameObject& gameObject = MakeObject(name);
    Light& light = AddComponent<Light>(gameObject);
    light.GetWritableLightData().m_Type = type;
    light.AwakeAfterLoad(0);
    return light;
}

RenderSettings& LightingTest::InstallRenderSettings()
{
    RenderSettings& settings = NewObject<RenderSettings>(ClassID::RenderSettings);
    SetManagerBySlot(kRenderSettingsSlot, &settings);
    return settings;
}

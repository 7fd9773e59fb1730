#pragma once

#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <vector>

// Sets the active colour space for the life of the scope.
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(int32_t colorSpace);
    ~ScopedColorSpace();
};

// Scene objects with the lighting classes initialised, a recording device and an
// empty light list; the render settings in slot 24 are the test's.
class LightingTest : public SceneObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A light on a new active game object, awoken (and so listed when enabled).
    Light& MakeLight(const char* name, int32_t type = kLightPoint);
    // Render settings installed in slot 24, reset to their defaults.
    RenderSettings& InstallRenderSettings();
    template <class T> T& NewObject(int32_t classID)
    {
        T* object = CreateTestObject<T>(classID);
        object->ResetToDefaults();
        m_Owned.push_back(object);
        return *object;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_SavedDevice = nullptr;
    std::vector<Object*> m_Owned;
};

// Reads bytes written by one walk into an object through each read kind.
template <class T> void ReadThroughEveryKind(const std::vector<uint8_t>& bytes, const TypeTree& tree, T& native,
                                             T& swappedRead, T& converted, const char* typeName)
{
    EXPECT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, native));
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    EXPECT_TRUE(ReadStructBytes<SwappedBinaryReadTransfer>(swapped, swappedRead));
    ConvertStructBytes(bytes, tree, converted, typeName);
}

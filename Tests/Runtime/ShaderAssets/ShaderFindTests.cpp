// RovedEngine.Shader.Find through the managed API: the shader table's answer
// (renamed built-in names included) as the shader's wrapper.

#include "Managed/Engine/Shaders/Shader.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
class ShaderFindTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since it loads the built-in resources. The scripting
        // runtime has to be running before a managed class can be looked up and tied to the native
        // shader class.
        ShaderAssetTest::SetUp();
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(ClassID::Shader, ri2var::ClassOf<RovedEngine::Shader>());
    }

    int32_t Find(const char* name)
    {
        RovedEngine::Shader* found = RovedEngine::Shader::Find(name != nullptr ? ri2var::StringNew(name) : nullptr);
        // A null wrapper becomes 0, so the tests can compare plain instance IDs for hits and
        // misses alike.
        return ScriptingGetInstanceIDOrZero(reinterpret_cast<ScriptingObjectPtr>(found));
    }
};
} // namespace

TEST_F(ShaderFindTest, NamesAndOldNamesFindTheShaderWrapper)
{
    EXPECT_EQ(Find("Legacy Shaders/Diffuse"), 0) << "no shader table";
    auto* mapper = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    // The built-in error shader serves as the entry because it is already loaded. Lookup goes by
    // the name given to the table, not by the shader's own.
    Shader* diffuse = Shader::GetErrorShader();
    ASSERT_NE(diffuse, nullptr);
    mapper->GetShaders().Add(diffuse, "Legacy Shaders/Diffuse");

    EXPECT_EQ(Find("Legacy Shaders/Diffuse"), diffuse->GetInstanceID());
    EXPECT_EQ(Find("Diffuse"), diffuse->GetInstanceID());
    EXPECT_EQ(Find(" Diffuse"), diffuse->GetInstanceID());
    // Nothing in the table matches this name, so the answer is null, as it is for a null name.
    EXPECT_EQ(Find("Specular"), 0);
    EXPECT_EQ(Find(nullptr), 0);
    RovedEngine::Shader* wrapper = RovedEngine::Shader::Find(ri2var::StringNew("Diffuse"));
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(wrapper)),
              ri2var::ClassOf<RovedEngine::Shader>());
    // Emptied before TearDown deletes the mapper the slot points to.
    SetManagerBySlot(kScriptMapperSlot, nullptr);
}

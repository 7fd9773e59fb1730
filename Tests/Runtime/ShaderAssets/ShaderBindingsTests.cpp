/*
 * Calls the managed PropertyToID entry point with runtime strings and compares the results with
 * the native property name table. Equal names must share one ID, built-in names must keep their
 * reserved ones, and a null name must give -1 without using up an index.
 */
#include "Managed/Engine/Shaders/Shader.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
int32_t propertyToID(ScriptingStringPtr name)
{
    return RovedEngine::ShaderCalls::PropertyToID(ToManaged(name));
}

TEST(ShaderBindings, PropertyToIDGivesOneIDPerNameAndMinusOneForNull)
{
    StartScriptingRuntimeForTests();

    // Two separate string objects with the same text, so a match shows that the ID depends on the
    // characters and not on the object.
    const int32_t first = propertyToID(ScriptingStringNew("_ShaderBindingsTests_Tint"));
    const int32_t second = propertyToID(ScriptingStringNew("_ShaderBindingsTests_Tint"));
    EXPECT_GE(first, 0);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(FastPropertyName(first).GetName(), "_ShaderBindingsTests_Tint");
    EXPECT_NE(propertyToID(ScriptingStringNew("_ShaderBindingsTests_Other")), first);

    // Built-in names come back with their reserved IDs, matrices and textures negative.
    EXPECT_EQ(propertyToID(ScriptingStringNew("roved_MatrixV")), int32_t(0x80000001u));
    EXPECT_EQ(propertyToID(ScriptingStringNew("white")), int32_t(0xC0000000u));
    EXPECT_EQ(propertyToID(ScriptingStringNew("_LightColor0")), 0x40000023);

    const FastPropertyName before = FastPropertyName::GetID("_ShaderBindingsTests_Probe");
    EXPECT_EQ(propertyToID(nullptr), -1);
    // Nothing was registered for the null name.
    EXPECT_EQ(FastPropertyName::GetID("_ShaderBindingsTests_Probe2").index, before.index + 1);
}
} // namespace

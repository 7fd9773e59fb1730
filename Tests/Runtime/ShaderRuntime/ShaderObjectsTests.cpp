/*
 * Builds shader objects in memory, without shader text, and checks the decisions made when they
 * load. The tests cover tag ids, render queue names, light modes, choice of subshader by LOD and
 * render path, and removal of subshaders that cannot run. SubShaderWith supplies the raw objects,
 * which a test then pushes into a Shader before calling PostLoad or RemoveUnsupportedSubShaders.
 * Tests that load a shader first put a ShaderTestDevice in place, and messages are read back
 * through a capture object created before the call.
 */
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// A null entry in lightModes makes a pass without a LightMode tag, so {nullptr} means one untagged
// pass, not none. The subshader is returned as a raw pointer that the caller must hand to a Shader
// or delete.
Shading::SubShader* SubShaderWith(int32_t lod, std::initializer_list<const char*> lightModes)
{
    auto* subShader = new Shading::SubShader();
    subShader->lod = lod;
    for (const char* lightMode : lightModes)
    {
        auto* pass = new Shading::Pass(Shading::kPassNormal);
        if (lightMode != nullptr)
            pass->tags[kTagLightMode] = ShaderTagID(lightMode);
        subShader->AddPass(pass);
    }
    return subShader;
}

// The destructor puts back INT_MAX, not the earlier limit, so these scopes are not meant to be
// nested.
struct GlobalLODScope
{
    explicit GlobalLODScope(int32_t lod) { Shading::SetGlobalMaximumLOD(lod); }
    ~GlobalLODScope() { Shading::SetGlobalMaximumLOD(INT_MAX); }
};
} // namespace

TEST(ShaderTags, FixedIDsAndCaseInsensitiveTexts)
{
    EXPECT_EQ(ShaderTagID("queue"), kTagQueue);
    EXPECT_EQ(ShaderTagID("QUEUE"), kTagQueue);
    EXPECT_EQ(ShaderTagID("lightmode"), kTagLightMode);
    EXPECT_STREQ(ShaderTagName(kTagVertexLMRGBM), "VertexLMRGBM");
    EXPECT_STREQ(ShaderTagName(1 << 30), "<unknown tag>");
}

TEST(ShaderQueues, NamesWithOffsets)
{
    struct Case
    {
        const char* text;
        bool parses;
        int32_t queue;
    };
    // A number is added to the base of the named queue: 2000 + 1, 3000 - 100, and 1000 + 5 where a
    // space stands for the sign. A sign with no digits after it fails the parse.
    const Case cases[] = {
        {"Geometry+1", true, 2001},   {"transparent-100", true, 2900}, {"Overlay", true, 4000},
        {"AlphaTest", true, 2450},    {"Geometry+", false, 0},         {"Foo", false, 0},
        {"Background 5", true, 1005},
    };
    for (const Case& c : cases)
    {
        int32_t queue = 0;
        EXPECT_EQ(Shading::ParseRenderQueue(c.text, &queue), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }

    ShaderTestDevice device;
    LogCapture log;
    Shading::Shader shader;
    shader.subShaders.push_back(SubShaderWith(0, {nullptr}));
    shader.subShaders[0]->tags[kTagQueue] = ShaderTagID("Foo");
    shader.PostLoad();
    // An unknown queue name does not fail the load; the shader falls back to 2000, the plain
    // Geometry queue.
    EXPECT_EQ(shader.renderQueue, 2000);
    EXPECT_GE(log.CountContaining("Undefined Queue: 'Foo'"), 1u);
}

TEST(ShaderPasses, LightModesAndTheirErrors)
{
    struct Case
    {
        const char* lightMode;
        int32_t type;
        bool logged;
    };
    // An unknown light mode leaves the type at 0 and logs once, while matching ignores case.
    const Case cases[] = {{"ForwardBase", 4, false}, {"shadowcaster", 8, false}, {"Bogus", 0, true}};
    for (const Case& c : cases)
    {
        LogCapture log;
        Shading::SubShader* subShader = SubShaderWith(0, {c.lightMode});
        subShader->GetPass(0)->ComputeLightMode();
        EXPECT_EQ(subShader->GetPass(0)->GetPassType(), c.type) << c.lightMode;
        EXPECT_EQ(log.CountContaining(std::string("Invalid lightMode: ") + c.lightMode), c.logged ? 1u : 0u);
        delete subShader;
    }
}

TEST(ShaderSubShaders, TheActiveSubShaderAndRenderPathsFollowLODAndOrder)
{
    ShaderTestDevice device;
    {
        GlobalLODScope lod(200);
        Shading::Shader shader;
        shader.subShaders.push_back(SubShaderWith(300, {nullptr}));
        shader.subShaders.push_back(SubShaderWith(100, {nullptr}));
        shader.PostLoad();
        // With the limit at 200 the subshader of LOD 300 is passed over and the one of LOD 100, at
        // index 1, is taken.
        EXPECT_EQ(shader.activeSubShader, 1);
    }
    struct Case
    {
        const char* first;
        const char* second;
        int32_t path;
        int32_t expected;
    };
    // The results are indices into subShaders, and -1 means the path has none. ForwardBase in
    // second place serves path 2 after a Deferred subshader, but not after a Vertex one.
    const Case cases[] = {
        {"Deferred", "ForwardBase", 2, 1},
        {"Deferred", "ForwardBase", 4, 0},
        {"Vertex", "ForwardBase", 0, 0},
        {"Vertex", "ForwardBase", 2, -1},
    };
    for (const Case& c : cases)
    {
        Shading::Shader shader;
        shader.subShaders.push_back(SubShaderWith(0, {c.first}));
        shader.subShaders.push_back(SubShaderWith(0, {c.second}));
        shader.PostLoad();
        EXPECT_EQ(shader.renderPathSubShader[c.path], c.expected) << c.first << " " << c.second << " " << c.path;
    }
}

TEST(ShaderSubShaders, UnsupportedPassesRemoveTheirPathOrTheWholeSubShader)
{
    ShaderTestDevice device;
    ConsoleCapture console;
    Shading::Shader shader;
    shader.name = "Test/Removal";
    // No pass has programs: every one is unsupported.
    shader.subShaders.push_back(SubShaderWith(0, {"Vertex"}));
    shader.RemoveUnsupportedSubShaders();
    EXPECT_TRUE(shader.subShaders.empty());
    // The rejected subshader is moved to removedSubShaders, so it can still be inspected
    // afterwards.
    ASSERT_EQ(shader.removedSubShaders.size(), 1u);
    EXPECT_NE(console.Text().find("Unsupported: 'Test/Removal' - Pass '' has no vertex shader"), std::string::npos);
}

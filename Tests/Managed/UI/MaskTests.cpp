// Stencil masks: the write, test and clear materials of nested masks, the shared
// copies and their counts, and the depth limit.

#include "Managed/UI/Graphics/Masking.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tools/SampleData/BuiltinResources.h"

#include <gtest/gtest.h>

#include <string>

using namespace RovedEngine::UI;

namespace
{
// Reference, operation, comparison, read mask, write mask, colour mask.
using StencilState = std::array<int32_t, 6>;

// Checks the material copies that stencil masks and the images below them draw with. Image builds
// a raw image on the fixture's material, with a mask if asked, and RenderCanvases then makes the
// copies. State and ClipsAlpha read a copy's properties back from its native material, and
// CopyCount reads the list that StencilMaterial shares between users. That list is static and
// outlives a test, so TearDown empties it.
class UIMaskTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_Shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        // The copies inherit this shader, so its text has to supply the stencil properties and the
        // alpha clip keyword that the helpers below read.
        m_Shader->SetScriptTextDefault(SampleBuiltinResources::UIShaderText("UI/Default", false).c_str());
        m_Material =
            static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        m_Material->ResetToDefaults();
        m_Material->SetShader(m_Shader);
    }
    void TearDown() override
    {
        // The order matters: the shared copies go first, then the objects that draw, and last the
        // material before the shader it refers to.
        StencilMaterial::ClearAll();
        UITest::TearDown();
        DeleteObject(m_Material);
        DeleteObject(m_Shader);
    }
    // A raw image drawn with the test's material, a mask on it when asked.
    RawImage* Image(const char* name, GameObject& parent, bool mask = false)
    {
        GameObject& gameObject = MakeRectObject(name, parent, 0, 0, 100, 100);
        auto* image = Add<RawImage>(gameObject);
        image->set_texture(ri2var::New<RovedEngine::Texture2D>(4, 4));
        image->set_material(reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(m_Material)));
        // Masks are kept in order of creation. The tests create the outermost one first, so the
        // index in this list is also the nesting depth.
        if (mask)
            m_Masks.push_back(Add<Mask>(gameObject));
        return image;
    }
    static StencilState State(RovedEngine::Material* material)
    {
        auto* native =
            static_cast<Material*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(material)));
        StencilState state{};
        // The names stand in the order of the StencilState slots, because the loop fills slot i
        // from name i.
        const char* names[] = {"_Stencil",         "_StencilOp",        "_StencilComp",
                               "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
        for (size_t i = 0; i < state.size(); ++i)
        {
            FastPropertyName name;
            name.Init(names[i]);
            // The properties are stored as floats, and the expected values are small whole
            // numbers, so the conversion loses nothing.
            state[i] = int32_t(native->GetFloat(name));
        }
        return state;
    }
    // Whether the copy draws the UI shaders' variant that drops transparent fragments.
    static bool ClipsAlpha(RovedEngine::Material* material)
    {
        auto* native =
            static_cast<Material*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(material)));
        return std::string(native->GetShaderKeywords().c_str()).find("UI_ALPHA_CLIP") != std::string::npos;
    }
    // The list may not exist before the first copy is made, which counts as zero copies.
    static int32_t CopyCount() { return StencilMaterial::s_Entries ? StencilMaterial::s_Entries->get_Count() : 0; }

    GameObject* m_Canvas = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    std::vector<Mask*> m_Masks;
};

TEST_F(UIMaskTest, NestedMasksWriteTestAndClearTheirBits)
{
    RawImage* outer = Image("outer", *m_Canvas, true);
    // MakeRectObject needs a native parent, while the image hands out its scripting object, so the
    // native object is looked up through the wrapper.
    GameObject& outerObject = *static_cast<GameObject*>(
        ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(outer->get_gameObject().Get())));
    RawImage* inner = Image("inner", outerObject, true);
    GameObject& innerObject = *static_cast<GameObject*>(
        ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(inner->get_gameObject().Get())));
    RawImage* leaf = Image("leaf", innerObject);
    RawImage* sibling = Image("sibling", outerObject);
    RenderCanvases();

    // The outermost mask owns bit 1. Its write and clear materials share reference and masks but
    // differ in operation, and the clear one has colour mask 0, so it draws nothing visible.
    EXPECT_EQ(State(m_Masks[0]->m_WriteMaterial), (StencilState{1, 2, 8, 255, 255, 15}));
    EXPECT_EQ(State(m_Masks[0]->m_ClearMaterial), (StencilState{1, 1, 8, 255, 255, 0}));
    // An image under one mask compares bit 1 and has write mask 0, so it leaves the stencil as it
    // found it.
    EXPECT_EQ(State(sibling->m_MaskedMaterial), (StencilState{1, 0, 3, 1, 0, 15}));
    // The second mask owns bit 2, so its reference is 2 + 1 = 3. It reads through mask 1, since
    // its own bit is not there yet when it draws, and writes through mask 3.
    EXPECT_EQ(State(m_Masks[1]->m_WriteMaterial), (StencilState{3, 2, 3, 1, 3, 15}));
    // Clearing uses the same operation as writing but with reference 1 under write mask 3. A
    // stored 3 becomes 1 again: bit 2 goes and the outer mask's bit stays for siblings drawn
    // later.
    EXPECT_EQ(State(m_Masks[1]->m_ClearMaterial), (StencilState{1, 2, 3, 1, 3, 0}));
    // The leaf needs both bits, so reference and read mask are 3.
    EXPECT_EQ(State(leaf->m_MaskedMaterial), (StencilState{3, 0, 3, 3, 0, 15}));
    // The copies that write stencil bits drop transparent fragments, so that a
    // mask's see-through pixels mark nothing; those that only test draw all.
    EXPECT_TRUE(ClipsAlpha(m_Masks[0]->m_WriteMaterial));
    EXPECT_TRUE(ClipsAlpha(m_Masks[1]->m_ClearMaterial));
    EXPECT_FALSE(ClipsAlpha(sibling->m_MaskedMaterial));
    EXPECT_FALSE(ClipsAlpha(leaf->m_MaskedMaterial));
}

TEST_F(UIMaskTest, ImagesUnderOneMaskShareOneCountedCopy)
{
    RawImage* mask = Image("mask", *m_Canvas, true);
    GameObject& maskObject = *static_cast<GameObject*>(
        ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(mask->get_gameObject().Get())));
    RawImage* first = Image("first", maskObject);
    RawImage* second = Image("second", maskObject);
    RenderCanvases();
    ASSERT_EQ(first->m_MaskedMaterial, second->m_MaskedMaterial);
    StencilMaterial::Entry* shared = nullptr;
    // The entry is found by its material and not by position, so other copies in the list do not
    // disturb the test.
    for (StencilMaterial::Entry* entry : *StencilMaterial::s_Entries)
        if (entry->customMaterial == first->m_MaskedMaterial)
            shared = entry;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->refCount, 2);

    first->set_enabled(false);
    EXPECT_EQ(shared->refCount, 1);
    // The count is compared as a difference, which holds whatever other copies exist. The entry
    // itself is not read after this point, since it leaves the list with its last user.
    const int32_t copies = CopyCount();
    // The pointer is taken while the image is still enabled, so that the copy's lifetime can be
    // followed after the image lets go of it.
    RovedEngine::Material* copy = second->m_MaskedMaterial;
    second->set_enabled(false);
    EXPECT_EQ(CopyCount(), copies - 1);
    // The last user gone, the copy is destroyed at the frame's end (not in the editor's way, at once).
    EXPECT_TRUE(Alive(copy));
    RunFrame();
    EXPECT_FALSE(Alive(copy));
}

TEST_F(UIMaskTest, TheUIsDestroyDetachesAGameObjectAndWaitsForTheFramesEnd)
{
    GameObject& child = MakeRectObject("child", *m_Canvas, 0, 0, 10, 10);
    auto* managed = reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(&child));
    Misc::Destroy(managed);
    // The parent is gone at once, although the object itself lives until the frame has run.
    EXPECT_EQ(managed->get_transform()->get_parent(), nullptr);
    EXPECT_TRUE(Alive(managed));
    RunFrame();
    EXPECT_FALSE(Alive(managed));
    Misc::Destroy(nullptr);
    Misc::DestroyImmediate(nullptr);
}

TEST_F(UIMaskTest, NineNestedMasksLogAndTheInnermostMasksNothing)
{
    GameObject* parent = m_Canvas;
    RawImage* image = nullptr;
    for (int i = 0; i < 9; ++i)
    {
        image = Image(("mask" + std::to_string(i)).c_str(), *parent, true);
        // Each image becomes the parent of the next, so the masks sit at depths 0 to 8, one more
        // than the limit allows.
        parent = static_cast<GameObject*>(
            ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(image->get_gameObject().Get())));
    }
    // Capturing starts after the hierarchy is built, so the count of one covers the rendering
    // alone.
    LogCapture log;
    RenderCanvases();
    EXPECT_EQ(log.CountContaining("limit of 8 nested masks"), 1u);
    EXPECT_EQ(m_Masks.back()->m_WriteMaterial, nullptr);
}
} // namespace

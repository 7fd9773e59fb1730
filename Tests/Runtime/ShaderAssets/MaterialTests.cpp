/*
 * Tests materials from creation to drawing, with most of the shaders written as text inside the
 * tests. A material holds saved values and settings, and a reference-counted data block is built
 * from them and the shader for drawing to use. Setting a value changes that block, copying it
 * first if someone else holds it, and may mark its hashes stale; acquiring the block or refreshing
 * the hashes brings it up to date. Other tests follow shader changes, copies and renderer
 * instances, writing and reading, and the pass that a script's SetPass records. Shader changes
 * that are queued take effect only when the pending changes are applied, so those tests make both
 * calls in that order.
 */
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include "Managed/Engine/Shaders/Material.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/MaterialBindings.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// _Shared is read by the shadow caster, _Base only by the normal pass's program,
// _Cull by the normal pass's state.
const char kLitShader[] = R"shader(Shader "Test/Lit" {
Properties { _Base ("Base", Float) = 1 _Shared ("Shared", Float) = 2 _Cull ("Cull", Float) = 2 _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
  Tags { "RenderType"="Opaque" }
  Pass { Tags { "LightMode"="ForwardBase" } Cull [_Cull]
    Program "vp" { SubProgram "gles3 " { Float 0 [_Base] "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Tags { "LightMode"="ShadowCaster" } Offset [_Shared], 1
    Program "vp" { SubProgram "gles3 " { Float 0 [_Shared] "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

// Shares _Base with the lit shader but gives it another default, 7 instead of 1, so a test can
// tell a kept value from a new default. It lacks _Shared, which shows that properties of the old
// shader go away.
const char kOtherShader[] = R"shader(Shader "Test/Other" {
Properties { _Base ("Base", Float) = 7 _Extra ("Extra", Float) = 3 }
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

FastPropertyName Name(const char* text)
{
    return FastPropertyName::GetID(text);
}

class MaterialTest : public ShaderAssetTest
{
protected:
    Material* NewMaterial(Shader* shader)
    {
        return Track(Material::CreateMaterial(shader, 0));
    }
};
} // namespace

TEST_F(MaterialTest, ANewMaterialDrawsWithTheErrorShader)
{
    auto* material = Track(static_cast<Material*>(
        Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault)));
    // A material made by class ID gets no shader here, so the defaults and the awakening are run
    // by hand, in this order, before anything is read.
    material->ResetToDefaults();
    material->AwakeAfterLoad(kAwakeFromCode);
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    EXPECT_EQ(material->GetLightmapFlags(), 5u);
    EXPECT_TRUE(material->GetShaderKeywords().empty());
    EXPECT_EQ(material->GetShader(), Shader::GetErrorShader());
    EXPECT_TRUE(material->HasProperty(Name("_Color")));
    const ColorRGBAf color = material->GetColor(Name("_Color"));
    // Red 1 with green 0 fits the error shader's magenta; a white default would have green 1.
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    // Reading a property that does not exist gives zero or null instead of failing.
    EXPECT_EQ(material->GetFloat(Name("_Absent")), 0.0f);
    EXPECT_EQ(material->GetTexture(Name("_Absent")), nullptr);
    EXPECT_EQ(material->GetPassCount(), 1);
}

TEST_F(MaterialTest, TheClearMaterialHasAPassPerClearFlagCombination)
{
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->IsSupported());
    Material* material = NewMaterial(clear);
    EXPECT_STREQ(material->GetName(), "Hidden/Internal-Clear");
    EXPECT_EQ(material->GetPassCount(), 8);
    ShaderPassContext context;
    // Three clear flags give 2 x 2 x 2 = 8 combinations, hence passes 0 to 7.
    for (int32_t pass = 0; pass < 8; ++pass)
        EXPECT_NE(material->SetPass(pass, context, 0), nullptr) << pass;
    // Colour written by the odd passes only, depth by passes 2, 3, 6 and 7.
    EXPECT_EQ(clear->GetRuntimeShader()->subShaders[0]->GetPass(0)->GetState().values.colorMask.value, 0.0f);
    // The pass index works as a set of bits: bit 0 is colour and bit 1 is depth. Pass 5 is 101 in
    // binary, so it writes colour but not depth, and pass 2 is 010, so it writes depth alone. A
    // mask of 15 has four bits set, one for each colour channel.
    EXPECT_EQ(clear->GetRuntimeShader()->subShaders[0]->GetPass(1)->GetState().values.colorMask.value, 15.0f);
    EXPECT_EQ(clear->GetRuntimeShader()->subShaders[0]->GetPass(2)->GetState().values.zWrite.value, 1.0f);
    EXPECT_EQ(clear->GetRuntimeShader()->subShaders[0]->GetPass(5)->GetState().values.zWrite.value, 0.0f);
}

TEST_F(MaterialTest, WritingWhileAHolderKeepsTheDataCopiesIt)
{
    Material* material = NewMaterial(NewShader(kLitShader));
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    ASSERT_NE(held, nullptr);
    // One reference belongs to the material and one to the holder. A count above 1 is what makes
    // the next write copy the data.
    EXPECT_EQ(held->GetRefCount(), 2);
    material->SetFloat(Name("_Base"), 5.0f);
    EXPECT_NE(material->GetSharedData(), held);
    EXPECT_EQ(material->GetFloat(Name("_Base")), 5.0f);
    const int32_t index = held->properties.FindPropertyIndex(Name("_Base"), kShaderPropertyFloat);
    ASSERT_GE(index, 0);
    // The value is still the shader's default of 1, although the material itself now reads 5.
    EXPECT_EQ(held->properties.GetFloat(index), 1.0f) << "the holder keeps its values";
    // The material has moved to its copy and given up its reference, so only the holder's is left.
    // The release below drops that one, and the pointer is not used afterwards.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release(kMemMaterial);

    // Unshared data is written in place.
    const SharedMaterialData* own = material->GetSharedData();
    material->SetFloat(Name("_Base"), 6.0f);
    // The same address before and after the write shows that no copy was made.
    EXPECT_EQ(material->GetSharedData(), own);
}

TEST_F(MaterialTest, ChangingTheShaderKeepsSavedValuesAndDropsTheRenderType)
{
    Material* material = NewMaterial(NewShader(kLitShader));
    material->SetFloat(Name("_Base"), 4.0f);
    material->SetCustomRenderQueue(3000);
    material->SetTagOverride("RenderType", "Transparent");
    material->SetTagOverride("Other", "Yes");
    material->SetShader(NewShader(kOtherShader));
    // _Base was saved as 4 and the new shader's default is 7. _Extra was never set, so it starts
    // at the new default of 3.
    EXPECT_EQ(material->GetFloat(Name("_Base")), 4.0f) << "saved value wins over the new default";
    EXPECT_EQ(material->GetFloat(Name("_Extra")), 3.0f);
    EXPECT_FALSE(material->HasProperty(Name("_Shared")));
    // The custom queue of 3000 belonged to the old shader's use and is back at -1, the value a new
    // material has.
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    // -1 means that there is no override. Only RenderType is dropped by the shader change; the
    // override of "Other" stays.
    EXPECT_EQ(material->GetSharedData()->GetTagOverride(ShaderTagID("RenderType")), -1);
    EXPECT_EQ(material->GetSharedData()->GetTagOverride(ShaderTagID("Other")), ShaderTagID("Yes"));

    // A value set for a name the saved maps lack lives until the next build.
    material->SetFloat(Name("_Unsaved"), 9.0f);
    EXPECT_EQ(material->GetFloat(Name("_Unsaved")), 9.0f);
    // Setting the same shader again still builds the data anew from the saved maps. _Unsaved is
    // not in them, so it reads as absent, which gives 0.
    material->SetShader(material->GetShader());
    EXPECT_EQ(material->GetFloat(Name("_Unsaved")), 0.0f);
}

TEST_F(MaterialTest, InstancesAreMadeOncePerRenderer)
{
    Material* material = NewMaterial(NewShader(kLitShader));
    material->SetName("X");
    material->SetFloat(Name("_Base"), 8.0f);
    // The test makes no renderer with this ID; the number only has to be stored as the owner and
    // compared with later requests.
    Material* forA = Track(Material::GetInstanceForRenderer(material, -501));
    EXPECT_STREQ(forA->GetName(), "X (Instance)");
    EXPECT_EQ(forA->GetOwnerRenderer(), -501);
    EXPECT_EQ(forA->GetFloat(Name("_Base")), 8.0f);
    // The data block names the instance as its owner, so the instance does not go on using the
    // block of the material it came from.
    EXPECT_EQ(forA->GetSharedData()->owner, forA->GetInstanceID());
    EXPECT_NE(forA->GetSharedData(), material->GetSharedData());
    // A material that already belongs to the asking renderer is returned as it is, so repeated
    // requests do not pile up copies.
    EXPECT_EQ(Material::GetInstanceForRenderer(forA, -501), forA);
    // Another renderer gets a copy of the copy, so the suffix is added to a name that already has
    // one.
    Material* forB = Track(Material::GetInstanceForRenderer(forA, -503));
    EXPECT_STREQ(forB->GetName(), "X (Instance) (Instance)");
}

TEST_F(MaterialTest, TagOverridesAndSavedMapsSurviveWritingAndReading)
{
    Material* material = NewMaterial(NewShader(kLitShader));
    material->SetTagOverride("NewTagNeverSeen", "NewValueNeverSeen");
    material->SetFloat(Name("_Zeta"), 1.0f); // not saved: the shader does not declare it
    const std::vector<uint8_t> bytes = WriteObjectBytes(*material);
    const std::string text(bytes.begin(), bytes.end());
    // The tag is written as text, not as its numeric ID, so it can be looked up by name again when
    // it is read.
    EXPECT_NE(text.find("NewTagNeverSeen"), std::string::npos);
    // Written by name: _Base, _Cull, _Shared (whatever their IDs' order).
    const size_t base = text.find("_Base"), cull = text.find("_Cull"), shared = text.find("_Shared");
    // Checking only the last name is enough. If _Base or _Cull were missing, find would return
    // npos, the largest size_t, and one of the two comparisons below would fail.
    ASSERT_NE(shared, std::string::npos);
    EXPECT_LT(base, cull);
    EXPECT_LT(cull, shared);
    EXPECT_EQ(text.find("_Zeta"), std::string::npos);

    auto* back = Track(static_cast<Material*>(
        Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(ReadObjectBytes(*back, bytes));
    // Reading only fills the saved state; the shared data is asked for after the awakening.
    back->AwakeAfterLoad(0);
    EXPECT_EQ(back->GetSharedData()->GetTagOverride(ShaderTagID("NewTagNeverSeen")),
              ShaderTagID("NewValueNeverSeen"));
    // The three floats are _Base, _Shared and _Cull. _Color is not a float, and _Zeta was never
    // saved.
    EXPECT_EQ(back->GetSavedProperties().m_Floats.size(), 3u);
    EXPECT_EQ(back->GetShader(), material->GetShader());
}

TEST_F(MaterialTest, OnlyValuesThatStateOrTheShadowCasterReadMakeTheHashesStale)
{
    Material* material = NewMaterial(NewShader(kLitShader));
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    const uint32_t casterHash = data->shadowCasterHash;
    // Released before the writes that follow. With a second reference still held, the next
    // SetFloat would write to a copy instead of this block.
    data->Release(kMemMaterial);
    ASSERT_NE(material->GetShader()->GetShadowCasterPass(), nullptr);
    EXPECT_NE(casterHash, 0u);

    material->SetFloat(Name("_Base"), 3.0f);
    // _Base is read only by the normal pass's program, so neither the pass state nor the shadow
    // caster depends on it and the hashes still hold.
    EXPECT_FALSE(material->GetSharedData()->IsStale());
    material->SetFloat(Name("_Shared"), 3.0f);
    EXPECT_TRUE(material->GetSharedData()->IsStale());
    EXPECT_EQ(material->TryAcquireSharedMaterialData(), nullptr) << "stale data is not handed out";
    // Unlike the Try form, this call refreshes stale data before handing it out. The caster's hash
    // differs because _Shared went from 2 to 3.
    data = material->AcquireSharedMaterialData();
    EXPECT_FALSE(data->IsStale());
    EXPECT_NE(data->shadowCasterHash, casterHash);
    data->Release(kMemMaterial);

    material->SetFloat(Name("_Cull"), 1.0f);
    EXPECT_TRUE(material->GetSharedData()->IsStale()) << "referenced by pass state";
    // The write only marks the data stale; the key keeps its old value until the refresh computes
    // it again, so it can still be read here for comparison.
    const uint32_t oldKey = material->GetSharedData()->stateKey;
    material->RefreshStateHashes();
    EXPECT_NE(material->GetSharedData()->stateKey, oldKey);

    // A texture the caster's programs reported once they were made (after the
    // data was last refreshed) counts as well.
    material->RefreshStateHashes();
    // Adds the property to the caster's list by hand, in place of a program that reports it. The
    // refresh just before makes sure that any staleness seen next comes from the texture.
    material->GetShader()->GetShadowCasterPass()->programPropertyIDs.push_back(Name("_CasterTex").index);
    // Even a null texture counts: the write is judged by which property it touches.
    material->SetTexture(Name("_CasterTex"), nullptr);
    EXPECT_TRUE(material->GetSharedData()->IsStale());
    // Clears the staleness left by the texture, or the keyword check below would pass without the
    // keyword doing anything.
    material->RefreshStateHashes();

    // A keyword change is stale as well; enabling it again changes nothing.
    material->EnableKeyword("TEST_KEYWORD_A");
    EXPECT_TRUE(material->GetSharedData()->IsStale());
    EXPECT_EQ(std::string(material->GetShaderKeywords().c_str()), "TEST_KEYWORD_A");
    material->RefreshStateHashes();
    material->EnableKeyword("TEST_KEYWORD_A");
    // The keyword is already on, so the second call must leave the freshly refreshed data as it
    // is.
    EXPECT_FALSE(material->GetSharedData()->IsStale());
}

TEST_F(MaterialTest, APassAppliesWithTheMaterialKeywordsAndRestoresTheContext)
{
    Material* material = NewMaterial(NewShader(kLitShader));
    material->EnableKeyword("TEST_KEYWORD_B");
    ShaderPassContext context;
    // A copy by value, so the comparison after SetPass is with the keywords as they were and not
    // with the context itself.
    const ShaderKeywordSet before = context.keywords;
    material->SetPass(0, context, 0);
    EXPECT_TRUE(context.keywords == before);
    // Enabling the keyword had made the data stale, so SetPass must have refreshed it on the way.
    EXPECT_FALSE(material->GetSharedData()->IsStale());
}

TEST_F(MaterialTest, ReplacementShadersAreChosenByTheRenderTypeTag)
{
    Shader* lit = NewShader(kLitShader);
    // The Transparent subshader is put first, so index 0 can mean either a match or the fallback
    // to the first one, while the lit shader's own Opaque tag has to lead to index 1.
    Shader* replacement = NewShader(R"shader(Shader "Test/Replace" {
SubShader { Tags { "RenderType"="Transparent" } Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
SubShader { Tags { "RenderType"="Opaque" } Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader");
    Material* material = NewMaterial(lit);
    const int32_t renderType = ShaderTagID("RenderType");
    EXPECT_EQ(GetReplacementSubShaderIndex(*lit, nullptr, renderType, material->GetSharedData()), 0);
    // With no tag to compare, shown by -1, the first subshader is taken without looking for a
    // match.
    EXPECT_EQ(GetReplacementSubShaderIndex(*lit, replacement, -1, material->GetSharedData()), 0);
    EXPECT_EQ(GetReplacementSubShaderIndex(*lit, replacement, renderType, material->GetSharedData()), 1);
    material->SetTagOverride("RenderType", "Transparent");
    // The material's override is preferred to the shader's own tag: Opaque gave 1, and the
    // Transparent override now gives 0.
    EXPECT_EQ(GetReplacementSubShaderIndex(*lit, replacement, renderType, material->GetSharedData()), 0);
    material->SetTagOverride("RenderType", "Cutout");
    // No subshader of the replacement carries Cutout. The result is -1, not a fallback to the
    // first one.
    EXPECT_EQ(GetReplacementSubShaderIndex(*lit, replacement, renderType, material->GetSharedData()), -1);
    EXPECT_EQ(FindReplacementSubShader(*lit, replacement, ShaderTagID("Queue"), -1), -1) << "the shader lacks the tag";
}

TEST_F(MaterialTest, SoftVegetationPassesNeedTheQualitySetting)
{
    Material* material = NewMaterial(NewShader(R"shader(Shader "Test/Grass" {
SubShader {
  Pass { Tags { "RequireOptions"="SoftVegetation" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader"));
    // Without settings in the slot the option counts as off, so a pass that requires it cannot be
    // used. The second pass requires nothing and is not affected.
    EXPECT_FALSE(IsMaterialPassUsable(0, *material)) << "no quality settings";
    EXPECT_TRUE(IsMaterialPassUsable(1, *material));

    auto* quality = Track(static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault)));
    quality->ResetToDefaults();
    SetManagerBySlot(kQualitySettingsSlot, quality);
    for (int32_t level = 0; level < quality->GetLevelCount(); ++level)
    {
        // The level is set directly on the field, so the loop can compare each level's
        // softVegetation flag with the answer for the first pass.
        quality->m_CurrentQuality = level;
        EXPECT_EQ(IsMaterialPassUsable(0, *material), quality->GetCurrent().softVegetation) << level;
        EXPECT_TRUE(IsMaterialPassUsable(1, *material)) << level;
    }
    // Emptied again so that later tests, which expect no quality settings, do not find this
    // object.
    SetManagerBySlot(kQualitySettingsSlot, nullptr);
}

// A script's SetPass refuses a pass the quality settings leave unusable and
// leaves nothing recorded to draw with.
TEST_F(MaterialTest, ScriptSetPassRefusesAPassTheQualitySettingsLeaveUnusable)
{
    StartScriptingRuntimeForTests();
    // The native class has to be tied to its managed class before the wrapper is asked for below.
    SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    Material* native = NewMaterial(NewShader(R"shader(Shader "Test/GrassPasses" {
SubShader {
  Pass { Tags { "RequireOptions"="SoftVegetation" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader"));
    auto* material = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(native));
    // Removes whatever an earlier SetPass recorded, so the null channels below show that the
    // refused pass recorded nothing.
    ClearSetPassState();
    EXPECT_FALSE(material->SetPass(0)) << "no quality settings: no soft vegetation";
    EXPECT_EQ(GetSetPassChannels(), nullptr);
    EXPECT_TRUE(material->SetPass(1));
    EXPECT_NE(GetSetPassChannels(), nullptr);
    ClearSetPassState();
}

// What a script's SetPass recorded goes with the runtime form of its shader: a
// reparse, a shader set to the default and a destroyed shader leave nothing to
// draw with.
TEST_F(MaterialTest, ScriptSetPassIsForgottenWhenItsShaderIsRebuiltOrGoes)
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    Shader* shader = NewShader(kOtherShader);
    Shader* other = NewShader(kLitShader);
    auto* material = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(NewMaterial(shader)));
    auto* otherMaterial = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(NewMaterial(other)));
    // Two ways for a shader to lose its runtime form: parsing its text again, even when the text
    // is the same, and being set to the default. The second is only queued by the first call and
    // takes place in the second.
    const std::function<void()> drops[] = {
        [&] { shader->SetScriptTextDefault(kOtherShader); },
        [&]
        {
            Shader::QueueSetToDefaultShader(shader);
            Shader::ApplyPendingShaderChanges();
        },
    };
    for (const auto& drop : drops)
    {
        // Restores a normal shader at the start of each round, so that no round depends on what
        // the one before left behind.
        shader->SetScriptTextDefault(kOtherShader);
        ASSERT_TRUE(material->SetPass(0));
        // The record has to exist before the drop, or the null afterwards would prove nothing.
        ASSERT_NE(GetSetPassChannels(), nullptr);
        drop();
        EXPECT_EQ(GetSetPassChannels(), nullptr);
    }
    // Another shader's going leaves the record alone.
    ASSERT_TRUE(otherMaterial->SetPass(0));
    // The record now belongs to the lit shader, so rebuilding the other one must not clear it.
    shader->SetScriptTextDefault(kOtherShader);
    EXPECT_NE(GetSetPassChannels(), nullptr);
    ClearSetPassState();
}

TEST_F(MaterialTest, ACopyTakesTheSourceValuesAndSettings)
{
    Material* source = NewMaterial(NewShader(kLitShader));
    source->SetName("Source");
    source->SetFloat(Name("_Base"), 6.0f);
    source->SetCustomRenderQueue(2500);
    source->EnableKeyword("TEST_KEYWORD_C");
    source->SetTagOverride("RenderType", "Cutout");
    // Unlike SetShader, which drops a RenderType override and resets the custom queue, making a
    // copy has to carry both over.
    Material* copy = Track(Material::CreateMaterialCopy(*source, 0));
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetShader(), source->GetShader());
    EXPECT_EQ(copy->GetFloat(Name("_Base")), 6.0f);
    EXPECT_EQ(copy->GetCustomRenderQueue(), 2500);
    EXPECT_EQ(std::string(copy->GetShaderKeywords().c_str()), "TEST_KEYWORD_C");
    EXPECT_EQ(copy->GetSharedData()->GetTagOverride(ShaderTagID("RenderType")), ShaderTagID("Cutout"));
    EXPECT_NE(copy->GetSharedData(), source->GetSharedData());
    // Written to the copy to show that the two materials share no values: the source still reads
    // 6.
    copy->SetFloat(Name("_Base"), 1.0f);
    EXPECT_EQ(source->GetFloat(Name("_Base")), 6.0f);
}

// A material starts out on the error shader until it has its own; the error
// shader's magenta must not stay behind as a value of the material or its copies.
TEST_F(MaterialTest, NewMaterialsAndCopiesTakeTheirShaderDefaultsNotTheErrorShaders)
{
    // Makes sure that the error shader exists; without it there would be no magenta that could be
    // left behind.
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    Material* material = NewMaterial(NewShader(kLitShader));
    const ColorRGBAf made = material->GetColor(Name("_Color"));
    EXPECT_EQ((std::vector<float>{made.r, made.g, made.b, made.a}), (std::vector<float>{1, 1, 1, 1}));
    Material* copy = Track(Material::CreateMaterialCopy(*material, 0));
    // Green is the telling channel: it is 1 in the shader's default white and 0 in magenta.
    EXPECT_EQ(copy->GetColor(Name("_Color")).g, 1.0f);
    material->SetColor(Name("_Color"), ColorRGBAf{0.25f, 0.5f, 0.75f, 1.0f});
    Material* tintedCopy = Track(Material::CreateMaterialCopy(*material, 0));
    // 0.5 is neither the default's 1 nor the error shader's 0, so it can only come from the source
    // material's own colour.
    EXPECT_EQ(tintedCopy->GetColor(Name("_Color")).g, 0.5f);
}

// Data built while the material's shader could not be found holds the error
// shader: it is not handed out without building, so that the main thread builds
// it again once the shader is there.
TEST_F(MaterialTest, DataBuiltWithTheErrorShaderIsNotHandedOutWithoutBuilding)
{
    // Made by hand instead of with NewShader, because the test deletes this shader itself halfway
    // through.
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptTextDefault(kLitShader);
    Material* material = NewMaterial(shader);
    SharedMaterialData* data = material->TryAcquireSharedMaterialData();
    ASSERT_NE(data, nullptr) << "built with its own shader";
    data->Release(kMemMaterial);

    DeleteObject(shader);
    // The shader is gone, so this call has to build the data again, and it falls back to the error
    // shader.
    data = material->AcquireSharedMaterialData();
    EXPECT_EQ(data->shader, Shader::GetErrorShader()) << "built again, with the error shader";
    data->Release(kMemMaterial);
    // The data was built just now, yet it is refused, because it stands in for a shader that may
    // still turn up.
    EXPECT_EQ(material->TryAcquireSharedMaterialData(), nullptr);
}

TEST_F(MaterialTest, RepairsFoundWhileDrawingReachTheShaderAsset)
{
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    Shader* shader = NewShader(R"shader(Shader "Test/Unusable" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "unsupported" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader");
    // Kept to recognise the runtime form by its address. Once the text is set again below, the
    // pointer is only compared and looked up, not followed.
    const Shading::Shader* first = shader->GetRuntimeShader();
    EXPECT_EQ(Shader::FindOwnerOfRuntimeShader(first), shader->GetInstanceID());
    // Drawing finds the program unusable: the repair is queued, not done, and the
    // main thread's turn runs it (the subshader keeps a pass, so it stays).
    Material* material = NewMaterial(shader);
    ShaderPassContext context;
    material->SetPass(0, context, 0);
    // The same runtime form after SetPass shows that drawing did not change the shader on the
    // spot.
    EXPECT_EQ(shader->GetRuntimeShader(), first);
    Shader::ApplyPendingShaderChanges();

    // A replaced runtime shader no longer leads to the asset.
    shader->SetScriptTextDefault(kOtherShader);
    EXPECT_EQ(Shader::FindOwnerOfRuntimeShader(shader->GetRuntimeShader()), shader->GetInstanceID());
    // The new runtime shader may be placed at the address the old one had. In that case the lookup
    // rightly finds the asset, so the check for 0 holds only when the addresses differ.
    if (shader->GetRuntimeShader() != first)
    {
        EXPECT_EQ(Shader::FindOwnerOfRuntimeShader(first), 0);
    }
    Shader::QueueSetToDefaultShader(shader);
    Shader::ApplyPendingShaderChanges();
    EXPECT_FALSE(shader->IsSupported());
    // The default runtime shader is shared by shaders that were set to it, but it leads back to
    // the error shader, not to the asset that was switched over.
    EXPECT_EQ(Shader::FindOwnerOfRuntimeShader(Shader::GetDefaultRuntimeShader()),
              Shader::GetErrorShader()->GetInstanceID());
}

// The unused-asset collector learns a material's shader and saved textures from
// the material itself.
TEST_F(MaterialTest, TheMaterialReportsItsShaderAndSavedTexturesToTheCollector)
{
    Shader* shader = NewShader(kLitShader);
    Material* material = NewMaterial(shader);
    // No textures with these IDs exist in the test. The material has to report the saved IDs
    // themselves, without needing the objects to be there.
    material->GetSavedProperties().m_TexEnvs[Name("_MainTex")].textureInstanceID = 1234;
    material->GetSavedProperties().m_TexEnvs[Name("_Detail")].textureInstanceID = 5678;
    std::vector<int32_t> reported;
    // A lambda without captures can serve as a plain function pointer, so the list travels through
    // the void pointer instead.
    material->MarkReferencedAssets([](int32_t id, void* list) { static_cast<std::vector<int32_t>*>(list)->push_back(id); },
                                   &reported);
    // The order of the reports is not part of the test, and the shader's ID may sort before or
    // after the texture IDs, so both lists are sorted. Comparing them whole also catches an ID
    // reported twice or one too many.
    std::sort(reported.begin(), reported.end());
    std::vector<int32_t> expected = {shader->GetInstanceID(), 1234, 5678};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);
}

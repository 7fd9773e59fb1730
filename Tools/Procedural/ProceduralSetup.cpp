/*
 * Turns a package text into a live procedural material without reading an asset file. The text
 * becomes counted package data, which the caller registers under an ID; the material set-up names
 * that ID and a graph, and the package is then listed twice, for outputs and for inputs, keeping
 * what belongs to that graph. From the listing come the material's inputs, its hash and one
 * texture for each output, and the material awakes last, when all of these are in place.
 * Destruction goes through the material's list of texture instance IDs.
 */
#include "Tools/Procedural/ProceduralSetup.h"

#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <cstring>

namespace
{
const char kSamplePackage[] = R"(# The sample package of roved-procedural: two graphs.
graph Bricks
input $outputsize int2 1 8 8
input $randomseed int1 2 0
input $time float1 3 0
input Tint float4 4 0.8 0.35 0.25 1
input Mortar float1 5 0.25
node cells checker cells=8 a=1,1,1,1 b=0.8,0.8,0.8,1
node grain noise seed=$randomseed octaves=4 scale=8 offset=$time
node rough blend mode=multiply a=cells b=grain opacity=0.6
node colour colourise source=rough tint=Tint
node height levels source=grain low=Mortar high=1
node bump normal source=height strength=3
output Diffuse 1 colour
output Normal 2 bump
output Height 3 height
end
graph Marble
input $outputsize int2 11 8 8
input $randomseed int1 12 0
input Veins float4 13 0.2 0.25 0.35 1
node base gradient a=0.9,0.9,0.88,1 b=0.75,0.75,0.8,1 vertical=1
node swirl noise seed=$randomseed octaves=6 scale=4
node streaks levels source=swirl low=0.4 high=0.6
node tinted colourise source=streaks tint=Veins
node marble blend mode=screen a=base b=tinted opacity=0.7
output Diffuse 11 marble
end
)";

// Collects one graph's outputs and inputs while the kit's listing callbacks run; they reach it
// through their user pointer. The graph name is borrowed from the set-up, which must outlive both
// listing calls.
struct GraphListing
{
    const std::string* graph;
    std::vector<std::pair<std::string, uint32_t>> outputs;
    std::vector<SubstanceInput> inputs;
};
} // namespace

const char* GetSampleProceduralPackage()
{
    return kSamplePackage;
}

SubstancePackageData* CreateSubstancePackage(const std::string& text)
{
    auto* package = NewWithLabel<SubstancePackageData>(kMemSubstance);
    package->bytes.assign(text.begin(), text.end());
    return package;
}

ProceduralMaterial* CreateProceduralMaterial(const ProceduralMaterialSetup& setup)
{
    SubstancePackageData* package = FindSubstancePackage(setup.packageID);
    if (!package)
        return nullptr;
    GraphListing listing{&setup.graph, {}, {}};
    ProceduralKit::ListPackageOutputs(package->bytes.data(), package->bytes.size(),
                                      [](void* user, const char* graph, const char* output, uint32_t uid) {
                                          auto* l = static_cast<GraphListing*>(user);
                                          if (*l->graph == graph)
                                              l->outputs.emplace_back(output, uid);
                                      },
                                      &listing);
    ProceduralKit::ListPackageInputs(
        package->bytes.data(), package->bytes.size(),
        [](void* user, const char* graph, const char* name, uint32_t identifier, int32_t type, const float defaults[4]) {
            auto* l = static_cast<GraphListing*>(user);
            if (*l->graph != graph)
                return;
            SubstanceInput input;
            input.name = name;
            input.label = name;
            input.internalType = type;
            input.internalIdentifier = identifier;
            input.type = type == kSubstanceInternalImage ? kSubstanceInputTypeTexture : 0;
            std::memcpy(input.value.scalar, defaults, sizeof(input.value.scalar));
            l->inputs.push_back(input);
        },
        &listing);
    // Checked before any object is made, so an unknown graph returns null with nothing to clean
    // up. A graph that lists inputs but no outputs counts as unknown too.
    if (listing.outputs.empty())
        return nullptr;

    auto* material = NewWithLabel<ProceduralMaterial>(kMemBaseObject, kMemBaseObject, kCreateObjectDefault);
    Object::RegisterWithNewInstanceID(material);
    material->ResetToDefaults();
    material->SetName(setup.graph.c_str());
    material->SetPackageID(setup.packageID);
    ProceduralMaterialState& state = material->GetState();
    state.prototypeName = setup.graph;
    state.loadingMode = setup.loadingMode;
    state.flags = setup.flags;
    for (SubstanceInput& input : listing.inputs)
    {
        for (const auto& [uidName, uid] : listing.outputs)
            input.alteredTexturesUID.insert(uid);
        // A given value replaces just the components it has: Mortar set to one number changes
        // scalar 0 and keeps the other three defaults. Names that match no input have no effect,
        // and of two entries with one name the later wins.
        for (const auto& [name, values] : setup.values)
            if (name == input.name)
                for (size_t i = 0; i < values.size() && i < 4; ++i)
                    input.value.scalar[i] = values[i];
        state.inputs.push_back(input);
    }
    std::string hashed(package->bytes.begin(), package->bytes.end());
    hashed += "\n" + setup.graph;
    // The inputs are hashed after the overrides, by their raw float bytes and in listing order, so
    // a changed value changes the data behind the hash.
    for (const SubstanceInput& input : state.inputs)
        hashed.append(reinterpret_cast<const char*>(input.value.scalar), sizeof(input.value.scalar));
    SpookyHash128(hashed.data(), hashed.size(), &state.hash.u64[0], &state.hash.u64[1]);

    for (const auto& [name, uid] : listing.outputs)
    {
        ProceduralTexture* texture = ProceduralTexture::Create(0, kMemBaseObject);
        texture->SetName(name.c_str());
        ProceduralOutputInfo& output = texture->GetOutputInfo();
        output.format = setup.outputFormat;
        output.mipmaps = setup.mipmaps;
        // The output's identifier goes into the upper 32 bits: 3 becomes 0x300000000.
        output.substanceTextureUID = uint64_t(uid) << 32;
        texture->PrepareAfterRead();
        texture->SetOwner(material);
        material->GetTextures().push_back(texture->GetInstanceID());
    }
    // Awaking comes after the textures are owned and listed, so the material has its inputs, hash
    // and outputs by then.
    material->AwakeAfterLoad(0);
    return material;
}

void DestroyProceduralMaterial(ProceduralMaterial* material)
{
    if (!material)
        return;
    // A copy, because the list inside the material is gone once the material is deleted.
    const std::vector<int32_t> textures = material->GetTextures();
    DeleteObject(material);
    for (int32_t id : textures)
        DeleteObject(GetInstanceIDMap().Find(id));
}

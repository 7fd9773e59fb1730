/*
 * Writes procedural materials and textures to bytes, reads them into other objects and checks what
 * survives, what is dropped and what reading fills in. Round trips run in both byte orders: the
 * swapped bytes come from the native ones, rewritten along the object's type tree. Old data is
 * imitated by a small struct with its own Transfer, converted through its type tree into a current
 * material. Writing also changes the object written, so the tests reset or check flags and names
 * around each write.
 */
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/ProceduralTextures/ProceduralTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class ProceduralSerializeTest : public ProceduralTest
{
protected:
    void SetUp() override
    {
        ProceduralTest::SetUp();
        EnsureSerializeTestSetup();
    }

    // Each call makes another material that the base fixture destroys in TearDown, so a test can
    // hold a written and a read one side by side.
    ProceduralMaterial& Bricks()
    {
        ProceduralMaterialSetup setup;
        setup.graph = "Bricks";
        setup.loadingMode = kSubstanceLoadNothing;
        return *MakeMaterial(setup);
    }

    // Bytes in the given order: the other one is made by swapping the written form.
    template <class T> std::vector<uint8_t> Bytes(T& object, const char* typeName, bool swapped)
    {
        std::vector<uint8_t> bytes = WriteStructBytes(object);
        if (swapped)
        {
            // Swapping needs the tree because the number of bytes to reverse depends on the width
            // of each field.
            const TypeTree tree = StructTypeTree(object, typeName);
            EXPECT_TRUE(SwapObjectBytes(tree, bytes));
        }
        return bytes;
    }
    template <class T> bool Read(const std::vector<uint8_t>& bytes, T& object, bool swapped)
    {
        // The transfer class is a template argument, so the runtime choice has to pick between two
        // instantiations.
        return swapped ? ReadStructBytes<SwappedBinaryReadTransfer>(bytes, object)
                       : ReadStructBytes<BinaryReadTransfer>(bytes, object);
    }
};

// What a version-2 file held: one size for both sides, the mode in the flags.
struct ProceduralMaterialVersion2
{
    // The value is an exponent: reading must give 10 for both the width and the height.
    int32_t maximumSize = 10;
    // Bits 0 and 17 are set. Bit 0 must turn into the generate mode, because this layout has no
    // field for the mode.
    uint32_t flags = 0x20001;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is stored with the layout, which lets the converting reader tell these two
        // fields from the current ones.
        transfer.SetVersion(2);
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(flags, "m_Flags");
    }
};
} // namespace

TEST_F(ProceduralSerializeTest, MaterialFieldsAreWalkedInTheirOrder)
{
    ProceduralMaterial& material = Bricks();
    const TypeTree tree = StructTypeTree(material, "ProceduralMaterial");
    const std::string names = TypeTreeChildNames(tree.Root());
    // The search is for one unbroken run, so a field added, removed or moved between these names
    // fails the test, while fields before m_Width or after m_Hash are free to change.
    EXPECT_NE(names.find("m_Width m_Height m_GenerateMipmaps m_Textures m_Flags m_LoadingBehavior m_SubstancePackage "
                         "m_Inputs m_PrototypeName m_AnimationUpdateRate m_Hash"),
              std::string::npos)
        << names;
}

TEST_F(ProceduralSerializeTest, MaterialRoundTripsInBothByteOrders)
{
    ProceduralMaterial& material = Bricks();
    // The two sides differ so that a mix-up of width and height would show.
    material.SetSizeLog2(7, 6);
    material.SetLoadingMode(kSubstanceLoadCached);
    material.SetAnimationUpdateRate(100);
    material.GetState().hash = Hash128(0x1122334455667788ull, 0x99AABBCCDDEEFF00ull);
    SubstanceInput& tint = *material.FindInput("Tint");
    tint.componentLabels = {"R", "G", "B", "A"};
    tint.enumValues = {{3, "three"}};
    // One flag that must be lost on the way and one that must be kept; both are checked at the end
    // of the loop.
    tint.flags = kSubstanceInputHint | kSubstanceInputClamp;
    tint.value.scalar[2] = 0.75f;
    for (bool swapped : {false, true})
    {
        // Set again in each round, because writing clears the changed mark on the source material.
        material.Flags() = kSubstanceReadable | kSubstanceInputChangedSinceCache | kSubstanceLoadingFromFlag;
        const std::vector<uint8_t> bytes = Bytes(material, "ProceduralMaterial", swapped);
        EXPECT_FALSE(material.GetFlags() & kSubstanceInputChangedSinceCache) << "cleared once written";

        // A new target in each round keeps values read in the native order from hiding a failure
        // in the swapped one.
        ProceduralMaterial& read = Bricks();
        ASSERT_TRUE(Read(bytes, read, swapped)) << swapped;
        EXPECT_EQ(read.GetWidthLog2(), 7);
        EXPECT_EQ(read.GetHeightLog2(), 6);
        EXPECT_EQ(read.GetTextures(), material.GetTextures());
        // Equality, not a bit test: the changed and loading marks must be gone, and the regenerate
        // mark must be there although the source was not given it.
        EXPECT_EQ(read.GetFlags(), kSubstanceReadable | kSubstanceRegenerateAll) << swapped;
        EXPECT_EQ(read.GetLoadingMode(), kSubstanceLoadCached);
        EXPECT_EQ(read.GetAnimationUpdateRate(), 100);
        EXPECT_EQ(read.GetState().hash, material.GetState().hash);
        EXPECT_EQ(read.GetState().prototypeName, "Bricks");
        ASSERT_EQ(read.GetState().inputs.size(), material.GetState().inputs.size());
        const SubstanceInput& back = *read.FindInput("Tint");
        EXPECT_EQ(back.componentLabels, tint.componentLabels);
        EXPECT_EQ(back.enumValues.size(), 1u);
        EXPECT_EQ(back.enumValues[0].text, "three");
        EXPECT_FLOAT_EQ(back.value.scalar[2], 0.75f);
        EXPECT_EQ(back.alteredTexturesUID, tint.alteredTexturesUID);
        for (const SubstanceInput& input : read.GetState().inputs)
        {
            // Every input comes back marked for pushing, so the first generation pass after
            // loading hands all values to the engine.
            EXPECT_TRUE(input.flags & kSubstanceInputPushAgain) << input.name;
            EXPECT_FALSE(input.flags & kSubstanceInputHint) << input.name;
        }
        EXPECT_TRUE(back.flags & kSubstanceInputClamp);
    }
}

TEST_F(ProceduralSerializeTest, EmptyPrototypeNameIsStoredEmptyAndTakesTheObjectName)
{
    ProceduralMaterial& material = Bricks();
    material.SetName("Stone");
    material.GetState().prototypeName.clear();
    // This write stores the empty name and only then puts the object's name into the state, so the
    // next write is the first to contain "Stone".
    const std::vector<uint8_t> empty = WriteStructBytes(material);
    EXPECT_EQ(material.GetState().prototypeName, "Stone");
    const std::vector<uint8_t> named = WriteStructBytes(material);
    // The length is stored in both cases; the difference is 5 characters plus 3 bytes of padding
    // to a multiple of four, which makes 8.
    EXPECT_EQ(empty.size() + 8, named.size()) << "\"Stone\" and its padding";
}

TEST_F(ProceduralSerializeTest, VersionTwoSizeAndModeFromTheFlags)
{
    ProceduralMaterialVersion2 stored;
    const std::vector<uint8_t> bytes = WriteStructBytes(stored);
    const TypeTree tree = StructTypeTree(stored, "ProceduralMaterial");
    ProceduralMaterial& read = Bricks();
    // Starts from a mode other than the expected one, so that the generate mode can only come from
    // the conversion.
    read.SetLoadingMode(kSubstanceLoadNothing);
    ConvertStructBytes(bytes, tree, read, "ProceduralMaterial");
    EXPECT_EQ(read.GetWidthLog2(), 10);
    EXPECT_EQ(read.GetHeightLog2(), 10);
    EXPECT_TRUE(read.GetGenerateMipmaps());
    EXPECT_EQ(read.GetLoadingMode(), kSubstanceLoadGenerate) << "bit 0 without m_LoadingBehavior";
    EXPECT_EQ(read.GetFlags(), kSubstanceRegenerateAll);
}

TEST_F(ProceduralSerializeTest, TextureRoundTripsInBothByteOrdersAndFormatSevenReadsZero)
{
    ProceduralMaterial& material = Bricks();
    ProceduralTexture& texture = *TextureOf(material, 0);
    ProceduralOutputInfo& output = texture.GetOutputInfo();
    // The high and low halves of each UID differ, so exchanged 32-bit halves would be noticed.
    output.substanceTextureUID = 0x0000000500000007ull;
    output.alphaSourceUID = 0x0000000300000009ull;
    output.type = 2;
    output.alphaSource = 4;
    output.alphaSourceIsInverted = true;
    output.mipmaps = 3;
    texture.GetBakedData() = {1, 2, 3, 4, 5};
    texture.GetBakedParameters() = {1, 1, 1, kTexFormatRGBA32};
    for (bool swapped : {false, true})
    {
        // Out of range on purpose; the read object must show 0 while the source is given 7 again
        // for each round.
        output.format = 7;
        const std::vector<uint8_t> bytes = Bytes(texture, "ProceduralTexture", swapped);
        // Created outside the fixture's list of materials, so the test deletes it itself.
        ProceduralTexture* read = ProceduralTexture::Create(0, kMemBaseObject);
        ASSERT_TRUE(Read(bytes, *read, swapped)) << swapped;
        const ProceduralOutputInfo& back = read->GetOutputInfo();
        EXPECT_EQ(back.substanceTextureUID, output.substanceTextureUID);
        EXPECT_EQ(back.alphaSourceUID, output.alphaSourceUID);
        EXPECT_EQ(back.type, 2);
        EXPECT_EQ(back.alphaSource, 4);
        EXPECT_TRUE(back.alphaSourceIsGrayscale);
        EXPECT_TRUE(back.alphaSourceIsInverted);
        EXPECT_EQ(back.mipmaps, 3);
        EXPECT_EQ(back.format, 0) << "values above 3 read as 0";
        EXPECT_EQ(read->GetMaterialID(), material.GetInstanceID());
        EXPECT_EQ(read->GetBakedData(), texture.GetBakedData());
        EXPECT_EQ(read->GetBakedParameters().textureFormat, kTexFormatRGBA32);
        DeleteObject(read);
    }
}

TEST_F(ProceduralSerializeTest, BakedDataShorterThanItsDescriptionIsNotUploaded)
{
    ProceduralTexture& texture = *TextureOf(Bricks(), 0);
    texture.GetBakedData() = {1, 2, 3, 4, 5};
    // A 64 x 64 RGBA32 level takes 64 * 64 * 4 = 16384 bytes, and the data holds 5.
    texture.GetBakedParameters() = {64, 64, 1, kTexFormatRGBA32};
    const std::vector<uint8_t> bytes = WriteStructBytes(texture);
    ProceduralTexture* read = ProceduralTexture::Create(0, kMemBaseObject);
    read->Unload();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, *read));
    // Creating the texture already uploaded a placeholder; clearing the record leaves only what
    // the awake call uploads.
    device.uploads.clear();
    LogCapture log;
    read->AwakeAfterLoad(0);
    EXPECT_TRUE(log.Contains("does not match its size and format"));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 1) << "the placeholder instead";
    // The same state a newly created texture has, so the bad data leaves no trace of being
    // content.
    EXPECT_EQ(read->GetOutputInfo().contentState, 1);
    DeleteObject(read);
}

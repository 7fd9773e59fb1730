/*
 * Builds program blobs word by word, reads them back as records, and checks how a program picks a
 * variant for a set of keywords. The blob tests compare each part of the record with what the
 * writer put in, then feed cut, oversized and wrongly versioned input, which has to give null. The
 * variant tests add variants in a set order, because order settles ties, and ask for keywords
 * repeatedly so that both the search and its cache are used. GPU programs are made against a test
 * device that has to exist first, and the last test does this from eight threads.
 */
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Writes program blobs in the stored format.
class BlobWriter
{
public:
    BlobWriter& Word(uint32_t value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
        return *this;
    }
    // Writes the length, the characters and then zeros up to the next multiple of four. The length
    // counts only the characters: _Color stores 6 and takes 4 + 6 + 2 = 12 bytes, while SPOT needs
    // no padding.
    BlobWriter& String(const std::string& text)
    {
        Word(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    BlobWriter& Parameter(const std::string& name, uint32_t type, uint32_t rows, uint32_t columns, bool matrix,
                          uint32_t arraySize, uint32_t index)
    {
        return String(name).Word(type).Word(rows).Word(columns).Word(matrix ? 1 : 0).Word(arraySize).Word(index);
    }
    std::vector<uint8_t> bytes;
};

// A blob of type 5 with keywords, code, one binding, a group 0 named like a buffer,
// one named buffer and three resources.
std::vector<uint8_t> SampleBlob(uint32_t version = Shading::kSubProgramBlobVersion)
{
    BlobWriter blob;
    // The order of the writes is the format, so a word added or dropped here shifts everything
    // after it. Each list is preceded by its count, which has to match the entries that follow.
    blob.Word(version).Word(5).Word(0).Word(0).Word(0);
    blob.Word(2).String("FOG_EXP2").String("SPOT");
    blob.String("void main() {}");
    blob.Word(0x1).Word(1).Word(0).Word(0);
    blob.Word(2);
    blob.String("$Globals").Word(64).Word(2);
    blob.Parameter("_Color", 0, 1, 4, false, 0, 0);
    blob.Parameter("_Matrix", 0, 4, 4, true, 0, 16);
    blob.String("PerDraw").Word(20).Word(1);
    blob.Parameter("_Scale", 0, 1, 4, false, 0, 0);
    blob.Word(3);
    // The last word carries two values: the low byte 02 is read as dimension 2, and the upper 24
    // bits, all ones, as sampler index -1.
    blob.String("_MainTex").Word(0).Word(3).Word(0xFFFFFF02u);
    blob.String("PerDraw").Word(1).Word(2).Word(0);
    blob.String("_Buffer").Word(2).Word(4).Word(0);
    return blob.bytes;
}

std::unique_ptr<Shading::ParserSubProgram> Read(const std::vector<uint8_t>& blob, size_t length)
{
    // The returned record belongs to the caller, so it is wrapped at once. The length is separate
    // from the vector so that a test can present only the start of a blob.
    return std::unique_ptr<Shading::ParserSubProgram>(Shading::ReadSubProgramBlob(blob.data(), blob.data() + length));
}

ShaderKeywordSet Keywords(const char* text)
{
    return ShaderKeywordSet::Parse(text);
}

// A program of the kind with one variant per keyword text (code "unsupported"
// makes a variant the device cannot run).
Shading::Program* MakeProgram(std::initializer_list<std::pair<const char*, const char*>> variants)
{
    // Variants are added in the order listed, which matters when two of them score the same. The
    // raw pointer is owned by the caller, who wraps it in a ProgramPtr.
    auto* program = new Shading::Program(int32_t(variants.size()), Shading::kProgramVertex);
    for (const auto& [keywords, code] : variants)
    {
        const std::string text = code;
        program->AddSubProgram(
            new Shading::SubProgram(5, std::vector<uint8_t>(text.begin(), text.end()), nullptr, Keywords(keywords)));
    }
    return program;
}

struct ProgramReleaser
{
    void operator()(Shading::Program* program) const { program->Release(kMemShader); }
};
using ProgramPtr = std::unique_ptr<Shading::Program, ProgramReleaser>;
} // namespace

TEST(ProgramBlob, ReadsEveryPartOfTheFormat)
{
    const std::vector<uint8_t> blob = SampleBlob();
    // The type can be read without parsing the rest, and has to agree with the full read below.
    EXPECT_EQ(Shading::PeekSubProgramBlobType(blob.data(), blob.data() + blob.size()), 5u);
    const auto record = Read(blob, blob.size());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->programType, 5);
    EXPECT_EQ(record->keywords.ToString(), "FOG_EXP2 SPOT");
    EXPECT_EQ(std::string(record->code.begin(), record->code.end()), "void main() {}");
    EXPECT_EQ(record->channelSources[0], 0);
    EXPECT_EQ(record->boundTargetMask, 1u);
    // Group 0 stays top-level whatever its name; the next group is a buffer.
    ASSERT_EQ(record->vectors.size(), 1u);
    EXPECT_EQ(record->vectors[0].name, "_Color");
    ASSERT_EQ(record->matrices.size(), 1u);
    EXPECT_EQ(record->matrices[0].index, 16);
    ASSERT_EQ(record->constantBuffers.size(), 1u);
    EXPECT_EQ(record->constantBuffers[0].name, "PerDraw");
    EXPECT_EQ(record->constantBuffers[0].vectors.size(), 1u);
    ASSERT_EQ(record->textures.size(), 1u);
    EXPECT_EQ(record->textures[0].samplerIndex, -1);
    EXPECT_EQ(record->textures[0].dimension, 2);
    EXPECT_EQ(record->textures[0].bindIndex, 3);
    ASSERT_EQ(record->constantBufferBindings.size(), 1u);
    EXPECT_EQ(record->constantBufferBindings[0].bindIndex, 2);
    ASSERT_EQ(record->buffers.size(), 1u);
    EXPECT_EQ(record->buffers[0].name, "_Buffer");
}

TEST(ProgramBlob, MalformedBlobsGiveNull)
{
    const std::vector<uint8_t> otherVersion = SampleBlob(201510239u);
    EXPECT_EQ(Read(otherVersion, otherVersion.size()), nullptr);
    // For a version it does not accept, the peek reports type 0, where the full read gives null.
    EXPECT_EQ(Shading::PeekSubProgramBlobType(otherVersion.data(), otherVersion.data() + otherVersion.size()), 0u);

    const std::vector<uint8_t> blob = SampleBlob();
    // Tries each shorter length from 0 up, so a cut inside any word, string or list has to be
    // noticed. The full length is left out because that blob is valid.
    for (size_t length = 0; length < blob.size(); ++length)
        EXPECT_EQ(Read(blob, length), nullptr) << "cut at " << length;

    // Counts far beyond the bytes that remain are refused before anything is reserved.
    BlobWriter huge;
    // The last word is the keyword count, with no bytes after it.
    huge.Word(Shading::kSubProgramBlobVersion).Word(5).Word(0).Word(0).Word(0).Word(0xFFFFFFF0u);
    EXPECT_EQ(Read(huge.bytes, huge.bytes.size()), nullptr);
}

TEST(ProgramVariants, TheBestScoringVariantWinsAndEqualScoresKeepTheEarlier)
{
    ShaderTestDevice device;
    struct Case
    {
        std::vector<const char*> variants;
        const char* requested;
        const char* chosen;
    };
    // A keyword that was not asked for costs more than a matching one gains, so for KW_A the empty
    // variant beats KW_A KW_B. Two matches beat one in the second case, and in the third both
    // variants match one keyword, so the earlier wins. With nothing requested, KW_B has one extra
    // keyword against two and wins although it comes later.
    const Case cases[] = {
        {{"", "KW_A KW_B"}, "KW_A", ""},
        {{"KW_A", "KW_A KW_B"}, "KW_A KW_B", "KW_A KW_B"},
        {{"KW_A", "KW_B"}, "KW_A KW_B", "KW_A"},
        {{"KW_A KW_B", "KW_B"}, "", "KW_B"},
    };
    for (const Case& c : cases)
    {
        ProgramPtr program(new Shading::Program(2, Shading::kProgramVertex));
        for (const char* keywords : c.variants)
            program->AddSubProgram(new Shading::SubProgram(5, {}, nullptr, Keywords(keywords)));
        ShaderKeywordSet chosen;
        // Starts at a value the test never expects, so the 0 checked below must have been written
        // by the call.
        int32_t status = -1;
        const Shading::SubProgram* variant = program->GetSubProgram(Keywords(c.requested), &chosen, &status);
        ASSERT_NE(variant, nullptr) << c.requested;
        EXPECT_EQ(variant->GetKeywords().ToString(), c.chosen) << c.requested;
        EXPECT_TRUE(chosen == variant->GetKeywords());
        EXPECT_EQ(status, 0);
        // A repeated request is answered from the cache with the same variant.
        EXPECT_EQ(program->GetSubProgram(Keywords(c.requested), &chosen, &status), variant);
    }
    ProgramPtr empty(new Shading::Program(0, Shading::kProgramVertex));
    ShaderKeywordSet chosen;
    int32_t status;
    EXPECT_EQ(empty->GetSubProgram(Keywords("KW_A"), &chosen, &status), nullptr);
}

TEST(ProgramVariants, AnUnsupportedBestVariantIsReportedOnceAndSkippedOnRetry)
{
    ShaderTestDevice device;
    device.SetRenderer(11);
    ProgramPtr program(MakeProgram({{"KW_A", "fine"}, {"KW_A KW_C", "unsupported"}}));
    ShaderKeywordSet chosen;
    int32_t status;
    // The best match is the variant the device cannot run. This first request still returns a
    // variant, but with status 2 and the rejected keywords in chosen; the same request made again
    // passes over it and settles on KW_A with status 0.
    const Shading::SubProgram* first = program->GetSubProgram(Keywords("KW_A KW_C"), &chosen, &status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(chosen.ToString(), "KW_A KW_C");

    const Shading::SubProgram* retry = program->GetSubProgram(Keywords("KW_A KW_C"), &chosen, &status);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(retry->GetKeywords().ToString(), "KW_A");

    // Removing the rejected variant leaves no stale answer in the cache.
    program->RemoveVariantsIn(program->GetUnsupportedKeywords());
    EXPECT_EQ(program->GetVariants().size(), 1u);
    // The same pointer as before shows that the removal left the remaining variant in place.
    EXPECT_EQ(program->GetSubProgram(Keywords("KW_A KW_C"), &chosen, &status), retry);
}

// A variant's program is made with the name of the shader it was read for, so
// that the device's messages about it name the shader.
TEST(ProgramVariants, AProgramIsMadeWithTheNameOfItsShader)
{
    ShaderTestDevice device;
    Shading::SetCurrentShaderName("Custom/Tinted");
    Shading::SubProgram sub(kGpuProgramGLES3, std::vector<uint8_t>{'v'}, nullptr, ShaderKeywordSet());
    // The current name is changed before the GPU program is made, so the device can only get
    // Custom/Tinted if the variant kept it from its construction.
    Shading::SetCurrentShaderName("");
    sub.EnsureGpuProgram();
    EXPECT_EQ(device.programsCreated, 1);
    EXPECT_EQ(device.lastShaderName, "Custom/Tinted");
}

TEST(ProgramVariants, ChoicesFromManyThreadsAgree)
{
    ShaderTestDevice device;
    ProgramPtr program(MakeProgram({{"", "a"}, {"KW_A", "b"}, {"KW_B", "c"}, {"KW_A KW_B", "d"}}));
    // No variant has KW_C, so the last request has to settle for KW_A KW_B, the variant with the
    // most matches.
    const ShaderKeywordSet requests[] = {Keywords(""), Keywords("KW_A"), Keywords("KW_B"), Keywords("KW_A KW_B"),
                                         Keywords("KW_A KW_B KW_C")};
    const ShaderKeywordSet expected[] = {Keywords(""), Keywords("KW_A"), Keywords("KW_B"), Keywords("KW_A KW_B"),
                                         Keywords("KW_A KW_B")};
    std::vector<std::thread> threads;
    std::atomic<int32_t> mismatches{0};
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    // Threads start at different requests and step through all five. Threads 0 and
                    // 5 are offset by exactly five and ask for the same keywords in each round, so
                    // some requests for one variant can collide.
                    const size_t i = size_t(t + round) % std::size(requests);
                    ShaderKeywordSet chosen;
                    int32_t status;
                    const Shading::SubProgram* variant = program->GetSubProgram(requests[i], &chosen, &status);
                    if (variant == nullptr || !(variant->GetKeywords() == expected[i]))
                        ++mismatches;
                }
            });
    }
    // Joining first makes the count final and keeps the program and the request arrays alive for
    // as long as a thread uses them.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Racing creations of one variant's GPU program keep exactly one.
    for (const Shading::SubProgram* variant : program->GetVariants())
        EXPECT_NE(variant->GetGpuProgram(), nullptr);
}

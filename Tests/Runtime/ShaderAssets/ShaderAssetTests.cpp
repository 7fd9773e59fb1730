/*
 * Exercises shader assets from their stored bytes to lookup by name. Byte streams are partly built
 * by hand, so that damaged or unusual input can be fed to the same read path that loads a normal
 * shader. Other tests cover the fallback to the default shader, changes queued from several
 * threads, and the name table with its renamed built-in entries. The fixture deletes tracked
 * objects after each test, so a test that deletes an object itself must keep it off that list, and
 * one that installs a manager empties the slot before it ends.
 */
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include "Runtime/Files/Compression.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

#include <cstring>
#include <thread>

namespace
{
// The second pass spells its light mode in lower case on purpose; the shadow caster test depends
// on it.
const char kCasterShader[] = R"shader(Shader "Test/Caster" {
SubShader {
  Pass { Tags { "LightMode"="ForwardBase" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Tags { "LightMode"="shadowcaster" } Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

// The serialized bytes of a shader with the given text fields, size and blob, no
// dependencies, and the baked flag.
std::vector<uint8_t> ShaderBytes(const char* script, uint32_t decompressedSize, const std::vector<uint8_t>& blob)
{
    // A shader's stored form begins with the text asset fields, so a temporary TextAsset is
    // written to produce them and the remaining fields are appended by hand.
    auto* text = static_cast<TextAsset*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    text->SetScriptText(script);
    std::vector<uint8_t> bytes = WriteObjectBytes(*text);
    DeleteObject(text);
    auto word = [&](uint32_t value)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + 4);
    };
    word(decompressedSize);
    word(uint32_t(blob.size()));
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    // The next field starts on a 4-byte boundary. A 5-byte blob that starts on one gets three zero
    // bytes after it.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    // The dependency count, then the baked flag written as a whole word: the flag's own byte comes
    // first, followed by three bytes of padding.
    word(0);
    word(1);
    return bytes;
}

std::vector<uint8_t> Lz4(const std::vector<uint8_t>& data)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    std::vector<uint8_t> out(compressor->GetMaxCompressedSize(data.size()));
    // Goes in as the capacity of the buffer and comes back as the number of bytes used, to which
    // the buffer is then cut.
    size_t size = out.size();
    EXPECT_TRUE(compressor->Compress(data.data(), data.size(), out.data(), &size));
    DeleteCompressor(compressor, kMemTempAlloc);
    out.resize(size);
    return out;
}
} // namespace

TEST_F(ShaderAssetTest, WritingStoresNoProgramsAndMarksTheShaderBaked)
{
    Shader* dependency = NewShader(kCasterShader);
    Shader* shader = NewShader(kCasterShader);
    shader->GetDependencies().push_back(PPtr<Shader>(dependency));
    shader->SetCompiledForm(Shader::BuildSubProgramBlock({{1, 2, 3}}));
    // A loaded shader keeps no compressed form: what it writes is the empty blob.
    Shader* loaded = NewShader(kCasterShader);
    ASSERT_TRUE(ReadObjectBytes(*loaded, WriteObjectBytes(*shader)));
    EXPECT_TRUE(loaded->HasSubProgramBlock());
    // The read brought in one dependency. Adding a second and erasing the first leaves exactly
    // one, which the size calculation below relies on.
    loaded->GetDependencies().push_back(PPtr<Shader>(dependency));
    loaded->GetDependencies().erase(loaded->GetDependencies().begin());

    const std::vector<uint8_t> bytes = WriteObjectBytes(*loaded);
    // After the text fields: size, blob count, one dependency (12 bytes), the flag.
    ASSERT_GE(bytes.size(), 28u);
    // Counted from the end because the text fields before it vary in length: 4 for the size, 4 for
    // the blob count, 4 for the dependency count, 12 for the reference and 4 for the padded flag
    // make 28.
    const size_t base = bytes.size() - 28;
    uint32_t head[3];
    std::memcpy(head, bytes.data() + base, 12);
    EXPECT_EQ(head[0], 0u) << "decompressedSize";
    EXPECT_EQ(head[1], 0u) << "an empty blob";
    EXPECT_EQ(head[2], 1u) << "one dependency";
    EXPECT_EQ(bytes[bytes.size() - 4], 1) << "baked";

    Shader* back = NewShader(kCasterShader);
    ASSERT_TRUE(ReadObjectBytes(*back, bytes));
    EXPECT_TRUE(back->IsBaked());
    // The empty blob reads back without error but gives no program block.
    EXPECT_FALSE(back->HasSubProgramBlock());
    ASSERT_EQ(back->GetDependencies().size(), 1u);
}

TEST_F(ShaderAssetTest, TheProgramBlockAnswersByIndexAndDamagedBlocksAreRefused)
{
    const std::vector<uint8_t> a{1, 2, 3}, b{4, 5, 6, 7, 8};
    // Two programs of different lengths, so that a mixed-up index is noticed by size as well as by
    // content.
    const std::vector<uint8_t> block = Shader::BuildSubProgramBlock({a, b});
    {
        Shader* shader = NewShader(kCasterShader);
        ASSERT_TRUE(ReadObjectBytes(*shader, ShaderBytes(kCasterShader, uint32_t(block.size()), Lz4(block))));
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(shader->GetSubProgramData(1, &data, &size));
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), b);
        ASSERT_TRUE(shader->GetSubProgramData(0, &data, &size));
        EXPECT_EQ(size, 3u);
        // Index 2 is one past the last program. A failed lookup also resets both outputs, so the
        // values of the preceding successful call do not linger.
        EXPECT_FALSE(shader->GetSubProgramData(2, &data, &size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(shader->GetSubProgramData(-1, &data, &size));
    }

    std::vector<uint8_t> pointsOutside = block;
    const uint32_t farOffset = 1000;
    // Overwrites one word in the block's table. The two programs hold just eight bytes together,
    // so an offset of 1000 points far beyond the block. The result is compressed afterwards, which
    // means decompression succeeds and the table check has to catch it.
    std::memcpy(pointsOutside.data() + 12, &farOffset, 4);
    std::vector<uint8_t> truncated = Lz4(block);
    truncated.resize(truncated.size() / 2);
    struct Case
    {
        const char* what;
        uint32_t size;
        std::vector<uint8_t> blob;
        // Whether the damage message is expected. A missing size or a missing blob simply means
        // there are no programs and is not reported.
        bool damaged;
    };
    // With 8 added to the size, the data decompresses correctly but ends 8 bytes short of what was
    // promised. 0x7FFFFFFF is about 2 GB, while LZ4 expands its input by a factor of roughly 255
    // at most, so these few bytes can never fill it.
    const Case cases[] = {
        {"size 0 with a blob", 0, Lz4(block), false},
        {"a size without a blob", uint32_t(block.size()), {}, false},
        {"a size the data does not fill", uint32_t(block.size()) + 8, Lz4(block), true},
        {"a size no LZ4 data can reach", 0x7FFFFFFF, Lz4(block), true},
        {"cut LZ4 data", uint32_t(block.size()), truncated, true},
        {"a table entry outside the block", uint32_t(pointsOutside.size()), Lz4(pointsOutside), true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Shader* shader = NewShader(kCasterShader);
        ReadObjectBytes(*shader, ShaderBytes(kCasterShader, c.size, c.blob));
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        // Damaged or not, every case must end without a block, and asking for program 0 must fail
        // instead of returning part of the data.
        EXPECT_FALSE(shader->HasSubProgramBlock()) << c.what;
        EXPECT_FALSE(shader->GetSubProgramData(0, &data, &size)) << c.what;
        EXPECT_EQ(log.Contains("the compiled program data is damaged"), c.damaged) << c.what;
    }
}

TEST_F(ShaderAssetTest, TextThatDoesNotParseFallsBackToTheErrorShader)
{
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    ASSERT_NE(Shader::GetDefaultRuntimeShader(), nullptr);
    EXPECT_STREQ(Shader::GetErrorShader()->GetName(), "Hidden/InternalErrorShader");
    EXPECT_NE(Shader::GetClearShader(), nullptr);

    // Has to exist before the shader is made, because NewShader parses the text at once and the
    // warning is printed then.
    ConsoleCapture console;
    // ZTest has no value here, which makes the parse fail after the name has been read. That is
    // why the shader still reports its own name further down.
    Shader* shader = NewShader("Shader \"Test/Broken\" { SubShader { Pass { ZTest } } }");
    EXPECT_NE(console.Text().find("WARNING: Shader Unsupported: 'Test/Broken' - Setting to default shader.\n"),
              std::string::npos)
        << console.Text();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    EXPECT_STREQ(shader->GetName(), "Test/Broken");
    EXPECT_FALSE(shader->SetScriptTextDefault("Shader \"Test/Broken\" { SubShader { Pass { ZTest } } }"));

    // Destroying it leaves the shared default alone.
    m_Objects.pop_back();
    // It was taken off the tracked list just above, otherwise TearDown would delete it a second
    // time.
    DeleteObject(shader);
    EXPECT_NE(Shader::GetDefaultRuntimeShader(), nullptr);
    // Looks inside the default shader too, since a pointer that is merely not null would not show
    // that its contents survived.
    EXPECT_FALSE(Shader::GetDefaultRuntimeShader()->subShaders.empty());
}

TEST_F(ShaderAssetTest, TheShadowCasterPassIsFoundInAnyLetterCase)
{
    Shader* shader = NewShader(kCasterShader);
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_TRUE(shader->SetScriptTextDefault(kCasterShader));
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    int32_t passIndex = -1;
    EXPECT_EQ(shader->GetShadowCasterPassForSubShader(0, &passIndex), shader->GetShadowCasterPass());
    // The caster is the second pass of the subshader, and passes count from 0.
    EXPECT_EQ(passIndex, 1);
}

TEST_F(ShaderAssetTest, PendingChangesQueuedFromManyThreadsAreAppliedOnce)
{
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    Shader* shader = NewShader(kCasterShader);
    ASSERT_TRUE(shader->IsSupported());
    std::vector<std::thread> threads;
    // Four threads with 500 rounds each queue the same shader 2000 times, mixed with 2000 null
    // entries for the other list. Applying them must cope with both the repeats and the nulls.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 500; ++i)
                {
                    Shader::QueueSetToDefaultShader(shader);
                    Shader::QueueRemoveUnsupportedSubShaders(nullptr);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // Called after the joins, so no thread is still adding to the lists while they are applied.
    Shader::ApplyPendingShaderChanges();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetShadowCasterPass(), nullptr);
    Shader::ApplyPendingShaderChanges(); // both lists are empty again
    EXPECT_FALSE(shader->IsSupported());
}

// ---- The shader table ----
TEST_F(ShaderAssetTest, EqualNamesPreferTheLastShaderNotHidden)
{
    struct Case
    {
        uint32_t flags10;
        uint32_t flags20;
        int32_t expected;
    };
    // The shader called twenty has the higher instance ID and is added first, so its win with
    // equal flags shows that insertion order does not decide. Flags 0x3D make it lose to ten, but
    // 0x1D, which lacks bit 0x20, does not. When both carry 0x3D, ten is returned.
    const Case cases[] = {{0, 0, 20}, {0, 0x3D, 10}, {0x3D, 0x3D, 10}, {0, 0x1D, 20}};
    for (const Case& c : cases)
    {
        auto* ten =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, -1010, kMemBaseObject, kCreateObjectDefault));
        auto* twenty =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, -1000, kMemBaseObject, kCreateObjectDefault));
        ten->SetHideFlags(c.flags10);
        twenty->SetHideFlags(c.flags20);
        NameToObjectMap map;
        map.Add(twenty, "Same");
        map.Add(ten, "Same");
        EXPECT_EQ(map.FindObject("Same"), c.expected == 10 ? ten : twenty) << c.flags10 << " " << c.flags20;
        EXPECT_EQ(map.FindObject("Other"), nullptr);
        // Deleted inside the loop because the next case creates its shaders under the same two
        // fixed IDs.
        DeleteObject(ten);
        DeleteObject(twenty);
    }
}

TEST_F(ShaderAssetTest, OldBuiltinNamesFindTheirCurrentShaders)
{
    struct Case
    {
        const char* name;
        const char* current;
    };
    // One leading space is tolerated but a trailing one is not. A name that is already current
    // gives null, as there is nothing to rename.
    const Case cases[] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {"Diffuse ", nullptr},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"Legacy Shaders/Diffuse", nullptr},
    };
    for (const Case& c : cases)
    {
        const char* renamed = GetRenamedShaderName(c.name);
        // Null is replaced by a readable text because a std::string cannot be built from a null
        // pointer.
        EXPECT_EQ(renamed == nullptr ? std::string("(none)") : std::string(renamed),
                  c.current == nullptr ? std::string("(none)") : std::string(c.current))
            << c.name;
    }

    auto* mapper = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    Shader* diffuse = NewShader(kCasterShader);
    Shader* skybox = NewShader(kCasterShader);
    mapper->GetShaders().Add(diffuse, "Legacy Shaders/Diffuse");
    mapper->GetShaders().Add(skybox, "Skybox/6 Sided");
    // The table has no entry called Diffuse; the shader is reached through its new name.
    EXPECT_EQ(mapper->FindShader("Diffuse"), diffuse);
    EXPECT_EQ(mapper->FindShader("RenderFX/Skybox"), skybox);
    EXPECT_EQ(mapper->FindShader("Diffuse "), nullptr);
}

TEST_F(ShaderAssetTest, TheTableRoundTripsWithTheOptionThatLeavesItOut)
{
    auto* mapper = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    // The size of an empty table is the baseline, so the difference below is the cost of a single
    // entry.
    const size_t emptySize = WriteObjectBytes(*mapper).size();
    Shader* standard = NewShader(kCasterShader);
    mapper->GetShaders().Add(standard, "Standard");
    const std::vector<uint8_t> bytes = WriteObjectBytes(*mapper);
    EXPECT_EQ(bytes.size() - emptySize, 24u) << "reference 12, length 4, \"Standard\" 8";

    // Preloading keeps the table under the option; otherwise the option drops it.
    mapper->SetPreloadShaders(true);
    const std::vector<uint8_t> preloaded = WriteObjectBytes(*mapper, ScriptMapper::kSkipShaderTableOption);
    auto* back = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(ReadObjectBytes(*back, preloaded));
    EXPECT_TRUE(back->GetPreloadShaders());
    EXPECT_EQ(back->GetShaders().m_ObjectToName.size(), 1u);
    mapper->SetPreloadShaders(false);
    // With the table left out, one byte remains: the preload flag.
    EXPECT_EQ(WriteObjectBytes(*mapper, ScriptMapper::kSkipShaderTableOption).size(), 1u);

    // Stored twice under one reference: the first name stays.
    std::vector<uint8_t> twice(bytes.begin(), bytes.begin() + 4 + 24);
    // Repeats the 24-byte entry that follows the 4-byte count, then raises the count to 2 through
    // its low byte.
    twice.insert(twice.end(), bytes.begin() + 4, bytes.begin() + 4 + 24);
    twice[0] = 2;
    // Skips the count, the first entry, and the second entry's 12-byte reference and 4-byte
    // length, which gives 44. The new name also has 8 letters, so the length word stays correct.
    const size_t secondName = 4 + 24 + 16;
    std::memcpy(twice.data() + secondName, "Standarz", 8);
    // The preload flag that closes the stream. Without it the read would run past the end.
    twice.push_back(0);
    auto* repeated = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(ReadObjectBytes(*repeated, twice));
    ASSERT_EQ(repeated->GetShaders().m_ObjectToName.size(), 1u);
    EXPECT_EQ(repeated->GetShaders().m_ObjectToName.begin()->second, "Standard");
    EXPECT_EQ(repeated->GetShaders().FindObject("Standarz"), nullptr);
}

TEST_F(ShaderAssetTest, ShaderTextReferencesUseTheDependencyListOrTheTable)
{
    auto* mapper = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    // FindShaderReference is given no mapper, so the table it may ask has to be installed as the
    // current manager.
    SetManagerBySlot(kScriptMapperSlot, mapper);
    Shader* caster = NewShader(kCasterShader);
    mapper->GetShaders().Add(caster, "Test/Caster");

    std::vector<PPtr<Shader>> dependencies;
    EXPECT_EQ(FindShaderReference("Test/Caster", dependencies, true), nullptr) << "the table is not asked";
    // With false the table is asked as well, and the shader found there is added to the dependency
    // list. That is what lets the last call succeed with true.
    EXPECT_EQ(FindShaderReference("Test/Caster", dependencies, false), caster);
    EXPECT_EQ(FindShaderReference("Test/Caster", dependencies, false), caster);
    ASSERT_EQ(dependencies.size(), 1u) << "appended once";
    EXPECT_EQ(FindShaderReference("Test/Caster", dependencies, true), caster);

    // The mapper is tracked and will be deleted in TearDown, so the slot must not keep pointing at
    // it.
    SetManagerBySlot(kScriptMapperSlot, nullptr);
}

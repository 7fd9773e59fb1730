/*
 * Checks how shader property texts map to integer IDs and back. Ordinary texts are numbered from 0
 * in the order they are registered, while built-in names get reserved IDs whose top two bits tell
 * vectors, matrices and textures apart. Tests that need fresh numbering or the start-up queue
 * build a registry of their own and call InitializeNameMap themselves. The others use the
 * process-wide registry behind FastPropertyName, where numbers depend on what was registered
 * earlier, so they expect fixed values for built-in names alone. The last test lets four threads
 * register the same texts at once.
 */
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A registry of its own, so the start-up queue and fresh numbering can be seen.
struct LocalRegistry
{
    std::unique_ptr<FastPropertyNameRegistry> registry = std::make_unique<FastPropertyNameRegistry>();
    // The cleanup runs while the registry still exists, because the unique_ptr member is destroyed
    // after this body.
    ~LocalRegistry() { registry->CleanupNameMap(); }
    FastPropertyNameRegistry* operator->() { return registry.get(); }
};

TEST(FastPropertyName, TheSameTextKeepsItsIDAndNewTextsAreNumberedInTurn)
{
    LocalRegistry names;
    names->InitializeNameMap();
    // -1 is the unset value, so a registration that wrote nothing would show as -1 and not as a
    // plausible 0.
    int32_t mainTex = -1;
    int32_t again = -1;
    int32_t color = -1;
    names->Init(&mainTex, "_MainTex");
    names->Init(&again, "_MainTex");
    names->Init(&color, "_Color");
    EXPECT_EQ(mainTex, 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(color, 1);
    EXPECT_STREQ(names->GetName(mainTex), "_MainTex");
    EXPECT_STREQ(names->GetName(color), "_Color");

    // The process registry behaves alike; its names outlive the caller's text.
    std::string text = "_FastPropertyNameTests_Process";
    const FastPropertyName first = FastPropertyName::GetID(text.c_str());
    text.assign("overwritten");
    const FastPropertyName second = FastPropertyName::GetID("_FastPropertyNameTests_Process");
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first.IsBuiltin());
    EXPECT_STREQ(first.GetName(), "_FastPropertyNameTests_Process");
}

TEST(FastPropertyName, BuiltinNamesGetReservedIDsAndReadBackAsTheFirstNameOfTheirIndex)
{
    // An ID keeps no trace of the name it was looked up by, so nameOfID can differ from name:
    // glstate_light0_diffuse reads back as roved_LightColor0.
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* nameOfID;
    };
    // The low bits are an index within the kind: 0x4000001B is vector 27, and 0x80000009 is matrix
    // 9, the fourth element of the shadow array that starts at 6. The bare name of an array, such
    // as roved_WorldToShadow, gives the ID of its element 0.
    const Case cases[] = {
        {"roved_LightColor0", 0x40000000u, "roved_LightColor0"},
        {"roved_LightColor", 0x40000000u, "roved_LightColor0"},       // array name
        {"glstate_light0_diffuse", 0x40000000u, "roved_LightColor0"}, // alias
        {"glstate_light3_attenuation", 0x4000001Bu, "roved_LightAtten3"},
        {"_LightColor0", 0x40000023u, "_LightColor0"},
        {"roved_CameraWorldClipPlanes", 0x40000058u, "roved_CameraWorldClipPlanes0"},
        {"roved_StereoEyeIndex", 0x4000007Au, "roved_StereoEyeIndex"},
        {"glstate_matrix_projection", 0x80000000u, "glstate_matrix_projection"},
        {"roved_MatrixV", 0x80000001u, "roved_MatrixV"},
        {"_World2Shadow3", 0x80000009u, "roved_WorldToShadow3"},
        {"roved_WorldToShadow", 0x80000006u, "roved_WorldToShadow0"},
        {"_LightMatrix0", 0x8000000Fu, "roved_WorldToLight"},
        {"roved_ProbeVolumeWorldToObject", 0x80000012u, "roved_ProbeVolumeWorldToObject"},
        {"white", 0xC0000000u, "white"},
        {"bump", 0xC0000007u, "bump"},
        {"roved_ProbeVolumeSH", 0xC0000018u, "roved_ProbeVolumeSH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FastPropertyName id = FastPropertyName::GetID(c.name);
        // The index is signed, and an ID with the top bit set is negative in it: 0x80000001 reads
        // as -2147483647. Hence the comparison as uint32_t.
        EXPECT_EQ(uint32_t(id.index), c.id);
        EXPECT_TRUE(id.IsBuiltin());
        EXPECT_STREQ(id.GetName(), c.nameOfID);
    }
    // Near misses are ordinary names: matching is exact and case-sensitive.
    for (const char* name : {"White", "roved_LightColor8", "roved_MatrixV ", "_Object2World", "roved_ObjectToWorld"})
    {
        SCOPED_TRACE(name);
        // roved_LightColor8 misses because that array has eight elements, 0 to 7, and the trailing
        // space after roved_MatrixV counts as part of the text. _Object2World is known to the
        // separate table of per-object matrices, tested below, and still gets an ordinary ID here.
        EXPECT_FALSE(FastPropertyName::GetID(name).IsBuiltin());
    }
}

TEST(FastPropertyName, BuiltinTablesKnowArraySizesAndThePerObjectMatrices)
{
    // The arguments are indices within a kind, not whole IDs: vector 88 is 0x58, the clip planes
    // with six elements, and matrix 6 is the first of the four shadow matrices. A parameter that
    // is no array gives 1.
    EXPECT_EQ(GetBuiltinVectorParamArraySize(0), 8);
    EXPECT_EQ(GetBuiltinVectorParamArraySize(1), 1);
    EXPECT_EQ(GetBuiltinVectorParamArraySize(45), 4);
    EXPECT_EQ(GetBuiltinVectorParamArraySize(53), 4);
    EXPECT_EQ(GetBuiltinVectorParamArraySize(88), 6);
    EXPECT_EQ(GetBuiltinMatrixParamArraySize(6), 4);
    EXPECT_EQ(GetBuiltinMatrixParamArraySize(0), 1);

    int32_t index = -1;
    EXPECT_TRUE(IsBuiltinPerObjectMatrixParam("_Object2World", &index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(IsBuiltinPerObjectMatrixParam("glstate_matrix_invtrans_modelview0", &index));
    EXPECT_EQ(index, 5);
    EXPECT_STREQ(GetBuiltinPerObjectMatrixParamName(3), "roved_WorldToObject");
    // The view matrix is built in but not per object, so the answer is false although GetID
    // reserves an ID for it.
    EXPECT_FALSE(IsBuiltinPerObjectMatrixParam("roved_MatrixV", &index));
}

TEST(FastPropertyName, UnknownAndUninitialisedIDsReadBackAsNoninit)
{
    // These are the unset value, an ordinary number nobody was given, and the first index past the
    // end of each built-in kind: vectors end at 0x4000007A, matrices at 0x80000012 and textures at
    // 0xC0000018. 0xFFFFFFFF has the top bits of a texture ID as well, so GetName cannot go by
    // those bits alone and has to check the index.
    for (uint32_t id : {0xFFFFFFFFu, 0x3FFFFFFFu, 0x4000007Bu, 0x80000013u, 0xC0000019u})
    {
        SCOPED_TRACE(id);
        EXPECT_STREQ(FastPropertyName(int32_t(id)).GetName(), "<noninit>");
    }
    EXPECT_FALSE(FastPropertyName().IsValid());
}

TEST(FastPropertyName, RegistrationsBeforeStartUpWaitInTheQueueUntilItIsDrained)
{
    LocalRegistry names;
    int32_t mainTex = -1;
    int32_t white = -1;
    names->Init(&mainTex, "_MainTex");
    names->Init(&white, "white");
    // Before start-up Init keeps the variable's address and writes the ID when the queue is
    // drained, so the variable must stay alive and in place until then.
    EXPECT_EQ(mainTex, -1);
    EXPECT_EQ(white, -1);
    EXPECT_EQ(names->GetPendingCount(), 2);
    // A lookup by text cannot wait for the caller's variable: it answers -1 at once.
    EXPECT_EQ(names->GetID("_Color"), -1);
    EXPECT_EQ(names->GetPendingCount(), 2);

    names->InitializeNameMap();
    // The queue is numbered in the order of registration. The built-in name takes its reserved ID
    // and uses up no ordinary number, which is why _Color gets 1 below.
    EXPECT_EQ(mainTex, 0);
    EXPECT_EQ(uint32_t(white), 0xC0000000u);
    EXPECT_EQ(names->GetPendingCount(), 0);

    // From now on registrations take effect at once; a second start-up changes nothing.
    int32_t color = -1;
    names->Init(&color, "_Color");
    EXPECT_EQ(color, 1);
    names->InitializeNameMap();
    EXPECT_EQ(names->GetID("_MainTex"), 0);
    EXPECT_EQ(names->GetID("_Color"), 1);
}

TEST(FastPropertyName, EarlyRegistrationsBeyondTheQueueStayUninitialisedAndAreReported)
{
    LocalRegistry names;
    // Two more than the queue holds: of 502 registrations, 0 to 499 get their number and the last
    // two are dropped.
    constexpr int kCount = FastPropertyNameRegistry::kMaxEarlyRegistrations + 2;
    std::vector<std::string> texts;
    for (int i = 0; i < kCount; ++i)
        texts.push_back("_Early" + std::to_string(i));
    // Sized once and not resized afterwards, because the queue holds pointers to these elements
    // until InitializeNameMap writes through them.
    std::vector<int32_t> ids(kCount, -1);
    for (int i = 0; i < kCount; ++i)
        names->Init(&ids[i], texts[i].c_str());

    // Capturing starts after the registrations, so the overflow has to be reported by
    // InitializeNameMap.
    LogCapture log;
    names->InitializeNameMap();
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[kCount - 3], kCount - 3);
    EXPECT_EQ(ids[kCount - 2], -1);
    EXPECT_EQ(ids[kCount - 1], -1);
    EXPECT_TRUE(log.Contains("2 shader property names were registered before start-up beyond the 500"));
}

TEST(FastPropertyName, NameHashesFindRegisteredNames)
{
    // CRC-32 (as zlib computes it) of the text, low 28 bits.
    EXPECT_EQ(ComputePropertyNameHash("_MainTex"), 0x0d6a83c9u);
    EXPECT_EQ(ComputePropertyNameHash("_Color"), 0x0daf8b71u);

    LocalRegistry names;
    names->InitializeNameMap();
    // Starts at 0, so the -1 expected at the end must have been written by the call.
    int32_t result = 0;
    // A hash leads to names already registered and no others; the same hash succeeds below once
    // GetID has entered the text.
    EXPECT_EQ(names->FindIDByNameHash(ComputePropertyNameHash("_MainTex")), -1);
    const int32_t mainTex = names->GetID("_MainTex");
    const int32_t white = names->GetID("white");
    EXPECT_EQ(names->FindIDByNameHash(ComputePropertyNameHash("_MainTex")), mainTex);
    EXPECT_EQ(names->FindIDByNameHash(ComputePropertyNameHash("white")), white);
    EXPECT_EQ(names->FindIDByNameHash(ComputePropertyNameHash("_NeverRegistered")), -1);

    FastPropertyName::FindIDByNameHash(&result, ComputePropertyNameHash("_NeverRegisteredInTheProcess"));
    EXPECT_EQ(result, -1);
}

TEST(FastPropertyName, StoredAsTheNameTextAndRegisteredWhenRead)
{
    EnsureSerializeTestSetup();
    FastPropertyName written = FastPropertyName::GetID("_FastPropertyNameTests_Stored");
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    const std::string text = "_FastPropertyNameTests_Stored";
    // A 4-byte length comes first, then the text padded to a multiple of 4: 29 characters take 32
    // bytes, which makes 36 in all. The text is stored and not the number, since ordinary numbers
    // depend on the order of registration and can differ in another run.
    ASSERT_EQ(bytes.size(), 4 + ((text.size() + 3) & ~size_t(3)));
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + text.size()), text);

    FastPropertyName read;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    EXPECT_EQ(read, written);

    FastPropertyName builtin = FastPropertyName::GetID("roved_MatrixV");
    FastPropertyName readBuiltin;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(builtin), readBuiltin));
    EXPECT_EQ(uint32_t(readBuiltin.index), 0x80000001u);

    const TypeTree tree = StructTypeTree(written, "FastPropertyName");
    EXPECT_EQ(TypeTreeChildNames(tree.Root()), "name");
    EXPECT_STREQ(tree.Root().FirstChild().GetType(), "string");
}

// Materials read on the loading thread register their saved names while the main
// thread registers its own and looks names up: every thread must see one ID per text.
TEST(FastPropertyNameStress, ThreadsRegisteringAndReadingAtOnceAgreeOnEveryID)
{
    LocalRegistry names;
    names->InitializeNameMap();
    constexpr int kThreads = 4;
    constexpr int kNames = 1000;
    std::vector<std::string> texts;
    for (int i = 0; i < kNames; ++i)
        texts.push_back("_Shared" + std::to_string(i));

    // Each thread writes to its own row and its own mismatch counter, so the registry is the only
    // thing the threads change in common.
    std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kNames, -1));
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    // Even threads count up and odd ones down, so a text may be new to one thread
                    // and known to another: at i = 0 thread 0 takes text 0 and thread 1 takes text
                    // 999.
                    const int n = (t % 2 == 0) ? i : kNames - 1 - i;
                    names->Init(&seen[t][n], texts[n].c_str());
                    if (texts[n] != names->GetName(seen[t][n]))
                        ++mismatches[t];
                    // A name of the thread's own makes the registry grow between the shared
                    // lookups, up to 5000 names in all. Registering the shared text again must
                    // then give the ID the other threads see.
                    names->Init(&seen[t][n], ("_Own" + std::to_string(t) + "_" + std::to_string(i)).c_str());
                    names->Init(&seen[t][n], texts[n].c_str());
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    // The results are compared after the joins, when no thread writes to them any more.
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(mismatches[t], 0);
        EXPECT_EQ(seen[t], seen[0]);
    }
    for (int i = 0; i < kNames; ++i)
        EXPECT_EQ(names->GetName(seen[0][i]), texts[i]);
}
} // namespace

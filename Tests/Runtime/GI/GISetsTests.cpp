/*
 * Tests the sorted hash containers and the store that loads baked GI files by hash. The first
 * tests work purely in memory with four small keys, checking sorting, duplicate handling and the
 * differences between two sets. The later ones bake a tiny scene to disk, load its systems and
 * probe set through a RadiosityDataManager, then delete or swap single files to see what the store
 * keeps, refuses and logs. The store tests that share a fixture also compare the live allocation
 * count before and after, so data left behind by an unload fails them.
 */
#include "Runtime/GI/Enlighten/Hash128Set.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Tests/Runtime/GI/GITestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Named in ascending order: the first word decides and the second breaks ties, as between b (2, 0)
// and c (2, 5). The first word of d has its top bit set, so a signed compare would put d first
// instead of last.
const Hash128 a(1, 9), b(2, 0), c(2, 5), d(0xffffffffffffffffull, 0);
} // namespace

TEST(GIHash128Set, ReadsSortAndDropDuplicates)
{
    Hash128Set set;
    const Hash128 items[] = {c, a, d, a, b};
    set.Append(items, 5);
    // Has to be checked before size(), because reading the set sorts it: the five items become
    // four once the second a is dropped.
    EXPECT_TRUE(set.IsSortPending());
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set[0], a);
    EXPECT_EQ(set[1], b);
    EXPECT_EQ(set[2], c);
    EXPECT_EQ(set[3], d) << "words compare unsigned";
    EXPECT_EQ(set.Find(c), 2u);
    // A key that is absent gives size(), here 4, not a negative index.
    EXPECT_EQ(set.Find(Hash128(3, 3)), 4u);

    // Takes a out of {a, b, c, d} by putting d at index 0, which leaves {d, b, c} until the next
    // read sorts it again.
    set.Remove(a);
    EXPECT_TRUE(set.IsSortPending()) << "the last element moved into the hole";
    EXPECT_EQ(set[0], b);
    set.Clear();
    EXPECT_EQ(set.GetCombinedHash(), Hash128());
}

TEST(GIHash128Set, CombinedHashIgnoresOrderAndDiffWalksBoth)
{
    Hash128Set first, second;
    // ba repeats b and reverses the order, yet both sets reduce to {a, b} and must compare equal.
    const Hash128 ab[] = {a, b}, ba[] = {b, a, b}, bc[] = {b, c};
    first.Append(ab, 2);
    second.Append(ba, 3);
    EXPECT_TRUE(Hash128SetsEqual(first, second));
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    EXPECT_EQ(Hash128Set::Diff(first, second, toAdd, toRemove), 0u);

    Hash128Set wanted;
    wanted.Append(bc, 2);
    // Returns additions plus removals: going from {a, b} to {b, c} adds c and removes a, so 2.
    EXPECT_EQ(Hash128Set::Diff(first, wanted, toAdd, toRemove), 2u);
    ASSERT_EQ(toAdd.size(), 1u);
    EXPECT_EQ(toAdd[0], c);
    ASSERT_EQ(toRemove.size(), 1u);
    EXPECT_EQ(toRemove[0], a);

    Hash128Set empty;
    EXPECT_EQ(Hash128Set::Diff(empty, wanted, toAdd, toRemove), 2u);
    // toAdd still held c from the call before, so a size of 2 rather than 3 shows that Diff
    // empties its output arrays first.
    EXPECT_EQ(toAdd.size(), 2u);
}

TEST(GIGuidSet, RecordsKeyedByTheirFirstBytes)
{
    GuidSet<LightEntry> lights;
    lights.Append(LightEntry{b, 10});
    lights.Append(LightEntry{a, 11});
    lights.Append(LightEntry{b, 12});
    lights.Append(LightEntry{c, 13});
    ASSERT_EQ(lights.size(), 3u);
    // Sorted by key the records are a/11, b/10, c/13. Index 1 is therefore b, and the later record
    // 12 with the same key was dropped.
    EXPECT_EQ(lights[1].instanceID, 10) << "the first record of a key stays";

    GuidSet<LightEntry> wanted;
    wanted.Append(LightEntry{c, 13});
    wanted.Append(LightEntry{d, 14});
    dynamic_array<LightEntry> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    // From {a, b, c} to {c, d}: d is added, a and b are removed, 3 in all.
    EXPECT_EQ(GuidSet<LightEntry>::Diff(lights, wanted, toAdd, toRemove), 3u);
    ASSERT_EQ(toAdd.size(), 1u);
    EXPECT_EQ(toAdd[0].instanceID, 14);
    EXPECT_EQ(toRemove.size(), 2u);

    // The keys are not in ascending order and (7, 7) is not in the set; neither may disturb the
    // removal of a and c.
    const Hash128 remove[] = {a, Hash128(7, 7), c};
    lights.RemoveMany(remove, 3);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].instanceID, 10);

    SortedHash128Vector pending;
    pending.Insert(c);
    pending.Insert(a);
    pending.Insert(c);
    ASSERT_EQ(pending.Items().size(), 2u);
    EXPECT_EQ(pending.Items()[0], a);
}

namespace
{
// Bakes two one-quad systems and a set of two probes for each test. TearDown unloads all three
// hashes, whatever the test loaded, so unloading must accept a hash that has no entry any more.
class GIStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGIFileSystem();
        ASSERT_TRUE(BakeSceneText("density 1\nrays 16\nquad origin 0 0 0 u 1 0 0 v 0 1 0\n"
                                  "quad origin 0 0 1 u 0 1 0 v 1 0 0 system 1\n"
                                  "probes min 0 0 0 max 1 1 1 count 2 1 1\n",
                                  m_Baked));
        ASSERT_EQ(m_Baked.result.systems.size(), 2u);
        m_First = m_Baked.result.systems[0].hash;
        m_Second = m_Baked.result.systems[1].hash;
    }
    bool LoadSystem(const Hash128& hash)
    {
        const std::string folder = m_Baked.Path();
        // Stops at the first load that fails, so a failing core means the material data is never
        // requested. The core comes after the workspace and visibility data, the material data
        // last.
        return m_Store.LoadInputWorkspace(folder, hash) && m_Store.LoadVisibilityData(folder, hash) &&
               m_Store.LoadSystemCore(folder, hash) && m_Store.LoadMaterialData(folder, hash);
    }
    void Remove(const Hash128& hash, const char* extension)
    {
        std::filesystem::remove(m_Baked.Path() + "/" + GetGIFileRelativePath(hash, extension));
    }
    void TearDown() override
    {
        m_Store.UnloadSystem(m_First);
        m_Store.UnloadSystem(m_Second);
        m_Store.UnloadProbeSet(m_Baked.result.probeSetHash);
        EXPECT_EQ(Geo::GetLiveAllocationCount(), m_KitBlocks) << "everything loaded was freed";
    }

    BakedScene m_Baked;
    RadiosityDataManager m_Store;
    Hash128 m_First, m_Second;
    LogCapture m_Log;
    // Declared last so that it is initialised after the other members: blocks their constructors
    // allocate count towards the baseline and not as leaks.
    int64_t m_KitBlocks = Geo::GetLiveAllocationCount();
};
} // namespace

TEST_F(GIStoreTest, LoadCommitAndUnloadWhatIsNoLongerWanted)
{
    ASSERT_TRUE(LoadSystem(m_First));
    ASSERT_TRUE(LoadSystem(m_Second));
    ASSERT_TRUE(m_Store.LoadProbeSet(m_Baked.Path(), m_Baked.result.probeSetHash));
    EXPECT_EQ(m_Store.NewSystems().size(), 2u);
    m_Store.CommitLoaded();
    EXPECT_EQ(m_Store.NewSystems().size(), 0u);
    EXPECT_EQ(m_Store.LoadedSystems().size(), 2u);
    EXPECT_EQ(m_Store.LoadedProbeSets().size(), 1u);
    ProbeSetData* probes = m_Store.FindProbeSetData(m_Baked.result.probeSetHash);
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(probes->positions->positions.size(), 2u);

    RadiosityData* data = m_Store.FindRadiosityData(m_First);
    ASSERT_NE(data, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetOutputTextureSize(width, height));
    EXPECT_GT(width * height, 0);
    uint8_t* albedo = data->GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    // Four bytes per texel, all zero before anything is written to the albedo.
    EXPECT_EQ(std::count(albedo, albedo + width * height * 4, 0), width * height * 4);
    EXPECT_NE(data->GetEmissiveBuffer(), nullptr);

    Hash128Set wanted;
    wanted.Append(m_Second);
    m_Store.UnloadSystemsNotIn(wanted);
    EXPECT_EQ(m_Store.FindRadiosityData(m_First), nullptr);
    EXPECT_NE(m_Store.FindRadiosityData(m_Second), nullptr);
    // A repeated call with the same set must change nothing. One remaining entry also shows that
    // the entry of m_First was erased, not just emptied.
    m_Store.UnloadSystemsNotIn(wanted);
    EXPECT_EQ(m_Store.SystemEntryCount(), 1u);
}

TEST_F(GIStoreTest, PartlyLoadedSystemsAreNotHeldForEver)
{
    // Without "ecm" the system is unloaded inside the core load; the "caw" load
    // then leaves an entry with only material data, in no set.
    Remove(m_First, "ecm");
    EXPECT_FALSE(LoadSystem(m_First));
    const std::string folder = m_Baked.Path();
    EXPECT_TRUE(m_Store.LoadMaterialData(folder, m_First));
    RadiosityData* data = m_Store.FindRadiosityData(m_First);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->system, nullptr);
    EXPECT_EQ(data->inputWorkspace, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_EQ(data->GetAlbedoBuffer(), nullptr) << "no material buffers without a core";
    EXPECT_EQ(m_Store.NewSystems().size(), 0u);
    EXPECT_EQ(m_Log.CountContaining("Failed opening GI file:"), 1u);

    // Still wanted: kept (not tried again). No longer wanted: dropped.
    Hash128Set wanted;
    wanted.Append(m_First);
    m_Store.UnloadSystemsNotIn(wanted);
    EXPECT_NE(m_Store.FindRadiosityData(m_First), nullptr);
    Hash128Set none;
    // The entry was never listed among the new systems, so the unload has to look at the entries
    // themselves to find it.
    m_Store.UnloadSystemsNotIn(none);
    EXPECT_EQ(m_Store.FindRadiosityData(m_First), nullptr);
}

TEST_F(GIStoreTest, AlbedoBufferNeedsMaterialData)
{
    Remove(m_Second, "caw");
    EXPECT_FALSE(LoadSystem(m_Second));
    RadiosityData* data = m_Store.FindRadiosityData(m_Second);
    ASSERT_NE(data, nullptr);
    // Taken after the load, so that only what GetAlbedoBuffer allocates could change the count.
    const int64_t before = Geo::GetLiveAllocationCount();
    EXPECT_EQ(data->GetAlbedoBuffer(), nullptr);
    EXPECT_EQ(Geo::GetLiveAllocationCount(), before) << "allocates nothing";
}

// Every file reads on its own, but a file of another system (or probe set) under
// this one's name does not describe it: its core names another system, its
// counts and sizes are not the core's. The system (the probe set) is not loaded
// and the file is named.
TEST(GIStoreAgreementTest, AFileOfAnotherSystemOrProbeSetIsRefusedNamingIt)
{
    EnsureGIFileSystem();
    BakedScene baked, other;
    ASSERT_TRUE(BakeSceneText("density 1\nrays 16\nquad origin 0 0 0 u 1 0 0 v 0 1 0\n"
                              "quad origin 0 0 1 u 0 2 0 v 2 0 0 system 1\n"
                              "probes min 0 0 0 max 1 1 1 count 2 1 1\n",
                              baked));
    ASSERT_TRUE(BakeSceneText("density 1\nrays 16\nquad origin 0 0 0 u 1 0 0 v 0 1 0\n"
                              "probes min 0 0 0 max 1 1 1 count 3 1 1\n",
                              other));
    ASSERT_EQ(baked.result.systems.size(), 2u);
    const Hash128 system = baked.result.systems[0].hash, larger = baked.result.systems[1].hash;
    const Hash128 probeSet = baked.result.probeSetHash;
    // Unlike the fixture's LoadSystem, this runs the first three loads even if one of them fails;
    // only the material load depends on the others' success.
    const auto loadSystem = [&](RadiosityDataManager& store)
    {
        const std::string folder = baked.Path();
        const bool workspace = store.LoadInputWorkspace(folder, system), visibility = store.LoadVisibilityData(folder, system);
        const bool core = store.LoadSystemCore(folder, system);
        return workspace && visibility && core && store.LoadMaterialData(folder, system) &&
               store.FindRadiosityData(system) != nullptr;
    };
    struct Case
    {
        std::string extension;
        bool ofTheProbeSet;
        // The text expected right after the quoted file path in the log message.
        std::string says;
    };
    const Case cases[] = {
        {GetGIPlatformExtension("iws"), false, "holds 4 clusters where"},
        {"vis", false, "holds the sky transfer of 4 clusters where"},
        {GetGIPlatformExtension("rsc"), false, "belongs to " + Hash128ToString(larger)},
        {"caw", false, "holds 4 clusters where"},
        {"rgb", false, "holds "},
        {"ecm", false, "holds "},
        {GetGIPlatformExtension("rpc"), true, "belongs to " + Hash128ToString(probeSet)},
        {"pos", true, "holds 3 probes where"},
    };
    {
        // Control run on the untouched files: without it, a refusal below could not be put down to
        // the swapped file.
        LogCapture log;
        RadiosityDataManager store;
        ASSERT_TRUE(loadSystem(store));
        ASSERT_TRUE(store.LoadProbeSet(baked.Path(), probeSet));
        EXPECT_EQ(log.Count(), 0u) << "the baked files agree";
    }
    // The probe set's core under another set's name (its positions with it), the
    // positions of the other scene's set (three probes) under this one's.
    const Hash128 copiedSet(7, 7);
    for (const char* extension : {"pos"})
        WriteBytesFile(baked.Path() + "/" + GetGIFileRelativePath(copiedSet, extension),
                       ReadBytesFile(baked.Path() + "/" + GetGIFileRelativePath(probeSet, extension)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extension);
        const bool core = c.extension == GetGIPlatformExtension("rpc");
        const Hash128 loaded = c.ofTheProbeSet && core ? copiedSet : c.ofTheProbeSet ? probeSet : system;
        const std::string relative = GetGIFileRelativePath(loaded, c.extension);
        const std::string from = !c.ofTheProbeSet ? baked.Path() + "/" + GetGIFileRelativePath(larger, c.extension)
                                 : core           ? baked.Path() + "/" + GetGIFileRelativePath(probeSet, c.extension)
                                                  : other.Path() + "/" + GetGIFileRelativePath(probeSet, c.extension);
        // The core is written under copiedSet, where no file needs to be preserved; the other
        // cases overwrite a file that later cases load again.
        const std::vector<uint8_t> kept = core ? std::vector<uint8_t>{} : ReadBytesFile(baked.Path() + "/" + relative);
        WriteBytesFile(baked.Path() + "/" + relative, ReadBytesFile(from));
        LogCapture log;
        RadiosityDataManager store;
        if (c.ofTheProbeSet)
        {
            EXPECT_FALSE(store.LoadProbeSet(baked.Path(), loaded));
            EXPECT_EQ(store.FindProbeSetData(loaded), nullptr);
        }
        else
            EXPECT_FALSE(loadSystem(store));
        std::string logged;
        for (const LogCapture::Entry& entry : log.Entries())
            logged += entry.message;
        EXPECT_EQ(log.CountContaining("The GI file '" + relative + "' " + c.says), 1u) << logged;
        // Puts the original back so that each case has just one wrong file. The checks above are
        // EXPECT, not ASSERT, so a failure still reaches this line.
        if (!core)
            WriteBytesFile(baked.Path() + "/" + relative, kept);
    }
}

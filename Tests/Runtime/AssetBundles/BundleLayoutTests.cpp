// Bundles written with the object's earlier layouts read with the converting read.

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

namespace
{
// The first layout: assets by path without preload runs, the main asset as a reference.
class LegacyBundleV1 : public NamedObject
{
    // The ID 321 is for creating the object in this process. The test writes the object's bytes
    // under ClassID::AssetBundle, so a reader builds an AssetBundle and not this class.
    ROVED_DECLARE_OBJECT_CLASS(LegacyBundleV1, NamedObject, 321)
    ROVED_DECLARE_TRANSFER()
public:
    LegacyBundleV1(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Each path maps to a bare reference, with no preload start or size stored. The test therefore
    // expects a preloadSize of 0 after the read.
    std::multimap<std::string, PPtr<Object>> container;
    PPtr<Object> mainAsset;
};

// The second layout: today's fields, but its runtime-compatibility word is not read.
class LegacyBundleV2 : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(LegacyBundleV2, NamedObject, 322)
    ROVED_DECLARE_TRANSFER()
public:
    LegacyBundleV2(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // AssetInfo entries in the container point into this table by start index and count, so the
    // entries must stay in the order the runs were laid out.
    std::vector<PPtr<Object>> preloadTable;
    std::multimap<std::string, AssetInfo> container;
    AssetInfo mainAsset;
    std::map<int32_t, int32_t> classVersions;
    // Deliberately not zero: the test expects 0 after the read, which shows that the stored 7 was
    // dropped and not just absent.
    uint32_t runtimeCompatibility = 7;
    std::string assetBundleName = "legacy";
};
} // namespace

// Tree generation and byte writing both go through this one body, so the stored tree describes the
// bytes field by field. Changing the order or a name here changes both together.
template <class TransferFunction> void LegacyBundleV1::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    Super::Transfer(transfer);
    transfer.Transfer(container, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
}

template <class TransferFunction> void LegacyBundleV2::Transfer(TransferFunction& transfer)
{
    // The fields carry the same names as the current bundle's, and stored fields are found by
    // name, so the version number is what sets this layout apart.
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(preloadTable, "m_PreloadTable");
    transfer.Transfer(container, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
    transfer.Transfer(classVersions, "m_ClassVersionMap");
    transfer.Transfer(runtimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(assetBundleName, "m_AssetBundleName");
}

ROVED_IMPLEMENT_OBJECT_CLASS(LegacyBundleV1, "LegacyBundleV1", false)
ROVED_IMPLEMENT_TRANSFER(LegacyBundleV1)
ROVED_IMPLEMENT_OBJECT_CLASS(LegacyBundleV2, "LegacyBundleV2", false)
ROVED_IMPLEMENT_TRANSFER(LegacyBundleV2)

TEST_F(BundleTest, EarlierLayoutsReadWithoutPreloadRunsAndWithoutRuntimeCompatibility)
{
    for (int32_t classID : {LegacyBundleV1::kClassID, LegacyBundleV2::kClassID})
    {
        // Registered classes outlive a single test run, so a repeated run must not register them
        // twice. Both are registered together: after the pass for 321, the pass for 322 finds its
        // class and skips the block.
        if (Object::GetRTTIByClassID(classID) == nullptr)
        {
            LegacyBundleV1::RegisterClass();
            LegacyBundleV2::RegisterClass();
            // The type index table is rebuilt after both registrations, before any object of these
            // classes is created.
            GetClassRegistry().BuildTypeIndexTable();
        }
    }
    for (int layout : {1, 2})
    {
        SCOPED_TRACE(layout);
        // Each layout gets its own file, legacy1.assets and legacy2.assets, so the second pass
        // can't pick up instance IDs assigned to the first file's objects.
        const std::string path = m_Folder / ("legacy" + std::to_string(layout) + ".assets");
        {
            FixtureReferenceTable references;
            auto* text = static_cast<TextAsset*>(
                Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
            text->SetName("x");
            text->SetScriptText(EngineString("old"));
            // Maps the text's instance ID to file index 0, local ID 2. The reference written into
            // the bundle resolves only if this 2 matches the ID given to AddObject below.
            references.Add(text->GetInstanceID(), 0, 2);
            Object* legacy = Object::CreateByClassID(layout == 1 ? LegacyBundleV1::kClassID : LegacyBundleV2::kClassID,
                                                     0, kMemBaseObject, kCreateObjectDefault);
            if (layout == 1)
            {
                auto* v1 = static_cast<LegacyBundleV1*>(legacy);
                v1->container.emplace("hero/x.txt", PPtr<Object>(text));
                v1->mainAsset = PPtr<Object>(text);
            }
            else
            {
                auto* v2 = static_cast<LegacyBundleV2*>(legacy);
                v2->preloadTable.push_back(PPtr<Object>(text));
                // The run starts at index 0 and is 1 long, so it covers exactly the entry pushed
                // to preloadTable above.
                v2->container.emplace("hero/x.txt", AssetInfo{0, 1, PPtr<Object>(text)});
            }
            TypeTree tree;
            GenerateTypeTree(*legacy, tree, 0);
            SerializedFileWriter writer;
            // The raw bytes of the earlier layout are stored as an AssetBundle together with their
            // own tree. The reader compares that tree with the current fields and has to convert.
            writer.AddRawObject(1, ClassID::AssetBundle, WriteObjectBytes(*legacy, kTransferFileReferences), &tree);
            writer.AddObject(2, *text);
            ASSERT_TRUE(writer.WriteFile(path));
            // Both originals are destroyed before the read, so the objects and the text "old"
            // checked below must come from the file.
            DeleteObject(legacy);
            DeleteObject(text);
        }

        Object* object = DereferenceInstanceID(GetPersistentManager().GetInstanceIDForPath(path.c_str(), 1));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetClassIDFromFlags(), ClassID::AssetBundle);
        auto* bundle = static_cast<AssetBundle*>(object);
        // Zero in both cases: layout 1 has no such field, and the 7 written by layout 2 must be
        // ignored.
        EXPECT_EQ(bundle->GetRuntimeCompatibility(), 0u);
        // The container key is "hero/x.txt", so finding it by file name alone also shows that the
        // name indexes were built after a converting read.
        const std::vector<const AssetInfo*> range = bundle->GetContainerRange("x.txt");
        ASSERT_EQ(range.size(), 1u);
        EXPECT_EQ(range[0]->preloadSize, layout == 1 ? 0 : 1);
        EXPECT_EQ(range[0]->asset.GetInstanceID(), GetPersistentManager().GetInstanceIDForPath(path.c_str(), 2));
        if (layout == 2)
        {
            EXPECT_EQ(bundle->GetAssetBundleName(), "legacy");
        }
        EXPECT_EQ(TextsOf(bundle->LoadAssetsWithSubAssets("hero/x.txt", ClassID::TextAsset)),
                  std::vector<std::string>{"old"});
    }
}

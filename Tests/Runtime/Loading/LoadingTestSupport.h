#pragma once

#include "Runtime/Loading/PersistentManager.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <atomic>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The engine classes (with the loading module's and the serialization fixtures'),
// the basic conversions and the file layer.
void EnsureLoadingTestSetup();

// A fixture that records how it is loaded: its post-read step, its load-time
// check and awake modes,
// and its read links m_Reference as an object pointer the way components link
// their game object (a placeholder on the loading thread). With
// dereferenceDuringRead set, the read also dereferences m_Reference.
class LoadRecorder : public SerializeFixture
{
    ROVED_DECLARE_OBJECT_CLASS(LoadRecorder, SerializeFixture, 319)
public:
    LoadRecorder(MemoryLabel label, ObjectCreationMode mode) : SerializeFixture(label, mode) {}

    void TransferRead(BinaryReadTransfer& transfer) override;
    void PrepareAfterRead() override { ++prepareCount; }
    void CheckConsistency() override { lifeCycle.push_back("check"); }
    void AwakeAfterLoad(int32_t awakeMode) override
    {
        awakeModes.push_back(awakeMode);
        lifeCycle.push_back("awake");
    }

    static std::atomic<bool> dereferenceDuringRead;

    Object* linked = nullptr;
    Object* dereferencedDuringRead = nullptr;
    int prepareCount = 0;
    std::vector<int32_t> awakeModes;
    // "check" and "awake", in the order they came.
    std::vector<std::string> lifeCycle;
};

// Texture-like assets: named objects under the Texture and Texture2D ClassIDs,
// recording their awake modes. EnsureLoadingTestSetup registers them ahead of the
// engine's texture classes when it runs first in the process (as it does in each
// suite's own process); the engine's classes are not built for these tests' files.
class TestTextureBase : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(TestTextureBase, NamedObject, ClassID::Texture)
public:
    TestTextureBase(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class TestTexture : public TestTextureBase
{
    ROVED_DECLARE_OBJECT_CLASS(TestTexture, TestTextureBase, ClassID::Texture2D)
public:
    TestTexture(MemoryLabel label, ObjectCreationMode mode) : TestTextureBase(label, mode) {}
    void AwakeAfterLoad(int32_t awakeMode) override { awakeModes.push_back(awakeMode); }

    std::vector<int32_t> awakeModes;
};

// A fresh persistent manager installed as the engine's for a test; the previous
// one comes back afterwards. Objects with positive IDs (those of its files) are
// deleted with it: the next manager hands out the same IDs again. The manager's
// destructor clears the converting reader's conversions, so they are registered
// again for the tests that follow.
class ScopedPersistentManager
{
public:
    ScopedPersistentManager();
    ~ScopedPersistentManager();
    ScopedPersistentManager(const ScopedPersistentManager&) = delete;
    ScopedPersistentManager& operator=(const ScopedPersistentManager&) = delete;

    PersistentManager& operator*() const { return *m_Manager; }
    PersistentManager* operator->() const { return m_Manager; }

private:
    PersistentManager* m_Manager;
    PersistentManager* m_Previous;
};

// Writes a file holding one object of the class, named, at local ID 1; the
// instance ID the engine's persistent manager gives that object (0 when the file
// could not be written).
int32_t StoreSingleObject(const std::string& path, int32_t classID, const char* name = "");

// An unload-roots callback that marks every instance ID of the std::vector<int32_t> it is given.
inline void MarkEveryObjectOf(void* ids, void (*mark)(int32_t, void*), void* collector)
{
    for (int32_t instanceID : *static_cast<std::vector<int32_t>*>(ids))
        mark(instanceID, collector);
}

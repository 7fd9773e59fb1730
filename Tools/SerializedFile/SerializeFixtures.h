#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <string>
#include <vector>

// Classes that exist only to exercise the serialization layer: the tests, the
// fuzzing target and the benchmark write and read them. They take the two highest
// ClassIDs, which no engine class uses.
namespace SerializeFixtureClassID
{
inline constexpr int32_t OldLayout = 325;
inline constexpr int32_t Current = 326;
} // namespace SerializeFixtureClassID

// A small structure stored inside the fixture's arrays.
struct FixtureEntry
{
    EngineString key;
    int32_t value = 0;

    static const char* GetTypeString() { return "FixtureEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    bool operator==(const FixtureEntry&) const = default;
};

// The current layout: a named object with a flag (aligned after), numbers, text,
// lists, a strong and a plain reference and a plain float array.
class SerializeFixture : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(SerializeFixture, NamedObject, SerializeFixtureClassID::Current)
    ROVED_DECLARE_TRANSFER()
public:
    SerializeFixture(MemoryLabel label, ObjectCreationMode mode);
    ~SerializeFixture() override;
    void ResetToDefaults() override;

    bool m_Flag = false;
    int32_t m_Count = 0;
    EngineString m_Text;
    std::vector<int32_t> m_Numbers;
    std::vector<std::string> m_Words;
    PPtr<Object> m_Reference; // strong
    PPtr<Object> m_WeakReference;
    float m_Scale = 1.0f;
    uint16_t m_Small = 0;
    std::vector<FixtureEntry> m_Entries;
    dynamic_array<float> m_Samples;
};

// An older layout of the same data, written under the current class's ID to make
// files that need the converting read: "m_Text" was "m_Label" (a registered
// rename), "m_Scale" was an int, "m_Count" a UInt16, "m_Small" an SInt8, the
// fields stood in another order and "m_Numbers" did not exist yet.
class SerializeFixtureOldLayout : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(SerializeFixtureOldLayout, NamedObject, SerializeFixtureClassID::OldLayout)
    ROVED_DECLARE_TRANSFER()
public:
    SerializeFixtureOldLayout(MemoryLabel label, ObjectCreationMode mode);
    ~SerializeFixtureOldLayout() override;

    std::vector<std::string> m_Words;
    bool m_Flag = false;
    uint16_t m_Count = 0;
    std::string m_Label;
    int32_t m_Scale = 0;
    int8_t m_Small = 0;
    std::vector<FixtureEntry> m_Entries;
    PPtr<Object> m_Reference;
};

// Registers both classes (once) and the rename m_Label -> m_Text.
void RegisterSerializeFixtureClasses();

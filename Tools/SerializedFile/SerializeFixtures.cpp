/*
 * Holds the two fixture classes' field walks, their reset values and their registration. Each
 * Transfer is one template run by every kind of walk, so the order of its calls fixes both the
 * order of the bytes and that of the type tree's nodes. RegisterSerializeFixtureClasses makes the
 * classes known by ID and links the old label to the current text field; calling it again
 * registers nothing twice.
 */
#include "Tools/SerializedFile/SerializeFixtures.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(SerializeFixture, "SerializeFixture", false)
ROVED_IMPLEMENT_OBJECT_CLASS(SerializeFixtureOldLayout, "SerializeFixtureOldLayout", false)

template <class TransferFunction> void FixtureEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(key, "key");
    transfer.Transfer(value, "value");
}
ROVED_INSTANTIATE_TRANSFER(FixtureEntry)

SerializeFixture::SerializeFixture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SerializeFixture::~SerializeFixture() = default;

// These are not the values of a new object: m_Numbers starts empty but holds 7, 8, 9 after a
// reset. A field left out here would keep its old value when an object is reused.
void SerializeFixture::ResetToDefaults()
{
    m_Flag = false;
    m_Count = 0;
    m_Text = "default text";
    m_Numbers = {7, 8, 9};
    m_Words.clear();
    m_Reference = PPtr<Object>();
    m_WeakReference = PPtr<Object>();
    m_Scale = 1.0f;
    m_Small = 0;
    m_Entries.clear();
    m_Samples.clear();
}

template <class TransferFunction> void SerializeFixture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only this layout sets a version; SerializeFixtureOldLayout never calls SetVersion.
    transfer.SetVersion(2);
    transfer.Transfer(m_Flag, "m_Flag");
    // Pads after the one-byte flag, so that m_Count starts on a four-byte boundary.
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Numbers, "m_Numbers");
    transfer.Transfer(m_Words, "m_Words");
    transfer.Transfer(m_Reference, "m_Reference", kFieldStrongReferenceFlag);
    transfer.Transfer(m_WeakReference, "m_WeakReference");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Small, "m_Small");
    transfer.Align();
    transfer.Transfer(m_Entries, "m_Entries");
    transfer.Transfer(m_Samples, "m_Samples");
}

ROVED_IMPLEMENT_TRANSFER(SerializeFixture)

SerializeFixtureOldLayout::SerializeFixtureOldLayout(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

SerializeFixtureOldLayout::~SerializeFixtureOldLayout() = default;

template <class TransferFunction> void SerializeFixtureOldLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Words, "m_Words");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    // The count is two bytes wide here, against four in SerializeFixture, so it needs padding of
    // its own.
    transfer.Align();
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Small, "m_Small");
    transfer.Align();
    transfer.Transfer(m_Entries, "m_Entries");
    transfer.Transfer(m_Reference, "m_Reference", kFieldStrongReferenceFlag);
}

ROVED_IMPLEMENT_TRANSFER(SerializeFixtureOldLayout)

void RegisterSerializeFixtureClasses()
{
    // Checked against the registries themselves rather than remembered: a
    // process that ran its static cleanup starts them over empty.
    if (Object::GetRTTIByClassID(SerializeFixture::kClassID) == nullptr)
    {
        RegisterClassCallback(SerializeFixture::kClassID, &SerializeFixture::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallback(SerializeFixtureOldLayout::kClassID, &SerializeFixtureOldLayout::RegisterClass, nullptr,
                              nullptr, nullptr);
        // Runs after both callbacks are added, so that one pass registers both classes.
        RunClassRegistrations();
    }
    // Checked apart from the classes, so a missing rename is added even when they are already
    // registered.
    if (FindFieldRenames(&GetFieldRenameTable(), "SerializeFixture", "m_Text") == nullptr)
        RegisterFieldRename("SerializeFixture", "m_Label", "m_Text");
}

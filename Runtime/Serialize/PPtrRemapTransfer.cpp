/*
 * Tracks the flags of nested fields during a reference walk, and uses such walks to gather the
 * instance IDs reachable from an object through strong references.
 */
#include "Runtime/Serialize/PPtrRemapTransfer.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t options, bool writeBack)
    : TransferBase(options), m_FlagStack(kMemTempAlloc), m_WriteBack(writeBack)
{
    // This bottom entry lets the outermost pop find flags to restore.
    m_FlagStack.push_back(0);
}

void PPtrRemapTransfer::PushFieldFlags(uint32_t flags)
{
    // Nested fields inherit flags: pushing 2 while 1 is in force gives 3.
    m_CurrentFlags = flags | m_CurrentFlags;
    m_FlagStack.push_back(m_CurrentFlags);
}

void PPtrRemapTransfer::PopFieldFlags()
{
    m_FlagStack.pop_back();
    m_CurrentFlags = m_FlagStack.back();
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kFieldStrongReferenceFlag) == 0)
        return instanceID;
    Object* object = DereferenceInstanceID(instanceID);
    // Inserting before walking ends cycles: in A to B to A, the second A is not walked again.
    if (object != nullptr && m_Collected->insert(instanceID).second)
    {
        PPtrRemapTransfer transfer(kTransferNoOptions, false);
        transfer.SetGenerateIDFunctor(this);
        object->TransferRemapPPtrs(transfer);
    }
    return instanceID;
}

void CollectPPtrs(Object& object, std::set<int32_t>& collected)
{
    IDCollectorFunctor collector(collected);
    collector.GenerateInstanceID(object.GetInstanceID(), kFieldStrongReferenceFlag);
}

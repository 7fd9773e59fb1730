#include "Runtime/Networking/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"

ROVED_IMPLEMENT_OBJECT_CLASS(MasterServerInterface, "MasterServerInterface", false)

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

MasterServerInterface::~MasterServerInterface() = default;

// Without a registration or a query there is no master-server peer to serve.
void MasterServerInterface::NetworkUpdate() {}

void MasterServerInterface::NetworkShutdown()
{
    m_HostList.clear();
    m_MasterAddress = RakNet::SystemAddress{0, kDefaultPort};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

MasterServerInterface* GetMasterServerInterface()
{
    GameManager* manager = GetManagerPtrBySlot(kMasterServerInterfaceSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::MasterServerInterface)
               ? static_cast<MasterServerInterface*>(manager)
               : nullptr;
}

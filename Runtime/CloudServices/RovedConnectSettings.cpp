#include "Runtime/CloudServices/RovedConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(RovedConnectSettings, "RovedConnectSettings", false)

RovedConnectSettings::RovedConnectSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Client.Subscribe();
    m_Service.RegisterCallbacks();
    for (BaseConnectSettings* settings :
         {static_cast<BaseConnectSettings*>(&m_CrashReportingSettings),
          static_cast<BaseConnectSettings*>(&m_PurchasingSettings), static_cast<BaseConnectSettings*>(&m_AnalyticsSettings)})
    {
        m_Registered.push_back(settings);
        settings->Register(this);
    }
}

RovedConnectSettings::~RovedConnectSettings()
{
    for (BaseConnectSettings* settings : m_Registered)
        settings->Unregister();
}

template <class TransferFunction> void RovedConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_PurchasingSettings, "RovedPurchasingSettings");
    transfer.Transfer(m_AnalyticsSettings, "RovedAnalyticsSettings");
}

ROVED_IMPLEMENT_TRANSFER(RovedConnectSettings)

void RovedConnectSettings::ResetToDefaults()
{
    m_Enabled = m_TestMode = false;
    for (BaseConnectSettings* settings : m_Registered)
        settings->Reset();
}

const std::string& RovedConnectSettings::GetCloudUserId()
{
    if (m_CloudUserId.empty())
        m_CloudUserId = ObtainCloudUserId(GetPersistentDataPath(), GetCloudProjectIdFromPlayerSettings());
    return m_CloudUserId;
}

RovedConnectSettings* GetRovedConnectSettings()
{
    GameManager* manager = GetManagerPtrBySlot(kRovedConnectSettingsSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::RovedConnectSettings)
               ? static_cast<RovedConnectSettings*>(manager)
               : nullptr;
}

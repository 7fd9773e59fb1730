#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstring>
#include <map>
#include <string>

MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 56, 1);
MessageIdentifier kOnTriggerExit("OnTriggerExit", 56, 1);
MessageIdentifier kOnTriggerStay("OnTriggerStay", 56, 1);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 100004, 1);
MessageIdentifier kOnCollisionExit("OnCollisionExit", 100004, 1);
MessageIdentifier kOnCollisionStay("OnCollisionStay", 100004, 1);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 100007, 1);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 100007, 1);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 100007, 1);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 53, 1);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 53, 1);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 53, 1);
MessageIdentifier kOnJointBreak2D("OnJointBreak2D", 230, 1);
MessageIdentifier kOnJointBreak("OnJointBreak", 100002, 1);
MessageIdentifier kOnTransformChanged("OnTransformChanged", 100000, 0);
MessageIdentifier kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", 0, 1);
MessageIdentifier kOnTransformParentChanged("OnTransformParentChanged", 0, 1);
MessageIdentifier kOnTransformChildrenChanged("OnTransformChildrenChanged", 0, 1);
MessageIdentifier kOnParticleCollision("OnParticleCollision", 1, 1);
MessageIdentifier kOnParticleTrigger("OnParticleTrigger", 0, 1);
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0);
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 43, 0);
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", 0, 0);
MessageIdentifier kOnLayersChanged("OnLayersChanged", 0, 0);
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", 0, 2);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 2, 0);
MessageIdentifier kOnDidRemoveComponent("OnDidRemoveComponent", 2, 0);
MessageIdentifier kOnBecameVisible("OnBecameVisible", 0, 1);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", 0, 1);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 0, 5);
MessageIdentifier kOnPreCull("OnPreCull", 0, 5);
MessageIdentifier kOnPostRender("OnPostRender", 0, 5);
MessageIdentifier kOnPreRender("OnPreRender", 0, 5);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", 100003, 1);
MessageIdentifier kOnAnimatorMove("OnAnimatorMove", 0, 5);
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 100006, 0);
MessageIdentifier kOnAnimatorIK("OnAnimatorIK", 100000, 5);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0);
MessageIdentifier kOnServerInitialized("OnServerInitialized", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", 0, 1);
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", 100000, 1, "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 100000, 1,
                                                   "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", 100000, 1, "MasterServerEvent");
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", 100000, 1);
MessageIdentifier kOnApplicationPause("OnApplicationPause", 100001, 1);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", 100001, 1);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", 0, 1);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", 100000, 1, "TerrainChangedFlags");
MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0);
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", 0, 0);
MessageIdentifier kOnDidDeleteMotion("OnDidDeleteMotion", 0, 0);
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", 100005, 4);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", 0, 0);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 0, 1);
MessageIdentifier kOnDidModifyAudioMixer("OnDidModifyAudioMixer", 0, 0);
MessageIdentifier kOnChangeAudioMixerFloat("OnChangeAudioMixerFloat", 100008, 0);
MessageIdentifier kOnChangeAudioMixerMute("OnChangeAudioMixerMute", 100009, 0);
MessageIdentifier kOnChangeAudioMixerSolo("OnChangeAudioMixerSolo", 100009, 0);
MessageIdentifier kOnChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", 100009, 0);
MessageIdentifier kOnChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", 100009, 0);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 0, 1);
MessageIdentifier kOnMovieEvent("OnMovieEvent", 100000, 1);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", 0, 1);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, 1);
MessageIdentifier kOnDidDeleteBillboard("OnDidDeleteBillboard", 226, 0);
MessageIdentifier kOnDidModifyBillboardBounds("OnDidModifyBillboardBounds", 226, 0);
MessageIdentifier kOnSetPolygon2D("OnSetPolygon2D", 100010, 0);
namespace
{
dynamic_array<MessageIdentifier*>* gRegisteredIdentifiers;

void RegisterMessageIdentifiers(void*)
{
    if (gRegisteredIdentifiers != nullptr)
        return;
    gRegisteredIdentifiers = NewWithLabel<dynamic_array<MessageIdentifier*>>(kMemPermanent, kMemPermanent);
    MessageIdentifier* const identifiers[] = {
        &kOnTriggerEnter,
        &kOnTriggerExit,
        &kOnTriggerStay,
        &kOnCollisionEnter,
        &kOnCollisionExit,
        &kOnCollisionStay,
        &kOnCollisionEnter2D,
        &kOnCollisionExit2D,
        &kOnCollisionStay2D,
        &kOnTriggerEnter2D,
        &kOnTriggerExit2D,
        &kOnTriggerStay2D,
        &kOnJointBreak2D,
        &kOnJointBreak,
        &kOnTransformChanged,
        &kOnBeforeTransformParentChanged,
        &kOnTransformParentChanged,
        &kOnTransformChildrenChanged,
        &kOnParticleCollision,
        &kOnParticleTrigger,
        &kOnDidModifyMeshValidity,
        &kOnDidModifyMeshDelete,
        &kOnDidModifyMeshBounds,
        &kOnDidModifyMesh,
        &kOnLayersChanged,
        &kOnDestroyedComponent,
        &kOnDidAddComponent,
        &kOnDidRemoveComponent,
        &kOnBecameVisible,
        &kOnBecameInvisible,
        &kOnWillRenderObject,
        &kOnPreCull,
        &kOnPostRender,
        &kOnPreRender,
        &kOnControllerColliderHit,
        &kOnAnimatorMove,
        &kOnAnimatorMoveBuiltin,
        &kOnAnimatorIK,
        &kForceRecreateCollider,
        &kOnServerInitialized,
        &kOnPlayerConnected,
        &kOnConnectedToServer,
        &kOnPlayerDisconnected,
        &kOnDisconnectedFromServer,
        &kOnFailedToConnect,
        &kOnFailedToConnectToMasterServer,
        &kOnDisconnectedFromMasterServer,
        &kOnMasterServerEvent,
        &kOnLevelWasLoaded,
        &kOnApplicationPause,
        &kOnApplicationFocus,
        &kOnApplicationQuit,
        &kOnTerrainChanged,
        &kOnDidModifyAnimatorController,
        &kOnDidModifyMotion,
        &kOnDidDeleteMotion,
        &kOnDidVelocityChange,
        &kOnDidModifyAvatar,
        &kOnRectTransformRemoved,
        &kOnDidModifyAudioMixer,
        &kOnChangeAudioMixerFloat,
        &kOnChangeAudioMixerMute,
        &kOnChangeAudioMixerSolo,
        &kOnChangeAudioMixerBypassGroupEffects,
        &kOnChangeAudioMixerBypassSingleEffect,
        &kOnRectTransformDimensionsChange,
        &kOnMovieEvent,
        &kOnCanvasGroupChanged,
        &kOnCanvasHierarchyChanged,
        &kOnDidDeleteBillboard,
        &kOnDidModifyBillboardBounds,
        &kOnSetPolygon2D,
    };
    gRegisteredIdentifiers->assign(std::begin(identifiers), std::end(identifiers));
}

void FreeMessageIdentifiers(void*)
{
    DeleteWithLabel(gRegisteredIdentifiers, kMemPermanent);
    gRegisteredIdentifiers = nullptr;
}

[[maybe_unused]] const int gIdentifierRegistration =
    (RegisterStaticInitAndCleanup(&RegisterMessageIdentifiers, &FreeMessageIdentifiers, 0), 0);

struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
} // namespace

const dynamic_array<MessageIdentifier*>& GetRegisteredMessageIdentifiers()
{
    RegisterMessageIdentifiers(nullptr);
    return *gRegisteredIdentifiers;
}

void AssignMessageIndices(MessageDispatchTable& dispatchTable)
{
    AssignMessageIndices(dispatchTable, GetRegisteredMessageIdentifiers());
}

void AssignMessageIndices(MessageDispatchTable& dispatchTable, const dynamic_array<MessageIdentifier*>& identifiers)
{
    std::map<const char*, MessageIdentifier, NameLess> byName;
    for (const MessageIdentifier* identifier : identifiers)
    {
        if ((identifier->options & MessageIdentifier::kNotIndexed) != 0)
            continue;
        auto [stored, inserted] = byName.emplace(identifier->messageName, *identifier);
        if (inserted)
            continue;
        const MessageIdentifier& first = stored->second;
        const std::string name = identifier->messageName;
        const std::string conflictingParameter =
            "There are conflicting definitions of the message: " + name +
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterClassID != identifier->parameterClassID)
            ErrorString(conflictingParameter);
        if (first.scriptParameterName != identifier->scriptParameterName)
            ErrorString(conflictingParameter);
        if (first.options != identifier->options)
            ErrorString("There are conflicting options of the message: " + name);
    }

    dynamic_array<MessageIdentifier> records(kMemPermanent);
    records.reserve(byName.size());
    for (auto& [name, record] : byName)
    {
        record.messageID = int32_t(records.size());
        records.push_back(record);
    }
    dispatchTable.SetMessages(records);

    for (MessageIdentifier* identifier : identifiers)
    {
        const int32_t index = dispatchTable.FindMessageIndex(identifier->messageName);
        if (index >= 0)
            identifier->messageID = index;
    }
}

#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class MessageDispatchTable;

// An engine message, named once as a static record. At start-up every registered
// identifier that takes part in dispatch receives a dense index (messageID) in
// byte-wise order of the names; senders pass the record and read its index.
struct MessageIdentifier
{
    enum Options : int32_t
    {
        kSendToScripts = 1,      // a class's default handler (scripts) may receive it
        kNotIndexed = 2,         // not part of the indexed set: keeps messageID -1
        kDontSendToDisabled = 4, // not sent to disabled behaviours
    };

    constexpr MessageIdentifier(const char* name, int32_t parameterClassID, int32_t options,
                                const char* scriptParameterName = nullptr)
        : messageName(name), scriptParameterName(scriptParameterName), messageID(-1),
          parameterClassID(parameterClassID), options(options)
    {
    }

    const char* messageName;
    const char* scriptParameterName; // managed parameter type for scripts, or null
    int32_t messageID;               // dense index, -1 until assigned
    int32_t parameterClassID;        // kind of data carried (MessageData type codes)
    int32_t options;
};

// The engine's messages.
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak2D;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnTransformChanged;
extern MessageIdentifier kOnBeforeTransformParentChanged;
extern MessageIdentifier kOnTransformParentChanged;
extern MessageIdentifier kOnTransformChildrenChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnParticleTrigger;
extern MessageIdentifier kOnDidModifyMeshValidity;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnDestroyedComponent;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidRemoveComponent;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kOnAnimatorMove;
extern MessageIdentifier kOnAnimatorMoveBuiltin;
extern MessageIdentifier kOnAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnServerInitialized;
extern MessageIdentifier kOnPlayerConnected;
extern MessageIdentifier kOnConnectedToServer;
extern MessageIdentifier kOnPlayerDisconnected;
extern MessageIdentifier kOnDisconnectedFromServer;
extern MessageIdentifier kOnFailedToConnect;
extern MessageIdentifier kOnFailedToConnectToMasterServer;
extern MessageIdentifier kOnDisconnectedFromMasterServer;
extern MessageIdentifier kOnMasterServerEvent;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnDidModifyAnimatorController;
extern MessageIdentifier kOnDidModifyMotion;
extern MessageIdentifier kOnDidDeleteMotion;
extern MessageIdentifier kOnDidVelocityChange;
extern MessageIdentifier kOnDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnDidModifyAudioMixer;
extern MessageIdentifier kOnChangeAudioMixerFloat;
extern MessageIdentifier kOnChangeAudioMixerMute;
extern MessageIdentifier kOnChangeAudioMixerSolo;
extern MessageIdentifier kOnChangeAudioMixerBypassGroupEffects;
extern MessageIdentifier kOnChangeAudioMixerBypassSingleEffect;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnMovieEvent;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
extern MessageIdentifier kOnDidDeleteBillboard;
extern MessageIdentifier kOnDidModifyBillboardBounds;
extern MessageIdentifier kOnSetPolygon2D;
// The registered identifiers in registration order (filled by a static initialiser).
const dynamic_array<MessageIdentifier*>& GetRegisteredMessageIdentifiers();

// Gives every registered identifier outside kNotIndexed its index in sorted-name
// order and fills the dispatch table's message list. Conflicting duplicate
// definitions are logged and the first one stays.
void AssignMessageIndices(MessageDispatchTable& dispatchTable);
// The same over an explicit list of identifiers.
void AssignMessageIndices(MessageDispatchTable& dispatchTable, const dynamic_array<MessageIdentifier*>& identifiers);

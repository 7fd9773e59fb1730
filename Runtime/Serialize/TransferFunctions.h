#pragma once

// Everything a class's source file needs to define its field walk and instantiate
// it for the six transfer kinds:
//
//     // TimeManager.h, inside the class:   ROVED_DECLARE_TRANSFER()
//     // TimeManager.cpp:
//     template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
//     }
//     ROVED_IMPLEMENT_TRANSFER(TimeManager)

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

// The type tree and the converting read wrap an object's walk in one outer field
// "Base" named after the object's class; the tree records offsets relative to the
// object, and the converting read opens the stored root whatever its type name.
template <class T> void TransferInBaseField(T& object, TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonString("Base"), Object::GetClassNameByClassID(object.GetDynamicClassID()), &object,
                        kNoFieldFlags);
    object.Transfer(transfer);
    transfer.EndField();
}

template <class T> void TransferInBaseField(T& object, ConvertingReadTransfer& transfer)
{
    const char* className = Object::GetClassNameByClassID(object.GetDynamicClassID());
    if (transfer.BeginField(CommonString("Base"), className, nullptr, true) == ConvertingReadTransfer::kFieldAbsent)
        return;
    object.Transfer(transfer);
    transfer.EndField();
}

// Walks a field that the converting read accepts whatever type name it was stored
// under; the other kinds walk it as usual.
template <class TransferFunction, class T>
void TransferAnyStoredType(TransferFunction& transfer, T& data, const char* name, uint32_t metaFlags = 0)
{
    if constexpr (TransferFunction::kIsConvertingRead)
        transfer.TransferAnyStoredType(data, name);
    else
        transfer.Transfer(data, name, metaFlags);
}

// The object a read or remapped reference stands for, by the engine's rule for
// read references (through the persistent manager on the loading thread). An
// object that is not a T counts as missing: data naming the wrong kind of object
// must not become a pointer of the wrong type.
template <class T> T* ResolveTransferredReference(const TransferBase& transfer, int32_t instanceID)
{
    Object* object = ResolveReadReference(instanceID, transfer.HasOption(kTransferOnLoadingThread));
    if (object == nullptr || !Object::IsDerivedFromClassID(object->GetDynamicClassID(), T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

// Walks a field as the kind's Transfer does; true when the field was there to
// walk (only the converting read can find it absent).
template <class TransferFunction, class T>
bool TransferReportingPresence(TransferFunction& transfer, T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (TransferFunction::kIsConvertingRead)
        return transfer.Transfer(data, name, metaFlags);
    transfer.Transfer(data, name, metaFlags);
    return true;
}

// Whether the references a walk has just visited must be resolved into the
// pointers that hold them: after reads, and after remaps that write back.
template <class TransferFunction> bool ResolvesTransferredReferences(const TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
        return true;
    else if constexpr (TransferFunction::kIsRemapping)
        return transfer.IsWritingBack();
    else
        return false;
}

// Walks a reference the object holds as a pointer: stored as a PPtr<T>; reads,
// and remaps that write back, resolve the resulting ID into the pointer. A field
// absent from stored data leaves the pointer as it is.
template <class TransferFunction, class T>
void TransferObjectPointer(TransferFunction& transfer, T*& pointer, const char* name, uint32_t metaFlags = 0)
{
    PPtr<T> reference(pointer);
    if (TransferReportingPresence(transfer, reference, name, metaFlags) && ResolvesTransferredReferences(transfer))
        pointer = ResolveTransferredReference<T>(transfer, reference.GetInstanceID());
}

// The same for a list of pointers, stored as a "vector" of PPtr<T>; references
// that do not resolve stay in the list as null.
template <class TransferFunction, class T>
void TransferObjectPointerArray(TransferFunction& transfer, dynamic_array<T*>& pointers, const char* name,
                                uint32_t metaFlags = 0)
{
    dynamic_array<PPtr<T>> references(kMemTempAlloc);
    if constexpr (!TransferFunction::kIsReading)
    {
        references.reserve(pointers.size());
        for (T* pointer : pointers)
            references.push_back(PPtr<T>(pointer));
    }
    if (!TransferReportingPresence(transfer, references, name, metaFlags) || !ResolvesTransferredReferences(transfer))
        return;
    pointers.resize_uninitialized(references.size());
    for (size_t i = 0; i < references.size(); ++i)
        pointers[i] = ResolveTransferredReference<T>(transfer, references[i].GetInstanceID());
}

// Instantiates a walk defined in a source file for every kind, so that walks in
// other files (derived classes, structures holding it) can call it.
#define ROVED_INSTANTIATE_TRANSFER(TYPE)                                                                               \
    template void TYPE::Transfer(BinaryWriteTransfer&);                                                                \
    template void TYPE::Transfer(BinaryReadTransfer&);                                                                 \
    template void TYPE::Transfer(PPtrRemapTransfer&);                                                                  \
    template void TYPE::Transfer(TypeTreeTransfer&);                                                                   \
    template void TYPE::Transfer(SwappedBinaryReadTransfer&);                                                          \
    template void TYPE::Transfer(ConvertingReadTransfer&);

// Instantiates an object class's walk and defines its six transfer operations.
#define ROVED_IMPLEMENT_TRANSFER(TYPE)                                                                                 \
    ROVED_INSTANTIATE_TRANSFER(TYPE)                                                                                   \
    void TYPE::TransferWrite(BinaryWriteTransfer& transfer)                                                            \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::TransferRead(BinaryReadTransfer& transfer)                                                              \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::TransferRemapPPtrs(PPtrRemapTransfer& transfer)                                                         \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::TransferTypeTree(TypeTreeTransfer& transfer)                                                            \
    {                                                                                                                  \
        TransferInBaseField(*this, transfer);                                                                          \
    }                                                                                                                  \
    void TYPE::TransferSwappedRead(SwappedBinaryReadTransfer& transfer)                                                \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void TYPE::TransferConvertingRead(ConvertingReadTransfer& transfer)                                                \
    {                                                                                                                  \
        TransferInBaseField(*this, transfer);                                                                          \
    }

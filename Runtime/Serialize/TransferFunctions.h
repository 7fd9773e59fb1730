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

#pragma once

#include "Runtime/Serialize/SerializeTraits.h"

#include <set>

class Object;

// Decides what a visited reference becomes. Called with the reference's instance
// ID and the OR of the metaflags of every enclosing field that carries any.
class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

// Visits every object reference of a walk; nothing else is touched. With
// write-back on, the ID the functor returns replaces the reference.
class PPtrRemapTransfer : public TransferBase
{
public:
    static constexpr bool kIsRemapping = true;

    PPtrRemapTransfer(uint32_t options, bool writeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWritingBack() const { return m_WriteBack; }
    uint32_t GetFieldFlags() const { return m_CurrentFlags; }

    template <class T> void Transfer(T& data, const char* /*name*/, uint32_t metaFlags = 0)
    {
        // Walks of values that cannot hold references are skipped entirely.
        if constexpr (SerializeTraits<T>::kMayHoldReferences)
        {
            if (metaFlags != 0)
                PushFieldFlags(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopFieldFlags();
        }
    }

    template <class T> void TransferBasicData(T&) {}

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        using T = SerializeContainer::Element<Container>;
        if constexpr (SerializeTraits<T>::kMayHoldReferences)
        {
            for (T& element : data)
                Transfer(element, "data");
        }
    }

    void TransferPPtrInstanceID(int32_t& instanceID)
    {
        const int32_t generated = m_Functor->GenerateInstanceID(instanceID, m_CurrentFlags);
        if (m_WriteBack)
            instanceID = generated;
    }

    // The flags a functor sees: the pushed flags OR those of the enclosing fields.
    void PushFieldFlags(uint32_t flags);
    void PopFieldFlags();

    void Align() {}
    void TransferTypelessDataSize(int32_t&, const char*, uint32_t = 0) {}
    void TransferTypelessDataBytes(int32_t, const void*) {}
    void TransferStreamingInfo(const char*, StreamingInfo&) {}

private:
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_FlagStack;
    uint32_t m_CurrentFlags = 0;
    bool m_WriteBack;
};

// Follows strong references (metaflag kFieldStrongReferenceFlag) from object to
// object, loading objects that are not loaded, and collects every ID reached.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& collected) : m_Collected(&collected) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>* m_Collected;
};

// The object's own ID and those of everything it reaches through strong
// references. Must run where objects may be loaded.
void CollectPPtrs(Object& object, std::set<int32_t>& collected);

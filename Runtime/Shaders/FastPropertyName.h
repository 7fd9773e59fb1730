#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// A shader property name as one 32-bit ID, so that property sheets and program
// parameter tables compare integers only. The top two bits tell the kind:
//   00 a registered name (its registration number, counted from 0),
//   01 a built-in vector, 10 a built-in matrix, 11 a built-in texture (the low 30
//   bits index the built-in group).
// -1 means not initialised. An ID, once given, names the same text until shutdown.
constexpr uint32_t kFastPropertyKindMask = 0xC0000000u;
constexpr uint32_t kFastPropertyIndexMask = 0x3FFFFFFFu;
constexpr uint32_t kFastPropertyBuiltinVectorBits = 0x40000000u;
constexpr uint32_t kFastPropertyBuiltinMatrixBits = 0x80000000u;
constexpr uint32_t kFastPropertyBuiltinTextureBits = 0xC0000000u;

struct FastPropertyName
{
    int32_t index = -1;

    FastPropertyName() = default;
    constexpr explicit FastPropertyName(int32_t id) : index(id) {}

    // Gives this name the ID of the text, registering the text when it is new.
    // Before the registry exists (static initialisation) the request is queued and
    // the ID stays as it is until start-up drains the queue; the text must stay
    // valid until then (early callers pass literals).
    void Init(const char* name);
    // The ID's text; "<noninit>" for -1 and for IDs never handed out.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kFastPropertyKindMask) != 0; }
    uint32_t GetBuiltinKindBits() const { return uint32_t(index) & kFastPropertyKindMask; }

    // The ID of a text, registering it when new; -1 while the registry does not
    // exist (nothing is queued).
    static FastPropertyName GetID(const char* name);
    // The ID of a registered name whose name hash is `hash`, else -1; of several
    // such names the last in byte-wise name order wins.
    static void FindIDByNameHash(int32_t* result, uint32_t hash);

    // Start-up and shutdown of the process-wide registry (run through the static
    // initialisation table).
    static void InitializeNameMap();
    static void CleanupNameMap();

    // Stored as "FastPropertyName" with one "string" child "name"; reading
    // registers the text.
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
    friend bool operator!=(FastPropertyName a, FastPropertyName b) { return a.index != b.index; }
    friend bool operator<(FastPropertyName a, FastPropertyName b) { return a.index < b.index; }
};

// The 28-bit name hash animation bindings store: CRC-32 of the text's bytes, low 28 bits.
uint32_t ComputePropertyNameHash(const char* name);

// The registry behind FastPropertyName: name texts to IDs and registered IDs back
// to texts. The process has one (GetFastPropertyNameRegistry); separate instances
// exist for tests of the start-up queue.
//
// Registration normally runs on the main thread, but materials read on the loading
// thread register their saved names too, so the registry's operations take its lock
// once it exists. The queue of early registrations is filled during static
// initialisation only, which is single-threaded.
class FastPropertyNameRegistry
{
public:
    static constexpr int32_t kMaxEarlyRegistrations = 500;

    constexpr FastPropertyNameRegistry() = default;
    FastPropertyNameRegistry(const FastPropertyNameRegistry&) = delete;
    FastPropertyNameRegistry& operator=(const FastPropertyNameRegistry&) = delete;

    void Init(int32_t* id, const char* name);
    // -1 without a name map.
    int32_t GetID(const char* name);
    const char* GetName(int32_t id) const;
    int32_t FindIDByNameHash(uint32_t hash) const;

    // Creates the name map and replays the queued registrations in order; a second
    // call does nothing.
    void InitializeNameMap();
    // Frees every copied text, the map and the registered-name table. IDs handed out
    // keep their values; names must not be looked up afterwards.
    void CleanupNameMap();
    bool HasNameMap() const { return m_NameMap.load(std::memory_order_acquire) != nullptr; }
    int32_t GetPendingCount() const { return m_PendingCount; }

private:
    struct NameMap;
    struct PendingRegistration
    {
        int32_t* id;
        const char* name;
    };

    void Register(NameMap& map, int32_t* id, const char* name);

    std::atomic<NameMap*> m_NameMap{nullptr};
    PendingRegistration m_Pending[kMaxEarlyRegistrations] = {};
    int32_t m_PendingCount = 0;
    // Early registrations that found the queue full; reported when it is drained.
    int32_t m_DroppedCount = 0;
};

FastPropertyNameRegistry& GetFastPropertyNameRegistry();

template <class TransferFunction> void FastPropertyName::Transfer(TransferFunction& transfer)
{
    std::string text;
    if constexpr (TransferFunction::kIsWriting)
        text = GetName();
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        if (!transfer.Transfer(text, "name"))
            return; // absent in the stored layout: the ID is kept
    }
    else
    {
        transfer.Transfer(text, "name");
    }
    if constexpr (TransferFunction::kIsReading)
    {
        index = -1;
        Init(text.c_str());
    }
}

#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// A field whose metaflags carry this bit is left out of JSON text.
inline constexpr uint32_t kFieldSkipInJSONFlag = 0x80000;

// Writes a record as a JSON object through the record's own field walk: each
// visited field becomes a member, in visiting order. Text follows the writer's
// rules: \b \t \n \f \r, \u00XX in upper case for other control bytes, "/" and
// bytes from 0x80 copied, doubles in shortest round-trip form with zero as "0.0".
// The JSON library's base allocator over the engine's temporary allocator: the
// writer's tree lives only while one record is written.
struct TempAllocJSONAllocator
{
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* pointer, size_t oldSize, size_t newSize);
    static void Free(void* pointer);
};

class JSONTransferWriter : public TransferBase
{
public:
    static constexpr bool kIsWriting = true;

    enum Flags : int32_t
    {
        kIndented = 1,
    };

    explicit JSONTransferWriter(int32_t flags = 0, const char* name = nullptr);

    void Transfer(std::string& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(uint32_t& value, const char* name, uint32_t metaFlags = 0);
    // A nested record: its fields become the members of an object member.
    template <class T> void Transfer(T& record, const char* name, uint32_t metaFlags = 0)
    {
        VisitField(name, metaFlags, [&](Value& value) {
            value.SetObject();
            record.Transfer(*this);
        });
    }
    // Walks the record's fields into the root object.
    template <class T> void TransferRoot(T& record) { record.Transfer(*this); }

    void SetString(const std::string& text);
    // Compact text, or indented by four spaces when flags has kIndented.
    void OutputToString(std::string& out, int32_t flags) const;
    const std::string& GetName() const { return m_Name; }
    int32_t GetFlags() const { return m_Flags; }

private:
    using Allocator = rapidjson::MemoryPoolAllocator<TempAllocJSONAllocator>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Allocator, TempAllocJSONAllocator>;
    using Value = Document::ValueType;

    template <class Fill> void VisitField(const char* name, uint32_t metaFlags, Fill fill)
    {
        if ((metaFlags & kFieldSkipInJSONFlag) != 0)
            return;
        m_MetaFlagStack.push_back(metaFlags | m_MetaFlagStack.back());
        Value* node = m_Current;
        Value fresh;
        m_Current = &fresh;
        fill(fresh);
        if (m_Current != nullptr)
            AppendToNode(*node, name, fresh);
        m_MetaFlagStack.pop_back();
        m_Current = node;
    }
    void AppendToNode(Value& node, const char* name, Value& value);

    int32_t m_Flags;
    dynamic_array<int32_t> m_MetaFlagStack{kMemTempAlloc};
    std::string m_Name;
    Document m_Document;
    Value* m_Current;
};

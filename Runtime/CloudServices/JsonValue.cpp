#include "Runtime/CloudServices/JsonValue.h"

#include "External/Foundation/JSONExactNumbers.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr size_t kPoolChunkSize = 64 * 1024;
constexpr size_t kParseStackCapacity = 1024;

bool HasMember(const JsonValueRef& object, const char* name)
{
    return object.Get().IsObject() && object.Get().FindMember(name) != object.Get().MemberEnd();
}

// Adds a member under a copied name when the object lacks it; the value is moved in.
bool AddMember(JsonValueRef& object, const char* name, JsonValueRef::Value& value)
{
    if (!object.Get().IsObject() || HasMember(object, name))
        return false;
    auto& allocator = object.GetHolder().GetAllocator();
    JsonValueRef::Value key(name, allocator);
    object.Get().AddMember(key, value, allocator);
    return true;
}

template <typename Scalar> bool AddScalar(JsonValueRef& object, const char* name, Scalar scalar)
{
    JsonValueRef::Value value(scalar);
    return AddMember(object, name, value);
}
} // namespace

JsonDocumentHolder::JsonDocumentHolder()
    : m_Allocator(m_InlineChunk, kInlineChunkSize, kPoolChunkSize), m_Document(&m_Allocator, kParseStackCapacity)
{
}

JsonValueRef::JsonValueRef(JsonDocumentHolder& holder, rapidjson::Type kind)
    : m_Holder(&holder), m_Embedded(std::make_unique<Value>(kind)), m_Value(m_Embedded.get())
{
}

void JsonValueRef::UseEmbedded()
{
    if (!m_Embedded)
        m_Embedded = std::make_unique<Value>();
    m_Embedded->SetNull();
    m_Value = m_Embedded.get();
}

bool AddString(JsonValueRef& object, const char* name, const std::string& text)
{
    JsonValueRef::Value value(text.data(), rapidjson::SizeType(text.size()), object.GetHolder().GetAllocator());
    return AddMember(object, name, value);
}

bool AddUInt64(JsonValueRef& object, const char* name, uint64_t number)
{
    return AddScalar(object, name, number);
}

bool AddBool(JsonValueRef& object, const char* name, bool flag)
{
    return AddScalar(object, name, flag);
}

bool AddInt(JsonValueRef& object, const char* name, int32_t number)
{
    return AddScalar(object, name, number);
}

bool AddUInt(JsonValueRef& object, const char* name, uint32_t number)
{
    return AddScalar(object, name, number);
}

bool AppendString(JsonValueRef& array, const std::string& text)
{
    if (!array.Get().IsArray())
        return false;
    auto& allocator = array.GetHolder().GetAllocator();
    JsonValueRef::Value value(text.data(), rapidjson::SizeType(text.size()), allocator);
    array.Get().PushBack(value, allocator);
    return true;
}

namespace
{
const JsonValueRef::Value* FindMember(const JsonValueRef& object, const char* name)
{
    if (!object.Get().IsObject())
        return nullptr;
    const auto member = object.Get().FindMember(name);
    return member == object.Get().MemberEnd() ? nullptr : &member->value;
}

// The number's integer value when it lies in [low, high]; doubles are cut toward
// zero (NaN and out-of-range values are refused rather than converted).
template <typename Int> bool ReadInteger(const JsonValueRef::Value* value, Int& out)
{
    if (value == nullptr || !value->IsNumber())
        return false;
    if (value->IsInt64() || value->IsUint64())
    {
        if (value->IsUint64())
        {
            const uint64_t number = value->GetUint64();
            if (number > uint64_t(std::numeric_limits<Int>::max()))
                return false;
            out = Int(number);
            return true;
        }
        const int64_t number = value->GetInt64();
        if (number < int64_t(std::numeric_limits<Int>::min()))
            return false;
        out = Int(number);
        return true;
    }
    const double number = std::trunc(value->GetDouble());
    if (!(number >= double(std::numeric_limits<Int>::min()) && number < double(std::numeric_limits<Int>::max()) + 1.0))
        return false;
    out = Int(number);
    return true;
}
} // namespace

bool ReadString(const JsonValueRef& object, const char* name, std::string& out)
{
    const auto* value = FindMember(object, name);
    if (value == nullptr || !value->IsString())
        return false;
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool ReadBool(const JsonValueRef& object, const char* name, bool& out)
{
    const auto* value = FindMember(object, name);
    if (value == nullptr || !value->IsBool())
        return false;
    out = value->GetBool();
    return true;
}

bool ReadInt(const JsonValueRef& object, const char* name, int32_t& out)
{
    return ReadInteger(FindMember(object, name), out);
}

bool ReadUInt(const JsonValueRef& object, const char* name, uint32_t& out)
{
    return ReadInteger(FindMember(object, name), out);
}

bool ReadUInt64(const JsonValueRef& object, const char* name, uint64_t& out)
{
    return ReadInteger(FindMember(object, name), out);
}

bool ReadArrayInt(const JsonValueRef& array, uint32_t index, int32_t& out)
{
    if (!IsValidIndex(array, index))
        return false;
    return ReadInteger(&array.Get()[index], out);
}

namespace
{
bool GetMemberOfType(const JsonValueRef& object, const char* name, rapidjson::Type type, JsonValueRef& out)
{
    // The handle names a value of a document the caller may change through it.
    auto* value = const_cast<JsonValueRef::Value*>(FindMember(object, name));
    if (value == nullptr || value->GetType() != type)
        return false;
    out = JsonValueRef(object.GetHolder(), *value);
    return true;
}
} // namespace

bool GetObjectMember(const JsonValueRef& object, const char* name, JsonValueRef& out)
{
    return GetMemberOfType(object, name, rapidjson::kObjectType, out);
}

bool GetArrayMember(const JsonValueRef& object, const char* name, JsonValueRef& out)
{
    return GetMemberOfType(object, name, rapidjson::kArrayType, out);
}

bool AddValue(JsonValueRef& object, const char* name, JsonValueRef& other)
{
    if (!object.Get().IsObject() || HasMember(object, name))
        return false;
    // AddMember moves the value and leaves the source null.
    return AddMember(object, name, other.Get());
}

bool TakeMember(JsonValueRef& object, const char* name, JsonValueRef& out)
{
    if (!object.Get().IsObject())
        return false;
    auto member = object.Get().FindMember(name);
    if (member == object.Get().MemberEnd())
        return false;
    out.UseEmbedded();
    out.Get() = member->value; // a move: the member becomes null
    return true;
}

uint32_t ArraySize(const JsonValueRef& value)
{
    return value.Get().IsArray() ? value.Get().Size() : 0;
}

bool IsValidIndex(const JsonValueRef& value, uint32_t index)
{
    return value.Get().IsArray() && index < value.Get().Size();
}

bool IsEmpty(const JsonValueRef& value)
{
    if (value.Get().IsObject())
        return value.Get().MemberCount() == 0;
    if (value.Get().IsArray())
        return value.Get().Empty();
    return true;
}

namespace
{
// The writer's output stream into the caller's string through a block on the
// stack: no heap buffer of its own to allocate and copy out of, and the string
// grows a block at a time rather than a character at a time.
class StringOutput
{
public:
    using Ch = char;
    explicit StringOutput(std::string& out) : m_Out(out) {}
    // Called for every character: kept small enough to be inlined into the writer,
    // the rare hand-over out of line.
    void Put(char c)
    {
        if (m_Used == sizeof(m_Block)) [[unlikely]]
            Flush();
        m_Block[m_Used++] = c;
    }
    [[gnu::noinline]] void Flush()
    {
        m_Out.append(m_Block, m_Used);
        m_Used = 0;
    }

private:
    std::string& m_Out;
    char m_Block[512];
    size_t m_Used = 0;
};
} // namespace

void ToString(const JsonValueRef& value, std::string& out)
{
    out.clear();
    StringOutput output(out);
    // The writer's stack of open objects and arrays lives on this stack too, deep
    // enough for every document the services write; a deeper one takes heap.
    char levels[1024];
    rapidjson::MemoryPoolAllocator<> levelAllocator(levels, sizeof(levels));
    rapidjson::Writer<StringOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>> writer(
        output, &levelAllocator);
    value.Get().Accept(writer);
    output.Flush();
}

bool Parse(JsonDocumentHolder& holder, const char* text)
{
    // Numbers read exactly: the library's quick conversion can land a unit off, so
    // what is written back (the shortest text of that double) would read as another.
    // Integers keep the kinds the library gives them, up to 64 bits unsigned.
    using Document = JsonDocumentHolder::Document;
    bool read = false;
    auto generate = [&](Document& target)
    {
        JSONExactNumbers<Document> numbers(target, true);
        rapidjson::Reader reader;
        rapidjson::StringStream input(text);
        read = !reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(input, numbers)
                    .IsError();
        return read;
    };
    holder.GetDocument().Populate(generate);
    holder.SetParseFailed(!read);
    return read;
}

// ---- Events ----

CloudServiceEvent::CloudServiceEvent(const char* name, uint32_t flags)
    : m_Name(name), m_Flags(flags), m_Root(m_Document), m_Body(m_Document, rapidjson::kObjectType)
{
    m_Document.GetDocument().SetObject();
    AddString(m_Body, "type", m_Name);
}

void CloudServiceEvent::SetTimestamp(uint64_t milliseconds)
{
    AddUInt64(m_Body, "ts", milliseconds);
}

void CloudServiceEvent::Serialize(std::string& out, uint32_t version, const char* prefix)
{
    AddFields();
    if (version == 0)
    {
        ToString(m_Body, out);
        return;
    }
    const std::string type = prefix != nullptr && prefix[0] != '\0'
                                 ? Format("%s.%s.v%u", prefix, m_Name.c_str(), version)
                                 : Format("%s.v%u", m_Name.c_str(), version);
    AddString(m_Root, "type", type);
    AddFields();
    AddValue(m_Root, "msg", m_Body);
    ToString(m_Root, out);
}

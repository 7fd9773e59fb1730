#include "Runtime/CloudServices/JSONTransferWriter.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

void* TempAllocJSONAllocator::Malloc(size_t size)
{
    return size != 0 ? ROVED_MALLOC(kMemTempAlloc, size) : nullptr;
}

void* TempAllocJSONAllocator::Realloc(void* pointer, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(pointer);
        return nullptr;
    }
    return ROVED_REALLOC(kMemTempAlloc, pointer, newSize);
}

void TempAllocJSONAllocator::Free(void* pointer)
{
    ROVED_FREE(kMemTempAlloc, pointer);
}

JSONTransferWriter::JSONTransferWriter(int32_t flags, const char* name)
    : m_Flags(flags), m_Name(name != nullptr ? name : ""), m_Document(nullptr, 1024)
{
    m_MetaFlagStack.reserve(64);
    m_MetaFlagStack.push_back(0);
    m_Document.SetObject();
    m_Current = &m_Document;
}

void JSONTransferWriter::Transfer(std::string& text, const char* name, uint32_t metaFlags)
{
    VisitField(name, metaFlags, [&](Value&) { SetString(text); });
}

void JSONTransferWriter::Transfer(uint32_t& number, const char* name, uint32_t metaFlags)
{
    VisitField(name, metaFlags, [&](Value& value) { value.SetUint(number); });
}

void JSONTransferWriter::SetString(const std::string& text)
{
    m_Current->SetString(text.data(), rapidjson::SizeType(text.size()), m_Document.GetAllocator());
}

void JSONTransferWriter::AppendToNode(Value& node, const char* name, Value& value)
{
    if (node.IsArray())
    {
        node.PushBack(value, m_Document.GetAllocator());
    }
    else if (node.IsObject())
    {
        Value key(name, m_Document.GetAllocator());
        node.AddMember(key, value, m_Document.GetAllocator());
    }
    else
    {
        ErrorString("Unexpected node type.");
    }
}

void JSONTransferWriter::OutputToString(std::string& out, int32_t flags) const
{
    rapidjson::StringBuffer buffer;
    if ((flags & kIndented) != 0)
    {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        m_Document.Accept(writer);
    }
    else
    {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        m_Document.Accept(writer);
    }
    out.assign(buffer.GetString(), buffer.GetSize());
}

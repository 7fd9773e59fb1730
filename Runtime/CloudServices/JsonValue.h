#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>

// A JSON document with its own pool allocator (64 KiB chunks); its root is the
// document value itself.
class JsonDocumentHolder
{
public:
    using Allocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Allocator>;
    using Value = Document::ValueType;

    JsonDocumentHolder();
    JsonDocumentHolder(const JsonDocumentHolder&) = delete;
    JsonDocumentHolder& operator=(const JsonDocumentHolder&) = delete;

    Document& GetDocument() { return m_Document; }
    Allocator& GetAllocator() { return m_Document.GetAllocator(); }
    // Whether the last Parse of this holder failed.
    bool HasParseError() const { return m_ParseFailed || m_Document.HasParseError(); }
    void SetParseFailed(bool failed) { m_ParseFailed = failed; }

private:
    // A small event fits in this first chunk and needs no heap block for its tree:
    // its body and its envelope take an array of 16 members (512 bytes) each, and
    // the chunk's header and the copied type text come on top.
    static constexpr size_t kInlineChunkSize = 2048;
    alignas(8) char m_InlineChunk[kInlineChunkSize];
    Allocator m_Allocator;
    Document m_Document;
    bool m_ParseFailed = false;
};

// Names one JSON value inside a document; members added through it use that
// document's allocator. It may own an embedded value built apart from the tree
// (an event body, a list under construction).
class JsonValueRef
{
public:
    using Value = JsonDocumentHolder::Value;

    // The document's root.
    explicit JsonValueRef(JsonDocumentHolder& holder) : m_Holder(&holder), m_Value(&holder.GetDocument()) {}
    // A value of the document held elsewhere.
    JsonValueRef(JsonDocumentHolder& holder, Value& value) : m_Holder(&holder), m_Value(&value) {}
    // An embedded value of the given kind, owned by this handle.
    JsonValueRef(JsonDocumentHolder& holder, rapidjson::Type kind);

    Value& Get() const { return *m_Value; }
    JsonDocumentHolder& GetHolder() const { return *m_Holder; }
    // Makes the handle name its own embedded value (emptied to null).
    void UseEmbedded();

private:
    JsonDocumentHolder* m_Holder;
    std::unique_ptr<Value> m_Embedded;
    Value* m_Value;
};

// Adding operations add only when the object has no member of that name and then
// return true; an existing member stays as it was and false is returned.
bool AddString(JsonValueRef& object, const char* name, const std::string& text);
bool AddUInt64(JsonValueRef& object, const char* name, uint64_t value);
bool AddBool(JsonValueRef& object, const char* name, bool value);
bool AddInt(JsonValueRef& object, const char* name, int32_t value);
// Unsigned 32-bit: its text is the unsigned decimal even above INT32_MAX.
bool AddUInt(JsonValueRef& object, const char* name, uint32_t value);
// Appends a copy of the text when the handle's value is an array.
bool AppendString(JsonValueRef& array, const std::string& text);
// Reading operations return true when they took the stored value; otherwise out
// keeps what the caller put there (its default). Numbers are read as integers: a
// fraction is cut off, a value outside the target range is refused.
bool ReadString(const JsonValueRef& object, const char* name, std::string& out);
bool ReadBool(const JsonValueRef& object, const char* name, bool& out);
bool ReadInt(const JsonValueRef& object, const char* name, int32_t& out);
bool ReadUInt(const JsonValueRef& object, const char* name, uint32_t& out);
bool ReadUInt64(const JsonValueRef& object, const char* name, uint64_t& out);
bool ReadArrayInt(const JsonValueRef& array, uint32_t index, int32_t& out);
// The member when it is present and an object or an array (a handle on the same
// document).
bool GetObjectMember(const JsonValueRef& object, const char* name, JsonValueRef& out);
bool GetArrayMember(const JsonValueRef& object, const char* name, JsonValueRef& out);
// Moves the other handle's value in under a copied name; the other value is left null.
bool AddValue(JsonValueRef& object, const char* name, JsonValueRef& other);
// Moves the member's value into out's embedded value (the member becomes null).
bool TakeMember(JsonValueRef& object, const char* name, JsonValueRef& out);
uint32_t ArraySize(const JsonValueRef& value);
bool IsValidIndex(const JsonValueRef& value, uint32_t index);
// True for an object or array without members or elements and for every other kind.
bool IsEmpty(const JsonValueRef& value);
// Compact text: no spaces, no line breaks, members in insertion order.
void ToString(const JsonValueRef& value, std::string& out);
// Parses a NUL-terminated text into the holder's document (strings copied).
bool Parse(JsonDocumentHolder& holder, const char* text);

// One cloud event: an envelope document whose body is an object that starts with
// "type" = the event's name. Subclasses add their fields in AddFields.
class CloudServiceEvent
{
public:
    // Flags for the event store: finish the container after the event, save it now.
    enum Flags : uint32_t
    {
        kFinishContainer = 1,
        kSaveContainer = 2,
    };

    CloudServiceEvent(const char* name, uint32_t flags);
    virtual ~CloudServiceEvent() = default;
    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    const std::string& GetName() const { return m_Name; }
    uint32_t GetFlags() const { return m_Flags; }
    JsonValueRef& GetBody() { return m_Body; }
    void SetTimestamp(uint64_t milliseconds);
    // Version 0: the plain body. Otherwise an envelope {"type": "[prefix.]name.vN", "msg": body}.
    void Serialize(std::string& out, uint32_t version, const char* prefix);

protected:
    // Fills the subclass's members into the body (add-if-absent, so a second call doubles nothing).
    virtual void AddFields() {}

private:
    std::string m_Name;
    uint32_t m_Flags;
    JsonDocumentHolder m_Document;
    JsonValueRef m_Root;
    JsonValueRef m_Body;
};

/*
 * Stores a text with its import path and moves both through one transfer function shared by
 * reading and writing; the virtual setters and name getter are defaults for subclasses that parse
 * their text.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(TextAsset, "TextAsset", false)

namespace
{
// The stored text's metaflags: hidden, and a bit the type tree keeps for the text's consumers.
constexpr uint32_t kScriptTextFieldFlags = 0x4000000 | kFieldHiddenFlag;
} // namespace

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    // Base fields go first; reordering these calls changes the serialized layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptTextFieldFlags);
    transfer.Transfer(m_PathName, "m_PathName", kFieldHiddenFlag);
}

ROVED_IMPLEMENT_TRANSFER(TextAsset)

bool TextAsset::SetScriptText(const EngineString& text)
{
    m_Script = text;
    return true;
}

bool TextAsset::SetScriptTextDefault(const EngineString& text)
{
    // Virtual call, so a subclass overriding only SetScriptText is reached from here too.
    return SetScriptText(text);
}

const EngineString& TextAsset::GetDefinedName() const
{
    // Created on the first call and never deleted, so the returned reference stays valid even
    // during static destruction at exit.
    static const EngineString* empty = new EngineString();
    return *empty;
}

#pragma once

// An asset that carries a text or an arbitrary byte string (its length is stored,
// so NUL bytes survive), with the path it was imported from. The base of MonoScript.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/EngineString.h"

class TextAsset : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(TextAsset, NamedObject, ClassID::TextAsset)
    ROVED_DECLARE_TRANSFER()
public:
    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    // Stores the text; answers true.
    virtual bool SetScriptText(const EngineString& text);
    // SetScriptText; classes that parse their text on assignment override it
    // and answer whether the text was usable.
    virtual bool SetScriptTextDefault(const EngineString& text);
    // The name the text defines: empty for a plain text asset.
    virtual const EngineString& GetDefinedName() const;

    const EngineString& GetScriptText() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& path) { m_PathName = path; }

protected:
    EngineString m_Script;
    EngineString m_PathName;
};

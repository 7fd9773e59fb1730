#pragma once

// Marot2D identifiers: one object per text and kind for the whole process, so
// identifiers of one kind are equal exactly when they are the same object and
// the runtime compares them by identity.

#include "Game/Marot2DCore/Marot2DCommon.h"

namespace Marot2D
{
// The interning shared by the four kinds: Id is the identifier class, whose
// table of texts lives in its static storage.
template <typename Id> Id* InternId(Dictionary<String*, Id*>*& table, String* text)
{
    if (text == nullptr)
        ri2var::RaiseNullReference();
    if (table == nullptr)
        table = ri2var::New<Dictionary<String*, Id*>>();
    Id* id = nullptr;
    if (table->TryGetValue(text, id))
        return id;
    id = ri2var::New<Id>();
    id->_id = text;
    table->Add(text, id);
    return id;
}

struct ParamID : System::Object
{
    String* _id;
    static inline Dictionary<String*, ParamID*>* s_Ids; // static storage: seen by the collector

    static ParamID* GetInstance(String* text) { return InternId(s_Ids, text); }
    String* ToString() { return _id; }
    static void Describe(ri2var::ClassBuilder<ParamID>& c);
};

struct PartsID : System::Object
{
    String* _id;
    static inline Dictionary<String*, PartsID*>* s_Ids;

    static PartsID* GetInstance(String* text) { return InternId(s_Ids, text); }
    String* ToString() { return _id; }
    static void Describe(ri2var::ClassBuilder<PartsID>& c);
};

struct DrawDataID : System::Object
{
    String* _id;
    static inline Dictionary<String*, DrawDataID*>* s_Ids;

    static DrawDataID* GetInstance(String* text) { return InternId(s_Ids, text); }
    String* ToString() { return _id; }
    static void Describe(ri2var::ClassBuilder<DrawDataID>& c);
};

struct DeformerID : System::Object
{
    String* _id;
    static inline Dictionary<String*, DeformerID*>* s_Ids;
    static inline DeformerID* s_Root;

    static DeformerID* GetInstance(String* text) { return InternId(s_Ids, text); }
    // The fixed identifier that stands for the model canvas (no parent deformer).
    static DeformerID* GetRootId();
    String* ToString() { return _id; }
    static void Describe(ri2var::ClassBuilder<DeformerID>& c);
};

// Whether a target identifier names a deformer rather than the canvas.
inline bool IsDeformerTarget(DeformerID* target)
{
    return target != nullptr && target != DeformerID::GetRootId();
}
} // namespace Marot2D

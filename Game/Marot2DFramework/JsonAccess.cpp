/*
 * Checked access to parsed JSON for the framework's loaders, turning absent or wrongly typed data
 * into managed exceptions at the point of reading. The calls are meant to nest, with the result of
 * one lookup passed straight to the next.
 */
#include "Game/Marot2DFramework/JsonAccess.h"

#include "External/ManagedRuntime/Encoding.h"

using namespace ri2var;

namespace Marot2D
{
Marot2DJsonValue* JsonRequired(Marot2DJsonValue* map, const char* key)
{
    if (map == nullptr || !map->IsMap())
        RaiseNullReference();
    return map->Get(Str(key));
}

Marot2DJsonValue* JsonOptional(Marot2DJsonValue* map, const char* key)
{
    Marot2DJsonValue* value = nullptr;
    // TryGetValue leaves null for a missing key, so the result can go straight to JsonFloat, which
    // then gives its default.
    if (map != nullptr && map->IsMap())
        map->_map->TryGetValue(Str(key), value);
    return value;
}

List<Marot2DJsonValue*>* JsonList(Marot2DJsonValue* value)
{
    if (value == nullptr)
        RaiseNullReference();
    if (!value->IsList())
        Throw<System::InvalidCastException>();
    // This is the value's own list, not a copy; changes to it change the JSON tree.
    return value->_list;
}

List<String*>* JsonKeys(Marot2DJsonValue* value)
{
    if (value == nullptr)
        RaiseNullReference();
    if (!value->IsMap())
        Throw<System::InvalidCastException>();
    return value->KeySet();
}

String* JsonText(Marot2DJsonValue* value)
{
    if (value == nullptr)
        RaiseNullReference();
    // Only containers are refused, so a number passes and comes back as its text.
    if (value->IsList() || value->IsMap())
        Throw<System::InvalidCastException>();
    return value->ToString();
}

float JsonFloat(Marot2DJsonValue* value, float defaultValue)
{
    return value == nullptr ? defaultValue : value->ToFloat(defaultValue);
}

Marot2DJsonValue* JsonParseRoot(String* text)
{
    Marot2DJsonValue* root = Marot2DJson::Parse(text);
    // Checked here once, so callers get a root that is not null, though it may still be something
    // other than a map.
    if (root == nullptr)
        RaiseNullReference();
    return root;
}

Marot2DJsonValue* JsonParseBytes(ri2var::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        RaiseNullReference();
    return JsonParseRoot(System::Text::Encoding::get_UTF8()->GetString(bytes));
}
} // namespace Marot2D

#pragma once

// A keyed item that takes rows with a key.

#include "Game/ADV/Asset/StringGridTables.h"

namespace AdvTests
{
// Keeps rows whose "Key" cell is not empty.
struct FakeKeyedItem : Zurad::StringGridKeyedItem
{
    bool ParseFromStringGridRow(Zurad::StringGridRow* row);
    static void Describe(ri2var::ClassBuilder<FakeKeyedItem>& c);
};
} // namespace AdvTests

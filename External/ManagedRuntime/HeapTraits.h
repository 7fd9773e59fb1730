#pragma once

namespace ri2var
{
// The collector never moves a live object: engine code may keep the address of a
// field inside a managed instance for as long as the instance lives.
inline constexpr bool kHeapNeverMovesObjects = true;
} // namespace ri2var

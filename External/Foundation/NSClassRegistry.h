#pragma once

#include <string_view>

// The classes of the platform's object runtime that code asks for by name: a class
// only newer systems have ("NSDataAsset" from iOS 9 on) is looked up before use.
// The stand-in knows the Foundation classes it has; a host (a test) can take one
// away to run as a system without it, and give it back.
struct NSClassRecord
{
    const char* name;
};

// The class of that name; null when the system has none.
const NSClassRecord* NSClassFromString(std::string_view name);
// Takes a known class away, or gives it back. Call while nothing looks classes up.
void SetNSClassAvailable(std::string_view name, bool available);

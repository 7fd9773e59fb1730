#pragma once

#include <string>
#include <string_view>
#include <vector>

// The classes of the platform's object runtime that code asks for by name: a class
// only newer systems have ("NSDataAsset" from iOS 9 on) is looked up before use,
// and the shell resolves some of its own classes by a configured name, so that a
// build can put a subclass or another implementation in their place. The stand-in
// knows the Foundation classes it has and the classes a host registers; a host (a
// test) can take one away to run as a system without it, and give it back.

// The root of the objects a class record can make.
class NSObject
{
public:
    virtual ~NSObject() = default;
};

struct NSClassRecord
{
    const char* name = nullptr;
    // Null only for the root class.
    const NSClassRecord* superclass = nullptr;
    // The protocols the class itself adopts (those of its superclasses count too).
    std::vector<std::string> protocols;
    // A new instance, owned by the caller; null for a class nothing makes by name.
    NSObject* (*alloc)() = nullptr;
};

// The class of that name; null when the system has none.
const NSClassRecord* NSClassFromString(std::string_view name);
// Adds a class (its name and protocol texts are copied); the record of a name
// already known stays and is returned.
const NSClassRecord* NSRegisterClass(const NSClassRecord& record);
// Takes a known class away, or gives it back. Call while nothing looks classes up.
void SetNSClassAvailable(std::string_view name, bool available);

// Whether the class is the other one or inherits from it (false when either is null).
bool NSClassIsSubclassOfClass(const NSClassRecord* cls, const NSClassRecord* other);
// Whether the class or one of its superclasses adopts the protocol (false for null).
bool NSClassConformsToProtocol(const NSClassRecord* cls, std::string_view protocol);

#pragma once

// The fixed block of up to ten arguments that engine code fills before invoking a
// managed method. Small values live inside the block; the invocation passes one
// pointer per argument: the address of the value, or the object, string, array or
// struct address itself.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class ScriptingArguments
{
public:
    static constexpr int kMaxArguments = 10;

    enum ArgumentType : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8,
        kIntPtr = 9,
    };

    ScriptingArguments();

    // Each adder writes the next slot. The block holds ten: an eleventh argument is
    // refused with an error log and the adder returns false, leaving the block as it was.
    bool AddBoolean(bool value);
    bool AddInt(int32_t value);
    bool AddFloat(float value);
    bool AddString(const char* utf8);
    bool AddObject(ScriptingObjectPtr object);
    // The caller's value is not copied: a change before the call is seen by the method.
    bool AddStruct(void* value);
    bool AddArray(ScriptingArrayPtr array);
    bool AddEnum(int32_t value);
    bool AddInt64(int64_t value);
    bool AddIntPtr(intptr_t value);

    int32_t GetCount() const { return count; }
    bool ParameterCountMatches(ScriptingMethodPtr method) const;
    // The method's parameter count; the argument count is lowered to it when larger.
    int32_t TrackMinParameterCount(ScriptingMethodPtr method);
    void** GetArgumentPointers() { return arguments; }
    int32_t GetType(int32_t index) const { return types[index]; }

    // The fields, in this order.
    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t types[kMaxArguments];
    int32_t count;

private:
    bool Reserve(int32_t type);
};

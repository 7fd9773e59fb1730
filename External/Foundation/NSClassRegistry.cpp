/*
 * Keeps one process-wide table of class records found by name, and answers inheritance and
 * protocol questions by walking superclass pointers. The table is built with its root classes on
 * first use; registering adds entries, and availability hides or shows an entry without removing
 * it. Lookups and changes hold the table's mutex, while the two walks read records without it and
 * so rely on a record staying unchanged once added.
 */
#include "External/Foundation/NSClassRegistry.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace
{
struct KnownClass
{
    std::string name;
    NSClassRecord record;
    bool available = true;
};

struct ClassTable
{
    std::mutex mutex;
    // A deque: records keep their address as classes are added.
    std::deque<KnownClass> classes;

    ClassTable()
    {
        const NSClassRecord* root = Add(NSClassRecord{"NSObject", nullptr, {}, nullptr});
        Add(NSClassRecord{"NSDataAsset", root, {}, nullptr});
        Add(NSClassRecord{"UILocalNotification", root, {}, nullptr});
    }

    // Under the mutex, or while the table is made.
    KnownClass* Find(std::string_view name)
    {
        for (KnownClass& known : classes)
            if (name == known.name)
                return &known;
        return nullptr;
    }

    const NSClassRecord* Add(const NSClassRecord& record)
    {
        // The first record of a name wins, also while that class is hidden: registering it again
        // does not bring it back.
        if (KnownClass* known = Find(record.name))
            return &known->record;
        KnownClass& known = classes.emplace_back();
        known.name = record.name;
        known.record = record;
        // Points the record at the table's own copy of the name, so the caller's text may go away
        // afterwards.
        known.record.name = known.name.c_str();
        return &known.record;
    }
};

ClassTable& Classes()
{
    static ClassTable table;
    return table;
}
} // namespace

const NSClassRecord* NSClassFromString(std::string_view name)
{
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const KnownClass* known = table.Find(name);
    return known != nullptr && known->available ? &known->record : nullptr;
}

const NSClassRecord* NSRegisterClass(const NSClassRecord& record)
{
    if (record.name == nullptr)
        return nullptr;
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Add(record);
}

void SetNSClassAvailable(std::string_view name, bool available)
{
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (KnownClass* known = table.Find(name))
        known->available = available;
}

bool NSClassIsSubclassOfClass(const NSClassRecord* cls, const NSClassRecord* other)
{
    if (other == nullptr)
        return false;
    // Classes are compared by address, so pass the records this registry returned, not copies of
    // them.
    for (; cls != nullptr; cls = cls->superclass)
        if (cls == other)
            return true;
    return false;
}

bool NSClassConformsToProtocol(const NSClassRecord* cls, std::string_view protocol)
{
    for (; cls != nullptr; cls = cls->superclass)
        if (std::find(cls->protocols.begin(), cls->protocols.end(), protocol) != cls->protocols.end())
            return true;
    return false;
}

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace ri2var
{
namespace
{
// Looked up by a view of the signature: a call is resolved on its first use,
// which may be a finalizer's on the collector's thread in any frame, and a
// lookup that copied the signature would take heap blocks there.
struct SignatureHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct InternalCallTable
{
    std::mutex mutex;
    std::unordered_map<std::string, const void*, SignatureHash, std::equal_to<>> functions;
};

InternalCallTable& Table()
{
    static InternalCallTable* table = new InternalCallTable;
    return *table;
}

// Filled by static initialisers, so reached through a function: the order of
// initialisation across files is not fixed.
struct CallsInUse
{
    std::mutex mutex;
    std::vector<const char*> signatures;
};

CallsInUse& InUse()
{
    static CallsInUse* calls = new CallsInUse;
    return *calls;
}

const void* Find(std::string_view name)
{
    InternalCallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.functions.find(name);
    return found != table.functions.end() ? found->second : nullptr;
}
} // namespace

bool ListInternalCallInUse(const char* signature)
{
    CallsInUse& calls = InUse();
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.signatures.push_back(signature);
    return true;
}

std::vector<const char*> InternalCallsInUse()
{
    CallsInUse& calls = InUse();
    std::lock_guard<std::mutex> lock(calls.mutex);
    return calls.signatures;
}

void AddInternalCall(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    InternalCallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.functions[name] = function;
}

const void* LookupInternalCall(const char* signature)
{
    if (signature == nullptr)
        return nullptr;
    const std::string_view name = signature;
    if (const void* function = Find(name))
        return function;
    const size_t parenthesis = name.find('(');
    if (parenthesis == std::string_view::npos)
        return nullptr;
    return Find(name.substr(0, parenthesis));
}

const void* ResolveInternalCall(const char* signature)
{
    if (const void* function = LookupInternalCall(signature))
        return function;
    Throw<System::MissingMethodException>(signature);
}

} // namespace ri2var

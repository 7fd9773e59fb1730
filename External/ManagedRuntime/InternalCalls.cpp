#include "External/ManagedRuntime/ClassLibrary.h"

#include <mutex>
#include <unordered_map>

namespace ri2var
{
namespace
{
struct InternalCallTable
{
    std::mutex mutex;
    std::unordered_map<std::string, const void*> functions;
};

InternalCallTable& Table()
{
    static InternalCallTable* table = new InternalCallTable;
    return *table;
}

const void* Find(const std::string& name)
{
    InternalCallTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.functions.find(name);
    return found != table.functions.end() ? found->second : nullptr;
}
} // namespace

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
    std::string name = signature;
    if (const void* function = Find(name))
        return function;
    size_t parenthesis = name.find('(');
    if (parenthesis == std::string::npos)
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

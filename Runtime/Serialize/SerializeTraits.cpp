#include "Runtime/Serialize/SerializeTraits.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <map>

namespace
{
std::atomic<const char*> gPPtrTypeStrings[ClassID::kClassIDCount];
Mutex gPPtrTypeStringMutex;
std::map<std::string, std::string>* gInternedPPtrTypeStrings;
} // namespace

const char* GetPPtrTypeString(int32_t classID)
{
    const bool cacheable = classID >= 0 && classID < ClassID::kClassIDCount;
    if (cacheable)
    {
        if (const char* cached = gPPtrTypeStrings[classID].load(std::memory_order_acquire))
            return cached;
    }

    const std::string className = Object::GetClassNameByClassID(classID);
    const std::string typeName = "PPtr<" + className + ">";
    MutexLock lock(gPPtrTypeStringMutex);
    if (gInternedPPtrTypeStrings == nullptr)
        gInternedPPtrTypeStrings = new std::map<std::string, std::string>(); // lives as long as the process
    const char* interned = gInternedPPtrTypeStrings->try_emplace(typeName, typeName).first->second.c_str();
    // Classes register before anything is serialized; a name asked for earlier is
    // not kept, so it cannot stay wrong.
    if (cacheable && !className.empty())
        gPPtrTypeStrings[classID].store(interned, std::memory_order_release);
    return interned;
}

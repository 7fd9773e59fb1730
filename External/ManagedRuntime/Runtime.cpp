/*
 * Brings the runtime up and down and keeps its process-wide state: registered assembly
 * definitions, loaded images, the root domain and each thread's record. A definition is first
 * registered, then turned into an image by running its description, which adds classes through
 * AssemblyBuilder; lookups by name then read the image's class map. Start-up loads the class
 * library before the registered assemblies. One mutex covers the lists, while the metadata lock
 * covers classes, and descriptions run with the mutex released.
 */
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/RuntimeInternal.h"

#include <mutex>
#include <pthread.h>

namespace ri2var
{
namespace
{
struct RuntimeState
{
    // Guards the definitions, the images and the running flag. It is not recursive, so code
    // holding it must not call LoadImage or IsRunning.
    std::mutex mutex;
    std::vector<const AssemblyDefinition*> definitions;
    std::vector<Image*> images; // loaded, corlib first
    std::vector<std::string> arguments;
    std::string configDirectory;
    std::string dataDirectory;
    Domain* domain = nullptr;
    Image* corlib = nullptr;
    bool running = false;
};

RuntimeState& State()
{
    // Created on first use and never destroyed, so it is usable from static initialisers and still
    // valid during static destruction.
    static RuntimeState* state = new RuntimeState; // lives for the process
    return *state;
}

std::string ClassKey(const char* nameSpace, const char* name)
{
    // The separator keeps pairs apart that would join alike: "AB" with "C" and "A" with "BC" give
    // different keys. A null namespace gives the same key as an empty one.
    std::string key = nameSpace != nullptr ? nameSpace : "";
    key += '\x1F';
    key += name != nullptr ? name : "";
    return key;
}

std::string AssemblyNameOf(const std::string& fileName)
{
    // "mscorlib.dll" has its last ".dll" at 8 and gives "mscorlib"; a name without one is kept
    // whole.
    size_t dot = fileName.rfind(".dll");
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// Builds the image of a definition; the caller holds no lock (descriptions may
// open other assemblies).
Image* LoadImage(const AssemblyDefinition& definition)
{
    auto* image = new Image;
    image->fileName = definition.fileName;
    image->assemblyName = AssemblyNameOf(image->fileName);
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (Image* existing : State().images)
        {
            if (existing->fileName == image->fileName)
            {
                delete image;
                return existing;
            }
        }
        // Listed before it is described, so that a description leading back to this assembly finds
        // this image instead of loading it again without end.
        State().images.push_back(image);
    }
    AssemblyBuilder builder(image);
    // Taken only after the state mutex is released. A description may take that mutex while this
    // lock is held, so taking the two in the opposite order elsewhere could deadlock.
    MetadataLock metadataLock;
    definition.describe(builder);
    return image;
}

thread_local RuntimeThread* tCurrentThread;
} // namespace

void SetArguments(int argc, const char* const* argv)
{
    State().arguments.clear();
    for (int i = 0; i < argc; ++i)
        State().arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

void SetConfigDirectory(const char* path)
{
    State().configDirectory = path != nullptr ? path : "";
}

void SetDataDirectory(const char* path)
{
    State().dataDirectory = path != nullptr ? path : "";
}

const std::string& GetConfigDirectory()
{
    return State().configDirectory;
}

const std::string& GetDataDirectory()
{
    return State().dataDirectory;
}

Domain* InitializeRootDomain(const char* domainName)
{
    RuntimeState& state = State();
    if (state.domain != nullptr)
        return state.domain;
    // The heap comes first because attaching the thread registers it with the collector. The class
    // library is loaded next, which puts it at the front of the image list.
    InitializeHeap();
    state.domain = new Domain{domainName != nullptr ? domainName : ""};
    ThreadAttach(state.domain);
    state.corlib = LoadImage(kCorlibAssembly);
    PreallocateExceptions();

    std::vector<const AssemblyDefinition*> definitions;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Copied because LoadImage takes the same mutex, and a description that registers another
        // assembly would change the list during the loop.
        definitions = state.definitions;
        state.running = true;
    }
    for (const AssemblyDefinition* definition : definitions)
        LoadImage(*definition);
    StartFinalizerThread(state.domain);
    return state.domain;
}

void Shutdown()
{
    if (!IsRunning())
        return;
    // Stopped before the mutex is taken: a finalizer that asks IsRunning would otherwise block
    // while this thread waits for it.
    StopFinalizerThread();
    std::lock_guard<std::mutex> lock(State().mutex);
    State().running = false;
}

bool IsRunning()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().running;
}

Domain* GetRootDomain()
{
    return State().domain;
}

void RegisterAssembly(const AssemblyDefinition& definition)
{
    bool loadNow;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (const AssemblyDefinition* existing : State().definitions)
        {
            if (std::string(existing->fileName) == definition.fileName)
                return;
        }
        // Only the address is kept, so the definition must outlive the runtime.
        State().definitions.push_back(&definition);
        loadNow = State().domain != nullptr;
    }
    if (loadNow)
        LoadImage(definition);
}

Image* OpenAssembly(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    const AssemblyDefinition* definition = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (Image* image : State().images)
        {
            if (image->fileName == fileName)
                return image;
        }
        for (const AssemblyDefinition* candidate : State().definitions)
        {
            if (std::string(candidate->fileName) == fileName)
                definition = candidate;
        }
        if (State().domain == nullptr)
            return nullptr;
    }
    // Two threads may both get here for one file name; LoadImage checks the list again under the
    // mutex, and the later one receives the image already listed.
    return definition != nullptr ? LoadImage(*definition) : nullptr;
}

Image* GetCorlibImage()
{
    return State().corlib;
}

std::vector<Image*> LoadedImages()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().images;
}

Class* ClassFromName(const Image* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    MetadataLock lock;
    auto found = image->classesByName.find(ClassKey(nameSpace, name));
    return found != image->classesByName.end() ? found->second : nullptr;
}

AssemblyBuilder& AssemblyBuilder::AddClass(Class* klass)
{
    // ClassFromName and AddClass take this lock again while AddGenericDefinition holds it, so it
    // has to be re-entrant.
    MetadataLock lock;
    if (klass->image == m_Image)
        return *this;
    klass->image = m_Image;
    for (Class* nested : klass->nestedTypes)
        nested->image = m_Image;
    // Nested classes receive the image but are not listed, so ClassFromName does not find them.
    if (klass->nestingClass == nullptr)
    {
        m_Image->classes.push_back(klass);
        m_Image->classesByName[ClassKey(klass->nameSpace.c_str(), klass->name.c_str())] = klass;
    }
    return *this;
}

namespace
{
// Instances described before the runtime started (ClassOf<List<T>>() needs no
// runtime) found no definition then: they take this one and its image, as
// those described later do, so that nothing tells them apart.
void AdoptEarlierInstances(Class* definition)
{
    for (Class* klass : SnapshotAllClasses())
    {
        // Instances that already have a definition keep it, even when the names match.
        if (klass->isGenericInstance && klass->genericDefinition == nullptr && klass->name == definition->name &&
            klass->nameSpace == definition->nameSpace)
        {
            klass->genericDefinition = definition;
            klass->image = definition->image;
        }
    }
}
} // namespace

Class* AssemblyBuilder::AddGenericDefinition(const char* nameSpace, const char* name, int32_t arity)
{
    MetadataLock lock;
    if (Class* existing = ClassFromName(m_Image, nameSpace, name))
        return existing;
    Class* klass = NewClass();
    klass->nameSpace = nameSpace;
    klass->name = name;
    klass->isGenericDefinition = true;
    klass->genericArity = arity;
    klass->parent = ClassOf<System::Object>();
    klass->instanceSize = kObjectHeaderSize;
    // The release store publishes the fields set above to a thread that reads the state with
    // acquire.
    klass->state.store(kClassDescribed, std::memory_order_release);
    // Sets the definition's image, which AdoptEarlierInstances then copies to the instances, so it
    // must run first.
    AddClass(klass);
    AdoptEarlierInstances(klass);
    return klass;
}

RuntimeThread* ThreadAttach(Domain*)
{
    if (tCurrentThread != nullptr)
        return tCurrentThread;
    auto* thread = new RuntimeThread;
    thread->threadID = uint64_t(pthread_self());
    thread->isMainThread = RegisterCurrentThreadWithCollector();
    tCurrentThread = thread;
    return thread;
}

void ThreadDetach(RuntimeThread* thread)
{
    if (thread == nullptr || thread != tCurrentThread)
        return;
    // The main thread stays registered with the collector, so attaching it again marks it as main
    // once more.
    if (!thread->isMainThread)
        UnregisterCurrentThreadFromCollector();
    tCurrentThread = nullptr;
    delete thread;
}

RuntimeThread* ThreadGetCurrent()
{
    return tCurrentThread;
}

} // namespace ri2var

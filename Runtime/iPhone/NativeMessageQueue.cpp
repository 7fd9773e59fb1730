/*
 * Collects messages for game objects from any thread and hands them to script receivers in the
 * order they were posted. Posting appends under a mutex; delivery walks the queue, finds each
 * object by path, converts the value to a managed object and sends it. Delivered entries are
 * removed at the end of the pass. Posts made by receivers join the back of the queue and can go
 * out in the same pass, up to a limit.
 */
#include "Runtime/iPhone/NativeMessageQueue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"

#include <utility>

namespace
{
constexpr int kMaxNestingDepth = 10;

ScriptingObjectPtr ConvertNested(const NativeMessageValue& value, int depth)
{
    // The outermost value has depth 0, so depths 0 to 10 are converted and anything at depth 11
    // becomes null. This bounds the recursion for deeply nested arrays.
    if (depth > kMaxNestingDepth)
        return nullptr;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    switch (value.kind)
    {
    case NativeMessageValue::kInteger:
        return ScriptingValueBox(classes.int32, &value.integer);
    case NativeMessageValue::kFloat:
        return ScriptingValueBox(classes.floatSingle, &value.real);
    case NativeMessageValue::kText:
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(value.text.data(), value.text.size()));
    case NativeMessageValue::kArray:
    {
        // An array of objects, so elements may mix kinds; numbers are boxed by the recursive call.
        ScriptingArrayPtr array = ScriptingArrayNew(classes.object, value.array.size());
        for (size_t i = 0; i < value.array.size(); ++i)
            ScriptingArraySetRef(array, i, ConvertNested(value.array[i], depth + 1));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

GameObject* FindActiveGameObject(const std::string& path)
{
    Transform* transform = FindGameObjectTransformByPath(path.c_str());
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}
} // namespace

void NativeMessageQueue::Post(NativeMessage message)
{
    MutexLock lock(m_Mutex);
    m_Messages.push_back(std::move(message));
}

size_t NativeMessageQueue::GetQueuedCount()
{
    MutexLock lock(m_Mutex);
    return m_Messages.size();
}

std::vector<NativeMessage> NativeMessageQueue::TakeQueued()
{
    MutexLock lock(m_Mutex);
    std::vector<NativeMessage> taken;
    // Swapping with an empty vector empties the queue without copying messages.
    taken.swap(m_Messages);
    return taken;
}

void NativeMessageQueue::Deliver()
{
    // Held for the whole pass (recursively, so receivers on this thread can post).
    MutexLock lock(m_Mutex);
    // Fixed before the first delivery. With 3 messages queued, the pass ends after 3 plus the
    // constant even if receivers keep posting, and the remainder waits for the next call.
    const size_t limit = m_Messages.size() + kMaxMessagesPostedDuringDelivery;
    size_t delivered = 0;
    // Uses an index and rereads the size each round, because a post by a receiver can reallocate
    // the vector and would invalidate an iterator.
    for (; delivered < m_Messages.size() && delivered < limit; ++delivered)
    {
        // Receivers may post and so move the queue: the message's own texts are
        // copied before they run.
        const std::string objectName = m_Messages[delivered].objectName;
        const std::string methodName = m_Messages[delivered].methodName;
        GameObject* gameObject = FindActiveGameObject(objectName);
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", objectName.c_str());
            // The loop still counts this message, so one for a missing object is dropped, not
            // retried.
            continue;
        }
        // Converted before the receiver runs, so the send holds no reference into the queue.
        ScriptingObjectPtr argument = ConvertMessageValue(m_Messages[delivered].value);
        if (!SendMessageToGameObject(gameObject, methodName.c_str(), argument))
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName.c_str(),
                         methodName.c_str());
    }
    // Erases just the delivered front; messages beyond the limit keep their order.
    m_Messages.erase(m_Messages.begin(), m_Messages.begin() + ptrdiff_t(delivered));
}

NativeMessageQueue& GetNativeMessageQueue()
{
    // Never destroyed: posts may come from threads that outlive the engine.
    static NativeMessageQueue* queue = new NativeMessageQueue();
    return *queue;
}

void PostNativeMessage(const char* objectName, const char* methodName, const char* message)
{
    // Null arguments become empty strings, since building a std::string from a null pointer is
    // undefined. The two numbers are not read for a text value.
    NativeMessage posted;
    posted.objectName = objectName != nullptr ? objectName : "";
    posted.methodName = methodName != nullptr ? methodName : "";
    posted.value.kind = NativeMessageValue::kText;
    posted.value.integer = -1;
    posted.value.real = -1.0f;
    posted.value.text = message != nullptr ? message : "";
    GetNativeMessageQueue().Post(std::move(posted));
}

void DeliverQueuedMessages(NativeMessageQueue& queue)
{
    queue.Deliver();
}

ScriptingObjectPtr ConvertMessageValue(const NativeMessageValue& value)
{
    // Starts the depth count that ConvertNested raises by one per array level.
    return ConvertNested(value, 0);
}

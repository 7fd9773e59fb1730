/*
 * Checks the queue that carries messages from native code to managed scripts by object name and
 * method name. Posting only stores a message; Deliver then looks up each object, converts the
 * value and calls the method. The fixture posts to a queue of its own and to two scripts whose
 * calls are recorded as text, such as "TakeString first", which is also the key a test uses to
 * hook a reaction to that call. One test goes through the process-wide queue instead, and the last
 * converts values without any queue.
 */
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/iPhone/NativeMessageQueue.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using BehaviourTests::LifecycleScript;

namespace
{
class NativeMessageQueueTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Alpha = &AddScript<LifecycleScript>(MakeObject("Alpha"));
        GameObject& parent = MakeObject("Parent");
        // Its place under Parent gives the tests a receiver that is found only by a path.
        m_Child = &AddScript<LifecycleScript>(MakeObject("Child", &T(parent)));
        // Drops what the scripts recorded while they were being added, so AllCalls holds only
        // calls made by the test.
        ClearCalls();
    }
    void TearDown() override
    {
        m_Queue.Deliver(); // nothing stays queued for the next test
        ScriptTest::TearDown();
    }

    void Post(const char* objectName, const char* methodName, const char* text)
    {
        NativeMessage message;
        message.objectName = objectName;
        message.methodName = methodName;
        message.value.kind = NativeMessageValue::kText;
        message.value.text = text != nullptr ? text : "";
        m_Queue.Post(message);
    }

    NativeMessageQueue m_Queue;
    MonoBehaviour* m_Alpha = nullptr;
    MonoBehaviour* m_Child = nullptr;
};
} // namespace

// The receiver's own message is posted while "second" is already waiting, so it goes behind it,
// yet the same Deliver still hands it over. A path is found with or without its leading slash.
TEST_F(NativeMessageQueueTest, MessagesArriveInPostingOrderAlsoThoseReceiversPost)
{
    On("TakeString first",
       [this](RovedEngine::Object*) { Post("Parent/Child", "TakeString", "posted by a receiver"); });
    Post("Alpha", "TakeString", "first");
    Post("/Parent/Child", "TakeString", "second");
    m_Queue.Deliver();
    EXPECT_EQ((std::vector<std::string>{"TakeString first", "TakeString second", "TakeString posted by a receiver"}),
              AllCalls());
    EXPECT_EQ(0u, m_Queue.GetQueuedCount());
}

TEST_F(NativeMessageQueueTest, MissingObjectsAndMethodsAreReportedAndTheMessageDropped)
{
    m_Child->GetGameObjectPtr()->SetActive(false);
    // Deactivating the object can itself be recorded as calls, which must not count as messages.
    ClearCalls();
    ConsoleCapture console;
    Post("Parent/Child", "TakeString", "to an inactive object");
    // The empty name leaves two spaces in the second report below.
    Post("", "TakeString", "to no name");
    Post("/Child", "TakeString", "a child is no root");
    Post("Alpha", "NoSuchMethod", "x");
    // Posted last, to show that four failures in a row do not stop the delivery.
    Post("Alpha", "TakeString", "still delivered");
    m_Queue.Deliver();
    EXPECT_EQ("SendMessage: object Parent/Child not found!\n"
              "SendMessage: object  not found!\n"
              "SendMessage: object /Child not found!\n"
              "SendMessage: object Alpha does not have receiver for function NoSuchMethod!\n",
              console.Text());
    EXPECT_EQ((std::vector<std::string>{"TakeString still delivered"}), AllCalls());
}

TEST_F(NativeMessageQueueTest, ThePlatformEntryPointTakesNullTextsAsEmpty)
{
    PostNativeMessage("Alpha", "TakeString", nullptr);
    DeliverQueuedMessages(GetNativeMessageQueue());
    // The method is still called, with an empty text; the space at the end is what separates the
    // name from it.
    EXPECT_EQ((std::vector<std::string>{"TakeString "}), AllCalls());
}

TEST_F(NativeMessageQueueTest, ReceiversAnsweringEachOtherCannotHoldTheFrame)
{
    On("TakeString ping", [this](RovedEngine::Object*) { Post("Alpha", "TakeString", "pong"); });
    On("TakeString pong", [this](RovedEngine::Object*) { Post("Alpha", "TakeString", "ping"); });
    Post("Alpha", "TakeString", "ping");
    m_Queue.Deliver();
    // The first ping was posted before the delivery and does not count against the limit. With a
    // limit of N, N answers follow it, and the next one stays queued.
    EXPECT_EQ(NativeMessageQueue::kMaxMessagesPostedDuringDelivery + 1, AllCalls().size());
    EXPECT_EQ(1u, m_Queue.GetQueuedCount()); // the next answer waits for the next frame
    // The message left over is delivered in TearDown; with the reactions still in place it would
    // start the exchange again.
    On("TakeString ping", nullptr);
    On("TakeString pong", nullptr);
}

TEST_F(NativeMessageQueueTest, ValuesBecomeBoxedNumbersStringsAndNestedObjectArrays)
{
    NativeMessageValue value;
    value.kind = NativeMessageValue::kArray;
    value.array.resize(4);
    value.array[0].kind = NativeMessageValue::kInteger;
    value.array[0].integer = 7;
    value.array[1].kind = NativeMessageValue::kFloat;
    value.array[1].real = 0.5f;
    value.array[2].kind = NativeMessageValue::kText;
    value.array[2].text = "text";
    // value.array[3] stays kNone: null.

    ScriptingObjectPtr converted = ConvertMessageValue(value);
    ASSERT_NE(nullptr, converted);
    auto* array = reinterpret_cast<ScriptingArrayPtr>(converted);
    ASSERT_EQ(4u, ScriptingArrayLength(array));
    EXPECT_EQ(7, *static_cast<int32_t*>(ScriptingValueUnbox(*ScriptingArrayRefAddress(array, 0))));
    EXPECT_EQ(0.5f, *static_cast<float*>(ScriptingValueUnbox(*ScriptingArrayRefAddress(array, 1))));
    // A string is an object already, so it is cast where the numbers are unboxed.
    EXPECT_EQ("text", ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(*ScriptingArrayRefAddress(array, 2))));
    EXPECT_EQ(nullptr, *ScriptingArrayRefAddress(array, 3));

    // Eleven levels of arrays around a number: the number is too deep and is null.
    NativeMessageValue nested;
    nested.kind = NativeMessageValue::kInteger;
    for (int level = 0; level < 11; ++level)
    {
        NativeMessageValue outer;
        outer.kind = NativeMessageValue::kArray;
        outer.array.push_back(nested);
        // Wraps from the inside out, so the last array made is the outermost.
        nested = outer;
    }
    ScriptingObjectPtr current = ConvertMessageValue(nested);
    // Ten steps down from the first array lead to the eleventh, the one that should have held the
    // number.
    for (int level = 0; level < 10; ++level)
        current = *ScriptingArrayRefAddress(reinterpret_cast<ScriptingArrayPtr>(current), 0);
    ASSERT_NE(nullptr, current); // the eleventh array is still made
    EXPECT_EQ(nullptr, *ScriptingArrayRefAddress(reinterpret_cast<ScriptingArrayPtr>(current), 0));
}

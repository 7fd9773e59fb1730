#pragma once

#include "External/Foundation/NSURLConnection.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct WebRequestRelease
{
    void operator()(RovedWebRequest* request) const { request->Release(); }
};
using WebRequestPtr = std::unique_ptr<RovedWebRequest, WebRequestRelease>;

// The module started with its job queue, a server per test, and transfer settings
// restored afterwards.
class WebRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void TearDown() override;

    // A request with a buffer for the body; the setup runs before it begins.
    WebRequestPtr Begin(const std::string& url, const std::function<void(RovedWebRequest&)>& setup = nullptr);
    WebRequestPtr Fetch(const std::string& url, const std::function<void(RovedWebRequest&)>& setup = nullptr);
    static std::string BodyOf(const RovedWebRequest& request);
    static void SetTimeout(double seconds);

    TestHttpServer m_Server;
};

double SecondsSince(std::chrono::steady_clock::time_point start);
// Polls the condition until it holds (true) or the generous limit passes (false):
// tests wait on what they can observe, never for a fixed time.
bool WaitFor(const std::function<bool()>& condition, double seconds = 30.0);

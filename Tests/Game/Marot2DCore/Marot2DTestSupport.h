#pragma once

// What the Marot2D core's tests share: the scripting runtime started once, the
// log captured per test with the process-wide draw-order range and clock reset,
// managed byte arrays, models loaded from graphs written in code, and small
// graphs to start from.

#include "Game/Marot2DCore/Model.h"
#include "Game/Marot2DCore/Motion.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tools/Marot2D/MocWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marot2DTests
{
using Marot2D::ByteArray;

ByteArray* Bytes(const std::vector<uint8_t>& bytes);
ByteArray* Bytes(const std::string& text);
System::String* S(const char* text);

// The model read from the bytes (the reader's exceptions pass through).
Marot2D::Marot2DRovedModel* Load(const std::vector<uint8_t>& bytes);
Marot2D::Marot2DRovedModel* Load(const marot2d::ModelShape& shape, int32_t version = 11);
// "Full.ClassName: message" of the managed exception the load raises, or "loaded".
std::string LoadFailure(const std::vector<uint8_t>& bytes);

// A square mesh of four points and two triangles at (x, y), size, with one keyform.
marot2d::MeshShape Square(const std::string& id, float x, float y, float size, int32_t texture = 0,
                         int32_t drawOrder = 500);
// One part holding the meshes (and deformers), a parameter "P" of range -1..1.
marot2d::ModelShape OnePart(std::vector<marot2d::MeshShape> meshes, std::vector<marot2d::DeformerShape> deformers = {});

// The Marot2D clock reads this while a test runs.
extern int64_t gClockMSec;

class Marot2DTest : public testing::Test, public ManagedObjectsInMembers
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Log records (any level) containing the text.
    size_t Logged(const std::string& text) const { return m_Log.CountContaining(text); }

    LogCapture m_Log;
};
} // namespace Marot2DTests

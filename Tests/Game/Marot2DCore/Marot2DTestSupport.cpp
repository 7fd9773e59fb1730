/*
 * Builds the inputs and the clean starting state that the Marot2D tests share. Shapes made by
 * Square and OnePart are written to bytes by WriteModel and read back through LoadModel, so a
 * model built in code takes the same reading path as raw bytes. The fixture resets the
 * process-wide draw order range and clock before each test, and the clock then follows gClockMSec,
 * which a test moves by hand.
 */
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"

#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"


namespace Marot2DTests
{
int64_t gClockMSec = 0;

namespace
{
int64_t TestClock()
{
    return gClockMSec;
}
} // namespace

ByteArray* Bytes(const std::vector<uint8_t>& bytes)
{
    return ri2var::NewArrayCopy(bytes.data(), bytes.size());
}

ByteArray* Bytes(const std::string& text)
{
    return Bytes(std::vector<uint8_t>(text.begin(), text.end()));
}

System::String* S(const char* text)
{
    return ri2var::StringNew(text);
}

Marot2D::Marot2DRovedModel* Load(const std::vector<uint8_t>& bytes)
{
    return Marot2D::Marot2DRovedModel::LoadModel(Bytes(bytes));
}

Marot2D::Marot2DRovedModel* Load(const marot2d::ModelShape& shape, int32_t version)
{
    marot2d::ModelWriteOptions options;
    options.version = version;
    return Load(marot2d::WriteModel(shape, options));
}

std::string LoadFailure(const std::vector<uint8_t>& bytes)
{
    std::string failure = ManagedExceptionOf([&] { Load(bytes); });
    // ManagedExceptionOf answers "no exception" when nothing was raised, and the callers expect
    // "loaded" for that.
    return failure == "no exception" ? "loaded" : failure;
}

marot2d::MeshShape Square(const std::string& id, float x, float y, float size, int32_t texture, int32_t drawOrder)
{
    marot2d::MeshShape mesh;
    mesh.id = id;
    mesh.texture = texture;
    mesh.pointCount = 4;
    // The two triangles share the diagonal between points 1 and 2, so together they cover the
    // square once.
    mesh.indices = {0, 1, 2, 1, 3, 2};
    // Points go row by row, as x, y pairs. Square at (10, 20) with size 5 gives 10,20, 15,20,
    // 10,25, 15,25. The uvs below follow the same point order.
    mesh.keyforms = {{x, y, x + size, y, x, y + size, x + size, y + size}};
    mesh.uvs = {0, 0, 1, 0, 0, 1, 1, 1};
    // One draw order and one opacity, to go with the single keyform.
    mesh.drawOrders = {drawOrder};
    mesh.opacities = {1.0f};
    return mesh;
}

marot2d::ModelShape OnePart(std::vector<marot2d::MeshShape> meshes, std::vector<marot2d::DeformerShape> deformers)
{
    marot2d::ModelShape model;
    model.params = {{"P", -1, 1, 0}};
    marot2d::PartShape part;
    part.id = "Part";
    part.meshes = std::move(meshes);
    part.deformers = std::move(deformers);
    model.parts = {part};
    return model;
}

void Marot2DTest::SetUpTestSuite()
{
    StartScriptingRuntimeForTests();
    ri2var::RegisterAssembly(Marot2D::kMarot2DAssembly);
}

void Marot2DTest::SetUp()
{
    using Marot2D::DrawDataBase;
    // Minimum and maximum both start at the default, so orders met in an earlier test cannot widen
    // the range of this one.
    DrawDataBase::s_TotalMinOrder = DrawDataBase::kDefaultDrawOrder;
    DrawDataBase::s_TotalMaxOrder = DrawDataBase::kDefaultDrawOrder;
    gClockMSec = 0;
    Marot2D::Marot2DClock::SetTimeSource(ri2var::MakeDelegate<Marot2D::Marot2DTimeSource, &TestClock>());
    Marot2D::Marot2DLibrary::GetError();
    // Without the engine's texture classes there is no render texture to probe;
    // the drawing tests turn the probe back on.
    Marot2D::ClipManager::s_CheckRenderTextureSupport = false;
}

void Marot2DTest::TearDown()
{
    // Detaches the test clock, so that code running after the test no longer reads gClockMSec.
    Marot2D::Marot2DClock::SetTimeSource(nullptr);
}
} // namespace Marot2DTests

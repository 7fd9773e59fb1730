// The model file's container and encodings as the reader takes them, and what it
// refuses: lengths past the data, short reads, deep nesting, shapes whose
// indices or keyforms do not fit, parameter ranges and pivots that are no
// numbers, and draw orders beyond the accepted range; affine transforms
// classified by what they do.

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DCore/DrawData.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <cstring>
#include <limits>

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// Whole files go through the inherited Load and LoadFailure; the two helpers here serve tests that
// start one level lower, at a single value or number.
class MocReaderTest : public Marot2DTest
{
protected:
    // The bytes carry no magic and no version, so the first of them is already the first thing the
    // test reads. Each call makes a new reader with an empty table of earlier values and no bits
    // left over.
    static MocReader* ReaderOver(const std::vector<uint8_t>& bytes)
    {
        return ri2var::New<MocReader>(ri2var::New<System::IO::MemoryStream>(Bytes(bytes)));
    }
    // Drops the four header bytes, 'm', 'o', 'c' and the version, so that what the writer produced
    // can go to ReaderOver. The writer must already hold its header, or the range would begin past
    // its end.
    static std::vector<uint8_t> Body(const marot2d::MocWriter& writer)
    {
        return std::vector<uint8_t>(writer.Bytes().begin() + 4, writer.Bytes().end());
    }
};

// The part also brings a parameter "P", the first in the model's list, which the identifier test
// below relies on.
marot2d::ModelShape TwoSquares()
{
    return OnePart({Square("A", 0, 0, 10), Square("B", 20, 0, 10)});
}
} // namespace

TEST_F(MocReaderTest, TheEndMarkerCountsFromVersion8AndNewerVersionsAreRefusedUnread)
{
    struct Case
    {
        int32_t version;
        std::vector<uint8_t> afterRoot;
        int32_t errorFlags;
    };
    // From version 8 on, four bytes of 0x88 must follow the root. One differing bit in the last of
    // them is enough to fail, while the extra 7 after a complete marker is not looked at.
    const Case cases[] = {
        {7, {1, 2, 3, 4, 5}, 0}, // nothing is checked after the root
        {8, {0x88, 0x88, 0x88, 0x88}, 0},
        {8, {0x88, 0x88, 0x88, 0x89}, Marot2DModelBase::kErrorEndMarkerMissing},
        {11, {0x88, 0x88, 0x88, 0x88, 7}, 0},
    };
    for (const Case& c : cases)
    {
        // Logged counts over the whole log, so the line from the case without a marker would
        // otherwise still be counted in the version 11 case, which expects none.
        m_Log.Clear();
        marot2d::ModelWriteOptions options;
        options.version = c.version;
        options.afterRoot = c.afterRoot;
        Marot2DRovedModel* model = Load(marot2d::WriteModel(TwoSquares(), options));
        EXPECT_EQ(model->get_ErrorFlags(), c.errorFlags) << "version " << c.version;
        // The root was read in full before the marker is reached, yet a missing marker leaves the
        // model without it: a caller sees either a complete root or an error flag.
        EXPECT_EQ(model->get_ModelRoot() != nullptr, c.errorFlags == 0) << "version " << c.version;
        EXPECT_EQ(Logged("end marker is missing"), c.errorFlags != 0 ? 1u : 0u);
    }

    // Version 12: flag 2, one log line with both versions, and the bytes after
    // the version byte (not a model at all) are never read.
    Marot2DRovedModel* model = Load(std::vector<uint8_t>{'m', 'o', 'c', 12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // A version that is too new is reported by a flag on a model that still exists. A wrong magic,
    // at the end of this test, throws instead.
    EXPECT_EQ(model->get_ErrorFlags(), Marot2DModelBase::kErrorVersionTooNew);
    EXPECT_EQ(model->get_ModelRoot(), nullptr);
    EXPECT_EQ(model->get_CanvasWidth(), 0.0f);
    EXPECT_EQ(Logged("format version 12 is newer than the supported 11"), 1u);
    model->Update(); // a model without data changes nothing
    EXPECT_EQ(LoadFailure({'m', 'o', 'x', 7}), "System.Exception: " + std::string(Vocabulary::kWrongMagic));
}

TEST_F(MocReaderTest, VariableLengthNumbersTakeOneToFourBytes)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        int32_t value; // -1: the format error
    };
    // Each byte gives seven bits, the highest group first, and its top bit says that another byte
    // follows. So 0x82 0x80 0x01 is 2 * 16384 + 0 * 128 + 1 = 32769, and four bytes reach at most
    // 2^28 - 1. In the last case the fourth byte still asks for more, which is the error whatever
    // the fifth holds.
    const Case cases[] = {
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0x82, 0x80, 0x01}, 32769},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 268435455},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x00}, -1},
    };
    for (const Case& c : cases)
    {
        MocReader* reader = ReaderOver(c.bytes);
        if (c.value >= 0)
            EXPECT_EQ(reader->ReadNum(), c.value);
        else
            EXPECT_EQ(ManagedExceptionOf([&] { reader->ReadNum(); }),
                      "System.Exception: " + std::string(Vocabulary::kNumberTooLong));
    }
}

TEST_F(MocReaderTest, BackReferencesNameCompletedValuesOnly)
{
    // The null takes index 0 of the table and the string index 1. The two back references that
    // follow must not add entries of their own, or index 2 would exist and the last read would
    // succeed.
    marot2d::MocWriter writer(11);
    writer.Null();
    writer.String("text");
    writer.BackReference(1);
    writer.BackReference(0);
    writer.BackReference(2); // the table holds two values
    MocReader* reader = ReaderOver(Body(writer));
    EXPECT_EQ(reader->ReadObject(), nullptr);
    // Kept so that the next read can be compared by address: a back reference gives the object
    // itself, so a change made through one reference shows through the other.
    System::Object* text = reader->ReadObject();
    EXPECT_EQ(reader->ReadObject(), text) << "the same object, not a copy";
    EXPECT_EQ(reader->ReadObject(), nullptr) << "index 0 is the null read first";
    EXPECT_EQ(ManagedExceptionOf([&] { reader->ReadObject(); }),
              "System.Exception: " + std::string(Vocabulary::kBadBackReference));
}

TEST_F(MocReaderTest, UnknownAndRefusedClassNumbers)
{
    // An unknown class logs once and reads as null; the reader goes on at the next byte.
    MocReader* reader = ReaderOver({71, 0x01, 0x01, 'x'});
    EXPECT_EQ(reader->ReadObject(), nullptr);
    EXPECT_EQ(Logged("unknown class number 71"), 1u);
    // The 1 after the unknown 71 is the class number of a string and the next 1 its length.
    // Reading "x" here shows that the unknown class consumed nothing beyond its own number.
    EXPECT_EQ(Utf8(ri2var::Cast<System::String>(reader->ReadObject())), "x");
    // These numbers throw instead of reading as null. Each reader holds the class number alone,
    // and the text searched for is not part of "System.IO.EndOfStreamException", so merely running
    // out of data would not pass.
    for (uint8_t refused : {2, 9, 18, 20, 23, 24, 28, 29, 40, 47})
        EXPECT_NE(ManagedExceptionOf([&] { ReaderOver({refused})->ReadObject(); }).find("System.Exception"),
                  std::string::npos)
            << int(refused);
}

TEST_F(MocReaderTest, IdentifiersAreOneObjectPerTextAcrossFiles)
{
    Marot2DRovedModel* first = Load(TwoSquares());
    Marot2DRovedModel* second = Load(TwoSquares());
    // Both files are loaded separately, so the two definitions are different objects; only the
    // identifier they point to is shared.
    ParamDef* a = first->get_ModelRoot()->_paramDefSet->_paramDefs->Data()[0];
    ParamDef* b = second->get_ModelRoot()->_paramDefSet->_paramDefs->Data()[0];
    // The comparison is by address. One object per text is what allows identifiers to be compared
    // as pointers elsewhere, as the clip lists do.
    EXPECT_EQ(a->_paramId, b->_paramId);
    EXPECT_EQ(a->_paramId, ParamID::GetInstance(S("P")));
    EXPECT_NE(reinterpret_cast<System::Object*>(ParamID::GetInstance(S("P"))),
              reinterpret_cast<System::Object*>(PartsID::GetInstance(S("P"))))
        << "each kind has its own table";
}

TEST_F(MocReaderTest, BitsComeMostSignificantFirstAndOtherReadsStartAFreshByte)
{
    // 1010 0000, then 1.0f.
    MocReader* reader = ReaderOver({0xA0, 0x3F, 0x80, 0x00, 0x00, 0xFF});
    // Three bits of 0xA0 are taken: 1, 0, 1. The float then drops the five bits left and starts at
    // 0x3F, where 3F 80 00 00 is 1.0f with the most significant byte first.
    EXPECT_TRUE(reader->ReadBit());
    EXPECT_FALSE(reader->ReadBit());
    EXPECT_TRUE(reader->ReadBit());
    EXPECT_EQ(reader->ReadFloat(), 1.0f);
    // The bits left in 0xA0 are zeros, so going back to them after the float would fail at once.
    // The eight ones can come only from the final 0xFF, and a ninth bit needs a byte that is not
    // there.
    for (int32_t bit = 0; bit < 8; ++bit)
        EXPECT_TRUE(reader->ReadBit());
    EXPECT_NE(ManagedExceptionOf([&] { reader->ReadBit(); }).find("EndOfStreamException"), std::string::npos);
}

TEST_F(MocReaderTest, LengthsAreCheckedAgainstTheBytesLeftAndShortReadsEndTheData)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* failure;
    };
    // In the first case 0x8F 0xFF 'a' is all length: 15 * 16384 + 127 * 128 + 97 = 262113, with
    // one byte left. The float array claims about a gigabyte with four bytes left. "runs past"
    // shows that the length itself was refused before the elements ran out. The int32 and the
    // double have a fixed width and no length to compare, so they end as short reads.
    const Case cases[] = {
        {"a string longer than the data", {1, 0x8F, 0xFF, 'a', 'b'}, "runs past"},
        {"a float array of 2^28 - 1 elements", {27, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, "runs past"},
        {"a list of 2^28 - 1 values", {15, 0xFF, 0xFF, 0xFF, 0x7F, 0}, "runs past"},
        {"an int32 cut short", {10, 0x00, 0x01}, "EndOfStreamException"},
        {"a double cut short", {13, 0x3F, 0xF0, 0, 0}, "EndOfStreamException"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ManagedExceptionOf([&] { ReaderOver(c.bytes)->ReadObject(); }).find(c.failure), std::string::npos)
            << c.what;
}

TEST_F(MocReaderTest, DeepNestingIsAFormatErrorNotAStackOverflow)
{
    std::vector<uint8_t> bytes;
    // Every pair is a list (15) holding one value, which is the next list. Each length of 1 fits
    // the bytes that follow, so the length check lets them all pass and only the limit of 256
    // levels stops the reader.
    for (int32_t depth = 0; depth < 100000; ++depth)
        bytes.insert(bytes.end(), {15, 1});
    bytes.push_back(0);
    EXPECT_EQ(ManagedExceptionOf([&] { ReaderOver(bytes)->ReadObject(); }),
              "System.Exception: Marot2D model: values nested deeper than 256");
}

TEST_F(MocReaderTest, ShapesWhoseIndicesOrKeyformsDoNotFitFailTheLoad)
{
    struct Case
    {
        const char* what;
        // A lambda without captures converts to this plain function pointer. Each one spoils a
        // mesh that would otherwise load, so the failure can be traced to that one change.
        void (*damage)(marot2d::MeshShape&);
        const char* failure;
    };
    // Four points allow the indices 0 to 3, so 4 is the first one too high. Four points also need
    // eight floats in a keyform, and resizing to six leaves only three points.
    const Case cases[] = {
        {"an index equal to the point count", [](marot2d::MeshShape& m) { m.indices[5] = 4; }, "outside its 4 points"},
        {"a negative index", [](marot2d::MeshShape& m) { m.indices[0] = -1; }, "outside its 4 points"},
        {"fewer keyforms than pivot combinations",
         [](marot2d::MeshShape& m)
         {
             // Two pivots ask for two keyforms. Draw orders and opacities are doubled as well, so
             // that the single keyform left in the mesh is the only thing missing.
             m.pivots = {{"P", {-1, 1}}};
             m.drawOrders = {500, 500};
             m.opacities = {1, 1};
         },
         "fewer keyform values"},
        {"a keyform shorter than the points", [](marot2d::MeshShape& m) { m.keyforms[0].resize(6); },
         "fewer keyform values"},
        {"a pivot count beyond its values",
         [](marot2d::MeshShape& m) {
             // An axis without any pivot value gets a message of its own instead of passing as an
             // axis with nothing to choose.
             m.pivots = {{"P", {}}};
         },
         "pivot count its values cannot hold"},
    };
    for (const Case& c : cases)
    {
        // Built anew for every case, since the damage changes the mesh in place.
        marot2d::MeshShape mesh = Square("M", 0, 0, 1);
        c.damage(mesh);
        const std::string failure = LoadFailure(marot2d::WriteModel(OnePart({mesh})));
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.what << ": " << failure;
    }
}

// Every value set to a parameter is clamped to its range and the pivot search
// walks the pivots upwards: a range or pivot that is no number, or out of order,
// fails the load instead of making every value one.
TEST_F(MocReaderTest, ParameterRangesAndPivotsThatAreNoNumbersOrOutOfOrderFailTheLoad)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        marot2d::ParamShape param;
        std::vector<float> pivots;
        const char* failure;
    };
    // Comparisons with NaN are false, so a test for minimum above maximum lets a maximum of NaN
    // through, and a test for descending pivots lets {-1, NaN} through. That is why values that
    // are no numbers have messages apart from those for wrong order.
    const Case cases[] = {
        {"a maximum that is NaN", {"P", -1, nan, 0}, {-1, 1}, "parameter P has a minimum, maximum or default"},
        {"a minimum that is -infinity", {"P", -infinity, 1, 0}, {-1, 1}, "parameter P has a minimum, maximum"},
        {"a default that is NaN", {"P", -1, 1, nan}, {-1, 1}, "parameter P has a minimum, maximum"},
        {"a minimum above the maximum", {"P", 2, 1, 1}, {-1, 1}, "a minimum above its maximum"},
        {"a pivot that is NaN", {"P", -1, 1, 0}, {-1, nan}, "parameter P has pivot values that are not numbers"},
        {"pivots going down", {"P", -1, 1, 0}, {1, -1}, "not in ascending order"},
    };
    for (const Case& c : cases)
    {
        marot2d::MeshShape mesh = Square("M", 0, 0, 1);
        // Two pivots need two draw orders, two opacities and two keyforms. With all of them
        // present, the parameter or its pivots are the only possible reason for the failure.
        mesh.pivots = {{"P", c.pivots}};
        mesh.drawOrders = {500, 500};
        mesh.opacities = {1, 1};
        // The list copies the first keyform twice before the assignment replaces the vector it
        // came from.
        mesh.keyforms = {mesh.keyforms[0], mesh.keyforms[0]};
        marot2d::ModelShape model = OnePart({mesh});
        // Replaces the part's own "P" instead of adding a second one, so the mesh's pivots refer
        // to the range of this case.
        model.params = {c.param};
        const std::string failure = LoadFailure(marot2d::WriteModel(model));
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.what << ": " << failure;
    }
    // The same shapes with a sound parameter load.
    marot2d::MeshShape mesh = Square("M", 0, 0, 1);
    mesh.pivots = {{"P", {-1, 1}}};
    mesh.drawOrders = {500, 500};
    mesh.opacities = {1, 1};
    mesh.keyforms = {mesh.keyforms[0], mesh.keyforms[0]};
    marot2d::ModelShape model = OnePart({mesh});
    model.params = {{"P", -1, 1, 0}};
    // Without this check the refusals above could just as well come from the mesh with two
    // keyforms. LoadFailure answers "loaded" when nothing was thrown.
    EXPECT_EQ(LoadFailure(marot2d::WriteModel(model)), "loaded");
}

TEST_F(MocReaderTest, ANullParameterDeformerOrDrawableInTheListsFailsTheLoad)
{
    // A default-constructed shape stands for a null entry in the written list. Each model holds
    // just one, beside sound entries, so the three lists are tested apart.
    marot2d::ModelShape nullDeformer = OnePart({Square("M", 0, 0, 1)}, {marot2d::DeformerShape{}});
    marot2d::ModelShape nullMesh = OnePart({Square("M", 0, 0, 1), marot2d::MeshShape{}});
    marot2d::ModelShape nullParam = OnePart({Square("M", 0, 0, 1)});
    nullParam.params.push_back(marot2d::ParamShape{});
    // The load must end in the managed NullReferenceException, which the caller can catch, and not
    // go on with a hole in the list.
    for (const marot2d::ModelShape* model : {&nullDeformer, &nullMesh, &nullParam})
        EXPECT_NE(LoadFailure(marot2d::WriteModel(*model)).find("NullReference"), std::string::npos);
}

TEST_F(MocReaderTest, DrawOrdersBeyondTheLimitFailAndOnlyLoadedModelsWidenTheRange)
{
    // The last argument is the draw order. The limits themselves are accepted: 100001 is refused
    // here, while -100000 loads below.
    marot2d::MeshShape far = Square("Far", 0, 0, 1, 0, 100001);
    EXPECT_NE(LoadFailure(marot2d::WriteModel(OnePart({far}))).find("lies outside -100000..100000"), std::string::npos);

    // A model refused for its end marker leaves the range alone.
    marot2d::ModelWriteOptions missingMarker;
    missingMarker.afterRoot = std::vector<uint8_t>{0, 0, 0, 0};
    Load(marot2d::WriteModel(OnePart({Square("Low", 0, 0, 1, 0, -100000)}), missingMarker));
    // The refused file held -100000, yet the minimum is still 500: the range widens only once the
    // end marker has been accepted.
    EXPECT_EQ(DrawDataBase::GetTotalMinOrder(), 500);
    Load(OnePart({Square("Low", 0, 0, 1, 0, -100000)}));
    EXPECT_EQ(DrawDataBase::GetTotalMinOrder(), -100000);
}

TEST_F(MocReaderTest, AnAffineTransformIsClassifiedByTranslationScalingAndShear)
{
    struct Case
    {
        float m[6]; // m00, m10, m01, m11, m02, m12 as the file holds them
        int32_t kind;
        int32_t type;
    };
    // The kind is a sum: 1 for translation, 2 for scaling, 4 for shear. A quarter turn has zeros
    // on its diagonal and is 4 alone, but ones on the diagonal beside a shear count as scaling, so
    // {1, 0.5, 0, 1} gives 6. The type is 0 for the identity, 1 for a pure translation and -1 for
    // the rest.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0, 0},  {{1, 0, 0, 1, 3, 0}, 1, 1}, {{2, 0, 0, 1, 0, 0}, 2, -1},
        {{2, 0, 0, 2, 0, 4}, 3, -1}, {{0, 1, -1, 0, 0, 0}, 4, -1}, {{0, 1, -1, 0, 1, 1}, 5, -1},
        {{1, 0.5f, 0, 1, 0, 0}, 6, -1}, {{1, 0, 0.5f, 1, 2, 0}, 7, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes{17};
        for (float value : c.m)
        {
            // The file holds the six numbers as doubles after the class number 17, so each float
            // is widened before its bytes are taken.
            const double wide = value;
            uint64_t bits;
            std::memcpy(&bits, &wide, 8);
            // Most significant byte first: 1.0 has the bits 3FF0000000000000 and goes out as 3F,
            // F0 and six zeros.
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes.push_back(uint8_t(bits >> shift));
        }
        auto* transform = ri2var::Cast<AffineTransform2D>(ReaderOver(bytes)->ReadObject());
        ASSERT_NE(transform, nullptr);
        // m02 is the fifth number, not the third. In the case {1, 0, 0, 1, 3, 0} a reader that
        // took the matrix row by row would find 0 here instead of 3.
        EXPECT_FLOAT_EQ(transform->m02, c.m[4]) << "read in the file's order";
        EXPECT_EQ(transform->_kind, c.kind) << c.kind;
        EXPECT_EQ(transform->_type, c.type) << c.kind;
    }
}

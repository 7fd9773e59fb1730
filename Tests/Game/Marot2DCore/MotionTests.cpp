// Motions: the byte-level number reader, the fade curve, motion files as the
// parser reads them, a track's values played into parameters, and the queue's
// fades and endings on the test clock.

#include "Game/Marot2DCore/Motion.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// Motions are written as text in the tests and played on gClockMSec, so every fade and end can be
// worked out in milliseconds.
class MotionTest : public Marot2DTest
{
protected:
    Marot2DMotionFile* Motion(const std::string& text) { return Marot2DMotionFile::Load(Bytes(text)); }

    // A model with a parameter "P" of the range.
    Marot2DModelBase* ModelWithP(float minimum, float maximum)
    {
        // "P" starts at 0. The width of its range matters beyond clamping, because tracks judge
        // jumps against it.
        Marot2DModelBase* model = ri2var::New<Marot2DModelBase>();
        model->get_ModelContext()->AddFloatParam(ParamID::GetInstance(S("P")), 0.0f, minimum, maximum);
        return model;
    }
};
} // namespace

TEST_F(MotionTest, NumbersAreReadFromTheBytesUpToTheFirstOtherByte)
{
    struct Case
    {
        const char* text;
        int32_t end;
        double value;
        int32_t stop;
    };
    // The stop is the index of the first byte that is no longer part of the number: the 'x' at 4,
    // the second dot at 2, the comma at 1. A list of values can go on from there. A lone sign
    // counts as 0 but is still consumed.
    const Case cases[] = {
        {"12.5x", 5, 12.5, 4}, {"-.25", 4, -0.25, 4}, {"3..4", 4, 3.0, 2}, {"-", 1, 0.0, 1}, {"7,8", 3, 7.0, 1},
    };
    for (const Case& c : cases)
    {
        // An array of one element serves as the second result and receives the stop.
        IntArray* out = ri2var::NewArray<int32_t>(1);
        EXPECT_DOUBLE_EQ(Marot2DText::ParseNumber(Bytes(std::string(c.text)), c.end, 0, out), c.value) << c.text;
        EXPECT_EQ(out->Data()[0], c.stop) << c.text;
    }
    EXPECT_FALSE(Marot2DText::StartsWith(Bytes(std::string("abcde")), 0, S("abcde")))
        << "the text must end before the last byte";
    EXPECT_TRUE(Marot2DText::StartsWith(Bytes(std::string("abcde")), 0, S("abcd")));
    // The curve is 0.5 - 0.5 * cos(pi * x): at 0.25 that is 0.5 - 0.3536 = 0.1464. Outside 0..1 it
    // holds the value of the nearer end.
    EXPECT_NEAR(Marot2DMath::FadeCurve(0.25f), 0.1464466f, 1e-6f);
    EXPECT_EQ(Marot2DMath::FadeCurve(-1.0f), 0.0f);
    EXPECT_EQ(Marot2DMath::FadeCurve(0.5f), 0.5f);
    EXPECT_EQ(Marot2DMath::FadeCurve(2.0f), 1.0f);
}

TEST_F(MotionTest, SettingLinesAcceptOnlyValuesInRange)
{
    struct Case
    {
        const char* settings;
        float fps;
        int32_t fadeIn;
        int32_t fadeOut;
    };
    // A refused setting keeps the default of 30 frames or 1000 ms instead of moving to the nearest
    // limit: 121 gives 30, not 120. A fade of 0 is accepted, a negative one is not. 2147483647
    // would fit an int32, but as a float it becomes 2147483648 and so goes the same way as the
    // larger number.
    const Case cases[] = {
        {"$fps=4\n", 30, 1000, 1000},
        {"$fps=121\n", 30, 1000, 1000},
        {"$fps=120\n", 120, 1000, 1000},
        {"$fadein=0\n$fadeout=250\n", 30, 0, 250},
        {"$fadein=-5\n", 30, 1000, 1000},
        {"$fadein=abc\n$fps\n$other=3\n", 30, 1000, 1000},
        // Times beyond the int32 range truncate as the processor does, to the integer indefinite.
        {"$fadein=211111111111111111100\n$fadeout=2147483647\n", 30, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        // The added track line gives each file something to play, with the settings as the only
        // difference.
        Marot2DMotionFile* motion = Motion(std::string(c.settings) + "P=0,1\n");
        EXPECT_EQ(motion->GetFps(), c.fps) << c.settings;
        EXPECT_EQ(motion->GetFadeIn(), c.fadeIn) << c.settings;
        EXPECT_EQ(motion->GetFadeOut(), c.fadeOut) << c.settings;
    }
    Marot2DMotionFile* timed = Motion("$fps=15\nP=" + std::string("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") + "\n");
    EXPECT_EQ(timed->GetFrameCount(), 16);
    // 16 frames at 15 a second last 1066.67 ms; the fraction is cut off.
    EXPECT_EQ(timed->GetDurationMSec(), 1066);
}

TEST_F(MotionTest, TrackLinesKeepTheirKeyWholeAndLineEndsCountOneEach)
{
    // Spaces before a key are skipped but the one before '=' stays, hence "A ". A lone \r ends a
    // line as well, and \r\n gives an empty line in between, which does no harm. A line without
    // '=' is passed over.
    Marot2DMotionFile* motion = Motion("# a comment line\r\n"
                                       "  A =1,2\r\n"
                                       "VISIBLE:Eye=1\r"
                                       "LAYOUT:X=3\n"
                                       "LAYOUT:ANCHOR_Y=4\n"
                                       "LAYOUT:Other=5\n"
                                       "Bad=1,2,x,4\n"
                                       "Empty=\n"
                                       "$fadein:A=300\n"
                                       "no equals here\n");
    std::vector<std::pair<std::string, int32_t>> tracks;
    for (Marot2DMotionTrack* track : *motion->_tracks)
        tracks.emplace_back(Utf8(track->_paramIdStr), track->_values->get_Length());
    // VISIBLE: stays part of the name, while LAYOUT: is taken off. "Bad" keeps the two values read
    // before the x, and the 4 after it is lost.
    EXPECT_EQ(tracks, (std::vector<std::pair<std::string, int32_t>>{
                          {"A ", 2}, {"VISIBLE:Eye", 1}, {"X", 1}, {"ANCHOR_Y", 1}, {"Other", 1}, {"Bad", 2}}));
    std::vector<int32_t> kinds;
    for (Marot2DMotionTrack* track : *motion->_tracks)
        kinds.push_back(track->_kind);
    // LAYOUT:Other has no layout kind of its own and ends as an ordinary track of kind 0.
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 100, 103, 0, 0}));
    EXPECT_EQ(motion->_tracks->get_Item(0)->_fadeInMsec, -1) << "the setting names \"A\", the track \"A \"";
    EXPECT_EQ(Logged("track Bad has a value that is not a number"), 1u);
    EXPECT_EQ(Logged("track Empty has no values and is left out"), 1u);

    // Track fades are matched to tracks by name. Unlike the motion's own $fadein, a negative track
    // fade is not refused: the value for B is stored as INT32_MIN. A track without a fade holds
    // -1.
    Marot2DMotionFile* faded = Motion("A=1\nB=1\n$fadein:A=300\n$fadeout:A=40\n$fadein:B=-99999999999\n");
    EXPECT_EQ(faded->_tracks->get_Item(0)->_fadeInMsec, 300);
    EXPECT_EQ(faded->_tracks->get_Item(0)->_fadeOutMsec, 40);
    EXPECT_EQ(faded->_tracks->get_Item(1)->_fadeInMsec, INT32_MIN);
    // A track's fade given twice fails the load.
    EXPECT_NE(ManagedExceptionOf([&] { Motion("A=1\n$fadein:A=300\n$fadein:A=200\n"); }).find("System.ArgumentException"),
              std::string::npos);
}

TEST_F(MotionTest, TracksMoveParametersByWeightWithoutInterpolatingAcrossJumps)
{
    struct Case
    {
        const char* values;
        float minimum, maximum;
        float weight;
        float expected; // at frame position 0.5, from 0
    };
    // Halfway between 0 and 1 is 0.5, and the weight then sets how far the parameter moves from 0:
    // 0.25 at half weight. In the range -1..1 the limit for a jump is 0.8, so the step of 2 is not
    // interpolated; in -10..10 it is 8, and a step of 1 is.
    const Case cases[] = {
        {"0,1", -10, 10, 1.0f, 0.5f},
        {"-1,1", -1, 1, 1.0f, -1.0f}, // a jump of 2 beyond 40 % of the range stays at -1
        {"0,1", -10, 10, 0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        Marot2DModelBase* model = ModelWithP(c.minimum, c.maximum);
        // Both fades are 0, which leaves the motion's weight as the only factor.
        Marot2DMotionFile* motion = Motion(std::string("$fps=10\n$fadein=0\n$fadeout=0\nP=") + c.values + "\n");
        motion->SetWeight(c.weight);
        auto* entry = ri2var::New<Marot2DMotionQueueEntry>(static_cast<Marot2DMotionBase*>(motion));
        gClockMSec = 1000;
        motion->UpdateParam(model, entry); // starts the entry at 1000
        // The starting step has already moved "P", so it is put back to 0 for the expected values
        // to hold.
        model->SetParameter(S("P"), 0.0f);
        gClockMSec = 1050; // 0.5 frames at 10 fps
        motion->UpdateParam(model, entry);
        EXPECT_FLOAT_EQ(model->GetParameter(S("P")), c.expected) << c.values;
    }

    // Visibility tracks set their value whatever the fade.
    Marot2DModelBase* model = ModelWithP(0, 1);
    Marot2DMotionFile* visible = Motion("$fadein=1000\nVISIBLE:Eye=0.75\n");
    // This first step falls at the very start of the fade-in, where an ordinary track would not
    // move at all. The parameter is not in the model beforehand and is created by the name with
    // its prefix.
    visible->UpdateParam(model, ri2var::New<Marot2DMotionQueueEntry>(static_cast<Marot2DMotionBase*>(visible)));
    EXPECT_FLOAT_EQ(model->GetParameter(S("VISIBLE:Eye")), 0.75f);
}

TEST_F(MotionTest, StartingAMotionFadesOutTheRunningOnes)
{
    Marot2DModelBase* model = ModelWithP(0, 10);
    auto* queue = ri2var::New<Marot2DMotionQueue>();
    // Ten seconds each at 10 frames a second.
    auto tenSeconds = [](const char* value)
    {
        std::string values = value;
        for (int32_t frame = 1; frame < 100; ++frame)
            values += std::string(",") + value;
        return "$fps=10\nP=" + values + "\n";
    };
    Marot2DMotionFile* first = Motion(tenSeconds("1"));
    Marot2DMotionFile* second = Motion(tenSeconds("2"));
    gClockMSec = 0;
    // Starting only queues the motion; the update that follows is its first step at time 0.
    queue->StartMotion(first);
    EXPECT_TRUE(queue->UpdateParam(model));
    gClockMSec = 500;
    queue->StartMotion(second);
    EXPECT_EQ(queue->_entries->get_Item(0)->_endTimeMSec, 1500) << "ends 1000 ms after the second start";
    // Both times lie before 1500, so the fading motion still has to be in the queue beside the new
    // one.
    for (int64_t t : {600, 1400})
    {
        gClockMSec = t;
        queue->UpdateParam(model);
        EXPECT_EQ(queue->_entries->get_Count(), 2) << "both play at " << t;
    }
    gClockMSec = 1501;
    queue->UpdateParam(model);
    EXPECT_EQ(queue->_entries->get_Count(), 1) << "the first is removed once its end passed";
    EXPECT_FALSE(queue->IsFinished());

    // There is nothing to start, so the answer is -1, but the running motions are still told to
    // end: 1501 + 1000 = 2501. Item 0 is the second motion by now, as the first was removed.
    EXPECT_EQ(queue->StartMotion(nullptr), -1);
    EXPECT_EQ(queue->_entries->get_Item(0)->_endTimeMSec, 2501) << "a null start fades out the rest";
    // Stopping empties the queue at once without any fade, and an update with nothing to play
    // answers false.
    queue->StopAllMotions();
    EXPECT_TRUE(queue->IsFinished());
    EXPECT_FALSE(queue->UpdateParam(model));
}

TEST_F(MotionTest, ALoopingMotionStartsAgainAfterItsLastFrameWhereAPlainOneEnds)
{
    for (const bool loop : {false, true})
    {
        Marot2DModelBase* model = ModelWithP(0, 10);
        // Two frames at 10 a second last 200 ms. The loop counts both frames in full, so its round
        // is 200 ms as well.
        Marot2DMotionFile* motion = Motion("$fps=10\n$fadein=0\n$fadeout=0\nP=1,2\n");
        motion->SetLoop(loop);
        auto* entry = ri2var::New<Marot2DMotionQueueEntry>(static_cast<Marot2DMotionBase*>(motion));
        gClockMSec = 0;
        motion->UpdateParam(model, entry);
        EXPECT_EQ(entry->_endTimeMSec, loop ? -1 : 200) << "a looping motion has no end: loop " << loop;
        gClockMSec = 250; // frame 2.5, past the last of two frames
        motion->UpdateParam(model, entry);
        EXPECT_EQ(entry->IsFinished(), !loop);
        if (!loop)
            continue;
        // The new round starts at the time of the step, 250, and not at 200 where the last frame
        // ended; the 50 ms beyond the end are not carried over. The fade-in start moves with it.
        EXPECT_EQ(entry->_startTimeMSec, 250);
        EXPECT_EQ(entry->_fadeInStartTimeMSec, 250);
        gClockMSec = 300; // half a frame into the new round
        motion->UpdateParam(model, entry);
        // 50 ms into the round is frame 0.5, halfway from 1 to 2.
        EXPECT_FLOAT_EQ(model->GetParameter(S("P")), 1.5f);
    }
}

TEST_F(MotionTest, ATracksOwnFadeTakesTheMotionsWeightInsteadOfTheFadedOne)
{
    Marot2DModelBase* model = ModelWithP(0, 10);
    // Only P has a fade of its own; Q has the same values and shows what the motion's weight and
    // fades do alone.
    Marot2DMotionFile* motion = Motion("$fps=10\n$fadein=0\n$fadeout=0\n$fadein:P=1000\nP=4,4,4,4,4,4,4,4,4,4\n"
                                       "Q=4,4,4,4,4,4,4,4,4,4\n");
    motion->SetWeight(0.5f);
    auto* entry = ri2var::New<Marot2DMotionQueueEntry>(static_cast<Marot2DMotionBase*>(motion));
    gClockMSec = 0;
    motion->UpdateParam(model, entry);
    EXPECT_FLOAT_EQ(model->GetParameter(S("P")), 0.0f) << "its own fade-in has only begun";
    // At time 0 Q has already moved to 2. Every step moves a parameter from where it stands, so
    // without the reset the next one would take Q to 3.
    model->SetParameter(S("P"), 0.0f);
    model->SetParameter(S("Q"), 0.0f);
    gClockMSec = 500; // its own fade-in half way: 0.5 x the motion's weight 0.5
    motion->UpdateParam(model, entry);
    // The curve at 0.5 is 0.5, times the weight 0.5 is 0.25, and a quarter of the way from 0 to 4
    // is 1.
    EXPECT_FLOAT_EQ(model->GetParameter(S("P")), 1.0f);
    EXPECT_FLOAT_EQ(model->GetParameter(S("Q")), 2.0f)
        << "a track without fades of its own moves by the weight times the motion's fades, here 1";
}

TEST_F(MotionTest, AStepThatThrowsIsLoggedAndTheEntriesAfterItWaitForTheNextFrame)
{
    Marot2DModelBase* model = ModelWithP(0, 10);
    auto* queue = ri2var::New<Marot2DMotionQueue>();
    // The base motion has no parameter step of its own: stepping it throws.
    queue->StartMotion(ri2var::New<Marot2DMotionBase>());
    queue->StartMotion(Motion("$fps=10\nP=1,1\n"));
    gClockMSec = 100;
    // The exception does not leave the queue, and the answer is still true because both entries
    // stay.
    EXPECT_TRUE(queue->UpdateParam(model));
    EXPECT_EQ(Logged("Marot2D motion: "), 1u);
    ASSERT_EQ(queue->_entries->get_Count(), 2);
    // -1 means that an entry has not begun. Its start is set by its first step, so waiting a frame
    // costs it none of its own time.
    EXPECT_EQ(queue->_entries->get_Item(1)->_startTimeMSec, -1) << "not stepped in that frame";
}

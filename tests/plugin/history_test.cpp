/*
 * Drives a real plug-in the way a host and an editor would and checks its edit history: which
 * gestures become undo entries, what undo and redo send and restore, and what empties both stacks.
 * Edits go in through drag and changeValue, handler.events holds what reached the host, and
 * values() reads back the result. A second fixture hands values back rounded to float, so that an
 * echo can be told from an outside change. The remaining tests cover memory use, bad input, the
 * help launcher and, outside Windows, the start of xdg-open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "product/product.h"
#include "plugin/plugin.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

// Counts operator new in this program, to show that recording, undo and redo obtain no memory.
// The replacement pair is malloc/free on purpose, which GCC would otherwise flag wherever it inlines it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Relaxed increments are enough, as the tests compare totals and order no other data by this
// counter.
std::atomic<long> newCalls{0};
}
// malloc(0) may return null, which would be thrown as bad_alloc here, so a request for zero bytes
// asks for one.
void* operator new(std::size_t size) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized form are replaced, since memory from the malloc above must go back
// through free whichever one the compiler picks.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lumeokit {
namespace {

using Event = lumeokit::host::RecordingHandler::Event;
using Kind = lumeokit::host::RecordingHandler::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Begin and End carry no value, so 0.0 fills the field in the expected events.
Event begin(ParamId id) { return {Kind::Begin, id, 0.0}; }
Event perform(ParamId id, double v) { return {Kind::Perform, id, v}; }
Event end(ParamId id) { return {Kind::End, id, 0.0}; }

// Records calls instead of opening anything. Addresses are copied into strings, so a test may look
// at them after the call has returned.
class FakeLauncher : public HelpLauncher {
public:
    void openAddress(void*, const char* address) override { opened.push_back(address); }
    void showGuide(void* owner) override { guideOwners.push_back(owner); }
    std::vector<std::string> opened;
    std::vector<void*> guideOwners;
};

// Each test gets its own initialized plug-in with a recording host handler and a fake launcher.
// The handler and launcher are members, so they still exist while TearDown takes the plug-in
// apart.
struct HistoryFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
        ASSERT_EQ(plugin->setComponentHandler(&handler), kResultOk);
        plugin->setHelpLauncher(launcher);
    }
    void TearDown() override {
        // The handler is detached before terminate, so shutting down has no host object left to
        // call. release then gives up the reference that new Plugin started with, which is why
        // nothing here calls delete.
        plugin->setComponentHandler(nullptr);
        plugin->terminate();
        plugin->release();
    }

    // One complete gesture: the history sees a single begin and end around however many values lie
    // between them.
    void drag(ParamId id, std::initializer_list<double> values) {
        plugin->beginChange(id);
        for (double v : values) plugin->changeValue(id, v);
        plugin->endChange(id);
    }
    // Values come in id order, which is Bypass, Mix, Decay, Low Cut in the expected lists below.
    std::vector<double> values() {
        std::vector<double> v;
        for (ParamId id = 0; id < kParamCount; ++id) v.push_back(plugin->getNormalized(id));
        return v;
    }
    // The value the SDK's parameter object holds, which every write must keep in step with the store.
    double parameterObject(ParamId id) { return plugin->getParameterObject(id)->getNormalized(); }

    Plugin* plugin = new Plugin;
    lumeokit::host::RecordingHandler handler;
    FakeLauncher launcher;
};

const std::vector<double> kDefaults(std::begin(kDefaultNormalized), std::end(kDefaultNormalized));

// An entry covers the whole parameter set, not just the dragged one. Undoing the Decay drag gives
// {0.0, 0.5, default, 0.0}, so Mix keeps the 0.5 it had when that drag began.
TEST_F(HistoryFixture, DragRecordsOneEntryWithAllFourValuesFromBefore) {
    drag(kMixId, {0.5});
    drag(kDecayId, {0.6, 0.7, 0.8});
    // Three values in one drag reach the host as three performs inside one begin and end pair.
    EXPECT_EQ(handler.events, (std::vector<Event>{begin(kMixId), perform(kMixId, 0.5), end(kMixId),
                                                  begin(kDecayId), perform(kDecayId, 0.6),
                                                  perform(kDecayId, 0.7), perform(kDecayId, 0.8),
                                                  end(kDecayId)}));
    ASSERT_TRUE(plugin->canUndo());
    EXPECT_FALSE(plugin->canRedo());

    plugin->undo();  // the whole drag at once, Mix stays as the first gesture left it
    // The comparison is exact on purpose: undo has to bring back the stored doubles, not values
    // recomputed through a curve.
    EXPECT_EQ(values(), (std::vector<double>{0.0, 0.5, kDefaultNormalized[kDecayId], 0.0}));
    EXPECT_EQ(parameterObject(kDecayId), kDefaultNormalized[kDecayId]);
    plugin->undo();
    EXPECT_EQ(values(), kDefaults);
    EXPECT_FALSE(plugin->canUndo());

    plugin->redo();
    plugin->redo();
    EXPECT_EQ(values(), (std::vector<double>{0.0, 0.5, 0.8, 0.0}));
    EXPECT_EQ(parameterObject(kDecayId), 0.8);
    EXPECT_TRUE(plugin->canUndo());
    EXPECT_FALSE(plugin->canRedo());
}

// What counts is the difference between the values at the start and at the end of a gesture, not
// whether something moved in between. Decay goes to 0.9 and back to its default, so no entry
// results.
TEST_F(HistoryFixture, GesturesThatChangeNothingRecordNothing) {
    plugin->beginChange(kMixId);
    plugin->endChange(kMixId);
    drag(kDecayId, {0.9, kDefaultNormalized[kDecayId]});  // ends where it started
    drag(kBypassId, {0.2});                               // snaps to the 0.0 it already was
    EXPECT_FALSE(plugin->canUndo());
    EXPECT_FALSE(plugin->canRedo());
}

// Without beginChange the value is still stored and sent, but the host gets no begin or end around
// it.
TEST_F(HistoryFixture, ChangeValueWithoutGestureSendsOnlyPerformAndRecordsNothing) {
    plugin->changeValue(kLowCutId, 0.25);
    EXPECT_EQ(plugin->getNormalized(kLowCutId), 0.25);
    EXPECT_EQ(parameterObject(kLowCutId), 0.25);
    EXPECT_EQ(handler.events, std::vector<Event>{perform(kLowCutId, 0.25)});
    EXPECT_FALSE(plugin->canUndo());
}

TEST_F(HistoryFixture, KeepsTheNewest128Gestures) {
    // Yields 0.005 for gesture 1 up to 0.65 for gesture 130. No two neighbours are equal, so each
    // gesture is a real change and earns an entry.
    auto mixAfter = [](int gesture) { return gesture / 200.0; };
    for (int g = 1; g <= 130; ++g) drag(kMixId, {mixAfter(g)});
    int undone = 0;
    while (plugin->canUndo()) {
        plugin->undo();
        ++undone;
    }
    EXPECT_EQ(undone, 128);
    // Entries 3 to 130 remain. Undoing gesture 3 restores what stood before it, the 0.01 that
    // gesture 2 left.
    EXPECT_EQ(plugin->getNormalized(kMixId), mixAfter(2));  // gestures 1 and 2 were dropped
    EXPECT_TRUE(plugin->canRedo());
}

// 130 gestures run past the limit of 128, so dropping the oldest entries is covered by the memory
// check too.
TEST_F(HistoryFixture, RecordingUndoAndRedoObtainNoMemory) {
    handler.events.reserve(4096);  // the recording handler is the host's, not under test
    // Read after the reserve, whose own allocation must not count.
    const long before = newCalls.load();
    // Mix and Low Cut take turns, so a gesture changes one parameter and sends three events. That
    // makes 390 events for the drags and 384 each for 128 undos and 128 redos, 1158 in all.
    for (int g = 1; g <= 130; ++g) drag(g % 2 ? kMixId : kLowCutId, {g / 200.0});
    while (plugin->canUndo()) plugin->undo();
    while (plugin->canRedo()) plugin->redo();
    EXPECT_EQ(newCalls.load(), before);
    // Guards the test itself: past 4096 events the vector could regrow, and that allocation would
    // be blamed on the plug-in.
    EXPECT_LE(handler.events.size(), 4096u);
}

// Redo entries survive an empty gesture and are dropped by a gesture that really changes
// something.
TEST_F(HistoryFixture, RedoStackRules) {
    drag(kMixId, {0.3});
    drag(kMixId, {0.6});
    plugin->undo();
    ASSERT_TRUE(plugin->canRedo());

    drag(kDecayId, {0.9, kDefaultNormalized[kDecayId]});  // changes nothing: redo survives
    EXPECT_TRUE(plugin->canRedo());

    plugin->redo();  // redo keeps the undo stack
    EXPECT_EQ(plugin->getNormalized(kMixId), 0.6);
    plugin->undo();
    plugin->undo();
    // Arriving at the default 1.0 after two undos proves that the redo put its entry back on top
    // of the older one.
    EXPECT_EQ(plugin->getNormalized(kMixId), 1.0);
    // Mix returns to 0.3 while the entry for 0.6 stays on the redo stack, so the next edit has
    // something to drop.
    plugin->redo();

    drag(kLowCutId, {0.4});  // a new edit empties redo
    EXPECT_FALSE(plugin->canRedo());
    EXPECT_TRUE(plugin->canUndo());
}

// An entry must not mix the user's edits with the host's. The earlier Mix gesture is lost as well,
// and the open drag leaves no entry although it goes on to 0.8 afterwards.
TEST_F(HistoryFixture, OutsideChangeDuringDragEmptiesHistoryAndDropsTheDrag) {
    drag(kMixId, {0.3});
    plugin->beginChange(kDecayId);
    plugin->changeValue(kDecayId, 0.7);
    plugin->setParamNormalized(kLowCutId, 0.5);  // the host, in the middle of the drag
    plugin->changeValue(kDecayId, 0.8);
    plugin->endChange(kDecayId);
    EXPECT_FALSE(plugin->canUndo());
    EXPECT_FALSE(plugin->canRedo());
    // Losing the history reverts nothing: the drag's last value and the host's 0.5 both stand.
    EXPECT_EQ(values(), (std::vector<double>{0.0, 0.3, 0.8, 0.5}));
}

TEST_F(HistoryFixture, HostSetParamBetweenGesturesClearsBothStacks) {
    drag(kMixId, {0.3});
    drag(kMixId, {0.6});
    // One undo of two gestures leaves an entry on each stack, so the test can see both of them
    // emptied.
    plugin->undo();
    ASSERT_TRUE(plugin->canUndo() && plugin->canRedo());
    plugin->setParamNormalized(kLowCutId, 0.25);  // a parameter no gesture here touched
    EXPECT_FALSE(plugin->canUndo());
    EXPECT_FALSE(plugin->canRedo());
}

TEST_F(HistoryFixture, AutomationBetweenGesturesEmptiesHistory) {
    drag(kMixId, {0.3});
    ProcessorParams audio;
    // Brings this audio-side copy up to date first, because mirrorAutomation changes the shown
    // value only where no controller write is pending.
    plugin->store().pull(audio);
    plugin->store().mirrorAutomation(kDecayId, 0.2, audio);
    handler.events.clear();
    // undo is called without asking canUndo first, so it has to notice the automation by itself
    // and send nothing.
    plugin->undo();
    EXPECT_TRUE(handler.events.empty());
    EXPECT_EQ(values(), (std::vector<double>{0.0, 0.3, 0.2, 0.0}));
    EXPECT_FALSE(plugin->canUndo());
}

TEST_F(HistoryFixture, HostThatAnswersEveryPerformWithSetParamKeepsHistory) {
    // The host calls back while changeValue, undo or redo is still running. The value is exactly
    // the one just sent, so it must not pass for an outside change.
    handler.onPerform = [this](Vst::ParamID id, double v) { plugin->setParamNormalized(id, v); };
    drag(kMixId, {0.4, 0.3});
    drag(kDecayId, {0.1});
    plugin->undo();
    plugin->undo();
    EXPECT_EQ(values(), kDefaults);
    EXPECT_TRUE(plugin->canRedo());
    plugin->redo();
    EXPECT_EQ(plugin->getNormalized(kMixId), 0.3);
    EXPECT_TRUE(plugin->canUndo());
    // Two undos and one redo leave the Decay entry still to be redone.
    EXPECT_TRUE(plugin->canRedo());
}

// Ardour hands every edit back through setParamNormalized rounded to float: at once inside
// performEdit, again later from its GUI timer, and the value it read from us when a gesture begins.
// That is the plug-in's own value, not an outside change.
struct FloatEchoFixture : HistoryFixture {
    void SetUp() override {
        // The base goes first: it initializes the plug-in and registers the handler that the echo
        // relies on.
        HistoryFixture::SetUp();
        handler.onPerform = [this](Vst::ParamID id, double v) { echo(id, v); };
    }
    // Rounding to float turns 0.77 into a slightly different double, while 0.5 passes through
    // unchanged. The call must report success even where the exact stored value is kept.
    void echo(ParamId id, double v) { ASSERT_EQ(plugin->setParamNormalized(id, static_cast<float>(v)), kResultOk); }
    // Reads the value at the time of the call, as a host timer does, rather than one remembered
    // from the edit.
    void timerEcho(ParamId id) { echo(id, plugin->getNormalized(id)); }
};

TEST_F(FloatEchoFixture, EchoesInsideAndAfterPerformEditKeepTheHistory) {
    drag(kMixId, {0.5, 0.77});
    timerEcho(kMixId);
    drag(kDecayId, {0.7});
    timerEcho(kDecayId);
    // If the echo were stored, Mix would read as the float nearest to 0.77 and this exact
    // comparison would fail.
    EXPECT_EQ(values(), (std::vector<double>{0.0, 0.77, 0.7, 0.0})) << "our own values stay exact";
    ASSERT_TRUE(plugin->canUndo());

    plugin->undo();
    timerEcho(kDecayId);
    EXPECT_TRUE(plugin->canUndo());
    EXPECT_TRUE(plugin->canRedo());
    plugin->undo();
    timerEcho(kMixId);
    EXPECT_EQ(values(), kDefaults);
    plugin->redo();
    timerEcho(kMixId);
    EXPECT_EQ(plugin->getNormalized(kMixId), 0.77);
    EXPECT_EQ(parameterObject(kMixId), 0.77);
    EXPECT_TRUE(plugin->canUndo());
    // The Decay drag is still waiting to be redone, so the late echo of Mix has cleared neither
    // stack.
    EXPECT_TRUE(plugin->canRedo());
}

TEST_F(FloatEchoFixture, AValueReadFromUsAndHandedBackBeforeAnyEditKeepsTheFirstGesture) {
    // The echo comes before the first perform, so the plug-in has not yet sent a value to match it
    // against. It has to recognise the value it shows, here the default.
    handler.onBegin = [this](Vst::ParamID id) { timerEcho(id); };
    drag(kDecayId, {0.7});  // the default 0.5637... is not exact as a float
    EXPECT_EQ(values(), (std::vector<double>{0.0, 1.0, 0.7, 0.0}));
    EXPECT_TRUE(plugin->canUndo());
    plugin->undo();
    EXPECT_EQ(values(), kDefaults) << "the default stays exact";
}

// Ardour also hands every edit to the processor as a point of its parameter queue, at float precision.
TEST_F(FloatEchoFixture, EditsReachingTheProcessorAtFloatPrecisionKeepTheHistory) {
    ProcessorParams audio;
    // Replaces the fixture's echo: the rounded value now arrives from the audio side instead of
    // through setParamNormalized.
    handler.onPerform = [&](Vst::ParamID id, double v) {
        // The pull has to come first. With a controller write still pending, mirrorAutomation
        // would leave the shown value alone and the rounded value would never meet the exact one.
        plugin->store().pull(audio);
        plugin->store().mirrorAutomation(id, static_cast<float>(v), audio);
    };
    drag(kDecayId, {0.6, 0.7});
    drag(kLowCutId, {0.3});
    EXPECT_EQ(values(), (std::vector<double>{0.0, 1.0, 0.7, 0.3})) << "the values shown stay exact";
    ASSERT_TRUE(plugin->canUndo());
    plugin->undo();
    plugin->undo();
    EXPECT_EQ(values(), kDefaults);
    EXPECT_TRUE(plugin->canRedo());
}

// It queues them as they come and hands them over at its next process call, by when the drag has
// moved on: the queue holds the drag's earlier values before its last.
TEST_F(FloatEchoFixture, ADragsValuesQueuedForTheProcessorKeepTheHistory) {
    lumeokit::host::ParameterChanges changes;
    lumeokit::host::ParamValueQueue& queue = changes.queue(kDecayId);
    // Replaces the fixture's echo and just collects points, so the processor hears nothing of the
    // drag until it is over.
    handler.onPerform = [&](Vst::ParamID, double v) {
        int32 index = 0;
        queue.addPoint(0, static_cast<float>(v), index);
    };
    drag(kDecayId, {0.6, 0.65, 0.7});
    // With zero samples and no buses, this process call does nothing but deliver parameter
    // changes.
    Vst::ProcessData data{};
    data.symbolicSampleSize = Vst::kSample32;
    data.inputParameterChanges = &changes;
    // Delivers 0.6 and 0.65 when 0.7 is already shown. These older values of the same drag must
    // neither replace it nor count as automation.
    ASSERT_EQ(plugin->process(data), kResultOk);
    EXPECT_EQ(plugin->getNormalized(kDecayId), 0.7) << "the value shown stays exact";
    EXPECT_TRUE(plugin->canUndo());
}

// The counterpart of the echo tests: forgiving a rounded value must not hide a real change. An
// echo counts as ours only while it matches the last value and nothing else came in between.
TEST_F(FloatEchoFixture, OutsideChangesStillEmptyTheHistory) {
    const struct {
        const char* name;
        std::function<void()> act;
    } changes[] = {
        {"the host's own control", [&] { plugin->setParamNormalized(kMixId, 0.5); }},
        {"an earlier value of ours, not the last", [&] { echo(kMixId, 0.3); }},
        {"another parameter's value from the host", [&] { echo(kDecayId, 0.25); }},
        {"automation, then the host hands our value back",
         [&] {
             // Automation moves Mix to 0.2 first, so the 0.6 that follows is no longer an echo of
             // what the plug-in shows.
             ProcessorParams audio;
             plugin->store().pull(audio);
             plugin->store().mirrorAutomation(kMixId, 0.2, audio);
             echo(kMixId, 0.6);
         }},
        {"another value, then ours again", [&] {
             // The 0.1 already counts as an outside change, and getting 0.6 back afterwards must
             // not revive the history.
             plugin->setParamNormalized(kMixId, 0.1);
             echo(kMixId, 0.6);
         }},
    };
    // The same plug-in serves all cases, so the three drags build a fresh history each time. After
    // one undo Mix stands at 0.6 with entries on both stacks, and 0.3 is a value of ours that is
    // no longer the last.
    for (const auto& change : changes) {
        drag(kMixId, {0.3});
        drag(kMixId, {0.6});
        drag(kMixId, {0.9});
        plugin->undo();  // sends 0.6
        ASSERT_TRUE(plugin->canUndo() && plugin->canRedo()) << change.name;
        change.act();
        EXPECT_FALSE(plugin->canUndo()) << change.name;
        EXPECT_FALSE(plugin->canRedo()) << change.name;
    }
}

// undo first closes the open gesture, which records it and sends its end, and then undoes that
// entry. The host therefore sees two complete sequences, never one nested in the other.
TEST_F(HistoryFixture, UndoDuringOpenDragRecordsItThenUndoesIt) {
    plugin->beginChange(kDecayId);
    plugin->changeValue(kDecayId, 0.9);
    plugin->undo();
    EXPECT_EQ(handler.events, (std::vector<Event>{begin(kDecayId), perform(kDecayId, 0.9), end(kDecayId),
                                                  begin(kDecayId),
                                                  perform(kDecayId, kDefaultNormalized[kDecayId]),
                                                  end(kDecayId)}));
    EXPECT_EQ(values(), kDefaults);
    EXPECT_TRUE(plugin->canRedo());
    plugin->endChange(kDecayId);  // the drag is already closed: nothing more reaches the host
    EXPECT_EQ(handler.events.size(), 6u);
}

// Undo goes back to the full set of values from before the gesture, so the later Low Cut change is
// reverted with it although it has no entry. Decay is sent before Low Cut because its id is lower.
TEST_F(HistoryFixture, UndoSendsOneCompleteSequencePerChangedParameterInIdOrder) {
    drag(kDecayId, {0.9});
    plugin->changeValue(kLowCutId, 0.6);  // outside any gesture: not an entry of its own
    handler.events.clear();
    plugin->undo();
    EXPECT_EQ(handler.events,
              (std::vector<Event>{begin(kDecayId), perform(kDecayId, kDefaultNormalized[kDecayId]),
                                  end(kDecayId), begin(kLowCutId), perform(kLowCutId, 0.0),
                                  end(kLowCutId)}));
    EXPECT_EQ(values(), kDefaults);
}

TEST_F(HistoryFixture, ChangeValueClampsAndIgnoresBadInput) {
    // 0.8 snaps to 1.0 first, so the following 0.3 is a real change to 0.0. The host must be sent
    // the snapped value, not the raw one.
    plugin->changeValue(kBypassId, 0.8);
    plugin->changeValue(kBypassId, 0.3);
    EXPECT_EQ(plugin->getNormalized(kBypassId), 0.0);
    EXPECT_EQ(handler.events.back(), perform(kBypassId, 0.0));

    drag(kMixId, {0.5});
    handler.events.clear();
    std::vector<uint64_t> sequences;
    // Sequences are noted because publishing the same value again would not show in the values
    // themselves.
    for (ParamId id = 0; id < kParamCount; ++id) sequences.push_back(plugin->store().sequence(id));

    plugin->changeValue(kMixId, kNaN);
    plugin->changeValue(kMixId, std::numeric_limits<double>::infinity());
    // Parameter ids end below kParamCount, which is 4, so 7 names no parameter. Changes and
    // gestures on it are ignored and reading it gives 0.0.
    plugin->changeValue(7, 0.5);
    plugin->beginChange(7);
    plugin->endChange(7);  // no gesture is open
    EXPECT_TRUE(handler.events.empty());
    EXPECT_EQ(plugin->getNormalized(kMixId), 0.5);
    for (ParamId id = 0; id < kParamCount; ++id) EXPECT_EQ(plugin->store().sequence(id), sequences[id]);
    // Refused input is no outside change either, so the entry from the drag survives.
    EXPECT_TRUE(plugin->canUndo());
    EXPECT_EQ(plugin->getNormalized(7), 0.0);
}

// The handler is optional: edits, recording and undo work on the plug-in's own values when there
// is no host to tell.
TEST_F(HistoryFixture, WorksWithoutComponentHandler) {
    plugin->setComponentHandler(nullptr);
    drag(kMixId, {0.2});
    EXPECT_EQ(plugin->getNormalized(kMixId), 0.2);
    plugin->undo();
    EXPECT_EQ(plugin->getNormalized(kMixId), 1.0);
    EXPECT_TRUE(plugin->canRedo());
}

TEST_F(HistoryFixture, ShowHelpOpensReportPageForTopicOneAndTheGuideOtherwise) {
    int owner = 0;
    plugin->showHelp(&owner, kReportIssue);
    plugin->showHelp(&owner, kUserGuide);
    // An unknown topic falls back to the guide, and a null owner is handed through unchanged.
    plugin->showHelp(nullptr, 5);
    // Must be an ASSERT, since the lines below read opened[0].
    ASSERT_EQ(launcher.opened, std::vector<std::string>{product::kReportUrl});
    const std::string query = "/report/?product=lumeo&version=2.0.0&format=VST3";
    EXPECT_EQ(launcher.opened[0].substr(launcher.opened[0].size() - query.size()), query);
    // rfind limited to position 0 is a test for the prefix alone.
    EXPECT_EQ(launcher.opened[0].rfind("https://", 0), 0u);
    EXPECT_EQ(launcher.guideOwners, (std::vector<void*>{&owner, nullptr}));
    // The array's size includes the terminating null, hence the minus one.
    EXPECT_EQ(std::size(kUserGuideText) - 1, 548u);
    EXPECT_EQ(std::string(kUserGuideTitle), "Lumeo user guide");
}

#if !defined(_WIN32)
// The real launcher with a stand-in xdg-open first on PATH: the address must arrive as one argument,
// untouched by any shell (it contains '&' and '?').
TEST(PlatformHelpLauncher, StartsXdgOpenWithTheAddressAsItsOnlyArgument) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/lumeo-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/xdg-open";
    const std::string result = std::string(dir) + "/arguments";
    {
        // The inner scope closes the script before it is started, as Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream f(script);
        // Prints the argument count and the first argument into a .part file and then renames it,
        // so the polling loop below cannot read a half-written result.
        f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << result << ".part' && mv '" << result << ".part' '"
          << result << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // variable.
    const std::string oldPath = path ? path : "";
    // The old path stays behind the new directory, since the script itself still has to find mv.
    setenv("PATH", (std::string(dir) + ":" + oldPath).c_str(), 1);
    platformHelpLauncher().openAddress(nullptr, product::kReportUrl);
    setenv("PATH", oldPath.c_str(), 1);

    std::ifstream in;
    // The script runs in a process of its own, so its result is awaited for up to 1000 tries of 10
    // ms, about ten seconds. Opening fails until the rename has happened.
    for (int tries = 0; tries < 1000 && !in.is_open(); ++tries) {
        in.open(result);
        if (!in.is_open()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(in.is_open()) << "the stand-in xdg-open never ran";
    std::stringstream arguments;
    arguments << in.rdbuf();
    // The leading 1 is the argument count. A shell in between would have cut the address at its
    // '&'.
    EXPECT_EQ(arguments.str(), std::string("1\n") + product::kReportUrl + "\n");
    // The files go first, as rmdir removes only an empty directory.
    unlink(result.c_str());
    unlink(script.c_str());
    rmdir(dir);
}
#endif

}  // namespace
}  // namespace lumeokit

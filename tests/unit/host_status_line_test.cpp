// The status of the agent, for a person and for a tool.
#include <gtest/gtest.h>

#include "jvmti/attach/status_line.h"

namespace {
// Each test copies this state and changes single fields, so the expected texts below share the
// same since and options parts.
TProfilingState runningByAttach() {
    TProfilingState state;
    state.running = true;
    state.byAttach = true;
    state.sinceMillis = 1'700'000'000'000;
    state.options = "7,10,1";
    return state;
}

TEST(StatusLine, ToolFieldsNameEveryPartOnce) {
    TProfilingCounts counts;
    counts.samples = 1234;
    counts.liveObjects = 56;
    EXPECT_EQ(statusFields(runningByAttach(), counts, "out=/srv/q;interval=5;snapshots=2"),
              "state=running;since=1700000000000;options=7,10,1;loaded=attach;samples=1234;live=56;"
              "out=/srv/q;interval=5;snapshots=2");
    // Stopping keeps the since and options fields. The empty last argument adds nothing, not even
    // a closing semicolon.
    TProfilingState stopped = runningByAttach();
    stopped.running = false;
    stopped.byAttach = false;
    EXPECT_EQ(statusFields(stopped, TProfilingCounts{}, ""),
              "state=stopped;since=1700000000000;options=7,10,1;loaded=startup;samples=0;live=0");
    // A sampled heap's live count is of the sampled objects, and says so.
    TProfilingState sampled = runningByAttach();
    // A nonzero heapSampling adds a field after live, while live itself stays the plain count, 56.
    // Only the line for a person words it as sampled.
    sampled.heapSampling = 524288;
    EXPECT_EQ(statusFields(sampled, counts, ""),
              "state=running;since=1700000000000;options=7,10,1;loaded=attach;samples=1234;live=56;"
              "heapSampling=524288");
    EXPECT_NE(statusLine(sampled, counts, "").find("56 sampled live objects (one about every 524288 bytes"),
              std::string::npos);
    // A quarnel profile's start is named while it runs, and no longer once it is stopped.
    TProfilingState profiled = runningByAttach();
    profiled.client = "4242";
    // The client field goes between the counts and the caller's own text, which stays last.
    EXPECT_EQ(statusFields(profiled, counts, "out=/srv/q"),
              "state=running;since=1700000000000;options=7,10,1;loaded=attach;samples=1234;live=56;"
              "client=4242;out=/srv/q");
    EXPECT_NE(statusLine(profiled, counts, "").find("a quarnel profile's, pid 4242"), std::string::npos);
    // The client is still set to 4242 here, so it is the running flag alone that hides it from
    // both texts.
    profiled.running = false;
    EXPECT_EQ(statusFields(profiled, counts, "").find("client="), std::string::npos);
    EXPECT_EQ(statusLine(profiled, counts, "").find("pid 4242"), std::string::npos);
}

TEST(StatusLine, WordsSayWhatIsOn) {
    // The last number alone turns CPU sampling on, and a first number of 2 gives heap tracking.
    // With 7 the class hook and monitor waits join it. The 10 is in every row, even the one that
    // gives "nothing", so it adds no word.
    struct {
        const char* options;
        const char* words;
    } cases[] = {{"7,10,1", "CPU sampling, heap tracking, class hook, monitor waits"},
                 {"0,10,1", "CPU sampling"},
                 {"2,10,0", "heap tracking"},
                 {"0,10,0", "nothing"}};
    for (const auto& c : cases) EXPECT_EQ(whatIsOn(c.options), c.words) << c.options;
    // The braces fill samples first, then live objects: 9 and 3 in the text checked below.
    std::string line = statusLine(runningByAttach(), TProfilingCounts{9, 3}, "reports to /srv/q");
    // Finding the prefix at position 0 ties it to the start of the line; the time after it is not
    // compared.
    EXPECT_EQ(line.rfind("Quarnel: running since ", 0), 0u) << line;
    EXPECT_NE(line.find("(attached), options 7,10,1 (CPU sampling, heap tracking"), std::string::npos) << line;
    EXPECT_NE(line.find(": 9 samples, 3 live objects; reports to /srv/q"), std::string::npos) << line;
}
}  // namespace

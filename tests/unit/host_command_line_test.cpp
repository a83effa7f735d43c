// The option string of a load into a running JVM read as a command, and the
// start-up options split between the agent and the front end.
#include <gtest/gtest.h>

#include "jvmti/attach/command_line.h"

namespace {
// Drives the option parser through tables of literal strings, one row per accepted form or
// mistake. Text that arrives as a command is parsed strictly: an unknown field makes the whole
// command bad. Start-up options are only split in two, and fields the splitter does not know stay
// with the agent's part. The last test takes one named setting out of a settings string, the same
// comma-separated key=value form that the other two produce.
struct TCase {
    const char* text;
    ECommand kind;
    const char* options;
    const char* settings;
    const char* directory;
    // Empty for a good command, where it is not looked at. A bad row needs some text here, since
    // an empty part would be found in any message.
    const char* error;  // a part of the message, for a bad command
};

// A start command's three numbers come back in plain form and the key=value fields after them go
// to settings unchanged: "start,007,10,1,out=/tmp/a b,interval=5" gives "7,10,1" and "out=/tmp/a
// b,interval=5". For dump and stop, what follows the verb and an optional collect is one
// directory, commas included, so "/var/tmp/x,y" stays whole. A directory that is itself called
// collect has to be written "./collect".
const TCase kCases[] = {
    {"7,10,1", ECommand::Start, "7,10,1", "", "", ""},
    {"start,2,10,0", ECommand::Start, "2,10,0", "", "", ""},
    {"start,007,10,1,out=/tmp/a b,interval=5", ECommand::Start, "7,10,1", "out=/tmp/a b,interval=5", "", ""},
    {"0,10,1,keep=3,service=orders", ECommand::Start, "0,10,1", "keep=3,service=orders", "", ""},
    {"dump", ECommand::Dump, "", "", "", ""},
    {"dump,/var/tmp/x,y", ECommand::Dump, "", "", "/var/tmp/x,y", ""},
    {"stop,/srv/out", ECommand::Stop, "", "", "/srv/out", ""},
    {"dump,collect", ECommand::Dump, "", "", "", ""},
    {"stop,collect,/srv/out,b", ECommand::Stop, "", "", "/srv/out,b", ""},
    {"dump,./collect", ECommand::Dump, "", "", "./collect", ""},
    {"dump,collected", ECommand::Dump, "", "", "collected", ""},
    {"status", ECommand::Status, "", "", "", ""},
    {"status,quiet", ECommand::Status, "", "", "", ""},
    {"", ECommand::Bad, "", "", "", "no command"},
    {"frobnicate", ECommand::Bad, "", "", "", "unknown command \"frobnicate\""},
    {"start,7,10", ECommand::Bad, "", "", "", "three numbers"},
    {"start,7,10,1,2", ECommand::Bad, "", "", "", "unknown field \"2\""},
    {"start,7,x,1", ECommand::Bad, "", "", "", "unknown field \"x\""},
    {"7,10,1,colour=red", ECommand::Bad, "", "", "", "unknown field \"colour=red\""},
    {"7,10,1,interval=soon", ECommand::Bad, "", "", "", "interval must be a whole number"},
    {"7,10,1,keep=-1", ECommand::Bad, "", "", "", "keep must be a whole number"},
    {"7,10,1,out=", ECommand::Bad, "", "", "", "no value for out"},
    {"start,99999999999,10,1", ECommand::Bad, "", "", "", "unknown field"},
    {"status,loud", ECommand::Bad, "", "", "", "nothing but quiet"},
    {"2,10,0,heapSampling=512k,out=x", ECommand::Start, "2,10,0", "heapSampling=512k,out=x", "", ""},
    {"2,10,0,heapSampling=512kb", ECommand::Bad, "", "", "", "heapSampling=512kb is not a size"},
    {"0,10,1,client=4242,out=x", ECommand::Start, "0,10,1", "client=4242,out=x", "", ""},
    {"0,10,1,client=me", ECommand::Bad, "", "", "", "client must be a whole number: me"},
};

TEST(CommandLine, EachCommandAndEachMistake) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.text);
        TCommand command = parseCommand(c.text);
        EXPECT_EQ(command.kind, c.kind);
        // Compared for bad commands too: a refusal leaves options, settings and directory empty,
        // even when the fields before the mistake were good, as in "7,10,1,keep=-1".
        EXPECT_EQ(command.options, c.options);
        EXPECT_EQ(command.settings, c.settings);
        EXPECT_EQ(command.directory, c.directory);
        if (c.kind == ECommand::Bad) {
            EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
            // Every mistake is told with what the commands are.
            EXPECT_NE(command.error.find("the commands are"), std::string::npos);
        }
    }
    EXPECT_TRUE(parseCommand("status,quiet").quiet);
    // Only the word itself, right after the verb, asks for a collection.
    for (const char* collecting : {"dump,collect", "stop,collect,/srv/out,b"})
        EXPECT_TRUE(parseCommand(collecting).collect);
    for (const char* plain : {"dump", "stop,/srv/out", "dump,./collect", "dump,collected", "dump,/x,collect"})
        EXPECT_FALSE(parseCommand(plain).collect) << plain;
    EXPECT_FALSE(parseCommand("status").quiet);
}

// Splits by key, not by position or form: "2,5,0,colour=red,keep=4" leaves colour=red with the
// agent because the key is unknown, and moves keep=4 to the settings. The agent's part is not
// tidied either, so the leading space in " 7,abc,1,whatever,9" survives.
TEST(CommandLine, StartupOptionsKeepTheAgentsFieldsAsTheyAre) {
    struct {
        const char* options;
        const char* agent;
        const char* settings;
    } cases[] = {
        {"7,10,1", "7,10,1", ""},
        {"0,10,1,interval=5,out=/tmp/q", "0,10,1", "interval=5,out=/tmp/q"},
        // What the agent has always read as it read it: odd fields stay its own.
        {" 7,abc,1,whatever,9", " 7,abc,1,whatever,9", ""},
        {"2,5,0,colour=red,keep=4", "2,5,0,colour=red", "keep=4"},
        {"2,10,0,heapSampling=512k,out=x", "2,10,0", "heapSampling=512k,out=x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::string agent, settings;
        splitStartupOptions(c.options, &agent, &settings);
        EXPECT_EQ(agent, c.agent);
        EXPECT_EQ(settings, c.settings);
    }
}

// A setting given twice is taken out at both places and the last value counts: heapSampling=1m and
// then 4096 gives 4096, leaving "out=x,keep=2" with no stray comma. The key must match whole, so
// heapSamplingX stays. A missing setting gives an empty value and leaves the string as it was.
TEST(CommandLine, ASettingIsTakenOutOfTheOthers) {
    struct {
        const char* settings;
        const char* value;
        const char* rest;
    } cases[] = {
        {"heapSampling=512k,out=x", "512k", "out=x"},
        {"out=x,heapSampling=1m,keep=2,heapSampling=4096", "4096", "out=x,keep=2"},
        {"out=x", "", "out=x"},
        {"heapSamplingX=1,out=x", "", "heapSamplingX=1,out=x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // A copy, because takeSetting shortens the string it is given.
        std::string settings = c.settings;
        EXPECT_EQ(takeSetting(&settings, "heapSampling"), c.value);
        EXPECT_EQ(settings, c.rest);
    }
}
}  // namespace

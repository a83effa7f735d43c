// The option string of a load into a running JVM, from any text: a command
// read is one that reads back the same, and anything else is told as wrong
// with the list of commands.
#include <string>

#include "fuzz_support.h"
#include "jvmti/attach/command_line.h"

namespace {
size_t fieldCount(const std::string& text) {
    size_t count = 1;
    for (char c : text) count += c == ',' ? 1 : 0;
    return count;
}

void checkStart(const TCommand& command) {
    FUZZ_CHECK(fieldCount(command.options) == 3);
    std::string again = "start," + command.options + (command.settings.empty() ? "" : "," + command.settings);
    TCommand reread = parseCommand(again);
    FUZZ_CHECK(reread.kind == ECommand::Start);
    FUZZ_CHECK(reread.options == command.options && reread.settings == command.settings);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    std::string text = input.text(4000);
    TCommand command = parseCommand(text);
    switch (command.kind) {
        case ECommand::Bad:
            FUZZ_CHECK(command.error.find("the commands are") != std::string::npos);
            break;
        case ECommand::Start:
            checkStart(command);
            break;
        case ECommand::Dump:
        case ECommand::Stop: {
            size_t comma = text.find(',');
            FUZZ_CHECK(command.directory == (comma == std::string::npos ? "" : text.substr(comma + 1)));
            break;
        }
        case ECommand::Status:
            FUZZ_CHECK(text == "status" || text == "status,quiet");
            break;
    }
    // The start-up split keeps every field, each on one side.
    std::string agent, settings;
    splitStartupOptions(text, &agent, &settings);
    size_t total = agent.size() + settings.size();
    if (settings.empty())
        FUZZ_CHECK(agent == text);
    else
        FUZZ_CHECK(total + 1 == text.size() || (agent.empty() && total == text.size()));
    return 0;
}

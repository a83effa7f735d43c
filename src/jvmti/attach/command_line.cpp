/*
 * Turns the comma-separated text of a command into a TCommand, and sorts or extracts fields of
 * option lists written the same way. parseCommand cuts the text at its commas and chooses by the
 * first field: start checks its numbers and settings one by one, while dump and stop take the rest
 * as a directory. Text that does not fit yields a command whose error holds the reason and the
 * usage. No state is kept between calls.
 */
#include "jvmti/attach/command_line.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "jvmti/objects/sampling_size.h"

namespace {
const char kUsage[] =
    "the commands are start,<mask>,<depth>,<sampling>[,out=<dir>][,interval=<s>][,keep=<n>][,service=<name>]"
    "[,heapSampling=<size>][,client=<pid>], dump[,collect][,<dir>], stop[,collect][,<dir>] and status";
const char* const kSettingKeys[] = {"out", "interval", "keep", "service"};
// The host's own settings among the front end's (command_line.h).
const char kHostKey[] = "heapSampling";
}  // namespace

const char kClientKey[] = "client";

namespace {
bool isHostKey(const std::string& key) {
    return key == kHostKey || key == kClientKey;
}

// Keeps empty fields, so the result has at least one element: "" gives one empty field, "a,,b"
// gives three.
std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// Undoes fieldsOf from the given index on; an index past the end gives "".
std::string join(const std::vector<std::string>& fields, size_t from) {
    std::string joined;
    for (size_t i = from; i < fields.size(); ++i) joined += (i > from ? "," : "") + fields[i];
    return joined;
}

bool isSettingKey(const std::string& key) {
    for (const char* known : kSettingKeys)
        if (key == known) return true;
    return false;
}

// A whole decimal number that fits an int: no blanks, no sign but '-'.
bool isPlainNumber(const std::string& field) {
    // The length limit comes before the conversion, so strtoll cannot overflow.
    if (field.empty() || field.size() > 10) return false;
    size_t first = field[0] == '-' ? 1 : 0;
    if (first == field.size()) return false;
    for (size_t i = first; i < field.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    long long value = std::strtoll(field.c_str(), nullptr, 10);
    // Ten digits can still exceed an int: 9999999999 gets this far and is refused here.
    return value >= INT_MIN && value <= INT_MAX;
}

TCommand bad(const std::string& why) {
    TCommand command;
    command.error = why + "; " + kUsage;
    return command;
}

// Returns the complaint about one key=value field, or "" when it is acceptable.
std::string checkedSetting(const std::string& field) {
    size_t equals = field.find('=');
    std::string key = field.substr(0, equals);
    if (equals == std::string::npos || !(isSettingKey(key) || isHostKey(key)))
        return "unknown field \"" + field + "\"";
    std::string value = field.substr(equals + 1);
    if (value.empty()) return "no value for " + key;
    bool number = (key == "interval" || key == "keep" || key == kClientKey);
    // The sign is tested, not the value, so "-0" is refused too.
    if (number && (!isPlainNumber(value) || value[0] == '-')) return key + " must be a whole number: " + value;
    if (key == kHostKey && !parseSamplingSize(value))
        return key + "=" + value + " is not " + kSamplingSizeForm;
    return std::string();
}

// Parsing begins at index from: 1 after the word start, 0 when the text opens with the numbers
// themselves.
TCommand start(const std::vector<std::string>& fields, size_t from) {
    std::vector<std::string> numbers;
    std::vector<std::string> settings;
    for (size_t i = from; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        // Numbers count only before the first setting; a fourth one, or one after a setting, goes
        // to checkedSetting and is refused as an unknown field.
        if (settings.empty() && numbers.size() < 3 && isPlainNumber(field)) {
            // Rewritten in plain form: "007" becomes "7".
            numbers.push_back(std::to_string(std::strtol(field.c_str(), nullptr, 10)));
            continue;
        }
        std::string wrong = checkedSetting(field);
        if (!wrong.empty()) return bad(wrong);
        settings.push_back(field);
    }
    if (numbers.size() != 3) return bad("start takes three numbers, <mask>,<depth>,<sampling>");
    TCommand command;
    command.kind = ECommand::Start;
    command.options = join(numbers, 0);
    command.settings = join(settings, 0);
    return command;
}

TCommand withDirectory(ECommand kind, const std::vector<std::string>& fields) {
    TCommand command;
    command.kind = kind;
    command.collect = fields.size() > 1 && fields[1] == "collect";
    // Joined again because a directory may contain commas: "dump,collect,/a,b" gives "/a,b".
    // Without one it is "".
    command.directory = join(fields, command.collect ? 2 : 1);
    return command;
}
}  // namespace

TCommand parseCommand(const std::string& text) {
    std::vector<std::string> fields = fieldsOf(text);
    const std::string& verb = fields[0];
    if (text.empty()) return bad("no command given");
    if (verb == "start") return start(fields, 1);
    // "3,5,100" means the same as "start,3,5,100".
    if (isPlainNumber(verb)) return start(fields, 0);
    if (verb == "dump") return withDirectory(ECommand::Dump, fields);
    if (verb == "stop") return withDirectory(ECommand::Stop, fields);
    if (verb == "status") {
        if (fields.size() > 2 || (fields.size() == 2 && fields[1] != "quiet"))
            return bad("status takes nothing but quiet");
        TCommand command;
        command.kind = ECommand::Status;
        command.quiet = fields.size() == 2;
        return command;
    }
    return bad("unknown command \"" + verb + "\"");
}

// Sorts without checking values, keeping the order within each list. A client field stays with the
// agent's: "1,out=/tmp,client=5" gives "1,client=5" and "out=/tmp".
void splitStartupOptions(const std::string& options, std::string* agentFields, std::string* settings) {
    std::vector<std::string> agent;
    std::vector<std::string> front;
    for (const std::string& field : fieldsOf(options)) {
        size_t equals = field.find('=');
        std::string key = field.substr(0, equals);
        bool setting = equals != std::string::npos && (isSettingKey(key) || key == kHostKey);
        (setting ? front : agent).push_back(field);
    }
    *agentFields = join(agent, 0);
    *settings = join(front, 0);
}

// Removes each field with this key and returns the last one's value: taking out from
// "out=/a,keep=3,out=/b" returns "/b" and leaves "keep=3". An absent key and an empty value both
// give "".
std::string takeSetting(std::string* settings, const std::string& key) {
    std::vector<std::string> kept;
    std::string value;
    for (const std::string& field : fieldsOf(*settings)) {
        if (field.compare(0, key.size() + 1, key + "=") == 0) {
            value = field.substr(key.size() + 1);
        } else if (!field.empty()) {
            kept.push_back(field);
        }
    }
    *settings = join(kept, 0);
    return value;
}

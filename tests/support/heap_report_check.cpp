/*
 * Checks the text of the two heap reports line by line and returns the first broken rule with its
 * line number, or an empty string when the report holds. Both checks split a line into a name and
 * its trailing numbers with the same helper. The histogram check compares each line with the one
 * before it, while the allocation-sites check keeps a stack of open nodes and adds up the tree as
 * blocks close.
 */
#include "heap_report_check.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace sim {
namespace {
// The last `count` blank-separated fields of a line, as numbers; names may
// themselves hold blanks, so fields are taken from the end.
bool trailingNumbers(const std::string& line, size_t count, std::vector<long long>& numbers,
                     std::string& name) {
    numbers.assign(count, 0);
    size_t end = line.size();
    // Works from the last field back: "a b 3 2048" with a count of 2 gives 2048, then 3, and
    // leaves "a b" as the name.
    for (size_t i = count; i-- > 0;) {
        size_t blank = line.rfind(' ', end - 1);
        // Fails on too few fields, a doubled or trailing blank, and a line whose name is used up
        // before all the numbers are found.
        if (blank == std::string::npos || blank + 1 >= end) return false;
        std::string field = line.substr(blank + 1, end - blank - 1);
        char* stop = nullptr;
        numbers[i] = std::strtoll(field.c_str(), &stop, 10);
        if (*stop != '\0' || field.empty()) return false;
        end = blank;
    }
    name = line.substr(0, end);
    return true;
}

std::string at(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}
}  // namespace

std::string checkHeapHistogram(const std::string& report) {
    // An empty histogram passes: it lists no types.
    if (!report.empty() && report.back() != '\n') return "report does not end in a line feed";
    std::istringstream lines(report);
    std::string line, name;
    std::vector<long long> numbers;
    long long previous = -1;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!trailingNumbers(line, 2, numbers, name)) return at(number, "not \"name count bytes\"");
        if (name == "unknown") return at(number, "plain objects of unregistered classes are listed");
        if (numbers[0] < 1) return at(number, "a type without objects");
        if (numbers[1] < 1024) return at(number, "a type under 1024 bytes");
        // Equal sizes may follow each other; -1 marks that no line came before.
        if (previous >= 0 && numbers[1] > previous) return at(number, "sizes not descending");
        previous = numbers[1];
    }
    return "";
}

namespace {
// The first four numbers come from the node's own line; the callee sums start at zero and grow as
// its child blocks close.
struct Site {
    long long total, totalBytes, own, ownBytes;
    long long calleeTotal = 0, calleeBytes = 0;
};
}  // namespace

std::string checkAllocationSites(const std::string& report) {
    if (report.empty()) return "empty report";
    if (report.back() != '\n') return "report does not end in a line feed";
    std::istringstream lines(report);
    std::string line, name;
    std::vector<long long> numbers;
    std::vector<Site> open;
    // A node line sets expectPlus and only "+" clears it, so even a node without callees needs its
    // "+" and "-" lines.
    bool expectPlus = false, closedRoot = false;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (closedRoot) return at(number, "text after the root block");
        if (line == "+") {
            if (!expectPlus) return at(number, "stray +");
            expectPlus = false;
        } else if (expectPlus) {
            return at(number, "node line not followed by +");
        } else if (line == "-") {
            if (open.empty()) return at(number, "stray -");
            Site site = open.back();
            open.pop_back();
            // A child "y 2 32 2 32" closes with 2 = 2 + 0 and passes 2 objects and 32 bytes up.
            // Its parent "x 3 48 1 16" then closes with 3 = 1 + 2 and 48 = 16 + 32.
            if (site.total != site.own + site.calleeTotal) return at(number, "objects do not add up");
            if (site.totalBytes != site.ownBytes + site.calleeBytes) return at(number, "bytes do not add up");
            if (open.empty()) {
                closedRoot = true;
            } else {
                open.back().calleeTotal += site.total;
                open.back().calleeBytes += site.totalBytes;
            }
        } else {
            if (!trailingNumbers(line, 4, numbers, name)) return at(number, "not \"name n bytes n bytes\"");
            if (open.empty() && number != 1) return at(number, "a second root");
            open.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
            expectPlus = true;
        }
    }
    // Catches a report that ends while nodes are still open.
    if (!closedRoot) return "root block not closed";
    return "";
}

}  // namespace sim

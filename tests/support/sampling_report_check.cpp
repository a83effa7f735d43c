/*
 * Reads a sampling report once, line by line, and returns the first broken rule with its line
 * number, or an empty string. Each line is split at "|" and handed to the check for its kind,
 * which relies on the state left by the lines before it: the current thread, the next method index
 * and the stack of open call-tree nodes. Method figures are summed by name on two sides, all
 * methods and threads, and compared once the input ends. A flag switches to the stricter form that
 * holds thread lines and trees alone.
 */
#include "sampling_report_check.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace sim {
namespace {
// Empty fields are kept: "a||b" gives three, and an empty line gives one empty field, so the
// result always has a first element.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        auto bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

// Whatever strtoll takes whole passes, so "-3" and " 12" do and "12x" does not.
bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

long long number(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

struct Totals {
    long long count = 0, direct = 0, time = 0;
};

// The first three figures come from the node's own line; the child sums grow as its direct
// children close.
struct Node {
    long long count, time, own;
    long long childCount = 0, childTime = 0;
};

// Good for one run, since nothing resets the state, and the report must outlive it because only a
// reference is held.
class Checker {
public:
    Checker(const std::string& report, bool earlierTrees) : m_Report(report), m_EarlierTrees(earlierTrees) {}

    std::string run() {
        std::istringstream lines(m_Report);
        std::string line;
        while (std::getline(lines, line)) {
            ++m_LineNumber;
            if (!line.empty() && line.back() == '\r') return fail("carriage return");
            std::string problem = checkLine(line);
            if (!problem.empty()) return problem;
        }
        // getline returns an unterminated last line like any other, so the missing line feed has
        // to be looked for here.
        if (!m_Report.empty() && m_Report.back() != '\n') return fail("report does not end in a line feed");
        if (!m_Open.empty()) return fail("call tree not closed");
        // A thread is normally checked when the next one starts; the last has no successor, so it
        // is checked here.
        if (m_EarlierTrees && m_SeenThread && !m_SeenTree) return fail("a thread without earlier trees");
        for (const auto& entry : m_All) {
            // A name no thread had is inserted here with zeros, so it shows up as a difference
            // unless its own totals are all zero.
            const Totals& sum = m_ThreadSums[entry.first];
            if (sum.count != entry.second.count || sum.direct != entry.second.direct ||
                sum.time != entry.second.time)
                return fail("AllMethods totals of " + entry.first + " differ from the threads'");
        }
        // After the loop the thread sums hold every AllMethods name, so a differing size can only
        // mean extra names from the threads.
        if (m_ThreadSums.size() != m_All.size()) return fail("a thread's method is missing from AllMethods");
        return "";
    }

private:
    std::string fail(const std::string& what) const {
        return "line " + std::to_string(m_LineNumber) + ": " + what;
    }

    std::string checkLine(const std::string& line) {
        // The flag is set by a node line, so exactly one "begin children" must follow each, even
        // for a node without children.
        if (line == "begin children")
            return m_ExpectBegin ? (m_ExpectBegin = false, "") : fail("stray begin");
        if (m_ExpectBegin) return fail("node line not followed by begin children");
        if (line == "end children") return closeNode();
        std::vector<std::string> fields = fieldsOf(line);
        const std::string& tag = fields[0];
        if ((tag == "AllMethods" || tag == "Method") && m_EarlierTrees)
            return fail("method line among earlier trees");
        if (tag == "AllMethods" || tag == "Method") return methodLine(tag, fields);
        if (tag == "Thread") return threadLine(fields);
        if (tag == "CallTree") return treeLine(fields);
        return fail("unknown line: " + line);
    }

    // Names may hold "|": the fixed fields are counted from both ends.
    std::string methodLine(const std::string& tag, const std::vector<std::string>& fields) {
        // Nine is the tag, the index, one field before the name, one name field and five figures.
        if (fields.size() < 9) return fail("short method line");
        bool all = tag == "AllMethods";
        if (all && m_SeenThread) return fail("AllMethods after a thread");
        if (!all && (!m_SeenThread || !m_Open.empty() || m_SeenTree)) return fail("Method line out of place");
        size_t n = fields.size();
        for (size_t i : {n - 5, n - 4, n - 3, n - 2})
            if (!isNumber(fields[i])) return fail("method field is not a number");
        if (!isNumber(fields[1]) || number(fields[1]) != m_Index) return fail("method index out of sequence");
        ++m_Index;
        // A thread name holding "|" spreads over several fields, as counted from its Thread line;
        // an AllMethods line has a single field there.
        size_t nameFields = all ? 1 : m_ThreadNameFields;
        std::string name;
        for (size_t i = 2 + nameFields; i < n - 5; ++i) name += (i > 2 + nameFields ? "|" : "") + fields[i];
        Totals totals{number(fields[n - 5]), number(fields[n - 4]), number(fields[n - 3])};
        long long directTime = number(fields[n - 2]);
        if (totals.direct > totals.count) return fail("direct count above count");
        // Multiplies before dividing, in whole numbers: time 10, direct 1 and count 4 give 2. A
        // count of 0 expects 0 and avoids the division.
        long long expected = totals.count > 0 ? totals.time * totals.direct / totals.count : 0;
        if (directTime != expected) return fail("direct time is not time * direct / count");
        // Adds what follows each colon: "12:3,15:1" gives 4, and an empty field gives 0.
        long long lineSum = 0;
        std::istringstream stats(fields[n - 1]);
        std::string pair;
        while (std::getline(stats, pair, ',')) lineSum += number(pair.substr(pair.find(':') + 1));
        if (lineSum != totals.direct) return fail("line counts do not add up to the direct count");
        // Added rather than assigned, because a name can recur within a block and across threads.
        Totals& target = all ? m_All[name] : m_ThreadSums[name];
        target.count += totals.count;
        target.direct += totals.direct;
        target.time += totals.time;
        return "";
    }

    std::string threadLine(const std::vector<std::string>& fields) {
        if (!m_Open.empty()) return fail("Thread line inside a call tree");
        if (m_EarlierTrees && m_SeenThread && !m_SeenTree) return fail("a thread without earlier trees");
        if (fields.size() < 3 || !isNumber(fields.back())) return fail("bad thread line");
        m_SeenThread = true;
        m_SeenTree = false;
        m_Roots.clear();
        m_Index = 0;
        // All but the tag and the closing number is the name: "Thread|a|b|7" gives 2.
        m_ThreadNameFields = fields.size() - 2;
        return "";
    }

    std::string treeLine(const std::vector<std::string>& fields) {
        size_t n = fields.size();
        if (n < m_ThreadNameFields + 6 || !m_SeenThread) return fail("bad call-tree line");
        if (m_Open.empty() && m_SeenTree && !m_EarlierTrees) return fail("second root in one thread");
        // The level is the number of nodes still open, so a root has 0 and its children 1.
        if (!isNumber(fields[1]) || number(fields[1]) != static_cast<long long>(m_Open.size()))
            return fail("call-tree level does not match its depth");
        for (size_t i : {n - 3, n - 2, n - 1})
            if (!isNumber(fields[i])) return fail("call-tree field is not a number");
        if (m_Open.empty()) {
            // The outermost method's fields, joined again, identify the tree; the set is emptied
            // at every Thread line.
            std::string root;
            for (size_t i = 2 + m_ThreadNameFields; i < n - 3; ++i) root += fields[i] + "|";
            if (!m_Roots.insert(root).second)
                return fail("two trees of one thread under one outermost method");
        }
        m_SeenTree = true;
        m_Open.push_back({number(fields[n - 3]), number(fields[n - 2]), number(fields[n - 1])});
        m_ExpectBegin = true;
        return "";
    }

    // A node can be judged only here, when its children have all closed and added their figures.
    // With time 10 and children of 4 and 3, its own time must be 3.
    std::string closeNode() {
        if (m_Open.empty()) return fail("end children without a node");
        Node node = m_Open.back();
        m_Open.pop_back();
        if (node.childCount > node.count) return fail("children hold more samples than their parent");
        if (node.childTime > node.time) return fail("children hold more time than their parent");
        if (node.own != node.time - node.childTime) return fail("own time is not time minus the children's");
        // The parent gets the node's full figures, which already cover its descendants, so nothing
        // is counted twice.
        if (!m_Open.empty()) {
            m_Open.back().childCount += node.count;
            m_Open.back().childTime += node.time;
        }
        return "";
    }

    const std::string& m_Report;
    const bool m_EarlierTrees;
    std::set<std::string> m_Roots;  // the outermost methods of the thread's trees
    int m_LineNumber = 0;
    bool m_SeenThread = false, m_SeenTree = false, m_ExpectBegin = false;
    long long m_Index = 0;
    size_t m_ThreadNameFields = 1;
    std::vector<Node> m_Open;
    std::map<std::string, Totals> m_All, m_ThreadSums;
};
}  // namespace

std::string checkSamplingReport(const std::string& report) {
    return Checker(report, false).run();
}

std::string checkEarlierTrees(const std::string& text) {
    return Checker(text, true).run();
}

}  // namespace sim

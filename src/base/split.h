// split: cuts a text into fields at any of a set of separator characters.
#ifndef QUARNEL_BASE_SPLIT_H
#define QUARNEL_BASE_SPLIT_H

#include <algorithm>
#include <string>

// Runs of separators count as one, and separators at either end yield
// nothing. After `limit` + 1 fields the rest of the text, separators
// included, is delivered as one last field. Fields are appended to `out`.
template <class TOutputIterator>
void split(const std::string& text, const std::string& separators, TOutputIterator out, int limit) {
    std::string::size_type start = text.find_first_not_of(separators, 0);
    std::string::size_type end = text.find_first_of(separators, start);
    int counter = 0;
    while (start != std::string::npos && start < std::min(end, text.size())) {
        *out = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++out;
        start = text.find_first_not_of(separators, end);
        end = text.find_first_of(separators, start);
        if (counter++ >= limit) {
            if (start != std::string::npos) {
                *out = text.substr(start);
                ++out;
            }
            return;
        }
    }
}

#endif

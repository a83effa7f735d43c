// A message is formatted whole before it is written, so that it goes out in
// one write and no other thread's output lands inside it.
#include "jvmti/host_warning.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void hostWarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list counting;
    va_copy(counting, arguments);
    int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "Quarnel: %s\n", text.c_str());
    std::fflush(stderr);
}

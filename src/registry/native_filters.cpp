// The front end's filter text, cut at "," and appended to g_Filters.
#include "registry/native_filters.h"

#include <iterator>
#include <vector>

#include "base/split.h"
#include "registry/filter_list.h"

std::string textOfByteArray(JNIEnv* env, jbyteArray array) {
    jsize length = env->GetArrayLength(array);
    std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
    return bytes.substr(0, bytes.find('\0'));
}

void setNativeFilters(JNIEnv* env, jbyteArray filters) {
    if (!filters) return;
    std::vector<std::string> pieces;
    split(textOfByteArray(env, filters), ",", std::back_inserter(pieces), 2147483647);
    g_Filters.append(pieces);
}

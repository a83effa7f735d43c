// The front end's filter text, cut at "," and appended to g_Filters.
#include "registry/native_filters.h"

#include <iterator>
#include <vector>

#include "base/jni_helpers.h"
#include "base/split.h"
#include "registry/filter_list.h"

void setNativeFilters(JNIEnv* env, jbyteArray filters) {
    if (!filters) return;
    std::vector<std::string> pieces;
    split(textOf(env, filters), ",", std::back_inserter(pieces), 2147483647);
    g_Filters.append(pieces);
}

// The sampling error by allocation site, printed beside the site tree.
#include "heap/site_errors.h"

#include "base/jni_helpers.h"
#include "base/line_names.h"
#include "base/tick_count.h"
#include "heap/allocation_sites.h"
#include "heap/site_ages.h"
#include "registry/jvm_info.h"

namespace {
// Everything through the node: its own and its callees', at most
// g_SitesLevel levels deep, as TAllocationSite::printedTotal sums.
TEstimate subtreeEstimate(const TAllocationSite& node) {
    TEstimate total = node.m_Own;
    for (const TAllocationSite& callee : node.m_Callees) total.add(subtreeEstimate(callee));
    return total;
}

void printNode(const TAllocationSite& node, std::string& text) {
    appendLineName(text, TJVMInfo::instance()->getMethodName(node.m_MethodId));
    appendSamplingError(text, subtreeEstimate(node));
    appendSamplingError(text, node.m_Own);
    text.append("\n+\n");
    for (const TAllocationSite& callee : node.m_Callees) printNode(callee, text);
    text.append("-\n");
}
}  // namespace

void printSiteErrors(const TAllocationSite& root, std::string& text) {
    printNode(root, text);
}

std::optional<std::string> renderSiteErrors(const std::string& typeName, const std::vector<int64_t>& minAges) {
    std::optional<TAllocationSite> root = mergeAllocationSites(typeName, minAges, GetTickCount64());
    if (!root) return std::nullopt;
    std::string sites;
    root->print(sites);
    std::string ages;
    printSiteAges(*root, minAges, ages);
    std::string text = std::to_string(sites.size());
    text.append(" ").append(std::to_string(ages.size())).append("\n");
    text.append(sites).append(ages);
    printSiteErrors(*root, text);
    return text;
}

jbyteArray siteErrorsArray(JNIEnv* env, jbyteArray typeName, jlongArray minAges) {
    if (!typeName) return nullptr;
    // Read before the lock, as the site tree's name is.
    std::string name = textOf(env, typeName);
    std::vector<int64_t> ages = minAgesOf(env, minAges);
    std::optional<std::string> text;
    {
        CLocker<TMutex> lock(g_CSInstances);
        text = renderSiteErrors(name, ages);
    }
    return text ? byteArrayOf(env, *text) : nullptr;
}

// The ages of live objects by allocation site, printed beside the site tree.
#include "heap/site_ages.h"

#include "base/jni_helpers.h"
#include "base/line_names.h"
#include "base/tick_count.h"
#include "heap/allocation_sites.h"
#include "registry/jvm_info.h"

namespace {
// Depth first, as the site tree is printed: at most g_SitesLevel levels deep.
void printNode(const TAllocationSite& node, size_t ages, std::string& text) {
    appendLineName(text, TJVMInfo::instance()->getMethodName(node.m_MethodId));
    for (size_t i = 0; i < ages; ++i) {
        // Summed as the site tree's totals are, so that the printed tree adds up at every age.
        TAllocationSite::TPrinted total = node.printedTotal(i);
        bool owns = i < node.m_OwnAged.size();
        text.append(" ").append(std::to_string(total.count));
        text.append(" ").append(std::to_string(total.bytes));
        text.append(" ").append(std::to_string(owns ? node.m_OwnAged[i].count() : 0));
        text.append(" ").append(std::to_string(owns ? node.m_OwnAged[i].bytes() : 0));
    }
    text.append("\n+\n");
    for (const TAllocationSite& callee : node.m_Callees) printNode(callee, ages, text);
    text.append("-\n");
}
}  // namespace

std::vector<int64_t> minAgesOf(JNIEnv* env, jlongArray minAges) {
    jsize length = minAges ? env->GetArrayLength(minAges) : 0;
    std::vector<int64_t> ages(static_cast<size_t>(length > 0 ? length : 0));
    if (!ages.empty()) {
        std::vector<jlong> values(ages.size());
        env->GetLongArrayRegion(minAges, 0, length, values.data());
        ages.assign(values.begin(), values.end());
    }
    return ages;
}

void printSiteAges(const TAllocationSite& root, const std::vector<int64_t>& minAges, std::string& text) {
    text.append("ages");
    for (int64_t age : minAges) text.append(" ").append(std::to_string(age));
    text.append("\n");
    printNode(root, minAges.size(), text);
}

std::optional<TSiteAgesReport> renderSiteAges(const std::string& typeName, const std::vector<int64_t>& minAges) {
    std::optional<TAllocationSite> root = mergeAllocationSites(typeName, minAges, GetTickCount64());
    if (!root) return std::nullopt;
    TSiteAgesReport report;
    root->print(report.sites);
    printSiteAges(*root, minAges, report.ages);
    return report;
}

jbyteArray siteAgesArray(JNIEnv* env, jbyteArray typeName, jlongArray minAges) {
    if (!typeName) return nullptr;
    // Read before the lock, as the site tree's name is.
    std::string name = textOf(env, typeName);
    std::vector<int64_t> ages = minAgesOf(env, minAges);
    std::optional<TSiteAgesReport> report;
    {
        CLocker<TMutex> lock(g_CSInstances);
        report = renderSiteAges(name, ages);
    }
    if (!report) return nullptr;
    std::string text = std::to_string(report->sites.size());
    text.append("\n").append(report->sites).append(report->ages);
    return byteArrayOf(env, text);
}

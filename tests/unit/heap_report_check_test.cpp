// The heap report checkers used by the chaos test must catch broken reports.
#include "heap_report_check.h"

#include <gtest/gtest.h>

// An empty result means the report passed. Among the broken ones are sizes that rise from 4000 to
// 5000, a count of zero and a last line without its newline.
TEST(HeapReportCheck, Histogram) {
    EXPECT_EQ(sim::checkHeapHistogram(""), "");
    EXPECT_EQ(sim::checkHeapHistogram("char[] 100 4000\njava.lang.String 50 1200\n"), "");
    for (const char* broken : {"char[] 100 4000\njava.lang.String 50 5000\n", "a b 1 1023\n",
                               "unknown 3 2048\n", "x 1\n", "x 0 2048\n", "x 1 2048"})
        EXPECT_NE(sim::checkHeapHistogram(broken), "") << broken;
}

// The figures are total count and bytes, then own count and bytes. Totals must add up: 3 60 over
// children of 2 40 and 1 20.
TEST(HeapReportCheck, AllocationSites) {
    const std::string good =
        "??? 3 60 0 0\n+\na.A.a(()V) 3 60 0 0\n+\nb.B b(()V) 2 40 2 40\n+\n-\nc.C.c(()V) 1 20 1 "
        "20\n+\n-\n-\n-\n";
    EXPECT_EQ(sim::checkAllocationSites(good), "");
    EXPECT_EQ(sim::checkAllocationSites("??? 0 0 0 0\n+\n-\n"), "");
    for (const std::string& broken :
         {std::string("??? 3 60 0 0\n+\n-\n"), good.substr(0, good.size() - 2), good + "x 0 0 0 0\n+\n-\n",
          std::string("??? 0 0 0 0\n-\n"), std::string("??? 1 8 1 9\n+\n-\n"), std::string("")})
        EXPECT_NE(sim::checkAllocationSites(broken), "") << broken;
}

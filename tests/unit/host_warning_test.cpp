// The host's messages: each one line on standard error, whole, under the
// agent's prefix.
#include "jvmti/host_warning.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostWarning, AMessageIsOneWholeLineUnderThePrefix) {
    testing::internal::CaptureStderr();
    hostWarning("this JVM cannot give %s: %s", "can_suspend", "nothing lost");
    hostWarning("the JVM never reported %lld objects freed", -12LL);
    std::string path(5000, 'd');  // longer than any fixed buffer would hold
    hostWarning("front end %s not found", path.c_str());
    hostWarning("%s", "");
    EXPECT_EQ(
        "Quarnel: this JVM cannot give can_suspend: nothing lost\n"
        "Quarnel: the JVM never reported -12 objects freed\n"
        "Quarnel: front end " +
            path + " not found\nQuarnel: \n",
        testing::internal::GetCapturedStderr());
}

// Where the front-end jar is looked for: beside the library.
#include <gtest/gtest.h>

#include "jvmti/frontend/frontend_loading.h"

TEST(HostFrontEndPath, TheJarIsTakenFromTheLibrarysDirectory) {
    struct {
        const char* library;
        const char* jar;
    } cases[] = {
        {"/opt/quarnel/lib/libQuarnel.so", "/opt/quarnel/lib/quarnel-frontend.jar"},
        {"build/lib/libQuarnel.so", "build/lib/quarnel-frontend.jar"},
        {"/libQuarnel.so", "/quarnel-frontend.jar"},
        {"libQuarnel.so", "quarnel-frontend.jar"},  // loaded from the working directory
        {"", "quarnel-frontend.jar"},
    };
    for (auto c : cases) EXPECT_EQ(c.jar, siblingPath(c.library, kFrontEndJarName)) << c.library;
}

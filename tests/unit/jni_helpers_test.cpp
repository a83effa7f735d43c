// The JNI helpers the host and the agent share, on the simulated JVM: text
// in and out of byte arrays, and pending exceptions cleared.
#include "base/jni_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_jvm.h"

namespace {
// Runs the shared JNI helpers against a simulated JVM: byte arrays to text, text to byte arrays,
// and the clearing of an exception left by a failed allocation. Each test gets its environment
// from a thread made on the simulator, and can make array allocation fail through the same
// simulator.
class JniHelpersTest : public testing::Test {
protected:
    sim::SimJvm& m_Sim = sim::SimJvm::create();
    JNIEnv* m_Env = m_Sim.newThread("main");

    jbyteArray arrayOf(const std::string& bytes) {
        return m_Sim.newByteArray(std::vector<jbyte>(bytes.begin(), bytes.end()));
    }
};
}  // namespace

TEST_F(JniHelpersTest, TextOfStopsAtTheFirstZeroByte) {
    // Rows with an embedded zero pass an explicit length, since a string built from the bare
    // literal would end at that zero.
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"java.lang.String", "java.lang.String"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string("\0ab", 3), ""},
        {std::string("ab\0", 3), "ab"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, textOf(m_Env, arrayOf(c.bytes))) << c.bytes.size() << " bytes";
    // A null array reads as empty text.
    EXPECT_EQ("", textOf(m_Env, nullptr));
}

TEST_F(JniHelpersTest, ByteArrayOfHoldsTheTextAndNothingMore) {
    // Empty text must still give a real array of length 0, not null.
    for (const std::string& text : {std::string("a,b,c"), std::string(), std::string(70'000, 'x')}) {
        jbyteArray array = byteArrayOf(m_Env, text);
        ASSERT_NE(nullptr, array);
        std::vector<jbyte> bytes = sim::SimJvm::bytesOf(array);
        EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(text, textOf(m_Env, array));
    }
}

TEST_F(JniHelpersTest, AnArrayTheJvmCannotMakeLeavesItsExceptionUntilCleared) {
    m_Sim.failNewByteArray(true);
    EXPECT_EQ(nullptr, byteArrayOf(m_Env, "report"));
    EXPECT_TRUE(m_Env->ExceptionCheck());
    // The result tells whether an exception was pending, so the second call returns false.
    EXPECT_TRUE(clearPendingException(m_Env));
    EXPECT_FALSE(m_Env->ExceptionCheck());
    EXPECT_FALSE(clearPendingException(m_Env)) << "nothing was pending the second time";
    m_Sim.failNewByteArray(false);
}

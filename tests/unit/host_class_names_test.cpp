// Class names and basic-type codes from JVMTI type signatures.
#include <gtest/gtest.h>

#include "jvm/jvmpi.h"
#include "jvmti/classes/class_names.h"

namespace {
struct TNameCase {
    const char* signature;
    const char* dotted;
    jint basicType;
};

const TNameCase kCases[] = {
    {"Ljava/lang/String;", "java.lang.String", JVMPI_NORMAL_OBJECT},
    {"LTopLevel;", "TopLevel", JVMPI_NORMAL_OBJECT},
    {"Lpkg/Outer$Inner;", "pkg.Outer$Inner", JVMPI_NORMAL_OBJECT},
    // A hidden class: the suffix after the dot stays.
    {"Lpkg/Main$$Lambda$14.0x0000000800c02a00;", "pkg.Main$$Lambda$14.0x0000000800c02a00",
     JVMPI_NORMAL_OBJECT},
    {"[I", "int[]", JVMPI_INT},
    {"[Z", "boolean[]", JVMPI_BOOLEAN},
    {"[B", "byte[]", JVMPI_BYTE},
    {"[C", "char[]", JVMPI_CHAR},
    {"[S", "short[]", JVMPI_SHORT},
    {"[J", "long[]", JVMPI_LONG},
    {"[F", "float[]", JVMPI_FLOAT},
    {"[D", "double[]", JVMPI_DOUBLE},
    {"[Ljava/lang/String;", "java.lang.String[]", JVMPI_CLASS},
    // Arrays of arrays are arrays of objects, whatever their element.
    {"[[I", "int[][]", JVMPI_CLASS},
    {"[[[Lpkg/A;", "pkg.A[][][]", JVMPI_CLASS},
    // Letters outside ASCII keep their modified UTF-8 bytes: U+00DC, U+00EF, U+65E5, and U+1D538
    // as its two surrogates.
    {"Lpkg/Rp\xc3\x9cn\xc3\xaf\xe6\x97\xa5\xed\xa0\xb5\xed\xb4\xb8;",
     "pkg.Rp\xc3\x9cn\xc3\xaf\xe6\x97\xa5\xed\xa0\xb5\xed\xb4\xb8", JVMPI_NORMAL_OBJECT},
    {"[L\xc3\x9c/\xc3\xaf;", "\xc3\x9c.\xc3\xaf[]", JVMPI_CLASS},
    // Not signatures: nothing is lost, nothing is read past the end.
    {"", "", JVMPI_NORMAL_OBJECT},
    {"[", "[", JVMPI_NORMAL_OBJECT},
    {"[[", "[[", JVMPI_CLASS},
    {"java/lang/Object", "java.lang.Object", JVMPI_NORMAL_OBJECT},
    {"L;", "", JVMPI_NORMAL_OBJECT},
};
}  // namespace

TEST(HostClassNames, SignaturesGiveDottedNamesAndBasicTypes) {
    for (const TNameCase& c : kCases) {
        EXPECT_EQ(c.dotted, dottedClassName(c.signature)) << c.signature;
        EXPECT_EQ(c.basicType, basicTypeOfSignature(c.signature)) << c.signature;
    }
}

TEST(HostClassNames, NullSignatureIsAnEmptyNameOfAPlainObject) {
    EXPECT_EQ("", dottedClassName(nullptr));
    EXPECT_EQ(JVMPI_NORMAL_OBJECT, basicTypeOfSignature(nullptr));
}

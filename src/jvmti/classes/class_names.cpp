/*
 * Turns JVMTI signatures into names and basic-type codes by reading their text alone, with no JVM
 * call and no shared state. dottedClassName counts the leading '[' characters, has elementName
 * name the rest, and appends the brackets again in Java's form. basicTypeOfSignature looks at no
 * more than the first three characters.
 */
#include "jvmti/classes/class_names.h"

#include <cstring>

#include "jvm/jvmpi.h"

namespace {
// The Java name of a primitive type letter, or null for any other letter.
const char* primitiveName(char letter) {
    switch (letter) {
        case 'Z':
            return "boolean";
        case 'B':
            return "byte";
        case 'C':
            return "char";
        case 'S':
            return "short";
        case 'I':
            return "int";
        case 'J':
            return "long";
        case 'F':
            return "float";
        case 'D':
            return "double";
        case 'V':
            return "void";
        default:
            return nullptr;
    }
}

std::string slashesToDots(const char* text, size_t length) {
    std::string name(text, length);
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// The element part of a signature (after its '[' prefixes) as a name.
std::string elementName(const char* element) {
    size_t length = std::strlen(element);
    // "Ljava/lang/String;" has 18 characters: skipping the 'L' and dropping the ';' leaves the 16
    // of "java/lang/String".
    if (length >= 2 && element[0] == 'L' && element[length - 1] == ';')
        return slashesToDots(element + 1, length - 2);
    // The length test keeps a longer text that merely begins with such a letter, as "Item" does,
    // from becoming "int".
    if (length == 1 && primitiveName(element[0])) return primitiveName(element[0]);
    return slashesToDots(element, length);
}
}  // namespace

std::string dottedClassName(const char* signature) {
    if (!signature || !*signature) return std::string();
    size_t dimensions = 0;
    while (signature[dimensions] == '[') ++dimensions;
    // Nothing but brackets, as in "[": there is no element to name, so the text comes back as it
    // is.
    if (!signature[dimensions]) return slashesToDots(signature, dimensions);
    std::string name = elementName(signature + dimensions);
    // "[[I" has 2 dimensions and the element "I", which gives "int[][]".
    for (size_t i = 0; i < dimensions; ++i) name += "[]";
    return name;
}

jint basicTypeOfSignature(const char* signature) {
    // These tests stop at the end of the text, so signature[2] below is read only when
    // signature[1] is a real character.
    if (!signature || signature[0] != '[' || signature[1] == '\0') return JVMPI_NORMAL_OBJECT;
    if (signature[2] != '\0') return JVMPI_CLASS;  // "[L...;" or "[[..."
    switch (signature[1]) {
        case 'Z':
            return JVMPI_BOOLEAN;
        case 'C':
            return JVMPI_CHAR;
        case 'F':
            return JVMPI_FLOAT;
        case 'D':
            return JVMPI_DOUBLE;
        case 'B':
            return JVMPI_BYTE;
        case 'S':
            return JVMPI_SHORT;
        case 'I':
            return JVMPI_INT;
        case 'J':
            return JVMPI_LONG;
        default:
            return JVMPI_CLASS;
    }
}

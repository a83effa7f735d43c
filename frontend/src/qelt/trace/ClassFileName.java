package qelt.trace;

/**
 * The name of the class a class file defines, read from its constant pool.
 * It runs inside the class hook, where a class it loaded would pass the hook
 * by: so it reads the bytes itself and makes one string, of the one name.
 */
final class ClassFileName {
    private ClassFileName() {}

    private static final int UTF8 = 1, INTEGER = 3, FLOAT = 4, LONG = 5, DOUBLE = 6, CLASS = 7, STRING = 8,
            FIELD_REF = 9, METHOD_REF = 10, INTERFACE_METHOD_REF = 11, NAME_AND_TYPE = 12, METHOD_HANDLE = 15,
            METHOD_TYPE = 16, DYNAMIC = 17, INVOKE_DYNAMIC = 18, MODULE = 19, PACKAGE = 20;

    private static final String UNREADABLE = "?";

    /** The dotted name, or "?" for bytes that are not a readable class file. */
    static String of(byte[] classFile) {
        try {
            return read(classFile);
        } catch (ArrayIndexOutOfBoundsException truncated) {
            return UNREADABLE;
        }
    }

    private static String read(byte[] b) {
        if (u4(b, 0) != 0xCAFEBABE) return UNREADABLE;
        int count = u2(b, 8);
        int[] entry = new int[count]; // where each entry's contents start
        int at = 10;
        for (int i = 1; i < count; i++) {
            int tag = b[at] & 0xFF;
            entry[i] = ++at;
            switch (tag) {
                case UTF8: at += 2 + u2(b, at); break;
                case CLASS: case STRING: case METHOD_TYPE: case MODULE: case PACKAGE: at += 2; break;
                case METHOD_HANDLE: at += 3; break;
                case INTEGER: case FLOAT: case FIELD_REF: case METHOD_REF: case INTERFACE_METHOD_REF:
                case NAME_AND_TYPE: case DYNAMIC: case INVOKE_DYNAMIC: at += 4; break;
                case LONG: case DOUBLE: at += 8; i++; break; // takes two slots
                default: return UNREADABLE;
            }
        }
        int thisClass = u2(b, at + 2);
        if (thisClass <= 0 || thisClass >= count) return UNREADABLE;
        int name = u2(b, entry[thisClass]);
        if (name <= 0 || name >= count) return UNREADABLE;
        return dotted(b, entry[name] + 2, u2(b, entry[name]));
    }

    /** Modified UTF-8 to a string, '/' to '.'. */
    private static String dotted(byte[] b, int from, int length) {
        StringBuilder name = new StringBuilder(length);
        for (int i = from; i < from + length; ) {
            int c = b[i++] & 0xFF;
            if (c >= 0xE0) c = (c & 0x0F) << 12 | (b[i++] & 0x3F) << 6 | (b[i++] & 0x3F);
            else if (c >= 0xC0) c = (c & 0x1F) << 6 | (b[i++] & 0x3F);
            name.append(c == '/' ? '.' : (char) c);
        }
        return name.toString();
    }

    private static int u2(byte[] b, int at) {
        return (b[at] & 0xFF) << 8 | (b[at + 1] & 0xFF);
    }

    private static int u4(byte[] b, int at) {
        return u2(b, at) << 16 | u2(b, at + 2);
    }
}

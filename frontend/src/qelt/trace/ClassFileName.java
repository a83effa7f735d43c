package qelt.trace;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;

/** The name of the class a class file defines, read from its constant pool. */
final class ClassFileName {
    private ClassFileName() {}

    private static final int UTF8 = 1, INTEGER = 3, FLOAT = 4, LONG = 5, DOUBLE = 6, CLASS = 7, STRING = 8,
            FIELD_REF = 9, METHOD_REF = 10, INTERFACE_METHOD_REF = 11, NAME_AND_TYPE = 12, METHOD_HANDLE = 15,
            METHOD_TYPE = 16, DYNAMIC = 17, INVOKE_DYNAMIC = 18, MODULE = 19, PACKAGE = 20;

    /** The dotted name, or "?" for bytes that are not a readable class file. */
    static String of(byte[] classFile) {
        try {
            return read(new DataInputStream(new ByteArrayInputStream(classFile)));
        } catch (IOException | RuntimeException unreadable) {
            return "?";
        }
    }

    private static String read(DataInputStream in) throws IOException {
        if (in.readInt() != 0xCAFEBABE) return "?";
        in.readUnsignedShort(); // minor version
        in.readUnsignedShort(); // major version
        int count = in.readUnsignedShort();
        String[] utf8 = new String[count];
        int[] classNameIndex = new int[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            switch (tag) {
                case UTF8: utf8[i] = in.readUTF(); break;
                case CLASS: classNameIndex[i] = in.readUnsignedShort(); break;
                case STRING: case METHOD_TYPE: case MODULE: case PACKAGE: in.readUnsignedShort(); break;
                case METHOD_HANDLE: in.readUnsignedByte(); in.readUnsignedShort(); break;
                case INTEGER: case FLOAT: case FIELD_REF: case METHOD_REF: case INTERFACE_METHOD_REF:
                case NAME_AND_TYPE: case DYNAMIC: case INVOKE_DYNAMIC: in.readInt(); break;
                case LONG: case DOUBLE: in.readLong(); i++; break; // takes two slots
                default: return "?";
            }
        }
        in.readUnsignedShort(); // access flags
        int thisClass = in.readUnsignedShort();
        String internal = utf8[classNameIndex[thisClass]];
        return internal == null ? "?" : internal.replace('/', '.');
    }
}

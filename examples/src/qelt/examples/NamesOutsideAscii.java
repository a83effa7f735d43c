package qelt.examples;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.function.Supplier;

/**
 * Keeps 20,000 objects of a class whose name holds letters outside ASCII
 * alive at exit: Latin ones (two bytes each in UTF-8), a CJK one (three)
 * and one beyond U+FFFF (four; in the JVM's modified UTF-8, two surrogates
 * of three bytes each). The class is defined at run time from bytes made
 * here, so that no build has to write a class file of that name, which it
 * cannot where the locale has no such letters (LANG=C).
 */
public final class NamesOutsideAscii {
    private NamesOutsideAscii() {}

    public static final String TYPE = "qelt.examples.Rp\u00dcn\u00ef\u65e5\uD835\uDD38";
    static final int OBJECTS = 20_000;

    static Object[] kept;

    public static void main(String[] args) throws Exception {
        Class<?> type = new Loader().define(TYPE, classFile(TYPE.replace('.', '/')));
        Supplier<?> maker = (Supplier<?>) type.getConstructor().newInstance();
        kept = makeAll(maker);
        System.out.println(new StringBuilder("live: ").append(kept.length).append(" objects of ").append(TYPE));
    }

    /** The maker itself and as many more again as it makes. */
    static Object[] makeAll(Supplier<?> maker) {
        Object[] made = new Object[OBJECTS];
        made[0] = maker;
        for (int i = 1; i < OBJECTS; i++) made[i] = maker.get();
        return made;
    }

    private static final class Loader extends ClassLoader {
        Loader() {
            super(NamesOutsideAscii.class.getClassLoader());
        }

        Class<?> define(String name, byte[] classFile) {
            return defineClass(name, classFile, 0, classFile.length);
        }
    }

    /**
     * A public final class of that name implementing Supplier: a public
     * constructor and a get() that returns a new instance. Version 52 (Java 8)
     * needs no stack map for code without branches.
     */
    static byte[] classFile(String internalName) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeInt(0xCAFEBABE);
        out.writeShort(0);
        out.writeShort(52);
        out.writeShort(15); // constant pool entries 1 to 14
        utf8(out, internalName); // 1
        classEntry(out, 1); // 2: this class
        utf8(out, "java/lang/Object"); // 3
        classEntry(out, 3); // 4
        utf8(out, "java/util/function/Supplier"); // 5
        classEntry(out, 5); // 6
        utf8(out, "<init>"); // 7
        utf8(out, "()V"); // 8
        out.writeByte(12); // 9: <init>()V
        out.writeShort(7);
        out.writeShort(8);
        methodRef(out, 4, 9); // 10: Object.<init>
        methodRef(out, 2, 9); // 11: this class's <init>
        utf8(out, "get"); // 12
        utf8(out, "()Ljava/lang/Object;"); // 13
        utf8(out, "Code"); // 14
        out.writeShort(0x0031); // public final super
        out.writeShort(2);
        out.writeShort(4);
        out.writeShort(1);
        out.writeShort(6);
        out.writeShort(0); // no fields
        out.writeShort(2);
        // aload_0, invokespecial #10, return
        method(out, 7, 8, 1, new byte[] {0x2a, (byte) 0xb7, 0, 10, (byte) 0xb1});
        // new #2, dup, invokespecial #11, areturn
        method(out, 12, 13, 2, new byte[] {(byte) 0xbb, 0, 2, 0x59, (byte) 0xb7, 0, 11, (byte) 0xb0});
        out.writeShort(0); // no class attributes
        return bytes.toByteArray();
    }

    private static void utf8(DataOutputStream out, String text) throws IOException {
        out.writeByte(1);
        out.writeUTF(text); // the class file's own modified UTF-8
    }

    private static void classEntry(DataOutputStream out, int name) throws IOException {
        out.writeByte(7);
        out.writeShort(name);
    }

    private static void methodRef(DataOutputStream out, int owner, int nameAndType) throws IOException {
        out.writeByte(10);
        out.writeShort(owner);
        out.writeShort(nameAndType);
    }

    /** A public method whose Code attribute (entry 14) holds this code, with one local. */
    private static void method(DataOutputStream out, int name, int descriptor, int maxStack, byte[] code)
            throws IOException {
        out.writeShort(0x0001);
        out.writeShort(name);
        out.writeShort(descriptor);
        out.writeShort(1);
        out.writeShort(14);
        out.writeInt(12 + code.length);
        out.writeShort(maxStack);
        out.writeShort(1);
        out.writeInt(code.length);
        out.write(code);
        out.writeShort(0); // no exception table
        out.writeShort(0); // no attributes
    }
}

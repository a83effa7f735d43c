import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.lang.invoke.CallSite;
import java.lang.invoke.LambdaMetafactory;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.util.function.IntUnaryOperator;

/**
 * Defines many classes: lambdas (each a class of its own, spun by the lambda
 * factory), hidden classes, and distinct named classes defined by one class
 * loader from class files written here. Arguments: how many of each (default
 * 50000), then which kinds ("lambda,hidden,loader", the default all three).
 */
public final class ManyClasses {
    static volatile long sink;

    public static void main(String[] args) throws Throwable {
        int count = args.length > 0 ? Integer.parseInt(args[0]) : 50_000;
        String kinds = args.length > 1 ? args[1] : "lambda,hidden,loader";
        long sum = 0;
        if (kinds.contains("lambda")) sum += lambdas(count);
        if (kinds.contains("hidden")) sum += hiddenClasses(count);
        if (kinds.contains("loader")) sum += loadedClasses(count);
        sink = sum;
        System.out.println("classes " + count + " of " + kinds + " sum " + sum);
    }

    static int addOne(int x) {
        return x + 1;
    }

    // Every call of the factory spins a new class.
    static long lambdas(int count) throws Throwable {
        MethodHandles.Lookup lookup = MethodHandles.lookup();
        MethodType intToInt = MethodType.methodType(int.class, int.class);
        MethodHandle body = lookup.findStatic(ManyClasses.class, "addOne", intToInt);
        long sum = 0;
        for (int i = 0; i < count; i++) {
            CallSite site = LambdaMetafactory.metafactory(lookup, "applyAsInt",
                    MethodType.methodType(IntUnaryOperator.class), intToInt, body, intToInt);
            IntUnaryOperator operator = (IntUnaryOperator) site.getTarget().invoke();
            sum += operator.applyAsInt(i);
        }
        return sum;
    }

    // One class file, defined again and again as a new hidden class.
    static long hiddenClasses(int count) throws Throwable {
        MethodHandles.Lookup lookup = MethodHandles.lookup();
        byte[] template = ClassFiles.withConstant("ManyClassesHidden", 7);
        MethodType toInt = MethodType.methodType(int.class, int.class);
        long sum = 0;
        for (int i = 0; i < count; i++) {
            MethodHandles.Lookup hidden = lookup.defineHiddenClass(template, true);
            sum += (int) hidden.findStatic(hidden.lookupClass(), "value", toInt).invokeExact(i);
        }
        return sum;
    }

    static final class Definer extends ClassLoader {
        Definer() {
            super(ManyClasses.class.getClassLoader());
        }

        Class<?> define(String name, byte[] bytes) {
            return defineClass(name, bytes, 0, bytes.length);
        }
    }

    // Distinct named classes, as a script engine makes them.
    static long loadedClasses(int count) throws Exception {
        Definer definer = new Definer();
        long sum = 0;
        for (int i = 0; i < count; i++) {
            String name = "generated.Script" + i;
            Class<?> defined = definer.define(name, ClassFiles.withConstant(name.replace('.', '/'), i));
            sum += (int) defined.getMethod("value", int.class).invoke(null, 1);
        }
        return sum;
    }

    /** Class files written by hand: a public class with one static method. */
    static final class ClassFiles {
        // Constant pool indexes of the class file below.
        static final int THIS_NAME = 1, THIS = 2, SUPER_NAME = 3, SUPER = 4, METHOD_NAME = 5,
                METHOD_TYPE = 6, CODE = 7, LINES = 8, SOURCE_ATTRIBUTE = 9, SOURCE = 10, CONSTANT = 11;

        /** public class NAME { public static int value(int x) { return x + constant; } } */
        static byte[] withConstant(String internalName, int constant) {
            try {
                ByteArrayOutputStream buffer = new ByteArrayOutputStream(256);
                DataOutputStream out = new DataOutputStream(buffer);
                out.writeInt(0xCAFEBABE);
                out.writeShort(0);
                out.writeShort(52);
                out.writeShort(12);  // pool size: entries 1 to 11
                utf8(out, internalName);
                classEntry(out, THIS_NAME);
                utf8(out, "java/lang/Object");
                classEntry(out, SUPER_NAME);
                utf8(out, "value");
                utf8(out, "(I)I");
                utf8(out, "Code");
                utf8(out, "LineNumberTable");
                utf8(out, "SourceFile");
                utf8(out, "Generated.java");
                out.writeByte(3);  // CONSTANT_Integer
                out.writeInt(constant);
                out.writeShort(0x0021);  // public super
                out.writeShort(THIS);
                out.writeShort(SUPER);
                out.writeShort(0);  // interfaces
                out.writeShort(0);  // fields
                out.writeShort(1);  // methods
                method(out);
                out.writeShort(1);  // class attributes
                out.writeShort(SOURCE_ATTRIBUTE);
                out.writeInt(2);
                out.writeShort(SOURCE);
                out.flush();
                return buffer.toByteArray();
            } catch (IOException impossible) {
                throw new AssertionError(impossible);
            }
        }

        static void method(DataOutputStream out) throws IOException {
            byte[] code = {0x1a, 0x12, CONSTANT, 0x60, (byte) 0xac};  // iload_0 ldc iadd ireturn
            out.writeShort(0x0009);  // public static
            out.writeShort(METHOD_NAME);
            out.writeShort(METHOD_TYPE);
            out.writeShort(1);  // attributes
            out.writeShort(CODE);
            int lines = 2 + 4;
            out.writeInt(2 + 2 + 4 + code.length + 2 + 2 + 6 + lines);
            out.writeShort(2);  // max stack
            out.writeShort(1);  // max locals
            out.writeInt(code.length);
            out.write(code);
            out.writeShort(0);  // exception table
            out.writeShort(1);  // code attributes
            out.writeShort(LINES);
            out.writeInt(lines);
            out.writeShort(1);
            out.writeShort(0);  // start pc
            out.writeShort(3);  // line
        }

        static void utf8(DataOutputStream out, String text) throws IOException {
            out.writeByte(1);
            out.writeUTF(text);
        }

        static void classEntry(DataOutputStream out, int nameIndex) throws IOException {
            out.writeByte(7);
            out.writeShort(nameIndex);
        }
    }
}

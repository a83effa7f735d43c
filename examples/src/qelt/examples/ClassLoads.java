package qelt.examples;

import java.util.concurrent.ConcurrentSkipListMap;

/**
 * Loads twenty small classes of its own, one after the other, and a JDK class
 * that start-up does not load, then prints what they computed.
 */
public final class ClassLoads {
    private ClassLoads() {}

    static final int PARTS = 20;

    static final class Part00 {
        static int value() {
            return 0;
        }
    }

    static final class Part01 {
        static int value() {
            return 1;
        }
    }

    static final class Part02 {
        static int value() {
            return 2;
        }
    }

    static final class Part03 {
        static int value() {
            return 3;
        }
    }

    static final class Part04 {
        static int value() {
            return 4;
        }
    }

    static final class Part05 {
        static int value() {
            return 5;
        }
    }

    static final class Part06 {
        static int value() {
            return 6;
        }
    }

    static final class Part07 {
        static int value() {
            return 7;
        }
    }

    static final class Part08 {
        static int value() {
            return 8;
        }
    }

    static final class Part09 {
        static int value() {
            return 9;
        }
    }

    static final class Part10 {
        static int value() {
            return 10;
        }
    }

    static final class Part11 {
        static int value() {
            return 11;
        }
    }

    static final class Part12 {
        static int value() {
            return 12;
        }
    }

    static final class Part13 {
        static int value() {
            return 13;
        }
    }

    static final class Part14 {
        static int value() {
            return 14;
        }
    }

    static final class Part15 {
        static int value() {
            return 15;
        }
    }

    static final class Part16 {
        static int value() {
            return 16;
        }
    }

    static final class Part17 {
        static int value() {
            return 17;
        }
    }

    static final class Part18 {
        static int value() {
            return 18;
        }
    }

    static final class Part19 {
        static int value() {
            return 19;
        }
    }

    public static void main(String[] args) throws ReflectiveOperationException {
        int sum = 0;
        for (int i = 0; i < PARTS; i++) {
            Class<?> part = Class.forName(String.format("qelt.examples.ClassLoads$Part%02d", i));
            sum += (Integer) part.getDeclaredMethod("value").invoke(null);
        }
        ConcurrentSkipListMap<Integer, Integer> map = new ConcurrentSkipListMap<>();
        map.put(1, sum);
        System.out.println("loaded " + PARTS + " classes, sum " + map.get(1));
    }
}

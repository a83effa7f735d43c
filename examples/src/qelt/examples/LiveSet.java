package qelt.examples;

/**
 * Keeps exactly 200,000 instances of {@link Item} and 1,000 long[1024] alive
 * at exit, after making as many of both again that die.
 *
 * <p>It uses no string concatenation and no lambda: their bootstrap would
 * keep a long[] of the JDK's own alive.
 */
public final class LiveSet {
    private LiveSet() {}

    static final int ITEMS = 200_000;
    static final int ARRAYS = 1_000;

    /** One live object of a class nothing else allocates. */
    static final class Item {
        final int index;
        final Item previous;

        Item(int index, Item previous) {
            this.index = index;
            this.previous = previous;
        }
    }

    static Item[] items;
    static long[][] arrays;

    public static void main(String[] args) {
        long garbage = churn();
        build();
        System.out.println(new StringBuilder("live: ").append(items.length).append(" items, ").append(arrays.length)
                .append(" arrays; churned ").append(garbage));
    }

    static void build() {
        items = makeItems();
        arrays = makeArrays();
    }

    static Item[] makeItems() {
        Item[] made = new Item[ITEMS];
        Item previous = null;
        for (int i = 0; i < ITEMS; i++) previous = made[i] = new Item(i, previous);
        return made;
    }

    static long[][] makeArrays() {
        long[][] made = new long[ARRAYS][];
        for (int i = 0; i < ARRAYS; i++) made[i] = new long[1024];
        return made;
    }

    /** As many objects of both kinds, dropped at once. */
    static long churn() {
        long sum = 0;
        for (int round = 0; round < 4; round++) {
            Item last = null;
            for (int i = 0; i < ITEMS / 4; i++) last = new Item(i, null);
            for (int i = 0; i < ARRAYS / 4; i++) sum += new long[1024].length;
            sum += last.index;
        }
        return sum;
    }
}

package qelt.trace.cli;

/**
 * The agent's three numbers "mask,depth,sampling". The agent itself reads
 * any text (a field that is no number reads as 0); the client asks for the
 * exact form, so a typing slip is told rather than profiled with.
 */
final class ProfileOptions {
    static final int MAX_DEPTH = 64;
    static final int HEAP_BIT = 2;

    final int mask;
    final int depth;
    final int sampling;

    ProfileOptions(int mask, int depth, int sampling) {
        this.mask = mask;
        this.depth = depth;
        this.sampling = sampling;
    }

    /** The options of the text, or a Failure whose message says what is wrong with it. */
    static ProfileOptions parse(String text) {
        String[] fields = text.split(",", -1);
        if (fields.length != 3) throw bad(text, "give three numbers mask,depth,sampling, as 0,10,1");
        int[] numbers = new int[3];
        for (int i = 0; i < 3; i++) {
            if (!fields[i].matches("[0-9]{1,9}")) {
                throw bad(text, "give three numbers mask,depth,sampling, as 0,10,1");
            }
            numbers[i] = Integer.parseInt(fields[i]);
        }
        if (numbers[0] > 7) throw bad(text, "the mask is 0 to 7 (1 classes, 2 heap, 4 monitor waits, added up)");
        if (numbers[1] > MAX_DEPTH) throw bad(text, "the depth is 0 to " + MAX_DEPTH);
        if (numbers[2] > 1) throw bad(text, "sampling is 0 (off) or 1 (on)");
        return new ProfileOptions(numbers[0], numbers[1], numbers[2]);
    }

    /** The options of a status line's options field, or null when it holds no three numbers. */
    static ProfileOptions ofStatus(String text) {
        String[] fields = text.split(",", -1);
        if (fields.length != 3) return null;
        try {
            return new ProfileOptions(
                Integer.parseInt(fields[0]), Integer.parseInt(fields[1]), Integer.parseInt(fields[2]));
        } catch (NumberFormatException notANumber) {
            return null;
        }
    }

    boolean tracksHeap() {
        return (mask & HEAP_BIT) != 0;
    }

    boolean sameAs(ProfileOptions other) {
        return other != null && mask == other.mask && depth == other.depth && sampling == other.sampling;
    }

    String text() {
        return mask + "," + depth + "," + sampling;
    }

    private static Failure bad(String text, String why) {
        return new Failure("bad --options " + text + ": " + why);
    }
}

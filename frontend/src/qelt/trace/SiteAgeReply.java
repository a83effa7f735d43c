package qelt.trace;

import java.util.Arrays;

/**
 * What getAllocationSiteAges gives for one type, cut in two: the site tree,
 * saved as sites/TYPE.txt byte for byte, and the ages of its objects by
 * site, saved as site-ages/TYPE.txt. The agent's reply is the tree's length
 * in bytes on a line of its own, then the tree, then the ages. With heap
 * sampling, getAllocationSiteErrors gives a third part, the sampling errors
 * by site, saved as site-errors/TYPE.txt: its line holds both lengths.
 */
final class SiteAgeReply {
    final byte[] tree;
    /** Null where the ages were not given. */
    final byte[] ages;
    /** Null where the errors were not given. */
    final byte[] errors;

    SiteAgeReply(byte[] tree, byte[] ages) {
        this(tree, ages, null);
    }

    SiteAgeReply(byte[] tree, byte[] ages, byte[] errors) {
        this.tree = tree;
        this.ages = ages;
        this.errors = errors;
    }

    /**
     * The two parts of the agent's reply; null for none. A reply of another
     * form is a fault, told as one: taken for none, it would leave the type
     * without its site tree and say nothing.
     */
    static SiteAgeReply split(byte[] reply) {
        if (reply == null) return null;
        long[] lengths = lengths(reply, 1);
        int start = (int) lengths[1];
        int end = start + (int) lengths[0];
        return new SiteAgeReply(Arrays.copyOfRange(reply, start, end), Arrays.copyOfRange(reply, end, reply.length));
    }

    /** The three parts of getAllocationSiteErrors's reply; null for none, and a fault for another form, as split. */
    static SiteAgeReply splitWithErrors(byte[] reply) {
        if (reply == null) return null;
        long[] lengths = lengths(reply, 2);
        int start = (int) lengths[2];
        if (lengths[1] > reply.length - start - lengths[0]) throw unknownForm();
        int agesStart = start + (int) lengths[0];
        int errorsStart = agesStart + (int) lengths[1];
        return new SiteAgeReply(Arrays.copyOfRange(reply, start, agesStart),
                Arrays.copyOfRange(reply, agesStart, errorsStart),
                Arrays.copyOfRange(reply, errorsStart, reply.length));
    }

    /** The first line's count lengths, separated by blanks, then where the line ends; each fits the rest. */
    private static long[] lengths(byte[] reply, int count) {
        long[] lengths = new long[count + 1];
        int at = 0;
        for (int i = 0; i < count; i++) {
            int digits = 0;
            while (at < reply.length && reply[at] >= '0' && reply[at] <= '9' && digits < 10) {
                lengths[i] = lengths[i] * 10 + reply[at++] - '0';
                digits++;
            }
            char separator = i + 1 < count ? ' ' : '\n';
            if (digits == 0 || at >= reply.length || reply[at] != separator) throw unknownForm();
            at++;
        }
        lengths[count] = at;
        if (lengths[0] > reply.length - at) throw unknownForm();
        return lengths;
    }

    private static IllegalArgumentException unknownForm() {
        return new IllegalArgumentException("the agent's sites and ages of a type are of an unknown form");
    }
}

package qelt.trace;

import java.util.Arrays;

/**
 * What getAllocationSiteAges gives for one type, cut in two: the site tree,
 * saved as sites/TYPE.txt byte for byte, and the ages of its objects by
 * site, saved as site-ages/TYPE.txt. The agent's reply is the tree's length
 * in bytes on a line of its own, then the tree, then the ages.
 */
final class SiteAgeReply {
    final byte[] tree;
    /** Null where the ages were not given. */
    final byte[] ages;

    SiteAgeReply(byte[] tree, byte[] ages) {
        this.tree = tree;
        this.ages = ages;
    }

    /**
     * The two parts of the agent's reply; null for none. A reply of another
     * form is a fault, told as one: taken for none, it would leave the type
     * without its site tree and say nothing.
     */
    static SiteAgeReply split(byte[] reply) {
        if (reply == null) return null;
        int newline = 0;
        long length = 0;
        while (newline < reply.length && reply[newline] >= '0' && reply[newline] <= '9' && newline < 10) {
            length = length * 10 + reply[newline++] - '0';
        }
        int start = newline + 1;
        if (newline == 0 || newline >= reply.length || reply[newline] != '\n' || length > reply.length - start) {
            throw new IllegalArgumentException("the agent's sites and ages of a type are of an unknown form");
        }
        int end = start + (int) length;
        return new SiteAgeReply(Arrays.copyOfRange(reply, start, end), Arrays.copyOfRange(reply, end, reply.length));
    }
}

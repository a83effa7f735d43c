package qelt.trace;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.fail;

import java.nio.charset.StandardCharsets;
import org.junit.Test;

/** The agent's one reply of a type's site tree and its ages, cut at the tree's length. */
public class SiteAgeReplyTest {
    private static byte[] bytes(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }

    @Test
    public void theTreeIsAsLongAsItsFirstLineSaysAndTheAgesAreTheRest() {
        String tree = "??? 1 8 0 0\n+\n-\n";
        SiteAgeReply reply = SiteAgeReply.split(bytes(tree.length() + "\n" + tree + "ages 1000\n??? 1 8 0 0\n+\n-\n"));
        assertArrayEquals(bytes(tree), reply.tree);
        assertArrayEquals(bytes("ages 1000\n??? 1 8 0 0\n+\n-\n"), reply.ages);
        assertNull(SiteAgeReply.split(null));
    }

    @Test
    public void withErrorsTheLineGivesBothLengthsAndTheErrorsAreTheRest() {
        String tree = "??? 1 8 0 0\n+\n-\n";
        String ages = "ages 1000\n??? 1 8 0 0\n+\n-\n";
        String errors = "??? 1 0 0 0 0 0\n+\n-\n";
        SiteAgeReply reply = SiteAgeReply.splitWithErrors(
                bytes(tree.length() + " " + ages.length() + "\n" + tree + ages + errors));
        assertArrayEquals(bytes(tree), reply.tree);
        assertArrayEquals(bytes(ages), reply.ages);
        assertArrayEquals(bytes(errors), reply.errors);
        assertNull(SiteAgeReply.splitWithErrors(null));
        for (String bad : new String[] {"", "3\nabc", "3 \nabc", "3 4\nabc", "4 3\nabc", " 3 0\nabc", "3 0 0\nabc"}) {
            try {
                SiteAgeReply.splitWithErrors(bytes(bad));
                fail("taken: " + bad);
            } catch (IllegalArgumentException expected) {
                // told as a failure by the writer of the reports
            }
        }
        assertArrayEquals(bytes("ab"), SiteAgeReply.splitWithErrors(bytes("3 0\nabcab")).errors);
    }

    @Test
    public void aReplyOfAnotherFormIsAFaultNotAnAbsentType() {
        for (String bad : new String[] {"", "\n??? 1 8 0 0\n", "12", "x\n??? 1 8 0 0\n", "99\n??? 1 8 0 0\n"}) {
            try {
                SiteAgeReply.split(bytes(bad));
                fail("taken: " + bad);
            } catch (IllegalArgumentException expected) {
                // told as a failure by the writer of the reports
            }
        }
    }
}

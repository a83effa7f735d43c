package qelt.trace.report;

import java.util.ArrayList;
import java.util.List;

/**
 * One node of a type's ages tree (a file of site-ages/): a method on the
 * allocation stacks, and for each minimum age of the file the objects at
 * least that old through it and allocated in it.
 */
final class SiteAgeNode {
    final String name;
    /** Per age: objects, bytes, own objects, own bytes of the objects at least that old. */
    final long[][] aged;
    final List<SiteAgeNode> children = new ArrayList<>();

    SiteAgeNode(String name, long[][] aged) {
        this.name = name;
        this.aged = aged;
    }

    /** Takes the own objects and bytes of a node folded into this one (DepthCut), age by age. */
    static void fold(SiteAgeNode ancestor, SiteAgeNode folded) {
        for (int age = 0; age < Math.min(ancestor.aged.length, folded.aged.length); age++) {
            ancestor.aged[age][2] += folded.aged[age][2];
            ancestor.aged[age][3] += folded.aged[age][3];
        }
    }

    long ownObjects(int age) {
        return aged[age][2];
    }

    long ownBytes(int age) {
        return aged[age][3];
    }
}

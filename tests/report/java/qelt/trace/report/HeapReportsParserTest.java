package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import java.util.List;
import org.junit.Test;

/** The heap histogram and the allocation-site trees. */
public class HeapReportsParserTest {
    @Test
    public void histogramLinesNameTheirTypeBeforeTwoNumbers() {
        List<HeapType> types = HeapHistogramParser.parse(
                "char[] 100 4000\nodd type name[] 3 2048\nnot a line\n\njava.lang.String 2 1024\n");
        assertEquals(3, types.size());
        assertEquals("char[]", types.get(0).name);
        assertEquals(100, types.get(0).objects);
        assertEquals(4000, types.get(0).bytes);
        assertEquals("odd type name[]", types.get(1).name);
        assertEquals("java.lang.String", types.get(2).name);
        assertTrue(HeapHistogramParser.parse("").isEmpty());
    }

    @Test
    public void siteTreesNestByPlusAndMinus() {
        // Two objects through a > b > m, then a third through a > c > m.
        SiteNode root = AllocationSitesParser.parse(String.join("\n",
                "??? 3 64 0 0", "+",
                "a.A.a(()V) 3 64 0 0", "+",
                "a.A.b(()V) 2 40 0 0", "+", "a.A.m(()V) 2 40 2 40", "+", "-", "-",
                "a.A.c(()V) 1 24 0 0", "+", "a.A.m(()V) 1 24 1 24", "+", "-", "-",
                "-", "-") + "\n");
        assertEquals("???", root.name);
        assertEquals(3, root.objects);
        SiteNode a = root.children.get(0);
        assertEquals(2, a.children.size());
        assertEquals("a.A.b(()V)", a.children.get(0).name);
        assertEquals("a.A.c(()V)", a.children.get(1).name);
        SiteNode m = a.children.get(0).children.get(0);
        assertEquals(2, m.ownObjects);
        assertEquals(40, m.ownBytes);
        assertTrue(m.children.isEmpty());
    }

    @Test
    public void aRootOnlyTreeHasNoCallees() {
        SiteNode root = AllocationSitesParser.parse("??? 0 0 0 0\n+\n-\n");
        assertEquals(0, root.objects);
        assertTrue(root.children.isEmpty());
    }

    @Test
    public void methodNamesWithBlanksKeepThem() {
        SiteNode root = AllocationSitesParser.parse("??? 1 8 0 0\n+\nodd name.m(()V) 1 8 1 8\n+\n-\n-\n");
        assertEquals("odd name.m(()V)", root.children.get(0).name);
        assertEquals(8, root.children.get(0).ownBytes);
    }

    @Test
    public void textWithoutANodeHasNoTree() {
        assertNull(AllocationSitesParser.parse(""));
        assertNull(AllocationSitesParser.parse("+\n-\n"));
    }
}

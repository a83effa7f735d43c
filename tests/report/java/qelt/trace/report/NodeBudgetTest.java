package qelt.trace.report;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.junit.Test;

public class NodeBudgetTest {
    private static CallNode node(String name, long samples, CallNode... children) {
        CallNode node = new CallNode(name, samples, 0, 0);
        for (CallNode child : children) node.children.add(child);
        return node;
    }

    @Test
    public void keepsTheHeaviestNodesAsATreeFromTheRoot() {
        CallNode deepHeavy = node("d", 40);
        CallNode light = node("l", 1);
        CallNode root = node("r", 100, node("a", 60, node("b", 50, deepHeavy)), node("c", 30, light));
        NodeBudget<CallNode> budget = new NodeBudget<>(NodeBudget.CALLS);
        Set<CallNode> kept = budget.keep(root, 5);
        assertEquals(5, kept.size());
        assertTrue(kept.contains(root) && kept.contains(deepHeavy));
        assertTrue(!kept.contains(light));
        assertEquals(1, budget.leftOut(root, kept));
        assertEquals(6, budget.keep(root, 1000).size());
        assertEquals(1, budget.keep(root, 0).size());
    }

    @Test
    public void aBigFlatTreeIsCutToTheBudget() {
        CallNode root = node("r", 100000);
        for (int i = 0; i < 100000; i++) root.children.add(node("m" + i, 1 + i % 7));
        NodeBudget<CallNode> budget = new NodeBudget<>(NodeBudget.CALLS);
        Set<CallNode> kept = budget.keep(root, FlameData.MERGED_NODES);
        assertEquals(FlameData.MERGED_NODES, kept.size());
        for (CallNode child : root.children) {
            if (child.samples == 7) assertTrue("the heaviest children come first", kept.contains(child));
        }
        assertEquals(100001 - FlameData.MERGED_NODES, budget.leftOut(root, kept));
    }

    @Test
    public void threadViewsShareOneBudgetTheBusiestFirst() {
        List<SampledThread> threads = new ArrayList<>();
        for (int i = 0; i < 2000; i++) {
            SampledThread thread = new SampledThread("t" + i, 0);
            thread.roots.add(node("run", 1 + i));
            threads.add(thread);
        }
        threads.add(new SampledThread("never sampled", 0));
        Map<SampledThread, Integer> budgets = FlameData.threadBudgets(threads);
        long total = 0;
        for (int budget : budgets.values()) total += budget;
        assertEquals("one view per thread with a call tree", 2000, budgets.size());
        assertTrue("the views stay within the shared budget", total <= FlameData.THREAD_NODES + 2000);
        assertEquals(FlameData.NODES_PER_THREAD, budgets.get(threads.get(1999)).intValue());
        assertEquals("a thread past the budget keeps its root", 1, budgets.get(threads.get(0)).intValue());
    }
}

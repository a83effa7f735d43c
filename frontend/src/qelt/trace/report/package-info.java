/**
 * The report renderer: it reads the agent's text reports of a run
 * (cpu.txt, heap.txt, sites/) and writes report.html and the exports
 * beside them, starting at ReportRenderer; for a snapshot folder,
 * WindowRenderer writes window/, the CPU samples since the snapshot before
 * (CpuWindow, measured from a CpuBaseline). The page's own files, page.html,
 * page.css and page-*.js, are here too.
 *
 * <p>Some words differ between the agent (its C++ and its reports' fields),
 * this code and the page. Agent = Java = page:
 * <ul>
 * <li>direct (m_DirectCount) = self (selfSamples) = self: the samples a method was the innermost frame of;
 * <li>direct time (directTime) = selfTime = self CPU ms: a bill's time, its direct samples' share;
 * <li>the sampler's CPU-time readings (every time of cpu.txt, in ms) = the renderer's times, in ns,
 *     until a thread is charged its own CPU time (OwnCpuTime, from threads-cpu.txt) = "CPU ms",
 *     "own CPU" where the thread's own clock gave it, "sampler CPU" where not;
 * <li>real time (m_RealTime; a CallTree line's last field) = own time (ownTime) = own, "ms in the method
 *     itself": a call-tree node's time less its children's;
 * <li>count (m_Count) = samples: of a call-tree node, the samples it stood in; of a bill, the frames
 *     it was sampled at, every level of a recursion ("Frames, as the agent bills it");
 * <li>bill (TMethodBillInfo) = MethodTotals: a method's totals as the agent counts them, once per frame;
 * <li>call item (TMethodCallItem) = CallNode = frame of the flame graph;
 * <li>level of a CallTree line = (not kept) = depth of a frame;
 * <li>an allocation site's total count and size, own count and size, callees (TAllocationSite) =
 *     objects, bytes, ownObjects, ownBytes, children (SiteNode) = objects, bytes, "allocated here", callees.
 * </ul>
 */
package qelt.trace.report;

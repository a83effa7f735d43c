package qelt.trace.cli;

/**
 * What a profile asks of the target's agent, from what it is doing now: load
 * it, start it again, or join a profile its owner started (then the client
 * only dumps at the end, and leaves it running).
 */
enum ProfilePlan {
    LOAD, START, JOIN;

    /**
     * agentLoaded: the library is mapped in the target; status: its status
     * property, null when it has set none (the start command then says).
     */
    static ProfilePlan choose(boolean agentLoaded, AgentStatus status, ProfileOptions asked) {
        if (!agentLoaded) return LOAD;
        if (status == null || !status.running()) return START;
        if (asked.sameAs(status.options())) return JOIN;
        String running = status.optionsText() == null ? "?" : status.optionsText();
        throw new Failure("the agent already runs with options " + running + " (asked for " + asked.text() + ")");
    }

    /** The command that ends the client's part: the owner's profile goes on. */
    String endCommand(String folder, boolean collect) {
        return this == JOIN ? AgentCommand.dump(folder, collect) : AgentCommand.stop(folder, collect);
    }
}

/** Starts and ends: the agent's own start-up and shut-down cost. */
public final class Empty {
    public static void main(String[] args) {}
}

package qelt.trace.cli;

/**
 * The agent property qelt.trace.reply, "ok TEXT" or "error TEXT": the outcome
 * of the last command, which the attach mechanism itself gives no text for.
 */
final class AgentReply {
    static final String PROPERTY = "qelt.trace.reply";

    final boolean ok;
    final String text;

    private AgentReply(boolean ok, String text) {
        this.ok = ok;
        this.text = text;
    }

    /** The reply of the property's text, or null when it is neither an ok nor an error line. */
    static AgentReply parse(String line) {
        if (line == null) return null;
        String trimmed = line.trim();
        int blank = trimmed.indexOf(' ');
        String word = blank < 0 ? trimmed : trimmed.substring(0, blank);
        String text = blank < 0 ? "" : trimmed.substring(blank + 1).trim();
        if (word.equals("ok")) return new AgentReply(true, text);
        if (word.equals("error")) return new AgentReply(false, text);
        return null;
    }
}

package qelt.trace;

import qelt.trace.report.AgentText;

/** The agent's texts in the one encoding of AgentText, both ways. */
final class Bytes {
    private Bytes() {}

    static byte[] of(String text) {
        return AgentText.encode(text);
    }

    static String text(byte[] bytes) {
        return AgentText.decode(bytes);
    }

    static byte[] orEmpty(byte[] bytes) {
        return bytes == null ? new byte[0] : bytes;
    }
}

package quorvel.rvx.tests;

import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * What one call gave back: its int result, or the engine code of the
 * engine exception it raised, and what it filled or delivered (the file
 * information, the 67 properties, the output file, the stream's arrays),
 * as text that runs of different flavours and systems can compare.
 */
final class Outcome {
    /** The int result; null when the call raised an engine exception. */
    final Integer result;
    /** The code of the raised engine exception; null when the call returned. */
    final Integer raised;
    final List<String> filled;

    private Outcome(Integer result, Integer raised, List<String> filled) {
        this.result = result;
        this.raised = raised;
        this.filled = List.copyOf(filled);
    }

    static Outcome returned(int result, List<String> filled) {
        return new Outcome(result, null, filled);
    }

    static Outcome raised(int code, List<String> filled) {
        return new Outcome(null, code, filled);
    }

    /** The result or the raised code. */
    int code() {
        return result != null ? result : raised;
    }

    /** One line: the result or raised code, then each filled value. */
    String describe() {
        StringBuilder line = new StringBuilder(result != null ? "returned " + result : "raised " + raised);
        for (String value : filled) {
            line.append(" | ").append(value);
        }
        return line.toString();
    }

    @Override
    public String toString() {
        return describe();
    }

    /** Bytes as printable text: ASCII as it is, every other byte and the backslash escaped. */
    static String printable(byte[] bytes) {
        StringBuilder text = new StringBuilder();
        for (byte value : bytes) {
            int unit = value & 0xFF;
            if (unit >= 0x20 && unit < 0x7F && unit != '\\' && unit != '|') {
                text.append((char) unit);
            } else {
                text.append(String.format("\\x%02X", unit));
            }
        }
        return text.toString();
    }

    static String printable(String text) {
        return printable(text.getBytes(StandardCharsets.UTF_8));
    }
}

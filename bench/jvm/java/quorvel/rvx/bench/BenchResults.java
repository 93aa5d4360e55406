package quorvel.rvx.bench;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * The results of a benchmark program in Google Benchmark's JSON format, one
 * entry per round, which scripts/bench reads as it reads the C++ programs'.
 */
final class BenchResults {
    private final List<String> entries = new ArrayList<>();

    /** One round of the entry NAME; figure holds its JSON fields, such as "cpu_time": 1.0. */
    void add(String name, int round, long iterations, String figure) {
        entries.add(String.format(Locale.ROOT,
            "{\"name\": \"%s\", \"run_name\": \"%s\", \"run_type\": \"iteration\", "
                + "\"repetition_index\": %d, \"iterations\": %d, %s}",
            name, name, round, iterations, figure));
    }

    /** Writes the results of the program EXECUTABLE to the file OUT, or to standard output without one. */
    void write(String executable, String out) throws IOException {
        String json = "{\n  \"context\": {\"executable\": \"" + executable + "\"},\n  \"benchmarks\": [\n    "
            + String.join(",\n    ", entries) + "\n  ]\n}\n";
        if (out == null) {
            System.out.print(json);
        } else {
            Files.writeString(Path.of(out), json);
        }
    }
}

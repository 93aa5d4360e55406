package quorvel.rvx.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;
import org.junit.jupiter.api.io.TempDir;

/**
 * Every call of the bridge on the sample documents with the demonstration
 * engine, written down by the in-process flavour (transcript mode
 * "record") and required of the remote flavour (mode "compare"), whatever
 * system its host runs on: with a Linux host, and with the 32-bit Windows
 * host and the engine's DLL under wine. Then mixed calls from several
 * threads (through the pool of hosts, in the remote runs) must give the
 * same outcomes. System properties: quorvel.rvx.tests.samples (the folder of
 * the sample documents), quorvel.rvx.tests.transcript (the file),
 * quorvel.rvx.tests.transcriptMode, and quorvel.rvx.tests.mixedCalls
 * (THREADSxCALLS, such as 8x1000; none by default).
 */
@Tag(Tags.DEMO_ENGINE)
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class DemoEngineTest {
    static final Path SAMPLES = Path.of(System.getProperty("quorvel.rvx.tests.samples", "samples"));
    static final Path TRANSCRIPT = Path.of(System.getProperty("quorvel.rvx.tests.transcript", "transcript"));
    static final boolean RECORD = System.getProperty("quorvel.rvx.tests.transcriptMode", "compare")
            .equals("record");
    // Readable documents, one that is not text, one that does not exist and a folder.
    static final List<String> DOCUMENTS = List.of("report-utf8.txt", "letter-latin1.txt", "notes-utf16le.txt",
            "pixel.png", "no-such-file.txt", ".");

    /** One call of the list, and the name under which the transcript keeps its outcome. */
    record Case(EngineCall call, String document, int page) {
        String key() {
            return call + " " + document + (call.paged ? " page " + page : "");
        }

        Outcome run(Path out) {
            return call.run(new EngineCall.Request(Info.bytes(SAMPLES.resolve(document).toString()), out, page,
                    Info.bytes("password")));
        }
    }

    static List<Case> cases() {
        List<Case> cases = new ArrayList<>();
        for (String document : DOCUMENTS) {
            for (EngineCall call : EngineCall.values()) {
                for (int page : call.paged ? new int[] {0, 1, 2, 9} : new int[] {1}) {
                    cases.add(new Case(call, document, page));
                }
            }
        }
        return cases;
    }

    static Map<String, String> expected() throws IOException {
        Map<String, String> outcomes = new LinkedHashMap<>();
        for (String line : Files.readAllLines(TRANSCRIPT)) {
            int tab = line.indexOf('\t');
            outcomes.put(line.substring(0, tab), line.substring(tab + 1));
        }
        return outcomes;
    }

    @Test
    @Order(1)
    void everyCallAnswersAsTheInProcessBridge(@TempDir Path folder) throws IOException {
        List<String> lines = new ArrayList<>();
        for (Case c : cases()) {
            lines.add(c.key() + "\t" + c.run(folder.resolve("out.txt")).describe());
        }
        if (RECORD) {
            Files.write(TRANSCRIPT, lines);
            return;
        }
        List<String> differences = new ArrayList<>();
        Map<String, String> expected = expected();
        for (String line : lines) {
            String key = line.substring(0, line.indexOf('\t'));
            String want = key + "\t" + expected.get(key);
            if (!line.equals(want)) {
                differences.add("expected " + want + "\n     got " + line);
            }
        }
        assertEquals(expected.size(), lines.size(), "calls in the transcript");
        assertEquals(List.of(), differences);
    }

    @Test
    @Order(2)
    void mixedCallsFromManyThreadsAnswerAsTheInProcessBridge(@TempDir Path folder) throws Exception {
        String mixed = System.getProperty("quorvel.rvx.tests.mixedCalls", "none");
        assumeTrue(mixed.contains("x"), "no mixed calls asked for");
        int threads = Integer.parseInt(mixed.substring(0, mixed.indexOf('x')));
        int calls = Integer.parseInt(mixed.substring(mixed.indexOf('x') + 1));
        long seed = System.nanoTime();
        System.out.println("mixed calls: " + threads + " threads x " + calls + " calls, seed " + seed);
        List<Case> cases = cases();
        Map<String, String> expected = expected();
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<List<String>>> results = new ArrayList<>();
            for (int thread = 0; thread < threads; thread++) {
                Random random = new Random(seed + thread);
                Path out = folder.resolve("out-" + thread + ".txt");
                results.add(pool.submit((Callable<List<String>>) () -> {
                    List<String> differences = new ArrayList<>();
                    for (int i = 0; i < calls; i++) {
                        Case c = cases.get(random.nextInt(cases.size()));
                        String got = c.run(out).describe();
                        if (!got.equals(expected.get(c.key()))) {
                            differences.add(c.key() + ": expected " + expected.get(c.key()) + ", got " + got);
                        }
                    }
                    return differences;
                }));
            }
            List<String> differences = new ArrayList<>();
            for (Future<List<String>> result : results) {
                differences.addAll(result.get());
            }
            assertEquals(List.of(), differences.subList(0, Math.min(differences.size(), 10)),
                    differences.size() + " calls differed (seed " + seed + "); the first ones");
        } finally {
            pool.shutdown();
        }
    }
}

package quorvel.rvx.bench;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

import quorvel.rvx.v4.RVXTextInfoV4;
import quorvel.rvx.v4.RVXnativeV4;

/**
 * Measures the remote flavour of the bridge beside the in-process one, in
 * the JVMs that run_remote_bench.py starts: on the in-process flavour (role
 * "in-process"), and on the remote flavour with a Linux rvxhost ("linux")
 * or with rvxhost.exe under wine ("wine"). Work "calls" runs the text call
 * and the stream call with the faulty test engine, which answers at once or
 * writes a document's bytes as they are; work "documents" runs file
 * information calls with the demonstration engine, which decodes each
 * document and so spends CPU, from one thread and from two (one host and
 * two). The runner merges the results into one set of cases, so each remote
 * figure stands beside the in-process one. Times are wall-clock time: a
 * remote call spends most of its time waiting for its host, which the
 * calling thread's CPU time would not show.
 *
 * <p>Usage: RemoteBench --role=ROLE --work=calls|documents --data=FOLDER [--quick] [--out=FILE]
 */
public final class RemoteBench {
    private static final RVXTextInfoV4 INFO = new RVXTextInfoV4();
    private static final String ROUND_TRIP = "text call round trip: 2 paths, 7 fields, the engine answers at once";
    private static final String STREAM = "stream a %d MB document, written at once by the engine, to a discarding OutputStream";
    private static final String DOCUMENTS = "documents: file information of a %d MB document, decoded by the engine";

    private final String role;
    private final String system;
    private final boolean quick;
    private final Path data;
    private final BenchResults results = new BenchResults();

    private RemoteBench(String role, boolean quick, Path data) {
        this.role = role;
        this.system = role.equals("wine") ? " under wine" : "";
        this.quick = quick;
        this.data = data;
    }

    public static void main(String[] args) throws Exception {
        String role = null;
        String work = null;
        String out = null;
        Path data = null;
        boolean quick = false;
        for (String arg : args) {
            if (arg.equals("--quick")) {
                quick = true;
            } else if (arg.startsWith("--role=")) {
                role = arg.substring("--role=".length());
            } else if (arg.startsWith("--work=")) {
                work = arg.substring("--work=".length());
            } else if (arg.startsWith("--out=")) {
                out = arg.substring("--out=".length());
            } else if (arg.startsWith("--data=")) {
                data = Path.of(arg.substring("--data=".length()));
            } else {
                System.err.println("unknown argument: " + arg);
                System.exit(2);
            }
        }
        RemoteBench bench = new RemoteBench(role, quick, data);
        if (work.equals("documents")) {
            bench.documents();
        } else {
            bench.roundTrips();
            bench.streams();
        }
        bench.results.write("RemoteBench " + role, out);
    }

    /** The label of this JVM's contender. */
    private String contender() {
        switch (role) {
            case "linux":
                return "remote, Linux rvxhost";
            case "wine":
                return "remote, rvxhost.exe under wine";
            default:
                return "in-process";
        }
    }

    /**
     * The in-process JVM reports the peer of each case, once for the Linux
     * host's case and once for wine's; the remote JVMs report theirs.
     */
    private void addTimes(String caseName, String goal, List<Double> nanos) {
        if (role.equals("in-process")) {
            for (String system : new String[] {"", " under wine"}) {
                String peerGoal = system.isEmpty() ? goal : "";
                add(caseName + system, "peer", "in-process" + (peerGoal.isEmpty() ? "" : ";" + peerGoal), nanos, false);
            }
        } else {
            add(caseName + system, "ours", contender(), nanos, false);
        }
    }

    private void add(String caseName, String role, String label, List<Double> values, boolean rate) {
        String name = caseName + ";" + role + ";" + label;
        for (int round = 0; round < values.size(); round++) {
            String figure = rate ? String.format(Locale.ROOT, "\"bytes_per_second\": %.1f", values.get(round))
                    : String.format(Locale.ROOT, "\"cpu_time\": %.1f, \"time_unit\": \"ns\"", values.get(round));
            results.add(name, round, 1, figure);
        }
    }

    private int rounds() {
        return quick ? 1 : 15;
    }

    private int warmUps() {
        return quick ? 0 : 3;
    }

    /** The text call of a document that does not exist: the engine answers after one failed open. */
    private void roundTrips() {
        byte[] missing = data.resolve("no-such-document.txt").toString().getBytes(StandardCharsets.UTF_8);
        byte[] out = data.resolve("round-trip-out.txt").toString().getBytes(StandardCharsets.UTF_8);
        int calls = quick ? 200 : 20_000;
        List<Double> nanos = new ArrayList<>();
        for (int round = -warmUps(); round < rounds(); round++) {
            long start = System.nanoTime();
            for (int i = 0; i < calls; i++) {
                if (RVXnativeV4.getTextV4(missing, out, INFO) != 1) {
                    throw new IllegalStateException("the engine did not answer 1 (no such document)");
                }
            }
            if (round >= 0) {
                nanos.add((double) (System.nanoTime() - start) / calls);
            }
        }
        addTimes(ROUND_TRIP, "", nanos);
        if (role.equals("in-process")) {
            // The goal of a native host, as a peer of its own: at most 50 µs a call.
            List<Double> budget = new ArrayList<>();
            nanos.forEach(value -> budget.add(50_000.0));
            add(ROUND_TRIP, "peer", "budget: 50 us a call;<=1.0", budget, false);
        }
    }

    /** An ASCII text of lines of 80 bytes, made once in the data folder. */
    private Path document(String name, int megabytes) throws IOException {
        Path path = data.resolve(name);
        long size = megabytes * 1_000_000L;
        if (Files.exists(path) && Files.size(path) == size) {
            return path;
        }
        byte[] line = "The quick brown fox jumps over the lazy dog; the dog sleeps on under the sun.\r\n"
                .getBytes(StandardCharsets.US_ASCII);
        byte[] text = new byte[(int) size];
        for (int i = 0; i < text.length; i++) {
            text[i] = line[i % line.length];
        }
        return Files.write(path, text);
    }

    private void streams() throws IOException {
        int megabytes = quick ? 1 : 32;
        byte[] in = document("stream-" + megabytes + "mb.txt", megabytes).toString().getBytes(StandardCharsets.UTF_8);
        List<Double> rates = new ArrayList<>();
        for (int round = -warmUps(); round < rounds(); round++) {
            Discard stream = new Discard();
            long start = System.nanoTime();
            if (RVXnativeV4.getTextStreamV4(in, stream, INFO) != 0) {
                throw new IllegalStateException("the stream call did not answer 0");
            }
            long nanos = System.nanoTime() - start;
            if (stream.count != megabytes * 1_000_000L) {
                throw new IllegalStateException("the stream call delivered " + stream.count + " bytes");
            }
            if (round >= 0) {
                rates.add(stream.count * 1e9 / nanos);
            }
        }
        String caseName = String.format(Locale.ROOT, STREAM, megabytes);
        if (role.equals("in-process")) {
            add(caseName, "peer", "in-process;>=0.5", rates, true);
            add(caseName + " under wine", "peer", "in-process", rates, true);
        } else {
            add(caseName + system, "ours", contender(), rates, true);
        }
    }

    /** Time per document with 1 host (one thread calling) and 2 hosts (two threads). */
    private void documents() throws Exception {
        int megabytes = quick ? 1 : 4;
        byte[] in = document("documents-" + megabytes + "mb.txt", megabytes).toString()
                .getBytes(StandardCharsets.UTF_8);
        int perThread = quick ? 4 : 40;
        List<Double> one = new ArrayList<>();
        List<Double> two = new ArrayList<>();
        // Fewer rounds than the other cases: each document takes the engine milliseconds.
        int rounds = quick ? 1 : 7;
        ExecutorService threads = Executors.newFixedThreadPool(2);
        try {
            for (int round = quick ? 0 : -1; round < rounds; round++) {
                for (int hosts = 1; hosts <= 2; hosts++) {
                    List<Callable<Void>> work = new ArrayList<>();
                    for (int thread = 0; thread < hosts; thread++) {
                        work.add(() -> {
                            for (int i = 0; i < perThread; i++) {
                                RVXnativeV4.getRVXFileInfoV4(in);
                            }
                            return null;
                        });
                    }
                    long start = System.nanoTime();
                    for (Future<Void> done : threads.invokeAll(work)) {
                        done.get();
                    }
                    double nanosPerDocument = (double) (System.nanoTime() - start) / (perThread * hosts);
                    if (round >= 0) {
                        (hosts == 1 ? one : two).add(1e9 / nanosPerDocument);
                    }
                }
            }
        } finally {
            threads.shutdown();
        }
        String caseName = String.format(Locale.ROOT, DOCUMENTS, megabytes) + system;
        addDocumentRates(caseName, "ours", "2 hosts, 2 threads calling", two);
        addDocumentRates(caseName, "peer",
                "1 host, 1 thread calling" + (system.isEmpty() ? ";>=1.7" : ""), one);
    }

    private void addDocumentRates(String caseName, String role, String label, List<Double> perSecond) {
        String name = caseName + ";" + role + ";" + label;
        for (int round = 0; round < perSecond.size(); round++) {
            results.add(name, round, 1, String.format(Locale.ROOT, "\"items_per_second\": %.3f", perSecond.get(round)));
        }
    }
}

package quorvel.rvx.bench;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Locale;

import quorvel.rvx.v4.RVXTextInfoV4;
import quorvel.rvx.v4.RVXnativeV4;

/**
 * Measures the bridge's text call and stream call beside floors of our own in
 * the same JVM. Each measurement warms up first, then runs several rounds;
 * the contenders of a case take turns within each round, so that a slow
 * spell of the machine hits them alike. Times are the thread's CPU time.
 *
 * <p>Usage: BridgeBench [--quick] [--out=FILE] [--filter=TEXT]. Writes one
 * result per round in Google Benchmark's JSON format (to FILE, or to standard
 * output); with a filter, only the cases whose names contain TEXT run.
 */
public final class BridgeBench {
    private static final byte[] IN = "/home/user/documents/quarterly-report.doc".getBytes(StandardCharsets.US_ASCII);
    private static final byte[] OUT = "/home/user/documents/quarterly-report.txt".getBytes(StandardCharsets.US_ASCII);
    private static final RVXTextInfoV4 INFO = textInfo();
    private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

    private static final int BRIDGE = 0;
    private static final int EMPTY_FLOOR = 1;
    private static final int COPY_FLOOR = 2;

    private final boolean quick;
    private final String filter;
    private final BenchResults results = new BenchResults();

    private BridgeBench(boolean quick, String filter) {
        this.quick = quick;
        this.filter = filter;
    }

    public static void main(String[] args) throws IOException {
        boolean quick = false;
        String out = null;
        String filter = "";
        for (String arg : args) {
            if (arg.equals("--quick")) {
                quick = true;
            } else if (arg.startsWith("--out=")) {
                out = arg.substring("--out=".length());
            } else if (arg.startsWith("--filter=")) {
                filter = arg.substring("--filter=".length());
            } else {
                System.err.println("unknown argument: " + arg);
                System.exit(2);
            }
        }
        BridgeBench bench = new BridgeBench(quick, filter);
        bench.textCalls();
        bench.streamCalls();
        bench.results.write("BridgeBench", out);
    }

    private static RVXTextInfoV4 textInfo() {
        RVXTextInfoV4 info = new RVXTextInfoV4();
        info.GroupName = "default".getBytes(StandardCharsets.US_ASCII);
        info.DefLangName = "en-US".getBytes(StandardCharsets.US_ASCII);
        info.bBigEndian = 0;
        info.Option = 0x11;
        info.Option1 = 2;
        info.Size = 4096;
        info.Csv_c = ',';
        return info;
    }

    private void textCalls() {
        final String name = "text call: 2 paths, 7-field RVXTextInfoV4";
        final String[] entries = {
            name + ";ours;RVXnativeV4.getTextV4",
            name + ";peer;floor: empty native method",
            name + ";peer;floor: copy 2 paths, read 7 fields;<=1.5",
        };
        if (!name.contains(filter)) {
            return;
        }
        int calls = quick ? 2_000 : 50_000;
        int warmUps = quick ? 0 : 10;
        int rounds = quick ? 1 : 31;
        for (int round = -warmUps; round < rounds; round++) {
            for (int turn = 0; turn < entries.length; turn++) {
                int contender = (turn + Math.max(round, 0)) % entries.length;
                long nanos = timeTextCalls(contender, calls);
                if (round >= 0) {
                    addTime(entries[contender], round, calls, (double) nanos / calls);
                }
            }
        }
    }

    private static long timeTextCalls(int contender, int calls) {
        int failures = 0;
        long start = THREADS.getCurrentThreadCpuTime();
        switch (contender) {
            case BRIDGE:
                for (int i = 0; i < calls; i++) {
                    failures += RVXnativeV4.getTextV4(IN, OUT, INFO);
                }
                break;
            case EMPTY_FLOOR:
                for (int i = 0; i < calls; i++) {
                    failures += Floors.emptyCall(IN, OUT, INFO);
                }
                break;
            default:
                for (int i = 0; i < calls; i++) {
                    failures += Floors.copyCall(IN, OUT, INFO);
                }
                break;
        }
        long nanos = THREADS.getCurrentThreadCpuTime() - start;
        if (failures != 0) {
            throw new IllegalStateException("a text call did not answer 0");
        }
        return nanos;
    }

    /** The stream call: the engine writes its text, the bridge hands it to {@code write}. */
    private interface Delivery {
        void deliver(OutputStream stream, long total);
    }

    private static final Delivery BRIDGE_DELIVERY = (stream, total) -> {
        if (RVXnativeV4.getTextStreamV4(IN, stream, INFO) != 0) {
            throw new IllegalStateException("the stream call did not answer 0");
        }
    };

    private static final Delivery FLOOR_DELIVERY = Floors::deliver;

    private void streamCalls() {
        long total = quick ? 1_000_000 : 100_000_000;
        String size = quick ? "1 MB" : "100 MB";
        int[] writeSizes = {80, 65600};
        for (int writeBytes : writeSizes) {
            if (!Floors.setEngineStream(total, writeBytes)) {
                throw new IllegalStateException("the engine refused a write size of " + writeBytes);
            }
            String stream = "stream " + size + " in " + writeBytes + "-byte writes";
            String discard = stream + " to a discarding OutputStream";
            String collect = stream + " to a ByteArrayOutputStream";
            streamCase(discard, total, false);
            streamCase(collect, total, true);
        }
    }

    private void streamCase(String name, long total, boolean collect) {
        String[] entries = {
            name + ";ours;RVXnativeV4.getTextStreamV4",
            name + ";peer;floor: native loop, 255-byte arrays;>=0.9",
        };
        if (!name.contains(filter)) {
            return;
        }
        Delivery[] deliveries = {BRIDGE_DELIVERY, FLOOR_DELIVERY};
        int warmUps = quick ? 0 : 2;
        int rounds = quick ? 1 : 15;
        byte[][] collected = new byte[entries.length][];
        for (int round = -warmUps; round < rounds; round++) {
            for (int turn = 0; turn < entries.length; turn++) {
                int contender = (turn + Math.max(round, 0)) % entries.length;
                OutputStream stream = collect ? new ByteArrayOutputStream() : new Discard();
                long start = THREADS.getCurrentThreadCpuTime();
                deliveries[contender].deliver(stream, total);
                long nanos = THREADS.getCurrentThreadCpuTime() - start;
                long received = collect ? ((ByteArrayOutputStream) stream).size() : ((Discard) stream).count;
                if (received != total) {
                    throw new IllegalStateException(entries[contender] + " delivered " + received + " of " + total + " bytes");
                }
                if (collect && round == 0) {
                    collected[contender] = ((ByteArrayOutputStream) stream).toByteArray();
                }
                if (round >= 0) {
                    addRate(entries[contender], round, total * 1e9 / nanos);
                }
            }
        }
        if (collect && !Arrays.equals(collected[0], collected[1])) {
            throw new IllegalStateException(name + ": the bridge and the floor delivered different bytes");
        }
    }

    private void addTime(String name, int round, long iterations, double nanosPerCall) {
        results.add(name, round, iterations,
            String.format(Locale.ROOT, "\"cpu_time\": %.3f, \"time_unit\": \"ns\"", nanosPerCall));
    }

    private void addRate(String name, int round, double bytesPerSecond) {
        results.add(name, round, 1, String.format(Locale.ROOT, "\"bytes_per_second\": %.1f", bytesPerSecond));
    }
}

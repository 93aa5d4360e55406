package quorvel.rvx.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Stream;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.EnumSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The remote bridge with the faulty test engine in rvxhost: a document whose
 * name says so makes the engine crash, abort, exit or hang. The JVM lives
 * on, the call reports the reserved code as an engine code is reported, and
 * the next call gets a fresh host. The run sets a pool of 2 hosts and a
 * time limit of a second or so (quorvel.rvx.hosts, quorvel.rvx.timeout).
 */
@Tag(Tags.FAULTS)
class RemoteFaultsTest {
    @TempDir
    static Path folder;
    static Path plain;

    @BeforeAll
    static void writePlainDocument() throws IOException {
        plain = document("plain.txt");
    }

    /** A document whose text names it. */
    static Path document(String name) throws IOException {
        return Files.writeString(folder.resolve(name), "The text of " + name + ".\n");
    }

    static EngineCall.Request request(Path document) {
        return new EngineCall.Request(Info.bytes(document.toString()), folder.resolve("out.txt"), 1,
                Info.bytes("password"));
    }

    static long limitNanos() {
        return (long) (Double.parseDouble(System.getProperty("quorvel.rvx.timeout")) * 1e9);
    }

    static void assertThePlainDocumentStillWorks(EngineCall call) throws IOException {
        Outcome after = call.run(request(plain));
        assertEquals(0, after.code(), "the call after the fault: " + after);
        if (call == EngineCall.GET_TEXT_STREAM_V4) {
            assertEquals("text " + Outcome.printable(Files.readAllBytes(plain)), after.filled.get(1));
        }
    }

    /** What a call that faulted has filled or delivered. */
    static void assertLeftAsAnEngineErrorLeavesIt(EngineCall call, Outcome outcome, Path document)
            throws IOException {
        assertEquals(call.raises(), outcome.raised != null, "raised rather than returned: " + outcome);
        switch (call) {
            case GET_PROPERTY, GET_PWD_PROPERTY, GET_PROPERTY_V4, GET_PWD_PROPERTY_V4 ->
                assertEquals(Collections.nCopies(67, ""), outcome.filled, "the properties of a failed call");
            case GET_TEXT_STREAM_V4, GET_PAGE_TEXT_STREAM_V4 ->
                // The engine wrote and flushed the text before it failed.
                assertEquals("text " + Outcome.printable(Files.readAllBytes(document)), outcome.filled.get(1),
                        "the text delivered before the fault");
            default -> {
            }
        }
    }

    static Stream<Arguments> faults() {
        return Stream.of("crash", "abort", "exit")
                .flatMap(fault -> Stream.of(EngineCall.values()).map(call -> Arguments.of(fault, call)));
    }

    @ParameterizedTest
    @MethodSource("faults")
    void aFaultFailsOnlyItsCallWithTheReservedCode(String fault, EngineCall call) throws IOException {
        Path faulty = document(fault + "-" + call + ".txt");
        Outcome outcome = call.run(request(faulty));
        assertEquals(HostProcesses.HOST_ENDED, outcome.code(), outcome.toString());
        assertLeftAsAnEngineErrorLeavesIt(call, outcome, faulty);
        assertThePlainDocumentStillWorks(call);
    }

    @ParameterizedTest
    @EnumSource(value = EngineCall.class, names = {"GET_TEXT_V4", "GET_PAGE_TEXT_V3", "GET_RVX_FILE_INFO_V4",
        "GET_PWD_PROPERTY", "GET_PAGE_TEXT_STREAM_V4"})
    void aHungCallEndsAtItsTimeLimit(EngineCall call) throws Exception {
        Path hung = document("hang-" + call + ".txt");
        long start = System.nanoTime();
        Outcome outcome = assertTimeoutPreemptively(Duration.ofSeconds(60), () -> call.run(request(hung)));
        long took = System.nanoTime() - start;
        assertEquals(HostProcesses.TIMED_OUT, outcome.code(), outcome.toString());
        assertTrue(took >= limitNanos(), "ended after " + took + " ns, before its limit");
        assertLeftAsAnEngineErrorLeavesIt(call, outcome, hung);
        assertThePlainDocumentStillWorks(call);
    }

    @Test
    void otherCallsGoOnWhileOneHangs() throws Exception {
        Path hung = document("hang-meanwhile.txt");
        ExecutorService thread = Executors.newSingleThreadExecutor();
        try {
            Future<Outcome> hanging = thread.submit(() -> EngineCall.GET_TEXT_V3.run(request(hung)));
            List<Integer> codes = new ArrayList<>();
            for (int i = 0; i < 20; i++) {
                codes.add(EngineCall.GET_PROPERTY_V4.run(request(plain)).code());
            }
            assertFalse(hanging.isDone(), "the hung call ended before the others were served");
            assertEquals(Collections.nCopies(20, 0), codes);
            assertEquals(HostProcesses.TIMED_OUT, hanging.get().code());
        } finally {
            thread.shutdown();
        }
    }

    @Test
    void hostsHoldOnlyTheirPipesAndTheStandardStreams() throws IOException {
        assertEquals(0, EngineCall.GET_TEXT_V4.run(request(plain)).code());
        List<Long> hosts = HostProcesses.children();
        assertFalse(hosts.isEmpty(), "no host runs");
        String errors = HostProcesses.target(Path.of("/proc/self/fd/2"));
        for (long host : hosts) {
            List<String> descriptors = HostProcesses.descriptors(host);
            assertEquals(5, descriptors.size(), "descriptors of host " + host + ": " + descriptors);
            assertEquals("0 /dev/null", descriptors.get(0));
            assertEquals("1 " + errors, descriptors.get(1), "standard output goes to the JVM's standard error");
            assertEquals("2 " + errors, descriptors.get(2));
            assertTrue(descriptors.get(3).startsWith("3 pipe:") && descriptors.get(4).startsWith("4 pipe:"),
                    descriptors.toString());
        }
    }

    @Test
    void aPasswordReachesTheHostOnlyThroughItsPipe() throws IOException {
        byte[] password = "s3cret-of-the-document".getBytes(StandardCharsets.US_ASCII);
        EngineCall.Request request = new EngineCall.Request(Info.bytes(plain.toString()),
                folder.resolve("out.txt"), 1, password);
        assertEquals(0, EngineCall.GET_PWD_TEXT_V4.run(request).code());
        List<Long> hosts = HostProcesses.children();
        assertFalse(hosts.isEmpty(), "no host runs");
        for (long host : hosts) {
            for (String file : List.of("cmdline", "environ")) {
                assertFalse(HostProcesses.contains(HostProcesses.bytes(host, file), password),
                        "the password is in /proc/" + host + "/" + file);
            }
        }
    }

    @Test
    void noHostIsLeftAZombieAndThePoolStaysWithinItsSize() throws IOException {
        for (String fault : List.of("crash", "abort", "exit", "crash", "exit")) {
            assertEquals(HostProcesses.HOST_ENDED,
                    EngineCall.GET_TEXT_V4.run(request(document(fault + "-again.txt"))).code());
        }
        assertEquals(0, EngineCall.GET_TEXT_V4.run(request(plain)).code());
        List<Long> hosts = HostProcesses.children();
        int poolSize = Integer.parseInt(System.getProperty("quorvel.rvx.hosts"));
        assertTrue(hosts.size() >= 1 && hosts.size() <= poolSize, "hosts: " + hosts);
        for (long host : hosts) {
            assertNotEquals('Z', HostProcesses.state(host), "host " + host + " is a zombie");
        }
    }
}

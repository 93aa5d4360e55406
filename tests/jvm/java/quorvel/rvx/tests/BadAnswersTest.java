package quorvel.rvx.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.stream.Stream;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The remote bridge against a stand-in host (tests/remote/standin_host.cpp)
 * that answers against the protocol as the document's name asks: truncated
 * frames, oversized lengths, wrong versions and kinds. Each such call fails
 * cleanly with the reserved code, within its time limit and without
 * harming the JVM, and the next call gets a fresh host. The run sets one
 * host, a short time limit, and the stand-in's control folder
 * (quorvel.rvx.tests.standinControl), whose file "greeting" tells the next
 * host how to greet.
 */
@Tag(Tags.BAD_ANSWERS)
class BadAnswersTest {
    static final Path CONTROL = Path.of(System.getProperty("quorvel.rvx.tests.standinControl", "."));

    static EngineCall.Request request(String document) {
        return new EngineCall.Request(Info.bytes("/stand-in/" + document), CONTROL.resolve("out.txt"), 1,
                Info.bytes("pwd"));
    }

    static Outcome run(EngineCall call, String document) {
        return assertTimeoutPreemptively(Duration.ofSeconds(60), () -> call.run(request(document)));
    }

    @AfterEach
    void greetProperlyAgain() throws IOException {
        Files.deleteIfExists(CONTROL.resolve("greeting"));
    }

    static Stream<Arguments> badAnswers() {
        return Stream.of("truncated-header", "truncated-payload", "oversized", "version", "magic", "kind",
                "request-kind", "result-size", "text-without-stream", "refused", "hello-again", "exit")
                .flatMap(answer -> Stream.of(EngineCall.GET_TEXT_V4, EngineCall.GET_RVX_FILE_INFO_V3,
                        EngineCall.GET_PWD_PROPERTY_V4, EngineCall.GET_PAGE_TEXT_STREAM_V4)
                        .filter(call -> !answer.equals("text-without-stream")
                                || call != EngineCall.GET_PAGE_TEXT_STREAM_V4)
                        .map(call -> Arguments.of(answer, call)));
    }

    @ParameterizedTest
    @MethodSource("badAnswers")
    void aBadAnswerEndsTheHostAndFailsOnlyItsCall(String answer, EngineCall call) {
        Outcome outcome = run(call, answer);
        assertEquals(HostProcesses.HOST_ENDED, outcome.code(), outcome.toString());
        assertEquals(call.raises(), outcome.raised != null, outcome.toString());
        assertEquals(0, run(call, "ok").code(), "the call after it");
    }

    @Test
    void aTextFrameAboveItsLimitEndsTheHost() {
        Outcome outcome = run(EngineCall.GET_TEXT_STREAM_V4, "oversized-text");
        assertEquals(HostProcesses.HOST_ENDED, outcome.code(), outcome.toString());
        assertEquals(0, run(EngineCall.GET_TEXT_STREAM_V4, "ok").code());
    }

    @Test
    void noAnswerRunsIntoTheTimeLimit() {
        assertEquals(HostProcesses.TIMED_OUT, run(EngineCall.GET_TEXT_V3, "stall").code());
        assertEquals(0, run(EngineCall.GET_TEXT_V3, "ok").code());
    }

    /** The host that starts next greets as told; until it greets properly, calls cannot start one. */
    @ParameterizedTest
    @ValueSource(strings = {"version", "short", "exit", "silent"})
    void aHostThatDoesNotGreetProperlyIsNotStarted(String greeting) throws IOException {
        assertEquals(HostProcesses.HOST_ENDED, run(EngineCall.GET_TEXT_V4, "exit").code(),
                "ends the running host, so that the next call starts one");
        Files.writeString(CONTROL.resolve("greeting"), greeting);
        Outcome outcome = run(EngineCall.GET_RVX_FILE_INFO_V4, "ok");
        assertEquals(HostProcesses.NOT_STARTED, outcome.code(), outcome.toString());
        assertEquals(HostProcesses.NOT_STARTED, outcome.raised);
        Files.delete(CONTROL.resolve("greeting"));
        assertEquals(0, run(EngineCall.GET_RVX_FILE_INFO_V4, "ok").code());
    }
}

package quorvel.rvx.tests;

/**
 * JUnit tags that choose the runs a test belongs to (tests/jvm/CMakeLists.txt).
 * Untagged tests run against the scripted engine in both flavours of the
 * bridge: in the JVM's process, and in a test build of the engine's host.
 */
final class Tags {
    /** Observes the moment Java receives text while the engine writes: in-process only. */
    static final String IN_PROCESS = "inProcess";
    /** Checks rvx.jar itself; runs once. */
    static final String JAR = "jar";
    /** Needs the faulty test engine in rvxhost. */
    static final String FAULTS = "faults";
    /** Needs the stand-in host that answers against the protocol. */
    static final String BAD_ANSWERS = "badAnswers";
    /** Needs the demonstration engine, in either flavour. */
    static final String DEMO_ENGINE = "demoEngine";

    private Tags() {
    }
}

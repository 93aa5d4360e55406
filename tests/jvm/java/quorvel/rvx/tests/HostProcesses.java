package quorvel.rvx.tests;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Stream;

/** The engine hosts this JVM started, as Linux shows them in /proc. */
final class HostProcesses {
    /** The reserved results of the remote bridge. */
    static final int HOST_ENDED = -20001;
    static final int TIMED_OUT = -20002;
    static final int NOT_STARTED = -20003;

    private HostProcesses() {
    }

    /** The JVM's child processes: only the bridge starts any in these tests. */
    static List<Long> children() {
        return ProcessHandle.current().children().map(ProcessHandle::pid).toList();
    }

    /** The state letter of /proc/PID/stat: R, S, D, Z and so on. */
    static char state(long pid) {
        String stat = read(Path.of("/proc", Long.toString(pid), "stat"));
        return stat.charAt(stat.lastIndexOf(')') + 2);
    }

    /** The process's open descriptors: number and what it refers to. */
    static List<String> descriptors(long pid) {
        Path folder = Path.of("/proc", Long.toString(pid), "fd");
        try (Stream<Path> entries = Files.list(folder)) {
            return entries.map(fd -> fd.getFileName() + " " + target(fd)).sorted().toList();
        } catch (IOException failed) {
            throw new UncheckedIOException(failed);
        }
    }

    static String target(Path link) {
        try {
            return Files.readSymbolicLink(link).toString();
        } catch (IOException failed) {
            throw new UncheckedIOException(failed);
        }
    }

    static byte[] bytes(long pid, String file) {
        try {
            return Files.readAllBytes(Path.of("/proc", Long.toString(pid), file));
        } catch (IOException failed) {
            throw new UncheckedIOException(failed);
        }
    }

    private static String read(Path path) {
        try {
            return Files.readString(path);
        } catch (IOException failed) {
            throw new UncheckedIOException(failed);
        }
    }

    /** Whether needle occurs in haystack. */
    static boolean contains(byte[] haystack, byte[] needle) {
        outer:
        for (int i = 0; i + needle.length <= haystack.length; i++) {
            for (int k = 0; k < needle.length; k++) {
                if (haystack[i + k] != needle[k]) {
                    continue outer;
                }
            }
            return true;
        }
        return false;
    }
}

package quorvel.rvx.tests;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;

/**
 * A JVM that starts two engine hosts, one of them hung in a call, prints
 * their process ids and then ends as its argument says: "exit" returns from
 * a System.exit, "wait" waits to be killed. tests/jvm/host_lifetime.py
 * checks that the hosts end with it. The faulty test engine must be in the
 * hosts; the argument after the mode is a folder for the documents.
 */
public final class HostLifetime {
    private HostLifetime() {
    }

    public static void main(String[] args) throws Exception {
        Path folder = Path.of(args[1]);
        Path hung = Files.writeString(folder.resolve("hang-lifetime.txt"), "hang\n");
        Path plain = Files.writeString(folder.resolve("plain-lifetime.txt"), "plain\n");
        Thread hanging = new Thread(() -> EngineCall.GET_TEXT_V4.run(request(hung)));
        hanging.setDaemon(true);
        hanging.start();
        List<Long> hosts = List.of();
        for (int tries = 0; tries < 600 && hosts.size() < 2; tries++) {
            if (EngineCall.GET_TEXT_V4.run(request(plain)).code() != 0) {
                throw new IllegalStateException("a plain call failed");
            }
            Thread.sleep(50);
            hosts = HostProcesses.children();
        }
        System.out.println("hosts " + hosts.stream().map(String::valueOf).collect(Collectors.joining(" ")));
        System.out.flush();
        if (args[0].equals("exit")) {
            System.exit(0);
        }
        Thread.sleep(Long.MAX_VALUE);
    }

    private static EngineCall.Request request(Path document) {
        return new EngineCall.Request(Info.bytes(document.toString()), document.resolveSibling("out.txt"), 1,
                Info.bytes("pwd"));
    }
}

package rvxdemo;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;

import quorvel.rvx.v4.RVXTextInfoV4;
import quorvel.rvx.v4.RVXnativeV4;

/**
 * Extracts the text of each file in turn, in one JVM, through the stream
 * call, and reports per file the size and first line of its text or the
 * engine's code. With the remote flavour of the bridge it shows a JVM going
 * on after a document that ended its engine's process.
 *
 * <p>Usage: java -cp rvx.jar:rvxtext.jar rvxdemo.RvxEach FILE... Exit
 * status: 0 when every file gave its text, 1 otherwise.
 */
public final class RvxEach {
    private RvxEach() {
    }

    public static void main(String[] files) {
        int status = 0;
        for (String file : files) {
            ByteArrayOutputStream text = new ByteArrayOutputStream();
            int code = RVXnativeV4.getTextStreamV4(file.getBytes(StandardCharsets.UTF_8), text, new RVXTextInfoV4());
            String firstLine = text.toString(StandardCharsets.UTF_8).strip().split("\n", 2)[0];
            if (code == 0) {
                System.out.println(file + ": " + text.size() + " bytes of text, the first line: " + firstLine);
            } else {
                System.out.println(file + ": engine code " + code + ": " + RvxText.meaning(code)
                        + (text.size() > 0 ? " (" + text.size() + " bytes of text arrived before)" : ""));
                status = 1;
            }
        }
        System.exit(status);
    }
}

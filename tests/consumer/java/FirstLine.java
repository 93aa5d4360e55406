import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import quorvel.rvx.v4.RVXTextInfoV4;
import quorvel.rvx.v4.RVXfileInfoV4;
import quorvel.rvx.v4.RVXnativeV4;

/**
 * Prints a document's format and the first line of its text, as the engine
 * reports them through rvxjava: a Java program of a user of the release.
 * Arguments: the document, and optionally the engine's file, which is then
 * loaded before the bridge so that the bridge's import finds it loaded.
 */
public final class FirstLine {
    public static void main(String[] args) throws Exception {
        if (args.length > 1) {
            System.load(args[1]);
        }
        byte[] path = args[0].getBytes(StandardCharsets.UTF_8);
        RVXfileInfoV4 info = RVXnativeV4.getRVXFileInfoV4(path);
        ByteArrayOutputStream text = new ByteArrayOutputStream();
        int code = RVXnativeV4.getTextStreamV4(path, text, new RVXTextInfoV4());
        if (code != 0) {
            System.out.println("engine code " + code);
            System.exit(1);
        }
        String firstLine = text.toString(StandardCharsets.UTF_8).split("\n", 2)[0];
        System.out.println(new String(info.DocFormat, StandardCharsets.UTF_8) + ", "
                + new String(info.DocSubFormat, StandardCharsets.UTF_8) + ": " + firstLine);
    }
}

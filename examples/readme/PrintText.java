import java.nio.charset.StandardCharsets;
import quorvel.rvx.v4.*;

/** Prints a document's format and then its text, as the engine extracts them. */
public final class PrintText {
    public static void main(String[] args) throws RVXExceptionV4 {
        byte[] document = args[0].getBytes(StandardCharsets.UTF_8);
        RVXfileInfoV4 info = RVXnativeV4.getRVXFileInfoV4(document);
        System.out.println("format: " + new String(info.DocFormat, StandardCharsets.UTF_8).trim());
        int code = RVXnativeV4.getTextStreamV4(document, System.out, new RVXTextInfoV4());
        System.exit(code == 0 ? 0 : 1);
    }
}

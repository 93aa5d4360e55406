package quorvel.rvx.v4;

/**
 * An error code of the text-extraction engine, raised by the page calls and
 * the file-information call of {@link RVXnativeV4}. The other calls return
 * the code instead. Through the remote flavour of the native library the
 * codes -20001 (the engine's process ended during the call), -20002 (the call
 * ran past its time limit) and -20003 (no engine process could be started)
 * come the same way.
 */
public class RVXExceptionV4 extends Exception {
    private static final long serialVersionUID = 1L;

    /** The engine's result code. */
    private final int code;

    /**
     * An exception carrying an engine code.
     *
     * @param code the engine's result code
     */
    public RVXExceptionV4(int code) {
        super("text-extraction engine error " + code);
        this.code = code;
    }

    /**
     * The engine's result code.
     *
     * @return the code, never 0 when raised by the native library
     */
    public int getCode() {
        return code;
    }
}

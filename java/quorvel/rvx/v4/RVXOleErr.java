package quorvel.rvx.v4;

/**
 * Error details: a level number, a detection result and an error code. The
 * native library caches the field IDs of this class; no native method reads
 * or writes them.
 */
public class RVXOleErr {
    static {
        RVXnativeV4.loadLibrary();
        initFIDs();
    }

    /** The level number. */
    public Integer LevNum;
    /** The detection result. */
    public String DtctResult;
    /** The error code. */
    public Long ErrCode;

    /** Error details with every field null. */
    public RVXOleErr() {
    }

    /** Looks up the field IDs that the native library uses for this class. */
    static native void initFIDs();
}

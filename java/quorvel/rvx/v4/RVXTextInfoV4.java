package quorvel.rvx.v4;

/**
 * Options of a text extraction, handed to the engine with every text,
 * property and stream call of {@link RVXnativeV4}. The native library reads
 * the fields during the call and keeps nothing of the object. What the
 * values mean is the engine's matter; the library passes them on as each
 * field says.
 */
public class RVXTextInfoV4 {
    static {
        RVXnativeV4.loadLibrary();
        initFIDs();
    }

    /**
     * The group name as the engine's bytes, at most 255 of them; null stands for an empty name. A
     * longer name makes the call raise {@link IllegalArgumentException} without calling the engine.
     */
    public byte[] GroupName;
    /** The default language name, under the same rules as {@link #GroupName}. */
    public byte[] DefLangName;
    /** The byte-order flag, passed unchanged; property calls always pass 1 instead. */
    public int bBigEndian;
    /** The first option word; only its low 32 bits reach the engine. */
    public long Option;
    /** The second option word; only its low 32 bits reach the engine. */
    public long Option1;
    /** The size value; only its low 32 bits reach the engine. */
    public long Size;
    /** The engine's comma-separated-values option; only its low 16 bits reach the engine. */
    public int Csv_c;

    /** Options with empty names and every number 0. */
    public RVXTextInfoV4() {
    }

    /** Looks up the field IDs that the native library uses for this class. */
    static native void initFIDs();
}

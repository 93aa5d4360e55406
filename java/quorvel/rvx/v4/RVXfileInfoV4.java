package quorvel.rvx.v4;

/**
 * What kind of document a file is, as the engine's file-information call
 * reports it ({@link RVXnativeV4#getRVXFileInfoV4}): format,
 * sub-format and country as the engine's bytes without their terminating
 * zero byte, and two engine-defined integers. The arrays are new for each
 * call and belong to the caller.
 */
public class RVXfileInfoV4 {
    /** The document's format, as the engine names it. */
    public final byte[] DocFormat;
    /** Its sub-format. */
    public final byte[] DocSubFormat;
    /** Its country, possibly empty. */
    public final byte[] DocCountry;
    /** The engine's first integer. */
    public final int Value1;
    /** The engine's second integer. */
    public final int Value2;

    /**
     * The file information as the native library builds it; the arrays are
     * kept, not copied.
     *
     * @param docFormat the format's bytes
     * @param docSubFormat the sub-format's bytes
     * @param docCountry the country's bytes
     * @param value1 the engine's first integer
     * @param value2 the engine's second integer
     */
    public RVXfileInfoV4(byte[] docFormat, byte[] docSubFormat, byte[] docCountry, int value1, int value2) {
        DocFormat = docFormat;
        DocSubFormat = docSubFormat;
        DocCountry = docCountry;
        Value1 = value1;
        Value2 = value2;
    }
}

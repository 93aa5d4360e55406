package quorvel.rvx.v4;

/**
 * The V4 calls of the text-extraction engine through the native library
 * rvxjava.
 *
 * <p>Paths and passwords are byte arrays that reach the engine unchanged, in
 * whatever encoding the engine expects, with a zero byte appended: the engine
 * reads each up to its first zero byte. The native library copies every
 * argument during the call and keeps no reference to any of them afterwards.
 *
 * <p>Every int result is the engine's code, 0 for success, except that a page
 * call with page 0 answers the number the engine reported. Only the page calls
 * and {@link #getRVXFileInfoV4} raise a non-zero code, as {@link RVXExceptionV4};
 * the others return it. Beside the engine's codes, every call raises
 * {@link NullPointerException} for a null argument and
 * {@link OutOfMemoryError} when a native copy cannot be made, before the
 * engine is called.
 *
 * <p>Several threads may call at once; with the in-process library, whether
 * the engine tolerates that is the engine's matter. The remote flavour of the
 * library serves each call in an engine process of its own and adds three
 * codes: -20001 (the engine's process ended during the call), -20002 (the call
 * ran past its time limit) and -20003 (no engine process could be started);
 * it raises {@link IllegalArgumentException} when the paths and the password
 * of one call exceed 16 MiB together.
 *
 * <p>The stream calls take any object with a method {@code void write(byte[])},
 * such as a {@link java.io.OutputStream}; it receives the text in new arrays of
 * 1 to 255 bytes while the engine writes: whenever 255 bytes are waiting and
 * more come, whenever the engine flushes, and at the end of the call. Text
 * delivered stays delivered, also when the call then fails. Once {@code write}
 * has thrown, nothing more is delivered and its exception reaches the caller
 * when the call returns.
 */
public final class RVXnativeV4 {
    static {
        System.loadLibrary("rvxjava");
    }

    private RVXnativeV4() {
    }

    /** Makes sure the native library is loaded; used by the classes that cache field IDs. */
    static void loadLibrary() {
    }

    /**
     * Tells what kind of document a file is.
     *
     * @param in the document's path
     * @return the engine's file information, a new object
     * @throws RVXExceptionV4 with the engine's code when it reports an error
     */
    public static native RVXfileInfoV4 getRVXFileInfoV4(byte[] in) throws RVXExceptionV4;

    /**
     * Writes a document's text into a file.
     *
     * @param in the document's path
     * @param out the path of the file the engine writes
     * @param info the options of the extraction
     * @return the engine's code, 0 for success
     */
    public static native int getTextV4(byte[] in, byte[] out, RVXTextInfoV4 info);

    /**
     * Writes the text of one page into a file, or tells the number of pages.
     *
     * @param in the document's path
     * @param out the path of the file the engine writes
     * @param info the options of the extraction
     * @param page the page, counted from 1; 0 asks for the number of pages
     * @return 0 for success, or the number of pages when page is 0
     * @throws RVXExceptionV4 with the engine's code when it reports an error
     */
    public static native int getPageTextV4(byte[] in, byte[] out, RVXTextInfoV4 info, int page)
            throws RVXExceptionV4;

    /**
     * Reads a document's properties into an object. The object is filled also
     * when the engine reports an error. The engine always receives 1 as the
     * byte-order flag of the options here.
     *
     * @param in the document's path
     * @param info the options of the extraction
     * @param property the object whose 67 fields are set
     * @return the engine's code, 0 for success
     */
    public static native int getPropertyV4(byte[] in, RVXTextInfoV4 info, RVXPropertyV4 property);

    /**
     * Writes the text of a document protected by a password into a file.
     *
     * @param in the document's path
     * @param out the path of the file the engine writes
     * @param info the options of the extraction
     * @param pwd the document's password
     * @return the engine's code, 0 for success
     */
    public static native int getPwdTextV4(byte[] in, byte[] out, RVXTextInfoV4 info, byte[] pwd);

    /**
     * Writes the text of one page of a document protected by a password into a
     * file, or tells the number of pages.
     *
     * @param in the document's path
     * @param out the path of the file the engine writes
     * @param info the options of the extraction
     * @param page the page, counted from 1; 0 asks for the number of pages
     * @param pwd the document's password
     * @return 0 for success, or the number of pages when page is 0
     * @throws RVXExceptionV4 with the engine's code when it reports an error
     */
    public static native int getPwdPageTextV4(byte[] in, byte[] out, RVXTextInfoV4 info, int page,
            byte[] pwd) throws RVXExceptionV4;

    /**
     * Reads the properties of a document protected by a password, as
     * {@link #getPropertyV4} does.
     *
     * @param in the document's path
     * @param info the options of the extraction
     * @param property the object whose 67 fields are set
     * @param pwd the document's password
     * @return the engine's code, 0 for success
     */
    public static native int getPwdPropertyV4(byte[] in, RVXTextInfoV4 info,
            RVXPropertyV4 property, byte[] pwd);

    /**
     * Delivers a document's text to a Java stream.
     *
     * @param in the document's path
     * @param stream an object with a method {@code void write(byte[])}
     * @param info the options of the extraction
     * @return the engine's code, 0 for success
     */
    public static native int getTextStreamV4(byte[] in, Object stream, RVXTextInfoV4 info);

    /**
     * Delivers the text of one page to a Java stream, or tells the number of
     * pages. All text is delivered before an engine error is raised.
     *
     * @param in the document's path
     * @param stream an object with a method {@code void write(byte[])}
     * @param info the options of the extraction
     * @param page the page, counted from 1; 0 asks for the number of pages
     * @return 0 for success, or the number of pages when page is 0
     * @throws RVXExceptionV4 with the engine's code when it reports an error
     */
    public static native int getPageTextStreamV4(byte[] in, Object stream, RVXTextInfoV4 info,
            int page) throws RVXExceptionV4;
}

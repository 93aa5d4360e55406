package quorvel.rvx.bench;

import quorvel.rvx.v4.RVXTextInfoV4;

/**
 * Native methods that do the least a JNI method must do for the bridge's
 * jobs, as floors to measure the bridge against, and the control of the
 * stand-in engine.
 */
final class Floors {
    static {
        System.loadLibrary("rvx_bench_floors");
        if (!cacheInfoFields(RVXTextInfoV4.class)) {
            throw new IllegalStateException("the fields of RVXTextInfoV4 cannot be found");
        }
    }

    private Floors() {
    }

    private static native boolean cacheInfoFields(Class<?> info);

    /** Takes the text call's arguments and does nothing. */
    static native int emptyCall(byte[] in, byte[] out, RVXTextInfoV4 info);

    /** Copies both paths into NUL-terminated heap buffers and reads the seven fields. */
    static native int copyCall(byte[] in, byte[] out, RVXTextInfoV4 info);

    /** Hands {@code total} bytes of the engine's text to {@code stream.write(byte[])} in 255-byte arrays. */
    static native void deliver(Object stream, long total);

    /** Makes the engine's stream operations write {@code total} bytes in writes of {@code writeBytes}. */
    static native boolean setEngineStream(long total, int writeBytes);
}

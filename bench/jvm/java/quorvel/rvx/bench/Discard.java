package quorvel.rvx.bench;

import java.io.OutputStream;

/** An output stream that counts and drops what it is given. */
final class Discard extends OutputStream {
    long count;

    @Override
    public void write(int b) {
        count++;
    }

    @Override
    public void write(byte[] b) {
        count += b.length;
    }

    @Override
    public void write(byte[] b, int off, int len) {
        count += len;
    }
}

package quorvel.rvx.tests;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

import quorvel.rvx.v3.RVXException;
import quorvel.rvx.v3.RVXProperty;
import quorvel.rvx.v3.RVXTextInfo;
import quorvel.rvx.v3.RVXfileInfo;
import quorvel.rvx.v3.RVXnativeV3;
import quorvel.rvx.v4.RVXExceptionV4;
import quorvel.rvx.v4.RVXPropertyV4;
import quorvel.rvx.v4.RVXTextInfoV4;
import quorvel.rvx.v4.RVXfileInfoV4;
import quorvel.rvx.v4.RVXnativeV4;

/**
 * The sixteen calls of the bridge behind one signature, each giving back an
 * {@link Outcome}: what it returned or raised, and what it filled (the file
 * information, the properties), wrote (the output file) or delivered (the
 * arrays handed to the stream, and their bytes).
 */
enum EngineCall {
    GET_RVX_FILE_INFO_V3(false, false) {
        @Override
        Outcome run(Request request) {
            try {
                RVXfileInfo info = RVXnativeV3.getRVXFileInfoV3(request.in());
                return fileInfo(info.DocFormat, info.DocSubFormat, info.DocCountry, info.Value1, info.Value2);
            } catch (RVXException raised) {
                return Outcome.raised(raised.getCode(), List.of());
            }
        }
    },
    GET_TEXT_V3(false, false) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV3.getTextV3(request.in(), request.outBytes(), infoV3()));
        }
    },
    GET_PAGE_TEXT_V3(true, false) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV3.getPageTextV3(request.in(), request.outBytes(), infoV3(),
                    request.page()));
        }
    },
    GET_PROPERTY(false, false) {
        @Override
        Outcome run(Request request) {
            RVXProperty property = new RVXProperty();
            return properties(RVXnativeV3.getProperty(request.in(), infoV3(), property), property);
        }
    },
    GET_PWD_TEXT_V3(false, true) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV3.getPwdTextV3(request.in(), request.outBytes(), infoV3(),
                    request.pwd()));
        }
    },
    GET_PWD_PAGE_TEXT_V3(true, true) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV3.getPwdPageTextV3(request.in(), request.outBytes(),
                    infoV3(), request.page(), request.pwd()));
        }
    },
    GET_PWD_PROPERTY(false, true) {
        @Override
        Outcome run(Request request) {
            RVXProperty property = new RVXProperty();
            return properties(RVXnativeV3.getPwdProperty(request.in(), infoV3(), property, request.pwd()),
                    property);
        }
    },
    GET_RVX_FILE_INFO_V4(false, false) {
        @Override
        Outcome run(Request request) {
            try {
                RVXfileInfoV4 info = RVXnativeV4.getRVXFileInfoV4(request.in());
                return fileInfo(info.DocFormat, info.DocSubFormat, info.DocCountry, info.Value1, info.Value2);
            } catch (RVXExceptionV4 raised) {
                return Outcome.raised(raised.getCode(), List.of());
            }
        }
    },
    GET_TEXT_V4(false, false) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV4.getTextV4(request.in(), request.outBytes(), infoV4()));
        }
    },
    GET_PAGE_TEXT_V4(true, false) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV4.getPageTextV4(request.in(), request.outBytes(), infoV4(),
                    request.page()));
        }
    },
    GET_PROPERTY_V4(false, false) {
        @Override
        Outcome run(Request request) {
            RVXPropertyV4 property = new RVXPropertyV4();
            return properties(RVXnativeV4.getPropertyV4(request.in(), infoV4(), property), property);
        }
    },
    GET_PWD_TEXT_V4(false, true) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV4.getPwdTextV4(request.in(), request.outBytes(), infoV4(),
                    request.pwd()));
        }
    },
    GET_PWD_PAGE_TEXT_V4(true, true) {
        @Override
        Outcome run(Request request) {
            return toFile(request, () -> RVXnativeV4.getPwdPageTextV4(request.in(), request.outBytes(),
                    infoV4(), request.page(), request.pwd()));
        }
    },
    GET_PWD_PROPERTY_V4(false, true) {
        @Override
        Outcome run(Request request) {
            RVXPropertyV4 property = new RVXPropertyV4();
            return properties(RVXnativeV4.getPwdPropertyV4(request.in(), infoV4(), property, request.pwd()),
                    property);
        }
    },
    GET_TEXT_STREAM_V4(false, false) {
        @Override
        Outcome run(Request request) {
            return toStream(arrays -> RVXnativeV4.getTextStreamV4(request.in(), arrays, infoV4()));
        }
    },
    GET_PAGE_TEXT_STREAM_V4(true, false) {
        @Override
        Outcome run(Request request) {
            return toStream(arrays -> RVXnativeV4.getPageTextStreamV4(request.in(), arrays, infoV4(),
                    request.page()));
        }
    };

    /** The arguments of one call; page and pwd only reach the calls that take them. */
    record Request(byte[] in, Path out, int page, byte[] pwd) {
        byte[] outBytes() {
            return Info.bytes(out.toString());
        }
    }

    final boolean paged;
    final boolean password;

    EngineCall(boolean paged, boolean password) {
        this.paged = paged;
        this.password = password;
    }

    abstract Outcome run(Request request);

    /** Whether the call raises an engine exception for a non-zero code, rather than returning it. */
    boolean raises() {
        return paged || this == GET_RVX_FILE_INFO_V3 || this == GET_RVX_FILE_INFO_V4;
    }

    private static RVXTextInfo infoV3() {
        return new Info().v3();
    }

    private static RVXTextInfoV4 infoV4() {
        return new Info().v4();
    }

    private static Outcome fileInfo(byte[] format, byte[] subFormat, byte[] country, int value1, int value2) {
        return Outcome.returned(0, List.of(Outcome.printable(format), Outcome.printable(subFormat),
                Outcome.printable(country), Integer.toString(value1), Integer.toString(value2)));
    }

    private static Outcome properties(int result, Object property) {
        try {
            List<String> values = new ArrayList<>();
            for (String value : PropertyCall.values(property)) {
                values.add(Outcome.printable(value));
            }
            return Outcome.returned(result, values);
        } catch (ReflectiveOperationException missing) {
            throw new AssertionError(missing);
        }
    }

    private interface Invocation {
        int call() throws Exception;
    }

    /** Runs a call that writes the output file; the file's bytes, or its absence, are part of the outcome. */
    private static Outcome toFile(Request request, Invocation invocation) {
        try {
            Files.deleteIfExists(request.out());
            Integer result = null;
            Integer raised = null;
            try {
                result = invocation.call();
            } catch (RVXException thrown) {
                raised = thrown.getCode();
            } catch (RVXExceptionV4 thrown) {
                raised = thrown.getCode();
            }
            List<String> written = List.of(Files.exists(request.out())
                    ? "file " + Outcome.printable(Files.readAllBytes(request.out())) : "no file");
            return result != null ? Outcome.returned(result, written) : Outcome.raised(raised, written);
        } catch (IOException failed) {
            throw new UncheckedIOException(failed);
        } catch (Exception unexpected) {
            throw new AssertionError(unexpected);
        }
    }

    /** Keeps the arrays handed to write, in order. */
    static final class Delivery {
        final List<byte[]> received = new ArrayList<>();

        public void write(byte[] bytes) {
            received.add(bytes);
        }

        List<Integer> sizes() {
            return received.stream().map(array -> array.length).toList();
        }

        byte[] joined() {
            ByteArrayOutputStream all = new ByteArrayOutputStream();
            received.forEach(all::writeBytes);
            return all.toByteArray();
        }
    }

    private interface StreamInvocation {
        int call(Delivery arrays) throws RVXExceptionV4;
    }

    private static Outcome toStream(StreamInvocation invocation) {
        Delivery arrays = new Delivery();
        Integer result = null;
        Integer raised = null;
        try {
            result = invocation.call(arrays);
        } catch (RVXExceptionV4 thrown) {
            raised = thrown.getCode();
        }
        List<String> delivered = List.of("arrays " + arrays.sizes(), "text " + Outcome.printable(arrays.joined()));
        return result != null ? Outcome.returned(result, delivered) : Outcome.raised(raised, delivered);
    }
}

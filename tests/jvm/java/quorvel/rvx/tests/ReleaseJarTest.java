package quorvel.rvx.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.DataInputStream;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeMap;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * rvx.jar as a Java 8 runtime and a module-path user need it: every class
 * file of version 52, and an Automatic-Module-Name. The jar is named by the
 * system property quorvel.rvx.tests.jar.
 */
@Tag(Tags.JAR)
class ReleaseJarTest {
    static final Path JAR = Path.of(System.getProperty("quorvel.rvx.tests.jar", "rvx.jar"));
    static final int JAVA_8 = 52;

    @Test
    void everyClassFileIsOfJava8() throws IOException {
        TreeMap<String, Integer> versions = new TreeMap<>();
        try (JarFile jar = new JarFile(JAR.toFile())) {
            for (JarEntry entry : jar.stream().filter(e -> e.getName().endsWith(".class")).toList()) {
                try (DataInputStream in = new DataInputStream(jar.getInputStream(entry))) {
                    assertEquals(0xCAFEBABE, in.readInt(), entry.getName() + " is no class file");
                    in.readUnsignedShort();  // minor version
                    versions.put(entry.getName(), in.readUnsignedShort());
                }
            }
        }
        List<String> classes = new ArrayList<>(versions.keySet());
        assertTrue(classes.contains("quorvel/rvx/v3/RVXnativeV3.class")
                && classes.contains("quorvel/rvx/v4/RVXnativeV4.class"), classes.toString());
        versions.forEach((name, version) -> assertEquals(JAVA_8, version, name));
    }

    @Test
    void theJarNamesItsAutomaticModule() throws IOException {
        try (JarFile jar = new JarFile(JAR.toFile())) {
            assertEquals("quorvel.rvx", jar.getManifest().getMainAttributes().getValue("Automatic-Module-Name"));
        }
    }
}

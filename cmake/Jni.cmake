# rvx_jni: the JNI headers, for the bridge and for every program or library
# of ours with Java native methods or a JNI function table of its own. They
# come from the JDK whose javac compiles the Java classes (or from JAVA_HOME
# where it is set): on Linux as FindJNI finds them; on Windows the same jni.h
# with our own machine-dependent header, bridge/windows/jni_md.h, since the
# JDK holds only its own system's.

find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    file(REAL_PATH ${Java_JAVAC_EXECUTABLE} javac)
    cmake_path(GET javac PARENT_PATH jdk_bin)
    cmake_path(GET jdk_bin PARENT_PATH JAVA_HOME)
elseif(NOT JAVA_HOME)
    file(TO_CMAKE_PATH "$ENV{JAVA_HOME}" JAVA_HOME)
endif()

add_library(rvx_jni INTERFACE)
if(WIN32)
    if(NOT EXISTS ${JAVA_HOME}/include/jni.h)
        message(FATAL_ERROR "jni.h not found in ${JAVA_HOME}/include: install openjdk-17-jdk-headless")
    endif()
    target_include_directories(rvx_jni SYSTEM INTERFACE
        ${PROJECT_SOURCE_DIR}/bridge/windows ${JAVA_HOME}/include)
else()
    find_package(JNI REQUIRED COMPONENTS JVM)
    target_include_directories(rvx_jni SYSTEM INTERFACE ${JNI_INCLUDE_DIRS})
endif()

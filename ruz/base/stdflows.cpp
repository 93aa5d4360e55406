// The pointers live in the same object file as the registration of the
// module: a program that uses any of them links this file, and with it the
// static initializer that puts the module into the frame's table. A program
// that uses none gets neither.

#include "ruz/base/stdflows.h"

#include <cstdio>

#include "frame/modules.h"

namespace RUZ {

FileIFlow* stdinFlow = nullptr;
FileOFlow* stdoutFlow = nullptr;
FileOFlow* stderrFlow = nullptr;
TextReader<char>* stdinReader8 = nullptr;
TextReader<unsigned short>* stdinReader16 = nullptr;
TextReader<ULong>* stdinReader32 = nullptr;
TextWriter<char>* stdoutWriter8 = nullptr;
TextWriter<unsigned short>* stdoutWriter16 = nullptr;
TextWriter<ULong>* stdoutWriter32 = nullptr;
TextWriter<char>* stderrWriter8 = nullptr;
TextWriter<unsigned short>* stderrWriter16 = nullptr;
TextWriter<ULong>* stderrWriter32 = nullptr;

namespace {

// Sets `pointer` to a new flow lent `stream`.
template <class FileFlow>
void createFileFlow(FileFlow*& pointer, std::FILE* stream) {
    pointer = new FileFlow;
    pointer->attach(stream);
}

template <class T>
void destroy(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}

const ModuleRegistration<standardFlowsSlot> registration(standardFlowsModule);

}  // namespace

bool standardFlowsModule(bool start) {
    if (start) createStandardFlows();
    else destroyStandardFlows();
    return true;
}

void createStandardFlows() {
    createFileFlow(stdinFlow, stdin);
    createFileFlow(stdoutFlow, stdout);
    createFileFlow(stderrFlow, stderr);
    stdinReader8 = new TextReader<char>(stdinFlow);
    stdinReader16 = new TextReader<unsigned short>(stdinFlow);
    stdinReader32 = new TextReader<ULong>(stdinFlow);
    stdoutWriter8 = new TextWriter<char>(stdoutFlow);
    stdoutWriter16 = new TextWriter<unsigned short>(stdoutFlow);
    stdoutWriter32 = new TextWriter<ULong>(stdoutFlow);
    stderrWriter8 = new TextWriter<char>(stderrFlow);
    stderrWriter16 = new TextWriter<unsigned short>(stderrFlow);
    stderrWriter32 = new TextWriter<ULong>(stderrFlow);
}

void destroyStandardFlows() {
    destroy(stdinReader8);
    destroy(stdinReader16);
    destroy(stdinReader32);
    destroy(stdoutWriter8);
    destroy(stdoutWriter16);
    destroy(stdoutWriter32);
    destroy(stderrWriter8);
    destroy(stderrWriter16);
    destroy(stderrWriter32);
    destroy(stdinFlow);
    destroy(stdoutFlow);
    destroy(stderrFlow);
}

}  // namespace RUZ

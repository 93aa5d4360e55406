#include "frame/program.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/stdflows.h"
#include "ruz/base/textfilter.h"

// Prints each line of a text file with its number, then how many lines there were.
int RUZ::programMain() {
    FileIFlow file;
    if (argumentCount != 2 || !file.open(argumentValues[1])) return 1;
    TextReader<char> reader(&file);
    String<char> line;
    int lines = 0;
    while (reader.getLine(line))
        stdoutWriter8->printf("%5d  %.*s", ++lines, static_cast<int>(line.length()), line.data());
    stdoutWriter8->printf("%d lines\n", lines);
    return 0;
}

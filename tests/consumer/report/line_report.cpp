// Reports how many lines a text file has and which is the longest, reading
// it with the text reader of cccbase and printing with its text writer. The
// console entry of the frame calls programMain.

#include <cstdio>

#include "frame/program.h"
#include "ruz/base/exception.h"
#include "ruz/base/fileflow.h"
#include "ruz/base/textfilter.h"

int RUZ::programMain() {
    if (argumentCount != 2) {
        std::fputs("usage: line_report FILE\n", stderr);
        return 2;
    }
    FileIFlow file;
    if (!file.open(argumentValues[1])) {
        std::fprintf(stderr, "line_report: cannot open %s\n", argumentValues[1]);
        return 1;
    }
    try {
        TextReader<char> reader(&file);
        unsigned lines = 0, longest = 0, longestLine = 0;
        while (auto line = reader.getLine()) {
            ++lines;
            unsigned length = line->length();
            if (length != 0 && line->data()[length - 1] == '\n') --length;
            if (length > longest) {
                longest = length;
                longestLine = lines;
            }
        }
        FileOFlow out;
        out.attach(stdout);
        TextWriter<char> report(&out);
        report.printf("%s: %u lines, the longest is line %u with %u characters\n", argumentValues[1], lines,
                      longestLine, longest);
        out.flush();
    } catch (const Exception& e) {
        std::fprintf(stderr, "line_report: failed in %s, line %d\n", e.file, static_cast<int>(e.line));
        return 1;
    }
    return 0;
}

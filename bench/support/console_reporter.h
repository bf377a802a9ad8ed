// The console reporter every benchmark's own reporter derives from. The library's ConsoleReporter
// colours its output unless told otherwise, whatever --benchmark_color says and wherever the output
// goes; this one colours only a terminal (and never with NO_COLOR set), so files and pipes get plain text.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

class ConsoleReporter : public benchmark::ConsoleReporter {
public:
    ConsoleReporter() : benchmark::ConsoleReporter(Options()) {}

    static OutputOptions Options() {
        const char* noColor = std::getenv("NO_COLOR");
        bool colour = isatty(fileno(stdout)) && !(noColor && *noColor);
        return colour ? OO_ColorTabular : OO_Tabular;
    }
};

}  // namespace benchsupport

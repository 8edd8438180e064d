#pragma once

// The main of a benchmark program that plays sound: no sound card needed,
// as OpenAL Soft's null output mixes as a real one would, in real time
// (a driver named in the environment is kept).

#include <benchmark/benchmark.h>

#include <cstdlib>

#define KALVORA_NULL_AUDIO_BENCHMARK_MAIN()  \
  int main(int argc, char** argv) {          \
    setenv("ALSOFT_DRIVERS", "null", 0);     \
    benchmark::Initialize(&argc, argv);      \
    benchmark::RunSpecifiedBenchmarks();     \
    benchmark::Shutdown();                   \
    return 0;                                \
  }

// Two builds of the engine in one process, called in turn: the tool behind tools/bench/engine-ab.sh.
// Each build comes as one object whose only global symbols are lumeo_ab_make_<side> and
// lumeo_ab_run_<side> (engine_ab_entry.cpp), so both keep their own copies of everything else; both
// take the instruction set LUMEO_INSTRUCTION_SET names. Prints each side's median ns per frame and the
// median of the per-round ratios B / A.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"

extern "C" {
void* lumeo_ab_make_A(double rate, const char** set);
void lumeo_ab_run_A(void* engine, const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                    int count);
void* lumeo_ab_make_B(double rate, const char** set);
void lumeo_ab_run_B(void* engine, const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                    int count);
}

namespace {

using lumeokit::bench::StereoBlock;
using Run = void (*)(void*, const double*, const double*, double*, double*, int);

constexpr double kRate = 48000.0;

// One side's instances, each with noise of its own, processed round-robin block by block.
struct Side {
    Run run;
    std::vector<void*> engines;
    std::vector<StereoBlock> in, out;
    int block;
    const char* set = nullptr;

    Side(void* (*make)(double, const char**), Run runner, int instances, int hostBlock)
        : run(runner), block(hostBlock) {
        for (int i = 0; i < instances; ++i) {
            engines.push_back(make(kRate, &set));
            in.push_back(lumeokit::bench::noiseBlock(static_cast<std::size_t>(block), 100 + static_cast<uint64_t>(i)));
            out.emplace_back(static_cast<std::size_t>(block));
        }
    }

    // ns per frame per instance over `blocks` host blocks.
    double time(int blocks) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b) {
            for (std::size_t i = 0; i < engines.size(); ++i) {
                run(engines[i], in[i].left.data(), in[i].right.data(), out[i].left.data(), out[i].right.data(),
                    block);
            }
        }
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        return took.count() / (static_cast<double>(blocks) * static_cast<double>(engines.size()) * block);
    }
};

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: LUMEO_INSTRUCTION_SET=<set> %s <instances> <rounds> <host block>\n", argv[0]);
        return 2;
    }
    const int instances = std::atoi(argv[1]), rounds = std::atoi(argv[2]), block = std::atoi(argv[3]);
    if (instances < 1 || rounds < 1 || block < 1) {
        std::fprintf(stderr, "instances, rounds and the host block must be at least 1\n");
        return 2;
    }
    Side a(lumeo_ab_make_A, lumeo_ab_run_A, instances, block);
    Side b(lumeo_ab_make_B, lumeo_ab_run_B, instances, block);
    // A few milliseconds a turn: long enough to time, short enough that both sides see the same machine.
    const int blocks = std::max(1, 64 * 512 / block / instances);
    for (int warm = 0; warm < 5; ++warm) {
        a.time(blocks);
        b.time(blocks);
    }
    std::vector<double> timesA, timesB, ratios;
    for (int r = 0; r < rounds; ++r) {
        // Alternating which side goes first.
        double ta = 0.0, tb = 0.0;
        if (r % 2) {
            ta = a.time(blocks);
            tb = b.time(blocks);
        } else {
            tb = b.time(blocks);
            ta = a.time(blocks);
        }
        timesA.push_back(ta);
        timesB.push_back(tb);
        ratios.push_back(tb / ta);
    }
    std::printf("%s, %d instance(s), %d-sample blocks, %d rounds: A %.1f ns/frame, B %.1f ns/frame, B / A %.3f (quartiles %.3f-%.3f)\n",
                a.set, instances, block, rounds,
                quantile(timesA, 0.5), quantile(timesB, 0.5), quantile(ratios, 0.5), quantile(ratios, 0.25),
                quantile(ratios, 0.75));
}

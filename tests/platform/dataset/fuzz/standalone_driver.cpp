// Runs a libFuzzer target without libFuzzer: replays the files given on the command line, then
// a bounded number of inputs mutated from the target's seeds with a fixed random seed.
// Usage: <target> [-runs=N] [-seed=S] [files...]

#include "fuzz_seeds.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

void run(const QByteArray& b) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
}

QByteArray mutate(QByteArray b, const std::vector<QByteArray>& seeds, std::mt19937& rng) {
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        const auto pos = [&] { return b.isEmpty() ? qsizetype(0) : qsizetype(rng() % size_t(b.size())); };
        switch (rng() % 7) {
            case 0:  // flip a byte
                if (!b.isEmpty()) b[pos()] = char(rng());
                break;
            case 1:  // insert bytes
                b.insert(pos(), QByteArray(1 + int(rng() % 4), char(rng())));
                break;
            case 2:  // delete a run
                if (!b.isEmpty()) b.remove(pos(), 1 + qsizetype(rng() % 16));
                break;
            case 3:  // truncate
                b.truncate(pos());
                break;
            case 4: {  // splice another seed in
                const QByteArray& o = seeds[rng() % seeds.size()];
                if (!o.isEmpty())
                    b.insert(pos(), o.mid(qsizetype(rng() % size_t(o.size())), 1 + qsizetype(rng() % 32)));
                break;
            }
            case 5:  // set a byte to an edge value
                if (!b.isEmpty()) {
                    static const char edges[] = {'\0', '\x7f', '\x80', '\xff', '\'', '"', '<', '(', ')', '%'};
                    b[pos()] = edges[rng() % sizeof edges];
                }
                break;
            default:  // duplicate a run
                if (!b.isEmpty()) {
                    const qsizetype p = pos();
                    b.insert(p, b.mid(p, 1 + qsizetype(rng() % 16)));
                }
                break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    unsigned seed = 20140131;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            runs = std::stol(argv[i] + 6);
        } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
            seed = unsigned(std::stoul(argv[i] + 6));
        } else {
            QFile f(QString::fromLocal8Bit(argv[i]));
            if (f.open(QIODevice::ReadOnly)) {
                run(f.readAll());
                ++files;
            }
        }
    }
    const std::vector<QByteArray> seeds = fuzzSeeds();
    std::mt19937 rng(seed);
    for (const QByteArray& s : seeds) run(s);
    for (long i = 0; i < runs; ++i) run(mutate(seeds[rng() % seeds.size()], seeds, rng));
    std::printf("%d files, %zu seeds and %ld mutated inputs ran\n", files, seeds.size(), runs);
    return 0;
}

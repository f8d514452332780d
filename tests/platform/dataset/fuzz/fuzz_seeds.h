#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Valid inputs the standalone driver mutates (libFuzzer builds use the corpus folders).
std::vector<QByteArray> fuzzSeeds();

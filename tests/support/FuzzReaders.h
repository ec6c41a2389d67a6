#pragma once
// The entry points of a fuzzer over a table of readers: the first input byte picks
// one, the rest is its input. `--readers` prints the table, one "<byte> <name>" a
// line, so scripts/fuzz seeds each reader by name and the bytes live in the table
// alone. Included by the one source file of each fuzzer, which defines readers().
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace tollmere::fuzz {

struct Reader {
    std::string_view name;
    void (*read)(std::span<const std::uint8_t> input);
};

std::span<const Reader> readers();

} // namespace tollmere::fuzz

// Runs before libFuzzer reads its own flags, which would take --readers for a corpus.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const auto readers = tollmere::fuzz::readers();
    for (int i = 1; i < *argc; ++i) {
        if (std::string_view((*argv)[i]) != "--readers")
            continue;
        for (std::size_t selector = 0; selector < readers.size(); ++selector) {
            std::printf(
                "%zu %.*s\n", selector, static_cast<int>(readers[selector].name.size()), readers[selector].name.data());
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto readers = tollmere::fuzz::readers();
    readers[data[0] % readers.size()].read({data + 1, size - 1});
    return 0;
}

// Build-time tool: compresses the interface's files and writes them as a C++ asset table.
//   rarezaru-pack-assets --root DIR --output FILE.cpp --function NS::NAME FILE...
// Each FILE is relative to DIR and is served at "/FILE".
#include "asset_packer.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Exit status 2 marks wrong arguments; a file that cannot be read, packed or written ends with 1.
int usage() {
    std::cerr << "usage: rarezaru-pack-assets --root DIR --output FILE.cpp --function NS::NAME FILE...\n";
    return 2;
}

bool read_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    std::string output;
    std::string function;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value, so it fails the three option tests and reaches the
        // "--" test, which prints the usage.
        const bool has_value = i + 1 < argc;
        if (arg == "--root" && has_value) root = argv[++i];
        else if (arg == "--output" && has_value) output = argv[++i];
        else if (arg == "--function" && has_value) function = argv[++i];
        else if (arg.starts_with("--")) return usage();
        else inputs.push_back(arg);
    }
    // All four are required. An option given twice keeps its last value, while inputs add up in
    // the order given.
    if (root.empty() || output.empty() || function.empty() || inputs.empty()) return usage();

    std::vector<rarezaru::tools::packed_file> files;
    for (const auto& input : inputs) {
        std::string bytes;
        if (!read_file(root + "/" + input, bytes)) {
            std::cerr << "rarezaru-pack-assets: cannot read " << root << "/" << input << "\n";
            return 1;
        }
        auto packed = rarezaru::tools::pack_file("/" + input, bytes);
        if (!packed) {
            std::cerr << "rarezaru-pack-assets: no content type known for " << input << "\n";
            return 1;
        }
        files.push_back(std::move(*packed));
    }

    // The output is opened, and so truncated, only after every input is packed; an unreadable or
    // unknown input leaves an earlier output as it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << rarezaru::tools::asset_table_source(files, function);
    // Closing writes out what is still buffered, so an error that shows only then, such as a full
    // disk, is seen by the test below. A failed open leaves the stream failed too and ends there
    // as well.
    out.close();
    if (!out) {
        std::cerr << "rarezaru-pack-assets: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}

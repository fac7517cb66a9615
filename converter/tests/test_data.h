#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace dravel {

// The bytes of a file below the test data folder, e.g. "reverse/x.xml".
inline std::string read_test_data(const std::string& relative_path) {
    const std::string path = std::string(DRAVEL_TEST_DATA_DIR) + "/" + relative_path;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace dravel

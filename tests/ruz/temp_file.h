/*
 * Gives each test a fresh binary file in the system temporary directory. The constructor only
 * builds the path, write() replaces the whole file with the given bytes, and bytes() reads the
 * file back in full. The destructor deletes the file and ignores any error.
 */
#ifndef RUZ_TESTS_TEMP_FILE_H
#define RUZ_TESTS_TEMP_FILE_H

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace RUZ::flowtest {

using Bytes = std::vector<unsigned char>;

// A file in the system's temporary directory, named after the running test
// and removed at the end of it.
class TempFile {
public:
    TempFile() : path_(uniquePath()), name_(path_.string()) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    const char* name() const { return name_.c_str(); }

    void write(const Bytes& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Bytes bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // The name joins the suite and test names, with each non-alphanumeric character turned into
    // '-', then adds a per-process counter and a random number. This keeps two TempFiles in one
    // test apart, and also concurrent runs of the same test.
    static std::filesystem::path uniquePath() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("ruz-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        static unsigned created = 0;
        name += "-" + std::to_string(++created) + "-" + std::to_string(std::random_device()()) + ".bin";
        return std::filesystem::temp_directory_path() / name;
    }

    std::filesystem::path path_;
    // name_ keeps the string form, so the pointer name() returns stays valid as long as the
    // object.
    std::string name_;
};

}  // namespace RUZ::flowtest

#endif

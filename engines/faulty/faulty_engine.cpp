// A test engine rvx_txif that misbehaves on chosen documents, for the tests
// and the demonstration of the engine in a process of its own. A document
// whose file name (without folders) starts with one of these words makes
// every operation
//
//   crash   write through a null pointer
//   abort   call abort()
//   exit    call exit(7)
//   hang    sleep for ever
//
// once it has done its ordinary work on the document as far as it can; so a
// stream operation has written and flushed the document's bytes first, and
// a document that does not exist misbehaves all the same. Any other
// document is served plainly: its bytes are its text, it has one page, and
// its file information and properties name it:
//
//   file information   "Faulty test engine", "bytes", "", size, 1
//   properties         title: the file name; bytes: the size
//
// Result codes: 0 success, 1 the document cannot be read, 4 no such page,
// 5 the output file cannot be written.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "engines/plain_engine.h"

namespace {

enum Code : std::int32_t { kOk = 0, kUnreadable = 1, kNoSuchPage = 4, kNotWritable = 5 };

std::string_view fileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Does what the document's name asks for, if anything.
void misbehave(const char* in) {
    const std::string_view name = fileName(in != nullptr ? in : "");
    if (name.starts_with("crash")) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (name.starts_with("abort")) {
        std::abort();
    } else if (name.starts_with("exit")) {
        std::exit(7);
    } else if (name.starts_with("hang")) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
}

bool readDocument(const char* in, std::string& bytes) {
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

template <std::size_t N>
void setSlot(char (&slot)[N], std::string_view text) {
    const std::size_t length = text.size() < N ? text.size() : N - 1;
    std::memcpy(slot, text.data(), length);
    slot[length] = '\0';
}

// Page 0 asks for the number of pages, 1 is the document, any other is none.
std::int32_t checkPage(std::int32_t* page, bool& wantsText) {
    wantsText = true;
    if (page == nullptr) {
        return kOk;
    }
    if (*page == 0) {
        *page = 1;
        wantsText = false;
        return kOk;
    }
    return *page == 1 ? kOk : kNoSuchPage;
}

std::int32_t textToFile(const char* in, const char* out, std::int32_t* page) {
    std::string text;
    bool wantsText = false;
    std::int32_t code = readDocument(in, text) ? checkPage(page, wantsText) : kUnreadable;
    if (code == kOk && wantsText) {
        std::ofstream file(out, std::ios::binary);
        code = file.write(text.data(), static_cast<std::streamsize>(text.size())) ? kOk : kNotWritable;
    }
    misbehave(in);
    return code;
}

std::int32_t textToStream(const char* in, std::ostream* out, std::int32_t* page) {
    std::string text;
    bool wantsText = false;
    const std::int32_t code = readDocument(in, text) ? checkPage(page, wantsText) : kUnreadable;
    if (code == kOk && wantsText) {
        out->write(text.data(), static_cast<std::streamsize>(text.size()));
        out->flush();
    }
    misbehave(in);
    return code;
}

}  // namespace

namespace rvx::plain_engine {

std::int32_t documentToFile(const char* in, const char* out) { return textToFile(in, out, nullptr); }

std::int32_t pageToFile(const char* in, const char* out, std::int32_t* page) {
    return textToFile(in, out, page);
}

std::int32_t documentToStream(const char* in, std::ostream* out) { return textToStream(in, out, nullptr); }

std::int32_t pageToStream(const char* in, std::ostream* out, std::int32_t* page) {
    return textToStream(in, out, page);
}

std::int32_t fileInformation(const char* in, FileInfoRec* info) {
    std::string bytes;
    const bool readable = readDocument(in, bytes);
    misbehave(in);
    if (!readable) {
        return kUnreadable;
    }
    setSlot(info->docFormat, "Faulty test engine");
    setSlot(info->docSubFormat, "bytes");
    setSlot(info->docCountry, "");
    info->first = static_cast<std::int32_t>(bytes.size());
    info->second = 1;
    return kOk;
}

std::int32_t properties(const char* in, PropertyRec* props) {
    std::string bytes;
    const bool readable = readDocument(in, bytes);
    misbehave(in);
    if (!readable) {
        return kUnreadable;
    }
    setSlot(props->title, fileName(in));
    setSlot(props->bytes, std::to_string(bytes.size()));
    return kOk;
}

}  // namespace rvx::plain_engine

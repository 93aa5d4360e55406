// The text-extraction engine rvx_txif as the bridge sees it: its records and
// its sixteen operations. Every operation returns 0 for success or an engine
// error code; every pointer it receives is valid only during the call.
//
// On 32-bit Windows the operations are __stdcall and bound by ordinal only
// (the ordinal is given beside each declaration); the symbol names exist for
// the import library and for ELF platforms, which have no ordinals. The
// build takes the ordinals and argument sizes from bridge/engine_ordinals.cmake.
#ifndef RVX_BRIDGE_ENGINE_H
#define RVX_BRIDGE_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <ostream>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the callee removes its own arguments from the stack, so each declaration here
// must match the engine's parameter list exactly; elsewhere the platform's default convention
// applies.
#define RVX_ENGINE_CALL __stdcall
#else
#define RVX_ENGINE_CALL
#endif

#if defined(RVX_ENGINE_BUILD) && defined(_WIN32)
// The operations are marked for export from the DLL only when the engine itself is built on
// Windows; the bridge sees plain declarations.
#define RVX_ENGINE_API __declspec(dllexport)
#elif defined(RVX_ENGINE_BUILD)
// On other platforms a build of the engine keeps the operations visible even when it hides symbols
// by default.
#define RVX_ENGINE_API __attribute__((visibility("default")))
#else
#define RVX_ENGINE_API
#endif

namespace rvx {

// Text information of the V4 operations; also the bridge's working copy for V3.
struct TextInfoRecV4 {
    // The bridge fills this from a Java byte[] of at most 255 bytes, so a terminating NUL always
    // fits in the 256 bytes.
    char groupName[256];    // NUL-terminated
    char defLangName[256];  // NUL-terminated
    // Read as a Java int; prepareCall overwrites it with 1 when a call asks for
    // BigEndianFlag::ForcedToOne.
    std::int32_t bigEndian;
    // option, option1 and size receive the low 32 bits of Java long fields, so a Java value of
    // 0x100000005 arrives here as 5.
    std::int32_t option;
    std::int32_t option1;
    std::int32_t size;
    // Only the low 16 bits of the Java int survive, so 65537 arrives as 1.
    std::uint16_t csvC;
    // Pads the record to 532 bytes; readTextInfo does not write it.
    std::uint16_t reserved;
};

// Text information of the V3 operations: the names live in two 256-byte heap
// buffers owned by the bridge.
struct TextInfoRecV3 {
    // Both names point into buffers that makeTextInfoRecV3 fills with all 256 bytes of the V4
    // fields, so those buffers must outlive the engine call.
    char* groupName;
    char* defLangName;
    // The numeric fields match the V4 record value for value; only the two names change from
    // arrays to pointers.
    std::int32_t bigEndian;
    std::int32_t option;
    std::int32_t option1;
    std::int32_t size;
    std::uint16_t csvC;
    std::uint16_t reserved;
};

// Filled by the file-information operations.
struct FileInfoRec {
    // The bridge hands back the bytes before the first NUL, or all 128 when there is none.
    char docFormat[128];     // NUL-terminated
    char docSubFormat[128];  // NUL-terminated
    char docCountry[32];     // NUL-terminated
    // Both numbers go to the Java constructor unchanged as ints.
    std::int32_t first;
    std::int32_t second;
};

// Slot widths of the property record: 13 long slots, 53 short ones and one flag slot make 13 ×
// 1028 + 53 × 256 + 32 = 26964 bytes.
inline constexpr std::size_t kLongPropertySlot = 1028;
inline constexpr std::size_t kShortPropertySlot = 256;
inline constexpr std::size_t kFlagPropertySlot = 32;

// Filled by the property operations: 67 NUL-terminated strings, each at the
// start of its slot.
struct PropertyRec {
    char title[kLongPropertySlot];
    char author[kLongPropertySlot];
    char keyword[kLongPropertySlot];
    char subject[kLongPropertySlot];
    char comment[kLongPropertySlot];
    char manager[kLongPropertySlot];
    char company[kLongPropertySlot];
    char category[kLongPropertySlot];
    char createdate[kShortPropertySlot];
    char revision[kLongPropertySlot];
    char lastrevisor[kLongPropertySlot];
    char revisioncount[kShortPropertySlot];
    char lastprintdate[kShortPropertySlot];
    char edittime[kShortPropertySlot];
    char creator[kLongPropertySlot];
    char producer[kLongPropertySlot];
    char encryptionflag[kFlagPropertySlot];
    char slides[kShortPropertySlot];
    char paragraphs[kShortPropertySlot];
    char bytes[kShortPropertySlot];
    char notes[kShortPropertySlot];
    char presentation[kLongPropertySlot];
    char doctype[kShortPropertySlot];
    char lastsavetime[kShortPropertySlot];
    char owner[kShortPropertySlot];
    char m_abstract[kShortPropertySlot];
    char account[kShortPropertySlot];
    char address[kShortPropertySlot];
    char attachments[kShortPropertySlot];
    char authorization[kShortPropertySlot];
    char bill_to[kShortPropertySlot];
    char blind_copy[kShortPropertySlot];
    char carbon_copy[kShortPropertySlot];
    char checked_by[kShortPropertySlot];
    char client[kShortPropertySlot];
    char department[kShortPropertySlot];
    char descriptive_name[kShortPropertySlot];
    char descriptive_type[kShortPropertySlot];
    char destination[kShortPropertySlot];
    char disposition[kShortPropertySlot];
    char division[kShortPropertySlot];
    char document_number[kShortPropertySlot];
    char editor[kShortPropertySlot];
    char forward_to[kShortPropertySlot];
    char group[kShortPropertySlot];
    char language[kShortPropertySlot];
    char mail_stop[kShortPropertySlot];
    char matter[kShortPropertySlot];
    char office[kShortPropertySlot];
    char project[kShortPropertySlot];
    char publisher[kShortPropertySlot];
    char purpose[kShortPropertySlot];
    char received_from[kShortPropertySlot];
    char recorded_by[kShortPropertySlot];
    char recorded_date[kShortPropertySlot];
    char reference[kShortPropertySlot];
    char revision_date[kShortPropertySlot];
    char revision_notes[kShortPropertySlot];
    char section[kShortPropertySlot];
    char security[kShortPropertySlot];
    char source[kShortPropertySlot];
    char status[kShortPropertySlot];
    char telephone_number[kShortPropertySlot];
    char typist[kShortPropertySlot];
    char version_date[kShortPropertySlot];
    char version_notes[kShortPropertySlot];
    char version_number[kShortPropertySlot];
};

// These checks hold on every platform because no member needs more than 4-byte alignment; 532 =
// 256 + 256 + four 4-byte ints + two 2-byte fields.
static_assert(sizeof(TextInfoRecV4) == 532);
static_assert(offsetof(TextInfoRecV4, defLangName) == 256);
static_assert(offsetof(TextInfoRecV4, bigEndian) == 512);
static_assert(offsetof(TextInfoRecV4, option) == 516);
static_assert(offsetof(TextInfoRecV4, option1) == 520);
static_assert(offsetof(TextInfoRecV4, size) == 524);
static_assert(offsetof(TextInfoRecV4, csvC) == 528);
// 296 = 128 + 128 + 32 + two 4-byte ints.
static_assert(sizeof(FileInfoRec) == 296);
static_assert(offsetof(FileInfoRec, docSubFormat) == 128);
static_assert(offsetof(FileInfoRec, docCountry) == 256);
static_assert(offsetof(FileInfoRec, first) == 288);
static_assert(offsetof(FileInfoRec, second) == 292);
static_assert(sizeof(PropertyRec) == 26964);
// createdate follows the eight long slots at 8 × 1028 = 8224; encryptionflag follows producer at
// 13360, and the four short slots from slides bring presentation to 13392 + 4 × 256 = 14416.
static_assert(offsetof(PropertyRec, createdate) == 8224);
static_assert(offsetof(PropertyRec, encryptionflag) == 13360);
static_assert(offsetof(PropertyRec, slides) == 13392);
static_assert(offsetof(PropertyRec, presentation) == 14416);
static_assert(offsetof(PropertyRec, doctype) == 15444);
// version_number is the 45th short slot counted from doctype: 15444 + 44 × 256 = 26708.
static_assert(offsetof(PropertyRec, version_number) == 26708);
#if defined(_WIN32) && !defined(_WIN64)
// The V3 record holds two pointers, so its layout is checked only where they are 4 bytes wide: 4 +
// 4 + 16 + 2 + 2 = 28.
static_assert(sizeof(TextInfoRecV3) == 28);
static_assert(offsetof(TextInfoRecV3, defLangName) == 4);
static_assert(offsetof(TextInfoRecV3, bigEndian) == 8);
static_assert(offsetof(TextInfoRecV3, option) == 12);
static_assert(offsetof(TextInfoRecV3, option1) == 16);
static_assert(offsetof(TextInfoRecV3, size) == 20);
static_assert(offsetof(TextInfoRecV3, csvC) == 24);
#endif

}  // namespace rvx

extern "C" {

// 301 / 401: file information.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxFileInfoV3(const char* in, rvx::FileInfoRec* info);
// Takes the same record as the V3 operation.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxFileInfoV4(const char* in, rvx::FileInfoRec* info);

// 302, 303, 305, 306: text of a document or page into a file, V3.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxTextV3(const char* in, const char* out,
                                                      rvx::TextInfoRecV3* info);
// page is read and written: the bridge passes the requested page in and, when it asked for page 0,
// reports whatever the engine left there.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPageTextV3(const char* in, const char* out,
                                                          rvx::TextInfoRecV3* info, std::int32_t* page);
// pwd is a NUL-terminated copy of the Java password bytes.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdTextV3(const char* in, const char* out,
                                                         rvx::TextInfoRecV3* info, const char* pwd);
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPageTextV3(const char* in, const char* out,
                                                             rvx::TextInfoRecV3* info, std::int32_t* page,
                                                             const char* pwd);

// 402, 403, 405, 406: the same, V4, each with a trailing null pointer.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxTextV4(const char* in, const char* out,
                                                      rvx::TextInfoRecV4* info, void* reserved);
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPageTextV4(const char* in, const char* out,
                                                          rvx::TextInfoRecV4* info, std::int32_t* page,
                                                          void* reserved);
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdTextV4(const char* in, const char* out,
                                                         rvx::TextInfoRecV4* info, const char* pwd,
                                                         void* reserved);
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPageTextV4(const char* in, const char* out,
                                                             rvx::TextInfoRecV4* info, std::int32_t* page,
                                                             const char* pwd, void* reserved);

// 304 / 404, 307 / 407: document properties.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPropertyV3(const char* in, rvx::TextInfoRecV3* info,
                                                          rvx::PropertyRec* props);
// props receives 67 strings, and info carries the same text information as the text operations.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPropertyV4(const char* in, rvx::TextInfoRecV4* info,
                                                          rvx::PropertyRec* props);
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPropertyV3(const char* in, rvx::TextInfoRecV3* info,
                                                             rvx::PropertyRec* props, const char* pwd);
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPwdPropertyV4(const char* in, rvx::TextInfoRecV4* info,
                                                             rvx::PropertyRec* props, const char* pwd);

// 420 / 421: text into a standard narrow output stream.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxTextStreamV4(const char* in, std::ostream* out,
                                                            rvx::TextInfoRecV4* info, void* reserved);
// out is a C++ object passed across the C interface, so the engine and the bridge must agree on
// the standard library's std::ostream layout.
RVX_ENGINE_API std::int32_t RVX_ENGINE_CALL rvxPageTextStreamV4(const char* in, std::ostream* out,
                                                                rvx::TextInfoRecV4* info, std::int32_t* page,
                                                                void* reserved);

}  // extern "C"

#endif

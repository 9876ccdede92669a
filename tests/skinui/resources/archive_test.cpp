/*
 * Round-trips skin archives: a folder is written to disk, gathered with
 * skin_packer::collectFolder, packed with the support helper pack, and read back through
 * ExtractArchive, whose callback receives each delivered file's name and bytes. The extract helper
 * records those names in delivery order and their contents by name, so tests can compare both
 * against what went in. Damaged copies of small archives then check that extraction stops with the
 * code of its failure while the entries before the damage are still delivered. A null input is
 * checked too, to see that it never reaches the callback.
 */
#include "skinui/resources/archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/utf8.h"
#include "support/skinui/skin_archive.h"
#include "support/test_env.h"

using namespace SkinUI;
using namespace skin_test;
using skin_packer::Compression;
using skin_packer::Entry;

namespace {

// names keeps every delivery in order, repeats included, while files keys contents by name so
// whole sets can be compared regardless of order.
struct Extracted {
    int result = -1;
    std::vector<std::wstring> names;  // in delivery order
    std::map<std::wstring, std::vector<uint8_t>> files;
};

Extracted extract(const std::vector<uint8_t>& archive) {
    Extracted out;
    out.result = ExtractArchive(archive.data(), archive.size(),
                                [&out](const std::wstring& name, const uint8_t* bytes, size_t length) {
                                    out.names.push_back(name);
                                    // Copies the length bytes into the map; a name delivered twice
                                    // would keep only its last content here but appear twice in
                                    // names.
                                    out.files[name].assign(bytes, bytes + length);
                                });
    return out;
}

// A linear congruential step per byte, keeping bits 16 to 23 of the state: the same seed always
// gives the same bytes, so the packed archives are identical from run to run.
std::vector<uint8_t> pseudoRandom(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return bytes;
}

TEST(SkinArchive, PackingAFolderThenExtractingGivesEveryFileBackByteForByte) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    std::map<std::string, std::vector<uint8_t>> tree = {
        {"mainframe.xml", bytesOf("<Window size=\"640,400\"><VerticalLayout/></Window>")},
        {"common/close.png", pseudoRandom(3000, 7)},  // incompressible, with NUL bytes
        {"common/xml_messagebox.xml", bytesOf("<Window/>")},
        {"language/downloader_en.xml", std::vector<uint8_t>(200000, 'x')},
        {"language/deep/nested/data.bin", pseudoRandom(70000, 99)},  // spans several read chunks
        {"\xE4\xB8\xAD\xE6\x96\x87/\xE5\x90\x8D.txt", bytesOf("non-ASCII names")},
        {"empty.txt", {}},
    };
    for (const auto& [name, bytes] : tree) {
        fs::path path = fs::path(dir.path()) / name;
        // Nested names such as language/deep/nested/data.bin need their parent folders created
        // first, or writeFile has nowhere to put them.
        fs::create_directories(path.parent_path());
        testing_support::writeFile(path.string(), textOf(bytes));
    }
    // A folder with nothing in it is on disk but has no entry in expected, so folders by
    // themselves must produce no delivered file.
    fs::create_directories(fs::path(dir.path()) / "empty_folder");

    std::vector<Entry> entries;
    std::string error;
    ASSERT_TRUE(skin_packer::collectFolder(dir.path(), entries, error)) << error;
    std::vector<uint8_t> archive = pack(entries);
    // Checked before slicing the first six bytes, so an archive shorter than that fails here
    // instead of reading past its end.
    ASSERT_GE(archive.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(archive.begin(), archive.begin() + 6),
              (std::vector<uint8_t>{0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}));

    Extracted got = extract(archive);
    EXPECT_EQ(got.result, kArchiveOk);
    std::map<std::wstring, std::vector<uint8_t>> expected;
    std::vector<std::wstring> expectedOrder;  // the packer sorts by name
    // tree is a std::map keyed by UTF-8 text, so this loop walks the names in byte order, the
    // order the delivery is expected in.
    for (const auto& [name, bytes] : tree) {
        if (bytes.empty()) continue;  // empty files are never delivered
        expected[platform::utf8ToWide(name)] = bytes;
        expectedOrder.push_back(platform::utf8ToWide(name));
    }
    EXPECT_EQ(got.files, expected);
    EXPECT_EQ(got.names, expectedOrder);
}

// Packing the same entries twice must give the same bytes, so nothing that changes between calls
// ends up in the archive.
TEST(SkinArchive, PackingIsReproducible) {
    std::vector<Entry> entries = {{"a.txt", bytesOf("alpha")}, {"b/c.txt", bytesOf("gamma")}};
    EXPECT_EQ(pack(entries), pack(entries));
}

// Three entries, each its own uncompressed block: damage placed in one of them is found by its bytes.
const std::vector<Entry> kStored = {
    {"first.txt", bytesOf("first entry, stored")},
    {"second.txt", bytesOf("second entry, stored")},
    {"third.txt", bytesOf("third entry, stored")},
};

// Each damaged copy is made from a sound archive, and the case table records the code expected and
// the names delivered before extraction stopped.
TEST(SkinArchive, FailuresStopExtractionWithTheirCodeAndKeepEarlierEntries) {
    std::vector<uint8_t> stored = pack(kStored, Compression::Store);
    std::vector<uint8_t> compressed =
        pack({{"big.bin", std::vector<uint8_t>(100000, 'z')}, {"other.bin", pseudoRandom(5000, 3)}});

    // Flips one bit inside the second entry's stored text without touching any checksum, so the
    // first entry extracts and the second fails its CRC.
    auto flipInSecond = [&] {
        std::vector<uint8_t> a = stored;
        size_t at = find(a, bytesOf("second entry"));
        EXPECT_NE(at, std::string::npos);
        a[at + 3] ^= 0x01;
        return a;
    };
    // The second block's coder id (Copy, 00) becomes one no reader knows; the header stays consistent.
    auto unknownCoderInSecond = [&] {
        std::vector<uint8_t> a = stored;
        size_t folders = find(a, {0x0B, 0x03, 0x00, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00});
        EXPECT_NE(folders, std::string::npos);
        a[folders + 8] = 0x7F;
        fixHeaderChecksums(a);
        return a;
    };
    // Byte 40 of the compressed archive is taken as lying inside packed data; since the damage is
    // in the first block, nothing is delivered.
    auto damagedBlock = [&] {
        std::vector<uint8_t> a = compressed;
        a[40] ^= 0x55;
        return a;
    };
    // Twenty bytes before the end falls in the header that sits at the end of the archive; the
    // checksum is left stale, so no entry is delivered.
    auto damagedHeader = [&] {
        std::vector<uint8_t> a = stored;
        a[a.size() - 20] ^= 0x01;
        return a;
    };
    // Takes the archive by value, so truncating to keep bytes leaves the original intact for the
    // other cases.
    auto cut = [](std::vector<uint8_t> a, size_t keep) {
        a.resize(keep);
        return a;
    };

    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        int result;
        std::vector<std::wstring> delivered;
    } cases[] = {
        {"CRC mismatch in the second entry", flipInSecond(), kArchiveErrorCrc, {L"first.txt"}},
        {"unsupported method in the second block", unknownCoderInSecond(), kArchiveErrorUnsupported, {L"first.txt"}},
        {"damaged compressed block", damagedBlock(), kArchiveErrorData, {}},
        {"damaged header", damagedHeader(), kArchiveErrorArchive, {}},
        {"not an archive", bytesOf("<Window size=\"640,400\"/> is not 7z"), kArchiveErrorNoArchive, {}},
        {"nothing at all", {}, kArchiveErrorNoArchive, {}},
        {"cut by one byte", cut(stored, stored.size() - 1), kArchiveErrorInputEof, {}},
        {"cut in half", cut(compressed, compressed.size() / 2), kArchiveErrorInputEof, {}},
        {"signature only", cut(stored, 6), kArchiveErrorInputEof, {}},
        {"start header only", cut(stored, 32), kArchiveErrorInputEof, {}},
    };
    // The six-byte and 32-byte cuts expect an input end rather than "not an archive", so once the
    // input starts like an archive, any shortfall after that counts as truncation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Extracted got = extract(c.archive);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.names, c.delivered);
    }
}

TEST(SkinArchive, UndamagedStoredArchiveExtractsCompletely) {
    // The control case for the damage above: without the edits the same archive is fine.
    std::vector<uint8_t> stored = pack(kStored, Compression::Store);
    Extracted got = extract(stored);
    EXPECT_EQ(got.result, kArchiveOk);
    EXPECT_EQ(got.names, (std::vector<std::wstring>{L"first.txt", L"second.txt", L"third.txt"}));

    fixHeaderChecksums(stored);  // recomputing unchanged checksums changes nothing
    EXPECT_EQ(extract(stored).result, kArchiveOk);
}

// A null pointer with a nonzero length reports "not an archive", and the callback is never called.
TEST(SkinArchive, NullInputIsNotAnArchive) {
    int calls = 0;
    EXPECT_EQ(ExtractArchive(nullptr, 100, [&](const std::wstring&, const uint8_t*, size_t) { ++calls; }),
              kArchiveErrorNoArchive);
    EXPECT_EQ(calls, 0);
}

}  // namespace

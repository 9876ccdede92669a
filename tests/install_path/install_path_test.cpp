/*
 * Tests the choice of an install folder. It covers how disks are scored and listed as roots, how a
 * typed path is normalised and checked, and calcInstallPath, which tries registry values first and
 * then the best-scoring root plus a sub-folder. FakeDisks answers every disk question from tables
 * the test fills. FakeRegistry answers key reads from a map and records their order. Log output
 * reaches g_logged through a sink installed in SetUp and removed in TearDown, so tests can compare
 * the exact lines written.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/log.h"
#include "model/install_path.h"

namespace {

using helper::disk::Volume;

constexpr uint64_t MiB = 1024 * 1024;

// The sink is a plain function pointer with no state, so lines go to this global, which SetUp
// clears before each test.
std::vector<std::wstring> g_logged;
void captureSink(const char*, int, const wchar_t* text) { g_logged.emplace_back(text); }

// A machine given as a table: the home folder and the mounted file systems with their free space.
class FakeDisks : public helper::disk::IDiskQueries {
public:
    std::string home = "/home/ann";
    std::vector<Volume> table;
    std::map<std::string, uint64_t> freeByMount;  // missing: the question fails
    std::map<std::string, std::string> refusals;  // folder -> why another user could change it

    std::string homeDir() const override { return home; }
    std::vector<Volume> volumes() const override { return table; }
    std::optional<uint64_t> freeBytes(const std::string& path) const override {
        // The longest mount point the path lies under answers.
        std::string best;
        bool found = false;
        // For "/home/ann/x" with mounts "/" and "/home", both contain the path and the longer
        // "/home" answers. "/homework" is not under "/home", since the prefix must end at a "/" or
        // at the path's end. A path under no mount, such as "" or a relative one, gives no answer,
        // and so does a mount without a freeByMount entry.
        for (const Volume& v : table) {
            const std::string& m = v.mountPoint;
            // "/" needs its own case because the general rule wants a "/" right after the prefix,
            // which "/a" lacks at index 1.
            bool under = m == "/"
                             ? !path.empty() && path[0] == '/'
                             : path.compare(0, m.size(), m) == 0 && (path.size() == m.size() || path[m.size()] == '/');
            if (under && (!found || m.size() >= best.size())) {
                best = m;
                found = true;
            }
        }
        auto it = freeByMount.find(best);
        if (!found || it == freeByMount.end()) return std::nullopt;
        return it->second;
    }

    // Lookups are exact string matches, so a key that differs from the asked path by a trailing
    // slash is not found.
    std::string folderRefusal(const std::string& path) const override {
        auto it = refusals.find(path);
        return it == refusals.end() ? std::string() : it->second;
    }

    // A local disk mounted at `mount`.
    Volume& add(const std::string& mount, const std::string& fs, uint64_t freeMiB, bool ssd, uint64_t device) {
        Volume v;
        v.mountPoint = mount;
        v.fileSystem = fs;
        v.deviceId = device;
        v.blockDevice = true;
        v.writable = true;
        v.rotational = !ssd;
        // These solid-state flags, rotational false and a nonzero discard size, are all that
        // differ between the volumes that hasTrim answers true and false for in the score test.
        v.discardMaxBytes = ssd ? 2147450880 : 0;
        table.push_back(v);
        freeByMount[mount] = freeMiB * MiB;
        // The reference points into table and is invalidated by the next push_back, so callers
        // change a volume's flags in the same expression as the add.
        return table.back();
    }
};

class InstallPath : public ::testing::Test {
protected:
    void SetUp() override {
        g_logged.clear();
        common::setLogSink(&captureSink);
    }
    void TearDown() override { common::setLogSink(nullptr); }
    FakeDisks disks;
};

TEST_F(InstallPath, DriveScoresPreferLargeSolidStateDrives) {
    // "C:" is the home file system, "D:" a second disk.
    struct Case {
        const char* what;
        std::string homeFs;
        uint64_t homeMiB;
        bool homeSsd;
        std::string dataFs;
        uint64_t dataMiB;
        bool dataSsd;
        // Expected root, empty when no root scores above zero. A tie of 1000 and 1000 MiB goes to
        // home, listed first. An SSD gets the thousandfold bonus only above 30720 MiB, so 30720
        // MiB on an SSD loses to 40000 MiB on an HDD.
        std::wstring best;
    } cases[] = {
        {"SSD with 40000 MiB beats HDD with 500000 MiB", "ext4", 40000, true, "ext4", 500000, false, L"/home/ann/"},
        {"SSD with only 20000 MiB gets no bonus", "ext4", 20000, true, "xfs", 500000, false, L"/mnt/data/"},
        {"exactly 30720 MiB gets no bonus", "ext4", 30720, true, "ext4", 40000, false, L"/mnt/data/"},
        {"a tie goes to the first root", "ext4", 1000, false, "btrfs", 1000, false, L"/home/ann/"},
        {"exFAT is never chosen", "exfat", 900000, true, "ext4", 10, false, L"/mnt/data/"},
        {"FAT is never chosen", "ext4", 10, false, "vfat", 900000, false, L"/home/ann/"},
        {"NTFS is never chosen", "ext4", 10, false, "ntfs3", 900000, false, L"/home/ann/"},
        {"nothing usable", "exfat", 900000, false, "fuseblk", 900000, false, L""},
        {"an unknown file-system name is accepted", "", 5, false, "ext4", 4, false, L"/home/ann/"},
        {"no free space at all", "ext4", 0, false, "ext4", 0, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks d;
        // Each case builds a fresh table whose "/" has no free space; home is measured through
        // "/home".
        d.add("/", "ext4", 0, false, 1);
        d.add("/home", c.homeFs, c.homeMiB, c.homeSsd, 2);
        d.add("/mnt/data", c.dataFs, c.dataMiB, c.dataSsd, 3);
        EXPECT_EQ(helper::disk::getMaxFreeSpaceDrive(d), c.best);
    }
}

TEST_F(InstallPath, ScoreIsMiBTimesAThousandForTrim) {
    disks.add("/", "ext4", 40000, true, 1);
    disks.add("/mnt/hdd", "ext4", 500000, false, 2);
    // 40000 MiB with trim gives 40000 × 1000 = 40000000; the HDD scores only its 500000 MiB.
    EXPECT_DOUBLE_EQ(helper::disk::getDriveScore(L"/home/ann/", disks), 40000000.0);
    EXPECT_DOUBLE_EQ(helper::disk::getDriveScore(L"/mnt/hdd/", disks), 500000.0);
    EXPECT_TRUE(helper::disk::hasTrim(L"/home/ann/", disks));
    EXPECT_FALSE(helper::disk::hasTrim(L"/mnt/hdd/", disks));
    // Without the entry freeBytes gives no answer, which both the score and getFreeSpaceMB turn
    // into 0.
    disks.freeByMount.erase("/mnt/hdd");
    EXPECT_EQ(helper::disk::getDriveScore(L"/mnt/hdd/", disks), 0) << "free space that cannot be read";
    EXPECT_DOUBLE_EQ(helper::disk::getFreeSpaceMB(L"/home/ann/not/yet/there", disks), 40000.0);
    EXPECT_EQ(helper::disk::getFreeSpaceMB(L"/mnt/hdd", disks), 0);
}

TEST_F(InstallPath, InstallRootsAreHomeThenOtherLocalWritableDisks) {
    disks.add("/", "ext4", 100, false, 1);
    disks.add("/boot", "ext4", 900000, false, 2);
    disks.add("/var/lib/docker", "ext4", 900000, false, 3);
    disks.add("/home", "ext4", 100, false, 4);
    disks.add("/mnt/data", "ext4", 100, false, 5);
    disks.add("/mnt/nfs", "nfs4", 100, false, 6).blockDevice = false;
    disks.add("/mnt/ssh", "fuse.sshfs", 100, false, 7).blockDevice = false;
    disks.add("/mnt/ram", "tmpfs", 100, false, 8).blockDevice = false;
    disks.add("/mnt/ro", "ext4", 100, false, 9).readOnly = true;
    disks.add("/mnt/usb", "ext4", 100, false, 10).hotplugBus = true;
    disks.add("/mnt/card", "ext4", 100, false, 11).removable = true;
    disks.add("/mnt/theirs", "ext4", 100, false, 12).writable = false;
    disks.add("/srv/bind", "ext4", 100, false, 5);  // the /mnt/data file system again
    disks.add("/home/ann/extra", "xfs", 100, false, 13);
    disks.add("/media/Win Data", "ntfs3", 100, false, 14);  // listed, but its score is 0
    // Home comes first, then the other accepted disks in table order. The list leaves out "/",
    // "/boot" and "/var/lib/docker", and also "/home", whose file system already holds home.
    // Mounts without a block device are left out too, as are read-only, hotplug, removable and
    // non-writable disks, and "/srv/bind", which repeats device 5 already listed as "/mnt/data".
    // The NTFS disk stays listed although it can never be chosen.
    EXPECT_EQ(helper::disk::getFixedDrives(disks),
              (std::vector<std::wstring>{L"/home/ann/", L"/mnt/data/", L"/home/ann/extra/", L"/media/Win Data/"}));
    EXPECT_TRUE(helper::disk::isHotplugDevice(L"/mnt/usb/", disks));
    EXPECT_TRUE(helper::disk::isHotplugDevice(L"/mnt/card/x", disks));
    EXPECT_FALSE(helper::disk::isHotplugDevice(L"/mnt/data/", disks));
}

TEST_F(InstallPath, HomeOnAnUnusableFileSystemIsNoRoot) {
    disks.add("/", "ext4", 100, false, 1);
    disks.add("/home", "nfs", 100, false, 2).blockDevice = false;
    disks.add("/data", "ext4", 50, false, 3);
    // Home's file system has no block device, so home is no root; once it is ext4, home returns
    // ahead of "/data".
    EXPECT_EQ(helper::disk::getFixedDrives(disks), std::vector<std::wstring>{L"/data/"});
    disks.home = "/home/ann/";  // a trailing "/" in HOME does not double
    disks.table[1].fileSystem = "ext4";
    EXPECT_EQ(helper::disk::getFixedDrives(disks), (std::vector<std::wstring>{L"/home/ann/", L"/data/"}));
    disks.home = "/";  // a system account: the root of the system tree is no install root
    EXPECT_EQ(helper::disk::getFixedDrives(disks), std::vector<std::wstring>{L"/data/"});
}

TEST_F(InstallPath, NormalizePathKeepsCaseAndTheLeadingSlash) {
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"/Games//Nimbaro/", L"/Games/Nimbaro"},
        {L"\\home\\Ann\\\\Nimbaro\\", L"/home/Ann/Nimbaro"},
        {L"//home///ann", L"/home/ann"},
        {L"/", L"/"},
        {L"///", L"/"},
        {L"relative/Dir/", L"relative/Dir"},
        {L"", L""},
    };
    // Backslashes become slashes and runs of slashes collapse. A trailing slash is dropped except
    // on a lone "/", case is kept, and a relative path stays relative.
    for (const auto& c : cases) EXPECT_EQ(helper::disk::normalizePath(c.in), c.out);
}

TEST_F(InstallPath, ValidInstallPaths) {
    disks.add("/", "ext4", 100, false, 1);
    disks.add("/mnt/full", "ext4", 0, false, 2);
    struct Case {
        std::wstring path;
        bool valid;
    } cases[] = {
        {L"/home/ann/Games/Nimbaro", true},
        {L"  /home/ann/Games/Nimbaro/  ", true},
        {L"\\home\\ann\\Nimbaro", true},
        {L"/home/ann/My Games/\x4E2D\x6587", true},
        {L"/", true},
        {L"/home/ann/ /b", false},  // a piece of only a space
        {L"/home/ann/a?b", false},
        {L"/home/ann/a:b", false},
        {L"/home/ann/a\"b", false},
        {L"/home/ann/a|b/c", false},
        {L"/home/ann/a\nb", false},
        {L"home/ann/Nimbaro", false},  // relative
        {L"Nimbaro/Nimbaro9/", false},
        {L"", false},
        {L"   ", false},
        {L"/mnt/full/Nimbaro", false},    // no free space there
        {L"/srv/theirs/Nimbaro", false},  // another user's folder on the way
    };
    // Set before the loop so the last case meets it; the key is the path exactly as that case
    // writes it.
    disks.refusals["/srv/theirs/Nimbaro"] = "/srv/theirs is owned by user 1001";
    for (const auto& c : cases)
        EXPECT_EQ(helper::disk::isValidInstallPath(c.path, disks), c.valid)
            << std::string(c.path.begin(), c.path.end());
    // Checked as a single name, a slash counts as invalid while spaces and parentheses do not.
    EXPECT_TRUE(helper::disk::hasInvalidChar(L"a/b"));
    EXPECT_FALSE(helper::disk::hasInvalidChar(L"My Games (2)"));
}

// A registry given as a map; records which keys were read.
struct FakeRegistry {
    std::map<std::wstring, std::wstring> values;
    std::vector<std::wstring> reads;
    // The lambda holds this, so the registry must outlive the reader; a missing key reads as an
    // empty string, which calcInstallPath treats like no value.
    InstallDirReader reader() {
        return [this](const std::wstring& key) {
            reads.push_back(key);
            auto it = values.find(key);
            return it == values.end() ? std::wstring() : it->second;
        };
    }
};

TEST_F(InstallPath, RegistryPathWinsOverTheDrives) {
    disks.add("/", "ext4", 900000, true, 1);
    FakeRegistry reg;
    reg.values[L"Software\\Orsolan\\Nimbaro9"] = L"/gone/Nimbaro9";  // need not exist any more
    // The stored path wins with no check that it exists. It gets a trailing slash but no
    // sub-folder, and only the one key is read.
    EXPECT_EQ(calcInstallPath(9, L"en", L"Software\\Orsolan\\Nimbaro9", L"Nimbaro/Nimbaro9/", reg.reader(), disks),
              L"/gone/Nimbaro9/");
    EXPECT_EQ(reg.reads, std::vector<std::wstring>{L"Software\\Orsolan\\Nimbaro9"});
    EXPECT_EQ(g_logged, std::vector<std::wstring>{L"read from reg: path is /gone/Nimbaro9"});
}

TEST_F(InstallPath, RegionalKeysComeFirstForVariantsThreeAndNine) {
    struct Case {
        int variant;
        std::wstring market;
        std::vector<std::wstring> reads;
        std::wstring path;
    } cases[] = {
        {9, L"kr", {L"Software\\Peldrun\\qxplayer-kr"}, L"/kr/"},
        {3, L"tw", {L"Software\\Peldrun\\qxplayer-tw"}, L"/tw/"},
        {9, L"tw", {L"Software\\Peldrun\\qxplayer-tw"}, L"/tw/"},
        {4, L"kr", {L"OwnKey"}, L"/own/"},
        {64, L"tw", {L"OwnKey"}, L"/own/"},
        {9, L"en", {L"OwnKey"}, L"/own/"},
    };
    // In these cases variants 3 and 9 with market kr or tw read the regional key first, and a
    // non-empty value there ends the search. Variants 4 and 64, and market en, read only the own
    // key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        FakeRegistry reg;
        reg.values = {{L"Software\\Peldrun\\qxplayer-kr", L"/kr/"},
                      {L"Software\\Peldrun\\qxplayer-tw", L"/tw/"},
                      {L"OwnKey", L"/own/"}};
        EXPECT_EQ(calcInstallPath(c.variant, c.market, L"OwnKey", L"Nimbaro/Nimbaro9/", reg.reader(), disks), c.path);
        EXPECT_EQ(reg.reads, c.reads);
    }
    // An empty regional value falls through to the variant's own key.
    FakeRegistry reg;
    reg.values = {{L"OwnKey", L"/own/"}};
    EXPECT_EQ(calcInstallPath(9, L"kr", L"OwnKey", L"sub/", reg.reader(), disks), L"/own/");
    EXPECT_EQ(reg.reads, (std::vector<std::wstring>{L"Software\\Peldrun\\qxplayer-kr", L"OwnKey"}));
}

TEST_F(InstallPath, WithoutRegistryTheBestRootAndTheSubFolder) {
    disks.add("/", "ext4", 40000, true, 1);
    disks.add("/mnt/hdd", "ext4", 500000, false, 2);
    FakeRegistry reg;
    // With no registry value the roots are scored: home lies on "/" with 40000 MiB and trim,
    // 40000000 against 500000 for "/mnt/hdd".
    EXPECT_EQ(calcInstallPath(9, L"en", L"Software\\Orsolan\\Nimbaro9", L"Nimbaro/Nimbaro9/", reg.reader(), disks),
              L"/home/ann/Nimbaro/Nimbaro9/");
    EXPECT_EQ(g_logged,
              (std::vector<std::wstring>{L"read from reg: path is ",
                                         L"get install path from MaxFreeSpace: /home/ann/Nimbaro/Nimbaro9/"}));

    // No usable root: the bare sub-folder, which the main window will not accept.
    FakeDisks nothing;
    nothing.add("/", "exfat", 900000, false, 1);
    EXPECT_EQ(calcInstallPath(9, L"en", L"K", L"Nimbaro/Nimbaro9/", reg.reader(), nothing), L"Nimbaro/Nimbaro9/");
}

}  // namespace

namespace {

TEST_F(InstallPath, RootsWhereAnotherUserOwnsTheWayArePassedOver) {
    // The big shared disk would win; its Nimbaro folder belongs to someone else.
    disks.add("/", "ext4", 100, false, 1);
    disks.add("/home", "ext4", 1000, false, 2);
    disks.add("/srv", "ext4", 900000, false, 3);
    disks.add("/mnt/data", "ext4", 500, false, 4);
    disks.refusals["/srv/Nimbaro/Nimbaro9/"] = "/srv/Nimbaro is owned by user 1001";
    FakeRegistry reg;
    // "/srv/" scores highest, but its sub-folder is refused and the refusal logged after the
    // registry line; of the rest, home's 1000 MiB beats 500.
    EXPECT_EQ(calcInstallPath(9, L"en", L"K", L"Nimbaro/Nimbaro9/", reg.reader(), disks),
              L"/home/ann/Nimbaro/Nimbaro9/");
    EXPECT_EQ(g_logged[1], L"install root /srv/ refused: /srv/Nimbaro is owned by user 1001");

    // Every root refused: as if every disk were full.
    disks.refusals["/home/ann/Nimbaro/Nimbaro9/"] = "/home/ann may be written by other users";
    disks.refusals["/mnt/data/Nimbaro/Nimbaro9/"] = "/mnt/data may be written by other users";
    EXPECT_EQ(calcInstallPath(9, L"en", L"K", L"Nimbaro/Nimbaro9/", reg.reader(), disks), L"Nimbaro/Nimbaro9/");
}

}  // namespace

/*
 * Reads the mount table from /proc/self/mountinfo and turns each entry into a Volume, adding
 * writability from stat and access and device traits from sysfs. parseMountInfo is the pure
 * parser. SystemDisks calls it, resolves btrfs's anonymous device numbers through the source node,
 * and hands the block device's major:minor to deviceFacts. deviceFacts walks from a partition to
 * its disk and down through stacked devices. freeBytes climbs to the nearest existing parent
 * before calling statvfs, and one SystemDisks instance answers through systemDisks().
 */
#include "platform/disks.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/system.h"
#include "platform/trusted_folder.h"

namespace platform {

namespace {

// Undoes mountinfo's backslash escapes: a backslash plus exactly three octal digits, the first at
// most 3, becomes one byte, so "\040" gives 4*8 = 32, a space; any other backslash is copied as
// is.
std::string decodeOctal(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Matches one whole comma-separated item, so "ro" is not found in "errors=remount-ro".
bool hasOption(const std::string& options, const char* option) {
    std::istringstream in(options);
    std::string item;
    while (std::getline(in, item, ','))
        if (item == option) return true;
    return false;
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    return true;
}

// An unreadable or empty file, or text that does not start with a decimal number, gives nullopt;
// "1" gives 1.
std::optional<uint64_t> readNumber(const std::string& path) {
    std::string text;
    if (!readText(path, text) || text.empty()) return std::nullopt;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return uint64_t(v);
}

std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return {};
    return buf;
}

// Checks each path component: names starting with usb, mmc or firewire, or fw followed by a digit,
// match, so ".../0000:00:14.0/usb2/2-1/..." matches at "usb2".
bool onHotplugBus(const std::string& sysPath) {
    std::istringstream parts(sysPath);
    std::string piece;
    while (std::getline(parts, piece, '/')) {
        if (piece.rfind("usb", 0) == 0 || piece.rfind("mmc", 0) == 0 || piece.rfind("firewire", 0) == 0) return true;
        if (piece.size() > 2 && piece[0] == 'f' && piece[1] == 'w' && piece[2] >= '0' && piece[2] <= '9') return true;
    }
    return false;
}

struct DeviceFacts {
    bool removable = false;
    bool hotplugBus = false;
    bool rotational = true;
    uint64_t discardMaxBytes = 0;
};

// The whole disk under a block device: the device itself, or its parent when it is a partition.
std::string diskDir(const std::string& devDir) {
    struct stat st {};
    // A partition's sysfs folder holds a "partition" file and sits inside its disk's folder, so
    // ".../block/sda/sda1" gives ".../block/sda".
    if (::stat((devDir + "/partition").c_str(), &st) == 0) {
        size_t slash = devDir.rfind('/');
        return slash == std::string::npos ? devDir : devDir.substr(0, slash);
    }
    return devDir;
}

DeviceFacts deviceFacts(unsigned major, unsigned minor) {
    DeviceFacts f;
    std::string dev = realPath("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    if (dev.empty()) return f;
    std::string disk = diskDir(dev);
    // Rotation and discard limits come from the topmost disk only; when they cannot be read,
    // rotational stays true and discardMaxBytes stays 0.
    if (auto v = readNumber(disk + "/queue/rotational")) f.rotational = *v != 0;
    if (auto v = readNumber(disk + "/queue/discard_max_bytes")) f.discardMaxBytes = *v;
    // Mapped devices (LVM, crypt) sit on other disks: those decide whether it can be unplugged.
    for (int depth = 0; depth < 4; ++depth) {
        // The flags are ORed across at most four levels, and each level follows only the first
        // entry of its slaves folder.
        if (auto v = readNumber(disk + "/removable")) f.removable = f.removable || *v != 0;
        f.hotplugBus = f.hotplugBus || onHotplugBus(disk);
        std::string slaves = disk + "/slaves";
        std::string first;
        if (auto* d = ::opendir(slaves.c_str())) {
            while (auto* e = ::readdir(d)) {
                if (e->d_name[0] == '.') continue;
                first = e->d_name;
                break;
            }
            ::closedir(d);
        }
        // A disk with no slaves is not stacked on anything, which ends the walk early.
        if (first.empty()) break;
        std::string next = realPath(slaves + "/" + first);
        if (next.empty()) break;
        disk = diskDir(next);
    }
    return f;
}

class SystemDisks final : public IDiskQueries {
public:
    std::string homeDir() const override { return platform::homeDir(); }

    std::vector<Volume> volumes() const override {
        std::vector<Volume> out;
        std::ifstream in("/proc/self/mountinfo", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (const MountEntry& m : parseMountInfo(text.str())) {
            Volume v;
            v.mountPoint = m.mountPoint;
            v.fileSystem = m.fsType;
            v.readOnly = m.readOnly;
            unsigned major = m.major, minor = m.minor;
            bool fromDev = m.source.rfind("/dev/", 0) == 0;
            // Only /dev sources with major 0 are looked up, and the stat must find a block device
            // node or the mountinfo numbers stay.
            if (fromDev && major == 0) {
                // btrfs reports an anonymous device number; the source names the real one.
                struct stat st {};
                if (::stat(m.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
                    major = ::major(st.st_rdev);
                    minor = ::minor(st.st_rdev);
                }
            }
            // Built from the numbers mountinfo reports, with major in the high 32 bits: 8:1 gives
            // 0x0000000800000001.
            v.deviceId = (uint64_t(m.major) << 32) | m.minor;
            v.blockDevice = fromDev || m.fsType == "zfs";
            struct stat st {};
            v.writable = ::stat(m.mountPoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                         ::access(m.mountPoint.c_str(), W_OK) == 0;
            // Sources outside /dev, such as tmpfs or network shares, keep the Volume defaults: not
            // removable and rotational.
            if (fromDev && major != 0) {
                DeviceFacts f = deviceFacts(major, minor);
                v.removable = f.removable;
                v.hotplugBus = f.hotplugBus;
                v.rotational = f.rotational;
                v.discardMaxBytes = f.discardMaxBytes;
            }
            out.push_back(std::move(v));
        }
        return out;
    }

    std::string folderRefusal(const std::string& path) const override { return platform::folderRefusal(path); }

    std::optional<uint64_t> freeBytes(const std::string& path) const override {
        if (path.empty()) return std::nullopt;
        std::string p = path;
        for (;;) {
            struct statvfs s {};
            // f_bavail counts the blocks free to unprivileged callers; multiplying by the fragment
            // size gives bytes.
            if (::statvfs(p.c_str(), &s) == 0) return uint64_t(s.f_bavail) * uint64_t(s.f_frsize);
            if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
            while (p.size() > 1 && p.back() == '/') p.pop_back();
            size_t slash = p.rfind('/');
            if (slash == std::string::npos) return std::nullopt;  // relative and nothing of it exists
            p = slash == 0 ? "/" : p.substr(0, slash);
        }
    }
};

}  // namespace

std::vector<MountEntry> parseMountInfo(const std::string& text) {
    std::vector<MountEntry> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        std::istringstream f(line);
        std::string id, parent, devno, root, mountPoint, options;
        if (!(f >> id >> parent >> devno >> root >> mountPoint >> options)) continue;
        std::string field;
        bool separator = false;
        // The optional fields vary in number, so everything up to the lone "-" is skipped.
        while (f >> field) {
            if (field == "-") {
                separator = true;
                break;
            }
        }
        std::string type, source, super;
        if (!separator || !(f >> type >> source)) continue;
        // The super options may be absent; super then stays empty and only the mount options
        // decide readOnly.
        f >> super;
        MountEntry m;
        size_t colon = devno.find(':');
        if (colon == std::string::npos) continue;
        m.major = unsigned(std::strtoul(devno.substr(0, colon).c_str(), nullptr, 10));
        m.minor = unsigned(std::strtoul(devno.substr(colon + 1).c_str(), nullptr, 10));
        m.mountPoint = decodeOctal(mountPoint);
        m.fsType = type;
        m.source = decodeOctal(source);
        m.readOnly = hasOption(options, "ro") || hasOption(super, "ro");
        out.push_back(std::move(m));
    }
    return out;
}

// A function-local static, constructed on the first call and shared by every later one.
const IDiskQueries& systemDisks() {
    static const SystemDisks disks;
    return disks;
}

}  // namespace platform

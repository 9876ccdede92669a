/*
 * Keeps one instance per user and lets later instances reach it: createNamedLock takes an
 * exclusive, non-blocking flock on a lock file, while IpcReceiver binds a datagram socket whose
 * readable events the GLib default context hands to onReadable. ipcSend and ipcPeerExists connect
 * to that socket by the same name. Every path is resolved again through instanceFolder on each
 * call, so the lock and the socket land in the same folder. Messages travel as one fixed Wire
 * record per datagram.
 */
#include "platform/instance_ipc.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/system.h"

namespace platform {
namespace {

// A folder only this user can write to: in a shared temp folder another user could have made it first
// (and hold the lock forever, or point it elsewhere with a link).
bool privateFolder(const std::string& dir) {
    // lstat judges a symbolic link itself, which fails S_ISDIR, so a link to another folder is
    // rejected. The 022 mask rejects group or other write: 0700 passes, while 0777 or 1777 fail.
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// Only this user can make or replace a name in it, so the lock and the socket there can only be ours.
std::string instanceFolder() {
    std::string dir = runtimeDir();
    if (!dir.empty() && privateFolder(dir)) return dir;
    // Second choice is a per-uid folder in temp. A failing mkdir (for example EEXIST) is ignored,
    // because privateFolder then checks whoever made it.
    dir = tempDir() + "/nimbaro-" + std::to_string(userId());
    ::mkdir(dir.c_str(), 0700);
    if (privateFolder(dir)) return dir;
    // Last choice: the folder is created with its parents and set to 0700, and errors from both
    // steps are ignored.
    dir = stateHome() + "/nimbaro-run";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

// The socket's file in the instance folder; false when its path does not fit an address.
bool ipcAddress(const std::string& name, sockaddr_un& addr, socklen_t& len) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::string path = instanceFolder() + "/" + name + ".sock";
    // sun_path must also hold the terminating NUL, hence >=: a path of exactly sizeof(sun_path)
    // bytes is refused.
    if (path.size() >= sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    // The length counts the family field, the path and its NUL; the memset above already zeroed
    // that NUL byte.
    len = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// 4 + 4 + 8 + 8 = 24 bytes, with pad keeping wParam on an 8-byte boundary; sender and receiver
// both use this one layout.
struct Wire {
    uint32_t message;
    uint32_t pad;
    uint64_t wParam;
    int64_t lParam;
};

}  // namespace

// O_NOFOLLOW refuses a link placed at the lock's name. LOCK_NB makes a held lock return at once
// with EWOULDBLOCK, reported as alreadyHeld, instead of waiting. On success the descriptor stays
// open and the lock lasts as long as it does.
NamedLockResult createNamedLock(const std::string& name) {
    NamedLockResult r;
    std::string path = instanceFolder() + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        r.error = errno;
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            r.alreadyHeld = true;
        else
            r.error = err;
        return r;
    }
    r.handle = fd;
    return r;
}

void closeNamedLock(int handle) {
    if (handle >= 0) ::close(handle);
}

// The GLib source is given a pointer to onMessage, so Impl must stay in place until the destructor
// removes watch.
struct IpcReceiver::Impl {
    int fd = -1;
    guint watch = 0;
    std::function<void(const IpcMessage&)> onMessage;
};

// Drains every queued datagram per wakeup until recvmsg fails (EAGAIN once the queue is empty),
// then returns CONTINUE so the watch stays armed; data points at Impl::onMessage.
static gboolean onReadable(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<std::function<void(const IpcMessage&)>*>(data);
    for (;;) {
        Wire wire{};
        // Room for one SCM_CREDENTIALS message, which the kernel attaches because create sets
        // SO_PASSCRED.
        char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov{&wire, sizeof wire};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
        if (n < 0) break;
        // A datagram that does not fill Wire is skipped, and the loop goes on to the next one.
        if (n != ssize_t(sizeof wire)) continue;
        // Without a credentials message sameUser stays false and the datagram is dropped.
        bool sameUser = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred{};
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                sameUser = cred.uid == ::getuid();
            }
        }
        if (!sameUser) continue;  // another user's process may not drive this window
        IpcMessage m;
        m.message = wire.message;
        m.wParam = wire.wParam;
        m.lParam = wire.lParam;
        // An empty function simply consumes the message.
        if (*self) (*self)(m);
    }
    return G_SOURCE_CONTINUE;
}

std::unique_ptr<IpcReceiver> IpcReceiver::create(const std::string& name,
                                                 std::function<void(const IpcMessage&)> onMessage, int* error) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error) *error = errno;
        return nullptr;
    }
    // Makes the kernel attach the sender's pid, uid and gid to each datagram, which onReadable
    // requires.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    sockaddr_un addr;
    socklen_t len = 0;
    if (!ipcAddress(name, addr, len)) {
        if (error) *error = ENAMETOOLONG;
        ::close(fd);
        return nullptr;
    }
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    if (bound != 0 && errno == EADDRINUSE) {
        // A socket file nobody answers on was left by an instance that ended.
        int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // A connect refused with ECONNREFUSED shows that nobody is bound to the file, so it is
        // unlinked and bind is tried once more. When someone answers, errno is set back to
        // EADDRINUSE, because the probe overwrote it.
        bool stale =
            probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), len) != 0 && errno == ECONNREFUSED;
        if (probe >= 0) ::close(probe);
        if (stale && ::unlink(addr.sun_path) == 0) bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        if (!stale) errno = EADDRINUSE;
    }
    if (bound != 0) {
        if (error) *error = errno;
        ::close(fd);
        return nullptr;
    }
    // new rather than make_unique, because the constructor is private.
    std::unique_ptr<IpcReceiver> r(new IpcReceiver);
    r->impl_ = std::make_unique<Impl>();
    r->impl_->fd = fd;
    r->impl_->onMessage = std::move(onMessage);
    r->impl_->watch = g_unix_fd_add(fd, G_IO_IN, onReadable, &r->impl_->onMessage);
    return r;
}

// Removing the watch before closing keeps onReadable off a closed or reused descriptor. The socket
// file stays, and the next create treats it as stale.
IpcReceiver::~IpcReceiver() {
    if (!impl_) return;
    if (impl_->watch) g_source_remove(impl_->watch);
    if (impl_->fd >= 0) ::close(impl_->fd);
}

// On a datagram socket, connect fails with ECONNREFUSED when the file exists but nobody is bound,
// and with ENOENT when there is no file; callers get that errno.
static int connectTo(const std::string& name, int* error) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = errno;
        return -1;
    }
    sockaddr_un addr;
    socklen_t len = 0;
    if (!ipcAddress(name, addr, len)) {
        if (error) *error = ENAMETOOLONG;
        ::close(fd);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        if (error) *error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ipcPeerExists(const std::string& name, int* error) {
    int fd = connectTo(name, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool ipcSend(const std::string& name, const IpcMessage& message, int* error) {
    int fd = connectTo(name, error);
    if (fd < 0) return false;
    Wire wire{message.message, 0, message.wParam, message.lParam};
    // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE. errno is saved before
    // close, and a partial send counts as failure.
    ssize_t n = ::send(fd, &wire, sizeof wire, MSG_NOSIGNAL);
    int err = errno;
    ::close(fd);
    if (n != ssize_t(sizeof wire)) {
        if (error) *error = err;
        return false;
    }
    return true;
}

}  // namespace platform

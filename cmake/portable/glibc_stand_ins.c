// Two functions of glibc 2.35 and 2.36 that the static C++ run-time and libgcc, built against a newer glibc,
// ask for, defined here on older calls, so that the installer starts on glibc 2.34. Hidden: they serve this
// program's own copies of those libraries, never the shared ones other libraries may load.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#define HIDDEN __attribute__((visibility("hidden")))

// libgcc's unwinder finds a frame's unwind table with _dl_find_object (GLIBC_2.35); dl_iterate_phdr is what it
// used before, and what every glibc has.
struct lookup {
    uintptr_t address;
    struct dl_find_object* result;
    int found;
};

static int visit(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    struct lookup* lookup = data;
    uintptr_t start = UINTPTR_MAX, end = 0;
    int inside = 0;
    void* ehFrame = NULL;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
        uintptr_t from = info->dlpi_addr + ph->p_vaddr;
        if (ph->p_type == PT_LOAD) {
            if (from < start) start = from;
            if (from + ph->p_memsz > end) end = from + ph->p_memsz;
            if (lookup->address >= from && lookup->address < from + ph->p_memsz) inside = 1;
        } else if (ph->p_type == PT_GNU_EH_FRAME) {
            ehFrame = (void*)from;
        }
    }
    if (!inside) return 0;
    memset(lookup->result, 0, sizeof *lookup->result);
    lookup->result->dlfo_map_start = (void*)start;
    lookup->result->dlfo_map_end = (void*)end;
    lookup->result->dlfo_eh_frame = ehFrame;
    lookup->found = 1;
    return 1;
}

HIDDEN int _dl_find_object(void* address, struct dl_find_object* result) {
    struct lookup lookup = {(uintptr_t)address, result, 0};
    dl_iterate_phdr(visit, &lookup);
    return lookup.found ? 0 : -1;
}

// std::random_device's "arc4random" source (GLIBC_2.36), on getrandom (GLIBC_2.25). Like glibc's, it cannot
// fail: without any source of randomness the program ends.
HIDDEN uint32_t arc4random(void) {
    uint32_t value;
    size_t got = 0;
    while (got < sizeof value) {
        ssize_t n = getrandom((char*)&value + got, sizeof value - got, 0);
        if (n > 0) {
            got += (size_t)n;
        } else if (n < 0 && errno != EINTR) {
            int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
            if (fd < 0 || read(fd, &value, sizeof value) != (ssize_t)sizeof value) abort();
            close(fd);
            return value;
        }
    }
    return value;
}

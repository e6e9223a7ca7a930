/*
 * Registers a copy of the system's SQLite file layer whose open call wraps every file. SQLite
 * allocates one block per file, which holds a File header with the system's own file object right
 * behind it. The header's method table forwards calls to that object, and the write and sync
 * entries first consult the process-wide switches. Install must run before a test opens its
 * database, because a connection keeps the layer it was opened with.
 */
#pragma once

// A file layer for SQLite that passes everything to the system's own, except when a test tells it
// otherwise: writes can fail as on a full disk, or the process can be killed at its n-th write,
// so a test can stop the game at every step of a transaction.
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace storage::testing {

class FaultVfs {
public:
    // Installs the layer as SQLite's default for the rest of the process (once).
    static void Install() {
        // The initialiser of a local static runs once, even when several threads arrive together,
        // so further calls change nothing.
        static bool installed = [] {
            sqlite3_initialize();
            // Must be looked up before the new layer is registered as the default. Afterwards the
            // lookup would return this layer, and Open would call itself without end.
            Base() = sqlite3_vfs_find(nullptr);
            sqlite3_vfs& vfs = Vfs();
            // Copies every entry, so deleting files, checking access and the rest stay the
            // system's own; only the name, the file size and the open call are replaced.
            vfs = *Base();
            vfs.zName = "wc-fault";
            // SQLite allocates this many bytes for each file it opens: the header plus the
            // system's object. Without the first part, real() would point past the end of the
            // block.
            vfs.szOsFile = static_cast<int>(sizeof(File)) + Base()->szOsFile;
            vfs.xOpen = &Open;
            // The 1 makes this layer the default, so connections that name no layer go through it.
            return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
        }();
        (void)installed;
    }

    // While true, every write to a file fails as on a full disk.
    static std::atomic<bool>& DiskFull() {
        // Kept inside a function so that every source file including this header shares one
        // switch. It is atomic because a write may come from another thread than the test's.
        static std::atomic<bool> full = false;
        return full;
    }

    // When positive, the process kills itself (SIGKILL) as it reaches that many more writes or
    // syncs; 0 leaves it alone.
    static std::atomic<long>& KillAtWrite() {
        static std::atomic<long> n = 0;
        return n;
    }

private:
    // `base` must stay the first member, since SQLite only knows the sqlite3_file at the start and
    // the methods cast it back to File. Each file has its own `methods`, because the system's
    // layer may choose another table for another file.
    struct File {
        sqlite3_file base;
        sqlite3_io_methods methods;
        // this + 1 is the address just behind the header, where the system's object begins.
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static sqlite3_vfs*& Base() {
        static sqlite3_vfs* base = nullptr;
        return base;
    }
    static sqlite3_vfs& Vfs() {
        static sqlite3_vfs vfs{};
        return vfs;
    }

    static void Step() {
        // Set to 3, the counter goes to 2 and 1 on the first two steps, and the third brings it to
        // 0 and kills the process before that write or sync reaches the system. SIGKILL cannot be
        // caught, so no destructor or rollback runs, as in a real crash.
        if (KillAtWrite() > 0 && --KillAtWrite() == 0) raise(SIGKILL);
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* wrapped = reinterpret_cast<File*>(file);
        // Clears the header only; the part behind it is filled by the system's own open call.
        std::memset(wrapped, 0, sizeof(File));
        // Passes Base() and not the layer SQLite handed in, so the system's open call sees its own
        // layer.
        const int rc = Base()->xOpen(Base(), name, wrapped->real(), flags, outFlags);
        if (rc != SQLITE_OK || wrapped->real()->pMethods == nullptr) {
            // SQLite looks at pMethods even after a failed open and calls xClose if it is set;
            // null tells it there is nothing to close.
            wrapped->base.pMethods = nullptr;
            return rc;
        }
        // Starts from the system's table to keep its iVersion, which tells SQLite which of the
        // later entries it may use.
        wrapped->methods = *wrapped->real()->pMethods;
        // The lambdas capture nothing, since only then do they convert to the plain function
        // pointers SQLite wants. Each one gets from `f` to its File and passes on real(), the only
        // object the system's methods understand.
        wrapped->methods.xClose = [](sqlite3_file* f) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xClose(w->real());
        };
        wrapped->methods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xRead(w->real(), data, amount, offset);
        };
        // The step is counted before the full disk is looked at, so a write that fails counts too.
        // On a full disk nothing is written, not even a part.
        wrapped->methods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            auto* w = reinterpret_cast<File*>(f);
            Step();
            if (DiskFull()) return SQLITE_FULL;
            return w->real()->pMethods->xWrite(w->real(), data, amount, offset);
        };
        // Passed straight on: truncating neither counts as a step nor fails on a full disk.
        wrapped->methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xTruncate(w->real(), size);
        };
        // Counted as a step, so a test can also die between the last write and its sync. A full
        // disk does not affect it.
        wrapped->methods.xSync = [](sqlite3_file* f, int flags) {
            auto* w = reinterpret_cast<File*>(f);
            Step();
            return w->real()->pMethods->xSync(w->real(), flags);
        };
        wrapped->methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xFileSize(w->real(), size);
        };
        wrapped->methods.xLock = [](sqlite3_file* f, int level) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xLock(w->real(), level);
        };
        wrapped->methods.xUnlock = [](sqlite3_file* f, int level) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xUnlock(w->real(), level);
        };
        wrapped->methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xCheckReservedLock(w->real(), out);
        };
        wrapped->methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xFileControl(w->real(), op, arg);
        };
        wrapped->methods.xSectorSize = [](sqlite3_file* f) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xSectorSize(w->real());
        };
        wrapped->methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xDeviceCharacteristics(w->real());
        };
        // This and the next three serve the shared memory of WAL mode; changes made there are not
        // counted as writes.
        wrapped->methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xShmMap(w->real(), page, size, extend, out);
        };
        wrapped->methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xShmLock(w->real(), offset, n, flags);
        };
        wrapped->methods.xShmBarrier = [](sqlite3_file* f) {
            auto* w = reinterpret_cast<File*>(f);
            w->real()->pMethods->xShmBarrier(w->real());
        };
        wrapped->methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xShmUnmap(w->real(), deleteFlag);
        };
        wrapped->methods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xFetch(w->real(), offset, amount, out);
        };
        wrapped->methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            auto* w = reinterpret_cast<File*>(f);
            return w->real()->pMethods->xUnfetch(w->real(), offset, page);
        };
        // Only the methods the system's layer has (by its version) are offered.
        if (wrapped->methods.iVersion < 3) {
            wrapped->methods.xFetch = nullptr;
            wrapped->methods.xUnfetch = nullptr;
        }
        if (wrapped->methods.iVersion < 2) {
            wrapped->methods.xShmMap = nullptr;
            wrapped->methods.xShmLock = nullptr;
            wrapped->methods.xShmBarrier = nullptr;
            wrapped->methods.xShmUnmap = nullptr;
        }
        // Set last, when the table is complete. The table lies in the same block as `base`, so the
        // pointer holds for as long as the file is open.
        wrapped->base.pMethods = &wrapped->methods;
        return SQLITE_OK;
    }
};

// Turns the full disk on for one scope.
class ScopedFullDisk {
public:
    ScopedFullDisk() { FaultVfs::DiskFull() = true; }
    // Sets false, not the former value, so of two nested scopes the end of the inner one already
    // ends the full disk.
    ~ScopedFullDisk() { FaultVfs::DiskFull() = false; }
    // Not copyable, because the end of a copy would switch the full disk off while the first scope
    // still runs.
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
};

} // namespace storage::testing

// A small disk for SQLite: while one of these lives it is the default VFS, and the files that
// SQLite opens through it may hold `quota` bytes in all, as on a tiny volume; a write that
// would grow them past it fails with SQLITE_FULL, as the real file system answers ENOSPC.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

// SQLite keeps a pointer to vfs_, and open files point back to this object, so it must outlive the
// connections opened through it: declare it before the save it is to hold. Bytes are counted per
// path, and only growth is checked; overwriting bytes a file already has costs nothing.
class QuotaVfs {
 public:
  explicit QuotaVfs(std::int64_t quota) : quota_(quota) {
    real_ = sqlite3_vfs_find(nullptr);
    // Copying the real VFS keeps its entry points for whatever is not replaced below, such as full
    // path names and the time. The list link belongs to the real one, so the copy's is cleared.
    vfs_ = *real_;
    vfs_.pNext = nullptr;
    vfs_.zName = "quota";
    vfs_.pAppData = this;
    // SQLite allocates szOsFile bytes for a handle. Ours is a File with the real VFS's handle
    // right behind it, so the block needs both sizes; with less, the real xOpen would write past
    // its end.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &Open;
    vfs_.xDelete = &Delete;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~QuotaVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // The real VFS is still in SQLite's list; registering it again only makes it the default.
    sqlite3_vfs_register(real_, 1);
  }
  // A copy's vfs_ would still carry the first object in pAppData.
  QuotaVfs(const QuotaVfs&) = delete;
  QuotaVfs& operator=(const QuotaVfs&) = delete;

  void SetQuota(std::int64_t quota) { quota_ = quota; }
  std::int64_t Used() const {
    std::int64_t used = 0;
    for (const auto& [path, size] : sizes_)
      used += size;
    return used;
  }
  std::int64_t SizeOf(const std::string& path) const {
    const auto it = sizes_.find(path);
    return it == sizes_.end() ? 0 : it->second;
  }
  // The highest size a file reached by growing, not its present size: a truncate does not lower
  // it. Note records just "-wal" and ".db", so another suffix gives 0.
  std::int64_t Largest(const std::string& suffix) const {
    const auto it = largest_.find(suffix);
    return it == largest_.end() ? 0 : it->second;
  }

 private:
  // base must come first, because SQLite hands back a sqlite3_file pointer that Of casts to File.
  // The memory is SQLite's and no constructor runs on it, so path is a plain pointer that Open
  // allocates and Close deletes.
  struct File {
    sqlite3_file base;
    QuotaVfs* owner;
    std::string* path;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  // May `path` grow to `end` bytes?
  bool Grow(const std::string& path, std::int64_t end) {
    // An unknown path starts at 0. With a quota of 100 and files of 60 and 30 bytes, growing the
    // first to 70 gives 90 + 10 = 100 and passes; growing it to 71 is refused and its count stays
    // at 60.
    const std::int64_t size = sizes_[path];
    if (end <= size) return true;
    if (Used() + (end - size) > quota_) return false;
    sizes_[path] = end;
    Note(path, end);
    return true;
  }
  void Note(const std::string& path, std::int64_t size) {
    for (const char* suffix : {"-wal", ".db"}) {
      const std::string s(suffix);
      if (path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0)
        largest_[s] = std::max(largest_[s], size);
    }
  }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* self = static_cast<QuotaVfs*>(vfs->pAppData);
    File* f = Of(file);
    // SQLite calls xClose on a handle whose pMethods is set, even when the open failed. Leaving it
    // null until the end keeps Close away from a path that was not allocated.
    f->base.pMethods = nullptr;
    const int rc = self->real_->xOpen(self->real_, name, f->Real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    f->owner = self;
    // SQLite opens temporary files without a name; the counter keeps their entries apart.
    f->path = new std::string(name != nullptr ? name : "(temp)" + std::to_string(++self->temps_));
    // The file may exist already, so the bytes it holds count from the start.
    sqlite3_int64 size = 0;
    f->Real()->pMethods->xFileSize(f->Real(), &size);
    self->sizes_[*f->path] = size;
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
  }
  static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    auto* self = static_cast<QuotaVfs*>(vfs->pAppData);
    self->sizes_.erase(name);
    return self->real_->xDelete(self->real_, name, syncDir);
  }

  static int Close(sqlite3_file* file) {
    File* f = Of(file);
    const int rc = f->Real()->pMethods->xClose(f->Real());
    // A named file stays on the disk after closing and keeps its entry until Delete. A temporary
    // one goes with its handle and gives its room back.
    if (f->path->starts_with("(temp)")) f->owner->sizes_.erase(*f->path);
    delete f->path;
    return rc;
  }
  static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    if (!f->owner->Grow(*f->path, offset + amount)) return SQLITE_FULL;
    return f->Real()->pMethods->xWrite(f->Real(), data, amount, offset);
  }
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = Of(file);
    const int rc = f->Real()->pMethods->xTruncate(f->Real(), size);
    // Cutting a file back frees room for the others, but only once the real file has shrunk.
    if (rc == SQLITE_OK) f->owner->sizes_[*f->path] = size;
    return rc;
  }
  static int FileControl(sqlite3_file* file, int op, void* arg) {
    File* f = Of(file);
    // The size hint makes the real file system extend the file without a write.
    if (op == SQLITE_FCNTL_SIZE_HINT &&
        !f->owner->Grow(*f->path, *static_cast<sqlite3_int64*>(arg)))
      return SQLITE_FULL;
    return f->Real()->pMethods->xFileControl(f->Real(), op, arg);
  }

// Defines a method that passes its arguments on to the real handle: Read becomes
// real->pMethods->xRead(real, data, amount, offset). __VA_OPT__ drops the comma when there are no
// further arguments, as for SectorSize. The first parameter must be called file, since the body
// uses that name.
#define RG_FORWARD(name, signature, ...)                             \
  static int name signature {                                        \
    sqlite3_file* real = Of(file)->Real();                           \
    return real->pMethods->x##name(real __VA_OPT__(, ) __VA_ARGS__); \
  }
  RG_FORWARD(Read, (sqlite3_file * file, void* data, int amount, sqlite3_int64 offset), data,
             amount, offset)
  RG_FORWARD(Sync, (sqlite3_file * file, int flags), flags)
  RG_FORWARD(FileSize, (sqlite3_file * file, sqlite3_int64* size), size)
  RG_FORWARD(Lock, (sqlite3_file * file, int level), level)
  RG_FORWARD(Unlock, (sqlite3_file * file, int level), level)
  RG_FORWARD(CheckReservedLock, (sqlite3_file * file, int* out), out)
  RG_FORWARD(SectorSize, (sqlite3_file * file))
  RG_FORWARD(DeviceCharacteristics, (sqlite3_file * file))
  RG_FORWARD(ShmMap, (sqlite3_file * file, int page, int size, int extend, void volatile** out),
             page, size, extend, out)
  RG_FORWARD(ShmLock, (sqlite3_file * file, int offset, int n, int flags), offset, n, flags)
  RG_FORWARD(ShmUnmap, (sqlite3_file * file, int deleteFlag), deleteFlag)
  RG_FORWARD(Fetch, (sqlite3_file * file, sqlite3_int64 offset, int amount, void** out), offset,
             amount, out)
  RG_FORWARD(Unfetch, (sqlite3_file * file, sqlite3_int64 offset, void* page), offset, page)
#undef RG_FORWARD
  static void ShmBarrier(sqlite3_file* file) {
    // Written out because it returns nothing, while the macro makes functions that return int.
    sqlite3_file* real = Of(file)->Real();
    real->pMethods->xShmBarrier(real);
  }

  // The order is that of sqlite3_io_methods. Version 3 tells SQLite that the table goes on past
  // the basic calls to the shared memory ones, which the write-ahead journal uses, and to Fetch
  // and Unfetch.
  static inline const sqlite3_io_methods kMethods = {3,
                                                     &Close,
                                                     &Read,
                                                     &Write,
                                                     &Truncate,
                                                     &Sync,
                                                     &FileSize,
                                                     &Lock,
                                                     &Unlock,
                                                     &CheckReservedLock,
                                                     &FileControl,
                                                     &SectorSize,
                                                     &DeviceCharacteristics,
                                                     &ShmMap,
                                                     &ShmLock,
                                                     &ShmBarrier,
                                                     &ShmUnmap,
                                                     &Fetch,
                                                     &Unfetch};

  std::int64_t quota_;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  // Present size by path, the sum that Used checks against quota_.
  std::map<std::string, std::int64_t> sizes_;
  std::map<std::string, std::int64_t> largest_;
  int temps_ = 0;
};

}  // namespace testing_support

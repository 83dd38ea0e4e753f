/*
 * Answers file calls such as open, read, write, stat, lock and directory listing from a tree kept
 * in vectors. The constructor installs kMemoryCalls with WatchHostCalls, and the functions in that
 * table reach the tree through currentTree, because their arguments carry no object. Tree::Walk
 * turns a path into a node index, and descriptors, holds, directory entries and the current
 * directory all store such indexes, so nodes are appended but never erased. The test helpers work
 * on the same tree directly and throw on failure, while the host calls set errno and return -1.
 */
#include "memory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host_faults.h"
#include "platform/dos/process.h"
#include "platform/dos/host_calls.h"

namespace vantor::testing {

namespace {

constexpr dev_t kDevice = 0x6d656d;  // one device for the whole tree
// Descriptor numbers are this base plus a slot in Tree::descriptors, so slot 2 is handed out as
// 1002 and Tree::Open subtracts the base again.
constexpr int kFirstDescriptor = 1000;  // clear of the process's real ones

struct Node {
  bool directory = false;
  bool linked = true;  // still has a name (an open descriptor may outlive it)
  mode_t permissions = 0644;
  // The root keeps 0, its own index, so ".." at the top stays there.
  int parent = 0;
  std::string bytes;
  std::vector<std::pair<std::string, int>> entries;  // in the order they were made
  timespec modified = {};
  timespec changed = {};
  uid_t owner = geteuid();
};

// A lock or a lease held by another program than the run.
struct Hold {
  // Cleared by Release. The element stays in the vector, so the numbers given out for other holds
  // keep their meaning.
  bool held = false;
  int node = 0;
  bool exclusive = false;
  bool lease = false;
};

struct Descriptor {
  bool open = false;
  int node = 0;
  int flags = 0;
  size_t nextEntry = 0;  // getdents64: entries given so far, "." and ".." included
  short lock = F_UNLCK;  // the whole-file record lock this open file description holds
};

MemoryFiles* current = nullptr;
MemoryFiles::Tree* currentTree = nullptr;

// The parts of a path between its separators, empty ones left out.
std::vector<std::string_view> PartsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  // Each turn moves past one separator, and an empty stretch adds nothing: "/a//b/" gives "a" and
  // "b". The views point into the caller's path and must not outlive it.
  for (size_t i = 0; i < path.size();) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

}  // namespace

struct MemoryFiles::Tree {
  std::vector<Node> nodes;
  std::vector<Descriptor> descriptors;
  std::vector<Hold> holds;
  int cwd = 0;
  timespec lastTime = {};

  Tree() {
    Node root;
    root.directory = true;
    root.permissions = 0755;
    root.modified = root.changed = Now();
    nodes.push_back(root);
  }

  // The wall clock, made strictly increasing so that every change shows.
  timespec Now() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    // This also covers a clock that was set back. With the last time at 5 s and 999999999 ns and a
    // clock no later than that, the result is 6 s and 0 ns.
    if (now.tv_sec < lastTime.tv_sec || (now.tv_sec == lastTime.tv_sec && now.tv_nsec <= lastTime.tv_nsec)) {
      now = lastTime;
      if (++now.tv_nsec == 1000000000) now = {now.tv_sec + 1, 0};
    }
    lastTime = now;
    return now;
  }

  void Touch(int node) { nodes[node].modified = nodes[node].changed = Now(); }

  // Returns -1 for a missing name. Index 0 is a real node, the root, so callers have to test for a
  // negative result.
  int Find(int directory, std::string_view name) const {
    for (const auto& [entry, node] : nodes[directory].entries)
      if (entry == name) return node;
    return -1;
  }

  // The node a path names: 0 or an errno value, as Linux's path walk gives
  // them (ENOENT for a missing part, ENOTDIR for a file used as a directory,
  // EACCES for a directory without search permission).
  int Walk(std::string_view path, int& node) const {
    // `node` is written only on success, so a failed walk leaves the caller's value alone.
    if (path.empty()) return ENOENT;
    int at = path.front() == '/' ? 0 : cwd;
    for (const std::string_view part : PartsOf(path)) {
      if (!nodes[at].directory) return ENOTDIR;
      // Search permission is needed on a directory that is walked through, even by "." or "..",
      // but not on the last node of the path. Only the owner's bit is looked at.
      if ((nodes[at].permissions & S_IXUSR) == 0) return EACCES;
      if (part == ".") continue;
      if (part == "..") {
        at = nodes[at].parent;
        continue;
      }
      if (part.size() > NAME_MAX) return ENAMETOOLONG;
      const int next = Find(at, part);
      if (next < 0) return ENOENT;
      at = next;
    }
    // PartsOf drops a trailing slash, so "file/" would otherwise pass as the file itself.
    if (path.back() == '/' && !nodes[at].directory) return ENOTDIR;
    node = at;
    return 0;
  }

  // The directory that would hold `path`'s last part, and that part.
  int WalkParent(std::string_view path, int& directory, std::string& name) const {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    name.assign(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // "/" has been left with an empty name by now. It and the dot names are no entries that could
    // be made, removed or renamed.
    if (name.empty() || name == "." || name == "..") return EINVAL;
    if (slash == std::string_view::npos) {
      directory = cwd;
      return 0;
    }
    // For "/b" the part before the slash is empty, which Walk would answer with ENOENT, so the
    // root is named outright.
    const std::string_view parent = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    if (int error = Walk(parent, directory)) return error;
    return nodes[directory].directory ? 0 : ENOTDIR;
  }

  // Appends without looking for an entry of the same name; callers use Find first.
  int Make(int directory, const std::string& name, bool isDirectory, mode_t permissions) {
    Node node;
    node.directory = isDirectory;
    node.permissions = permissions;
    node.parent = directory;
    node.modified = node.changed = Now();
    // Growing the vector may move the nodes, so a Node reference taken before this call is stale
    // after it. That is why the directory is passed, and looked up again below, by index.
    nodes.push_back(std::move(node));
    const int id = static_cast<int>(nodes.size() - 1);
    nodes[directory].entries.emplace_back(name, id);
    Touch(directory);
    return id;
  }

  // Takes away the name and leaves the node and its bytes in place, so a descriptor already open
  // on it can still read and write. A name that is not there changes nothing.
  void Unlink(int directory, std::string_view name) {
    auto& entries = nodes[directory].entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == name) {
        // The node is marked before the erase, since the erase invalidates `it`.
        nodes[it->second].linked = false;
        nodes[it->second].changed = Now();
        entries.erase(it);
        Touch(directory);
        return;
      }
  }

  void Fill(int node, struct stat* status) const {
    const Node& n = nodes[node];
    *status = {};
    status->st_dev = kDevice;
    // Index plus one keeps 0 from being used as an inode number. MemoryGetdents64 numbers its
    // entries the same way, so the two agree.
    status->st_ino = static_cast<ino_t>(node + 1);
    status->st_mode = (n.directory ? S_IFDIR : S_IFREG) | n.permissions;
    status->st_nlink = n.linked ? (n.directory ? 2 : 1) : 0;
    status->st_uid = n.owner;
    status->st_gid = getgid();
    status->st_size = static_cast<off_t>(n.directory ? 4096 : n.bytes.size());
    status->st_blksize = 4096;
    // Blocks are units of 512 bytes, rounded up: 513 bytes take 2 and 4096 take 8.
    status->st_blocks = static_cast<blkcnt_t>((status->st_size + 511) / 512);
    // No access time is kept, so the modification time stands in for it.
    status->st_atim = n.modified;
    status->st_mtim = n.modified;
    status->st_ctim = n.changed;
  }

  // Null for a number outside the table or a closed slot, which callers turn into EBADF. The
  // pointer holds only until MemoryOpen grows the vector.
  Descriptor* Open(int fd) {
    const int index = fd - kFirstDescriptor;
    if (index < 0 || index >= static_cast<int>(descriptors.size()) || !descriptors[index].open) return nullptr;
    return &descriptors[index];
  }

  // A lock of this kind by `self` (a descriptor index, or -1 for another
  // program) meets one held by someone else.
  bool LockConflicts(int node, bool exclusive, int self) const {
    for (size_t i = 0; i < descriptors.size(); ++i) {
      const Descriptor& d = descriptors[i];
      // The asking descriptor's own lock is passed over, so it can change from shared to
      // exclusive. A second descriptor of the same file does conflict, even within one program.
      if (!d.open || d.node != node || static_cast<int>(i) == self || d.lock == F_UNLCK) continue;
      if (exclusive || d.lock == F_WRLCK) return true;
    }
    // Two shared locks get along; a conflict needs at least one exclusive side. Leases are left to
    // LeaseConflicts.
    for (const Hold& h : holds)
      if (h.held && !h.lease && h.node == node && (exclusive || h.exclusive)) return true;
    return false;
  }

  // The leases here are read leases, so an open for reading does not disturb them.
  bool LeaseConflicts(int node, int access) const {
    if (access == O_RDONLY) return false;
    for (const Hold& h : holds)
      if (h.held && h.lease && h.node == node) return true;
    return false;
  }

  // Throws for the helpers a test calls: their failure is the test's own.
  int Need(std::string_view path) const {
    int node = 0;
    if (Walk(path, node) != 0) throw std::runtime_error("no such memory file: " + std::string(path));
    return node;
  }
};

namespace {

// Valid only while a MemoryFiles is alive, as currentTree is null otherwise.
MemoryFiles::Tree& T() { return *currentTree; }

int Fail(int error) {
  errno = error;
  return -1;
}

// Opens what is already in the tree; files are made by the test's helpers, so a missing path fails
// with Walk's ENOENT. The checks come before a slot is taken, and a refused open therefore leaves
// no descriptor behind.
int MemoryOpen(const char* path, int flags) {
  MemoryFiles::Tree& tree = T();
  int node = 0;
  if (int error = tree.Walk(path, node)) return Fail(error);
  const Node& n = tree.nodes[node];
  const int access = flags & O_ACCMODE;
  if ((flags & O_DIRECTORY) != 0 && !n.directory) return Fail(ENOTDIR);
  if (n.directory && access != O_RDONLY) return Fail(EISDIR);
  if ((access == O_RDONLY || access == O_RDWR) && (n.permissions & S_IRUSR) == 0) return Fail(EACCES);
  if ((access == O_WRONLY || access == O_RDWR) && (n.permissions & S_IWUSR) == 0) return Fail(EACCES);
  if (tree.LeaseConflicts(node, access)) {
    // The holder is asked to give the lease up; an open that may not wait
    // is turned away, and one that would wait cannot here.
    return Fail((flags & O_NONBLOCK) != 0 ? EWOULDBLOCK : EDEADLK);
  }
  // The lowest free slot is used again, as POSIX asks of open: with 1000 and 1001 open, closing
  // 1000 makes the next open return 1000.
  size_t slot = 0;
  while (slot < tree.descriptors.size() && tree.descriptors[slot].open) ++slot;
  if (slot == tree.descriptors.size()) tree.descriptors.emplace_back();
  // The flags removed matter only to the open itself and are not reported by F_GETFL. The lock
  // starts as F_UNLCK by its default.
  tree.descriptors[slot] = Descriptor{true, node, flags & ~(O_CLOEXEC | O_NOCTTY | O_DIRECTORY), 0};
  return kFirstDescriptor + static_cast<int>(slot);
}

// Resetting the slot frees its number and drops the lock it held, as the last close of an open
// file description does.
int MemoryClose(int fd) {
  Descriptor* d = T().Open(fd);
  if (d == nullptr) return Fail(EBADF);
  *d = Descriptor{};
  return 0;
}

ssize_t MemoryPread(int fd, void* buffer, size_t size, off_t at) {
  MemoryFiles::Tree& tree = T();
  Descriptor* d = tree.Open(fd);
  if (d == nullptr || (d->flags & O_ACCMODE) == O_WRONLY) return Fail(EBADF);
  if (at < 0) return Fail(EINVAL);
  const Node& n = tree.nodes[d->node];
  if (n.directory) return Fail(EISDIR);
  // This must come before the subtraction below, which would wrap around for an offset past the
  // end. Reading at the end gives 0.
  if (static_cast<size_t>(at) >= n.bytes.size()) return 0;
  // A read across the end is cut short: 5 bytes asked at offset 8 of a 10-byte file give 2.
  const size_t count = std::min(size, n.bytes.size() - static_cast<size_t>(at));
  std::memcpy(buffer, n.bytes.data() + at, count);
  return static_cast<ssize_t>(count);
}

// A directory needs no check here, because MemoryOpen gives one only for reading and the access
// test then refuses the write.
ssize_t MemoryPwrite(int fd, const void* buffer, size_t size, off_t at) {
  MemoryFiles::Tree& tree = T();
  Descriptor* d = tree.Open(fd);
  if (d == nullptr || (d->flags & O_ACCMODE) == O_RDONLY) return Fail(EBADF);
  if (at < 0) return Fail(EINVAL);
  Node& n = tree.nodes[d->node];
  const size_t end = static_cast<size_t>(at) + size;
  // A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte file make it 7
  // long, with bytes 3 and 4 zero.
  if (end > n.bytes.size()) n.bytes.resize(end, '\0');
  std::memcpy(n.bytes.data() + at, buffer, size);
  tree.Touch(d->node);
  return static_cast<ssize_t>(size);
}

int MemoryFstat(int fd, struct stat* status) {
  MemoryFiles::Tree& tree = T();
  Descriptor* d = tree.Open(fd);
  if (d == nullptr) return Fail(EBADF);
  tree.Fill(d->node, status);
  return 0;
}

int MemoryStat(const char* path, struct stat* status) {
  MemoryFiles::Tree& tree = T();
  int node = 0;
  if (int error = tree.Walk(path, node)) return Fail(error);
  tree.Fill(node, status);
  return 0;
}

int MemoryFutimens(int fd, const timespec times[2]) {
  MemoryFiles::Tree& tree = T();
  Descriptor* d = tree.Open(fd);
  if (d == nullptr) return Fail(EBADF);
  Node& n = tree.nodes[d->node];
  const timespec now = tree.Now();
  // Only times[1], the modification time, is used. A null `times` means the present, as UTIME_NOW
  // does, and neither counts as an explicit time that needs ownership.
  const bool explicitTime = times != nullptr && times[1].tv_nsec != UTIME_NOW && times[1].tv_nsec != UTIME_OMIT;
  if (explicitTime && n.owner != geteuid()) return Fail(EPERM);  // only the owner sets a time
  if (times == nullptr || times[1].tv_nsec == UTIME_NOW) {
    n.modified = now;
  } else if (times[1].tv_nsec != UTIME_OMIT) {
    // The range is tested after the two special values, as both lie outside the range of
    // nanoseconds.
    if (times[1].tv_nsec < 0 || times[1].tv_nsec > 999999999) return Fail(EINVAL);
    n.modified = times[1];
  }
  n.changed = now;
  return 0;
}

int MemoryFcntl(int fd, int command, int argument) {
  Descriptor* d = T().Open(fd);
  if (d == nullptr) return Fail(EBADF);
  constexpr int kSettable = O_APPEND | O_NONBLOCK;
  if (command == F_GETFL) return d->flags;
  if (command != F_SETFL) return Fail(EINVAL);
  // The access mode survives whatever is passed: F_SETFL with 0 on an O_RDWR | O_NONBLOCK
  // descriptor leaves O_RDWR.
  d->flags = (d->flags & ~kSettable) | (argument & kSettable);
  return 0;
}

// Packs as many records as fit and keeps its place in the descriptor's nextEntry, so repeated
// calls go through the directory once and then return 0.
ssize_t MemoryGetdents64(int fd, void* buffer, size_t size) {
  MemoryFiles::Tree& tree = T();
  Descriptor* d = tree.Open(fd);
  if (d == nullptr) return Fail(EBADF);
  const Node& n = tree.nodes[d->node];
  if (!n.directory) return Fail(ENOTDIR);
  auto* out = static_cast<char*>(buffer);
  size_t used = 0;
  for (;; ++d->nextEntry) {
    std::string_view name;
    int node = 0;
    if (d->nextEntry == 0) {
      name = ".", node = d->node;
    } else if (d->nextEntry == 1) {
      name = "..", node = n.parent;
    } else if (d->nextEntry - 2 < n.entries.size()) {
      name = n.entries[d->nextEntry - 2].first;
      node = n.entries[d->nextEntry - 2].second;
    } else {
      break;
    }
    // Records are rounded up to 8 bytes so that the next header is aligned. With the name at
    // offset 19, as on 64-bit Linux, "a" needs 21 bytes and takes 24.
    const size_t length = (offsetof(dirent64, d_name) + name.size() + 1 + 7) & ~size_t{7};
    if (used + length > size) {
      if (used == 0) return Fail(EINVAL);  // not even one entry fits
      // Leaving the loop skips the increment, so the entry that did not fit comes first in the
      // next call.
      break;
    }
    dirent64 entry = {};
    entry.d_ino = static_cast<ino64_t>(node + 1);
    entry.d_off = static_cast<off64_t>(d->nextEntry + 1);
    entry.d_reclen = static_cast<unsigned short>(length);
    entry.d_type = tree.nodes[node].directory ? DT_DIR : DT_REG;
    // The zeros supply the name's terminator and the padding.
    std::memset(out + used, 0, length);
    // Only the header is copied from `entry`; the whole struct has room for the longest name and
    // would run past this record.
    std::memcpy(out + used, &entry, offsetof(dirent64, d_name));
    std::memcpy(out + used + offsetof(dirent64, d_name), name.data(), name.size());
    used += length;
  }
  return static_cast<ssize_t>(used);
}

int MemoryLock(int fd, int command, struct flock* region) {
  MemoryFiles::Tree& tree = T();
  Descriptor* d = tree.Open(fd);
  if (d == nullptr) return Fail(EBADF);
  if (region->l_pid != 0) return Fail(EINVAL);  // open file description locks ask for 0
  const int self = fd - kFirstDescriptor;
  const bool exclusive = region->l_type == F_WRLCK;
  if (command == F_OFD_GETLK) {
    // A caller learns the answer from l_type: F_UNLCK means the lock could be had, and anything
    // else that someone is in the way.
    if (region->l_type != F_UNLCK && tree.LockConflicts(d->node, exclusive, self)) region->l_pid = -1;
    else region->l_type = F_UNLCK;
    return 0;
  }
  if (command != F_OFD_SETLK && command != F_OFD_SETLKW) return Fail(EINVAL);
  const int access = d->flags & O_ACCMODE;
  // As on Linux, a write lock needs a descriptor open for writing, and a read lock one open for
  // reading.
  if ((region->l_type == F_WRLCK && access == O_RDONLY) || (region->l_type == F_RDLCK && access == O_WRONLY))
    return Fail(EBADF);
  if (region->l_type != F_UNLCK && tree.LockConflicts(d->node, exclusive, self)) {
    return Fail(command == F_OFD_SETLK ? EAGAIN : EDEADLK);  // a wait cannot end here
  }
  // There is one lock for each descriptor, so a new one replaces the old and F_UNLCK simply clears
  // it.
  d->lock = region->l_type;
  return 0;
}

// There is no disk to flush to, so only the descriptor is checked.
int MemoryFdatasync(int fd) { return T().Open(fd) == nullptr ? Fail(EBADF) : 0; }

// The entries are matched to the table's members by position, so their order must follow
// HostCallTable.
constexpr HostCallTable kMemoryCalls = {
    MemoryOpen,   MemoryClose,      MemoryPread, MemoryPwrite, MemoryFstat,    MemoryStat,
    MemoryFutimens, MemoryFcntl,    MemoryGetdents64, MemoryLock, MemoryFdatasync,
};

}  // namespace

MemoryFiles::MemoryFiles() : tree_(std::make_unique<Tree>()) {
  // Thrown before any global is changed. The destructor does not run for a half-built object, so
  // the instance already in place stays in use.
  if (current != nullptr) throw std::logic_error("one MemoryFiles at a time");
  current = this;
  currentTree = tree_.get();
  WatchHostCalls(kMemoryCalls);
}

MemoryFiles::~MemoryFiles() {
  // This has to come first, while the memory calls and the tree are still in place; later, a close
  // of such a descriptor would go to the real file system.
  ResetDosServices();  // a descriptor a look-up kept is one of this tree's
  WatchHostCalls(PosixHostCalls());
  current = nullptr;
  currentTree = nullptr;
}

MemoryFiles* CurrentMemoryFiles() { return current; }

// Existing directories are accepted and missing ones made, without looking at permission bits.
// `at` is an index because Make may move the nodes.
void MemoryFiles::MakeDirectories(const std::string& path) {
  int at = path.empty() || path.front() != '/' ? tree_->cwd : 0;
  for (const std::string_view view : PartsOf(path)) {
    const std::string part(view);
    if (part == ".") continue;
    if (part == "..") {
      at = tree_->nodes[at].parent;
      continue;
    }
    int next = tree_->Find(at, part);
    if (next < 0) next = tree_->Make(at, part, true, 0755);
    if (!tree_->nodes[next].directory) throw std::runtime_error("a file is in the way: " + path);
    at = next;
  }
}

// `permissions` counts only for a new file; an existing one keeps its own, and its write bit and
// locks do not stop the test from replacing its bytes.
void MemoryFiles::WriteFile(const std::string& path, std::string_view bytes, mode_t permissions) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
  int directory = 0;
  std::string name;
  if (tree_->WalkParent(path, directory, name) != 0) throw std::runtime_error("cannot write " + path);
  int node = tree_->Find(directory, name);
  if (node >= 0 && tree_->nodes[node].directory) throw std::runtime_error("a directory: " + path);
  if (node < 0) node = tree_->Make(directory, name, false, permissions);
  tree_->nodes[node].bytes.assign(bytes);
  tree_->Touch(node);
}

std::string MemoryFiles::ReadFile(const std::string& path) const {
  const int node = tree_->Need(path);
  if (tree_->nodes[node].directory) throw std::runtime_error("a directory: " + path);
  return tree_->nodes[node].bytes;
}

// Any failure of the walk counts as absent, including a directory on the way that may not be
// searched.
bool MemoryFiles::Exists(const std::string& path) const {
  int node = 0;
  return tree_->Walk(path, node) == 0;
}

// A descriptor open on the file goes on working, and MemoryFstat then reports a link count of 0.
void MemoryFiles::Remove(const std::string& path) {
  int directory = 0;
  std::string name;
  if (tree_->WalkParent(path, directory, name) != 0 || tree_->Find(directory, name) < 0)
    throw std::runtime_error("nothing to remove: " + path);
  tree_->Unlink(directory, name);
}

void MemoryFiles::Rename(const std::string& from, const std::string& to) {
  int fromDirectory = 0, toDirectory = 0;
  std::string fromName, toName;
  if (tree_->WalkParent(from, fromDirectory, fromName) != 0 ||
      tree_->WalkParent(to, toDirectory, toName) != 0)
    throw std::runtime_error("cannot rename " + from + " to " + to);
  const int node = tree_->Find(fromDirectory, fromName);
  // The source is checked before the target is unlinked, so a missing source leaves the tree as it
  // was.
  if (node < 0) throw std::runtime_error("nothing to rename: " + from);
  // The replaced node loses only its name: a descriptor open on it still sees the old bytes, not
  // those of the renamed file.
  if (tree_->Find(toDirectory, toName) >= 0) tree_->Unlink(toDirectory, toName);
  auto& entries = tree_->nodes[fromDirectory].entries;
  entries.erase(std::find(entries.begin(), entries.end(), std::make_pair(fromName, node)));
  tree_->Touch(fromDirectory);
  tree_->nodes[toDirectory].entries.emplace_back(toName, node);
  // ".." and CurrentDirectory go by this index, so a moved directory has to point to its new
  // parent.
  tree_->nodes[node].parent = toDirectory;
  tree_->nodes[node].changed = tree_->Now();
  tree_->Touch(toDirectory);
}

void MemoryFiles::SetPermissions(const std::string& path, mode_t permissions) {
  Node& node = tree_->nodes[tree_->Need(path)];
  // Only permission bits are stored; Fill adds the file type. As with chmod, the change time moves
  // and the modification time does not.
  node.permissions = permissions & 07777;
  node.changed = tree_->Now();
}

void MemoryFiles::Resize(const std::string& path, size_t size) {
  const int node = tree_->Need(path);
  tree_->nodes[node].bytes.resize(size, '\0');
  tree_->Touch(node);
}

// Sets the time whoever owns the file, unlike MemoryFutimens, and stamps the change time with the
// present.
void MemoryFiles::SetModified(const std::string& path, timespec time) {
  Node& node = tree_->nodes[tree_->Need(path)];
  node.modified = time;
  node.changed = tree_->Now();
}

// The tree's lastTime is untouched, so later changes still get times after those given out before.
void MemoryFiles::Age(const std::string& path, time_t seconds) {
  Node& node = tree_->nodes[tree_->Need(path)];
  node.modified.tv_sec -= seconds;
  node.changed.tv_sec -= seconds;
}

timespec MemoryFiles::Modified(const std::string& path) const {
  return tree_->nodes[tree_->Need(path)].modified;
}

void MemoryFiles::ChangeDirectory(const std::string& path) {
  const int node = tree_->Need(path);
  if (!tree_->nodes[node].directory) throw std::runtime_error("not a directory: " + path);
  tree_->cwd = node;
}

std::string MemoryFiles::CurrentDirectory() const {
  std::string path;
  // Builds the path from its end upwards: for /a/b it is first "/b", then "/a/b", and the root
  // ends the loop. A node does not know its own name, so the parent's entries are searched for its
  // index.
  for (int at = tree_->cwd; at != 0; at = tree_->nodes[at].parent) {
    const Node& parent = tree_->nodes[tree_->nodes[at].parent];
    for (const auto& [name, node] : parent.entries)
      if (node == at) path = "/" + name + path;
  }
  return path.empty() ? "/" : path;
}

void MemoryFiles::SetOwner(const std::string& path, uid_t owner) {
  tree_->nodes[tree_->Need(path)].owner = owner;
}

int MemoryFiles::HoldLock(const std::string& path, bool exclusive) {
  const int node = tree_->Need(path);
  // -1 matches no descriptor, so every lock of the run counts as someone else's.
  if (tree_->LockConflicts(node, exclusive, -1)) throw std::runtime_error("locked already: " + path);
  tree_->holds.push_back(Hold{true, node, exclusive, false});
  return static_cast<int>(tree_->holds.size() - 1);
}

int MemoryFiles::HoldReadLease(const std::string& path) {
  tree_->holds.push_back(Hold{true, tree_->Need(path), false, true});
  return static_cast<int>(tree_->holds.size() - 1);
}

// at() throws std::out_of_range for a number never given out; a negative one becomes a huge index
// and throws too.
void MemoryFiles::Release(int hold) { tree_->holds.at(static_cast<size_t>(hold)).held = false; }

bool MemoryFiles::LockedByRun(const std::string& path) const {
  const int node = tree_->Need(path);
  for (const Descriptor& d : tree_->descriptors)
    if (d.open && d.node == node && d.lock != F_UNLCK) return true;
  return false;
}

int MemoryFiles::OpenDescriptors() const {
  return static_cast<int>(std::count_if(tree_->descriptors.begin(), tree_->descriptors.end(),
                                        [](const Descriptor& d) { return d.open; }));
}

}  // namespace vantor::testing

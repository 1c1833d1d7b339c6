/*
 * Fills a folder with a synthetic file tree of a named shape, so that scans can be measured on a
 * known amount of work. generateTree refuses a folder that has content, lets one generator create
 * the upper folders and queue the rest as jobs, and then runs those jobs on several threads. The
 * jobs share one Writer, which keeps the first failure and turns later calls into no-ops. Jobs
 * finish in no fixed order, so whatever a job relies on must exist before it is queued or be made
 * by the job itself. generateProjects stands apart: it writes plain npm projects on the calling
 * thread and stops at the first error.
 */
#include "treegenerator.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarnel::bench {

namespace {

// The first failure stops every thread; the generator is a tool, so one
// message naming the path is all the caller needs.
class Writer {
public:
    // Relaxed order is enough because the flag only tells threads to stop early; the message
    // itself is read under the mutex. A thread that sees the flag late merely makes a few more
    // entries.
    bool failed() const { return m_failed.load(std::memory_order_relaxed); }
    QString failure() const
    {
        // fail() writes the message under the same mutex, so a reader gets either the empty string
        // or the whole text.
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }

    void folder(const std::string &path)
    {
        if (failed())
            return;
        // Makes one level only, so callers create parents first. An existing folder is accepted
        // because generateTree has already made the root by the time a generator asks for it.
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            fail("mkdir", path);
    }

    // Every parent must exist.
    void file(const std::string &path, size_t size)
    {
        // One buffer shared by all threads and never changed after it is built. Every file is cut
        // from it, so files hold only the letter x and a shape consists of names, sizes and links,
        // not of real content.
        static const std::string contents(8192, 'x');
        if (failed())
            return;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return fail("open", path);
        // The buffer is also the upper limit: the 9,000 bytes asked for Cargo.lock become 8,192,
        // while 400 stay 400.
        size = std::min(size, contents.size());
        // Writing fewer bytes than asked counts as a failure. A size of 0 skips the call and
        // leaves an empty file.
        if (size > 0 && ::write(fd, contents.data(), size) != static_cast<ssize_t>(size)) {
            ::close(fd);
            return fail("write", path);
        }
        ::close(fd);
    }

    void hardLink(const std::string &existing, const std::string &path)
    {
        if (failed())
            return;
        // The existing file must already be there and on the same file system. Unlike folder(), a
        // name that is already taken is a failure.
        if (::link(existing.c_str(), path.c_str()) != 0)
            fail("link", path);
    }

    void symlink(const std::string &target, const std::string &path)
    {
        if (failed())
            return;
        // The target is stored as given and is not looked up, so it may be relative to the link's
        // folder and may name something made later or not at all.
        if (::symlink(target.c_str(), path.c_str()) != 0)
            fail("symlink", path);
    }

private:
    void fail(const char *what, const std::string &path)
    {
        // Copied before anything else, because locking or building the message could change errno.
        const int error = errno;
        const std::lock_guard lock(m_mutex);
        // The exchange lets only the first caller past, so later failures, often just results of
        // the first, do not replace its message.
        if (m_failed.exchange(true))
            return;
        m_failure = QStringLiteral("%1 %2: %3")
                        .arg(QString::fromLatin1(what), QString::fromStdString(path),
                             QString::fromLocal8Bit(std::strerror(error)));
    }

    // Mutable so that the const failure() can lock it.
    mutable std::mutex m_mutex;
    std::atomic<bool> m_failed{false};
    // Guarded by m_mutex; empty until the first failure and not changed after it.
    QString m_failure;
};

// Runs the jobs on all cores; each job writes a disjoint part of the tree.
void runJobs(std::vector<std::function<void()>> &jobs)
{
    // Hands out job indexes: each increment gives one thread one index, so no job runs twice.
    // Every thread stops at its first index past the end. The list must not grow while the threads
    // run.
    std::atomic<size_t> next{0};
    // hardware_concurrency() may return 0 when the count is unknown, and then two threads are
    // used.
    const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            for (size_t index = next++; index < jobs.size(); index = next++)
                jobs[index]();
        });
    }
    // The threads use next and jobs by reference, so they must all end before this function
    // returns. Callers can also rely on the whole tree being written by then.
    for (std::thread &thread : threads)
        thread.join();
}

// Pads with zeros to at least width digits: ("f", 7) gives f007. Longer numbers are not cut, so
// ("", 148, 2) gives 148. The result has to fit the 64-byte buffer.
std::string numbered(const char *prefix, int number, int width = 3)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%0*d", prefix, width, number);
    return buffer;
}

// A size from 1 to 3,000 that depends on the seed alone, so a tree has the same sizes every time.
// Seed 1 gives 1 + 1,919 = 1,920 and seed 2 gives 839. The product is an int, so seeds must be
// non-negative and stay below about 271,000.
size_t smallSize(int seed)
{
    return 1 + static_cast<size_t>((seed * 7919) % 3000);
}

// --- deep and wide ---------------------------------------------------------------

void deepFolder(Writer &w, const std::string &path, int level)
{
    // Makes its own folder first, so a job can start a subtree as long as the parent exists.
    w.folder(path);
    for (int i = 0; i < 100; ++i)
        w.file(path + "/" + numbered("f", i), smallSize(level * 100 + i));
    // Levels run from 0 to 11. A subtree that starts at level 3 has 511 folders; eight of them and
    // the seven folders above make 4,095 folders with 409,500 files.
    if (level + 1 < 12) {
        deepFolder(w, path + "/d0", level + 1);
        deepFolder(w, path + "/d1", level + 1);
    }
}

void generateDeep(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    // The top three levels first, then the eight subtrees below in parallel.
    std::function<void(const std::string &, int)> top = [&](const std::string &path, int level) {
        // Same names and seeds as deepFolder, so the upper levels look no different from those the
        // jobs write.
        w.folder(path);
        for (int i = 0; i < 100; ++i)
            w.file(path + "/" + numbered("f", i), smallSize(level * 100 + i));
        // Level 2 has four folders with two children each, which gives the eight jobs. The
        // children are not created here; deepFolder does that.
        if (level == 2) {
            for (const char *child : {"/d0", "/d1"}) {
                const std::string childPath = path + child;
                // The path is captured by value because childPath is gone long before the job
                // runs; the writer outlives the jobs and is captured by reference.
                jobs.push_back([&w, childPath] { deepFolder(w, childPath, 3); });
            }
            return;
        }
        top(path + "/d0", level + 1);
        top(path + "/d1", level + 1);
    };
    // Runs at once on the calling thread, so the parents of all eight subtrees exist before any
    // job starts.
    top(root, 0);
}

void generateWide(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    // One job per folder: 500 folders of 500 files make 250,000 files in jobs of equal size.
    for (int d = 0; d < 500; ++d) {
        jobs.push_back([&w, root, d] {
            const std::string folder = root + "/" + numbered("w", d);
            w.folder(folder);
            for (int i = 0; i < 500; ++i)
                w.file(folder + "/" + numbered("f", i), smallSize(d + i));
        });
    }
}

// --- the shapes a cancelled scan must end quickly on ----------------------------

constexpr int cancelShapeFolders = 200'000;
// 200,000 folders split into 40 jobs, enough to keep many cores busy without one queued function
// per folder.
constexpr int foldersPerJob = 5000;

// `count` empty sub-folders in one folder, made by several threads.
void manyFolders(Writer &w, const std::string &folder, int count, std::vector<std::function<void()>> &jobs)
{
    // The parent folder must exist before the jobs run. Each job takes one range and the last is
    // cut at count: with 12,000 folders the third job makes 10,000 to 11,999.
    for (int first = 0; first < count; first += foldersPerJob) {
        jobs.push_back([&w, folder, first, count] {
            for (int i = first; i < std::min(first + foldersPerJob, count); ++i)
                w.folder(folder + "/" + numbered("d", i, 6));
        });
    }
}

// 200,000 sub-folders straight below the root: discovery lists them all.
void generateWideFolders(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    manyFolders(w, root, cancelShapeFolders, jobs);
}

// One project whose node_modules holds 200,000 sub-folders: the measurer
// and the size cache's stamp list them.
void generateWideArtefact(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    w.folder(root + "/app");
    w.file(root + "/app/package.json", 20);
    // Created here and not in a job, because every job that manyFolders queues writes straight
    // into it.
    w.folder(root + "/app/node_modules");
    manyFolders(w, root + "/app/node_modules", cancelShapeFolders, jobs);
}

// One project whose node_modules holds 200 chains of 1,000 folders each.
void generateDeepArtefact(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    w.folder(root + "/app");
    w.file(root + "/app/package.json", 20);
    const std::string modules = root + "/app/node_modules";
    w.folder(modules);
    // 200,000 / 1,000 = 200 chains, one job each, since a chain can only be made from the top
    // down.
    for (int chain = 0; chain < cancelShapeFolders / 1000; ++chain) {
        jobs.push_back([&w, modules, chain] {
            std::string folder = modules + "/" + numbered("c", chain);
            w.folder(folder);
            // Made relative to the folder above, so no path grows past PATH_MAX.
            int parent = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // Starts at 1 because the chain's own folder is the first of the 1,000; the loop adds
            // up to 999 below it.
            for (int level = 1; level < 1000 && parent >= 0; ++level) {
                if (::mkdirat(parent, "d", 0755) != 0 && errno != EEXIST)
                    break;
                // The child is opened through its parent's descriptor before the parent is closed,
                // so a job holds at most two descriptors. A failed open leaves -1, which ends the
                // loop and skips the close after it.
                const int child = ::openat(parent, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::close(parent);
                parent = child;
            }
            if (parent >= 0)
                ::close(parent);
        });
    }
}

// A home whose Xcode DerivedData holds 200,000 builds, and a small root to
// scan beside it: the developer locations list them.
void generateWideLocations(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    w.folder(root + "/code");
    w.folder(root + "/home");
    std::string folder = root + "/home";
    // folder() makes a single level, so the path grows by one part at a time. After the loop it
    // names DerivedData, where the builds go.
    for (const char *part : {"Library", "Developer", "Xcode", "DerivedData"}) {
        folder += "/";
        folder += part;
        w.folder(folder);
    }
    manyFolders(w, folder, cancelShapeFolders, jobs);
}

// --- npm -------------------------------------------------------------------------

void gitFolder(Writer &w, const std::string &project);

// 1,000 small npm projects side by side, node_modules the only artefact in
// each: about 361,000 files, the shape of a disk with many JavaScript
// checkouts, where a scan hands the engine a thousand separate folders. Each
// has package.json, a lockfile, a small .git, 20 source files and a
// node_modules of 30 packages with 11 files each.
void generateNpm(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    for (int p = 0; p < 1000; ++p) {
        // One job writes a whole project: 2 manifest files, 9 files in .git, 20 sources and 30 x
        // 11 = 330 package files, 361 in all.
        jobs.push_back([&w, root, p] {
            const std::string project = root + "/" + numbered("app", p, 4);
            w.folder(project);
            w.file(project + "/package.json", 400);
            w.file(project + "/package-lock.json", 6000);
            gitFolder(w, project);
            w.folder(project + "/src");
            for (int i = 0; i < 20; ++i)
                w.file(project + "/src/" + numbered("module", i) + ".js", smallSize(p + i));
            const std::string modules = project + "/node_modules";
            w.folder(modules);
            for (int k = 0; k < 30; ++k) {
                const std::string package = modules + "/" + numbered("pkg", k);
                w.folder(package);
                w.file(package + "/package.json", 300);
                // With 30 packages per project, a factor of 31 keeps the seeds of different
                // projects apart.
                w.file(package + "/index.js", smallSize(p * 31 + k));
                w.folder(package + "/lib");
                for (int f = 0; f < 9; ++f)
                    w.file(package + "/lib/" + numbered("part", f) + ".js", smallSize(p + k + f));
            }
        });
    }
}

// --- devtree ---------------------------------------------------------------------

constexpr int storePackages = 240;
// The store holds 240 x 40 = 9,600 files. packageFilePath spreads the indexes 0 to 39 over a
// package's folders, so a new count changes that split too.
constexpr int filesPerPackage = 40;
// Each group holds 38 artefact folders.
constexpr int devGroups = 132;       // about 5,000 artefacts, more than the size cache keeps
// 79 x 38 = 3,002 artefacts, against 132 x 38 = 5,016 for the larger tree.
constexpr int devGroupsFitting = 79; // about 3,000, inside the size cache's 4,096 entries

std::string packageName(int index)
{
    return numbered("pkg-", index);
}

// A content-addressed store shared by every pnpm project, as pnpm keeps it.
std::string storeFile(const std::string &root, int package, int file)
{
    // Package 5, file 3 becomes files/05/p005-f003. generateStore makes the buckets with the same
    // numbering, so both must change together. With 240 packages each one has a bucket to itself
    // and the last 16 stay empty.
    return root + "/.pnpm-store/v3/files/" + numbered("", package % 256, 2) + "/" + numbered("p", package) + "-"
           + numbered("f", file);
}

// Splits a package's 40 files into 4 at its top, 16 in lib, 12 in lib/internal and 8 in types. The
// index stays in the name, so no two collide; file 25 is lib/internal/m025.js. The caller must
// have made these folders.
std::string packageFilePath(int file)
{
    // Packages keep their files a few folders down, which is what makes
    // node_modules deep.
    if (file < 4)
        return file == 0 ? "package.json" : numbered("file", file) + ".js";
    if (file < 20)
        return "lib/" + numbered("m", file) + ".js";
    if (file < 32)
        return "lib/internal/" + numbered("m", file) + ".js";
    return "types/" + numbered("t", file) + ".d.ts";
}

void generateStore(Writer &w, const std::string &root)
{
    w.folder(root + "/.pnpm-store");
    w.folder(root + "/.pnpm-store/v3");
    w.folder(root + "/.pnpm-store/v3/files");
    // All 256 buckets are made first, because file() does not create a missing parent.
    for (int bucket = 0; bucket < 256; ++bucket)
        w.folder(root + "/.pnpm-store/v3/files/" + numbered("", bucket, 2));
    for (int p = 0; p < storePackages; ++p)
        for (int f = 0; f < filesPerPackage; ++f)
            w.file(storeFile(root, p, f), smallSize(p * filesPerPackage + f));
}

// node_modules as pnpm lays it out: every package's files hard-linked from the
// store under .pnpm/<name>@<version>/node_modules/<name>, and a symbolic link
// per direct dependency at the top.
void pnpmNodeModules(Writer &w, const std::string &devRoot, const std::string &project, std::mt19937 &random,
                     int packageCount)
{
    const std::string modules = project + "/node_modules";
    w.folder(modules);
    w.folder(modules + "/.pnpm");
    w.folder(modules + "/.bin");
    w.file(modules + "/.modules.yaml", 300);
    // Shuffling all indexes and keeping the first packageCount gives distinct packages. The count
    // must not exceed storePackages: resize would then add zeros, and package 0 would be linked a
    // second time under names already taken.
    std::vector<int> chosen(storePackages);
    for (int i = 0; i < storePackages; ++i)
        chosen[i] = i;
    std::shuffle(chosen.begin(), chosen.end(), random);
    chosen.resize(static_cast<size_t>(packageCount));
    for (int package : chosen) {
        const std::string name = packageName(package);
        const std::string versioned = modules + "/.pnpm/" + name + "@1.0." + std::to_string(package % 7);
        const std::string inner = versioned + "/node_modules/" + name;
        w.folder(versioned);
        w.folder(versioned + "/node_modules");
        w.folder(inner);
        w.folder(inner + "/lib");
        w.folder(inner + "/lib/internal");
        w.folder(inner + "/types");
        // The links add names but no file data: all projects that chose a package share the
        // store's copy. The store must therefore be complete before this runs.
        for (int f = 0; f < filesPerPackage; ++f)
            w.hardLink(storeFile(devRoot, package, f), inner + "/" + packageFilePath(f));
        // The target starts at .pnpm because a relative link is resolved from the folder that
        // holds it, here node_modules.
        w.symlink(".pnpm/" + name + "@1.0." + std::to_string(package % 7) + "/node_modules/" + name,
                  modules + "/" + name);
        // Every fifth package also gets a command link. Its target goes up from .bin and through
        // the package link just made; file001.js is the name packageFilePath gives file 1.
        if (package % 5 == 0)
            w.symlink("../" + name + "/file001.js", modules + "/.bin/" + name);
    }
}

void gitFolder(Writer &w, const std::string &project)
{
    const std::string git = project + "/.git";
    w.folder(git);
    w.file(git + "/HEAD", 23);
    w.file(git + "/config", 200);
    w.folder(git + "/objects");
    for (int i = 0; i < 6; ++i) {
        // The multiplier spreads the six folders out as 00, 37, 74, 111, 148 and 185, so each
        // object has its own.
        const std::string objects = git + "/objects/" + numbered("", i * 37 % 256, 2);
        w.folder(objects);
        // Three letters and 38 digits, 41 characters, which still fits the buffer in numbered().
        w.file(objects + "/" + numbered("obj", i, 38), 500);
    }
    w.folder(git + "/refs");
    w.folder(git + "/refs/heads");
    w.file(git + "/refs/heads/main", 41);
}

// A folder of `count` files named after `stem`, for build outputs.
void fileRun(Writer &w, const std::string &folder, const char *stem, int count, int seed)
{
    // Only the last folder is made here, so the caller creates everything above it. The number
    // follows the whole stem: bundle gives bundle000.
    w.folder(folder);
    for (int i = 0; i < count; ++i)
        w.file(folder + "/" + numbered(stem, i), smallSize(seed + i));
}

// Writes one web project: sources first, then node_modules and the build outputs beside it. It
// draws from the group's random generator through pnpmNodeModules, so what it draws also decides
// what a later user of that generator gets.
void nodeProject(Writer &w, const std::string &devRoot, const std::string &project, std::mt19937 &random)
{
    w.folder(project);
    gitFolder(w, project);
    w.file(project + "/package.json", 900);
    w.file(project + "/pnpm-lock.yaml", 4000);
    w.file(project + "/README.md", 700);
    w.folder(project + "/src");
    w.file(project + "/src/index.ts", 400);
    w.folder(project + "/src/app");
    w.file(project + "/src/app/page.tsx", 800);
    w.file(project + "/src/app/layout.tsx", 600);
    w.folder(project + "/src/components");
    for (int i = 0; i < 8; ++i)
        w.file(project + "/src/components/" + numbered("Component", i) + ".tsx", 900);
    w.folder(project + "/public");
    w.file(project + "/public/logo.svg", 1500);

    // 90 of the 240 store packages, which makes 90 x 40 = 3,600 hard links.
    pnpmNodeModules(w, devRoot, project, random, 90);

    const std::string next = project + "/.next";
    w.folder(next);
    w.folder(next + "/cache");
    w.folder(next + "/cache/webpack");
    // fileRun makes the folder it fills, so the folder() calls stop one level above it. The last
    // argument only shifts the sizes, so that the runs differ from each other.
    fileRun(w, next + "/cache/webpack/client-development", "pack", 60, 1);
    fileRun(w, next + "/cache/webpack/server-development", "pack", 60, 2);
    w.folder(next + "/server");
    fileRun(w, next + "/server/app", "route", 40, 3);
    w.folder(next + "/static");
    fileRun(w, next + "/static/chunks", "chunk", 80, 4);
    w.file(next + "/build-manifest.json", 2000);

    const std::string turbo = project + "/.turbo";
    w.folder(turbo);
    fileRun(w, turbo + "/cookies", "cookie", 20, 5);
    w.folder(turbo + "/cache");
    fileRun(w, turbo + "/cache/objects", "blob", 60, 6);

    const std::string coverage = project + "/coverage";
    w.folder(coverage);
    w.file(coverage + "/lcov.info", 3000);
    w.folder(coverage + "/lcov-report");
    fileRun(w, coverage + "/lcov-report/src", "page", 40, 7);

    const std::string dist = project + "/dist";
    w.folder(dist);
    w.folder(dist + "/assets");
    fileRun(w, dist + "/assets/js", "bundle", 30, 8);
}

void rustTarget(Writer &w, const std::string &project, int crates)
{
    const std::string target = project + "/target";
    w.folder(target);
    w.file(target + "/CACHEDIR.TAG", 177);
    // Both profiles get the same crates. With 120 of them a profile has 360 files in deps, 480
    // fingerprints, 180 build files and 480 incremental files, 1,500 in all.
    for (const char *profile : {"debug", "release"}) {
        const std::string base = target + "/" + profile;
        w.folder(base);
        w.folder(base + "/deps");
        w.folder(base + "/build");
        w.folder(base + "/.fingerprint");
        w.folder(base + "/incremental");
        for (int c = 0; c < crates; ++c) {
            // The suffix depends on the crate number alone, so a crate has the same name in every
            // folder and profile: crate 13 is crate013-02947.
            const std::string crate = numbered("crate", c) + "-" + numbered("", c * 7919 % 100000, 5);
            w.file(base + "/deps/lib" + crate + ".rlib", smallSize(c));
            w.file(base + "/deps/lib" + crate + ".rmeta", smallSize(c + 1));
            w.file(base + "/deps/" + crate + ".d", smallSize(c + 2));
            fileRun(w, base + "/.fingerprint/" + crate, "fp", 4, c);
            // Only some crates get these folders, so the crates are uneven: of 120 crates, 30 have
            // build output and 40 have incremental data.
            if (c % 4 == 0) {
                w.folder(base + "/build/" + crate);
                fileRun(w, base + "/build/" + crate + "/out", "gen", 6, c);
            }
            if (c % 3 == 0) {
                w.folder(base + "/incremental/" + crate);
                fileRun(w, base + "/incremental/" + crate + "/s-work", "cgu", 12, c);
            }
        }
    }
}

void rustProject(Writer &w, const std::string &project, int crates)
{
    w.folder(project);
    gitFolder(w, project);
    w.file(project + "/Cargo.toml", 600);
    w.file(project + "/Cargo.lock", 9000);
    w.folder(project + "/src");
    w.file(project + "/src/main.rs", 1200);
    fileRun(w, project + "/src/routes", "route", 6, 9);
    // The caller sets the number of crates, and with it nearly all of the project's size: 120 for
    // a group's server, 40 for the library nested in the monorepo.
    rustTarget(w, project, crates);
}

void pythonProject(Writer &w, const std::string &project)
{
    w.folder(project);
    gitFolder(w, project);
    w.file(project + "/pyproject.toml", 800);
    w.file(project + "/README.md", 500);
    // Only the path is built here; src has to be made before the folder itself.
    const std::string package = project + "/src/mltools";
    w.folder(project + "/src");
    w.folder(package);
    w.file(package + "/__init__.py", 100);
    fileRun(w, package + "/__pycache__", "mod.cpython-311.pyc", 6, 10);
    // Each sub-package has its own __pycache__, so such folders turn up at several depths and not
    // only at the top.
    for (int s = 0; s < 6; ++s) {
        const std::string sub = package + "/" + numbered("sub", s);
        w.folder(sub);
        w.file(sub + "/__init__.py", 50);
        w.file(sub + "/core.py", 2000);
        fileRun(w, sub + "/__pycache__", "core.cpython-311.pyc", 4, 11 + s);
    }
    w.folder(project + "/tests");
    w.file(project + "/tests/test_core.py", 1500);
    fileRun(w, project + "/tests/__pycache__", "test.cpython-311.pyc", 5, 20);

    const std::string venv = project + "/.venv";
    w.folder(venv);
    w.file(venv + "/pyvenv.cfg", 120);
    w.folder(venv + "/bin");
    // An absolute link that leaves the tree. Whether it leads anywhere depends on the machine, and
    // creating it does not need the target.
    w.symlink("/usr/bin/python3", venv + "/bin/python");
    w.file(venv + "/bin/activate", 2000);
    w.folder(venv + "/lib");
    w.folder(venv + "/lib/python3.11");
    const std::string sitePackages = venv + "/lib/python3.11/site-packages";
    w.folder(sitePackages);
    // Each library has 14 modules, 10 cache files and 4 metadata files, so the 45 of them hold
    // 1,260 files.
    for (int p = 0; p < 45; ++p) {
        const std::string pkg = sitePackages + "/" + numbered("pylib", p);
        w.folder(pkg);
        for (int f = 0; f < 14; ++f)
            w.file(pkg + "/" + numbered("m", f) + ".py", smallSize(p * 14 + f));
        fileRun(w, pkg + "/__pycache__", "m.pyc", 10, p);
        // The metadata folder lies beside the library, not in it, and fileRun creates it.
        const std::string info = sitePackages + "/" + numbered("pylib", p) + "-1.0.dist-info";
        fileRun(w, info, "meta", 4, p);
    }

    w.folder(project + "/.pytest_cache");
    w.folder(project + "/.pytest_cache/v");
    fileRun(w, project + "/.pytest_cache/v/cache", "entry", 3, 30);
    w.file(project + "/.pytest_cache/README.md", 300);
    w.folder(project + "/.mypy_cache");
    w.folder(project + "/.mypy_cache/3.11");
    // Eight folders of 12 files each, 96 in all.
    for (int m = 0; m < 8; ++m)
        fileRun(w, project + "/.mypy_cache/3.11/" + numbered("mod", m), "data.json", 12, m);
    w.folder(project + "/.ruff_cache");
    fileRun(w, project + "/.ruff_cache/0.4.0", "cache", 10, 31);
}

// Writes one module's build folder: 6 x 40 intermediates, 80 class files and 2 outputs, 322 files.
// The folder's parent must exist.
void gradleBuild(Writer &w, const std::string &folder, int seed)
{
    w.folder(folder);
    w.folder(folder + "/intermediates");
    for (int i = 0; i < 6; ++i) {
        const std::string part = folder + "/intermediates/" + numbered("task", i);
        w.folder(part);
        fileRun(w, part + "/out", "class", 40, seed + i);
    }
    w.folder(folder + "/tmp");
    w.folder(folder + "/tmp/kotlin-classes");
    fileRun(w, folder + "/tmp/kotlin-classes/debug", "Kt", 80, seed);
    w.folder(folder + "/outputs");
    fileRun(w, folder + "/outputs/apk", "app-debug", 2, seed);
}

void gradleProject(Writer &w, const std::string &project)
{
    w.folder(project);
    gitFolder(w, project);
    w.file(project + "/settings.gradle", 200);
    w.file(project + "/build.gradle", 900);
    w.file(project + "/gradlew", 8000);
    const std::string dotGradle = project + "/.gradle";
    w.folder(dotGradle);
    w.folder(dotGradle + "/8.5");
    fileRun(w, dotGradle + "/8.5/fileHashes", "hashes", 12, 40);
    fileRun(w, dotGradle + "/8.5/executionHistory", "history", 12, 41);
    fileRun(w, dotGradle + "/buildOutputCleanup", "cleanup", 4, 42);
    // The project's own build folder comes on top of one for each module, so a project has three
    // of them with 966 files together.
    gradleBuild(w, project + "/build", 43);
    // Both modules use the same seeds, so their files match in name and size and differ only in
    // their path.
    for (const char *module : {"app", "lib"}) {
        const std::string moduleFolder = project + "/" + module;
        w.folder(moduleFolder);
        w.file(moduleFolder + "/build.gradle", 700);
        w.folder(moduleFolder + "/src");
        w.folder(moduleFolder + "/src/main");
        fileRun(w, moduleFolder + "/src/main/java", "Source", 10, 44);
        gradleBuild(w, moduleFolder + "/build", 45);
    }
}

void swiftProject(Writer &w, const std::string &project)
{
    w.folder(project);
    gitFolder(w, project);
    w.file(project + "/Package.swift", 700);
    w.file(project + "/Package.resolved", 1500);
    w.folder(project + "/Sources");
    fileRun(w, project + "/Sources/Kit", "File", 12, 50);
    const std::string build = project + "/.build";
    w.folder(build);
    w.folder(build + "/x86_64-unknown-linux-gnu");
    const std::string debug = build + "/x86_64-unknown-linux-gnu/debug";
    w.folder(debug);
    // Ten modules of 30 objects each; fileRun creates the module folder.
    for (int m = 0; m < 10; ++m) {
        const std::string module = debug + "/" + numbered("Module", m) + ".build";
        fileRun(w, module, "obj", 30, m);
    }
    fileRun(w, debug + "/ModuleCache", "pcm", 40, 51);
    w.folder(build + "/checkouts");
    // Every checkout carries a Package.swift of its own, so the build folder holds things that
    // look like projects but belong to the one above.
    for (int d = 0; d < 4; ++d) {
        const std::string dependency = build + "/checkouts/" + numbered("dependency", d);
        w.folder(dependency);
        w.file(dependency + "/Package.swift", 500);
        w.folder(dependency + "/Sources");
        fileRun(w, dependency + "/Sources/Lib", "File", 25, d);
    }
    fileRun(w, build + "/repositories", "pack", 8, 52);
    const std::string swiftpm = project + "/.swiftpm";
    w.folder(swiftpm);
    w.folder(swiftpm + "/xcode");
    fileRun(w, swiftpm + "/xcode/package.xcworkspace", "state", 3, 53);
}

void monorepo(Writer &w, const std::string &devRoot, const std::string &project, std::mt19937 &random)
{
    w.folder(project);
    gitFolder(w, project);
    w.file(project + "/package.json", 700);
    w.file(project + "/pnpm-lock.yaml", 12000);
    w.file(project + "/pnpm-workspace.yaml", 60);
    pnpmNodeModules(w, devRoot, project, random, 70);
    w.folder(project + "/packages");
    // Besides the 70 packages at the top, each of the six members gets a node_modules with 12, so
    // the monorepo has 142 linked packages and 5,680 hard links in seven separate folders.
    for (const char *name : {"ui", "core", "utils", "cli", "docs", "config"}) {
        const std::string package = project + "/packages/" + name;
        w.folder(package);
        w.file(package + "/package.json", 500);
        w.folder(package + "/src");
        w.file(package + "/src/index.ts", 700);
        pnpmNodeModules(w, devRoot, package, random, 12);
        w.folder(package + "/dist");
        fileRun(w, package + "/dist/esm", "index", 12, 60);
    }
    // A repository of its own inside the monorepo (a vendored library).
    w.folder(project + "/vendor");
    // rustProject makes the folder and its .git itself, but not vendor, which therefore has to
    // come first.
    rustProject(w, project + "/vendor/nested-lib", 40);
}

void generateDevtree(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs, int groups)
{
    w.folder(root);
    // Written on the calling thread before any group is queued, because the groups' jobs hard-link
    // from it and a link to a missing file fails.
    generateStore(w, root);
    w.folder(root + "/code");
    for (int g = 0; g < groups; ++g) {
        jobs.push_back([&w, root, g] {
            // Each group has its own generator, seeded from its number, so its packages do not
            // depend on which thread runs it or when, and no generator is shared between threads.
            // The unsigned product may wrap, which is well defined.
            std::mt19937 random(static_cast<unsigned>(g) * 2654435761u);
            const std::string group = root + "/code/" + numbered("team-", g);
            w.folder(group);
            // web-app and platform-mono draw from the same generator in this order; swapping them
            // would change the packages both get.
            nodeProject(w, root, group + "/web-app", random);
            rustProject(w, group + "/api-server", 120);
            pythonProject(w, group + "/ml-tools");
            gradleProject(w, group + "/android-client");
            swiftProject(w, group + "/swift-kit");
            monorepo(w, root, group + "/platform-mono", random);
        });
    }
}

// --- downloads -------------------------------------------------------------------

// A Downloads folder of 10,000 entries: 5,000 installers and archives, a
// quarter of them in groups of likely copies, and 5,000 entries the report
// leaves out (other names, folders and links with supported names, hidden
// files).
void generateDownloads(Writer &w, const std::string &root, std::vector<std::function<void()>> &jobs)
{
    w.folder(root);
    // Static, so the jobs can still use it after this function has returned, and without capturing
    // it.
    static const char *const extensions[] = {".dmg", ".zip", ".tar.gz", ".pkg", ".7z"};
    jobs.push_back([&w, root] {
        // 3,750 files that stand alone.
        for (int i = 0; i < 3750; ++i)
            w.file(root + "/" + numbered("Release ", i) + extensions[i % 5], smallSize(i) + 1);
        // 1,250 copies: 250 originals, each with four copies of the same size.
        for (int i = 0; i < 250; ++i) {
            const std::string base = numbered("Installer ", i);
            const std::string ext = extensions[i % 5];
            // All five files of a group share this size, which together with the names makes them
            // likely copies. Group 7 is Installer 007.tar.gz with 1,434 + 100 = 1,534 bytes.
            const size_t size = smallSize(i) + 100;
            w.file(root + "/" + base + ext, size);
            // The marker goes before the whole extension, so .tar.gz stays in one piece: Installer
            // 007 (1).tar.gz.
            w.file(root + "/" + base + " (1)" + ext, size);
            w.file(root + "/" + base + " copy" + ext, size);
            w.file(root + "/Copy of " + base + ext, size);
            w.file(root + "/" + base + " copy 2" + ext, size);
        }
    });
    // Runs beside the first job in the same folder, which works because the two use different
    // names. Its entries are 4,000 photos, 400 folders, 300 links and 300 hidden files, 5,000 in
    // all.
    jobs.push_back([&w, root] {
        for (int i = 0; i < 4000; ++i)
            w.file(root + "/" + numbered("photo ", i) + (i % 2 ? ".jpg" : ".zip.part"), smallSize(i));
        for (int i = 0; i < 400; ++i) {
            // Odd numbers give a folder the name of a disk image, so the extension alone does not
            // tell a file from a folder. The archive inside lies one level below the Downloads
            // folder.
            const std::string folder = root + "/" + numbered("Bundle ", i) + (i % 2 ? ".dmg" : ".app");
            w.folder(folder);
            w.file(folder + "/inside.zip", 10);
        }
        // The link names repeat the formula of the stand-alone files, so each target is one of
        // them: link 7 points to Release 007.tar.gz. The other job may not have written it yet,
        // which a symbolic link allows.
        for (int i = 0; i < 300; ++i)
            w.symlink(numbered("Release ", i) + extensions[i % 5], root + "/" + numbered("Shortcut ", i) + ".pkg");
        for (int i = 0; i < 300; ++i)
            w.file(root + "/" + numbered(".hidden ", i) + ".zip", 10);
    });
}

} // namespace

int generateTree(const QString &shape, const QString &outputFolder)
{
    const QString cleaned = QDir::cleanPath(QDir(outputFolder).absolutePath());
    const QDir existing(cleaned);
    // Hidden and system entries count as well, so a folder that holds only .git is refused. A
    // folder that does not exist yet passes and is created below.
    if (existing.exists() && !existing.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        std::fprintf(stderr, "generate: %s exists and is not empty\n", qPrintable(cleaned));
        return 1;
    }
    // Makes any missing parents too, which the generators cannot do: they create the root with a
    // single mkdir.
    if (!QDir().mkpath(cleaned)) {
        std::fprintf(stderr, "generate: cannot create %s\n", qPrintable(cleaned));
        return 1;
    }
    // The POSIX calls take bytes, so the path is converted to the encoding used for file names.
    const std::string root = QFile::encodeName(cleaned).toStdString();
    // Declared before the jobs, which keep a reference to it, and still alive when runJobs has
    // joined its threads.
    Writer writer;
    std::vector<std::function<void()>> jobs;
    // The generator called here already writes the upper folders, and for devtree the whole store;
    // the jobs it queues run only after the choice is made.
    if (shape == QLatin1String("deep"))
        generateDeep(writer, root, jobs);
    else if (shape == QLatin1String("wide"))
        generateWide(writer, root, jobs);
    else if (shape == QLatin1String("devtree"))
        generateDevtree(writer, root, jobs, devGroups);
    else if (shape == QLatin1String("devtree3k"))
        generateDevtree(writer, root, jobs, devGroupsFitting);
    else if (shape == QLatin1String("downloads"))
        generateDownloads(writer, root, jobs);
    else if (shape == QLatin1String("npm"))
        generateNpm(writer, root, jobs);
    else if (shape == QLatin1String("wide-folders"))
        generateWideFolders(writer, root, jobs);
    else if (shape == QLatin1String("wide-artefact"))
        generateWideArtefact(writer, root, jobs);
    else if (shape == QLatin1String("deep-artefact"))
        generateDeepArtefact(writer, root, jobs);
    else if (shape == QLatin1String("wide-locations"))
        generateWideLocations(writer, root, jobs);
    else {
        std::fprintf(stderr,
                     "generate: unknown shape \"%s\" (deep, wide, devtree, devtree3k, downloads, npm, wide-folders,\n"
                     "          wide-artefact, deep-artefact or wide-locations)\n",
                     qPrintable(shape));
        return 1;
    }
    runJobs(jobs);
    // Asked only after all threads have joined, so this also covers the folders written before the
    // jobs. What was written before a failure stays, and the next run refuses the folder until it
    // is emptied.
    if (writer.failed()) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(writer.failure()));
        return 1;
    }
    return 0;
}

// Writes count npm projects, each with a manifest, a lockfile and moduleFiles files in
// node_modules. It returns false at the first error and leaves what it has written.
bool generateProjects(const QString &root, qint64 count, int moduleFiles)
{
    QDir dir;
    for (qint64 i = 0; i < count; ++i) {
        // A hundred projects per group: project 250 is group-2/app-250. The arg() calls apply to
        // the literal alone, so a percent sign in root is left as it is.
        const QString project = root + QStringLiteral("/group-%1/app-%2").arg(i / 100).arg(i);
        // Creates the group and the project on the way, so the files below find their parent.
        if (!dir.mkpath(project + QStringLiteral("/node_modules")))
            return false;
        QFile manifest(project + QStringLiteral("/package.json"));
        QFile lockfile(project + QStringLiteral("/package-lock.json"));
        // Unlike the files Writer makes, these two hold valid JSON, an empty object.
        if (!manifest.open(QIODevice::WriteOnly) || manifest.write("{}\n") < 0 || !lockfile.open(QIODevice::WriteOnly)
            || lockfile.write("{}\n") < 0)
            return false;
        // The first file is index.js and the rest are numbered from part-1.js. With moduleFiles 0
        // the node_modules folder stays empty.
        for (int file = 0; file < moduleFiles; ++file) {
            QFile module(project
                         + (file == 0 ? QStringLiteral("/node_modules/index.js")
                                      : QStringLiteral("/node_modules/part-%1.js").arg(file)));
            // From 100 to 4,099 bytes, the same for all module files of a project: project 4250
            // gets 100 + 250 = 350.
            if (!module.open(QIODevice::WriteOnly) || module.write(QByteArray(100 + i % 4000, 'x')) < 0)
                return false;
        }
    }
    return true;
}

} // namespace tarnel::bench

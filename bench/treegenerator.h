#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tarnel::bench {

// Writes the benchmark trees. Files are small (one block each) so that a tree
// of hundreds of thousands of files is written in seconds.
//  deep     12 levels of folders, 2 sub-folders and 100 files each (4,095 folders, 409,500 files)
//  wide     500 folders of 500 files
//  devtree  a developer's folder of many projects: pnpm projects hard-linked
//           into a shared store, Rust, Python, Gradle and Swift projects,
//           monorepos with a nested repository; about 5,000 artefact folders
//  devtree3k the same projects in fewer groups: about 3,000 artefact folders,
//           so that every one of them fits the size cache's 4,096 entries
//  wide-folders   200,000 empty sub-folders straight below the root
//  wide-artefact  a project whose node_modules holds 200,000 sub-folders
//  deep-artefact  a project whose node_modules holds 200 chains of 1,000 folders
//  wide-locations home/ with an Xcode DerivedData of 200,000 builds, and code/
//  (the last four are what `tarnel-bench cancel` ends scans on)
// Returns 0 on success, else prints the failure and returns 1. The output
// folder must not exist yet or be empty.
int generateTree(const QString &shape, const QString &outputFolder);

// N npm projects, a hundred to a folder: each a package.json and its
// lockfile beside a node_modules folder of `moduleFiles` files. False when
// a file cannot be written.
bool generateProjects(const QString &root, qint64 count, int moduleFiles = 1);

} // namespace tarnel::bench

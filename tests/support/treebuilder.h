#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarnel::testing {

// Builds small file trees in a temporary folder that is removed afterwards.
// Paths given to the builder are relative to its root; each call fails the
// running test on error rather than returning one.
class TreeBuilder {
public:
    TreeBuilder();
    explicit TreeBuilder(const QString &existingRoot);

    // The root, with symbolic links in the temporary path resolved so that
    // results compare equal to paths the engine reports.
    QString root() const { return m_root; }
    QString path(const QString &relative) const;

    TreeBuilder &folder(const QString &relative);
    // A regular file of `size` bytes (really written, so it occupies blocks).
    TreeBuilder &file(const QString &relative, qint64 size = 0);
    TreeBuilder &file(const QString &relative, const QByteArray &contents);
    // A file whose logical length is `size` but which occupies (almost) no blocks.
    TreeBuilder &sparseFile(const QString &relative, qint64 size);
    TreeBuilder &symlink(const QString &relative, const QString &target);
    TreeBuilder &hardLink(const QString &relative, const QString &existingRelative);
    // A socket file that nothing listens at any more, as a program that
    // listened there and was killed leaves it.
    TreeBuilder &socket(const QString &relative);
    TreeBuilder &modified(const QString &relative, const QDateTime &date);

private:
    void makeParent(const QString &relative) const;
    QTemporaryDir m_temporary;
    QString m_root;
};

// The file's bytes, or "<unreadable>".
QByteArray bytesOf(const QString &path);
// Every entry of the folder, hidden ones included, by name.
QStringList entriesIn(const QString &folder);
// Sets the entry's modification time `seconds` back from now, not following
// a link; false when the system refused.
bool ageBy(const QString &path, qint64 seconds);
// The descriptors this process holds open, by number; where they cannot be
// listed, one entry saying why, so that no comparison passes unseen.
QStringList openDescriptors();

} // namespace tarnel::testing

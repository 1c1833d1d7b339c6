/*
 * Loads a store's JSON file, writes it back after changes and keeps the message for a failure of
 * either. load runs readPayload, which checks the file, its JSON and its schema before the
 * subclass's applyPayload sees it; persist runs save, which writes what makePayload returns. The
 * two paths are tied by m_hasLoadFailure, which a failed load sets and save obeys, and by
 * m_isLoading, which keeps persist silent until load has ended.
 */
#include "config/persistence.h"

#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/paths.h"
#include "platform/files/datafolder.h"
#include "platform/files/files.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>

namespace tarnel {

namespace {

// Far above any real settings or rules file; anything larger is not ours.
constexpr qint64 maximumFileBytes = qint64(16) * 1024 * 1024;

} // namespace

QString PersistencePayloadError::description() const
{
    switch (kind) {
    case Kind::unsupportedSchema:
        return QStringLiteral("This data was created by a newer Tarnel version (schema %1; supported %2).")
            .arg(QString::number(found), QString::number(supported));
    case Kind::writeBlockedAfterLoadFailure:
        break;
    }
    return QStringLiteral("The existing data could not be loaded, so Tarnel left the file unchanged.");
}

QString defaultStoreFilePath(const QString &fileName)
{
    return platform::dataFilePath(fileName);
}

namespace persistencetext {

QString unreadableFile(const QString &path, const QString &reason)
{
    // Both values go into one arg call, which replaces the markers in a single pass; with chained
    // calls, a path holding "%2" would have the reason put into it.
    return QString::fromUtf8("The file “%1” could not be read (%2).").arg(path, reason);
}

QString folderNotCreated(const QString &path, const QString &reason)
{
    return QString::fromUtf8("The folder “%1” could not be created (%2).").arg(path, reason);
}

QString fileNotWritten(const QString &path, const QString &reason)
{
    return QString::fromUtf8("The file “%1” could not be written (%2).").arg(path, reason);
}

QString fileTooLarge(const QString &path)
{
    // The 16 in this sentence is maximumFileBytes written out, so both must change together.
    return QString::fromUtf8("The file “%1” would be larger than 16 MiB, which Tarnel could not read back, so it "
                             "was left unchanged.")
        .arg(path);
}

} // namespace persistencetext

// The file name is taken from m_traits, since traits has been moved from by then; this relies on
// m_traits being declared before m_fileUrl. The file system is kept by reference and must outlive
// the store.
PersistentStore::PersistentStore(Traits traits, const QString &filePath, const platform::FileSystem &fileSystem,
                                 QObject *parent)
    : QObject(parent)
    , m_traits(std::move(traits))
    , m_fileUrl(filePath.isEmpty() ? defaultStoreFilePath(m_traits.fileName) : filePath)
    , m_fileSystem(fileSystem)
{
}

void PersistentStore::load()
{
    if (const Result<void> read = readPayload(); !read) {
        setHasLoadFailure(true);
        setPersistenceErrorMessage(m_traits.loadPrefix + read.error());
    }
    // Cleared after the outcome is stored, so slots on isLoadingChanged see the final failure flag
    // and message. Until load has run, persist saves nothing.
    m_isLoading = false;
    Q_EMIT isLoadingChanged(false);
}

Result<void> PersistentStore::readPayload()
{
    const platform::Files files(m_fileSystem);
    // Only a file that is really absent means "no data yet". Any other answer
    // (a dangling link, a folder we may not search) is a failure, so that the
    // first change does not replace a file we never read.
    if (const auto status = files.status(m_fileUrl, false); !status) {
        // Both codes say that nothing exists at this path, so the store keeps the values it was
        // built with and may still save later.
        if (status.error().code == ENOENT || status.error().code == ENOTDIR)
            return {};
        return fail(persistencetext::unreadableFile(m_fileUrl, status.error().description));
    }
    const auto bytes = files.readFile(m_fileUrl, maximumFileBytes);
    if (!bytes)
        return fail(persistencetext::unreadableFile(m_fileUrl, bytes.error().description));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(jsontext::notJson(parseError.errorString(), parseError.offset));
    if (!document.isObject())
        return fail(jsontext::notAnObject(QString()));

    // The schema is tested before the rest is decoded: a newer file may hold
    // shapes this version does not know, and the user should learn why.
    const Result<std::optional<qint64>> schemaRead = optionalInteger(document.object(),
                                                                     QStringLiteral("schemaVersion"));
    if (!schemaRead)
        return fail(schemaRead.error());
    // A missing version counts as 0 and passes. With a highest schema of 1, a file with 1 goes on
    // to be decoded and one with 2 is refused.
    const qint64 schema = schemaRead->value_or(0);
    if (schema > m_traits.highestSchema)
        return fail(PersistencePayloadError::unsupportedSchema(schema, m_traits.highestSchema).description());

    if (const Result<void> applied = applyPayload(document.object()); !applied)
        return applied;
    setHasLoadFailure(false);
    setPersistenceErrorMessage(std::nullopt);
    return {};
}

Result<void> PersistentStore::save()
{
    if (m_hasLoadFailure)
        return fail(PersistencePayloadError::writeBlockedAfterLoadFailure().description());

    const platform::Files files(m_fileSystem);
    const QString folder = parentPath(m_fileUrl);
    if (const auto made = files.makePath(folder); !made)
        return fail(persistencetext::folderNotCreated(folder, made.error().description));

    // A store never writes a file it could not load: pretty when that fits,
    // compact when only that does, and not at all beyond.
    const QJsonObject payload = makePayload();
    QByteArray bytes = prettyJson(payload);
    // The limit is inclusive: 16777216 bytes are written as they are, and one byte more falls to
    // the compact form.
    if (bytes.size() > maximumFileBytes)
        bytes = compactJson(payload);
    if (bytes.size() > maximumFileBytes)
        return fail(persistencetext::fileTooLarge(m_fileUrl));
    if (const auto written = files.writeAtomically(m_fileUrl, bytes, platform::AtomicWriteTerms::inOwnFolder());
        !written)
        return fail(persistencetext::fileNotWritten(m_fileUrl, written.error().description));
    return {};
}

void PersistentStore::persist()
{
    if (m_isLoading)
        return;
    // After a failed load, each change brings the refusal back even when the banner was dismissed,
    // since save fails again. A successful save clears whatever message was left.
    if (const Result<void> saved = save(); !saved)
        setPersistenceErrorMessage(m_traits.savePrefix + saved.error());
    else
        setPersistenceErrorMessage(std::nullopt);
}

void PersistentStore::dismissPersistenceError()
{
    setPersistenceErrorMessage(std::nullopt);
}

void PersistentStore::setPersistenceErrorMessage(const std::optional<QString> &message)
{
    if (m_persistenceErrorMessage == message)
        return;
    // Stored before the signal goes out, so a slot that reads persistenceErrorMessage() gets the
    // new value.
    m_persistenceErrorMessage = message;
    Q_EMIT persistenceErrorMessageChanged(m_persistenceErrorMessage);
}

void PersistentStore::setHasLoadFailure(bool hasLoadFailure)
{
    // An unchanged value emits nothing, so a first load that succeeds leaves hasLoadFailureChanged
    // silent.
    if (m_hasLoadFailure == hasLoadFailure)
        return;
    m_hasLoadFailure = hasLoadFailure;
    Q_EMIT hasLoadFailureChanged(m_hasLoadFailure);
}

} // namespace tarnel

#pragma once

#include "base/result.h"
#include "platform/files/filesystem.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace tarnel {

// The two refusals of a configuration store. Other load and save problems are
// reported with the description of the underlying read, decode or write error.
struct PersistencePayloadError {
    enum class Kind { unsupportedSchema, writeBlockedAfterLoadFailure };

    Kind kind = Kind::writeBlockedAfterLoadFailure;
    qint64 found = 0;
    qint64 supported = 0;

    static PersistencePayloadError unsupportedSchema(qint64 found, qint64 supported)
    {
        return {Kind::unsupportedSchema, found, supported};
    }
    static PersistencePayloadError writeBlockedAfterLoadFailure() { return {}; }

    // The sentence a banner shows after the store's load or save prefix.
    QString description() const;

    bool operator==(const PersistencePayloadError &) const = default;
};

// The store's file in the data folder (platform/files/datafolder.h).
QString defaultStoreFilePath(const QString &fileName);

// Texts of the problems met while reading a store's file, built here so that
// every store words them the same way.
namespace persistencetext {
QString unreadableFile(const QString &path, const QString &reason);
QString folderNotCreated(const QString &path, const QString &reason);
QString fileNotWritten(const QString &path, const QString &reason);
QString fileTooLarge(const QString &path);
} // namespace persistencetext

// What the settings and ignore-rule stores share: one JSON file read once at
// creation, written back after every change, and a message for the banner.
// A store whose file existed but could not be used never writes it again in
// this run, so a file from a newer version or a damaged one is kept as it is.
class PersistentStore : public QObject {
    Q_OBJECT

public:
    struct Traits {
        QString fileName;
        qint64 highestSchema = 0;
        QString loadPrefix;
        QString savePrefix;
    };

    // The store's JSON file (a local path), fixed at creation.
    QString fileUrl() const { return m_fileUrl; }
    bool hasLoadFailure() const { return m_hasLoadFailure; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &persistenceErrorMessage() const { return m_persistenceErrorMessage; }

    // Hides the banner; the write block after a failed load stays.
    void dismissPersistenceError();

Q_SIGNALS:
    void persistenceErrorMessageChanged(const std::optional<QString> &message);
    void hasLoadFailureChanged(bool hasLoadFailure);
    void isLoadingChanged(bool isLoading);

protected:
    // An empty path chooses the store's default file in the data folder.
    PersistentStore(Traits traits, const QString &filePath, const platform::FileSystem &fileSystem, QObject *parent);

    // Reads the file once and ends the loading phase. Subclasses call it last
    // in their constructor, when applyPayload can run.
    void load();
    // Saves after an in-memory change; silent while loading. The change
    // stands whether or not the save succeeds.
    void persist();
    // Writes the file; the failure's description when it could not.
    Result<void> save();

    // Decodes the whole payload and only then takes its values, so that a
    // payload that fails anywhere changes nothing. Fails with the decoding
    // error.
    virtual Result<void> applyPayload(const QJsonObject &payload) = 0;
    virtual QJsonObject makePayload() const = 0;

    const platform::FileSystem &fileSystem() const { return m_fileSystem; }

private:
    Result<void> readPayload();
    void setPersistenceErrorMessage(const std::optional<QString> &message);
    void setHasLoadFailure(bool hasLoadFailure);

    const Traits m_traits;
    const QString m_fileUrl;
    const platform::FileSystem &m_fileSystem;
    bool m_hasLoadFailure = false;
    bool m_isLoading = true;
    std::optional<QString> m_persistenceErrorMessage;
};

} // namespace tarnel

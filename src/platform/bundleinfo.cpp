#include "bundleinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tarnel::platform {

namespace {

// Generated at build time from the project version and the update settings.
QString kBuiltInResource()
{
    return QStringLiteral(":/tarnel/bundle/bundle-info.json");
}

// Override files are a few lines of settings; anything bigger is a mistake.
constexpr qint64 kMaximumOverrideBytes = 64 * 1024;

std::optional<QJsonObject> objectFrom(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QVariant> member(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return it->toVariant();
}

} // namespace

std::optional<QString> BundleInfo::text(const QString &key) const
{
    const std::optional<QVariant> found = value(key);
    if (!found || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

namespace {

// The compiled-in values, from the program's own resources.
QJsonObject builtInValues()
{
    QFile file(kBuiltInResource());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return objectFrom(file.read(kMaximumOverrideBytes + 1)).value_or(QJsonObject());
}

} // namespace

ResourceBundleInfo::ResourceBundleInfo() : m_fs(posixFileSystem()) {}

ResourceBundleInfo::ResourceBundleInfo(QString overrideFile, const FileSystem &fileSystem)
    : m_fs(fileSystem)
    , m_besideExecutable(false)
    , m_overrideFile(std::move(overrideFile))
{
}

QString ResourceBundleInfo::overrideFile() const
{
    if (!m_besideExecutable)
        return m_overrideFile;
    // The executable's folder is known only once the application object exists.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bundle-info.json");
}

std::optional<QVariant> ResourceBundleInfo::value(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_values) {
        const QString path = overrideFile();
        // Before the application object exists the file cannot be found yet:
        // the built-in values answer, and a later look-up reads the file.
        if (path.isEmpty() && m_besideExecutable)
            return member(builtInValues(), key);
        QJsonObject values = builtInValues();
        QByteArray bytes;
        // The seam opens regular files only (a FIFO there would block for
        // ever) and refuses one above the cap.
        if (!path.isEmpty() && m_fs.readFile(QFile::encodeName(path), bytes, kMaximumOverrideBytes) == 0) {
            if (const std::optional<QJsonObject> overrides = objectFrom(bytes)) {
                for (auto it = overrides->constBegin(); it != overrides->constEnd(); ++it) {
                    if (it->isNull() || it->isUndefined())
                        values.remove(it.key());
                    else
                        values.insert(it.key(), *it);
                }
            }
        }
        m_values = std::move(values);
    }
    return member(*m_values, key);
}

const BundleInfo &applicationBundleInfo()
{
    static const ResourceBundleInfo info;
    return info;
}

} // namespace tarnel::platform

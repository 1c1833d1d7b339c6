#include "bundleinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tarnel::platform {

namespace {

// Generated at build time from the project version and the update settings.
const QString kBuiltInResource = QStringLiteral(":/tarnel/bundle/bundle-info.json");

// Override files are a few lines of settings; anything bigger is a mistake.
constexpr qint64 kMaximumOverrideBytes = 64 * 1024;

std::optional<QJsonObject> readObject(const QString &path, qint64 maximumBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        return std::nullopt;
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

ResourceBundleInfo::ResourceBundleInfo() = default;

ResourceBundleInfo::ResourceBundleInfo(QString overrideFile)
    : m_besideExecutable(false)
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
    if (const QString path = overrideFile(); !path.isEmpty()) {
        if (const std::optional<QJsonObject> overrides = readObject(path, kMaximumOverrideBytes);
            overrides && overrides->contains(key))
            return member(*overrides, key);
    }
    const std::optional<QJsonObject> builtIn = readObject(kBuiltInResource, kMaximumOverrideBytes);
    if (!builtIn)
        return std::nullopt;
    return member(*builtIn, key);
}

const BundleInfo &applicationBundleInfo()
{
    static const ResourceBundleInfo info;
    return info;
}

} // namespace tarnel::platform

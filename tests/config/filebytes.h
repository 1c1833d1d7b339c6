#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarnel::testing {

// The bytes of a file, or nothing when it cannot be read.
inline std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The file's JSON object; empty when it cannot be read or holds no object.
inline QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(fileBytes(path).value_or(QByteArray())).object();
}

inline void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace tarnel::testing
